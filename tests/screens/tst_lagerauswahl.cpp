/*
 * Drives the storage chooser frame with real clicks, touches and keys against the shared data
 * model and a test server. What is checked is the id handed to OnLagerAuswahl, the state of the
 * model and the GetLagerPlaetzeList requests in the server's log. Each test builds a host window,
 * then finishes the frame's asynchronous start, which also clears the log, so later counts start
 * at zero. The model outlives the single test, so its filter and pallet row are put back before
 * each one.
 */
#include "VaqTestGui.h"
#include "VaqTestMain.h"

#include "core/models/TvaqTarnDatenModel.h"
#include "screens/frames/TFrameLagerAuswahl.h"
#include "table/Table.h"
#include "toolkit/edit/TvaqcxCheckBox.h"
#include "toolkit/grid/GridView.h"

#include <QComboBox>
#include <QVBoxLayout>

namespace {

// A frame on screen in a host window, as a view holds it.
struct Host
{
    // The mode is set before the window is shown and before InitAsync runs, so the frame starts up
    // in it. As a child of the window the frame is deleted with it and needs no delete of its own.
    explicit Host(bool ALagerOrtOnly)
    {
        auto *layout = new QVBoxLayout(&window);
        frame = new TFrameLagerAuswahl(&window);
        frame->SetLagerOrtOnly(ALagerOrtOnly);
        layout->addWidget(frame);
        window.resize(780, 560); // touch points must lie on the offscreen screen (800 x 600)
        window.show();
    }
    QWidget window;
    TFrameLagerAuswahl *frame;
};

} // namespace

class TestLagerAuswahl : public QObject
{
    Q_OBJECT

private:
    vaqtest::GuiApplFixture m_gui;
    TvaqTarnDatenModel *model() const { return GetTarnDatenModel(); }

    // Waits up to 15 s for the callback, then until the requests have settled. The reset comes
    // last so that the loads of the start don't count as searches. A failed QVERIFY leaves only
    // this helper, not the calling test.
    void initFrame(TFrameLagerAuswahl *AFrame)
    {
        bool done = false;
        AFrame->InitAsync(m_gui.appl(), [&done] { done = true; });
        QVERIFY(QTest::qWaitFor([&] { return done; }, 15000));
        QVERIFY(m_gui.waitIdle());
        m_gui.reset();
    }

