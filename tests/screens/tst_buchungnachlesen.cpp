/*
 * Runs a goods-receipt and a picking booking in which the server books but both the answer and the
 * read-back fail, then checks the database, the request log and the state of the frame. zeigen
 * builds the document model and the view host on its first call in a test and shows the detail
 * view; wiederZeigen leaves it and shows it again over the same two objects. gebucht asks the
 * server's tables and gesendet its request log, so neither relies on what the client believes. The
 * tests share one running server, so the stock tables are put back after each of them.
 */
#include "VaqAusgangUnbekannt.h"
#include "VaqErgebnisSpy.h"
#include "VaqTestGui.h"
#include "VaqTestMain.h"
#include "VaqTestScreens.h"
#include "VaqViewHost.h"

#include "core/base/TarnUnknownOutcome.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/FrameControls.h"
#include "screens/frames/TFrameArtikelInfo.h"
#include "screens/frames/TFrameLbsAbgangBuchen.h"
#include "screens/frames/TFrameLbsZugangBuchen.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnHtmlLabel.h"
#include "screens/views/TViewKommissionierenDetail.h"
#include "screens/views/TViewWareneingangDetail.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridView.h"

#include <QLabel>

namespace {

// Picking head 1002, position 10022: 24 STK of article 5001, booked from stock row 4 in
// packs of 12. Goods-receipt head 2001, position 20011: 2400 STK of 4711 onto its fixed place.
const int cKopfKom = 1002;
const int cPosKom = 10022;
// The GUID ends in the digits of cPosKom. gebucht finds the booked rows by this GUID, not by the
// position number, so both constants must name the same position.
const QString cGuidKom = QStringLiteral("{A0000000-0000-4000-8000-000000010022}");
const int cKopfWe = 2001;
const int cPosWe = 20011;
const QString cGuidWe = QStringLiteral("{A0000000-0000-4000-8000-000000020011}");
// The stock tables a booking changes, restored after each test (referencing tables first).
const QStringList cTabellen{QStringLiteral("lagerbuchung"), QStringLiteral("lagerreservierung"),
                            QStringLiteral("lagerbestand"), QStringLiteral("lagerzugang")};

} // namespace

