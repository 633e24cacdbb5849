/*
 * Drives the grid view with tables filled in code and checks what it shows, how it sizes columns
 * and rows, and how its focus and the table's cursor follow each other. A typical case fills a
 * Table, wraps it in a TableItemModel, binds that to a GridView and adds columns by field name.
 * The results are read from the GridModel that the view builds, from its header or from the cells
 * it shows. Sorting, grouping and detail rows rearrange the grid, so grid rows are mapped back to
 * table records before they are compared. Cases that depend on painting wait until the window is
 * exposed.
 */
#include "VaqTestMain.h"

#include "ReportSpy.h"
#include "VaqGridText.h"
#include "VaqTestInput.h"

#include "toolkit/grid/GridDataController.h"
#include "toolkit/grid/GridDelegate.h"
#include "toolkit/grid/GridFixedView.h"
#include "toolkit/grid/GridHeader.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridSizing.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/grid/TvaqMenuItem.h"
#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/os/TvaqGuiFunctions.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStyleHints>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

// A table's item model whose header gives display labels, as field definitions do.
class LabelledModel : public TableItemModel
{
public:
    using TableItemModel::TableItemModel;
    // The key is the field name exactly as the base model's header spells it, because QHash
    // compares with case. Changing the hash sends no signal, so it is filled before the model is
    // given to a view.
    QHash<QString, QString> labels;
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        // The name is fetched with DisplayRole whatever role was asked for: it is the key for the
        // lookup, not yet the answer.
        const QVariant name = TableItemModel::headerData(section, o, Qt::DisplayRole);
        if (role == Qt::DisplayRole && o == Qt::Horizontal && labels.contains(name.toString()))
            return labels.value(name.toString());
        // Other roles, vertical headers and fields without a label get the base model's answer. In
        // the caption case artnr has no entry, so a column bound to it falls back to the caption
        // "artnr".
        return TableItemModel::headerData(section, o, role);
    }
};

// One record for fillStock. The lists that build it give the members by position, so their order
// here is part of the contract.
struct Row
{
    int id;
    QString lo;
    QString art;
    double menge;
};

// Stock rows: id, storage location, article, quantity.
void fillStock(Table &t, const QList<Row> &rows)
{
    // The order of steps is fields, then open(), then records. For each record append() starts it,
    // the setters fill it and post() stores it; later changes need an edit() and a post() of their
    // own.
    t.addField(QStringLiteral("id"), FieldType::Integer);
    t.addField(QStringLiteral("lo_kz"), FieldType::String, 20);
    t.addField(QStringLiteral("artnr"), FieldType::String, 20);
    t.addField(QStringLiteral("menge"), FieldType::Float);
    t.open();
    for (const Row &r : rows) {
        t.append();
        t.field(QStringLiteral("id"))->setAsInteger(r.id);
        t.field(QStringLiteral("lo_kz"))->setAsString(r.lo);
        t.field(QStringLiteral("artnr"))->setAsString(r.art);
        t.field(QStringLiteral("menge"))->setAsFloat(r.menge);
        t.post();
    }
    // Appending leaves the cursor on the last record, so without this line the cases would start
    // there instead of on record 1.
    t.first();
}

// The ids follow the table's own order, while lo_kz, artnr and menge each sort differently. B
// stands in ids 1, 3 and 6, A-1 in ids 2, 3 and 6, and id 5 has the quantity 0. Expected orders,
// group sizes and the disabled button in the cases below are worked out from these six rows, so a
// changed value has to be followed through them.
const QList<Row> kStock = {
    {1, "B", "A-3", 5.0}, {2, "A", "A-1", 2.5}, {3, "B", "A-1", 7.0},
    {4, "A", "A-2", 1.0}, {5, "C", "A-9", 0.0}, {6, "B", "A-1", 3.0},
};

// The ids of the data rows in the order the view shows them.
QList<int> shownIds(GridView &view)
{
    QList<int> ids;
    GridModel *m = view.gridModel();
    // The walk calls itself by name for nested groups, which a plain auto lambda could not do
    // here, hence std::function.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex i = m->index(r, 0, parent);
            // The id is read from the source record, so the view needs no id column. Children of a
            // data row are not visited, so detail rows never appear in the list; rows of other
            // kinds, such as detail headers, are skipped.
            if (m->kind(i) == GridModel::NodeKind::Data)
                ids << view.sourceValue(m->sourceRow(i), QStringLiteral("id")).toInt();
            else if (m->kind(i) == GridModel::NodeKind::Group)
                walk(i);
        }
    };
    walk(QModelIndex());
    return ids;
}

// Every row the grid shows, depth first, one line each: its cells' texts, indented by level.
QString treeText(GridModel *m, const QModelIndex &parent = QModelIndex(), int depth = 0)
{
    // The rows come from the model and not from the view, so collapsed branches are included. A
    // group, its record and that record's detail row are indented by 0, 2 and 4 blanks. Two equal
    // texts therefore mean the same rows, in the same order, at the same levels.
    QString text;
    for (int r = 0; r < m->rowCount(parent); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(parent); ++c)
            cells << m->data(m->index(r, c, parent)).toString();
        text += QString(depth * 2, QLatin1Char(' ')) + cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        text += treeText(m, m->index(r, 0, parent), depth + 1);
    }
    return text;
}

QRect sectionRect(GridView &view, const QModelIndex &index)
{
    return view.visualRect(index);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// only fills a table of rows; the slot without that ending then runs once for each row. The names
// and types in its QFETCH lines must match the addColumn calls.
class TestGridView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void columnsBindToFieldsWithCaptions();
    void displayText_data();
    void displayText();
    void sortOnSeveralColumns_data();
    void sortOnSeveralColumns();
    void textOrderAndNulls_data();
    void textOrderAndNulls();
    void groupByHiddenColumn();
    void fixedBandsStayAtTheirSide();
    void buttonClickMakesRowCurrent();
    void autoWidthFillsTheView_data();
    void autoWidthFillsTheView();
    void autoWidthShowsNoFixedSideWhenNarrowed();
    void contentStyleSizesShownRows();
    void oneLineCellShowsLineBreaksAsBlanks();
    void numberTooWideIsCutWithMark_data();
    void numberTooWideIsCutWithMark();
    void moreLinesThanTheCellHoldsEndInTheMark_data();
    void moreLinesThanTheCellHoldsEndInTheMark();
    void rowButtonsAreAFingerHigh_data();
    void rowButtonsAreAFingerHigh();
    void fixedBandsStayInViewWhileOthersScroll();
    void scrollBarPressLeavesTheFocus();
    void typedCharactersMoveNoRow();
    void wholeTextsGetTheirWidthFirst();
    void wholeTextWidthFollowsRowChanges_data();
    void wholeTextWidthFollowsRowChanges();
    void measuringCostsWhatChanged();
    void unheardChangesAreMeasured_data();
    void unheardChangesAreMeasured();
    void widthBoundNeverUnderestimates_data();
    void widthBoundNeverUnderestimates();
    void equalValuesMeasuredInTheirRowsFont();
    void imageKeepsItsWidthBesideTheIndentation();
    void failedPostRefusesTheMove_data();
    void failedPostRefusesTheMove();
    void masterDetailThroughPattern();
    void focusByRecordAfterSortAndFilter();
    void changesWhileControlsDisabledGiveOneReset();
    void rowChangesKeepScrollSelectionAndExpansion();
    void passesTheModelTesterWhileRowsChange();
    void lockedStateAndHeaderMenu();
    void createAllItems_data();
    void createAllItems();
    void menuItemCargo();
};

// Follows a column from its field name to the caption and cell text the model gives out, and then
// checks that visibility, order and field can change while the view is bound.
void TestGridView::columnsBindToFieldsWithCaptions()
{
    Table t;
    fillStock(t, kStock);
    LabelledModel model(&t);
    model.labels.insert(QStringLiteral("lo_kz"), QStringLiteral("Lagerort"));
    GridView view;
    view.setObjectName(QStringLiteral("tvBestand"));
    // No table is passed. The view has to find it through the model, which the next check
    // confirms.
    view.setDataSource(nullptr, &model);
    QCOMPARE(view.table(), &t);
    GridColumn *lo = view.addColumn(QStringLiteral("tvBestand_lo_kz"), QStringLiteral("LO_KZ"));
    GridColumn *menge = view.addColumn(QStringLiteral("tvBestand_menge"), QStringLiteral("menge"));
    menge->setCaption(QStringLiteral("Menge"));
    menge->setProperties(GridProperties::Currency);
    // The format is written with a comma for grouping and a point for decimals, but the text comes
    // out in German style: 5.0 is shown as "5,000".
    menge->setDisplayFormat(QStringLiteral(",0.000"));
    GridColumn *none = view.addColumn(QStringLiteral("tvBestand_frei"), QStringLiteral("gibtsnicht"));

    // Empty caption: the field's display label; field names ignore case.
    QCOMPARE(lo->displayCaption(), QStringLiteral("Lagerort"));
    QCOMPARE(view.columnByFieldName(QStringLiteral("Lo_Kz")), lo);
    QCOMPARE(view.column(QStringLiteral("TVBESTAND_MENGE")), menge);
    GridModel *m = view.gridModel();
    QCOMPARE(m->columnCount(), 3);
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Menge"));
    QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("B"));
    QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("5,000"));
    QCOMPARE(m->data(m->index(0, 2)).toString(), QString()); // unknown field: empty, no crash
    // The column counts as bound because it has a field name. That the table has no such field
    // shows only in the source column of -1 and in its empty cells.
    QVERIFY(none->isDataBound());
    QCOMPARE(none->sourceColumn(), -1);

    // Visibility and order change the sections; a rebound column shows the new field.
    lo->setVisible(false);
    // Hiding a column takes its section out of the model, so three columns become two and later
    // section numbers shift. Section numbers must not be kept across such a change.
    QCOMPARE(m->columnCount(), 2);
    lo->setVisible(true);
    // The order is now menge, lo, frei, so the cells of lo are read at section 1 from here on.
    view.moveColumn(menge, 0);
    QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Menge"));
    lo->setFieldName(QStringLiteral("artnr"));
    QCOMPARE(m->data(m->index(0, 1)).toString(), QStringLiteral("A-3"));
    QCOMPARE(lo->displayCaption(), QStringLiteral("artnr"));
}

// The expected texts use German separators. The rows cover the number formats first, then values
// that the numeric format must leave alone: a date, NULL and a plain text.
void TestGridView::displayText_data()
{
    QTest::addColumn<int>("properties");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    // The property values travel through the data table as int and are turned back into
    // GridProperties by the test itself.
    const int currency = int(GridProperties::Currency), none = int(GridProperties::None);
    QTest::newRow("grouped, three places") << currency << ",0.000" << QVariant(1234.5) << "1.234,500";
    // The part after the semicolon is used for negative numbers and brings its own minus sign.
    // Without a comma in the format, -1234.5 becomes "-1234,50" with no thousands separator.
    QTest::newRow("sections, no grouping") << currency << "0.00;-0.00" << QVariant(-1234.5) << "-1234,50";
    // An empty format with Currency falls back to two decimals, so the integer 2 gives "2,00".
    QTest::newRow("no format: decimal places") << currency << "" << QVariant(2) << "2,00";
    // Without a point in the format the value is rounded and not cut off: 2.6 gives "3".
    QTest::newRow("format without point") << currency << "0" << QVariant(2.6) << "3";
    QTest::newRow("plain float") << none << "" << QVariant(1234.25) << "1234,25";
    QTest::newRow("integer") << none << "" << QVariant(qlonglong(1234)) << "1234";
    QTest::newRow("date") << none << "" << QVariant(QDate(2024, 3, 7)) << "07.03.2024";
    QTest::newRow("NULL") << currency << ",0.00" << QVariant() << "";
    QTest::newRow("text stays") << currency << ",0.00" << QVariant(QStringLiteral("x")) << "x";
}

void TestGridView::displayText()
{
    QFETCH(int, properties);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // Neither a table nor a model is set, since displayText works from the column's settings and
    // the value passed in.
    GridView view;
    GridColumn *c = view.addColumn(QStringLiteral("c"));
    c->setProperties(GridProperties(properties));
    c->setDisplayFormat(format);
    QCOMPARE(view.displayText(c, value), text);
}

void TestGridView::sortOnSeveralColumns_data()
{
    QTest::addColumn<QStringList>("clicks"); // field names; "+" prefix: with Shift
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("none") << QStringList() << QList<int>{1, 2, 3, 4, 5, 6};
    QTest::newRow("lo ascending, stable") << QStringList{"lo_kz"} << QList<int>{2, 4, 1, 3, 6, 5};
    // A second click on the same header turns the order round, but only for the key. Rows with
    // equal keys keep the table's order, so B still gives 1, 3, 6 and not 6, 3, 1.
    QTest::newRow("lo descending") << QStringList{"lo_kz", "lo_kz"} << QList<int>{5, 1, 3, 6, 2, 4};
    QTest::newRow("lo then menge") << QStringList{"lo_kz", "+menge"} << QList<int>{4, 2, 6, 1, 3, 5};
    QTest::newRow("lo then menge descending")
        << QStringList{"lo_kz", "+menge", "+menge"} << QList<int>{2, 4, 3, 1, 6, 5};
    // A click without Shift drops the earlier sort columns, so only menge counts: 0, 1, 2.5, 3, 5,
    // 7 gives the ids 5, 4, 2, 6, 1, 3.
    QTest::newRow("a plain click replaces") << QStringList{"lo_kz", "menge"} << QList<int>{5, 4, 2, 6, 1, 3};
    // The order of the clicks decides the rank of the keys. With artnr first, ids 2, 3 and 6 share
    // A-1, and lo_kz then puts A (2) before B (3, 6), although the lo_kz column stands further
    // left.
    QTest::newRow("shift-click priority, not column order")
        << QStringList{"artnr", "+lo_kz"} << QList<int>{2, 3, 6, 4, 1, 5};
}

