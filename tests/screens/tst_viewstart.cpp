/*
 * Runs the real start-up views against a test server and checks what the user sees and which
 * requests arrive. Each test builds a ScreenHarness, has the manager show the initialisation view,
 * and types or taps as a user would. It then compares the server's request log, the recorded
 * status and error texts in seq, and the widgets. Server and GUI object are shared by the whole
 * class, so faults and requests are cleared before each test, and a fault must be added before the
 * action it is meant to hit.
 */
#include "VaqTestMain.h"

#include "FakeTarnView.h"
#include "VaqTestScreens.h"
#include "VaqTestServer.h"
#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/views/TViewHautpmenue.h"
#include "screens/views/TViewInitialisierung.h"
#include "screens/views/TViewLogin.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxLabel.h"
#include "toolkit/edit/TvaqcxTextEdit.h"

#include <QPlainTextEdit>
#include <QToolButton>

using enum TTarnViewName;
using vaqtest::ScreenHarness;

namespace {

// Returns the first parameter of that name. A missing one gives a null string, which compares
// equal to an empty one, so a comparison with an empty text would not notice that the parameter is
// absent.
QString param(const LoggedRequest &ARequest, const QString &AName)
{
    for (const auto &[name, value] : ARequest.params.list)
        if (name == AName)
            return value;
    return QString();
}

} // namespace

// Start-up from the ini's server through the initialisation and login views to the menu.
class TestViewStart : public QObject
{
    Q_OBJECT
private:
    vaqtest::TestServerFixture m_fixture;
    // Held by pointer so that it is created after the server has started and destroyed before the
    // server functions are finalized.
    std::unique_ptr<TGuiSystem> m_gui;

