#include "VaqTestMain.h"

#include "toolkit/edit/TvaqcxComboBox.h"
#include "toolkit/edit/TvaqcxRichEdit.h"
#include "toolkit/edit/TvaqcxTextEdit.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Records every hook call; zeroes Key_Q in key down and sets the validation error on
// request.
class RecordingProperties : public TvaqTextEditProperties
{
public:
    RecordingProperties(QStringList *log, int *destroyed) : m_log(log), m_destroyed(destroyed) {}
    ~RecordingProperties() override { ++*m_destroyed; }

    void DoKeyDown(int &Key, Qt::KeyboardModifiers Shift) override
    {
        *m_log << QStringLiteral("DoKeyDown:%1").arg(Key);
        if (Key == Qt::Key_Q)
            Key = 0;
        TvaqTextEditProperties::DoKeyDown(Key, Shift);
    }
    void KeyPress(QChar &Key) override
    {
        *m_log << QStringLiteral("KeyPress:%1").arg(Key.unicode());
        TvaqTextEditProperties::KeyPress(Key);
    }
    void DoOnValidate(QVariant &value, QString &errorText, bool &error) override
    {
        *m_log << QStringLiteral("DoOnValidate:") + value.toString();
        if (failValidation) {
            error = true;
            errorText = QStringLiteral("falsch");
        } else {
            value = value.toString() + QStringLiteral("!");
        }
    }
    void DoExit() override { *m_log << QStringLiteral("DoExit:") + MasterControl()->property("seen").toString(); }
    void DoDblClick() override { *m_log << QStringLiteral("DoDblClick"); }

    bool failValidation = false;

private:
    QStringList *m_log;
    int *m_destroyed;
};

// A window with edits in tab order; shown and active so that focus moves for real.
struct Form
{
    QWidget window;
    QList<QWidget *> order;

    template <class Edit>
    Edit *add(QWidget *parent = nullptr)
    {
        auto *edit = new Edit(parent ? parent : &window);
        edit->setObjectName(QStringLiteral("edit%1").arg(order.size()));
        edit->move(200, 10 + 40 * int(order.size()));
        edit->resize(120, 24);
        order << edit;
        return edit;
    }
    bool show()
    {
        window.resize(400, 300);
        window.show();
        return QTest::qWaitForWindowActive(&window);
    }
};

RecordingProperties *record(TvaqcxTextEdit *edit, QStringList *log, int *destroyed)
{
    auto *properties = new RecordingProperties(log, destroyed);
    edit->setvaqPropertiesObject(properties);
    properties->SetMasterControl(edit);
    return properties;
}

} // namespace