void TestGridView::sortOnSeveralColumns()
{
    QFETCH(QStringList, clicks);
    QFETCH(QList<int>, ids);
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    for (const char *f : {"id", "lo_kz", "artnr", "menge"})
        view.addColumn(QString::fromLatin1(f), QString::fromLatin1(f));
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    GridHeader *header = view.gridHeader();
    int offset = 5; // each click elsewhere in the section, so no two make a double click
    for (const QString &click : clicks) {
        const bool shift = click.startsWith(QLatin1Char('+'));
        // The column's index can serve as the section number because the four columns are visible,
        // were added in this order and take one section each. The leading "+" is cut off before
        // the field is looked up.
        const int section = view.sections().size() > 0
                                ? int(view.columns().indexOf(view.columnByFieldName(click.mid(shift ? 1 : 0))))
                                : -1;
        // sectionViewportPosition gives the left edge of the section; the offset moves the click
        // into it. With at most three clicks the offsets are 5, 20 and 35 pixels.
        const QPoint at(header->sectionViewportPosition(section) + offset, header->height() / 2);
        offset += 15;
        QTest::mouseClick(header->viewport(), Qt::LeftButton,
                          shift ? Qt::ShiftModifier : Qt::NoModifier, at);
    }
    QCOMPARE(shownIds(view), ids);
    QCOMPARE(t.recordCount(), 6); // the table keeps its own order
    t.first();
    QCOMPARE(t.field(QStringLiteral("id"))->asInteger(), 1);
}

void TestGridView::textOrderAndNulls_data()
{
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("groups");
    // Rows: 1 Birne, 2 NULL, 3 Äpfel, 4 banane, 5 Apfel, 6 apfel.
    QTest::newRow("NULL first, German, ignoring case") << false << false << QList<int>{2, 5, 6, 3, 4, 1} << 0;
    QTest::newRow("descending: NULL last") << true << false << QList<int>{1, 4, 3, 5, 6, 2} << 0;
    // The five groups are NULL, Apfel with apfel, Äpfel, banane and Birne. Äpfel sorts beside
    // Apfel but is still a different value, so it gets a group of its own.
    QTest::newRow("grouped: Apfel and apfel in one group") << false << true << QList<int>{2, 5, 6, 3, 4, 1} << 5;
}

void TestGridView::textOrderAndNulls()
{
    QFETCH(bool, descending);
    QFETCH(bool, grouped);
    QFETCH(QList<int>, ids);
    QFETCH(int, groups);
    Table t;
    fillStock(t, {{1, "Birne", "", 0}, {2, "", "", 0}, {3, "Äpfel", "", 0},
                  {4, "banane", "", 0}, {5, "Apfel", "", 0}, {6, "apfel", "", 0}});
    // fillStock can only store strings, so record 2 is edited afterwards to make its place a real
    // NULL. locate() moves the cursor there first, because edit() works on the current record.
    QVERIFY(t.locate(QStringLiteral("id"), 2));
    t.edit();
    t.field(QStringLiteral("lo_kz"))->clear();
    t.post();
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    view.addColumn(QStringLiteral("id"), QStringLiteral("id"));
    GridColumn *name = view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"));
    name->setSortOrder(descending ? GridSortOrder::Descending : GridSortOrder::Ascending);
    // Setting a group index on the sorted column keeps its order. The ids stay in the same
    // sequence, and only the top level changes from records to groups.
    if (grouped)
        name->setGroupIndex(0);
    QCOMPARE(shownIds(view), ids);
    // Ungrouped, the top level holds the six records themselves; the data rows give 0 groups for
    // that case, and the number is not used then.
    QCOMPARE(view.gridModel()->rowCount(), grouped ? groups : 6);
}

// Groups by a column that is not shown, then adds a second level and takes both away again,
// checking the tree of the model after each step.
void TestGridView::groupByHiddenColumn()
{
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    GridColumn *lo = view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"));
    lo->setCaption(QStringLiteral("Lagerort"));
    view.addColumn(QStringLiteral("art"), QStringLiteral("artnr"));
    view.addColumn(QStringLiteral("menge"), QStringLiteral("menge"))->setSortOrder(GridSortOrder::Descending);
    // Hiding the column and grouping by it are independent settings. The group row still takes its
    // caption and value from it, as in "Lagerort: A".
    lo->setVisible(false);
    lo->setGroupIndex(0);

    GridModel *m = view.gridModel();
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m->kind(m->index(0, 0)), GridModel::NodeKind::Group);
    QCOMPARE(m->data(m->index(0, 0)).toString(), QStringLiteral("Lagerort: A"));
    QCOMPARE(m->data(m->index(2, 0)).toString(), QStringLiteral("Lagerort: C"));
    QCOMPARE(m->rowCount(m->index(1, 0)), 3);
    // Group A holds quantities 2.5 and 1, group B holds 7, 5 and 3, and group C holds 0.
    // Descending by menge inside each group gives 2, 4, then 3, 1, 6, then 5.
    QCOMPARE(shownIds(view), (QList<int>{2, 4, 3, 1, 6, 5})); // sorted within each group
    QCOMPARE(m->columnCount(), 2);                            // the group column stays hidden

    QVERIFY(!view.isExpanded(m->index(1, 0)));
    view.expandAllGroups();
    for (int g = 0; g < 3; ++g)
        QVERIFY(view.isExpanded(m->index(g, 0)));

    // A second level, and expansion survives a data change.
    GridColumn *art = view.columnByFieldName(QStringLiteral("artnr"));
    // Group B now splits by article into A-1 (ids 3 and 6) and A-3 (id 1), so it has two children
    // instead of three.
    art->setGroupIndex(1);
    QCOMPARE(m->rowCount(m->index(1, 0)), 2); // B
    view.expandAllGroups();
    // Record numbers count from 1, so this is id 1, in group B below A-3. Its quantity takes part
    // in the sort order, so the change may move rows, yet both levels must stay open.
    t.setRecNo(1);
    t.edit();
    t.field(QStringLiteral("menge"))->setAsFloat(9.0);
    t.post();
    QVERIFY(view.isExpanded(m->index(1, 0)));
    QVERIFY(view.isExpanded(m->index(0, 0, m->index(1, 0))));
    // An index of -1 takes a column out of the grouping. The inner level goes first, and after
    // both are gone the top level holds the six records again.
    art->setGroupIndex(-1);
    lo->setGroupIndex(-1);
    QCOMPARE(m->rowCount(), 6);
    QCOMPARE(m->kind(m->index(0, 0)), GridModel::NodeKind::Data);
}

// Covers how bands are ordered, how their columns become header sections, and which moves by code
// or by header drag are allowed when some bands are fixed to a side.
void TestGridView::fixedBandsStayAtTheirSide()
{
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view(GridViewKind::Banded);
    view.setDataSource(&t, &model);
    GridBand *actions = view.addBand(QStringLiteral("Actions"), GridBandFixed::Right);
    actions->setMovable(false);
    actions->setSizable(false);
    view.addBand(QStringLiteral("Artikel"));
    view.addBand(QStringLiteral("Status"), GridBandFixed::Left);
    view.addBand(QStringLiteral("Mengen"));
    // Bands are numbered in the order they are added: Actions 0, Artikel 1, Status 2, Mengen 3.
    // The view shows the left-fixed 2 first, then the free bands 1 and 3, then the right-fixed 0.
    QCOMPARE(view.bandOrder(), (QList<int>{2, 1, 3, 0}));

    // The arguments are band, column within the band, line, and number of lines, which is 1 when
    // left out. This button takes both lines of a row.
    view.addColumn(QStringLiteral("btn"))->setPosition(0, 0, 0, 2);
    view.addColumn(QStringLiteral("art"), QStringLiteral("artnr"))->setPosition(1, 0, 0);
    view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"))->setPosition(1, 0, 1);
    view.addColumn(QStringLiteral("id"), QStringLiteral("id"))->setPosition(2, 0, 0, 2);
    view.addColumn(QStringLiteral("menge"), QStringLiteral("menge"))->setPosition(3, 0, 0);
    view.addColumn(QStringLiteral("menge2"), QStringLiteral("menge"))->setPosition(3, 1, 0);

    // Sections: Status | Artikel (two lines) | Mengen, Mengen | Actions
    QCOMPARE(int(view.sections().size()), 5);
    QCOMPARE(view.sectionBand(0), 2);
    QCOMPARE(int(view.sections()[1].size()), 2);
    QCOMPARE(view.sectionBand(4), 0);
    QCOMPARE(view.lineCount(), 2);
    QCOMPARE(view.gridModel()->data(view.gridModel()->index(0, 1)).toString(), QStringLiteral("A-3\nB"));

    // Fixed bands do not move; other bands stay between them.
    QVERIFY(!view.moveBand(0, 0));
    QVERIFY(!view.moveBand(2, 3));
    // The wanted position is held to the stretch between the fixed bands. Position 0 therefore
    // lands behind band 2, and position 9 further down lands before band 0.
    QVERIFY(view.moveBand(3, 0));
    QCOMPARE(view.bandOrder(), (QList<int>{2, 3, 1, 0}));
    QVERIFY(view.moveBand(3, 9));
    QCOMPARE(view.bandOrder(), (QList<int>{2, 1, 3, 0}));

    // Left-fixed bands keep the order they were added in.
    view.addBand(QStringLiteral("Nr"), GridBandFixed::Left);
    QCOMPARE(view.bandOrder(), (QList<int>{2, 4, 1, 3, 0}));
    // The new band has no columns and is hidden. The header keeps its sections 0 to 4, which the
    // following checks address by number.
    view.band(4)->setVisible(false);

    // A header drag that would tear a band apart is undone; one inside a band is kept.
    view.resize(800, 300);
    view.show();
    QHeaderView *h = view.header();
    // moveSection works on visual positions and would put the Actions section before Status. No
    // events are processed before the check, so the undoing has to happen within the call.
    h->moveSection(4, 0);
    QCOMPARE(h->logicalIndex(0), 0);
    QCOMPARE(h->logicalIndex(4), 4);
    // Positions 3 and 2 are the two columns of Mengen, so this move stays inside a band. After the
    // events are processed menge has column index 1 and menge2 has 0, the reverse of how they were
    // added.
    h->moveSection(3, 2);
    QCoreApplication::processEvents();
    QCOMPARE(view.columnByFieldName(QStringLiteral("menge"))->colIndex(), 1);
    QCOMPARE(view.column(QStringLiteral("menge2"))->colIndex(), 0);

    // The not sizable band keeps a fixed width.
    QCOMPARE(h->sectionResizeMode(4), QHeaderView::Fixed);
    QCOMPARE(h->sectionResizeMode(1), QHeaderView::Interactive);
    // Switches off sizing and moving for the user in the whole view, so sections that were
    // interactive until now become fixed too.
    GridCustomization fixed;
    fixed.columnHorzSizing = false;
    fixed.columnMoving = false;
    view.setCustomization(fixed);
    QCOMPARE(h->sectionResizeMode(1), QHeaderView::Fixed);
    QVERIFY(!h->sectionsMovable());
    // Auto width fills the view all the same; only the not sizable band keeps its width.
    view.setColumnAutoWidth(true);
    // Adds up the sections that are shown. Sharing the width out in whole pixels can leave a small
    // rest, so the difference may be anything below one pixel for each section.
    int shown = 0;
    for (int i = 0; i < h->count(); ++i)
        shown += h->isSectionHidden(i) ? 0 : h->sectionSize(i);
    QVERIFY2(qAbs(shown - view.viewport()->width()) < h->count(), qPrintable(QString::number(shown)));
    QCOMPARE(h->sectionSize(4), view.column(QStringLiteral("btn"))->width());

    // Hidden band headers leave only the column captions.
    const int withBands = view.gridHeader()->sizeHint().height();
    view.setBandHeaderVisible(false);
    QVERIFY(view.gridHeader()->sizeHint().height() < withBands);
}

void TestGridView::autoWidthFillsTheView_data()
{
    QTest::addColumn<bool>("userMaySize");
    QTest::newRow("user may size columns") << true;
    QTest::newRow("user may not size columns") << false;
}

// Auto width fills the view whether or not the user may size columns; a column that holds its
// width keeps it.
void TestGridView::autoWidthFillsTheView()
{
    QFETCH(bool, userMaySize);
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"))->setWidth(100);
    view.addColumn(QStringLiteral("art"), QStringLiteral("artnr"))->setWidth(300);
    GridColumn *button = view.addColumn(QStringLiteral("btn"));
    button->setWidth(50);
    button->setHorzSizing(false);
    // Starts from the view's present options, so the two data rows differ in columnHorzSizing
    // alone.
    GridCustomization options = view.customization();
    options.columnHorzSizing = userMaySize;
    view.setCustomization(options);
    view.setColumnAutoWidth(true);
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QHeaderView *header = view.header();
    // The button keeps its 50 pixels and the rest is shared in the ratio 100 to 300. With a
    // viewport of 600 pixels 550 are left, which gives 137 and 412 after whole-number division;
    // one pixel of difference is allowed for rounding.
    const int avail = view.viewport()->width() - 50;
    QCOMPARE(header->sectionSize(2), 50);
    QVERIFY(qAbs(header->sectionSize(0) - avail / 4) <= 1);
    QVERIFY(qAbs(header->sectionSize(1) - avail * 3 / 4) <= 1);
}

