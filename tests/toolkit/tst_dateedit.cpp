#include "VaqTestMain.h"

#include "toolkit/edit/TvaqcxDateEdit.h"
#include "toolkit/edit/TvaqcxTextEdit.h"

namespace {

const QDate kToday(2024, 2, 14);

QDateTime valueOf(const TvaqcxDateEdit &edit)
{
    return edit.vaqDate() == 0 ? QDateTime() : DateTimeValue::toQDateTime(edit.vaqDate());
}

} // namespace

class TestDateEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        TvaqDateEditProperties::setTodayFunction([] { return kToday; });
    }
    void cleanup() { TvaqDateEditProperties::setTodayFunction({}); }

    void dateKeys_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate none;
        const QDate set(2024, 3, 1);
        const QDateTime today(kToday, QTime(0, 0));
        const int keypad = Qt::KeypadModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("numpad *") << none << int(Qt::Key_Asterisk) << keypad << "*" << today;
        QTest::newRow("shift + on a German keyboard") << set << int(Qt::Key_Asterisk) << shift << "*" << today;
        QTest::newRow("shift + where it stays +") << set << int(Qt::Key_Plus) << shift << "+" << today;
        QTest::newRow("numpad + on empty: tomorrow")
            << none << int(Qt::Key_Plus) << keypad << "+" << QDateTime(kToday.addDays(1), QTime(0, 0));
        QTest::newRow("numpad - on a date")
            << set << int(Qt::Key_Minus) << keypad << "-" << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
        QTest::newRow("numpad - on empty: yesterday")
            << none << int(Qt::Key_Minus) << keypad << "-" << QDateTime(kToday.addDays(-1), QTime(0, 0));
        QTest::newRow("plain + does nothing") << set << int(Qt::Key_Plus) << 0 << "+" << QDateTime(set, QTime(0, 0));
        QTest::newRow("a") << set << int(Qt::Key_A) << 0 << "a" << QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        QTest::newRow("ctrl+a") << set << int(Qt::Key_A) << int(Qt::ControlModifier) << ""
                                << QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        QTest::newRow("e") << none << int(Qt::Key_E) << 0 << "e" << QDateTime(QDate(2024, 12, 31), QTime(0, 0));
        QTest::newRow("m") << set << int(Qt::Key_M) << 0 << "m" << QDateTime(QDate(2024, 2, 1), QTime(0, 0));
        QTest::newRow("n: end of month") << none << int(Qt::Key_N) << 0 << "n"
                                         << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
        QTest::newRow("N") << set << int(Qt::Key_N) << shift << "N"
                           << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
    }
    void dateKeys()
    {
        QFETCH(QDate, start);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);

        TvaqcxDateEdit edit;
        if (start.isValid())
            edit.setDate(start);
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
        QApplication::sendEvent(&edit, &press);
        QCOMPARE(valueOf(edit), expected);
        QCOMPARE(edit.text(), expected.date().toString(QStringLiteral("dd.MM.yyyy")));
    }

    void emptyDate()
    {
        TvaqcxDateEdit edit;
        QVERIFY(edit.isEmpty());
        QCOMPARE(edit.vaqDate(), 0.0);
        QVERIFY(edit.vaqProperties()->IsBlank());
        QVERIFY(edit.text().trimmed().isEmpty());

        edit.setvaqDate(DateTimeValue::encodeDate(2024, 5, 6));
        QCOMPARE(edit.text(), QStringLiteral("06.05.2024"));
        QVERIFY(!edit.vaqProperties()->IsBlank());
        QTest::keyClick(&edit, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(edit.isEmpty());
        QCOMPARE(edit.vaqDate(), 0.0);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("full") << "24.12.2023" << QDate(2023, 12, 24);
        QTest::newRow("short parts") << "1.2.2024" << QDate(2024, 2, 1);
        QTest::newRow("two-digit year") << "24.12.23" << QDate(2023, 12, 24);
        QTest::newRow("old two-digit year") << "24.12.98" << QDate(1998, 12, 24);
        QTest::newRow("year 49 is 2049") << "1.1.49" << QDate(2049, 1, 1);
        QTest::newRow("year 50 is 1950") << "1.1.50" << QDate(1950, 1, 1);
        QTest::newRow("no year") << "24.12." << QDate(2024, 12, 24);
        QTest::newRow("digits only") << "24122023" << QDate(2023, 12, 24);
        QTest::newRow("digits, short year") << "241223" << QDate(2023, 12, 24);
        QTest::newRow("no such day") << "30.02.2024" << QDate();
        QTest::newRow("letters") << "heute" << QDate();
        QTest::newRow("empty") << "  " << QDate();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QCOMPARE(TvaqcxDateEdit::parseDate(text, kToday), expected);
    }

    // Typed text is taken on exit; unreadable text goes back to the date entered with.
    void typedDate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("readable") << "24.12.23" << "24.12.2023";
        QTest::newRow("unreadable") << "31.02.2024" << "01.01.2020";
        QTest::newRow("cleared") << "" << "";
    }
    void typedDate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QWidget window;
        auto *edit = new TvaqcxDateEdit(&window);
        auto *other = new TvaqcxTextEdit(&window);
        other->move(0, 40);
        edit->setvaqDate(DateTimeValue::encodeDate(2020, 1, 1));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, typed);
        other->setFocus();
        QCOMPARE(edit->text(), shown);
        QCOMPARE(edit->date(), TvaqcxDateEdit::parseDate(shown, kToday));
    }

    void hint()
    {
        TvaqcxDateEdit edit;
        QCOMPARE(edit.toolTip(), QStringLiteral("\na -> 01.01. des aktuellen Jahres\ne -> 31.12. des aktuellen Jahres\n"
                                                "m -> 01. des aktuellen Monat / Jahres \n"
                                                "n -> letzter Tag des aktuellen Monat / Jahres \n"
                                                "* -> aktueller Tag\n+ -> plus 1 Tag\n- -> minus 1 Tag"));
    }

    // Leaving a from-date later than its to-date moves the to-date to the end of the
    // from-date's month, only when the focus goes to the to-date.
    void pairedToDate_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("toThird");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("later from moves to") << QDate(2024, 3, 15) << QDate(2024, 3, 1) << false
                                             << QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999));
        QTest::newRow("empty to") << QDate(2024, 2, 10) << QDate() << false
                                  << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999));
        QTest::newRow("earlier from") << QDate(2024, 3, 1) << QDate(2024, 3, 15) << false
                                      << QDateTime(QDate(2024, 3, 15), QTime(0, 0));
        QTest::newRow("empty from") << QDate() << QDate(2024, 3, 15) << false
                                    << QDateTime(QDate(2024, 3, 15), QTime(0, 0));
        QTest::newRow("focus elsewhere") << QDate(2024, 3, 15) << QDate(2024, 3, 1) << true
                                         << QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    }
    void pairedToDate()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, toThird);
        QFETCH(QDateTime, expected);

        QWidget window;
        auto *fromEdit = new TvaqcxDateEdit(&window);
        auto *toEdit = new TvaqcxDateEdit(&window);
        auto *third = new TvaqcxTextEdit(&window);
        toEdit->move(0, 40);
        third->move(0, 80);
        fromEdit->vaqProperties()->setBisDateEdit(toEdit);
        if (from.isValid())
            fromEdit->setDate(from);
        if (to.isValid())
            toEdit->setDate(to);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        fromEdit->setFocus();

        // A popup of the edit is no exit.
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(fromEdit, &popup);
        QCOMPARE(valueOf(*toEdit), to.isValid() ? QDateTime(to, QTime(0, 0)) : QDateTime());

        if (toThird)
            third->setFocus();
        else
            QTest::keyClick(fromEdit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), toThird ? static_cast<QWidget *>(third) : toEdit);
        QCOMPARE(valueOf(*toEdit), expected);
    }
};

VAQ_TEST_MAIN(TestDateEdit)
#include "tst_dateedit.moc"
