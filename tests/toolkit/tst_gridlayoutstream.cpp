#include "VaqTestMain.h"

#include "table/Table.h"
#include "table/TableCsv.h"
#include "table/TableItemModel.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/layout/TvaqGridLayoutStream.h"
#include "toolkit/layout/TvaqGridPropertiesProcessor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {

enum class Kind { Unbound, Table, Banded };

// A stock grid: five columns over a table (or none), a banded view with three bands.
struct Grid
{
    explicit Grid(Kind kind)
        : view(kind == Kind::Banded ? GridViewKind::Banded : GridViewKind::Table)
    {
        view.setObjectName(QStringLiteral("tvBestand"));
        if (kind != Kind::Unbound) {
            for (const char *f : {"id", "lo_kz", "artnr", "menge", "charge"})
                table.addField(QString::fromLatin1(f), FieldType::String, 20);
            table.open();
            model = std::make_unique<TableItemModel>(&table);
            view.setDataSource(&table, model.get());
        }
        if (kind == Kind::Banded) {
            view.addBand(QStringLiteral("Ort"));
            view.addBand(QStringLiteral("Artikel"));
            view.addBand(QStringLiteral("Menge"));
        }
        int i = 0;
        for (const char *f : {"id", "lo_kz", "artnr", "menge", "charge"}) {
            GridColumn *c = view.addColumn(QStringLiteral("tvBestand") + QString::fromLatin1(f),
                                           kind == Kind::Unbound ? QString() : QString::fromLatin1(f));
            if (kind == Kind::Banded)
                c->setPosition(i / 2, i % 2, 0);
            ++i;
        }
    }

    GridColumn *col(const char *field) const { return view.column(QStringLiteral("tvBestand") + QString::fromLatin1(field)); }

    Table table;
    std::unique_ptr<TableItemModel> model;
    GridView view;
};

// Everything a layout carries, as text, so that two views compare in one step.
QString snapshot(const GridView &v)
{
    QStringList out;
    out << QStringLiteral("view grs=%1 gsl=%2 find=%3 filterRow=%4")
               .arg(v.groupRowStyle())
               .arg(v.groupSummaryLayout())
               .arg(v.findPanelDisplayMode())
               .arg(v.filterRowVisible());
    for (GridColumn *c : v.columns()) {
        const std::optional<GridStyle> s = c->contentStyle();
        out << QStringLiteral("%1 field=%2 vis=%3 w=%4 sort=%5/%6 group=%7 pos=%8.%9.%10 style=%11")
                   .arg(c->name(), c->fieldName())
                   .arg(c->isVisible())
                   .arg(c->width())
                   .arg(int(c->sortOrder()))
                   .arg(c->sortIndex())
                   .arg(c->groupIndex())
                   .arg(c->bandIndex())
                   .arg(c->colIndex())
                   .arg(c->rowIndex())
                   .arg(s ? s->name + QLatin1Char('/') + (s->background ? s->background->name() : QString())
                              + QLatin1Char('/') + (s->textColor ? s->textColor->name() : QString())
                              + QLatin1Char('/') + (s->font ? s->font->family() + QString::number(s->font->bold()) : QString())
                          : QStringLiteral("-"));
    }
    QStringList bands;
    for (int id : v.bandOrder())
        bands << QStringLiteral("%1:%2:%3").arg(id).arg(v.band(id)->isVisible()).arg(v.band(id)->width());
    out << QStringLiteral("bands ") + bands.join(QLatin1Char(' '));
    return out.join(QLatin1Char('\n'));
}

GridStyle customStyle(const GridView &view, const GridColumn &column)
{
    GridStyle s;
    s.name = TvaqGridPropertiesProcessor::CustomStyleName(view, column);
    s.background = QColor(255, 255, 192);
    s.textColor = QColor(200, 0, 0);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(9);
    f.setBold(true);
    s.font = f;
    return s;
}

QByteArray withHeader(const QJsonObject &root)
{
    return TvaqGridLayoutStream::magic() + " 1\n" + QJsonDocument(root).toJson(QJsonDocument::Compact);
}

} // namespace

Q_DECLARE_METATYPE(Kind)