// Auto width that fits the sections into the view fits them again as the view narrows (a
// vertical scroll bar appears) before the fixed bands are placed: no side shows for a moment.
void TestGridView::autoWidthShowsNoFixedSideWhenNarrowed()
{
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view(GridViewKind::Banded);
    view.setDataSource(&t, &model);
    view.addBand(QStringLiteral("Lagerort"), GridBandFixed::Left);
    view.addBand(QStringLiteral("Artikel"));
    GridColumn *lo = view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"));
    lo->setPosition(0, 0, 0);
    lo->setWidth(100);
    GridColumn *art = view.addColumn(QStringLiteral("art"), QStringLiteral("artnr"));
    art->setPosition(1, 0, 0);
    art->setWidth(300);
    view.setColumnAutoWidth(true);
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The scroll bar must be absent at first, because its appearance is the event that narrows the
    // view further down.
    QVERIFY(!view.verticalScrollBar()->isVisible());

    // Counts the show events of the fixed sides. A check at the end alone would miss a side that
    // appears and is hidden again at once.
    struct ShowSpy : QObject
    {
        int shows = 0;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            shows += event->type() == QEvent::Show && qobject_cast<GridFixedView *>(watched) ? 1 : 0;
            // Returning false lets the event go on to its receiver, so watching changes nothing in
            // the layout.
            return false;
        }
    } spy;
    // A filter on the application object sees the events of the widgets in this thread, including
    // sides that are created only while the rows are added.
    qApp->installEventFilter(&spy);
    for (int i = 0; i < 40; ++i) {
        t.append();
        t.field(QStringLiteral("id"))->setAsInteger(100 + i);
        t.field(QStringLiteral("lo_kz"))->setAsString(QStringLiteral("D"));
        t.post();
    }
    // The scroll bar may appear only after events have run, so this waits for it. The filter stays
    // in place until the layout has settled.
    QTRY_VERIFY(view.verticalScrollBar()->isVisible());
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&spy);
    QCOMPARE(spy.shows, 0);
    // With the scroll bar shown, the sections together are again exactly as wide as the smaller
    // viewport.
    QCOMPARE(view.header()->length(), view.viewport()->width());
}

// A content style set while rows are shown gives them the height of its font.
void TestGridView::contentStyleSizesShownRows()
{
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    view.addColumn(QStringLiteral("art"), QStringLiteral("artnr"));
    view.resize(400, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QModelIndex first = view.gridModel()->index(0, 0);
    // Makes sure the rows start out lower than 40 pixels, so the height checked at the end can
    // only come from the new style.
    QVERIFY(view.visualRect(first).height() < 40);
    GridStyle big;
    big.font = view.font();
    // Only the pixel size differs from the view's own font; the family stays the same.
    big.font->setPixelSize(40);
    view.setContentStyle(big);
    // Waits for the height because the new row layout need not be there when setContentStyle
    // returns. The 10 pixels are room beyond the height of the font.
    QTRY_VERIFY(view.visualRect(first).height() >= QFontMetrics(*big.font).height() + 10);
}

// A cell of one line shows a text's line breaks (LF or CR LF) as blanks, as if it had them.
void TestGridView::oneLineCellShowsLineBreaksAsBlanks()
{
    Table t;
    fillStock(t, {{1, "Lager\nHalle 2", "", 0}, {2, "Lager Halle 2", "", 0}, {3, "Lager\r\nHalle 2", "", 0},
                  {4, "x", "", 0}});
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    view.setColumnAutoWidth(false);
    view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"))->setWidth(200);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    t.last(); // the compared rows are not the current one
    QApplication::processEvents();
    // Grabs only the rectangle of one cell, so two cells with the same painted text give equal
    // images wherever their rows stand.
    const auto cell = [&view](int row) {
        return view.viewport()->grab(view.visualRect(view.gridModel()->index(row, 0))).toImage();
    };
    // Row 1 holds the text with real blanks and serves as the reference. Comparing images shows
    // that a line break is painted like a blank, without an extra gap for the CR or a second line.
    const QImage blanks = cell(1);
    QCOMPARE(cell(0), blanks);
    QCOMPARE(cell(2), blanks);
    QVERIFY(cell(3) != blanks);
}

void TestGridView::numberTooWideIsCutWithMark_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("one-line cell") << 1;
    QTest::newRow("two-line cell") << 2;
}

// A number wider than its cell, in a cell of one line or spanning two, is cut at the end and
// marked with "…", never drawn past the cell with its leading digits clipped; one that fits is
// shown as it is.
void TestGridView::numberTooWideIsCutWithMark()
{
    QFETCH(int, lines);
    Table t;
    // Three quantities come out as long texts, 4800 as "4.800,000" for example, and do not fit
    // into 90 pixels at a font of 24 pixels. The fourth, "7,000", fits.
    fillStock(t, {{1, "HL", "4711", 4800}, {2, "KL", "4712", 1200}, {3, "KL", "5001", 1900}, {4, "HL", "5002", 7}});
    TableItemModel model(&t);
    GridView view(GridViewKind::Banded);
    view.setDataSource(&t, &model);
    view.addBand(QStringLiteral("Mengen"));
    GridColumn *menge = view.addColumn(QStringLiteral("menge"), QStringLiteral("menge"));
    menge->setProperties(GridProperties::Currency);
    menge->setDisplayFormat(QStringLiteral("#,##0.000"));
    menge->setAlignment(Qt::AlignRight);
    menge->setPosition(0, 0, 0, lines);
    menge->setWidth(90);
    view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"))->setPosition(0, 1, 0);
    view.addColumn(QStringLiteral("art"), QStringLiteral("artnr"))->setPosition(0, 1, 1);
    GridStyle touch;
    touch.font = view.font();
    touch.font->setPixelSize(24);
    view.setContentStyle(touch);
    view.resize(400, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QList<vaqtest::GridCellText> cells = vaqtest::shownCells(&view, {QStringLiteral("menge")});
    QCOMPARE(cells.size(), 4);
    for (const vaqtest::GridCellText &c : cells) {
        // A cell that ends in the mark passes this check as well as one that fits; the branches
        // below tell the two apart.
        QVERIFY2(c.whole, qPrintable(vaqtest::cutCells({c}).join(u'\n')));
        if (c.value == QStringLiteral("7,000")) {
            QCOMPARE(c.shown, c.value);
        } else {
            QVERIFY2(c.shown.endsWith(u'\u2026'), qPrintable(c.shown));
            // Without its last character, the mark, the shown text must be the beginning of the
            // full number. This proves that the leading digits are kept: "4.8…" would pass for
            // "4.800,000", while "800,000" would not.
            QVERIFY2(c.value.startsWith(c.shown.chopped(1)), qPrintable(c.shown));
        }
    }
}

void TestGridView::moreLinesThanTheCellHoldsEndInTheMark_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    QTest::newRow("eight short lines") << "A\nB\nC\nD\nE\nF\nG\nH" << true;
    QTest::newRow("eight lines, CR LF") << "A\r\nB\r\nC\r\nD\r\nE\r\nF\r\nG\r\nH" << true;
    QTest::newRow("a wide line among them") << "A\nBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\nC\nD\nE\nF\nG\nH" << true;
    QTest::newRow("two lines") << "A\nB" << false;
}

// A text of more lines than its cell of two lines holds shows the lines that fit, the last one
// shown ending in "…" (also when it was cut for its width); a text that fits is shown whole.
void TestGridView::moreLinesThanTheCellHoldsEndInTheMark()
{
    QFETCH(QString, text);
    QFETCH(bool, cut);
    Table t;
    // The table is built here and not by fillStock because its place field has to hold the long
    // texts; fillStock gives that field a size of 20.
    t.addField(QStringLiteral("lo_kz"), FieldType::String, 200);
    t.addField(QStringLiteral("artnr"), FieldType::String, 20);
    t.open();
    // The second row: the first one's texts may decide the rows' height.
    for (const QString &lo : {QStringLiteral("HL"), text}) {
        t.append();
        t.field(QStringLiteral("lo_kz"))->setAsString(lo);
        t.field(QStringLiteral("artnr"))->setAsString(QStringLiteral("4711"));
        t.post();
    }
    TableItemModel model(&t);
    GridView view(GridViewKind::Banded);
    view.setDataSource(&t, &model);
    view.addBand(QStringLiteral("Lager"));
    GridColumn *lo = view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"));
    // The place spans both lines of the row, while the article takes only the first line of the
    // second column. The cell under test is therefore two lines high.
    lo->setPosition(0, 0, 0, 2);
    lo->setWidth(120);
    view.addColumn(QStringLiteral("art"), QStringLiteral("artnr"))->setPosition(0, 1, 0);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QList<vaqtest::GridCellText> cells = vaqtest::shownCells(&view, {QStringLiteral("lo_kz")});
    QCOMPARE(cells.size(), 2);
    // The cells come in row order, so the last one belongs to the second record, which holds the
    // text of the data row.
    const vaqtest::GridCellText &c = cells.last();
    QVERIFY2(c.whole, qPrintable(vaqtest::cutCells(cells).join(u'\n')));
    if (!cut) {
        QCOMPARE(c.shown, c.value);
        return;
    }
    const QStringList shown = c.shown.split(u'\n');
    const QStringList lines = c.value.split(u'\n');
    // At least two lines have to be shown, otherwise the second line would be wasted; fewer than
    // the text has, otherwise nothing would have been cut.
    QVERIFY2(shown.size() >= 2 && shown.size() < lines.size(), qPrintable(c.shown));
    QVERIFY2(shown.last().endsWith(u'\u2026'), qPrintable(c.shown));
    for (int i = 0; i < shown.size(); ++i) {
        // The mark is taken off each line and not just the last one, since a line in the middle
        // can carry it too when it was cut for its width. What is left must begin the line of the
        // same number in the full text.
        const QString line = shown.at(i).endsWith(u'\u2026') ? shown.at(i).chopped(1) : shown.at(i);
        QVERIFY2(lines.at(i).startsWith(line), qPrintable(c.shown));
    }
}

void TestGridView::rowButtonsAreAFingerHigh_data()
{
    QTest::addColumn<int>("lines");       // of a row
    QTest::addColumn<int>("buttonLines"); // the button spans
    QTest::newRow("rows of one line") << 1 << 1;
    QTest::newRow("rows of two lines, button over both") << 2 << 2;
    QTest::newRow("rows of two lines, button in one") << 2 << 1;
}

// A row's button is at least a finger high, however few lines its rows have.
void TestGridView::rowButtonsAreAFingerHigh()
{
    QFETCH(int, lines);
    QFETCH(int, buttonLines);
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view(GridViewKind::Banded);
    view.setDataSource(&t, &model);
    view.addBand(QStringLiteral("Lager"));
    // The place spans the whole row, so the number of lines of a row depends on this column and
    // not on the button.
    view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"))->setPosition(0, 0, 0, lines);
    QAction auswahl(QStringLiteral("Auswahl"));
    GridColumn *button = view.addColumn(QStringLiteral("btnAuswahl"));
    button->setProperties(GridProperties::ButtonEdit);
    button->setAction(&auswahl);
    button->setPosition(0, 1, lines - buttonLines, buttonLines);
    view.resize(400, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QList<vaqtest::GridButtonShown> buttons = vaqtest::shownButtons(&view);
    QVERIFY(!buttons.isEmpty());
    // cTouchHoehe is the least height in pixels. It is compared with the rectangle of the button
    // itself, not with that of its row.
    for (const vaqtest::GridButtonShown &b : buttons)
        QVERIFY2(b.rect.height() >= cTouchHoehe, qPrintable(QString::number(b.rect.height())));
    // A click on the button's edge still hits it.
    QSignalSpy clicked(&view, &GridView::buttonClicked);
    // One pixel inside the top left corner of the second row's button. The part of the button that
    // grew beyond its text must take clicks as well.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, buttons.at(1).rect.topLeft() + QPoint(1, 1));
    QCOMPARE(clicked.count(), 1);
}

// While the sections are wider than the view, the bands fixed left and right stay in view and
// the others scroll between them: every fixed cell is wholly in view wherever the others are
// scrolled, every other cell can be scrolled wholly into the free part, rows line up on both
// sides (scrolled, expanded, collapsed), and a tap on a fixed side's button runs it for its
// row. Once all sections fit, the sides go.
// A scan field keeps the focus while the user scrolls the grid by its bars; a tap on a row
// still gives the grid the focus, and scrolling then keeps it there.
void TestGridView::scrollBarPressLeavesTheFocus()
{
    Table t;
    QList<Row> rows;
    for (int i = 1; i <= 60; ++i)
        rows << Row{i, QStringLiteral("L%1").arg(i), QStringLiteral("A-%1").arg(i), double(i)};
    // Sixty rows and four columns of 150 pixels do not fit into a view of 300 by 200, so both
    // scroll bars are shown.
    fillStock(t, rows);
    TableItemModel model(&t);
    QWidget window;
    auto *scan = new QLineEdit(&window);
    scan->setGeometry(0, 0, 200, 30);
    // The view and the line edit are children of the window, so they share one focus. The window
    // is declared after the table and the model and is therefore destroyed before them, together
    // with the view.
    auto *view = new GridView(GridViewKind::Table, &window);
    view->setGeometry(0, 40, 300, 200);
    view->setDataSource(nullptr, &model);
    for (const char *field : {"id", "lo_kz", "artnr", "menge"})
        view->addColumn(QStringLiteral("tv_") + QLatin1String(field), QLatin1String(field))->setWidth(150);
    window.resize(320, 260);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The same steps run once with a mouse click and once with a tap, since the two reach the
    // widgets by different events.
    for (const auto press : {&vaqtest::click, &vaqtest::tap}) {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); // no double click
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        for (QScrollBar *bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
            QVERIFY(bar->isVisible());
            // The focus goes back to the scan field before each bar is pressed, so the second bar
            // is not judged by what the first one did.
            scan->setFocus();
            const int before = bar->value();
            press(bar, bar->rect().center());
            QCOMPARE(QApplication::focusWidget(), scan);
            // Without this check the focus test would also pass if the press had missed the bar.
            QVERIFY(bar->value() != before); // the press scrolled
        }
        // Scrolls back to the start so that the first row and its first column are in view to be
        // pressed.
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        press(view->viewport(), view->visualRect(view->gridModel()->index(0, 0)).center());
        QCOMPARE(QApplication::focusWidget(), view);
        // The grid has the focus now. Pressing a bar must neither take it away nor hand it back to
        // the scan field.
        press(view->horizontalScrollBar(), view->horizontalScrollBar()->rect().center());
        QCOMPARE(QApplication::focusWidget(), view);
    }
}

