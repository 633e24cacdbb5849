#include "VaqTestMain.h"

#include "VaqTestClientSetup.h"
#include "VaqTestScreens.h"
#include "VaqTestServer.h"
#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerTypes.h"
#include "appserver/TvaqJwtKey.h"
#include "screens/framework/TvaqTarnFehlerMeldungForm.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/main/TFormMain.h"
#include "screens/main/TarnViewRegistration.h"
#include "screens/views/TViewInitialisierung.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxLabel.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <memory>

using enum TTarnViewName;

namespace {

// The program's main form with the program's views, on screen and active.
struct Program
{
    TFormMain form;

    Program()
    {
        form.resize(1280, 800);
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

    TvaqTarnBaseView *view() const { return form.ViewManager()->Currentview(); }
    // AName is current, its show has finished and nothing is loading.
    bool reached(TTarnViewName AName, int ATimeoutMs = 15000)
    {
        return QTest::qWaitFor(
            [&] { return view() && view()->ViewName() == AName && view()->InitDone() && form.AsyncWorkCount() <= 0; },
            ATimeoutMs);
    }
    // Typed on the keyboard: through the window to whatever has the focus.
    void type(const QString &AText)
    {
        for (const QChar c : AText)
            QTest::keyClick(form.windowHandle(), c.toLatin1());
    }
    void press(Qt::Key AKey) { QTest::keyClick(form.windowHandle(), AKey); }
    // Clicked with the mouse through the window, wherever on top the point lies.
    void click(QWidget *AWidget)
    {
        QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, AWidget->mapTo(&form, AWidget->rect().center()));
    }
};

} // namespace

// The program as it starts: the main form with the registered views against the server of its
// ini, typed into as a user does.
class TestStartUp : public QObject
{
    Q_OBJECT

private:
    vaqtest::TestServerFixture m_fixture;
    std::unique_ptr<TGuiSystem> m_gui;
    std::unique_ptr<vaqtest::ClientSetup> m_client;
    TvaqTarnViewRegistry m_savedRegistry;

    TestAppServer &server() { return m_fixture.server(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(server().errorString()));
        AppServerTransport::setCaFile(server().certificatePath());
        m_gui = std::make_unique<TGuiSystem>();
        m_client = std::make_unique<vaqtest::ClientSetup>(m_fixture.iniPath());
        QVERIFY(m_client->ok());
        m_savedRegistry = TvaqTarnViewRegistry::Global();
        TvaqTarnViewRegistry::Global() = TvaqTarnViewRegistry();
        RegisterTarnViews();
    }

    void cleanupTestCase()
    {
        TvaqTarnViewRegistry::Global() = m_savedRegistry;
        m_client.reset();
        m_gui.reset();
    }

    void init()
    {
        AutomatikModus = asamNone;
        QVERIFY(m_client->useIni(m_fixture.iniPath()));
        server().clearFaults();
        server().clearRequests();
    }

    // Through the initialisation and a typed login to the menu: back is off until the menu,
    // the labels name user and client, and back in the menu shows it again without a request.
    void typedLoginReachesTheMenu()
    {
        Program p;
        QVERIFY(p.reached(fnLogin));
        QVERIFY(!p.form.vaqButton1->isEnabled());
        QVERIFY(p.form.lblUser->text().isEmpty());
        p.type(QStringLiteral("lager1"));
        p.press(Qt::Key_Return);
        p.type(QStringLiteral("lager1"));
        p.press(Qt::Key_Return);
        QVERIFY(p.reached(fnHauptmenue));
        QCOMPARE(vaqtest::commandNames(server()),
                 QStringList({"GetConfig", "GetTabdefDaten", "LoginAppServer", "GetLagerPlaetzeList", "GetLagerOrteList",
                              "GetDataInfos", "GetDataInfos", "GetArtikelInfos"}));
        QCOMPARE(p.form.lblUser->text(), QStringLiteral("User: LAGER1"));
        QCOMPARE(p.form.lblMandant->text(), QStringLiteral("Mandant: 01"));
        QCOMPARE(p.form.HeaderContent1(), QStringLiteral("Hauptmenü"));
        QVERIFY(p.form.vaqButton1->isEnabled());
        QVERIFY(!p.form.FehlerMeldungsForm()->isVisible());

        server().clearRequests();
        TvaqTarnBaseView *menu = p.view();
        QSignalSpy shown(menu, &TvaqIndividualForm::OnShow);
        p.click(p.form.vaqButton1);
        QVERIFY(QTest::qWaitFor([&] { return shown.count() == 1; }, 5000));
        QVERIFY(p.reached(fnHauptmenue));
        QTest::qWait(100);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(p.view(), menu);
        QCOMPARE(vaqtest::commandNames(server()), QStringList());
    }

    // No server behind the ini's address: the program stays on the initialisation with the error
    // overlay over it; until "OK" the retry under it does nothing and the actions are suspended;
    // no login view is ever made.
    void noServer()
    {
        QVERIFY(vaqtest::writeClientIni(vaqDefaultIniPath(), vaqtest::closedPortUrl(), m_fixture.key(),
                                        server().certificatePath()));
        Program p;
        QVERIFY(QTest::qWaitFor([&] { return p.form.FehlerMeldungsForm()->isVisible(); }, 15000));
        auto *init = qobject_cast<TViewInitialisierung *>(p.view());
        QVERIFY(init);
        QVERIFY(init->MemoInfo->toPlainText().startsWith(QStringLiteral("Error while connecting to https://127.0.0.1:")));
        QVERIFY(p.form.lblStatusText->text().startsWith(QStringLiteral("vaqAppServer Connect Error while connecting to ")));
        QVERIFY(p.form.ActionsSuspended());
        QVERIFY(init->btnReload->isVisible());
        const QString failed = init->MemoInfo->toPlainText();

        p.click(init->btnReload); // under the overlay
        QTest::qWait(200);
        QCOMPARE(init->MemoInfo->toPlainText(), failed);
        QVERIFY(p.form.FehlerMeldungsForm()->isVisible());

        p.click(p.form.FehlerMeldungsForm()->btnOk);
        QVERIFY(!p.form.FehlerMeldungsForm()->isVisible());
        QVERIFY(!p.form.ActionsSuspended());
        QVERIFY(!p.form.actZurueck->isEnabled());
        QCOMPARE(p.view(), init);
        QVERIFY(!p.form.ViewManager()->ViewInstance(fnLogin));
        QCOMPARE(vaqtest::commandNames(server()), QStringList());
    }
};

VAQ_TEST_MAIN(TestStartUp)
#include "tst_startup.moc"