// The stored layout of a grid view and the program's own stored properties.
class TestGridLayoutStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TvaqGridLayoutStream::install(); }

    void roundTrip_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("unbound table view") << Kind::Unbound;
        QTest::newRow("data-bound table view") << Kind::Table;
        QTest::newRow("data-bound banded view") << Kind::Banded;
    }

    // Order, width, visibility, sorting, grouping, bands and the custom properties come back
    // in a freshly built grid.
    void roundTrip()
    {
        QFETCH(Kind, kind);
        TvaqGridPropertiesProcessor processor;
        Grid source(kind);
        GridView &v = source.view;
        v.moveColumn(source.col("charge"), 0);
        source.col("artnr")->setWidth(173);
        source.col("id")->setVisible(false);
        source.col("menge")->setSortOrder(GridSortOrder::Descending);
        source.col("lo_kz")->setSortOrder(GridSortOrder::Ascending);
        source.col("lo_kz")->setGroupIndex(0);
        source.col("artnr")->setContentStyle(customStyle(v, *source.col("artnr")));
        v.setGroupRowStyle(1);
        v.setGroupSummaryLayout(2);
        v.setFindPanelDisplayMode(2);
        v.setFilterRowVisible(true);
        if (kind == Kind::Banded) {
            source.col("charge")->setPosition(2, 1, 1);
            v.moveBand(2, 0);
            v.band(1)->setVisible(false);
            v.band(0)->setWidth(240);
        }
        QByteArray stream;
        QVERIFY(v.storeToStream(stream, &processor));

        Grid target(kind);
        QVERIFY(snapshot(target.view) != snapshot(v));
        QVERIFY(target.view.restoreFromStream(stream, &processor));
        QCOMPARE(snapshot(target.view), snapshot(v));
    }

    void dbFieldName_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("stored");
        QTest::newRow("data-bound table view") << Kind::Table << true;
        QTest::newRow("data-bound banded view") << Kind::Banded << false;
        QTest::newRow("unbound table view") << Kind::Unbound << false;
    }

    // Only a data-bound plain table view stores and takes back its columns' field binding.
    void dbFieldName()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, stored);
        TvaqGridPropertiesProcessor processor;
        Grid grid(kind);
        QByteArray stream;
        QVERIFY(grid.view.storeToStream(stream, &processor));
        QCOMPARE(stream.contains("\"vaqDBFieldName\""), stored);

        const QJsonObject column{{"name", "tvBestandlo_kz"},
                                 {"properties", QJsonObject{{"vaqDBFieldName", "charge"}}}};
        const QJsonObject root{{"kind", kind == Kind::Banded ? "banded" : "table"},
                               {"columns", QJsonArray{column}}};
        QVERIFY(grid.view.restoreFromStream(withHeader(root), &processor));
        QCOMPARE(grid.col("lo_kz")->fieldName(), stored ? QStringLiteral("charge")
                                                        : kind == Kind::Unbound ? QString() : QStringLiteral("lo_kz"));
    }

    // View property names match whatever their case; the field binding's name only exactly.
    void propertyNameCase()
    {
        TvaqGridPropertiesProcessor processor;
        Grid grid(Kind::Table);
        const QJsonObject column{{"name", "TVBESTANDLO_KZ"}, {"properties", QJsonObject{{"vaqdbfieldname", "charge"}}}};
        const QJsonObject root{{"kind", "table"},
                               {"properties", QJsonObject{{"VAQ_FILTERROW_VISIBLE", true}, {"vaq_grouprowstyle", 1}}},
                               {"columns", QJsonArray{column}}};
        QVERIFY(grid.view.restoreFromStream(withHeader(root), &processor));
        QVERIFY(grid.view.filterRowVisible());
        QCOMPARE(grid.view.groupRowStyle(), 1);
        QCOMPARE(grid.col("lo_kz")->fieldName(), QStringLiteral("lo_kz"));
    }

    // Names a layout lacks keep their columns; names the view lacks are passed over.
    void partialLayout()
    {
        Grid grid(Kind::Unbound);
        grid.col("menge")->setVisible(false);
        const QJsonObject root{{"kind", "table"},
                               {"columns", QJsonArray{QJsonObject{{"name", "tvBestandcharge"}, {"width", 50}},
                                                      QJsonObject{{"name", "tvBestandweg"}, {"width", 60}},
                                                      QJsonObject{{"name", "tvBestandid"}, {"visible", false}}}}};
        QVERIFY(grid.view.restoreFromStream(withHeader(root)));
        QStringList names;
        for (GridColumn *c : grid.view.columns())
            names << c->name().mid(9);
        // charge and id swap the places they held; the others stay put.
        QCOMPARE(names, (QStringList{"charge", "lo_kz", "artnr", "menge", "id"}));
        QCOMPARE(grid.col("charge")->width(), 50);
        QVERIFY(!grid.col("id")->isVisible());
        QVERIFY(!grid.col("menge")->isVisible());
        QVERIFY(grid.col("artnr")->isVisible());
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<bool>("table"); // the stream is refused by a table view

        const QJsonObject ok{{"kind", "table"}, {"columns", QJsonArray{QJsonObject{{"name", "tvBestandid"}, {"width", 9}}}}};
        QByteArray good = withHeader(ok);
        QTest::newRow("foreign blob") << QByteArray("vaqLayout\n", 10) << true;
        QTest::newRow("binary") << QByteArray("\x00\x01TPF0\xff", 7) << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("later version") << QByteArray(good).replace(" 1\n", " 2\n") << true;
        QTest::newRow("truncated") << good.left(good.size() - 5) << true;
        QTest::newRow("width as text")
            << withHeader({{"kind", "table"}, {"columns", QJsonArray{QJsonObject{{"name", "tvBestandid"}, {"width", "9"}}}}})
            << true;
        QTest::newRow("duplicate column")
            << withHeader({{"kind", "table"},
                           {"columns", QJsonArray{QJsonObject{{"name", "tvBestandid"}}, QJsonObject{{"name", "TVBESTANDID"}}}}})
            << true;
        QTest::newRow("second column damaged")
            << withHeader({{"kind", "table"},
                           {"columns", QJsonArray{QJsonObject{{"name", "tvBestandid"}, {"width", 9}},
                                                  QJsonObject{{"name", "tvBestandlo_kz"}, {"sortOrder", 7}}}}})
            << true;
        QTest::newRow("property value object")
            << withHeader({{"kind", "table"}, {"properties", QJsonObject{{"vaq_ColDesign", QJsonObject{}}}}, {"columns", QJsonArray{}}})
            << true;
        QTest::newRow("banded layout") << withHeader({{"kind", "banded"}, {"columns", QJsonArray{}}}) << true;
        // Beyond the limits: refused unread, however sound the stream is otherwise.
        QJsonArray manyColumns;
        for (int i = 0; i <= 2000; ++i)
            manyColumns.append(QJsonObject{{"name", QStringLiteral("c%1").arg(i)}});
        QTest::newRow("too many columns") << withHeader({{"kind", "table"}, {"columns", manyColumns}}) << true;
        QTest::newRow("too many bands")
            << withHeader({{"kind", "banded"}, {"columns", QJsonArray{}}, {"bands", QJsonArray::fromVariantList(QVariantList(201, QVariantMap()))}})
            << false;
        QTest::newRow("too large") << good + QByteArray(4 * 1024 * 1024, ' ') << true;
        QTest::newRow("band order out of range")
            << withHeader({{"kind", "banded"}, {"columns", QJsonArray{}}, {"bands", QJsonArray{QJsonObject{}}}, {"bandOrder", QJsonArray{0, 1}}})
            << false;
    }

    // A stream in another format, of another kind or damaged is refused before the view is
    // touched.
    void refused()
    {
        QFETCH(QByteArray, stream);
        QFETCH(bool, table);
        TvaqGridPropertiesProcessor processor;
        Grid grid(table ? Kind::Table : Kind::Banded);
        grid.col("id")->setWidth(77);
        const QString before = snapshot(grid.view);
        QVERIFY(!TvaqGridLayoutStream::isReadableFor(grid.view, stream));
        QVERIFY(!grid.view.restoreFromStream(stream, &processor));
        QCOMPARE(snapshot(grid.view), before);
    }

    void customStyleForView_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<bool>("forView");
        QTest::newRow("mixed case") << "_customStyle_tv__4711__c" << "TV" << true << true;
        QTest::newRow("longer view name") << "_customStyle_tv__4711__c" << "tvX" << true << false;
        QTest::newRow("prefix too short") << "_custom" << "tv" << false << false;
        QTest::newRow("other view") << "_customstyle_tvA__4711__c" << "tvB" << true << false;
    }

    void customStyleForView()
    {
        QFETCH(QString, name);
        QFETCH(QString, view);
        QFETCH(bool, custom);
        QFETCH(bool, forView);
        GridView v;
        v.setObjectName(view);
        QCOMPARE(TvaqGridPropertiesProcessor::IsCustomStyle(name), custom);
        QCOMPARE(TvaqGridPropertiesProcessor::IsCustomStyleForView(name, v), forView);
    }

    // The column design carries the view's own styles only; applying one replaces them, and
    // a row that is no style of this view, or names a removed column, is passed over.
    void columnDesign()
    {
        Grid grid(Kind::Table);
        GridView &v = grid.view;
        const GridStyle mine = customStyle(v, *grid.col("artnr"));
        GridStyle foreign = mine;
        foreign.name = QStringLiteral("_customstyle_tvAnders__4711__tvBestandmenge");
        grid.col("artnr")->setContentStyle(mine);
        grid.col("menge")->setContentStyle(foreign);
        const QString design = TvaqGridPropertiesProcessor::ColumnDesignText(v);
        QVERIFY(design.contains(mine.name));
        QVERIFY(!design.contains(foreign.name));

        Grid other(Kind::Table);
        TvaqGridPropertiesProcessor::ApplyColumnDesignText(other.view, design);
        QCOMPARE(snapshot(other.view).count(QStringLiteral("style=_customstyle_")), 1);
        QCOMPARE(other.col("artnr")->contentStyle()->name, mine.name);
        QCOMPARE(*other.col("artnr")->contentStyle()->background, QColor(255, 255, 192));
        QVERIFY(other.col("artnr")->contentStyle()->font->bold());

        // An empty design removes this view's styles and keeps the others.
        TvaqGridPropertiesProcessor::ApplyColumnDesignText(v, TvaqGridPropertiesProcessor::ColumnDesignText(Grid(Kind::Table).view));
        QVERIFY(!grid.col("artnr")->contentStyle());
        QCOMPARE(grid.col("menge")->contentStyle()->name, foreign.name);

        // Rows that are no style, a style of another view, a removed column.
        const QString notAStyle = QStringLiteral("object _customstyle_tvBestand__4711__tvBestandid: TButton\r\n  Caption = 'x'\r\nend");
        const QString gone = TvaqGridPropertiesProcessor::StyleToText(
            GridStyle{QStringLiteral("_customstyle_tvBestand__4711__tvBestandweg"), QColor(1, 2, 3), {}, {}});
        const QString good = TvaqGridPropertiesProcessor::StyleToText(customStyle(v, *grid.col("id")));
        Table t;
        t.addFieldDef(QStringLiteral("Name"), FieldType::String, 100);
        t.addFieldDef(QStringLiteral("Data"), FieldType::Memo);
        t.open();
        for (const auto &[name, data] : {std::pair{QStringLiteral("_customstyle_tvBestand__4711__tvBestandid"), notAStyle},
                                         std::pair{foreign.name, TvaqGridPropertiesProcessor::StyleToText(foreign)},
                                         std::pair{QStringLiteral("_customstyle_tvBestand__4711__tvBestandweg"), gone},
                                         std::pair{customStyle(v, *grid.col("id")).name, good}}) {
            t.append();
            t.field(QStringLiteral("Name"))->setAsString(name);
            t.field(QStringLiteral("Data"))->setAsString(data);
            t.post();
        }
        Grid third(Kind::Table);
        TvaqGridPropertiesProcessor::ApplyColumnDesignText(third.view, TableCsv::saveToString(t));
        QCOMPARE(snapshot(third.view).count(QStringLiteral("style=_customstyle_")), 1);
        QVERIFY(third.col("id")->contentStyle());
    }

    void styleText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("background");
        QTest::newRow("platform form") << "object _customstyle_a__4711__b: TcxStyle\r\n  AssignedValues = [svColor]\r\n"
                                          "  Color = $0000FFFF\r\nend"
                                       << true << "#ffff00";
        QTest::newRow("colour by name") << "object s: TcxStyle\n  Color = clRed\n  TextColor = clWindowText\nend" << true
                                        << "#ff0000";
        QTest::newRow("other class") << "object s: TcxGridDBTableView\nend" << false << "";
        QTest::newRow("inline object") << "object s: TcxStyle\n  object t: TTimer\n  end\nend" << false << "";
        QTest::newRow("no end") << "object s: TcxStyle\n  Color = 5" << false << "";
        QTest::newRow("unquoted font name") << "object s: TcxStyle\n  Font.Name = Arial\nend" << false << "";
    }

    // Only the one style schema is read; nothing else is turned into an object.
    void styleText()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(QString, background);
        const std::optional<GridStyle> style = TvaqGridPropertiesProcessor::StyleFromText(text);
        QCOMPARE(style.has_value(), read);
        if (read)
            QCOMPARE(style->background ? style->background->name() : QString(), background);
    }
};

VAQ_TEST_MAIN(TestGridLayoutStream)
#include "tst_gridlayoutstream.moc"
