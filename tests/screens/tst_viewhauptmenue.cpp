/*
 * Checks the main menu against a test server: which clients it offers, which requests load the
 * master data, which tiles appear and what they open. A test sets the user directly through
 * loggedIn(), shows the menu with shownAfterLogin(), and then compares the widgets, the server's
 * request log and the recorded sequence of events. The server and the GUI system last for the
 * whole run, while the screen harness is built by loggedIn() and dropped after each test. Settings
 * changed in the server's database are put back by scope guards, since later tests read the same
 * data.
 */
#include "VaqTestMain.h"

#include "FakeTarnView.h"
#include "VaqTestAppl.h"
#include "VaqTestScreens.h"
#include "VaqTestServer.h"
#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TvaqTarnUserInfo.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnDvwModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/views/TViewHautpmenue.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxComboBox.h"

#include <QRegularExpression>
#include <QScopeGuard>

using enum TTarnViewName;
using vaqtest::ScreenHarness;

namespace {

// The requests of one master data load, in order, with GetDataInfos sent twice. Tests compare it
// with the entire log, so any additional request of the menu fails them.
const QStringList cChain{"GetLagerPlaetzeList", "GetLagerOrteList", "GetDataInfos", "GetDataInfos", "GetArtikelInfos"};

QStringList items(const QComboBox *ABox)
{
    QStringList texts;
    for (int i = 0; i < ABox->count(); ++i)
        texts << ABox->itemText(i);
    return texts;
}

} // namespace

// The main menu on the test server: client list, master data, tiles.
class TestViewHauptmenue : public QObject
{
    Q_OBJECT
private:
    vaqtest::TestServerFixture m_fixture;
    std::unique_ptr<TGuiSystem> m_gui;
    std::unique_ptr<ScreenHarness> h;

    TestAppServer &server() { return m_fixture.server(); }
    TViewHautpmenue *menu() { return h->current<TViewHautpmenue>(); }

