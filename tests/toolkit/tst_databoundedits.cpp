#include "VaqTestMain.h"

#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"

#include <stdexcept>

namespace {

// Two rows of a position table on a data source, and a form with one edit per field
// plus a neutral edit to move the focus to.
struct Fixture
{
    Table table;
    TvaqDataSource source;
    QWidget window;
    TvaqcxDBTextEdit *text = new TvaqcxDBTextEdit(&window);
    TvaqcxDBCurrencyEdit *quantity = new TvaqcxDBCurrencyEdit(&window);
    TvaqcxDBDateEdit *date = new TvaqcxDBDateEdit(&window);
    TvaqcxDBRichEdit *info = new TvaqcxDBRichEdit(&window);
    TvaqcxTextEdit *other = new TvaqcxTextEdit(&window);

    explicit Fixture(bool autoEdit)
    {
        table.addField(QStringLiteral("Bezeichnung"), FieldType::String, 40);
        table.addField(QStringLiteral("Menge"), FieldType::Float);
        table.addField(QStringLiteral("Datum"), FieldType::Date);
        table.addField(QStringLiteral("Info"), FieldType::Memo);
        table.open();
        addRow(QStringLiteral("Schraube"), 12.5, QDate(2024, 3, 1), QStringLiteral("Karton"));
        addRow(QStringLiteral("Mutter"), 1234.125, QDate(2024, 4, 2), QStringLiteral("lose"));
        table.first();

        source.setObjectName(QStringLiteral("dsPositionen"));
        source.setAutoEdit(autoEdit);
        source.setDataSet(&table);
        text->setObjectName(QStringLiteral("edtBezeichnung"));
        text->setDataSource(&source);
        text->setDataField(QStringLiteral("Bezeichnung"));
        quantity->setDataSource(&source);
        quantity->setDataField(QStringLiteral("Menge"));
        date->setDataSource(&source);
        date->setDataField(QStringLiteral("Datum"));
        info->setDataSource(&source);
        info->setDataField(QStringLiteral("Info"));
        int y = 0;
        for (QWidget *w : {static_cast<QWidget *>(text), static_cast<QWidget *>(quantity),
                           static_cast<QWidget *>(date), static_cast<QWidget *>(info), static_cast<QWidget *>(other)}) {
            w->setGeometry(10, y, 150, 26);
            y += 40;
        }
    }
    void addRow(const QString &name, double quantity, QDate date, const QString &info)
    {
        table.append();
        table.field(QStringLiteral("Bezeichnung"))->setValue(name);
        table.field(QStringLiteral("Menge"))->setValue(quantity);
        table.field(QStringLiteral("Datum"))->setValue(date);
        table.field(QStringLiteral("Info"))->setValue(info);
        table.post();
    }
    bool show()
    {
        window.resize(300, 300);
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }
    // Focus into the edit, replace its text, focus out.
    void type(QLineEdit *edit, const QString &typed)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        other->setFocus();
    }
};

} // namespace