// Builds a master and a detail level with the same four bands, 960 pixels wide in a view of 600,
// and follows the two fixed sides through scrolling, collapsing, clicking, hiding and showing
// again.
void TestGridView::fixedBandsStayInViewWhileOthersScroll()
{
    Table pos;
    pos.addField(QStringLiteral("dap_id"), FieldType::Integer);
    pos.addField(QStringLiteral("dap_artnr"), FieldType::String, 20);
    pos.open();
    for (int i = 1; i <= 12; ++i) {
        pos.append();
        pos.field(QStringLiteral("dap_id"))->setAsInteger(i * 10);
        pos.field(QStringLiteral("dap_artnr"))->setAsString(QStringLiteral("ART-%1").arg(i));
        pos.post();
    }
    Table sub;
    sub.addField(QStringLiteral("das_dapid"), FieldType::Integer);
    sub.addField(QStringLiteral("das_artnr"), FieldType::String, 20);
    sub.open();
    // Master 10 gets two detail rows and master 30 gets one; the other ten masters have none. Rows
    // of both levels and masters without children are thus present.
    for (const auto &[master, art] : QList<QPair<int, QString>>{{10, "S-11"}, {10, "S-12"}, {30, "S-31"}}) {
        sub.append();
        sub.field(QStringLiteral("das_dapid"))->setAsInteger(master);
        sub.field(QStringLiteral("das_artnr"))->setAsString(art);
        sub.post();
    }
    pos.first();
    TableItemModel posModel(&pos), subModel(&sub);

    QAction bearbeiten(QStringLiteral("Bearbeiten"));
    QList<int> bearbeitet;
    // Stores the key of the table's current record when the action runs, so the list also proves
    // that the cursor reached the clicked row before the action was triggered.
    connect(&bearbeiten, &QAction::triggered, &bearbeiten,
            [&] { bearbeitet << pos.field(QStringLiteral("dap_id"))->asInteger(); });
    // Nr (fixed left) | Artikel | Text | Actions (fixed right), on both levels.
    const auto build = [&](GridView &v, const QString &prefix) {
        // Both levels get the same bands and widths, so the sections are 0 for the key, 1 and 2
        // for the scrolling texts, and 3 for the button on either level.
        v.addBand(QStringLiteral("Nr"), GridBandFixed::Left);
        v.addBand(QStringLiteral("Artikel"));
        v.addBand(QStringLiteral("Text"));
        v.addBand(QStringLiteral("Actions"), GridBandFixed::Right);
        GridColumn *id = v.addColumn(v.objectName() + QStringLiteral("_id"), prefix + QStringLiteral("id"));
        id->setPosition(0, 0, 0);
        id->setWidth(70);
        GridColumn *art = v.addColumn(v.objectName() + QStringLiteral("_artnr"), prefix + QStringLiteral("artnr"));
        art->setPosition(1, 0, 0);
        art->setWidth(400);
        GridColumn *text = v.addColumn(v.objectName() + QStringLiteral("_text"), prefix + QStringLiteral("artnr"));
        text->setPosition(2, 0, 0);
        text->setWidth(400);
        GridColumn *button = v.addColumn(v.objectName() + QStringLiteral("_bearbeiten"));
        button->setProperties(GridProperties::ButtonEdit);
        button->setAction(&bearbeiten);
        button->setButtonsOnly(true);
        button->setPosition(3, 0, 0);
        button->setWidth(90);
    };
    GridView view(GridViewKind::Banded);
    view.setObjectName(QStringLiteral("btvDaPos"));
    view.setDataSource(&pos, &posModel);
    build(view, QStringLiteral("dap_"));
    GridView pattern(GridViewKind::Banded);
    pattern.setObjectName(QStringLiteral("btvDaPosSub"));
    pattern.setDataSource(&sub, &subModel);
    build(pattern, QStringLiteral("das_"));
    // The detail table has no field das_id, which the shared builder would bind, so the key column
    // is bound to the link field instead.
    pattern.column(QStringLiteral("btvDaPosSub_id"))->setFieldName(QStringLiteral("das_dapid"));
    view.setDetail(&pattern, QStringLiteral("dap_id"), QStringLiteral("das_dapid"));
    view.expandAllRows();
    view.resize(600, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // fixedSide gives the tree view laid over one side of the grid, or null while that side is not
    // shown.
    QTreeView *left = view.fixedSide(GridBandFixed::Left);
    QTreeView *right = view.fixedSide(GridBandFixed::Right);
    QVERIFY(left && right);
    QScrollBar *bar = view.horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // The free part lies between the two sides. QRect::right() is the last pixel inside, hence the
    // 1 in the check below: a viewport of 600 and a right side of 90 give 509.
    const QRect free = view.scrollingRect();
    QCOMPARE(free.left(), left->width());
    QCOMPARE(free.right(), view.viewport()->width() - right->width() - 1);

    GridModel *m = view.gridModel();
    // Compares each master, and its first detail row where there is one, with the same row on both
    // sides: equal top edge and equal expansion. The sides are views of their own, so nothing but
    // their following the grid keeps the rows level.
    const auto rowsLineUp = [&] {
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex row = m->index(r, 0);
            for (const QModelIndex &index : {row, m->index(0, 0, row)}) {
                if (!index.isValid())
                    continue;
                for (const auto &[side, section] : {std::pair{left, 0}, std::pair{right, 3}})
                    if (side->visualRect(index.siblingAtColumn(section)).top() != view.visualRect(index).top()
                        || side->isExpanded(row) != view.isExpanded(row))
                        return false;
            }
        }
        return true;
    };
    QVERIFY(rowsLineUp());
    QVERIFY(m->rowCount(m->index(0, 0)) > 0 && left->isExpanded(m->index(0, 0)));

    // Each side lays out its rows once when they change (all collapsed, a rebuild), however
    // often the grid lays out its own; a hidden side lays out none (below).
    qint64 layouts = GridFixedView::rowLayouts();
    // Counts the row layouts of the sides since the last call. std::exchange stores the new total
    // and returns the old one, so each call also starts the next count. Events are processed first
    // so that pending layouts are included.
    const auto sideLayouts = [&layouts] {
        QCoreApplication::processEvents();
        const qint64 now = GridFixedView::rowLayouts();
        return now - std::exchange(layouts, now);
    };
    view.collapseAllRows();
    // Two means one layout for the left side and one for the right.
    QCOMPARE(sideLayouts(), 2);
    view.expandAllRows();
    // Expanding and rebuilding follow each other without events in between, and still cost each
    // side one layout, not two.
    m->invalidate();
    QCOMPARE(sideLayouts(), 2);
    QVERIFY(rowsLineUp());

    // Both ends of the scroll range are checked, where the scrolling bands lie furthest under one
    // side or the other.
    for (const int end : {bar->minimum(), bar->maximum()}) {
        bar->setValue(end);
        QCoreApplication::processEvents();
        QCOMPARE(vaqtest::fixedCellsOutOfView(&view), QStringList());
        // The fixed texts are painted where the sides show them.
        QCOMPARE(vaqtest::cutCells(vaqtest::shownCells(&view, {QStringLiteral("dap_id"), QStringLiteral("das_dapid")})),
                 QStringList());
    }
    // Every other cell comes wholly into the free part; a fixed one moves nothing.
    for (int section = 1; section <= 2; ++section) {
        const QModelIndex cell = m->index(1, section);
        // The free part is at most 600 - 70 - 90 = 440 pixels wide, so a column of 400 fits in
        // wholly, but only when scrollTo reckons with the sides and not with the whole viewport.
        view.scrollTo(cell);
        QVERIFY2(free.contains(view.shownRect(cell)), qPrintable(QString::number(section)));
    }
    const int scrolled = bar->value();
    // Sections 3 and 0 are fixed and in view already. Scrolling to them must leave the horizontal
    // position alone, or moving to a button would shift the texts the user is reading.
    view.scrollTo(m->index(1, 3));
    view.scrollTo(m->index(1, 0));
    QCOMPARE(bar->value(), scrolled);

    // Scrolled down and with a master collapsed, the rows still line up.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QVERIFY(rowsLineUp());
    // Closes the details of the first master while the view is scrolled to the bottom, so the rows
    // above the visible part change their height.
    view.setDetailExpanded(0, false);
    QCoreApplication::processEvents();
    QVERIFY(rowsLineUp());
    QVERIFY(!left->isExpanded(m->index(0, 0)));

    // A tap on the right side's button of a row runs it there; the others stay scrolled.
    const int row = pos.recordCount() - 1;
    const QModelIndex button = m->indexOfSourceRow(row, 3);
    const QRect shown = view.shownRect(button);
    QVERIFY(view.viewport()->rect().contains(shown));
    // The focus is moved to another widget first, otherwise the check that a click on a side
    // focuses the grid would prove nothing.
    QLineEdit other(&view); // something else has the focus
    other.show();
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    other.setFocus();
    QVERIFY(other.hasFocus());
    // The click is sent to the grid's viewport at a point covered by the right side. The helper
    // passes it on as a user's click there would go.
    vaqtest::click(view.viewport(), shown.center());
    QCOMPARE(bearbeitet, QList<int>{(row + 1) * 10});
    QCOMPARE(bar->value(), scrolled);
    QCOMPARE(view.focusedRecordIndex(), row);
    QVERIFY(view.hasFocus()); // the grid's, as on its own rows

    // All sections fit: no sides.
    view.resize(1600, 400);
    // The pointers left and right are used again further down, so a side that is not shown must be
    // hidden and not deleted.
    QTRY_VERIFY(!view.fixedSide(GridBandFixed::Left) && !view.fixedSide(GridBandFixed::Right));
    QCOMPARE(view.scrollingRect(), view.viewport()->rect());

    // Collapsed while the sides are hidden: shown again, they follow; expanded while shown.
    sideLayouts();
    // The call before this line only resets the count. Collapsing and rebuilding while the sides
    // are hidden must then cost them no layout at all.
    view.collapseAllRows();
    m->invalidate();
    QCOMPARE(sideLayouts(), 0);
    view.resize(600, 400);
    QTRY_VERIFY(view.fixedSide(GridBandFixed::Left) && view.fixedSide(GridBandFixed::Right));
    // The sides heard nothing while they were hidden, so they have to take over the grid's
    // expansion when they are shown again.
    QVERIFY(!left->isExpanded(m->index(1, 0)) && !right->isExpanded(m->index(1, 0)));
    QVERIFY(rowsLineUp());
    view.expandAllRows();
    QCoreApplication::processEvents();
    QVERIFY(left->isExpanded(m->index(1, 0)) && right->isExpanded(m->index(1, 0)));
    QVERIFY(rowsLineUp());
}

// Auto width gives whole-text columns the width of their widest text, detail rows included,
// and the others (descriptions) the rest, where texts that do not fit end in "…"; a longer
// text posted later widens its column again.
// Typed characters are a scan for the scan field, not a search: the current row stays; the
// arrow keys move it.
void TestGridView::typedCharactersMoveNoRow()
{
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(nullptr, &model);
    for (const char *field : {"id", "lo_kz", "artnr", "menge"})
        view.addColumn(QStringLiteral("tv_") + QLatin1String(field), QLatin1String(field));
    view.resize(400, 300);
    view.show();
    QApplication::setActiveWindow(&view);
    QVERIFY(QTest::qWaitForWindowActive(&view));
    const QModelIndex first = view.gridModel()->index(0, 0);
    view.setCurrentIndex(first);
    // A tree view of Qt searches for typed characters by default and would jump to the row whose
    // id begins with 4. A record with id 4 exists, so the test would notice such a jump.
    QTest::keyClicks(&view, QStringLiteral("4"));
    QCOMPARE(view.currentIndex(), first);
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(view.currentIndex().row(), 1);
}

