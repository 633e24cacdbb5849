#include "VaqTestMain.h"

#include "VaqProgram.h"
#include "VaqTestScreens.h"
#include "appserver/TvaqJwtKey.h"
#include "screens/framework/TvaqTarnFehlerMeldungForm.h"
#include "screens/views/TViewInitialisierung.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/actions/TvaqcxLabel.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>

using enum TTarnViewName;

using vaqtest::Program;

// The program as it starts: the main form with the registered views against the server of its
// ini, typed into as a user does.
class TestStartUp : public QObject
{
    Q_OBJECT

private:
    vaqtest::ProgramEnv m_env;

    TestAppServer &server() { return m_env.server(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_env.start(), qPrintable(server().errorString())); }
    void cleanupTestCase() { m_env.stop(); }
    void init() { QVERIFY(m_env.reset()); }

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
        QVERIFY(vaqtest::writeClientIni(vaqDefaultIniPath(), vaqtest::closedPortUrl(), m_env.fixture.key(),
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