    TestAppServer &server() { return m_fixture.server(); }
    // An empty address means the test server. Key and certificate come from the fixture in either
    // case.
    std::unique_ptr<ScreenHarness> harness(const QUrl &AUrl = QUrl())
    {
        return std::make_unique<ScreenHarness>(AUrl.isEmpty() ? m_fixture.url() : AUrl, m_fixture.key(),
                                               server().certificatePath());
    }
    // Started and through to the login view, with an empty request log.
    std::unique_ptr<ScreenHarness> atLogin()
    {
        // Returns null when the login view is not reached, so callers check the result before
        // using it. The requests and status texts of the start are dropped, but the list of
        // finished shows is kept: the login already counts as shown once.
        auto h = harness();
        h->manager->ShowInitView();
        if (!h->waitFinished(fnLogin))
            return nullptr;
        server().clearRequests();
        h->seq.clear();
        return h;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(server().errorString()));
        // The certificate path comes from the running server, and it has to be set before the
        // first request is made.
        AppServerTransport::setCaFile(server().certificatePath());
        m_gui = std::make_unique<TGuiSystem>();
    }

    void cleanupTestCase()
    {
        m_gui.reset();
        TvaqAppServerFunctions::Finalize();
    }

    void init()
    {
        // Runs before every test function and every data row, so a fault left by one row cannot
        // reach the next.
        server().clearFaults();
        server().clearRequests();
    }

    // Typed as a scanner would (keys ending in Enter): configuration and field definitions
    // without automatic mode, the login with "AUTO" and the name in capitals, then the whole
    // master-data chain, each once and in order; the menu finishes its show after the chain.
    void wholePath()
    {
        auto h = harness();
        // Stays -1 if the menu never reports, which the later comparison with the request count
        // would reveal.
        qsizetype requestsAtMenuFinished = -1;
        // Replaces the harness's callback, so it has to fill the list of finished shows itself. In
        // addition it notes how many requests had arrived when the menu reported.
        h->manager->OnDoViewShowFinished = [&](TvaqTarnBaseView *AView) {
            h->finished << AView->ViewName();
            if (AView->ViewName() == fnHauptmenue)
                requestsAtMenuFinished = server().requests().size();
        };
        h->manager->ShowInitView();
        QVERIFY(h->waitFinished(fnLogin));
        auto *login = h->current<TViewLogin>();
        QCOMPARE(QApplication::focusWidget(), login->edtUser);
        vaqtest::typeIntoFocus(QStringLiteral("lager1"));
        // Enter in the user name moves on to the password; Enter in the password starts the login.
        vaqtest::keyIntoFocus(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), login->edtPw);
        vaqtest::typeIntoFocus(QStringLiteral("lager1"));
        vaqtest::keyIntoFocus(Qt::Key_Return);
        QVERIFY(h->waitFinished(fnHauptmenue));

        // GetDataInfos is expected twice in a row.
        const QStringList chain{"GetLagerPlaetzeList", "GetLagerOrteList", "GetDataInfos", "GetDataInfos",
                                "GetArtikelInfos"};
        QCOMPARE(vaqtest::commandNames(server()), QStringList({"GetConfig", "GetTabdefDaten", "LoginAppServer"}) + chain);
        const QList<LoggedRequest> requests = server().requests();
        // Three requests up to the login and five of the chain make 8. A menu that reported before
        // the chain was through would have noted a smaller number.
        QCOMPARE(requestsAtMenuFinished, requests.size());
        for (qsizetype i = 0; i < requests.size(); ++i) {
            // Indexes 0 and 1 are GetConfig and GetTabdefDaten, sent without a mode; from the
            // login at index 2 on, each carries AUTO.
            QCOMPARE(requests[i].mode, i < 2 ? QString() : QStringLiteral("AUTO"));
            QCOMPARE(requests[i].errorCode, QString());
        }
        QCOMPARE(param(requests[2], QStringLiteral("User")), QStringLiteral("LAGER1"));
        QCOMPARE(h->finished, (QList<TTarnViewName>{fnInit, fnLogin, fnHauptmenue}));
        QVERIFY(!h->current<TViewHautpmenue>()->pMandant->isVisible());
        QCOMPARE(h->seq.first(), QStringLiteral("I:Connecting to %1|").arg(m_fixture.url().toString()));
    }

    // The status line is blanked on the way to the login view, also when the field definitions
    // could not be loaded.
    void fieldDefinitionsFailureStillLogsIn()
    {
        // Hits the field definitions alone; the configuration before them still loads.
        server().addFault({ServerFault::Kind::ErrorEnvelope, QStringLiteral("GetTabdefDaten")});
        auto h = harness();
        h->manager->ShowInitView();
        QVERIFY(h->waitFinished(fnLogin));
        QCOMPARE(vaqtest::commandNames(server()), QStringList({"GetConfig", "GetTabdefDaten"}));
        // Entries have the form kind, colon, text, bar and a second text. This one is an
        // information with both texts empty, the blanked status line.
        QCOMPARE(h->seq.last(), QStringLiteral("I:|"));
    }

    void connectFailure_data()
    {
        // An int rather than the enum, so that -1 can stand for the case without a server.
        QTest::addColumn<int>("fault"); // ServerFault::Kind, or -1: no server at all
        QTest::newRow("error answer") << int(ServerFault::Kind::ErrorEnvelope);
        QTest::newRow("HTTP 503") << int(ServerFault::Kind::HttpError);
        QTest::newRow("connection dropped") << int(ServerFault::Kind::DropConnection);
        QTest::newRow("no server") << -1;
    }

    // A failed configuration load shows the error with the retry; a double tap on the retry
    // runs the sequence once, with the retry hidden while it connects.
    void connectFailure()
    {
        QFETCH(int, fault);
        // The row without a server connects to a closed port, so no fault is needed there.
        const QUrl url = fault < 0 ? vaqtest::closedPortUrl() : m_fixture.url();
        if (fault >= 0)
            server().addFault({ServerFault::Kind(fault), QStringLiteral("GetConfig"), 0, QStringLiteral("X99"),
                               QStringLiteral("Testfehler"), 503});
        auto h = harness(url);
        h->manager->ShowInitView();
        QVERIFY(h->waitFinished(fnInit));
        auto *init = h->current<TViewInitialisierung>();
        const QString memo = QStringLiteral("Error while connecting to ") + url.toString();
        QCOMPARE(init->MemoInfo->toPlainText(), memo);
        QVERIFY(h->seq.contains(QStringLiteral("E:vaqAppServer Connect|") + memo));
        QVERIFY(init->btnReload->isVisible());
        // Without a server there is no request log to compare and nothing a retry could reach.
        if (fault < 0)
            return;
        // Qt's transport sends a request again over a new connection when one is dropped.
        const QStringList sent = vaqtest::commandNames(server());
        QVERIFY(!sent.isEmpty());
        // The number of attempts may vary, so the check is that filtering for GetConfig removes
        // nothing: no other command was sent.
        QCOMPARE(sent.filter(QStringLiteral("GetConfig")), sent);

        server().clearFaults();
        server().clearRequests();
        // Kind None lets the request succeed but delays the answer, so that the connecting state
        // lasts long enough to be checked.
        server().addFault({ServerFault::Kind::None, QStringLiteral("GetConfig"), 300});
        vaqtest::tap(init->btnReload);
        vaqtest::tap(init->btnReload);
        QTRY_VERIFY(init->MemoInfo->toPlainText().startsWith(QStringLiteral("Connecting to ")));
        QVERIFY(!init->btnReload->isVisible());
        QVERIFY(h->waitFinished(fnLogin));
        // Two runs of the sequence would leave four commands in the log instead of two.
        QCOMPARE(vaqtest::commandNames(server()), QStringList({"GetConfig", "GetTabdefDaten"}));
    }

    void loginInputs_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("byTap"); // "Anmelden" tapped instead of Enter in the password
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("status");
        const QString missing = QStringLiteral("Status: Bitte Benutzername und Passwort eingeben");
        const QString refused = QStringLiteral("Status: Benutzer oder Passwort falsch");
        QTest::newRow("nothing") << "" << "" << false << false << missing;
        QTest::newRow("no password") << "lager1" << "" << false << false << missing;
        QTest::newRow("no user, tapped") << "" << "lager1" << true << false << missing;
        // A single blank counts as input, so it must be sent and refused by the server, not caught
        // by the check for missing fields.
        QTest::newRow("blank user is sent untrimmed") << " " << "x" << false << true << refused;
        QTest::newRow("wrong password") << "lager1" << "falsch" << false << true << refused;
        // Differs from the password that slowLoginSendsOnce logs in with just by its capital C, so
        // the password must go out as typed, unlike the user name.
        QTest::newRow("wrong password, tapped") << "chef" << "Chef123" << true << true << refused;
    }

    // Only complete input reaches the server; a refusal shows the server's text, keeps the
    // password and puts the focus back on the user name.
    void loginInputs()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, byTap);
        QFETCH(bool, sent);
        QFETCH(QString, status);
        auto h = atLogin();
        QVERIFY(h);
        auto *login = h->current<TViewLogin>();
        vaqtest::typeIntoFocus(user);
        // Moves to the password even when the user name is empty; the check for missing input
        // comes with the login itself.
        vaqtest::keyIntoFocus(Qt::Key_Return);
        vaqtest::typeIntoFocus(password);
        if (byTap)
            vaqtest::tap(login->btnLogin);
        else
            vaqtest::keyIntoFocus(Qt::Key_Return);
        QTRY_COMPARE(login->lblStatus->text(), status);
        // The text can come from the server, so it must be shown literally and not read as markup.
        QCOMPARE(login->lblStatus->textFormat(), Qt::PlainText);
        const QList<LoggedRequest> requests = server().requests(QStringLiteral("LoginAppServer"));
        QCOMPARE(requests.size(), sent ? 1 : 0);
        if (sent)
            QCOMPARE(param(requests[0], QStringLiteral("User")), user.toUpper());
        // The password stays as typed and is masked with one asterisk per character.
        QCOMPARE(login->edtPw->text(), password);
        QCOMPARE(login->edtPw->displayText(), QString(password.size(), QLatin1Char('*')));
        QCOMPARE(QApplication::focusWidget(), login->edtUser);
        // After a refusal the login must be possible again, so the action may not stay switched
        // off.
        QVERIFY(login->actLogin->isEnabled());
        QCOMPARE(h->manager->Currentview(), login);
    }

    // "Anmelden" is off while the login runs: a second Enter sends nothing.
    void slowLoginSendsOnce()
    {
        auto h = atLogin();
        QVERIFY(h);
        auto *login = h->current<TViewLogin>();
        // Added after the login view is up. The delayed answer keeps the login running while the
        // second Enter is typed.
        server().addFault({ServerFault::Kind::None, QStringLiteral("LoginAppServer"), 800});
        vaqtest::typeIntoFocus(QStringLiteral("chef"));
        vaqtest::keyIntoFocus(Qt::Key_Return);
        vaqtest::typeIntoFocus(QStringLiteral("chef123"));
        vaqtest::keyIntoFocus(Qt::Key_Return);
        // Checked without waiting: the button must be off as soon as the Enter was handled, or the
        // next one could slip through.
        QVERIFY(!login->btnLogin->isEnabled());
        vaqtest::keyIntoFocus(Qt::Key_Return);
        QVERIFY(h->waitFinished(fnHauptmenue));
        QCOMPARE(server().requests(QStringLiteral("LoginAppServer")).size(), 1);
    }

    // The eye in the password edit shows the password while it is on.
    void passwordReveal()
    {
        auto h = atLogin();
        QVERIFY(h);
        auto *login = h->current<TViewLogin>();
        login->edtPw->setFocus();
        vaqtest::typeIntoFocus(QStringLiteral("geheim"));
        const QList<QToolButton *> buttons = login->edtPw->findChildren<QToolButton *>();
        // The eye is found by its type, so the edit must hold a single tool button; a second one
        // would make the choice ambiguous.
        QCOMPARE(buttons.size(), 1);
        vaqtest::tap(buttons[0]);
        QCOMPARE(login->edtPw->displayText(), QStringLiteral("geheim"));
        vaqtest::tap(buttons[0]);
        QCOMPARE(login->edtPw->displayText(), QStringLiteral("******"));
        // Tapping the eye must not take the focus away, so that typing can go on.
        QCOMPARE(QApplication::focusWidget(), login->edtPw);
    }

    // Every show empties password and status and starts at the user name.
    void showResetsPasswordAndStatus()
    {
        auto h = atLogin();
        QVERIFY(h);
        auto *login = h->current<TViewLogin>();
        vaqtest::typeIntoFocus(QStringLiteral("lager1"));
        vaqtest::keyIntoFocus(Qt::Key_Return);
        vaqtest::typeIntoFocus(QStringLiteral("x"));
        // A wrong password fills the status line, which gives the next show something to clear.
        vaqtest::keyIntoFocus(Qt::Key_Return);
        QTRY_VERIFY(!login->lblStatus->text().isEmpty());
        // The refusal has already put the focus on the user name. Moving it away makes sure that
        // the final focus check tests the new show.
        login->edtPw->setFocus();
        h->manager->ShowView(fnLogin, false, nullptr);
        // Waits for the second finished show of the login, as the first one was counted in
        // atLogin().
        QVERIFY(h->waitFinished(fnLogin, 2));
        QCOMPARE(login->edtPw->text(), QString());
        QCOMPARE(login->lblStatus->text(), QString());
        // The user name survives the new show, in the capitals it was turned into.
        QCOMPARE(login->edtUser->text(), QStringLiteral("LAGER1"));
        QCOMPARE(QApplication::focusWidget(), login->edtUser);
    }
};

VAQ_TEST_MAIN(TestViewStart)
#include "tst_viewstart.moc"