class TestEditHooks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { TvaqCustomVorLabelEditProperties::setDiagnosticsSink({}); }

    // Hook first, then the screen's handler, then the character step; a zeroed key
    // reaches the handler as 0 and types nothing.
    void keyOrder_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expectedLog");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("letter") << int(Qt::Key_X) << QStringLiteral("x")
                                << QStringList{QStringLiteral("DoKeyDown:88"), QStringLiteral("OnKeyDown:88"),
                                               QStringLiteral("KeyPress:120"), QStringLiteral("OnKeyPress:x")}
                                << QStringLiteral("x");
        QTest::newRow("zeroed by hook") << int(Qt::Key_Q) << QStringLiteral("q")
                                        << QStringList{QStringLiteral("DoKeyDown:81"), QStringLiteral("OnKeyDown:0")}
                                        << QString();
        QTest::newRow("escape swallowed") << int(Qt::Key_Escape) << QString()
                                          << QStringList{QStringLiteral("DoKeyDown:%1").arg(int(Qt::Key_Escape)),
                                                         QStringLiteral("OnKeyDown:%1").arg(int(Qt::Key_Escape)),
                                                         QStringLiteral("KeyPress:27")}
                                          << QString();
    }
    void keyOrder()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QStringList, expectedLog);
        QFETCH(QString, expectedText);

        QStringList log;
        int destroyed = 0;
        TvaqcxTextEdit edit;
        record(&edit, &log, &destroyed);
        connect(edit.vaqSignals(), &VaqEditSignals::OnKeyDown, this,
                [&log](int &k, Qt::KeyboardModifiers) { log << QStringLiteral("OnKeyDown:%1").arg(k); });
        connect(edit.vaqSignals(), &VaqEditSignals::OnKeyPress, this,
                [&log](QChar &c) { log << QStringLiteral("OnKeyPress:") + c; });

        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&edit, &press);
        QCOMPARE(log, expectedLog);
        QCOMPARE(edit.text(), expectedText);
        QVERIFY(press.isAccepted());
    }

    // A barcode scanner types fast and ends with Enter: every key reaches the hooks and
    // the screen's key handler sees the Enter.
    void scannerInput()
    {
        QStringList log;
        int destroyed = 0;
        TvaqcxTextEdit edit;
        RecordingProperties *properties = record(&edit, &log, &destroyed);
        properties->setReturnAsTab(false);
        QList<int> handlerKeys;
        connect(edit.vaqSignals(), &VaqEditSignals::OnKeyDown, this,
                [&handlerKeys](int &k, Qt::KeyboardModifiers) { handlerKeys << k; });

        QTest::keyClicks(&edit, QStringLiteral("4006381333931"));
        QTest::keyClick(&edit, Qt::Key_Return);
        QCOMPARE(edit.text(), QStringLiteral("4006381333931"));
        QCOMPARE(handlerKeys.size(), 14);
        QCOMPARE(handlerKeys.last(), int(Qt::Key_Return));
        QCOMPARE(log.filter(QStringLiteral("DoKeyDown")).size(), 14);
    }

    void validateChain_data()
    {
        QTest::addColumn<bool>("hookFails");
        QTest::addColumn<QStringList>("expectedLog");
        QTest::addColumn<QString>("expectedText");
        QTest::newRow("hook sets the error") << true << QStringList{QStringLiteral("DoOnValidate:abc")} << QString();
        QTest::newRow("hook passes") << false
                                     << QStringList{QStringLiteral("DoOnValidate:abc"), QStringLiteral("OnValidate:abc!")}
                                     << QStringLiteral("abc!!");
    }
    void validateChain()
    {
        QFETCH(bool, hookFails);
        QFETCH(QStringList, expectedLog);
        QFETCH(QString, expectedText);

        Form form;
        QStringList log;
        int destroyed = 0;
        auto *edit = form.add<TvaqcxTextEdit>();
        auto *other = form.add<TvaqcxTextEdit>();
        record(edit, &log, &destroyed)->failValidation = hookFails;
        connect(edit->vaqSignals(), &VaqEditSignals::OnValidate, this, [&log](QVariant &v, QString &, bool &) {
            log << QStringLiteral("OnValidate:") + v.toString();
            v = v.toString() + QStringLiteral("!");
        });
        QVERIFY(form.show());
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("abc"));
        log.clear();
        other->setFocus();
        QCOMPARE(log.filter(QStringLiteral("Validate")), expectedLog);
        QCOMPARE(edit->text(), expectedText);
    }

    // Without an edit-properties object and without a handler nothing runs; a handler
    // alone still runs.
    void validateWithoutObject()
    {
        TvaqcxTextEdit edit;
        edit.setvaqPropertiesObject(nullptr);
        edit.setText(QStringLiteral("x"));
        edit.vaqMarkModified();
        QVERIFY(edit.vaqValidateEdit());
        QCOMPARE(edit.text(), QStringLiteral("x"));

        int calls = 0;
        connect(edit.vaqSignals(), &VaqEditSignals::OnValidate, this, [&calls](QVariant &, QString &, bool &error) {
            ++calls;
            error = true;
        });
        QVERIFY(!edit.vaqValidateEdit());
        QCOMPARE(calls, 1);
    }

    // OnExit runs before the exit hook; a popup taking the focus is no exit.
    void exitOrder()
    {
        Form form;
        QStringList log;
        int destroyed = 0;
        auto *edit = form.add<TvaqcxTextEdit>();
        auto *other = form.add<TvaqcxTextEdit>();
        record(edit, &log, &destroyed);
        connect(edit->vaqSignals(), &VaqEditSignals::OnExit, this, [&log, edit] {
            log << QStringLiteral("OnExit");
            edit->setProperty("seen", QStringLiteral("after OnExit"));
        });
        QVERIFY(form.show());
        edit->setFocus();

        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(edit, &popup);
        QFocusEvent deactivate(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(edit, &deactivate);
        QVERIFY(log.isEmpty());

        other->setFocus();
        QCOMPARE(log, (QStringList{QStringLiteral("OnExit"), QStringLiteral("DoExit:after OnExit")}));
    }

    void doubleClick()
    {
        QStringList log;
        int destroyed = 0;
        TvaqcxTextEdit edit;
        record(&edit, &log, &destroyed);
        QTest::mouseDClick(&edit, Qt::LeftButton);
        QCOMPARE(log, QStringList{QStringLiteral("DoDblClick")});

        log.clear();
        connect(edit.vaqSignals(), &VaqEditSignals::OnDblClick, this, [&log] { log << QStringLiteral("OnDblClick"); });
        QTest::mouseDClick(&edit, Qt::LeftButton);
        QCOMPARE(log, QStringList{QStringLiteral("OnDblClick")});
    }

    void destroyFreesOnce()
    {
        QStringList log;
        int destroyed = 0;
        {
            TvaqcxTextEdit edit;
            record(&edit, &log, &destroyed);
            int second = 0;
            edit.setvaqPropertiesObject(new RecordingProperties(&log, &second));
            QCOMPARE(destroyed, 1);
            destroyed = 0;
            record(&edit, &log, &destroyed);
        }
        QCOMPARE(destroyed, 1);
    }

    // Enter moves on, also out of a nested frame; switched off, the screen's handler sees
    // it and the focus stays.
    void enterAsTab_data()
    {
        QTest::addColumn<bool>("returnAsTab");
        QTest::addColumn<bool>("nested");
        QTest::addColumn<int>("handlerKey");
        QTest::addColumn<int>("focusIndex");
        QTest::newRow("moves on") << true << false << 0 << 1;
        QTest::newRow("moves out of a frame") << true << true << 0 << 1;
        QTest::newRow("switched off") << false << false << int(Qt::Key_Return) << 0;
    }
    void enterAsTab()
    {
        QFETCH(bool, returnAsTab);
        QFETCH(bool, nested);
        QFETCH(int, handlerKey);
        QFETCH(int, focusIndex);

        Form form;
        QWidget *frame = nested ? new QWidget(&form.window) : nullptr;
        auto *first = form.add<TvaqcxTextEdit>(frame);
        form.add<TvaqcxComboBox>();
        first->vaqProperties()->setReturnAsTab(returnAsTab);
        int seen = -1;
        connect(first->vaqSignals(), &VaqEditSignals::OnKeyDown, this,
                [&seen](int &k, Qt::KeyboardModifiers) { seen = k; });
        QVERIFY(form.show());
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        QCOMPARE(seen, handlerKey);
        QCOMPARE(QApplication::focusWidget(), form.order.at(focusIndex));
    }

    // Enter and Escape in an edit neither press the dialog's default button nor close it.
    void enterEscapeStayInEdit()
    {
        QDialog dialog;
        auto *edit = new TvaqcxTextEdit(&dialog);
        edit->vaqProperties()->setReturnAsTab(false);
        auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        QSignalSpy clicked(ok, &QPushButton::clicked);
        QSignalSpy rejected(&dialog, &QDialog::rejected);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(rejected.count(), 0);
        QVERIFY(dialog.isVisible());
    }

    // An unbound rich edit swallows the Enter character too; its handler sees the key.
    void richEditReturn()
    {
        TvaqcxRichEdit edit;
        edit.setPlainText(QStringLiteral("Zeile"));
        edit.moveCursor(QTextCursor::End);
        int seen = 0;
        connect(edit.vaqSignals(), &VaqEditSignals::OnKeyDown, this, [&seen](int &k, Qt::KeyboardModifiers) { seen = k; });
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClick(&edit, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(seen, int(Qt::Key_Return));
        QCOMPARE(edit.toPlainText(), QStringLiteral("Zeile"));
        QVERIFY(!edit.vaqProperties()->MasterControl());
    }

    void richEditBinding()
    {
        QWidget form;
        TvaqcxRichEdit onForm(&form);
        QVERIFY(!onForm.vaqProperties()->MasterControl());
        auto *inCode = new TvaqcxRichEdit;
        QVERIFY(!inCode->vaqProperties()->MasterControl());
        inCode->setParent(&form);
        QCOMPARE(inCode->vaqProperties()->MasterControl(), inCode);
        QCOMPARE(inCode->vaqProperties()->EditStyleTyp(), estNone);
    }

    void focusColour()
    {
        Form form;
        auto *edit = form.add<TvaqcxTextEdit>();
        auto *combo = form.add<TvaqcxComboBox>();
        const QColor normal = edit->palette().color(QPalette::Base);
        QVERIFY(form.show());
        edit->setFocus();
        QCOMPARE(edit->palette().color(QPalette::Base), TvaqCustomVorLabelEditProperties::focusColor());
        combo->setFocus();
        QCOMPARE(edit->palette().color(QPalette::Base), normal);
        QCOMPARE(combo->palette().color(QPalette::Button), TvaqCustomVorLabelEditProperties::focusColor());
    }

    void upperCase()
    {
        TvaqcxTextEdit edit;
        edit.setUpperCase(true);
        QTest::keyClicks(&edit, QStringLiteral("lp-12x"));
        QCOMPARE(edit.text(), QStringLiteral("LP-12X"));
    }

    void diagnostics()
    {
        Form form;
        auto *edit = form.add<TvaqcxTextEdit>();
        edit->setObjectName(QStringLiteral("edtBenutzer"));
        QString shown;
        TvaqCustomVorLabelEditProperties::setDiagnosticsSink([&shown](const QString &text) { shown = text; });
        QTest::keyClick(edit, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(shown, QStringLiteral("Owner.ClassName:\r\nQWidget\r\n\r\nName:\r\nedtBenutzer\r\n\r\n"
                                       "ClassName:\r\nTvaqcxTextEdit"));
        shown.clear();
        edit->vaqProperties()->SetMasterControl(nullptr);
        QTest::keyClick(edit, Qt::Key_Space, Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(shown.isEmpty());
    }
};

VAQ_TEST_MAIN(TestEditHooks)
#include "tst_edithooks.moc"