void TestGridView::wholeTextsGetTheirWidthFirst()
{
    // Positions and their detail rows: key, place, description, quantity.
    const auto fill = [](Table &ATable, const QString &AKey, const QList<std::tuple<int, QString, QString, double>> &ARows) {
        ATable.addField(AKey, FieldType::Integer);
        ATable.addField(QStringLiteral("lp_kz"), FieldType::String, 20);
        ATable.addField(QStringLiteral("bez"), FieldType::String, 60);
        ATable.addField(QStringLiteral("menge"), FieldType::Float);
        ATable.open();
        for (const auto &[id, platz, bez, menge] : ARows) {
            ATable.append();
            ATable.field(AKey)->setAsInteger(id);
            ATable.field(QStringLiteral("lp_kz"))->setAsString(platz);
            ATable.field(QStringLiteral("bez"))->setAsString(bez);
            ATable.field(QStringLiteral("menge"))->setAsFloat(menge);
            ATable.post();
        }
    };
    // At 24 pixels this description is wider than what the whole-text columns leave of a view of
    // 600, so it has to be cut.
    const QString lang = QStringLiteral("Schrauben M6x40 verzinkt, DIN 933, im Karton");
    Table pos, sub;
    fill(pos, QStringLiteral("dap_id"), {{1, "K-A-01", lang, 2400}, {2, "01-01-2", lang, 5}});
    // The detail row's place is longer than those of the two positions. Section 0 is therefore
    // wide enough only if the detail rows are measured as well.
    fill(sub, QStringLiteral("das_dapid"), {{1, "HL 01-01-2 Regal", QString(), 12}});
    TableItemModel posModel(&pos), subModel(&sub);

    GridStyle touch;
    const auto addColumns = [&touch](GridView &AView) {
        touch.font = AView.font();
        touch.font->setPixelSize(24);
        AView.setContentStyle(touch);
        AView.addColumn(AView.objectName() + QStringLiteral("_lp"), QStringLiteral("lp_kz"))->setWidth(40);
        AView.addColumn(AView.objectName() + QStringLiteral("_bez"), QStringLiteral("bez"))->setWidth(300);
        GridColumn *menge = AView.addColumn(AView.objectName() + QStringLiteral("_menge"), QStringLiteral("menge"));
        menge->setProperties(GridProperties::Currency);
        menge->setDisplayFormat(QStringLiteral("#,##0.000"));
        menge->setAlignment(Qt::AlignRight);
        menge->setWidth(200);
        // The place and the quantity ask for their whole text; only the description may be cut.
        for (GridColumn *c : AView.columns())
            c->setWholeText(c->fieldName() != QStringLiteral("bez"));
    };
    GridView view;
    view.setObjectName(QStringLiteral("pos"));
    view.setDataSource(&pos, &posModel);
    addColumns(view);
    GridView pattern;
    pattern.setObjectName(QStringLiteral("sub"));
    pattern.setDataSource(&sub, &subModel);
    addColumns(pattern);
    // Without a header the pattern adds no header row under a master, so the shown detail rows are
    // records only.
    pattern.setColumnHeaderVisible(false);
    view.setDetail(&pattern, QStringLiteral("dap_id"), QStringLiteral("das_dapid"));
    view.setColumnAutoWidth(true);
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.expandAllRows();

    const QStringList whole{QStringLiteral("lp_kz"), QStringLiteral("menge")};
    QCOMPARE(vaqtest::cutCells(vaqtest::shownCells(&view, whole)), QStringList());
    const QList<vaqtest::GridCellText> bez = vaqtest::shownCells(&view, {QStringLiteral("bez")});
    QCOMPARE(bez.size(), 3); // two positions, one detail row
    QVERIFY2(bez.first().shown.endsWith(u'\u2026'), qPrintable(bez.first().shown));
    // A text that ends in the mark still counts as whole here; the check fails only for text that
    // is clipped without a mark.
    QVERIFY(bez.first().whole);
    // The whole texts get just their width, the description the rest of the view.
    QCOMPARE(view.header()->sectionSize(0), view.sectionNeed(0));
    QCOMPARE(view.header()->sectionSize(2), view.sectionNeed(2));
    QVERIFY(qAbs(view.header()->length() - view.viewport()->width()) <= 1);

    pos.first();
    pos.edit();
    // "1.234.567,500" needs more room than "2.400,000", so the column must grow after the post
    // without a call from here to size it.
    pos.field(QStringLiteral("menge"))->setAsFloat(1234567.5);
    pos.post();
    QCOMPARE(vaqtest::cutCells(vaqtest::shownCells(&view, whole)), QStringList());
}

namespace {

// Positions with their sub-positions as detail rows: key, place (a whole text), description,
// quantity (a whole number).
struct PositionGrid
{
    // The models are declared after the tables they read and are therefore destroyed first. The
    // cases declare this struct before their views, so the views are gone before both.
    Table pos, sub;
    std::unique_ptr<TableItemModel> posModel, subModel;

    PositionGrid()
    {
        fill(pos, QStringLiteral("dap_id"), {{1, "K-A-01", 2400}, {2, "01-01-2", 5}, {3, "HL 7", 12.5}});
        // Each position gets exactly one detail row. The first of them holds the widest place of
        // the whole grid, which the cases that narrow the column rely on.
        fill(sub, QStringLiteral("das_dapid"), {{1, "HL 01-01-2 Regal", 12}, {2, "K-2", 1}, {3, "K-3", 2}});
        posModel = std::make_unique<TableItemModel>(&pos);
        subModel = std::make_unique<TableItemModel>(&sub);
    }
    static void fill(Table &ATable, const QString &AKey, const QList<std::tuple<int, QString, double>> &ARows)
    {
        ATable.addField(AKey, FieldType::Integer);
        ATable.addField(QStringLiteral("lp_kz"), FieldType::String, 40);
        ATable.addField(QStringLiteral("bez"), FieldType::String, 60);
        ATable.addField(QStringLiteral("menge"), FieldType::Float);
        ATable.open();
        for (const auto &[id, platz, menge] : ARows)
            append(ATable, AKey, id, platz, menge);
        ATable.first();
    }
    // Adds one record and posts it, so a grid already bound to the table hears of a finished
    // insertion. The constructor uses it too, so rows added later are built in the same way.
    static void append(Table &ATable, const QString &AKey, int AId, const QString &APlatz, double AMenge)
    {
        ATable.append();
        ATable.field(AKey)->setAsInteger(AId);
        ATable.field(QStringLiteral("lp_kz"))->setAsString(APlatz);
        ATable.field(QStringLiteral("bez"))->setAsString(QStringLiteral("Schrauben M6x40 verzinkt"));
        ATable.field(QStringLiteral("menge"))->setAsFloat(AMenge);
        ATable.post();
    }
    // A grid over the tables: the view and its pattern, whole places and quantities.
    void bind(GridView &AView, GridView &APattern)
    {
        // Both levels get the same three sections: 0 place, 1 description, 2 quantity. The set
        // widths of 40 and 60 pixels are small on purpose of the check: the whole-text columns
        // have to grow beyond them.
        const auto addColumns = [](GridView &AGrid) {
            GridStyle touch;
            touch.font = AGrid.font();
            touch.font->setPixelSize(24);
            AGrid.setContentStyle(touch);
            AGrid.addColumn(AGrid.objectName() + QStringLiteral("_lp"), QStringLiteral("lp_kz"))->setWidth(40);
            AGrid.addColumn(AGrid.objectName() + QStringLiteral("_bez"), QStringLiteral("bez"))->setWidth(300);
            GridColumn *menge = AGrid.addColumn(AGrid.objectName() + QStringLiteral("_menge"), QStringLiteral("menge"));
            menge->setProperties(GridProperties::Currency);
            menge->setDisplayFormat(QStringLiteral("#,##0.000"));
            menge->setWidth(60);
            // Names the whole-text fields in one call, with the same effect the earlier case gets
            // from setWholeText on each column.
            AGrid.setWholeTextFields({QStringLiteral("lp_kz"), QStringLiteral("menge")});
        };
        AView.setObjectName(QStringLiteral("pos"));
        AView.setDataSource(&pos, posModel.get());
        addColumns(AView);
        APattern.setObjectName(QStringLiteral("sub"));
        APattern.setDataSource(&sub, subModel.get());
        addColumns(APattern);
        APattern.setColumnHeaderVisible(false);
        // The pattern is bound and has its columns before it becomes the detail of the view.
        // bind() may be called again with other views, because the tables and models stay here and
        // are only read by them.
        AView.setDetail(&APattern, QStringLiteral("dap_id"), QStringLiteral("das_dapid"));
        AView.setColumnAutoWidth(true);
        AView.resize(700, 400);
    }
    // Record numbers count from 1 in the table's own order, whatever order the grid shows. The
    // change runs through edit() and post(), so the cursor stays on the changed record.
    static void change(Table &ATable, int ARecNo, const QString &AField, const QVariant &AValue)
    {
        ATable.setRecNo(ARecNo);
        ATable.edit();
        ATable.field(AField)->setValue(AValue);
        ATable.post();
    }
};

// The widths that the three sections ask for, which are not always the widths they have: the
// description gives way when the view is narrow.
std::vector<int> needs(GridView &AView)
{
    std::vector<int> result;
    for (int s = 0; s < 3; ++s)
        result.push_back(AView.sectionNeed(s));
    return result;
}

} // namespace

// A row inserted or changed after the first layout, a position or a sub-position, with a
// wider whole text widens its column; after the widest row is removed, the next rebuild gives
// the narrower width. The needs equal those of a grid built afresh over the same rows.
void TestGridView::wholeTextWidthFollowsRowChanges_data()
{
    // The text names the change and the test picks its branch by it, so a new row here needs a
    // branch there. Without one nothing would change and the width check would fail.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("section"); // the section that changes
    QTest::addColumn<int>("direction"); // 1: wider, -1: narrower
    QTest::newRow("position inserted") << "insert pos" << 0 << 1;
    QTest::newRow("sub-position inserted") << "insert sub" << 0 << 1;
    QTest::newRow("position changed") << "change pos" << 0 << 1;
    QTest::newRow("sub-position changed") << "change sub" << 0 << 1;
    QTest::newRow("quantity changed") << "change menge" << 2 << 1;
    QTest::newRow("changed inside an update") << "change in update" << 0 << 1;
    QTest::newRow("widest removed, then a rebuild") << "remove widest" << 0 << -1;
    QTest::newRow("widest changed to a narrower text, then a rebuild") << "narrow widest" << 0 << -1;
}

void TestGridView::wholeTextWidthFollowsRowChanges()
{
    QFETCH(QString, change);
    QFETCH(int, section);
    QFETCH(int, direction);
    PositionGrid data;
    GridView view, pattern;
    data.bind(view, pattern);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.expandAllRows();
    const std::vector<int> before = needs(view);

    // Longer than "HL 01-01-2 Regal", the widest place so far, so one row with this text is enough
    // to widen section 0.
    const QString wide = QStringLiteral("WW 99-99-99 Hochregal");
    if (change == QStringLiteral("insert pos")) {
        PositionGrid::append(data.pos, QStringLiteral("dap_id"), 4, wide, 1);
    } else if (change == QStringLiteral("insert sub")) {
        PositionGrid::append(data.sub, QStringLiteral("das_dapid"), 2, wide, 1);
    } else if (change == QStringLiteral("change pos")) {
        PositionGrid::change(data.pos, 3, QStringLiteral("lp_kz"), wide);
    } else if (change == QStringLiteral("change sub")) {
        PositionGrid::change(data.sub, 3, QStringLiteral("lp_kz"), wide);
    } else if (change == QStringLiteral("change menge")) {
        // The quantity becomes "98.765.432,500", far wider than "2.400,000", and it is section 2
        // that has to follow.
        PositionGrid::change(data.pos, 2, QStringLiteral("menge"), 98765432.5);
    } else if (change == QStringLiteral("change in update")) {
        // The change comes while the view holds back its updates, so the new width has to be
        // picked up when the update ends.
        view.beginUpdate(false);
        PositionGrid::change(data.pos, 2, QStringLiteral("lp_kz"), wide);
        view.endUpdate();
    } else if (change == QStringLiteral("remove widest")) {
        data.sub.first(); // the widest place is the first sub-position's
        data.sub.deleteRecord();
        // The column does not narrow by itself when its widest row goes; the rebuild drops the old
        // width and finds the widest of the remaining rows.
        view.gridModel()->invalidate();
    } else if (change == QStringLiteral("narrow widest")) {
        PositionGrid::change(data.sub, 1, QStringLiteral("lp_kz"), QStringLiteral("K-1"));
        view.gridModel()->invalidate();
    }
    const std::vector<int> after = needs(view);
    // Only the section named by the data row must move in the given direction. The comparison with
    // a fresh grid below covers the other two sections as well.
    const int was = before[size_t(section)], is = after[size_t(section)];
    QVERIFY2(direction > 0 ? is > was : is < was, qPrintable(QStringLiteral("%1 -> %2").arg(was).arg(is)));
    // A second grid over the same tables measures every row afresh.
    GridView fresh, freshPattern;
    // The second grid is never shown, because the needs can be asked for without a window. It
    // keeps no widths from before the change, so any leftover in the first grid shows up as a
    // difference.
    data.bind(fresh, freshPattern);
    QCOMPARE(after, needs(fresh));
    // The details are opened again so that rows inserted or rebuilt since the first call are shown
    // and can be checked for cut texts.
    view.expandAllRows();
    QCOMPARE(vaqtest::cutCells(vaqtest::shownCells(&view, {QStringLiteral("lp_kz"), QStringLiteral("menge")})),
             QStringList());
}

// Rows built again with unchanged texts (a new order, a reset of the table without changes, a
// rebuild) measure no cell and shape no text; a changed row measures its changed cell only,
// and shapes a text only once.
void TestGridView::measuringCostsWhatChanged()
{
    PositionGrid data;
    GridView view, pattern;
    data.bind(view, pattern);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.expandAllRows();
    QVERIFY(view.sectionNeed(0) > 0);

    // The counters are static and only grow, so costs are always differences between two readings.
    GridMeasuring start = GridSizing::measuring();
    // Returns what was measured and shaped since the last call and makes this moment the new
    // starting point. Giving both numbers as one text lets a single failed comparison show them
    // together.
    const auto costs = [&start] {
        const GridMeasuring now = GridSizing::measuring();
        const QString text = QStringLiteral("%1 cells, %2 texts")
                                 .arg(now.measuredCells - start.measuredCells)
                                 .arg(now.shapedTexts - start.shapedTexts);
        start = now;
        return text;
    };
    const int resets = view.gridModel()->resetCount();
    view.gridModel()->invalidate();
    view.column(QStringLiteral("pos_lp"))->setSortOrder(GridSortOrder::Descending);
    // The cursor moves while the controls are off, and switching them on again resets the model
    // although no value has changed.
    data.pos.disableControls();
    data.pos.last();
    data.pos.first();
    data.pos.enableControls();
    data.sub.disableControls();
    data.sub.last();
    data.sub.enableControls();
    // The four resets are the rebuild, the new sort order, and the controls of each of the two
    // tables switched on again. They prove that the rows really were built again, so the zero cost
    // below is not due to nothing having happened.
    QCOMPARE(view.gridModel()->resetCount(), resets + 4);
    QVERIFY(view.sectionNeed(0) > 0);
    QCOMPARE(costs(), QStringLiteral("0 cells, 0 texts"));

    // One place changes to a new, wider text: that cell alone, its text shaped once.
    PositionGrid::change(data.pos, 2, QStringLiteral("lp_kz"), QStringLiteral("WW 12-34-56 neu"));
    // Asking for the need makes sure the measuring is done before the costs are read.
    QVERIFY(view.sectionNeed(0) > 0);
    QCOMPARE(costs(), QStringLiteral("1 cells, 1 texts"));
    // The same text in another row: measured, not shaped again.
    PositionGrid::change(data.sub, 2, QStringLiteral("lp_kz"), QStringLiteral("WW 12-34-56 neu"));
    // The costs are read right after the post, so the cell was measured while the change was
    // handled. The shaped width was kept by text, and the detail row has the same font, so it is
    // found again.
    QCOMPARE(costs(), QStringLiteral("1 cells, 0 texts"));
    view.gridModel()->invalidate();
    QVERIFY(view.sectionNeed(0) > 0);
    QCOMPARE(costs(), QStringLiteral("0 cells, 0 texts"));
}