class TestDataBoundEdits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void showsCurrentRow()
    {
        Fixture f(false);
        QCOMPARE(f.text->text(), QStringLiteral("Schraube"));
        QCOMPARE(f.quantity->text(), QStringLiteral("12,50"));
        QCOMPARE(f.date->text(), QStringLiteral("01.03.2024"));
        QCOMPARE(f.info->toPlainText(), QStringLiteral("Karton"));
        f.table.next();
        QCOMPARE(f.text->text(), QStringLiteral("Mutter"));
        QCOMPARE(f.quantity->text(), QStringLiteral("1.234,13"));
        QCOMPARE(f.quantity->value(), 1234.125);
        QCOMPARE(f.date->text(), QStringLiteral("02.04.2024"));
        QCOMPARE(f.info->toPlainText(), QStringLiteral("lose"));
    }

    // A text edit shows a field's value as a grid cell does, whatever the user's locale, and
    // reads a number back in that form.
    void textShowsWhatTheGridShows_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        const int flt = int(FieldType::Float), dt = int(FieldType::DateTime);
        QTest::newRow("float") << flt << QVariant(1234.125) << "1234,125";
        QTest::newRow("float without binary noise") << flt << QVariant(0.1 + 0.2) << "0,3";
        QTest::newRow("large float, no exponent") << flt << QVariant(123456789012.5) << "123456789012,5";
        QTest::newRow("date-time at midnight") << dt << QVariant(QDateTime(QDate(2024, 3, 7), QTime(0, 0)))
                                               << "07.03.2024";
        QTest::newRow("date-time") << dt << QVariant(QDateTime(QDate(2024, 3, 7), QTime(14, 5))) << "07.03.2024 14:05:00";
        QTest::newRow("date") << int(FieldType::Date) << QVariant(QDate(2024, 3, 7)) << "07.03.2024";
        QTest::newRow("integer") << int(FieldType::Integer) << QVariant(1234567) << "1234567";
        QTest::newRow("NULL") << flt << QVariant() << "";
    }
    void textShowsWhatTheGridShows()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        auto restore = qScopeGuard([] { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); });
        Table table;
        table.addField(QStringLiteral("Wert"), FieldType(type));
        table.open();
        table.append();
        table.field(QStringLiteral("Wert"))->setValue(value);
        table.post();
        TvaqDataSource source;
        source.setAutoEdit(true);
        source.setDataSet(&table);
        TvaqcxDBTextEdit edit;
        edit.setDataSource(&source);
        edit.setDataField(QStringLiteral("Wert"));
        QCOMPARE(edit.text(), text);

        TableItemModel model(&table);
        GridView grid;
        grid.setDataSource(&table, &model);
        grid.addColumn(QStringLiteral("wert"), QStringLiteral("Wert"));
        QCOMPARE(grid.gridModel()->data(grid.gridModel()->index(0, 0)).toString(), text);

        if (type == int(FieldType::Float) && value.isValid()) {
            edit.setText(QStringLiteral("7,25"));
            edit.vaqPostEditValue();
            QCOMPARE(table.field(QStringLiteral("Wert"))->asFloat(), 7.25);
        }
    }

    // A changed edit writes into the row when it is left; with auto-edit it puts the row
    // into edit state itself, without it a row in browse state stays untouched.
    void writesOnExit_data()
    {
        QTest::addColumn<bool>("autoEdit");
        QTest::addColumn<bool>("screenEdits");
        QTest::addColumn<bool>("written");
        QTest::newRow("auto-edit") << true << false << true;
        QTest::newRow("no auto-edit, browse state") << false << false << false;
        QTest::newRow("no auto-edit, row in edit") << false << true << true;
    }
    void writesOnExit()
    {
        QFETCH(bool, autoEdit);
        QFETCH(bool, screenEdits);
        QFETCH(bool, written);

        Fixture f(autoEdit);
        QVERIFY(f.show());
        if (screenEdits)
            f.table.edit();
        f.type(f.text, QStringLiteral("Duebel"));
        f.type(f.quantity, QStringLiteral("1.000,75"));
        f.type(f.date, QStringLiteral("24.12.2024"));

        QCOMPARE(f.table.state(), written ? TableState::Edit : TableState::Browse);
        QCOMPARE(f.table.field(QStringLiteral("Bezeichnung"))->asString(),
                 written ? QStringLiteral("Duebel") : QStringLiteral("Schraube"));
        QCOMPARE(f.table.field(QStringLiteral("Menge"))->asFloat(), written ? 1000.75 : 12.5);
        QCOMPARE(f.table.field(QStringLiteral("Datum"))->asDate(), written ? QDate(2024, 12, 24) : QDate(2024, 3, 1));
        QCOMPARE(f.text->isReadOnly(), !written);
        // What is shown is the row's value.
        QCOMPARE(f.quantity->text(), written ? QStringLiteral("1.000,75") : QStringLiteral("12,50"));
        if (written) {
            f.table.post();
            QCOMPARE(f.table.recordCount(), 2);
        }
    }

    // The quantity takes two typed decimals; a value from the row keeps all of its own.
    void quantityDecimalPlaces()
    {
        Fixture f(true);
        QVERIFY(f.show());
        f.table.next();
        f.quantity->setFocus();
        f.other->setFocus();
        QCOMPARE(f.table.field(QStringLiteral("Menge"))->asFloat(), 1234.125);
        f.type(f.quantity, QStringLiteral("1,2345"));
        QCOMPARE(f.quantity->text(), QStringLiteral("1,23"));
        QCOMPARE(f.table.field(QStringLiteral("Menge"))->asFloat(), 1.23);
    }

    void readOnlyEditWritesNothing()
    {
        Fixture f(true);
        f.quantity->setReadOnly(true);
        QVERIFY(f.show());
        QVERIFY(f.quantity->isReadOnly());
        f.type(f.quantity, QStringLiteral("99"));
        QCOMPARE(f.table.state(), TableState::Browse);
        QCOMPARE(f.table.field(QStringLiteral("Menge"))->asFloat(), 12.5);
    }

    void cancelShowsOldValue()
    {
        Fixture f(true);
        QVERIFY(f.show());
        f.type(f.text, QStringLiteral("Nagel"));
        QCOMPARE(f.table.state(), TableState::Edit);
        f.table.cancel();
        QCOMPARE(f.text->text(), QStringLiteral("Schraube"));
    }

    // While the handlers validate, vaqValidateValue is the value being validated; outside,
    // the stored one, also after a handler threw.
    void validateValue()
    {
        Fixture f(true);
        QVERIFY(f.show());
        double seen = -1;
        bool throwing = false;
        connect(f.quantity->vaqSignals(), &VaqEditSignals::OnValidate, this,
                [&](QVariant &, QString &, bool &) {
                    seen = f.quantity->vaqValidateValue();
                    if (throwing)
                        throw std::runtime_error("Prüfung");
                });
        f.type(f.quantity, QStringLiteral("7,25"));
        QCOMPARE(seen, 7.25);
        QCOMPARE(f.quantity->vaqValidateValue(), 7.25);

        f.quantity->setValue(3);
        throwing = true;
        f.quantity->setText(QStringLiteral("8"));
        f.quantity->vaqMarkModified();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.quantity->vaqValidateEdit());
        QCOMPARE(seen, 8.0);
        QCOMPARE(f.quantity->vaqValidateValue(), 3.0);
    }

    void diagnostics()
    {
        Fixture f(false);
        const QString text = TvaqCustomVorLabelEditProperties::diagnosticsText(f.text);
        QVERIFY(text.startsWith(QStringLiteral("Owner.ClassName:\r\nQWidget\r\n\r\nName:\r\nedtBezeichnung\r\n\r\n"
                                               "ClassName:\r\nTvaqcxDBTextEdit")));
        QVERIFY(text.endsWith(QStringLiteral("\r\n\r\nDataSource:\r\ndsPositionen\r\n\r\nDataField:\r\nBezeichnung")));
        f.text->setDataSource(nullptr);
        QVERIFY(TvaqCustomVorLabelEditProperties::diagnosticsText(f.text).contains(QStringLiteral("DataSource:\r\nnil")));
    }
};

VAQ_TEST_MAIN(TestDataBoundEdits)
#include "tst_databoundedits.moc"
