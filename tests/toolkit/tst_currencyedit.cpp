#include "VaqTestMain.h"

#include "toolkit/edit/TvaqcxCurrencyEdit.h"
#include "toolkit/edit/TvaqcxTextEdit.h"

#include <QWheelEvent>

class TestCurrencyEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void display_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouping, two decimals") << QVariant(1234.5) << "1.234,50";
        QTest::newRow("negative") << QVariant(-1234.5) << "- 1.234,50";
        QTest::newRow("zero") << QVariant(0.0) << "0,00";
        QTest::newRow("millions, rounded for display") << QVariant(1234567.891) << "1.234.567,89";
        QTest::newRow("no value") << QVariant() << "";
    }
    void display()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QWidget window;
        auto *edit = new TvaqcxCurrencyEdit(&window);
        edit->setEditValue(value);
        QCOMPARE(edit->text(), expected);
        QVERIFY(edit->alignment() & Qt::AlignRight);

        // The format holds while the edit is being edited too.
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), expected);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("expected");
        QTest::newRow("grouped") << "1.234,50" << true << 1234.5;
        QTest::newRow("plain") << "1234,5" << true << 1234.5;
        QTest::newRow("shown negative") << "- 1.234,50" << true << -1234.5;
        QTest::newRow("negative fraction") << "-0,5" << true << -0.5;
        QTest::newRow("three decimals kept") << "0,125" << true << 0.125;
        QTest::newRow("letters") << "zwei" << false << 0.0;
        QTest::newRow("two decimal commas") << "1,2,3" << false << 0.0;
        QTest::newRow("empty") << " " << false << 0.0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, expected);
        const auto value = TvaqcxCurrencyEdit::parseNumber(text, QLocale());
        QCOMPARE(value.has_value(), readable);
        if (readable)
            QCOMPARE(*value, expected);
    }

    // Typed text is read when the edit is left; an unreadable text shows the value again.
    // Typing stops at the decimal places; leaving without typing keeps every decimal of the
    // value.
    void exitTakesTypedValue_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("shown");
        QTest::newRow("typed") << "1234,5" << 1234.5 << "1.234,50";
        QTest::newRow("digits beyond the decimal places refused") << "2,3456" << 2.34 << "2,34";
        QTest::newRow("unreadable") << "1,2,3" << 1.2345 << "1,23";
        QTest::newRow("not typed") << QString() << 1.2345 << "1,23";
    }
    void exitTakesTypedValue()
    {
        QFETCH(QString, typed);
        QFETCH(double, expected);
        QFETCH(QString, shown);
        QWidget window;
        auto *edit = new TvaqcxCurrencyEdit(&window);
        auto *other = new TvaqcxTextEdit(&window);
        other->move(0, 40);
        edit->setValue(1.2345);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        if (!typed.isEmpty()) {
            edit->selectAll();
            QTest::keyClicks(edit, typed);
        }
        other->setFocus();
        QCOMPARE(edit->value(), expected);
        QCOMPARE(edit->text(), shown);
    }

    // A value wider than the field shows its leading digits and the mark, also focused with
    // its text selected; never its tail alone. Typed text scrolls as usual.
    void wideValueShowsHeadAndMark_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QString>("shown"); // "*": cut with the mark; "<": the typed text's tail
        QTest::newRow("fits") << 105.0 << QString() << false << "105,000";
        QTest::newRow("too wide") << 9500000105.0 << QString() << false << "*";
        QTest::newRow("too wide, focused and selected") << 9500000105.0 << QString() << true << "*";
        QTest::newRow("negative, too wide") << -9500000105.0 << QString() << false << "*";
        QTest::newRow("typed into") << 1.0 << "950000010500012345" << true << "<";
    }
    void wideValueShowsHeadAndMark()
    {
        QFETCH(double, value);
        QFETCH(QString, typed);
        QFETCH(bool, focused);
        QFETCH(QString, shown);
        QWidget window;
        auto *edit = new TvaqcxCurrencyEdit(&window);
        edit->setDisplayFormat(QStringLiteral(",0.000;- ,0.000"));
        edit->setFixedWidth(110);
        edit->setValue(value);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (focused) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, typed);
        }
        QVERIFY(!edit->grab().isNull()); // painted: the line edit scrolls when it paints
        const QString text = edit->text();
        const QString actual = edit->shownText();
        if (shown == u"*") {
            QVERIFY2(actual.endsWith(u'\u2026'), qPrintable(actual));
            QVERIFY2(text.startsWith(actual.chopped(1)), qPrintable(actual));
            QVERIFY(actual.size() > 4);
            QVERIFY(edit->showsMark());
        } else if (shown == u"<") {
            QVERIFY2(!actual.endsWith(u'\u2026') && actual.size() < text.size() && text.endsWith(actual),
                     qPrintable(actual));
        } else {
            QCOMPARE(actual, shown);
        }
    }

    // Arrow keys and the wheel never step the value.
    void noStepping()
    {
        TvaqcxCurrencyEdit edit;
        edit.setValue(10);
        QTest::keyClick(&edit, Qt::Key_Up);
        QTest::keyClick(&edit, Qt::Key_Down);
        QTest::keyClick(&edit, Qt::Key_PageUp);
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&edit, &wheel);
        QCOMPARE(edit.value(), 10.0);
        QCOMPARE(edit.text(), QStringLiteral("10,00"));
    }

    void f2_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("handlerKey");
        QTest::newRow("F2 swallowed") << 0 << 0;
        QTest::newRow("Shift+F2 passed on") << int(Qt::ShiftModifier) << int(Qt::Key_F2);
    }
    void f2()
    {
        QFETCH(int, modifiers);
        QFETCH(int, handlerKey);
        TvaqcxCurrencyEdit edit;
        int seen = -1;
        connect(edit.vaqSignals(), &VaqEditSignals::OnKeyDown, this, [&seen](int &k, Qt::KeyboardModifiers) { seen = k; });
        QTest::keyClick(&edit, Qt::Key_F2, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(seen, handlerKey);
    }
};

VAQ_TEST_MAIN(TestCurrencyEdit)
#include "tst_currencyedit.moc"