// A quantity changed to a wider number where the grid does not hear of it at once widens its
// column at the next pass: while a rebuild is pending (the rows ignore changes until they are
// built), while the table's controls are off, while the row is in edit. A row measured while in
// edit is measured again once the edit is cancelled.
void TestGridView::unheardChangesAreMeasured_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("while a rebuild is pending") << "pending";
    QTest::newRow("controls disabled") << "disabled";
    QTest::newRow("row in edit") << "edit";
    QTest::newRow("edit measured, then cancelled") << "cancel";
}

void TestGridView::unheardChangesAreMeasured()
{
    QFETCH(QString, change);
    PositionGrid data;
    GridView view, pattern;
    data.bind(view, pattern);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.expandAllRows();
    const QString menge = QStringLiteral("menge");
    // Comes out as "98.765.432,500", wider than the other quantities, so section 2 has to grow in
    // the cases where the change stays.
    const double wide = 98765432.5;
    // The cancelled case begins with the wide value posted, so the need taken below already
    // includes it and must be the same again at the end.
    if (change == QStringLiteral("cancel"))
        PositionGrid::change(data.pos, 2, menge, wide);
    const int before = view.sectionNeed(2);

    if (change == QStringLiteral("pending")) {
        // The rebuild is asked for inside the update and so has not run when the quantity changes.
        // The changed row must be measured by that rebuild and must not keep its old width.
        view.beginUpdate(false);
        view.gridModel()->invalidate(); // a new order, say
        PositionGrid::change(data.pos, 2, menge, wide);
        view.endUpdate();
    } else if (change == QStringLiteral("disabled")) {
        // The controls stay off, so the table reports nothing. The rebuild asked for by hand is
        // the only occasion on which the grid can find the new value.
        data.pos.disableControls();
        PositionGrid::change(data.pos, 2, menge, wide);
        view.gridModel()->invalidate();
    } else if (change == QStringLiteral("edit")) {
        data.pos.setRecNo(2);
        // The record is not posted. The grid shows the value that is being edited, so the width
        // has to fit that one.
        data.pos.edit();
        data.pos.field(menge)->setAsFloat(wide);
        view.gridModel()->invalidate();
    } else {
        data.pos.setRecNo(2);
        data.pos.edit();
        // The value 1 is narrow and is measured by the first rebuild while the record is in edit.
        // After cancel() the record holds 98765432.5 again, and the second rebuild must not reuse
        // the narrow width.
        data.pos.field(menge)->setAsFloat(1);
        view.gridModel()->invalidate();
        data.pos.cancel();
        view.gridModel()->invalidate();
    }
    const int after = view.sectionNeed(2);
    if (change == QStringLiteral("cancel"))
        QCOMPARE(after, before);
    else
        QVERIFY2(after > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    GridView fresh, freshPattern;
    data.bind(fresh, freshPattern);
    // Both grids read the tables as they are now, even with a record in edit or with the controls
    // off, so their needs must agree.
    QCOMPARE(needs(view), needs(fresh));
    QCOMPARE(vaqtest::cutCells(vaqtest::shownCells(&view, {menge})), QStringList());
}

// A text is shaped only when an upper bound of its width exceeds the widest text so far: the
// need of a column is always exactly its widest text (whatever the order of the rows, the
// characters, kerning, ligatures, or glyphs from other fonts).
void TestGridView::widthBoundNeverUnderestimates_data()
{
    QTest::addColumn<QStringList>("texts");
    // In a proportional font twelve narrow letters can take less room than four wide ones. An
    // estimate that went by the number of characters would skip "WWWW" and leave the column too
    // narrow.
    QTest::newRow("narrow and long, then wide and short")
        << QStringList{"iiiiiiiiiiii", "lllllllll", "WWWW", "MMMMM", "ii", "W"};
    // The second text is one character shorter than the first but holds a W, so the widths of the
    // single characters have to count.
    QTest::newRow("one wide character among narrow ones") << QStringList{"iiiiiiiii", "iiiiiiiW", "liiiiiWi"};
    QTest::newRow("numbers with separators")
        << QStringList{"1.234,567", "9.999,999", "-0,001", "11.111.111,1", "88.888.888,8"};
    // Kerning moves letters closer together or further apart, so the width of a text is not the
    // plain sum of its characters.
    QTest::newRow("kerning pairs")
        << QStringList{"AVAVAVAV", "To To", "Yo", "LTLTLT", "r.r.r.", "f)f)f)", "P,P,P,", "\"A\"A"};
    QTest::newRow("ligatures") << QStringList{"ffi", "ffl ffi fi", "fi fi fi fi", "ff"};
    // These characters may come from other fonts than the cell's own. The third text puts
    // combining accents on its letters, so it has more characters than visible signs.
    QTest::newRow("other scripts and symbols")
        << QStringList{"Lagerplatz", QStringLiteral("倉庫倉庫"), QStringLiteral("📦📦"),
                       QStringLiteral("e\u0301e\u0301e\u0301"), QStringLiteral("Ω≈ç√€")};
    QTest::newRow("tabs and controls") << QStringList{"ab", "a\tb", QStringLiteral("x\u0007y"), "abcdef"};
    QTest::newRow("Latin-1 extremes")
        << QStringList{QStringLiteral("ÆØÅ"), QStringLiteral("ßß"), QStringLiteral("©®¼"),
                       QStringLiteral("\u00a0\u00a0\u00a0\u00a0"), QStringLiteral("\u00ad\u00ad\u00ad"), "mmm"};
}

void TestGridView::widthBoundNeverUnderestimates()
{
    QFETCH(QStringList, texts);
    // Two font sizes, each with its own table and view, so no width found for one size can help
    // the other.
    for (const int pixels : {13, 24}) {
        Table t;
        t.addField(QStringLiteral("text"), FieldType::String, 40);
        t.open();
        for (const QString &text : texts) {
            t.append();
            t.field(QStringLiteral("text"))->setAsString(text);
            t.post();
        }
        TableItemModel model(&t);
        GridView view;
        QFont font = view.font();
        font.setPixelSize(pixels);
        GridStyle style;
        style.font = font;
        view.setContentStyle(style);
        // The header is hidden so that the column's caption does not count towards the need; only
        // the texts of the rows do.
        view.setColumnHeaderVisible(false);
        view.setDataSource(&t, &model);
        view.addColumn(QStringLiteral("text"), QStringLiteral("text"))->setWholeText(true);
        const QFontMetrics metrics(font);
        // The reference measures each text in full with the font's own metrics, without the
        // shortcut that is under test.
        int widest = 0;
        for (const QString &text : texts)
            widest = std::max(widest, metrics.horizontalAdvance(text));
        // The cell adds a margin on both sides and one pixel. The check is for equality, so a
        // column that comes out too wide fails just like one that is too narrow.
        QCOMPARE(view.sectionNeed(0), widest + 2 * GridDelegate::cTextMargin + 1);
    }
}

// Rows of equal values take one measured width only where they share a font: with odd and
// even rows in fonts of their own, the need is the text's width in the wider font.
void TestGridView::equalValuesMeasuredInTheirRowsFont()
{
    Table t;
    t.addField(QStringLiteral("text"), FieldType::String, 40);
    t.open();
    // Four equal texts in alternating fonts: a width kept by text alone would be right for half of
    // the rows only.
    for (int i = 0; i < 4; ++i) {
        t.append();
        t.field(QStringLiteral("text"))->setAsString(QStringLiteral("WW 12-34"));
        t.post();
    }
    TableItemModel model(&t);
    GridView view;
    view.setColumnHeaderVisible(false);
    view.setDataSource(&t, &model);
    view.addColumn(QStringLiteral("text"), QStringLiteral("text"))->setWholeText(true);
    GridStyle odd, even;
    odd.font = view.font();
    odd.font->setPixelSize(12);
    even.font = view.font();
    even.font->setPixelSize(30);
    view.setOddEvenStyles(odd, even);
    // The even rows have the font of 30 pixels against 12, so they decide the width of the column.
    const int wide = QFontMetrics(*even.font).horizontalAdvance(QStringLiteral("WW 12-34"));
    QCOMPARE(view.sectionNeed(0), wide + 2 * GridDelegate::cTextMargin + 1);
}

// An image in the first column of a grouped view keeps its width beside the indentation of
// its rows.
void TestGridView::imageKeepsItsWidthBesideTheIndentation()
{
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    GridColumn *image = view.addColumn(QStringLiteral("status"), QStringLiteral("id"));
    image->setProperties(GridProperties::ImageComboBox);
    // Auto width shares 400 pixels in the ratio 10 to 500, which would leave the image column
    // about 8 pixels. The need of the image has to override that share.
    image->setWidth(10);
    view.addColumn(QStringLiteral("art"), QStringLiteral("artnr"))->setWidth(500);
    GridColumn *lo = view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"));
    lo->setVisible(false);
    lo->setGroupIndex(0);
    GridStyle touch; // rows high enough for images of 32 pixels
    touch.font = view.font();
    touch.font->setPixelSize(24);
    view.setContentStyle(touch);
    view.setColumnAutoWidth(true);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.expandAllGroups();
    // Record 0 lies inside a group, which the next check confirms, so its cell begins after the
    // indentation. The width is taken from what is left of the cell for the image.
    const QModelIndex record = view.gridModel()->indexOfSourceRow(0);
    QCOMPARE(view.gridModel()->kind(record.parent()), GridModel::NodeKind::Group);
    QVERIFY(view.visualRect(record).width() >= 32);
}

void TestGridView::buttonClickMakesRowCurrent()
{
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    // Descending ids put grid row and table record in opposite order, so a mix-up of the two
    // numbers would show at once.
    view.addColumn(QStringLiteral("id"), QStringLiteral("id"))->setSortOrder(GridSortOrder::Descending);
    QAction act(QStringLiteral("Umbuchen"));
    QList<int> triggeredAt;
    // The action reads the table's current record and not the clicked row. The list is right only
    // if the grid moves the cursor before it triggers the action.
    connect(&act, &QAction::triggered, &act, [&] { triggeredAt << t.field(QStringLiteral("id"))->asInteger(); });
    GridColumn *btn = view.addColumn(QStringLiteral("btnUmbuchen"), QStringLiteral("menge"));
    btn->setProperties(GridProperties::ButtonEdit);
    btn->setAction(&act);
    // Decided for each row from its own values, so one column can have enabled and disabled
    // buttons. The button of id 5 is off because its quantity is 0.
    btn->setButtonEnabled([](const GridRow &row) { return row.value(QStringLiteral("menge")).toDouble() > 0; });
    view.resize(400, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    GridModel *m = view.gridModel();
    auto clickButtonOfRow = [&](int row) {
        const QRect r = sectionRect(view, m->index(row, 1));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    };
    clickButtonOfRow(2); // ids 6,5,4,... -> id 4
    QCOMPARE(triggeredAt, QList<int>{4});
    // recNo() counts from 1 and focusedRecordIndex() from 0, so id 4 is record number 4 with index
    // 3.
    QCOMPARE(t.recNo(), 4);
    QCOMPARE(view.focusedRecordIndex(), 3);

    // Row with id 5 has quantity 0: its button is disabled, nothing happens.
    QSignalSpy clicked(&view, &GridView::buttonClicked);
    clickButtonOfRow(1);
    QCOMPARE(triggeredAt, QList<int>{4});
    // Neither the action nor the view's own signal may fire for a disabled button.
    QCOMPARE(clicked.count(), 0);

    clickButtonOfRow(0); // id 6
    QCOMPARE(triggeredAt, (QList<int>{4, 6}));
    QCOMPARE(clicked.count(), 1);
    // The second argument of the signal is the index of the table record: 5 for id 6, although the
    // button was clicked in grid row 0.
    QCOMPARE(clicked.at(0).at(1).toInt(), 5);
}

void TestGridView::failedPostRefusesTheMove_data()
{
    QTest::addColumn<bool>("hookThrows"); // else a required field is left empty
    QTest::newRow("required field empty") << false;
    QTest::newRow("before-post hook throws") << true;
}

// A click on another row while the table's pending edit does not post: the grid refuses the
// move (table cursor and current row stay), the reporter hears the table's error once, and
// once the edit is mended the same click moves.
void TestGridView::failedPostRefusesTheMove()
{
    QFETCH(bool, hookThrows);
    vaqtest::ReportSpy spy;
    Table t;
    t.addFieldDef(QStringLiteral("id"), FieldType::Integer);
    // The last argument makes the field required. It is set only in the case without the hook, so
    // each data row has exactly one reason for the post to fail.
    t.addFieldDef(QStringLiteral("artnr"), FieldType::String, 20, !hookThrows);
    t.open();
    for (int id = 1; id <= 5; ++id) {
        t.append();
        t.field(QStringLiteral("id"))->setAsInteger(id);
        t.field(QStringLiteral("artnr"))->setAsString(QStringLiteral("A-%1").arg(id));
        t.post();
    }
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    view.addColumn(QStringLiteral("id"), QStringLiteral("id"));
    view.addColumn(QStringLiteral("artnr"), QStringLiteral("artnr"));
    view.resize(400, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    t.setRecNo(2);
    // The table's cursor moves the current row of the grid as well, so the view starts on the
    // record that is about to be edited.
    QCOMPARE(view.currentIndex().row(), 1);
    t.edit();
    // An empty article breaks the rule of the required field. In the hook case it is allowed and
    // serves only to leave a change waiting to be posted.
    t.field(QStringLiteral("artnr"))->clear();
    if (hookThrows)
        t.events().beforePost = [](Table &) { throw std::runtime_error("Haken kaputt"); };
    QSignalSpy focused(&view, &GridView::focusedRecordChanged);
    // The point is taken once and used for both clicks, so the second one differs from the first
    // only in the state of the table.
    const QPoint fourthRow = view.visualRect(view.gridModel()->index(3, 0)).center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, fourthRow);
    QCOMPARE(t.recNo(), 2);
    // The record is still in edit, so what the user typed is not lost by the refused move.
    QCOMPARE(t.state(), TableState::Edit);
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(focused.count(), 0);
    // One click may lead to several attempts to move or post inside the grid, but the user must
    // hear of the error once.
    QCOMPARE(spy.count(), 1);
    if (hookThrows)
        QCOMPARE(spy.lastMessage(), QStringLiteral("Haken kaputt"));
    QVERIFY(!spy.lastMessage().isEmpty());

    // Each case removes its own reason: the hook is taken away, or the required article is filled
    // in. The edit itself stays open, and the next click posts it.
    if (hookThrows)
        t.events().beforePost = nullptr;
    else
        t.field(QStringLiteral("artnr"))->setAsString(QStringLiteral("A-neu"));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, fourthRow);
    QCOMPARE(t.recNo(), 4);
    QCOMPARE(t.state(), TableState::Browse);
    QCOMPARE(view.currentIndex().row(), 3);
    QCOMPARE(focused.count(), 1);
    // Still one message from the failed click; the one that succeeded adds none.
    QCOMPARE(spy.count(), 1);
}

// Shows detail rows with the columns, order and header of a second view, the pattern, and checks
// that both tables' cursors follow the focus into a detail row.
void TestGridView::masterDetailThroughPattern()
{
    Table pos;
    pos.addField(QStringLiteral("dap_id"), FieldType::Integer);
    pos.addField(QStringLiteral("dap_artnr"), FieldType::String, 20);
    pos.open();
    for (int i = 1; i <= 3; ++i) {
        pos.append();
        pos.field(QStringLiteral("dap_id"))->setAsInteger(i * 10);
        pos.field(QStringLiteral("dap_artnr"))->setAsString(QStringLiteral("ART-%1").arg(i));
        pos.post();
    }
    Table sub;
    sub.addField(QStringLiteral("das_dapid"), FieldType::Integer);
    sub.addField(QStringLiteral("das_artnr"), FieldType::String, 20);
    sub.open();
    // The rows of the two masters are mixed and out of order, and key 20 has none. Finding and
    // ordering the right details is therefore left to the link and to the pattern's sort order.
    for (const auto &[master, art] : QList<QPair<int, QString>>{{30, "S-31"}, {10, "S-12"}, {10, "S-11"}, {30, "S-32"}}) {
        sub.append();
        sub.field(QStringLiteral("das_dapid"))->setAsInteger(master);
        sub.field(QStringLiteral("das_artnr"))->setAsString(art);
        sub.post();
    }
    TableItemModel posModel(&pos), subModel(&sub);

    GridView view(GridViewKind::Table);
    view.setDataSource(&pos, &posModel);
    view.addColumn(QStringLiteral("btvDaPos_dap_artnr"), QStringLiteral("dap_artnr"));
    view.addColumn(QStringLiteral("btvDaPos_dap_id"), QStringLiteral("dap_id"));
    GridView pattern;
    pattern.setObjectName(QStringLiteral("btvDaPosSub"));
    pattern.setDataSource(&sub, &subModel);
    pattern.addColumn(QStringLiteral("btvDaPosSub_das_artnr"), QStringLiteral("das_artnr"))
        ->setSortOrder(GridSortOrder::Ascending);
    pattern.addColumn(QStringLiteral("btvDaPosSub_das_dapid"), QStringLiteral("das_dapid"));
    pattern.setColumnHeaderVisible(false);
    // The first field belongs to the master table and the second to the detail table. A detail row
    // goes under each master whose key has the same value.
    view.setDetail(&pattern, QStringLiteral("dap_id"), QStringLiteral("das_dapid"));
    view.resize(500, 400);
    view.show();

    GridModel *m = view.gridModel();
    QVERIFY(view.hasDetails(0));
    QVERIFY(!view.hasDetails(1)); // no details: no expand button
    // The model must deny children for this row too, since that is what a tree view asks for
    // before it draws an expand button.
    QVERIFY(!m->hasChildren(m->index(1, 0)));
    QCOMPARE(m->rowCount(m->index(0, 0)), 2);
    // Detail rows use the pattern's columns and order.
    QCOMPARE(m->data(m->index(0, 0, m->index(0, 0))).toString(), QStringLiteral("S-11"));
    QCOMPARE(m->data(m->index(1, 0, m->index(2, 0))).toString(), QStringLiteral("S-32"));
    // The details of all masters refer to the pattern itself and not to a copy of it, which is why
    // changes to the pattern further down show at once.
    QCOMPARE(m->viewAt(m->index(0, 0, m->index(0, 0))), &pattern);

    view.expandAllRows();
    QVERIFY(view.isDetailExpanded(0));
    QVERIFY(view.isDetailExpanded(2));
    // Master index 2 and detail row 1, both counted from 0: key 30 and its second article, S-32.
    // Both tables' cursors have to move there.
    view.focusDetailRow(2, 1);
    QCOMPARE(view.focusedView(), &pattern);
    QCOMPARE(view.focusedDetailRowIndex(), 1);
    QCOMPARE(pos.field(QStringLiteral("dap_id"))->asInteger(), 30);
    QCOMPARE(sub.field(QStringLiteral("das_artnr"))->asString(), QStringLiteral("S-32"));

    // The pattern owns column set and header: a change there shows in every master's details.
    pattern.setColumnHeaderVisible(true);
    // The two records of master 10 get a header row in front, so the count is 3 and the records
    // then start at row 1.
    QCOMPARE(m->rowCount(m->index(0, 0)), 3);
    QCOMPARE(m->kind(m->index(0, 0, m->index(0, 0))), GridModel::NodeKind::DetailHeader);
    pattern.setColumnHeaderVisible(false);
    pattern.column(QStringLiteral("btvDaPosSub_das_artnr"))->setSortOrder(GridSortOrder::Descending);
    // Descending order turns the two articles of master 10 round, so S-12 is now the first.
    QCOMPARE(m->data(m->index(0, 0, m->index(0, 0))).toString(), QStringLiteral("S-12"));
    QVERIFY(view.isDetailExpanded(0)); // expansion survives the rebuild

    // New details for a master without any give it an expand button.
    sub.append();
    sub.field(QStringLiteral("das_dapid"))->setAsInteger(20);
    sub.field(QStringLiteral("das_artnr"))->setAsString(QStringLiteral("S-21"));
    sub.post();
    QVERIFY(view.hasDetails(1));
}

// Focuses records by their index in the table while the grid shows them in another order, and
// repeats this after a filter has given the records new numbers.
void TestGridView::focusByRecordAfterSortAndFilter()
{
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    view.addColumn(QStringLiteral("id"), QStringLiteral("id"))->setSortOrder(GridSortOrder::Descending);
    GridColumn *lo = view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"));
    lo->setGroupIndex(0);
    view.show();

    // Focusing a record inside a collapsed group has to open the group, otherwise the current row
    // would not be visible.
    view.focusRecord(2); // id 3, group B, collapsed until now
    QCOMPARE(view.focusedRecordIndex(), 2);
    QCOMPARE(t.recNo(), 3);
    QCOMPARE(view.sourceValue(view.gridModel()->sourceRow(view.currentIndex()), "id").toInt(), 3);
    QVERIFY(view.isExpanded(view.currentIndex().parent()));

    view.focusRecord(-1); // leaves the focus
    QCOMPARE(view.focusedRecordIndex(), 2);

    // A table filter renumbers the records; focus follows the table's numbering.
    t.setFilterText(QStringLiteral("lo_kz = 'B'"));
    // The filter leaves ids 1, 3 and 6, which now have the indexes 0, 1 and 2. Index 2 meant id 3
    // before and means id 6 from here on.
    t.setFiltered(true);
    QCOMPARE(t.recordCount(), 3);
    view.focusRecord(2); // third B row: id 6
    QCOMPARE(t.field(QStringLiteral("id"))->asInteger(), 6);
    QCOMPARE(view.gridModel()->data(view.currentIndex().siblingAtColumn(0)).toString(), QStringLiteral("6"));
    view.focusRecord(7); // beyond the rows: nothing
    // An index outside the rows must leave the table's cursor where it was, not move it to the
    // nearest record.
    QCOMPARE(t.field(QStringLiteral("id"))->asInteger(), 6);

    // The table's cursor moves the grid's focus too.
    t.first();
    QCOMPARE(view.focusedRecordIndex(), 0);
    QCOMPARE(view.sourceValue(view.focusedRecordIndex(), QStringLiteral("id")).toInt(), 1);
}

void TestGridView::changesWhileControlsDisabledGiveOneReset()
{
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    view.addColumn(QStringLiteral("id"), QStringLiteral("id"))->setSortOrder(GridSortOrder::Ascending);
    view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"))->setGroupIndex(0);
    GridModel *m = view.gridModel();
    // Connected after the columns are set up, so the resets caused by sorting and grouping at the
    // start are not counted.
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);

    t.disableControls();
    for (int i = 0; i < 50; ++i) {
        t.append();
        t.field(QStringLiteral("id"))->setAsInteger(100 + i);
        t.field(QStringLiteral("lo_kz"))->setAsString(QStringLiteral("D"));
        t.post();
    }
    t.first();
    // Also changes a record that was there before, from group B to D, so the one reset has to
    // cover edits as well as new rows.
    t.edit();
    t.field(QStringLiteral("lo_kz"))->setAsString(QStringLiteral("D"));
    t.post();
    QCOMPARE(resets.count(), 0);
    t.enableControls();
    QCOMPARE(resets.count(), 1);
    // The groups are A, B, C and D. D holds the 50 new records and id 1, which gives 51.
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(m->rowCount(m->index(3, 0)), 51);

    // Inside one grid update, many changes also give one rebuild at the end.
    resets.clear();
    // Settings of the view and a deletion in the table are held back together until endUpdate().
    view.beginUpdate();
    view.column(QStringLiteral("lo"))->setGroupIndex(-1);
    view.column(QStringLiteral("id"))->setSortOrder(GridSortOrder::Descending);
    t.last();
    t.deleteRecord();
    QCOMPARE(resets.count(), 0);
    view.endUpdate();
    QCOMPARE(resets.count(), 1);
    // Six records and 50 new ones make 56; one was deleted, and without grouping the other 55 all
    // stand at the top level.
    QCOMPARE(m->rowCount(), 55);
}