    // The free-place searches since the last reset.
    QList<LoggedRequest> searches() { return m_gui.server().requests(QStringLiteral("GetLagerPlaetzeList")); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_gui.start(), qPrintable(m_gui.error())); }
    void cleanupTestCase() { m_gui.stop(); }
    void init()
    {
        // The last pallet row is "Keine", so each test starts without a pallet size in its
        // searches.
        model()->LagerPlaetzeFreiFilter.Init();
        model()->memEinheitenPaletten->last();
        m_gui.reset();
    }

    // Location only: the places are hidden, "Auswahl" of a location hands on its id by mouse
    // and by touch; the free places' auto refresh goes off. Without a receiver nothing happens.
    void locationOnly()
    {
        // Switched on first, so that finding it off below proves the frame did it.
        model()->SetLagerPlaetzeFreiAutoRefresh(true);
        QVERIFY(m_gui.waitIdle());
        Host host(true);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        initFrame(host.frame);
        QVERIFY(!host.frame->gbLagerplaetze->isVisible());
        QVERIFY(host.frame->tvLagerorte_Auswahl->isVisible());
        QVERIFY(!model()->LagerPlaetzeFreiAutoRefresh());

        QList<int> chosen;
        host.frame->OnLagerAuswahl = [&chosen](int id) { chosen << id; };
        Table *orte = model()->memLagerorte;
        GridView *grid = host.frame->tvLagerorte;
        // The row is looked up by code, not fixed, so the test doesn't hang on the sort order. KL
        // has id 2 and HL has id 1.
        const int klRow = vaqtest::tableRowOf(orte, QStringLiteral("lo_kz"), QStringLiteral("KL"));
        const QPoint kl = vaqtest::gridCellCentre(grid, host.frame->tvLagerorte_Auswahl, klRow);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, kl);
        QCOMPARE(chosen, QList<int>{2});

        QPointingDevice *touch = QTest::createTouchDevice();
        const int hlRow = vaqtest::tableRowOf(orte, QStringLiteral("lo_kz"), QStringLiteral("HL"));
        const QPoint hl = vaqtest::gridCellCentre(grid, host.frame->tvLagerorte_Auswahl, hlRow);
        // Each statement sends its own event when the temporary sequence object is destroyed, so
        // press and release arrive as two separate events. The id may follow later, hence the
        // retrying compare.
        QTest::touchEvent(grid->viewport(), touch).press(0, hl, grid->viewport());
        QTest::touchEvent(grid->viewport(), touch).release(0, hl, grid->viewport());
        QTRY_COMPARE(chosen, (QList<int>{2, 1}));

        host.frame->OnLagerAuswahl = nullptr;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, kl);
        QCOMPARE(chosen, (QList<int>{2, 1}));
        QVERIFY(searches().isEmpty());
    }

    // With places: the location's "Auswahl" is hidden; a place's "Auswahl" hands on lp_idnr.
    void placeChosen()
    {
        Host host(false);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        initFrame(host.frame);
        QVERIFY(host.frame->gbLagerplaetze->isVisible());
        QVERIFY(!host.frame->tvLagerorte_Auswahl->isVisible());
        // The location table must stand on KL before the places are loaded, as the place clicked
        // below, K-A-03, is expected in the result.
        QVERIFY(model()->memLagerorte->locate(QStringLiteral("lo_kz"), QStringLiteral("KL")));
        model()->DoRefreshLagerplaetzeFrei({});
        QVERIFY(m_gui.waitIdle(1));

        QList<int> chosen;
        host.frame->OnLagerAuswahl = [&chosen](int id) { chosen << id; };
        const int place =
            vaqtest::tableRowOf(model()->memLagerPlaetzeFrei, QStringLiteral("lp_kz"), QStringLiteral("K-A-03"));
        // The look-up gives -1 for a missing row, which must not reach the cell calculation below.
        QVERIFY(place >= 0);
        QTest::mouseClick(host.frame->tvLagerplaetze->viewport(), Qt::LeftButton, Qt::NoModifier,
                          vaqtest::gridCellCentre(host.frame->tvLagerplaetze, host.frame->tvLagerplaetze_ActAuswahl,
                                                  place));
        QCOMPARE(chosen, QList<int>{203});
    }

    // Each change of a filter sends one search, with the changed value; the pallet list
    // and the pallet table keep one current row.
    void filtersReloadOnce()
    {
        Host host(false);
        QVERIFY(QTest::qWaitForWindowExposed(&host.window));
        initFrame(host.frame);
        // Sends no search by itself: the count is still 1 after the first click, and 5001 travels
        // in that request as Bestand4ArtNr.
        host.frame->LadeDaten(QStringLiteral("5001"));

        QTest::mouseClick(host.frame->cbFilterNurFreie, Qt::LeftButton);
        QVERIFY(m_gui.waitIdle(1));
        QCOMPARE(searches().size(), 1);
        QVERIFY(searches().last().params.boolean(QStringLiteral("NurFreie")));
        QCOMPARE(searches().last().params.text(QStringLiteral("Bestand4ArtNr")), QStringLiteral("5001"));

        // With no article loaded the filter still sends ArtNr, only empty. The text alone would
        // not tell an empty parameter from an absent one, hence the check with has().
        model()->memArtikel->emptyTable();
        QTest::mouseClick(host.frame->cbFilterNurFuerArtikel, Qt::LeftButton);
        QVERIFY(m_gui.waitIdle(2));
        QCOMPARE(searches().size(), 2);
        QVERIFY(searches().last().params.has(QStringLiteral("ArtNr")));
        QCOMPARE(searches().last().params.text(QStringLiteral("ArtNr")), QString());

        bool found = false;
        // Loading the article while the filter is on starts no search: the total goes from 2 to 4
        // through the two clicks alone.
        model()->DoRefreshArtikelInfos(QStringLiteral("4712"), QString(), 0, [&found](bool ok) { found = ok; });
        QTRY_VERIFY(found);
        QTest::mouseClick(host.frame->cbFilterNurFuerArtikel, Qt::LeftButton); // off
        QTest::mouseClick(host.frame->cbFilterNurFuerArtikel, Qt::LeftButton); // on again
        // Five requests since the start: two searches from before, the article look-up and the two
        // searches of this pair of clicks.
        QVERIFY(m_gui.waitIdle(5));
        QCOMPARE(searches().size(), 4);
        // Each search has a connection of its own: the two may arrive in either order.
        QStringList artNr{searches().at(2).params.text(QStringLiteral("ArtNr")),
                          searches().at(3).params.text(QStringLiteral("ArtNr"))};
        // Sorted, the empty text of the "off" search comes before 4712, whichever arrived first.
        artNr.sort();
        QCOMPARE(artNr, (QStringList{QString(), QStringLiteral("4712")}));

        // The look-up moved the pallet table to the article's pallet; the list shows it.
        Table *paletten = model()->memEinheitenPaletten;
        QComboBox *list = host.frame->cbFilterPaletten;
        QCOMPARE(list->currentText(), QStringLiteral("Europalette"));
        QCOMPARE(list->count(), paletten->recordCount());

        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(m_gui.waitIdle(6));
        QCOMPARE(searches().size(), 5);
        // Record numbers count from 1 and list entries from 0, so entry 1 belongs to record 2.
        QCOMPARE(paletten->recNo(), list->currentIndex() + 1);
        QCOMPARE(paletten->field(QStringLiteral("tab_bezeichnung"))->asString(), list->currentText());
        QCOMPARE(list->currentText(), QStringLiteral("Industriepalette"));
        QVERIFY(searches().last().params.text(QStringLiteral("Restriction"))
                    .endsWith(QStringLiteral(" AND  (  lp.lp_breite >= 1.2 AND  lp.lp_tiefe >= 1 )")));

        // The other direction: moving the table moves the list, but must not search again. The
        // short wait gives an unwanted sixth request time to show up.
        paletten->last();
        QCOMPARE(list->currentText(), QStringLiteral("Keine"));
        QTest::qWait(50);
        QCOMPARE(searches().size(), 5);
    }
};

VAQ_TEST_MAIN(TestLagerAuswahl)
#include "tst_lagerauswahl.moc"