// The picking and goods-receipt detail views after a booking whose answer went missing once
// the server had booked, and whose read-back failed too: the list could not be read, so it
// takes no input and says so; nothing the user taps books a second time. Leaving the view and
// opening it again reads the list.
class TestBuchungNachlesen : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last: the model and the host both work on the application
    // object this fixture owns.
    vaqtest::GuiApplFixture m_gui;
    std::unique_ptr<TvaqTarnModelBelege> m_model;
    std::unique_ptr<vaqtest::ViewHost> m_host;

    // Ask again after wiederZeigen instead of keeping the old pointer; both tests fetch their
    // frame a second time for that reason.
    TViewKommissionierenDetail *kom() const { return m_host->current<TViewKommissionierenDetail>(); }
    TViewWareneingangDetail *we() const { return m_host->current<TViewWareneingangDetail>(); }

    // Returns false if the model cannot be opened, the view is not shown or the program does not
    // become idle. The first call in a test fixes the area, because the model is not rebuilt
    // later: further calls must pass the same flag.
    bool zeigen(bool AWareneingang)
    {
        // The host doubles as the mark that set-up is done. It is created after the model, so a
        // failed opening leaves it empty.
        if (!m_host) {
            m_model = AWareneingang
                ? vaqtest::openBelegeModel(m_gui.appl(), TvaqDaBereichTyp::dbtWareneingang, cKopfWe, cPosWe)
                : vaqtest::openBelegeModel(m_gui.appl(), TvaqDaBereichTyp::dbtKommissionieren, cKopfKom, cPosKom);
            if (!m_model)
                return false;
            m_host = std::make_unique<vaqtest::ViewHost>(AWareneingang
                                                             ? TTarnViewName::fnBelegePositionenWareneingang
                                                             : TTarnViewName::fnBelegePositionenKommissionieren);
            m_host->registry.RegisterView(TTarnViewName::fnBelegePositionenKommissionierenDetail,
                                          TvaqTarnBaseView::ViewClassOf<TViewKommissionierenDetail>());
            m_host->registry.RegisterView(TTarnViewName::fnBelegePositionenWareneingangDetail,
                                          TvaqTarnBaseView::ViewClassOf<TViewWareneingangDetail>());
        }
        bool shown = false;
        if (AWareneingang) {
            auto cargo = std::make_shared<TvaqTarnCargoParamsWareneingangDetail>();
            // A plain pointer; the model stays owned by m_model and has to outlive the view that
            // receives this cargo.
            cargo->BelegeModel = m_model.get();
            shown = m_host->showFrom(TTarnViewName::fnBelegePositionenWareneingangDetail, cargo);
        } else {
            auto cargo = std::make_shared<TvaqTarnCargoParamsKommissionierenDetail>();
            cargo->BelegeModel = m_model.get();
            // Picking needs the article, the GUID and the position type in the cargo as well; for
            // goods receipt the model opened at cPosWe is enough.
            cargo->ArtNr = QStringLiteral("5001");
            cargo->PosGuid = cGuidKom;
            cargo->PosDatenTyp = TvaqLbPosTyp::ptGfPosition;
            shown = m_host->showFrom(TTarnViewName::fnBelegePositionenKommissionierenDetail, cargo);
        }
        return shown && m_gui.waitIdle();
    }
    // Leaves the view, and shows it again.
    bool wiederZeigen(bool AWareneingang)
    {
        m_host->manager.ShowLastView();
        if (!m_host->waitBack() || !m_gui.waitIdle())
            return false;
        // Reset after the way back has finished, so that the log then holds the requests of the
        // second showing and the check for Mode "Get" cannot be met by an older one.
        m_gui.reset();
        return zeigen(AWareneingang);
    }
    // The booked total in the server's own tables. A goods receipt is summed from lagerbuchung, a
    // picking from lagerreservierung; COALESCE turns the NULL that SUM gives without rows into 0.
    double gebucht(bool AWareneingang)
    {
        const QString sql = AWareneingang
            ? QStringLiteral("SELECT COALESCE(SUM(lbm_menge), 0) FROM lagerbuchung WHERE lbm_pos_guid = ?")
            : QStringLiteral("SELECT COALESCE(SUM(lrv_menge), 0) FROM lagerreservierung WHERE lrv_pos_guid = ?");
        return m_gui.server().query(sql, {AWareneingang ? cGuidWe : cGuidKom}).value(0).value(0).toDouble();
    }
    // The changing requests of the booking command since the last reset.
    int gesendet(const QString &ACommand)
    {
        int count = 0;
        // Reading and booking use the same command and differ in Mode, so "Get" adds 0 and any
        // other mode adds 1: one booking followed by one read gives 1.
        for (const LoggedRequest &request : m_gui.server().requests(ACommand))
            count += request.params.text(QStringLiteral("Mode")) == u"Get" ? 0 : 1;
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_gui.start(), qPrintable(m_gui.error()));
        CreateTarnLagerModel(m_gui.appl());
        // A fixed clock, so that nothing in the frame that depends on the time changes with the
        // day the test runs. cleanupTestCase takes it out again.
        TFrameLbsAbgangBuchen::SetNowFunction([] { return QDateTime(QDate(2025, 1, 10), QTime(10, 0)); });
        // The copies must exist before the first test ends, because cleanup empties the real
        // tables and refills them from saved_*. Both %1 in the statement take the same table name.
        for (const QString &name : cTabellen)
            m_gui.server().query(QStringLiteral("CREATE TABLE saved_%1 AS SELECT * FROM %1").arg(name));
    }
    void cleanupTestCase()
    {
        TFrameLbsAbgangBuchen::SetNowFunction({});
        FreeTarnLagerModel();
        m_gui.stop();
    }
    void init() { m_gui.reset(); }
    void cleanup()
    {
        // The host goes first, since its view was given a pointer to the model.
        m_host.reset();
        m_model.reset();
        auto &server = m_gui.server();
        server.clearFaults();
        // Deleting follows the list, lagerbuchung first and lagerzugang last, so no row loses the
        // one it refers to; refilling runs backwards for the same reason.
        for (const QString &name : cTabellen)
            server.query(QStringLiteral("DELETE FROM %1").arg(name));
        for (auto name = cTabellen.crbegin(); name != cTabellen.crend(); ++name)
            server.query(QStringLiteral("INSERT INTO %1 SELECT * FROM saved_%1").arg(*name));
        // dapos has no saved copy; the two positions get fixed starting values instead.
        server.query(QStringLiteral("UPDATE dapos SET dap_mengeks = 0, dap_fertig = '' WHERE dap_id IN (?, ?)"),
                     {cPosKom, cPosWe});
    }

    // Booking in: the server booked 5, the list could not be read back. The typed quantity is
    // gone, "Hinzufügen", "Löschen" and the input are off and the frame says why; "Hinzufügen"
    // again (tapped or triggered) sends nothing. Shown again, the view reads the bookings.
    void wareneingang()
    {
        QVERIFY(zeigen(true));
        TFrameLbsZugangBuchen *frame = we()->FrameLbsZugangBuchen1;
        QVERIFY(frame->actHinzufuegen->isEnabled());
        // The starting state, without which the later check that the label is visible would prove
        // nothing about the booking.
        QVERIFY(!frame->lblListeNichtGelesen->isVisible());
        m_gui.reset();
        vaqtest::ErgebnisSpy spy(*m_gui.appl());
        {
            // The fault object lives for this block only, which limits it to the one booking.
            const vaqtest::AusgangUnbekannt fault(m_gui.server(), QStringLiteral("LbsZugangListeGefall"),
                                                  QStringLiteral("nachlesen"));
            frame->edtMengeBuchen->setFocus();
            QTest::keyClicks(frame->edtMengeBuchen, QStringLiteral("5"));
            vaqtest::tap(frame->findChild<QWidget *>(QStringLiteral("btnHinzufuegen")));
            QVERIFY(m_gui.waitIdle(2));
        }
        QCOMPARE(spy.Fehler(vaqtest::AusgangUnbekannt::TransportText(QStringLiteral("nachlesen"))), QString());
        QCOMPARE(spy.EinErgebnis(), std::optional(TNachgelesen::ngUnbekannt));
        // The 5 pieces are in the database although the client received no usable answer.
        QCOMPARE(gebucht(true), 5.0);
        QVERIFY(frame->lblListeNichtGelesen->isVisible());
        QCOMPARE(frame->lblListeNichtGelesen->text(), FrameControls::cListeNichtGelesen);
        QVERIFY(!frame->actHinzufuegen->isEnabled());
        QVERIFY(!frame->actLoeschen->isEnabled());
        QVERIFY(!frame->fpnlEingabe->isEnabled());
        QVERIFY(frame->edtMengeBuchen->text().isEmpty());
        // The list is empty although a booking exists: rows that could not be read are not
        // replaced by old or assumed ones.
        QCOMPARE(GetTarnLagerModel()->memLbsZugangList->recordCount(), 0);

        vaqtest::tap(frame->findChild<QWidget *>(QStringLiteral("btnHinzufuegen")));
        frame->actHinzufuegen->trigger();
        // Puts a bookable quantity back past the disabled panel, so the next trigger is not held
        // up merely by an empty field. A second booking would raise the total from 5 to 10.
        frame->edtMengeBuchen->setValue(5);
        frame->actHinzufuegen->trigger();
        // Gives a request that should not exist time to start; waitIdle alone could return before
        // it had begun.
        QTest::qWait(100);
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(gesendet(QStringLiteral("LbsZugangListeGefall")), 1);
        QCOMPARE(gebucht(true), 5.0);

        QVERIFY(wiederZeigen(true));
        frame = we()->FrameLbsZugangBuchen1;
        // The last request was a read, so showing the view again did not repeat the booking.
        QCOMPARE(m_gui.lastParam(QStringLiteral("LbsZugangListeGefall"), QStringLiteral("Mode")), QStringLiteral("Get"));
        QCOMPARE(GetTarnLagerModel()->memLbsZugangList->recordCount(), 1);
        QVERIFY(!frame->lblListeNichtGelesen->isVisible());
        QVERIFY(frame->actHinzufuegen->isEnabled());
        QVERIFY(frame->actLoeschen->isEnabled());
        QVERIFY(frame->fpnlEingabe->isEnabled());
    }

    // Booking out: the server reserved 12, the list could not be read back. The entry is
    // closed, "Bearbeiten" is off and the frame says why; nothing tapped books again. Shown
    // again, the view reads the stock rows, and they can be edited.
    void kommissionieren()
    {
        QVERIFY(zeigen(false));
        TFrameLbsAbgangBuchen *frame = kom()->FrameLbsAbgangBuchen1;
        QVERIFY(frame->actBearbeiten->isEnabled());
        m_gui.reset();
        vaqtest::ErgebnisSpy spy(*m_gui.appl());
        {
            const vaqtest::AusgangUnbekannt fault(m_gui.server(), QStringLiteral("LbsAbgangListeGefall"),
                                                  QStringLiteral("nachlesen"));
            // The row is looked up by its stock id, so the test does not depend on the sort order
            // of the list.
            const int row = vaqtest::tableRowOf(GetTarnLagerModel()->memLbsAbgangList, QStringLiteral("lbs_id"), 4);
            QVERIFY(row >= 0);
            QTest::mouseClick(frame->tvLbsAbgangList->viewport(), Qt::LeftButton, Qt::NoModifier,
                              vaqtest::gridCellCentre(frame->tvLbsAbgangList, frame->tvLbsAbgangList_Bearbeiten, row));
            // The keys below go to whatever has the focus, so the entry must be open before they
            // are sent.
            QVERIFY(frame->EingabeAktiv());
            // One pack is typed, not a number of pieces: 1 times 12 gives the 12 that gebucht
            // returns below.
            vaqtest::typeIntoFocus(QStringLiteral("1"));
            vaqtest::keyIntoFocus(Qt::Key_Return);
            QVERIFY(m_gui.waitIdle(2));
        }
        QCOMPARE(spy.Fehler(vaqtest::AusgangUnbekannt::TransportText(QStringLiteral("nachlesen"))), QString());
        QCOMPARE(spy.EinErgebnis(), std::optional(TNachgelesen::ngUnbekannt));
        QCOMPARE(gebucht(false), 12.0);
        QVERIFY(!frame->EingabeAktiv());
        QVERIFY(frame->lblListeNichtGelesen->isVisible());
        QVERIFY(!frame->actBearbeiten->isEnabled());
        QVERIFY(!frame->actSpeichern->isEnabled());
        QCOMPARE(GetTarnLagerModel()->memLbsAbgangList->recordCount(), 0);

        // Triggers the actions directly, without their buttons, and then presses Return in the
        // quantity field, the key that booked above. A second pack would make the total 24.
        frame->actBearbeiten->trigger();
        frame->actSpeichern->trigger();
        frame->actMengeAufNullStellen->trigger();
        frame->edtMengeBuchen->setFocus();
        vaqtest::keyIntoFocus(Qt::Key_Return);
        QTest::qWait(100);
        QVERIFY(m_gui.waitIdle());
        QVERIFY(!frame->EingabeAktiv());
        QCOMPARE(gesendet(QStringLiteral("LbsAbgangListeGefall")), 1);
        QCOMPARE(gebucht(false), 12.0);

        QVERIFY(wiederZeigen(false));
        frame = kom()->FrameLbsAbgangBuchen1;
        QCOMPARE(m_gui.lastParam(QStringLiteral("LbsAbgangListeGefall"), QStringLiteral("Mode")), QStringLiteral("Get"));
        Table *list = GetTarnLagerModel()->memLbsAbgangList;
        QVERIFY(list->recordCount() > 0);
        QVERIFY(list->locate(QStringLiteral("lbs_id"), 4));
        // The row that was booked from now carries the 12 reserved pieces, read from the server
        // and not kept from the entry.
        QCOMPARE(list->field(QStringLiteral("menge_kom_a"))->asFloat(), 12.0);
        QVERIFY(!frame->lblListeNichtGelesen->isVisible());
        QVERIFY(frame->actBearbeiten->isEnabled());
    }
};

// The moc file is included at the end because the Q_OBJECT class is defined in this source file
// and not in a header.
VAQ_TEST_MAIN(TestBuchungNachlesen)
#include "tst_buchungnachlesen.moc"