// Changes single records in a large, grouped and sorted view and checks after each one that the
// model was not reset and that the user's place in it was kept.
void TestGridView::rowChangesKeepScrollSelectionAndExpansion()
{
    Table t;
    QList<Row> rows;
    // The remainders spread the 300 rows evenly: 100 in each of the groups L0, L1 and L2.
    for (int i = 1; i <= 300; ++i)
        rows.append({i, QStringLiteral("L%1").arg(i % 3), QStringLiteral("A-%1").arg(i % 7), double(i)});
    fillStock(t, rows);
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    view.addColumn(QStringLiteral("id"), QStringLiteral("id"));
    view.addColumn(QStringLiteral("art"), QStringLiteral("artnr"))->setSortOrder(GridSortOrder::Ascending);
    view.addColumn(QStringLiteral("menge"), QStringLiteral("menge"));
    view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"))->setGroupIndex(0);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    GridModel *m = view.gridModel();
    // Two groups are opened by hand. The one in the middle is opened by focusing a record in it,
    // as 151 % 3 = 1 puts id 151 into L1.
    view.setExpanded(m->index(0, 0), true);
    view.setExpanded(m->index(2, 0), true);
    view.focusRecord(150); // id 151, group L1, collapsed until now
    // Scrolls a little away from where focusing left the view, so a later change that scrolls back
    // to the current row would be noticed.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() - 3);
    const int scroll = view.verticalScrollBar()->value();
    const int resets = m->resetCount();
    // What has to hold after each change: no reset, the first three groups still open, and grid
    // and table on the same record.
    auto check = [&](int id) {
        QCOMPARE(m->resetCount(), resets);
        for (int g = 0; g < 3; ++g)
            QVERIFY(view.isExpanded(m->index(g, 0)));
        QCOMPARE(view.sourceValue(m->sourceRow(view.currentIndex()), QStringLiteral("id")).toInt(), id);
        QCOMPARE(t.field(QStringLiteral("id"))->asInteger(), id);
    };

    t.edit(); // a value no order depends on
    t.field(QStringLiteral("menge"))->setAsFloat(0.5);
    t.post();
    check(151);
    QCOMPARE(view.verticalScrollBar()->value(), scroll);

    t.edit(); // a sort value: the row moves within its group, the focus with it
    // Id 151 had the article A-4, as 151 % 7 = 4. With A-0 it sorts to the front of its group, far
    // from its old place.
    t.field(QStringLiteral("artnr"))->setAsString(QStringLiteral("A-0"));
    t.post();
    check(151);

    t.edit(); // a group value: the row moves to another group
    // One row leaves L1 for L2, so the group sizes go from 100 and 100 to 99 and 101.
    t.field(QStringLiteral("lo_kz"))->setAsString(QStringLiteral("L2"));
    t.post();
    check(151);
    QCOMPARE(m->rowCount(m->index(1, 0)), 99);
    QCOMPARE(m->rowCount(m->index(2, 0)), 101);

    t.append(); // a row in a group of its own
    t.field(QStringLiteral("id"))->setAsInteger(301);
    t.field(QStringLiteral("lo_kz"))->setAsString(QStringLiteral("L3"));
    t.post();
    // The cursor is on the new record after the post, so the focus has to follow it into the new
    // group.
    check(301);
    QCOMPARE(m->rowCount(), 4);
    QVERIFY(m->kind(m->index(3, 0)) == GridModel::NodeKind::Group);

    t.deleteRecord(); // the group goes with its last row
    QCOMPARE(m->rowCount(), 3);
    // The deleted record was the last one, so the cursor falls back to id 300 and the focus goes
    // with it.
    check(300);
}

