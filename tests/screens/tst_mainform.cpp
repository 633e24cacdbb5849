#include "VaqTestMain.h"

#include "FakeTarnView.h"
#include "VaqTestClientSetup.h"
#include "VaqTestServer.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "core/models/TvaqTarnDvwModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/framework/ActivityIndicator.h"
#include "screens/framework/TDimmerForm.h"
#include "screens/framework/TvaqTarnFehlerMeldungForm.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnHtmlLabel.h"
#include "screens/main/TFormMain.h"
#include "screens/main/TFormMainInput.h"
#include "screens/main/TStatusBleibendLabel.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxLabel.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using enum TTarnViewName;

namespace {

const QString cScan = QStringLiteral("4012345678901");

// Counts the key presses a widget itself receives.
class KeyCounter : public QObject
{
public:
    explicit KeyCounter(QWidget *AWidget) { AWidget->installEventFilter(this); }
    QList<int> keys;

protected:
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::KeyPress)
            keys << static_cast<QKeyEvent *>(AEvent)->key();
        return false;
    }
};

// The text a tool tip shows: Qt takes one that might be rich text as rich text.
QString toolTipAsShown(const QWidget *AWidget)
{
    const QString tip = AWidget->toolTip();
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// A fake view with a scan edit, a quantity edit and a button, as the input tests need them.
void withInputs(FakeTarnView *AView)
{
    auto *layout = new QVBoxLayout(AView->pBaseViewContainer);
    auto *scan = new QLineEdit(AView->pBaseViewContainer);
    scan->setObjectName(QStringLiteral("edtScan"));
    auto *menge = new QLineEdit(AView->pBaseViewContainer);
    menge->setObjectName(QStringLiteral("edtMenge"));
    auto *button = new QPushButton(QStringLiteral("Buchen"), AView->pBaseViewContainer);
    button->setObjectName(QStringLiteral("btnBuchen"));
    layout->addWidget(scan);
    layout->addWidget(menge);
    layout->addWidget(button);
}

// The main form on screen, active, with the fake views of the test.
struct Harness
{
    TFormMain form;

    Harness()
    {
        form.resize(1000, 700);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    TvaqTarnApplGui *appl() const { return GetTarnApplGui(); }
    FakeTarnView *view() const { return qobject_cast<FakeTarnView *>(form.ViewManager()->Currentview()); }
    // The view is current and its show has finished.
    bool showing(TTarnViewName AName) const
    {
        FakeTarnView *current = view();
        return current && current->ViewName() == AName && current->AfterShowFinishedCount > 0;
    }
    // From the initialization view straight on to AName.
    bool reach(TTarnViewName AName)
    {
        if (!QTest::qWaitFor([this] { return showing(fnInit); }))
            return false;
        if (AName == fnInit)
            return true;
        view()->DoFinish(AName, nullptr);
        return QTest::qWaitFor([this, AName] { return showing(AName); });
    }
    template<class T>
    T *child(const QString &AName) const
    {
        return view() ? view()->findChild<T *>(AName) : nullptr;
    }
    QLineEdit *edit(const QString &AName) const { return child<QLineEdit>(AName); }
    void busyStart() { appl()->AsyncCore()->NotifyAsyncWorkStart(); }
    void busyEnd() { appl()->AsyncCore()->NotifyAsyncWorkEnd(); }
    bool overlayShown() const { return form.FehlerMeldungsForm()->isVisible(); }
    // Typed on the keyboard: through the window to whatever has the focus ("\n" Enter, "\t" Tab,
    // "\b" Backspace).
    void type(const QString &AText)
    {
        for (const QChar c : AText) {
            if (c == u'\n')
                QTest::keyClick(form.windowHandle(), Qt::Key_Return);
            else if (c == u'\t')
                QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
            else if (c == u'\b')
                QTest::keyClick(form.windowHandle(), Qt::Key_Backspace);
            else
                QTest::keyClick(form.windowHandle(), c.toLatin1());
        }
    }
    void press(Qt::Key AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
    {
        QTest::keyClick(form.windowHandle(), AKey, AModifiers);
    }
    // Clicked with the mouse: through the window to whatever lies on top at that point.
    void click(QWidget *AWidget)
    {
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, AWidget->mapTo(&form, AWidget->rect().center()));
    }
};

} // namespace

class TestMainForm : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TGuiSystem> m_gui;
    vaqtest::TestServerFixture m_server;
    std::unique_ptr<vaqtest::ClientSetup> m_client;
    TvaqTarnViewRegistry m_savedRegistry;
    // What the initialization view saw when it was shown: the form on screen, its status text.
    bool m_formVisibleAtFirstShow = false;
    QString m_statusAtFirstShow;

private Q_SLOTS:
    void initTestCase()
    {
        m_gui = std::make_unique<TGuiSystem>();
        QVERIFY2(m_server.start(), qPrintable(m_server.server().errorString()));
        m_client = std::make_unique<vaqtest::ClientSetup>(m_server.iniPath());
        QVERIFY(m_client->ok());
        m_savedRegistry = TvaqTarnViewRegistry::Global();
        TvaqTarnViewRegistry &registry = TvaqTarnViewRegistry::Global();
        registry.RegisterView(fnInit, FakeTarnView::Class(QStringLiteral("init"), [this](FakeTarnView *AView) {
            AView->OnShow = [this](FakeTarnView *AShown) {
                auto *form = qobject_cast<TFormMain *>(AShown->window());
                m_formVisibleAtFirstShow = form && form->isVisible();
                m_statusAtFirstShow = form ? form->lblStatusText->text() : QString();
            };
        }));
        registry.RegisterView(fnLogin, FakeTarnView::Class(QStringLiteral("login"), withInputs));
        registry.RegisterView(fnHauptmenue, FakeTarnView::Class(QStringLiteral("menu"), withInputs));
        registry.RegisterView(fnBelegeUebersichtKommissionieren,
                              FakeTarnView::Class(QStringLiteral("overview"), [](FakeTarnView *AView) {
                                  withInputs(AView);
                                  AView->SubHeader = QStringLiteral("Bereich <Alle>\nAuftrag 4711");
                              }));
    }

    void cleanupTestCase()
    {
        TvaqTarnViewRegistry::Global() = m_savedRegistry;
        m_client.reset();
        m_gui.reset();
    }

    void cleanup()
    {
        m_server.server().clearFaults();
    }

    // Caption, the first status message, the first view only once the form is on screen, the
    // back action per view, the labels after a login.
    void startUp()
    {
        Harness h;
        QCOMPARE(h.form.windowTitle(), QStringLiteral("vaqTARN - Version 1.0.0.1")
                                           + (sizeof(void *) == 8 ? QStringLiteral(" 64-BIT") : QStringLiteral(" 32-BIT")));
        QTRY_VERIFY(h.showing(fnInit));
        QVERIFY(m_formVisibleAtFirstShow);
        QCOMPARE(m_statusAtFirstShow, QStringLiteral("Initialisiere vaqTarn "));
        QCOMPARE(h.form.objectName(), QStringLiteral("FormMain"));
        QVERIFY(!h.form.actZurueck->isEnabled());
        QVERIFY(!h.form.vaqButton1->isEnabled());
        QVERIFY(h.form.actEinstellungen->isEnabled());

        h.view()->DoFinish(fnLogin, nullptr);
        QTRY_VERIFY(h.showing(fnLogin));
        QVERIFY(!h.form.vaqButton1->isEnabled());
        QCOMPARE(h.form.HeaderContent1(), QStringLiteral("Login"));

        h.view()->DoFinish(fnHauptmenue, nullptr);
        QTRY_VERIFY(h.showing(fnHauptmenue));
        QVERIFY(h.form.vaqButton1->isEnabled());
        QVERIFY(!h.form.actEinstellungen->isEnabled());
        QVERIFY(h.form.lblUser->text().isEmpty());

        // Back in the menu shows the menu again.
        FakeTarnView *menu = h.view();
        h.click(h.form.vaqButton1);
        QTRY_COMPARE(menu->Shows.size(), 2);
        QVERIFY(menu->Shows.last().NavigationZurueck);

        h.appl()->UserInfo()->SetUserInfo({QStringLiteral("02"), 7, QStringLiteral("CHEF"), TUserLevel::ulStandard});
        QCOMPARE(h.form.lblUser->text(), QStringLiteral("User: CHEF"));
        QCOMPARE(h.form.lblMandant->text(), QStringLiteral("Mandant: 02"));
        QCOMPARE(toolTipAsShown(h.form.lblUser), QStringLiteral("User: CHEF"));

        // Names that look like markup are shown as written, in the labels and their tool tips.
        const QString name = QStringLiteral("<b>A&B</b>");
        h.appl()->UserInfo()->SetUserInfo({QStringLiteral("<u>02</u>"), 7, name, TUserLevel::ulStandard});
        QCOMPARE(h.form.lblUser->text(), QStringLiteral("User: ") + name);
        QCOMPARE(toolTipAsShown(h.form.lblUser), QStringLiteral("User: ") + name);
        QCOMPARE(toolTipAsShown(h.form.lblMandant), QStringLiteral("Mandant: <u>02</u>"));
    }

    // The main form's end frees the shared models the main menu made, and last the
    // application object.
    void destroyFreesTheSharedModels()
    {
        {
            Harness h;
            QVERIFY(h.reach(fnInit));
            QVERIFY(CreateTarnLagerModel(h.appl()));
            QVERIFY(CreateTarnDvwModel(h.appl()));
        }
        QVERIFY(!GetTarnLagerModel());
        QVERIFY(!GetTarnDvwModel());
        QVERIFY(!GetTarnApplGui());
    }

    // Two overlapping slow answers: dimmer and spinner until the second ends; taps and clicks
    // do nothing meanwhile, the focus stays, a scan typed meanwhile arrives whole.
    void overlappingSlowAnswers()
    {
        Harness h;
        QVERIFY(h.reach(fnHauptmenue));
        QLineEdit *scan = h.edit(QStringLiteral("edtScan"));
        auto *button = h.child<QPushButton>(QStringLiteral("btnBuchen"));
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        KeyCounter scanKeys(scan);
        scan->setFocus();
        QTRY_VERIFY(scan->hasFocus());

        m_server.server().addFault({ServerFault::Kind::None, QStringLiteral("GetConfig"), 700});
        TvaqTarnAppServerCore *core = h.appl()->AppServerCore();
        int answers = 0;
        const auto send = [&] {
            auto params = core->MakeDefaultCmdParams(QStringLiteral("GetConfig"));
            params.ParamList.Add(QStringLiteral("Application"), QStringLiteral("vaqTarn"));
            core->CmdAsync(params, [&answers](const auto &) { ++answers; });
        };
        send();
        QTest::qWait(300);
        send();
        QCOMPARE(h.form.AsyncWorkCount(), 2);
        QVERIFY(h.form.DimmerForm()->isVisible());
        QVERIFY(h.form.dxActivityIndicator1->isVisible() && h.form.dxActivityIndicator1->isActive());
        QVERIFY(!h.form.ImgStatus->isVisible());

        h.click(button);
        h.type(cScan);
        h.press(Qt::Key_Return);
        QCOMPARE(scan->text(), QString());
        QVERIFY(scan->hasFocus());

        QTRY_COMPARE(answers, 1);
        QCOMPARE(h.form.AsyncWorkCount(), 1);
        QVERIFY(h.form.DimmerForm()->isVisible());
        QVERIFY(h.form.dxActivityIndicator1->isActive());
        QCOMPARE(scan->text(), QString());

        QTRY_COMPARE(answers, 2);
        QTRY_COMPARE(scan->text(), cScan);
        QCOMPARE(scanKeys.keys.count(Qt::Key_Return), 1);
        QVERIFY(!h.form.DimmerForm()->isVisible());
        QVERIFY(!h.form.dxActivityIndicator1->isVisible());
        QVERIFY(h.form.ImgStatus->isVisible());
        QVERIFY(!h.form.lblStatusPanel1->isVisible());
        QCOMPARE(clicks, 0);
        h.click(button);
        QCOMPARE(clicks, 1);
    }

    // An end without a start leaves the count below zero; the next start shows the indicator
    // and the dimmer all the same.
    void unbalancedBusyEnd()
    {
        Harness h;
        QVERIFY(h.reach(fnInit));
        h.busyEnd();
        QCOMPARE(h.form.AsyncWorkCount(), -1);
        QVERIFY(!h.form.DimmerForm()->isVisible());
        h.busyStart();
        QCOMPARE(h.form.AsyncWorkCount(), 0);
        QVERIFY(h.form.DimmerForm()->isVisible());
        QVERIFY(h.form.dxActivityIndicator1->isActive());
        h.busyEnd();
        QVERIFY(!h.form.DimmerForm()->isVisible());
        QVERIFY(!h.form.dxActivityIndicator1->isVisible());
    }

    // What becomes of keys typed during a busy phase ("\n" Enter, "\t" Tab, "\b" Backspace), by what the
    // completion that ends it does. Enter in the scan edit moves on to the quantity, as a view
    // does; the warning is the status line after the keys were handed on (and after "OK").
    void heldKeys_data()
    {
        QTest::addColumn<QString>("before"); // in the scan edit before the busy phase
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("completion");
        QTest::addColumn<QString>("scanText");
        QTest::addColumn<QString>("mengeText");
        QTest::addColumn<int>("enters"); // Enter presses the scan edit saw
        QTest::addColumn<QString>("warning");

        const QString fokus = QStringLiteral("das Feld, in das sie getippt wurden, hat den Fokus nicht mehr");
        QTest::newRow("nothing: the scan arrives whole") << "" << cScan << "" << cScan << "" << 0 << "";
        QTest::newRow("Enter moves the focus: the rest follows it") << "" << "12\n34" << "" << "12" << "34" << 1 << "";
        QTest::newRow("Tab moves the focus: the rest follows it") << "" << "12\t34" << "" << "12" << "34" << 0 << "";
        QTest::newRow("the answer focuses the quantity: dropped")
            << "" << "12\n34" << "focus" << "" << "" << 0 << "5 Tasten verworfen: " + fokus;
        QTest::newRow("a new phase begins: held until it ends") << "" << cScan << "phase" << cScan << "" << 0 << "";
        QTest::newRow("an error: dropped, reported after OK")
            << "" << "12\n34" << "error" << "" << "" << 0 << "5 Tasten verworfen: eine Fehlermeldung wurde gezeigt";
        QTest::newRow("a second Enter into the field the answer emptied does nothing")
            << "4711" << "\n" << "clear" << "" << "" << 0 << "";
        QTest::newRow("an Enter into a field that was empty is handed on") << "" << "\n" << "clear" << "" << "" << 1 << "";
        QTest::newRow("text typed into the field the answer emptied, then Enter: handed on")
            << "4711" << "12\n" << "clear" << "12" << "" << 1 << "";
        QTest::newRow("a second Enter after text typed into the emptied field and erased: handed on")
            << "4711" << "\n12\b\b\n" << "clear" << "" << "" << 1 << "";
        QTest::newRow("text typed before the busy phase, then Enter: handed on")
            << "4711" << "\n" << "" << "4711" << "" << 1 << "";
    }

    void heldKeys()
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, completion);
        QFETCH(QString, scanText);
        QFETCH(QString, mengeText);
        QFETCH(int, enters);
        QFETCH(QString, warning);

        Harness h;
        QVERIFY(h.reach(fnHauptmenue));
        QLineEdit *scan = h.edit(QStringLiteral("edtScan"));
        QLineEdit *menge = h.edit(QStringLiteral("edtMenge"));
        int scanEnters = 0;
        connect(scan, &QLineEdit::returnPressed, menge, [&] {
            ++scanEnters;
            menge->setFocus();
        });
        scan->setText(before);
        scan->setFocus();
        QTRY_VERIFY(scan->hasFocus());

        h.busyStart();
        h.type(keys);
        QVERIFY(h.form.Input()->HeldCount() >= 2 * keys.size());
        h.busyEnd();
        // The completion runs after the busy end, before the held keys are handed on.
        if (completion == u"focus")
            menge->setFocus();
        else if (completion == u"phase")
            h.busyStart();
        else if (completion == u"error")
            h.appl()->LogCore()->LogFehler(QStringLiteral("Fehler"), QString());
        else if (completion == u"clear")
            scan->clear();

        QTest::qWait(50);
        if (completion == u"phase") {
            QCOMPARE(scan->text(), QString());
            h.busyEnd();
        }
        QTRY_COMPARE(h.form.Input()->HeldCount(), 0);
        QTest::qWait(20);
        if (completion == u"error")
            h.click(h.form.FehlerMeldungsForm()->btnOk);
        QCOMPARE(scan->text(), scanText);
        QCOMPARE(menge->text(), mengeText);
        QCOMPARE(scanEnters, enters);
        // The report is a lasting text: a status message after it does not hide it.
        h.appl()->LogCore()->LogInfo(QStringLiteral("Lade Belege"), QString());
        QTest::qWait(20);
        if (warning.isEmpty()) {
            QCOMPARE(h.form.BleibendeTexte(), QStringList());
        } else {
            QCOMPARE(h.form.BleibendeTexte(), QStringList{warning});
            QVERIFY(h.form.lblStatusBleibend->isVisible());
            QCOMPARE(h.form.lblStatusBleibend->text(), warning);
        }
    }

    // With "ScannModus" on, a scanner's keys typed while a button or a check box has the focus
    // go to the scan field, the first key included, replacing its selected text, and the view's
    // key handler sees each once, also when they were held during a busy phase. Another text
    // field keeps them, Space stays with the button, and without "ScannModus" nothing moves.
    void scanKeys_data()
    {
        QTest::addColumn<QString>("fokus");
        QTest::addColumn<bool>("scannModus");
        QTest::addColumn<bool>("arbeit");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("scanText"); // "alt" before
        QTest::addColumn<QString>("mengeText");
        QTest::addColumn<QString>("fokusDanach");
        QTest::addColumn<int>("enters");       // Enter presses the scan edit saw
        QTest::addColumn<int>("clicks");       // of the button

        QTest::newRow("a button: to the scan field") << "btnBuchen" << true << false << "4711\n" << "4711" << ""
                                                     << "edtScan" << 1 << 0;
        QTest::newRow("a check box: to the scan field") << "cbPruefen" << true << false << "4711\n" << "4711" << ""
                                                        << "edtScan" << 1 << 0;
        QTest::newRow("held during a busy phase: moved once") << "btnBuchen" << true << true << "4711\n" << "4711"
                                                              << "" << "edtScan" << 1 << 0;
        QTest::newRow("another text field keeps them") << "edtMenge" << true << false << "4711" << "alt" << "4711"
                                                       << "edtMenge" << 0 << 0;
        QTest::newRow("Space stays with the button") << "btnBuchen" << true << false << " " << "alt" << ""
                                                     << "btnBuchen" << 0 << 1;
        QTest::newRow("without ScannModus nothing moves") << "btnBuchen" << false << false << "4711\n" << "alt"
                                                          << "" << "btnBuchen" << 0 << 0;
    }
    void scanKeys()
    {
        QFETCH(QString, fokus);
        QFETCH(bool, scannModus);
        QFETCH(bool, arbeit);
        QFETCH(QString, keys);

        Harness h;
        QVERIFY(h.reach(fnHauptmenue));
        auto *check = new QCheckBox(QStringLiteral("Prüfen"), h.view()->pBaseViewContainer);
        check->setObjectName(QStringLiteral("cbPruefen"));
        h.view()->pBaseViewContainer->layout()->addWidget(check);
        QLineEdit *scan = h.edit(QStringLiteral("edtScan"));
        QLineEdit *menge = h.edit(QStringLiteral("edtMenge"));
        auto *button = h.child<QPushButton>(QStringLiteral("btnBuchen"));
        scan->setText(QStringLiteral("alt"));
        int enters = 0;
        connect(scan, &QLineEdit::returnPressed, scan, [&] { ++enters; });
        int clicks = 0;
        connect(button, &QPushButton::clicked, button, [&] { ++clicks; });
        QList<int> viewKeys;
        h.view()->OnKeyDown = [&viewKeys](int &AKey, Qt::KeyboardModifiers) { viewKeys << AKey; };
        h.form.Input()->OnScanField = [&] { return TFormMainInput::TScanField{scan, scannModus}; };
        h.form.Input()->OnFocusScanField = [scan] {
            scan->setFocus();
            scan->selectAll();
        };
        QWidget *start = h.child<QWidget>(fokus);
        start->setFocus();
        QTRY_VERIFY(start->hasFocus());

        if (arbeit)
            h.busyStart();
        h.type(keys);
        if (arbeit) {
            QCOMPARE(scan->text(), QStringLiteral("alt"));
            h.busyEnd();
            QTRY_COMPARE(h.form.Input()->HeldCount(), 0);
        }
        QTest::qWait(20);
        QTEST(scan->text(), "scanText");
        QTEST(menge->text(), "mengeText");
        QTEST(QApplication::focusWidget()->objectName(), "fokusDanach");
        QTEST(enters, "enters");
        QTEST(clicks, "clicks");
        QList<int> typed;
        for (const QChar c : keys)
            typed << (c == u'\n' ? int(Qt::Key_Return) : int(c.toUpper().unicode()));
        QCOMPARE(viewKeys, typed);
        QCOMPARE(h.form.BleibendeTexte(), QStringList());
    }

    // A lasting text stays through later status messages, a later one is added below it, and
    // the user's next key or tap takes them away; keys handed on after a busy phase are no
    // new input, and a lasting text that a key itself brings stays.
    void lastingTexts()
    {
        Harness h;
        QVERIFY(h.reach(fnHauptmenue));
        QLineEdit *scan = h.edit(QStringLiteral("edtScan"));
        scan->setFocus();
        QTRY_VERIFY(scan->hasFocus());
        TvaqTarnLogCore *log = h.appl()->LogCore();
        const QStringList erste{QStringLiteral("Buchung wurde doch ausgeführt Menge 5")};

        log->LogInfoBleibend(QStringLiteral("Buchung wurde doch ausgeführt"), QStringLiteral("Menge 5"));
        log->LogInfo(QStringLiteral("Lade Belege"), QString());
        log->LogWarnung(QStringLiteral("Keine Bestände"), QString());
        QTest::qWait(20);
        QCOMPARE(h.form.BleibendeTexte(), erste);
        QVERIFY(h.form.lblStatusBleibend->isVisible());
        QCOMPARE(h.form.lblStatusText->text(), QStringLiteral("Keine Bestände "));
        QVERIFY(h.form.lblStatusText->isVisible() && h.form.lblStatusText->width() > 0);

        log->LogInfoBleibend(QStringLiteral("3 Tasten verworfen:"), QStringLiteral("Grund"));
        QCOMPARE(h.form.BleibendeTexte(), erste + QStringList{QStringLiteral("3 Tasten verworfen: Grund")});
        QTRY_COMPARE(h.form.lblStatusBleibend->text(),
                     QStringLiteral("3 Tasten verworfen: Grund   |   Buchung wurde doch ausgeführt Menge 5"));

        h.type(QStringLiteral("1"));
        QTRY_COMPARE(h.form.BleibendeTexte(), QStringList());
        QVERIFY(!h.form.lblStatusBleibend->isVisible());

        // A tap.
        log->LogInfoBleibend(QStringLiteral("Zwei"), QString());
        h.click(h.child<QPushButton>(QStringLiteral("btnBuchen")));
        QTRY_COMPARE(h.form.BleibendeTexte(), QStringList());
        scan->setFocus();
        QTRY_VERIFY(scan->hasFocus());

        // Keys typed during a busy phase and handed on after the completion that brought the text.
        h.busyStart();
        h.type(QStringLiteral("12"));
        h.busyEnd();
        log->LogInfoBleibend(QStringLiteral("Umbuchung wurde doch ausgeführt"), QString());
        QTRY_COMPARE(h.form.Input()->HeldCount(), 0);
        QTest::qWait(20);
        QCOMPARE(scan->text(), QStringLiteral("112"));
        QCOMPARE(h.form.BleibendeTexte(), QStringList{QStringLiteral("Umbuchung wurde doch ausgeführt")});

        // The key that brings a new one: the old goes, the new stays.
        connect(scan, &QLineEdit::returnPressed, this,
                [log] { log->LogInfoBleibend(QStringLiteral("Neu"), QString()); });
        h.press(Qt::Key_Return);
        QTest::qWait(20);
        QCOMPARE(h.form.BleibendeTexte(), QStringList{QStringLiteral("Neu")});
    }

    // The line of lasting texts in a given width (a character each): the newest first, as many
    // whole as fit, then the count of the others; a newest too long alone is cut with a mark
    // and keeps the count.
    void lastingTextsLine_data()
    {
        QTest::addColumn<QStringList>("texte"); // oldest first
        QTest::addColumn<int>("breite");
        QTest::addColumn<QString>("zeile");

        QTest::newRow("none") << QStringList{} << 50 << "";
        const QStringList drei{"Erste Meldung", "Zweite", "Dritte"};
        QTest::newRow("all fit") << drei << 39 << "Dritte   |   Zweite   |   Erste Meldung";
        QTest::newRow("two fit with the count") << drei << 38 << "Dritte   |   Zweite   (+1 weitere)";
        QTest::newRow("newest only with the count") << drei << 33 << "Dritte   (+2 weitere)";
        QTest::newRow("newest cut, count kept")
            << QStringList{"A1", "Neueste Meldung"} << 20 << QStringLiteral("Neue\u2026   (+1 weitere)");
        QTest::newRow("line breaks become spaces") << QStringList{"Beleg\nAB24\r\n1"} << 50 << "Beleg AB24 1";
    }
    void lastingTextsLine()
    {
        QFETCH(QStringList, texte);
        QFETCH(int, breite);
        QFETCH(QString, zeile);
        QCOMPARE(TStatusBleibendLabel::Zeile(texte, breite, [](const QString &AText) { return int(AText.size()); }),
                 zeile);
    }

    // While the error overlay shows: keys and clicks reach no view, the actions are suspended
    // (the back button keeps its look but does nothing), and an enabling meanwhile applies
    // after "OK".
    void errorOverlaySuspends()
    {
        Harness h;
        QVERIFY(h.reach(fnHauptmenue));
        QLineEdit *scan = h.edit(QStringLiteral("edtScan"));
        scan->setFocus();
        QTRY_VERIFY(scan->hasFocus());
        FakeTarnView *menu = h.view();

        h.appl()->LogCore()->LogFehler(QStringLiteral("vaqAppServer Connect"), QStringLiteral("Keine Verbindung"));
        QVERIFY(h.overlayShown());
        QVERIFY(h.form.ActionsSuspended());
        h.type(cScan);
        auto *button = h.child<QPushButton>(QStringLiteral("btnBuchen"));
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        h.click(button);
        QTest::mouseClick(button, Qt::LeftButton); // sent to the button itself
        QCOMPARE(clicks, 0);
        QCOMPARE(scan->text(), QString());
        QVERIFY(h.form.actZurueck->isEnabled());
        h.click(h.form.vaqButton1);
        QTest::qWait(50);
        QCOMPARE(menu->Shows.size(), 1);

        menu->DoFinish(fnLogin, nullptr); // a view may still navigate by itself
        QTRY_VERIFY(h.showing(fnLogin));
        QVERIFY(h.form.actZurueck->isEnabled());

        h.click(h.form.FehlerMeldungsForm()->btnOk);
        QVERIFY(!h.overlayShown());
        QVERIFY(!h.form.ActionsSuspended());
        QVERIFY(!h.form.actZurueck->isEnabled());
        QVERIFY(h.form.actEinstellungen->isEnabled());
    }

    // Each status message in turn; what the status line, its icon and the overlay show after
    // the last one.
    void statusMessages_data()
    {
        QTest::addColumn<QStringList>("messages"); // "I|short|long", "W|..", "E|.."
        QTest::addColumn<QString>("statusText");
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("overlay"); // empty: hidden

        QTest::newRow("info") << QStringList{"I|Lade Belege|"} << "Lade Belege " << 2 << "";
        QTest::newRow("warning") << QStringList{"W|Keine Bestände|LZR 12"} << "Keine Bestände LZR 12" << 9 << "";
        QTest::newRow("error") << QStringList{"E|vaqAppServer Connect|Keine Verbindung"}
                               << "vaqAppServer Connect Keine Verbindung" << 10
                               << "vaqAppServer Connect \r\n Keine Verbindung";
        QTest::newRow("a warning after an error keeps the overlay")
            << QStringList{"E|Fehler 1|lang", "W|Hinweis|"} << "Hinweis " << 9 << "Fehler 1 \r\n lang";
        QTest::newRow("a second error replaces the text")
            << QStringList{"E|Fehler 1|", "E|Fehler 2|zwei"} << "Fehler 2 zwei" << 10 << "Fehler 2 \r\n zwei";
        QTest::newRow("two empty texts blank the status line")
            << QStringList{"W|Hinweis|lang", "I||"} << " " << 2 << "";
        QTest::newRow("markup stays text") << QStringList{"I|<b>fett</b>|"} << "<b>fett</b> " << 2 << "";
    }

    void statusMessages()
    {
        QFETCH(QStringList, messages);
        QFETCH(QString, statusText);
        QFETCH(int, image);
        QFETCH(QString, overlay);

        Harness h;
        QVERIFY(h.reach(fnInit));
        for (const QString &message : messages) {
            const QStringList parts = message.split(QLatin1Char('|'));
            TvaqTarnLogCore *log = h.appl()->LogCore();
            if (parts[0] == u"I")
                log->LogInfo(parts[1], parts[2]);
            else if (parts[0] == u"W")
                log->LogWarnung(parts[1], parts[2]);
            else
                log->LogFehler(parts[1], parts[2]);
        }
        QCOMPARE(h.form.lblStatusText->text(), statusText);
        QCOMPARE(h.form.lblStatusText->textFormat(), Qt::PlainText);
        QCOMPARE(h.form.ImgStatus->property("Tag").toInt(), image);
        QCOMPARE(h.overlayShown(), !overlay.isEmpty());
        if (!overlay.isEmpty())
            QCOMPARE(h.form.FehlerMeldungsForm()->lblMeldungstext->text(), overlay);
    }

    void headerHtml_data()
    {
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text2");
        QTest::addColumn<QString>("html");

        QTest::newRow("two lines") << "Kommissionieren" << "Bereich 1" << "<p><b>Kommissionieren</b><br>Bereich 1<br>";
        QTest::newRow("markup as text") << "<i>A&B</i>" << "<b>x</b>"
                                        << "<p><b>&lt;i&gt;A&amp;B&lt;/i&gt;</b><br>&lt;b&gt;x&lt;/b&gt;<br>";
        QTest::newRow("a line break is a second line") << "Detail" << "Artikel 1\nLager <2>"
                                                       << "<p><b>Detail</b><br>Artikel 1<br>Lager &lt;2&gt;<br>";
        QTest::newRow("CR LF") << "Detail" << "a\r\nb" << "<p><b>Detail</b><br>a<br>b<br>";
        QTest::newRow("empty") << "" << "" << "<p><b></b><br><br>";
    }

    void headerHtml()
    {
        QFETCH(QString, text1);
        QFETCH(QString, text2);
        QFETCH(QString, html);
        QCOMPARE(TFormMain::HeaderHtml(text1, text2), html);
    }

    // The header follows the view: its caption, its sub-header when its show has finished,
    // sub-header changes keep the first line; a view left meanwhile writes nothing.
    void headerFollowsTheView()
    {
        Harness h;
        QVERIFY(h.reach(fnHauptmenue));
        FakeTarnView *menu = h.view();
        menu->DoFinish(fnBelegeUebersichtKommissionieren, nullptr);
        QTRY_VERIFY(h.showing(fnBelegeUebersichtKommissionieren));
        QCOMPARE(h.form.htHeader->html(),
                 TFormMain::HeaderHtml(QStringLiteral("Kommissionieren"), QStringLiteral("Bereich <Alle>\nAuftrag 4711")));
        QVERIFY(h.form.htHeader->text().contains(QStringLiteral("Bereich &lt;Alle&gt;<br>Auftrag 4711")));

        FakeTarnView *overview = h.view();
        overview->SetMainSubHeaderText(QStringLiteral("Auftrag 4712"));
        QCOMPARE(h.form.HeaderContent1(), QStringLiteral("Kommissionieren"));
        QCOMPARE(h.form.HeaderContent2(), QStringLiteral("Auftrag 4712"));

        overview->DoFinishBack();
        QTRY_VERIFY(h.view() == menu && menu->AfterShowFinishedCount == 2);
        overview->SetMainSubHeaderText(QStringLiteral("zu spät"));
        QCOMPARE(h.form.HeaderContent1(), QStringLiteral("Hauptmenü"));
        QCOMPARE(h.form.HeaderContent2(), QString());
    }

    // Ctrl+E reaches the view's key handler and then the focused control, once each; a key the
    // view takes stops there.
    void keyPreview()
    {
        Harness h;
        QVERIFY(h.reach(fnHauptmenue));
        QLineEdit *scan = h.edit(QStringLiteral("edtScan"));
        scan->setFocus();
        QTRY_VERIFY(scan->hasFocus());
        KeyCounter control(scan);
        QList<int> viewKeys;
        h.view()->OnKeyDown = [&viewKeys](int &AKey, Qt::KeyboardModifiers AShift) {
            viewKeys << AKey;
            if (AKey == Qt::Key_F5 && AShift == Qt::NoModifier)
                AKey = 0;
        };

        // (The modifier key itself comes first, as on a keyboard.)
        h.press(Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(viewKeys, QList<int>({Qt::Key_Control, Qt::Key_E}));
        QCOMPARE(control.keys, QList<int>({Qt::Key_Control, Qt::Key_E}));

        h.press(Qt::Key_F5);
        QCOMPARE(viewKeys.last(), int(Qt::Key_F5));
        QCOMPARE(control.keys, QList<int>({Qt::Key_Control, Qt::Key_E}));
    }
};

VAQ_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