    // Configuration loaded and the user set as a login sets it, no request logged.
    bool loggedIn(int AUserId, const QString &AName, const QString &AMandant, const QString &AErlaubt)
    {
        // Builds a new harness, and with it a new configuration load. A test that changes a
        // setting on the server therefore has to do so before calling this.
        h = std::make_unique<ScreenHarness>(m_fixture.url(), m_fixture.key(), server().certificatePath());
        if (!vaqtest::initConfig(*h->appl))
            return false;
        h->appl->UserInfo()->SetMandantenErlaubt(AErlaubt);
        h->appl->UserInfo()->SetUserInfo({AMandant, AUserId, AName, TUserLevel::ulStandard});
        // Drops the requests of the configuration load and the events caused by setting the user,
        // so that what follows belongs to the menu alone.
        server().clearRequests();
        h->seq.clear();
        return true;
    }
    // The menu as the login view shows it.
    bool shownAfterLogin()
    {
        auto cargo = std::make_shared<TvaqTarnCargoParamsHauptmenue>();
        cargo->LoadMandanten = true;
        h->manager->ShowView(fnHauptmenue, false, cargo);
        return h->waitFinished(fnHauptmenue);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(server().errorString()));
        // The transport needs the certificate of the running server, so this comes after the start
        // and before the first request.
        AppServerTransport::setCaFile(server().certificatePath());
        m_gui = std::make_unique<TGuiSystem>();
    }

    // The GUI system is taken down before the server functions are finalised.
    void cleanupTestCase()
    {
        m_gui.reset();
        TvaqAppServerFunctions::Finalize();
    }

    // Removes what an earlier test left behind, such as the delay that clientSwitch() adds.
    void init() { server().clearFaults(); }

    void cleanup() { h.reset(); }

    // Each row logs in with client 01 as the current one. In "02,01" it stands second, hence index
    // 1; in "02,03" it is absent, hence index -1 and a load that the server refuses. With a single
    // allowed client there is nothing to choose and the box stays hidden.
    void clientList_data()
    {
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("erlaubt");
        QTest::addColumn<QStringList>("listed"); // empty: no client box
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("one client") << 11 << "LAGER1" << "01" << QStringList() << -1 << true;
        QTest::newRow("two clients") << 20 << "CHEF" << "01,02" << QStringList{"01", "02"} << 0 << true;
        QTest::newRow("server's order") << 21 << "DISPO" << "02,01" << QStringList{"02", "01"} << 1 << true;
        QTest::newRow("working outside the list") << 22 << "AUSHILFE" << "02,03" << QStringList{"02", "03"} << -1
                                                  << false;
    }

    // After the login the box lists the allowed clients in the server's order with the current
    // one chosen, changing nothing and sending nothing of its own; the master data is loaded
    // once and the show finishes after it, also when the server refuses it.
    void clientList()
    {
        QFETCH(int, userId);
        QFETCH(QString, name);
        QFETCH(QString, erlaubt);
        QFETCH(QStringList, listed);
        QFETCH(int, selected);
        QFETCH(bool, loaded);
        QVERIFY(loggedIn(userId, name, QStringLiteral("01"), erlaubt));
        QVERIFY(shownAfterLogin());
        QCOMPARE(menu()->pMandant->isVisible(), !listed.isEmpty());
        if (!listed.isEmpty()) {
            QCOMPARE(items(menu()->cbMandant), listed);
            QCOMPARE(menu()->cbMandant->currentIndex(), selected);
        }
        QCOMPARE(vaqtest::commandNames(server()), cChain);
        // Holds for each request of the chain: either all are accepted or all are refused. A
        // refusal of the first does not stop the rest from being sent.
        for (const LoggedRequest &request : server().requests())
            QCOMPARE(request.errorCode.isEmpty(), loaded);
        // Filling the box and choosing the current entry must not count as a switch of client,
        // which would announce itself with a "Mandant:" entry.
        QCOMPARE(h->seq.filter(QStringLiteral("Mandant:")), QStringList());
        QCOMPARE(h->seq.contains(QStringLiteral("E:Fehler bei Init Stammdaten|")), !loaded);
        QCOMPARE(h->finishedCount(fnHauptmenue), 1);
        // The shared models exist even after a refused load.
        QVERIFY(GetTarnDatenModel() && GetTarnLagerModel() && GetTarnDvwModel());
    }

    // Choosing another client shows it at once, before the master data is back; the chain then
    // runs again for that client.
    void clientSwitch()
    {
        QVERIFY(loggedIn(20, QStringLiteral("CHEF"), QStringLiteral("01"), QStringLiteral("01,02")));
        QVERIFY(shownAfterLogin());
        server().clearRequests();
        h->seq.clear();
        // Delays the first request of the chain by a second without failing it, so the checks
        // after the key press run while the load is still open.
        server().addFault({ServerFault::Kind::None, QStringLiteral("GetLagerPlaetzeList"), 1000});
        menu()->cbMandant->setFocus();
        // One step down from 01 at index 0 chooses 02 at index 1.
        vaqtest::keyIntoFocus(Qt::Key_Down);
        QCOMPARE(h->seq.value(0), QStringLiteral("Mandant: 02"));
        QCOMPARE(h->appl->UserInfo()->UserInfoRec().Mandant, QStringLiteral("02"));
        // Still the one finish from the login; the second is waited for next and comes only after
        // the delayed load.
        QCOMPARE(h->finishedCount(fnHauptmenue), 1);
        QVERIFY(h->waitFinished(fnHauptmenue, 2));
        QCOMPARE(vaqtest::commandNames(server()), cChain);
        // No request may still carry the old client, and none may be refused.
        for (const LoggedRequest &request : server().requests()) {
            QCOMPARE(request.mandant, QStringLiteral("02"));
            QCOMPARE(request.errorCode, QString());
        }
    }

    void tiles_data()
    {
        QTest::addColumn<QString>("statement"); // changes the setting on the server
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QList<bool>>("visible");
        QTest::addColumn<QString>("error"); // the start of the error reported, if any
        QTest::newRow("all on") << "" << "" << QList<bool>{true, true, true, true} << "";
        // The new row switches off the second tile only; the undo statement deletes that row
        // again.
        QTest::newRow("goods receipt off")
            << "INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) "
               "VALUES ('S', 'Allgemein', 'HMWareneingang', '', 0)"
            << "DELETE FROM config WHERE SType = 'S' AND cfg_key = 'HMWareneingang'"
            << QList<bool>{true, false, true, true} << "";
        // Renaming the key makes the setting impossible to find yet keeps its row, so the undo can
        // restore it by renaming it back.
        QTest::newRow("picking setting deleted")
            << "UPDATE config SET cfg_key = 'HMKommissionierenWeg' WHERE cfg_key = 'HMKommissionieren'"
            << "UPDATE config SET cfg_key = 'HMKommissionieren' WHERE cfg_key = 'HMKommissionierenWeg'"
            << QList<bool>{true, true, true, true}
            << "E:Application \"vaqTarn\" Section \"Allgemein\" oder Key \"HMKommissionieren\"";
    }

    // The settings switch the tiles; the visible ones close up. A setting found nowhere is
    // reported, its tile stays and the show goes on.
    void tiles()
    {
        QFETCH(QString, statement);
        QFETCH(QString, undo);
        QFETCH(QList<bool>, visible);
        QFETCH(QString, error);
        // Has to come before loggedIn(), where the configuration is loaded.
        if (!statement.isEmpty())
            server().query(statement);
        // Set up right after the change, so the database is restored even when a check returns
        // early.
        const auto restore = qScopeGuard([&] {
            if (!undo.isEmpty())
                server().query(undo);
        });
        QVERIFY(loggedIn(11, QStringLiteral("LAGER1"), QStringLiteral("01"), QStringLiteral("01")));
        QVERIFY(shownAfterLogin());
        const QList<TvaqcxButton *> tiles{menu()->cxButton1, menu()->cxButton2, menu()->cxButton3, menu()->cxButton4};
        // The place where the next visible tile is expected if it stays in the same row. It begins
        // at the first tile, which is visible in all the rows of data.
        QPoint slot = tiles[0]->pos();
        for (int i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tiles[i]->isVisible(), visible[i]);
            QCOMPARE(tiles[i]->size(), QSize(400, 200));
            // A hidden tile does not move the slot. With the second one off, the third has to take
            // its place, 420 to the right of the first.
            if (!visible[i])
                continue;
            // A tile at another height has wrapped into a new row; its x is not checked, and the
            // slot continues from there.
            if (tiles[i]->y() == slot.y()) // the same row: right after the one before
                QCOMPARE(tiles[i]->x(), slot.x());
            // A tile's width of 400 plus a gap of 20.
            slot = tiles[i]->pos() + QPoint(420, 0);
        }
        QCOMPARE(menu()->actLagerUebersicht->isVisible(), true);
        const QStringList errors = h->seq.filter(QRegularExpression(QStringLiteral("^E:")));
        // One missing setting gives exactly one error, and the checks after this show that the
        // load ran in full all the same.
        QCOMPARE(errors.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QVERIFY2(errors[0].startsWith(error), qPrintable(errors[0]));
        QVERIFY(GetTarnDatenModel() && GetTarnLagerModel() && GetTarnDvwModel());
        QCOMPARE(vaqtest::commandNames(server()), cChain);
    }

    // A skin that styles every push button leaves the tiles in their own colours.
    void tilesKeepTheirColoursUnderASkin()
    {
        // Set before the menu is created, so the tiles are built with the skin already active.
        qApp->setStyleSheet(QStringLiteral("QPushButton { background-color: black; color: red; font-size: 9px; }"));
        // The style sheet belongs to the application and would otherwise carry over into later
        // tests.
        const auto noSkin = qScopeGuard([] { qApp->setStyleSheet(QString()); });
        QVERIFY(loggedIn(11, QStringLiteral("LAGER1"), QStringLiteral("01"), QStringLiteral("01")));
        QVERIFY(shownAfterLogin());
        const QList<QColor> colours{QColor(13, 156, 176), QColor(167, 197, 6), QColor(0, 128, 0), QColor(255, 0, 128)};
        const QList<TvaqcxButton *> tiles{menu()->cxButton1, menu()->cxButton2, menu()->cxButton3, menu()->cxButton4};
        for (int i = 0; i < tiles.size(); ++i) {
            // A point near the corner, so the background is compared and not the caption. The skin
            // would make it black.
            QCOMPARE(tiles[i]->grab().toImage().pixelColor(8, 8), colours[i]);
            // The skin asks for 9 pixels; the tile keeps its own 40.
            QCOMPARE(tiles[i]->font().pixelSize(), 40);
        }
    }

    void tileOpensView_data()
    {
        QTest::addColumn<int>("tile");
        QTest::addColumn<TTarnViewName>("target");
        QTest::addColumn<bool>("byTouch");
        // In the order of the tiles, as the tile number is the index. Four tiles, each by touch
        // and by key, make eight rows.
        const QList<TTarnViewName> targets{fnBelegeUebersichtKommissionieren, fnBelegeUebersichtWareneingang,
                                           fnLagerUebersicht, fnNachmagazinierung};
        for (int tile = 0; tile < 4; ++tile)
            for (bool byTouch : {true, false})
                QTest::addRow("%s by %s", qPrintable(TarnViewNameIdent(targets[tile])), byTouch ? "touch" : "key")
                    << tile << targets[tile] << byTouch;
    }

    // Each tile opens its view with its cargo; coming back shows the menu without a request
    // and without making the shared models again.
    void tileOpensView()
    {
        QFETCH(int, tile);
        QFETCH(TTarnViewName, target);
        QFETCH(bool, byTouch);
        QVERIFY(loggedIn(11, QStringLiteral("LAGER1"), QStringLiteral("01"), QStringLiteral("01")));
        // The menu alone: whatever view is behind the tile, a stand-in takes its place.
        TvaqTarnViewRegistry::Global().RegisterView(target, FakeTarnView::Class(TarnViewNameIdent(target)));
        QVERIFY(shownAfterLogin());
        // Remembers the objects themselves; comparing the pointers at the end shows whether the
        // menu made new ones.
        const QList<QObject *> models{GetTarnDatenModel(), GetTarnLagerModel(), GetTarnDvwModel()};
        server().clearRequests();
        TvaqcxButton *button = QList<TvaqcxButton *>{menu()->cxButton1, menu()->cxButton2, menu()->cxButton3,
                                                     menu()->cxButton4}[tile];
        // Both ways of opening a tile are tried: a tap, or the Return key while the tile has the
        // focus.
        if (byTouch) {
            vaqtest::tap(button);
        } else {
            button->setFocus();
            vaqtest::keyIntoFocus(Qt::Key_Return);
        }
        QVERIFY(h->waitFinished(target));
        auto *view = h->current<FakeTarnView>();
        // Opening the tile must show the view once, not twice.
        QCOMPARE(view->Shows.size(), 1);
        // The cast gives null for another kind of cargo or for none, so the next check also proves
        // that the other three tiles do not pass the stock cargo.
        const auto stock = std::dynamic_pointer_cast<TvaqTarnCargoParamsLagerUebersicht>(view->Shows[0].Cargo);
        QCOMPARE(bool(stock), target == fnLagerUebersicht);
        if (stock) {
            // The stock overview is to open empty: the input cleared, no article number, and -1 in
            // NotLoIdNr.
            QVERIFY(stock->ClearEingabe);
            QCOMPARE(stock->ArtNr, QString());
            QCOMPARE(stock->NotLoIdNr, -1);
        }
        // Plays the view's own way back. The menu then finishes a second time, the first having
        // been the show after the login.
        view->DoFinishBack();
        QVERIFY(h->waitFinished(fnHauptmenue, 2));
        // The log was cleared before the tile was opened, so this covers both the way there and
        // the way back.
        QCOMPARE(vaqtest::commandNames(server()), QStringList());
        QCOMPARE((QList<QObject *>{GetTarnDatenModel(), GetTarnLagerModel(), GetTarnDvwModel()}), models);
    }
};

VAQ_TEST_MAIN(TestViewHauptmenue)
#include "tst_viewhauptmenue.moc"