// Lets Qt's model tester watch the row signals while records of both levels are added, moved and
// deleted, and compares the tree after each change with a rebuilt one.
void TestGridView::passesTheModelTesterWhileRowsChange()
{
    Table pos;
    fillStock(pos, kStock);
    Table sub;
    sub.addField(QStringLiteral("id"), FieldType::Integer);
    sub.addField(QStringLiteral("pos_id"), FieldType::Integer);
    sub.addField(QStringLiteral("art"), FieldType::String, 20);
    sub.open();
    // The keys i % 4 + 1 give each of the masters 1 to 4 two details. Master 1 gets i = 4 and i =
    // 8, which are S-5 and S-1. The articles run against the order of the records, so sorting has
    // work to do.
    for (int i = 1; i <= 8; ++i) {
        sub.append();
        sub.field(QStringLiteral("id"))->setAsInteger(100 + i);
        sub.field(QStringLiteral("pos_id"))->setAsInteger(i % 4 + 1);
        sub.field(QStringLiteral("art"))->setAsString(QStringLiteral("S-%1").arg(9 - i));
        sub.post();
    }
    TableItemModel posModel(&pos), subModel(&sub);
    GridView view;
    view.setDataSource(&pos, &posModel);
    view.addColumn(QStringLiteral("id"), QStringLiteral("id"));
    view.addColumn(QStringLiteral("menge"), QStringLiteral("menge"))->setSortOrder(GridSortOrder::Descending);
    view.addColumn(QStringLiteral("lo"), QStringLiteral("lo_kz"))->setGroupIndex(0);
    GridView pattern;
    pattern.setDataSource(&sub, &subModel);
    pattern.addColumn(QStringLiteral("art"), QStringLiteral("art"))->setSortOrder(GridSortOrder::Ascending);
    view.setDetail(&pattern, QStringLiteral("id"), QStringLiteral("pos_id"));
    view.show();
    view.expandAllRows();
    GridModel *m = view.gridModel();
    // The tester checks the model each time it signals a change and reports a breach as a failure
    // of this test. It has to exist before the first change is made.
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Each change is made in place, and leaves the rows a rebuild would show.
    auto inPlace = [&](const std::function<void()> &change) {
        // The reset count must not move during the change. The tree is then written down, rebuilt
        // and compared, so a row left in the wrong place is found even if the signals were
        // consistent. Expanding again makes the next change meet open rows.
        const int resets = m->resetCount();
        change();
        QCOMPARE(m->resetCount(), resets);
        const QString shown = treeText(m);
        m->invalidate();
        QCOMPARE(treeText(m), shown);
        view.expandAllRows();
    };
    // Fills the current record and posts it. The caller must have started it with append(),
    // insert() or edit().
    auto setPos = [&](int id, const char *lo, double menge) {
        pos.field(QStringLiteral("id"))->setAsInteger(id);
        pos.field(QStringLiteral("lo_kz"))->setAsString(QString::fromLatin1(lo));
        pos.field(QStringLiteral("menge"))->setAsFloat(menge);
        pos.post();
    };
    auto setSub = [&](int posId, const char *art) {
        // Leaves the id of the detail alone, and like setPos it needs a record that is already
        // being edited.
        sub.field(QStringLiteral("pos_id"))->setAsInteger(posId);
        sub.field(QStringLiteral("art"))->setAsString(QString::fromLatin1(art));
        sub.post();
    };

    inPlace([&] { // a new group, and a master whose details come later
        pos.append();
        setPos(7, "D", 1.0);
    });
    QCOMPARE(m->rowCount(), 4);
    // Record index 6 is the master just added, with key 7. It has no details until the next step
    // adds one.
    QVERIFY(!view.hasDetails(6));
    inPlace([&] {
        sub.append();
        setSub(7, "S-0");
    });
    QVERIFY(view.hasDetails(6));
    inPlace([&] { // to another group, details along
        // Moves id 1 from group B to group C. Its details hang below it and have to move along
        // with it.
        QVERIFY(pos.locate(QStringLiteral("id"), 1));
        pos.edit();
        setPos(1, "C", 9.0);
    });
    QCOMPARE(m->detailCount(0), 2); // below the pattern's column header
    // Row 0 below the master is the pattern's column header, so its first detail is row 1. In
    // ascending order that is S-1, followed by S-5.
    QCOMPARE(m->data(m->index(1, 0, m->indexOfSourceRow(0))).toString(), QStringLiteral("S-1"));
    inPlace([&] { // a detail order value
        QVERIFY(sub.locate(QStringLiteral("art"), QStringLiteral("S-1")));
        sub.edit();
        // The master key stays 1 and only the article changes, so the row moves behind S-5 under
        // the same master.
        setSub(1, "S-9");
    });
    QCOMPARE(m->data(m->index(1, 0, m->indexOfSourceRow(0))).toString(), QStringLiteral("S-5"));
    // The cursor is still on the detail changed just before, so that one is deleted and master 1
    // keeps S-5 alone.
    inPlace([&] { sub.deleteRecord(); });
    QCOMPARE(m->detailCount(0), 1);
    inPlace([&] { // the group of one row goes with it
        // The master with key 7 was appended last and is the only row of group D, so four groups
        // become three.
        pos.last();
        pos.deleteRecord();
    });
    QCOMPARE(m->rowCount(), 3);

    // Rows that move in sorted tables (a changed link key would rebuild).
    pos.setSortFields(QStringLiteral("artnr"));
    sub.setSortFields(QStringLiteral("id"), SortOption::Descending);
    inPlace([&] {
        pos.first();
        pos.edit();
        // The first record has the article A-1. With A-5 it has to move between A-3 and A-9 in the
        // table itself, so the source rows change their numbers and the grid must follow.
        pos.field(QStringLiteral("artnr"))->setAsString(QStringLiteral("A-5"));
        pos.post();
    });
    inPlace([&] {
        pos.insert();
        setPos(0, "B", 2.5);
    });
    inPlace([&] {
        sub.last();
        sub.edit();
        // The id 200 is larger than the others, so in descending order the last detail becomes the
        // first one. Its article changes in the same post, which may also move it among its
        // master's details.
        sub.field(QStringLiteral("id"))->setAsInteger(200);
        sub.field(QStringLiteral("art"))->setAsString(QStringLiteral("S-3"));
        sub.post();
    });
    // After the moves in the sorted tables the focus must still stand for the record under the
    // table's cursor.
    QCOMPARE(view.focusedRecordIndex(), pos.currentIndex());
}

void TestGridView::lockedStateAndHeaderMenu()
{
    Table t;
    fillStock(t, kStock);
    TableItemModel model(&t);
    GridView view;
    view.setDataSource(&t, &model);
    view.addColumn(QStringLiteral("id"), QStringLiteral("id"));
    view.show();
    view.setFocus();
    // Index 0 is record number 1. The key checks below rely on starting there, with the focus in
    // the view.
    view.focusRecord(0);
    view.setLockedStateImage(true, QStringLiteral("Daten werden geladen"));

    // Keys do nothing while the view is locked.
    view.beginUpdate();
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(t.recNo(), 1);
    view.endUpdate();
    QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(t.recNo(), 2);

    // With false the view only collects its updates and stays usable. The inner call without an
    // argument locks it, and the matching endUpdate() lifts the lock while the outer update goes
    // on.
    view.beginUpdate(false);
    QVERIFY(!view.isLocked());
    view.beginUpdate();
    QVERIFY(view.isLocked());
    view.endUpdate();
    QVERIFY(!view.isLocked());
    QVERIFY(view.isUpdating());
    view.endUpdate();
    QVERIFY(!view.isUpdating());
    // An extra call must not push the count below zero, otherwise the next beginUpdate() would
    // have no effect.
    view.endUpdate(); // unbalanced: ignored
    QVERIFY(!view.isUpdating());

    // The header menu starts empty; other code appends its items.
    QVERIFY(view.headerMenu()->actions().isEmpty());
    view.headerMenu()->addAction(QStringLiteral("Layout speichern"));
    QCOMPARE(view.headerMenu()->actions().size(), 1);
}

void TestGridView::createAllItems_data()
{
    QTest::addColumn<QStringList>("fields");  // "name" or "name=label"
    QTest::addColumn<QStringList>("existing"); // columns bound before the call
    QTest::addColumn<bool>("missingOnly");
    QTest::addColumn<QStringList>("columns");  // field names of the columns afterwards
    QTest::addColumn<QStringList>("visible");

    // A column is made for vaqGuid, but it is not shown, even when it is the only one.
    QTest::newRow("only vaqGuid") << QStringList{"vaqGuid"} << QStringList() << false
                                  << QStringList{"vaqGuid"} << QStringList();
    // The name is recognised whatever its case. Since the first field is not for showing, the next
    // one becomes the visible column, and menge stays hidden like the other fields after it.
    QTest::newRow("vaqGuid first, second shown")
        << QStringList{"VAQGUID", "artnr", "menge"} << QStringList() << false
        << QStringList{"VAQGUID", "artnr", "menge"} << QStringList{"artnr"};
    QTest::newRow("first shown") << QStringList{"artnr", "menge"} << QStringList() << false
                                 << QStringList{"artnr", "menge"} << QStringList{"artnr"};
    // A label that starts with {x} keeps its field out altogether, so artnr counts as the first
    // field and is shown.
    QTest::newRow("{x} label gives no column")
        << QStringList{"intern={x}Intern", "artnr=Artikel"} << QStringList() << false
        << QStringList{"artnr"} << QStringList{"artnr"};
    // The bound menge column stays where it is and stays visible. The missing artnr is added
    // behind it, hidden, because a visible column is there already.
    QTest::newRow("missing only keeps bound columns")
        << QStringList{"artnr", "menge"} << QStringList{"menge"} << true
        << QStringList{"menge", "artnr"} << QStringList{"menge"};
    // Without missingOnly a field that is already bound gets a second column. The new one is
    // hidden, so only the existing one appears among the visible columns.
    QTest::newRow("all duplicates") << QStringList{"artnr"} << QStringList{"artnr"} << false
                                    << QStringList{"artnr", "artnr"} << QStringList{"artnr"};
}

void TestGridView::createAllItems()
{
    QFETCH(QStringList, fields);
    QFETCH(QStringList, existing);
    QFETCH(bool, missingOnly);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, visible);

    QWidget form;
    form.setObjectName(QStringLiteral("TFrameTest"));
    Table t;
    QHash<QString, QString> labels;
    for (const QString &f : fields) {
        // Cuts "artnr=Artikel" into the name "artnr" and the label "Artikel". A field without "="
        // gets no entry in the hash and keeps its name as its label.
        const QString name = f.section(QLatin1Char('='), 0, 0);
        t.addField(name, FieldType::String, 10);
        if (f.contains(QLatin1Char('=')))
            labels.insert(name, f.section(QLatin1Char('='), 1));
    }
    t.open();
    LabelledModel model(&t);
    model.labels = labels;
    auto *view = new GridView(GridViewKind::Table, &form);
    view->setObjectName(QStringLiteral("tvTest"));
    view->setDataSource(&t, &model);
    for (const QString &e : existing)
        view->addColumn(QStringLiteral("tvTest_") + e, e);

    // The labels reach the columns through the model's header, so they have to be in place before
    // this call.
    view->dataController()->createAllItems(missingOnly);
    QStringList got, shown;
    for (GridColumn *c : view->columns()) {
        got << c->fieldName();
        if (c->isVisible())
            shown << c->fieldName();
    }
    QCOMPARE(got, columns);
    QCOMPARE(shown, visible);
    // Names are unique within the owner and follow view name + field name.
    QSet<QString> names;
    for (GridColumn *c : view->columns())
        names.insert(c->name());
    // A set drops equal names, so its size matches the number of columns only when the names all
    // differ.
    QCOMPARE(names.size(), view->columnCount());
    if (columns.contains(QStringLiteral("artnr"))) {
        // Created columns are named without an underscore, those bound before the call with one.
        // That tells the new column apart from an existing one for the same field.
        GridColumn *c = view->column(QStringLiteral("tvTestartnr"));
        QVERIFY(c);
        // The second argument of value() is the fallback, so a field without a label expects its
        // own name as the caption.
        QCOMPARE(c->caption(), labels.value(QStringLiteral("artnr"), QStringLiteral("artnr")));
    }
}

void TestGridView::menuItemCargo()
{
    TvaqMenuItem item(QStringLiteral("Standard (Kopie)"));
    // The item's text and its stored name differ, so the checks show which one is used: a
    // TvaqMenuItem gives the stored name, while a plain QAction has none and gives its text.
    item.vaqCargo1 = QStringLiteral("Standard");
    QAction plain(QStringLiteral("Mein Layout"));
    QCOMPARE(vaqMenuItemLayoutName(&item), QStringLiteral("Standard"));
    QCOMPARE(vaqMenuItemLayoutName(&plain), QStringLiteral("Mein Layout"));
}

// The include after this line is needed because the class with Q_OBJECT is declared in a source
// file and not in a header. Without it the generated meta-object code would be missing when the
// program is linked.
VAQ_TEST_MAIN(TestGridView)
#include "tst_gridview.moc"
