#include "VaqTestMain.h"

#include "table/Table.h"
#include "toolkit/edit/DataSource.h"
#include "toolkit/edit/TvaqcxErpLookupComboBox.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

Q_DECLARE_METATYPE(TvaqErpLookupComboBoxFunctionKind)
Q_DECLARE_METATYPE(TvaqButtonEditInF2)
Q_DECLARE_METATYPE(VaqEditButtonKind)
Q_DECLARE_METATYPE(FieldType)

namespace {

// Counts OnAfterButtonClick per button index.
struct ClickLog
{
    QList<int> indexes;
    void attach(TvaqcxErpLookupComboBoxProperties *properties)
    {
        properties->OnAfterButtonClick = [this, properties](TvaqcxErpLookupComboBoxProperties *sender, int index) {
            QCOMPARE(sender, properties);
            indexes << index;
        };
    }
};

} // namespace

class TestLookupComboBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The function kind sets button look, search mode and short cut.
    void buttonFunction_data()
    {
        QTest::addColumn<TvaqErpLookupComboBoxFunctionKind>("kind");
        QTest::addColumn<VaqEditButtonKind>("look");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<TvaqButtonEditInF2>("inF2");
        QTest::newRow("custom") << lfkCustom << VaqEditButtonKind::Ellipsis << QString() << if2None;
        QTest::newRow("user") << lfkUser << VaqEditButtonKind::Text << QStringLiteral("F2") << if2ExactAndAlsoEmpty;
        QTest::newRow("lagerorte") << lfkLagerorte << VaqEditButtonKind::Text << QStringLiteral("F2")
                                   << if2ExactAndAlsoEmpty;
        QTest::newRow("lagerplaetze") << lfkLagerplaetze << VaqEditButtonKind::Text << QStringLiteral("F2")
                                      << if2ExactAndAlsoEmpty;
        QTest::newRow("orte und plaetze") << lfkLagerOrtePlaetze << VaqEditButtonKind::Text << QStringLiteral("F2")
                                          << if2ExactAndAlsoEmpty;
        QTest::newRow("mit stern") << lfkLagerOrtePlaetzeMitStern << VaqEditButtonKind::Text << QStringLiteral("F2")
                                   << if2None;
        QTest::newRow("projekte") << lfkProjekte << VaqEditButtonKind::Text << QStringLiteral("F2")
                                  << if2ExactAndAlsoEmpty;
        QTest::newRow("oderliste") << lfkOderliste << VaqEditButtonKind::Text << QStringLiteral("F2") << if2None;
    }
    void buttonFunction()
    {
        QFETCH(TvaqErpLookupComboBoxFunctionKind, kind);
        QFETCH(VaqEditButtonKind, look);
        QFETCH(QString, caption);
        QFETCH(TvaqButtonEditInF2, inF2);

        TvaqcxErpLookupComboBox combo;
        QCOMPARE(combo.buttonCount(), 0);
        combo.setText(QStringLiteral("alt"));
        combo.vaqProperties()->SetButtonFunction(kind);
        QCOMPARE(combo.text(), QString());
        QCOMPARE(combo.buttonCount(), 1);
        QVERIFY(combo.isButtonVisible(0));
        QCOMPARE(combo.buttonKind(0), look);
        QCOMPARE(combo.buttonCaption(0), caption);
        QCOMPARE(combo.vaqProperties()->ButtonInF2(), inF2);
        QCOMPARE(combo.vaqProperties()->ButtonShortCut(), scF2);

        // Back to none: the button hides and no key clicks it.
        combo.vaqProperties()->SetButtonFunction(lfkNone);
        QVERIFY(!combo.isButtonVisible(0));
        QCOMPARE(combo.vaqProperties()->ButtonShortCut(), scNone);
        QCOMPARE(combo.vaqProperties()->ButtonGlyph(), lgkStandard);
    }

    // Switching the function from an F2 kind to lfkCustom shows the ellipsis again.
    void lookFollowsLaterFunction()
    {
        TvaqcxErpLookupComboBox combo;
        combo.vaqProperties()->SetButtonFunction(lfkLagerorte);
        combo.vaqProperties()->SetButtonFunction(lfkCustom);
        QCOMPARE(combo.buttonKind(0), VaqEditButtonKind::Ellipsis);
        combo.vaqProperties()->SetButtonGlyph(lgkDown);
        QCOMPARE(combo.buttonKind(0), VaqEditButtonKind::DownArrow);
    }

    // The short cut (and a mouse click) only raise OnAfterButtonClick: no text, no key
    // change, no change event; other keys and a hidden button click nothing.
    void buttonClick_data()
    {
        QTest::addColumn<TvaqErpLookupComboBoxFunctionKind>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<int>>("clicks");
        QTest::newRow("F2") << lfkLagerorte << int(Qt::Key_F2) << 0 << QList<int>{0};
        QTest::newRow("custom F2") << lfkCustom << int(Qt::Key_F2) << 0 << QList<int>{0};
        QTest::newRow("shift F2") << lfkLagerorte << int(Qt::Key_F2) << int(Qt::ShiftModifier) << QList<int>{};
        QTest::newRow("F3") << lfkLagerorte << int(Qt::Key_F3) << 0 << QList<int>{};
        QTest::newRow("no function") << lfkNone << int(Qt::Key_F2) << 0 << QList<int>{};
    }
    void buttonClick()
    {
        QFETCH(TvaqErpLookupComboBoxFunctionKind, kind);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QList<int>, clicks);

        TvaqcxErpLookupComboBox combo;
        ClickLog log;
        log.attach(combo.vaqProperties());
        combo.vaqProperties()->SetButtonFunction(lfkLagerorte);
        combo.vaqProperties()->SetButtonFunction(kind);
        combo.SetValueID(4);
        QSignalSpy changes(&combo, &TvaqcxErpLookupComboBox::OnChange);

        QTest::keyClick(&combo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(log.indexes, clicks);
        QCOMPARE(combo.ValueID(), 4);
        QCOMPARE(combo.text(), QString());
        QCOMPARE(changes.count(), 0);
        if (combo.isButtonVisible(0)) {
            QTest::mouseClick(combo.button(0), Qt::LeftButton);
            QCOMPARE(log.indexes.size(), clicks.size() + 1);
        }
    }

    // SetValueID shows the (empty) text silently and raises OnChange only for a new key.
    void valueIdChange_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("changes");
        QTest::newRow("new key") << 0 << QString() << 7 << 1;
        QTest::newRow("same key") << 7 << QString() << 7 << 0;
        QTest::newRow("back to zero") << 7 << QString() << 0 << 1;
        QTest::newRow("same key clears typed text silently") << 7 << QStringLiteral("abc") << 7 << 0;
        QTest::newRow("new key after typed text") << 7 << QStringLiteral("abc") << 8 << 1;
    }
    void valueIdChange()
    {
        QFETCH(int, before);
        QFETCH(QString, typed);
        QFETCH(int, after);
        QFETCH(int, changes);

        TvaqcxErpLookupComboBox combo;
        combo.SetValueID(before);
        combo.setText(typed);
        QSignalSpy spy(&combo, &TvaqcxErpLookupComboBox::OnChange);
        combo.SetValueID(after);
        QCOMPARE(combo.ValueID(), after);
        QCOMPARE(combo.TextToShow(), QString());
        QCOMPARE(spy.count(), changes);
    }

    // Typing is a change of its own.
    void typedTextRaisesChange()
    {
        TvaqcxErpLookupComboBox combo;
        QSignalSpy spy(&combo, &TvaqcxErpLookupComboBox::OnChange);
        QTest::keyClicks(&combo, QStringLiteral("ab"));
        QCOMPARE(spy.count(), 2);
    }

    void bindingToNoEdit()
    {
        TvaqcxErpLookupComboBoxProperties properties;
        QLabel label;
        label.setObjectName(QStringLiteral("lblLager"));
        try {
            properties.SetMasterControl(&label);
            QFAIL("no exception");
        } catch (const ELookupComboBoxError &e) {
            QCOMPARE(e.message(), QStringLiteral("<lblLager> is not a TWinControl"));
        }
        QCOMPARE(properties.MasterControl(), nullptr);
    }

    // Bound to a field, the combo is enabled only for a numeric, writable field.
    void dbComboEnabled_data()
    {
        QTest::addColumn<FieldType>("type");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("autoEdit");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("string") << FieldType::String << false << true << true << false;
        QTest::newRow("integer") << FieldType::Integer << false << true << true << true;
        QTest::newRow("largeint") << FieldType::Largeint << false << true << true << true;
        QTest::newRow("float") << FieldType::Float << false << true << true << true;
        QTest::newRow("date") << FieldType::Date << false << true << true << false;
        QTest::newRow("read-only") << FieldType::Integer << true << true << true << false;
        QTest::newRow("browse without auto-edit") << FieldType::Integer << false << true << false << false;
        QTest::newRow("closed table") << FieldType::Integer << false << false << true << false;
    }
    void dbComboEnabled()
    {
        QFETCH(FieldType, type);
        QFETCH(bool, readOnly);
        QFETCH(bool, open);
        QFETCH(bool, autoEdit);
        QFETCH(bool, enabled);

        Table table;
        table.addField(QStringLiteral("lagerort"), type);
        if (open)
            table.open();
        DataSource source;
        source.setDataSet(&table);
        source.setAutoEdit(autoEdit);
        TvaqcxErpDbLookupComboBox combo;
        combo.setReadOnly(readOnly);
        combo.setDataSource(&source);
        combo.setDataField(QStringLiteral("LAGERORT"));
        QCOMPARE(combo.isEnabled(), enabled);
        QCOMPARE(combo.CanModify(), enabled);
        if (!open) {
            table.open();
            QVERIFY(combo.isEnabled());
        }
    }

    // The key follows the current row; a new key goes into the row (edit state), and a
    // string field is never written.
    void dbComboFollowsAndWritesField()
    {
        Table table;
        table.addField(QStringLiteral("id"), FieldType::Integer);
        table.addField(QStringLiteral("name"), FieldType::String);
        table.open();
        for (int id : {11, 12}) {
            table.append();
            table.field(QStringLiteral("id"))->setAsInteger(id);
            table.field(QStringLiteral("name"))->setAsString(QStringLiteral("x"));
            table.post();
        }
        table.first();
        DataSource source;
        source.setDataSet(&table);

        TvaqcxErpDbLookupComboBox combo;
        combo.setDataSource(&source);
        combo.setDataField(QStringLiteral("id"));
        QCOMPARE(combo.ValueID(), 11);
        table.next();
        QCOMPARE(combo.ValueID(), 12);
        QCOMPARE(table.state(), TableState::Browse);

        QSignalSpy spy(&combo, &TvaqcxErpLookupComboBox::OnChange);
        combo.SetValueID(30);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(table.state(), TableState::Edit);
        QCOMPARE(table.field(QStringLiteral("id"))->asInteger(), 30);
        QCOMPARE(combo.ValueID(), 30);
        table.post();
        table.first();
        QCOMPARE(combo.ValueID(), 11);

        TvaqcxErpDbLookupComboBox byName;
        byName.setDataSource(&source);
        byName.setDataField(QStringLiteral("name"));
        QCOMPARE(byName.ValueID(), 0);
        byName.SetValueID(5);
        QCOMPARE(table.state(), TableState::Browse);
        QCOMPARE(table.field(QStringLiteral("name"))->asString(), QStringLiteral("x"));
    }
};

VAQ_TEST_MAIN(TestLookupComboBox)
#include "tst_lookupcombobox.moc"
