#include "FakeTarnView.h"
#include "ReportSpy.h"
#include "VaqAusgangUnbekannt.h"
#include "VaqErgebnisSpy.h"
#include "VaqGridText.h"
#include "VaqTestAppl.h"
#include "VaqTestGui.h"
#include "VaqTestMain.h"
#include "VaqTestScreens.h"

#include "core/base/TarnUnknownOutcome.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/FrameControls.h"
#include "screens/frames/TFrameArtikelInfo.h"
#include "screens/frames/TFrameLagerAuswahl.h"
#include "screens/framework/TvaqNumblockFrame.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnHtmlLabel.h"
#include "screens/views/TViewLagerUmbuchenDetail.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridView.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

using vaqtest::tableRowOf;

namespace {

// Stock rows of the sample: oil 5001 of receipt 5003 (240 on 01-01-2 in HL) and of receipt
// 5004 (72 on the same place).
constexpr int cOel240 = 4;
constexpr int cOel72 = 5;
// The stock tables every transfer may change, restored before each test.
// Restored before each test; referencing tables first.
const QStringList cTabellen{QStringLiteral("lagerreservierung"), QStringLiteral("lagerbestand")};

} // namespace

// The transfer view in a view manager, opened from a stand-in of the stock overview.
class TestLagerUmbuchen : public QObject
{
    Q_OBJECT

private:
    vaqtest::GuiApplFixture m_gui;
    TvaqTarnViewRegistry m_registry;
    std::unique_ptr<QWidget> m_container;
    std::unique_ptr<TvaqTarnViewManager> m_manager;
    int m_finished = 0;

    TViewLagerUmbuchenDetail *view() const
    {
        return qobject_cast<TViewLagerUmbuchenDetail *>(m_manager->ViewInstance(TTarnViewName::fnLagerUmbuchenDetail));
    }
    FakeTarnView *overview() const
    {
        return qobject_cast<FakeTarnView *>(m_manager->ViewInstance(TTarnViewName::fnLagerUebersicht));
    }
    Table *liste() const { return GetTarnLagerModel()->memUmbuchungList; }
    double mengeBuchen() const { return liste()->field(QStringLiteral("menge_buchen"))->asFloat(); }
    QVariant sql(const QString &AQuery, const QVariantList &AValues = {})
    {
        const auto rows = m_gui.server().query(AQuery, AValues);
        return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
    }
    double bestand(int ALzrId, int ALpIdNr)
    {
        return sql(QStringLiteral("SELECT COALESCE(SUM(lbs_menge), 0) FROM lagerbestand WHERE lbs_lzr_idnr = ? "
                                  "AND lbs_lp_idnr = ?"),
                   {ALzrId, ALpIdNr})
            .toDouble();
    }
    QStringList warnings() const { return m_gui.seq.filter(QRegularExpression(QStringLiteral("^W:"))); }
    // The article's stock on the place as the place grid shows it, read back as a number ("" for
    // none shown); "-" when the place is not shown.
    QString gezeigterBestand(const QString &ALpKz) const
    {
        const QList<vaqtest::GridCellText> cells = vaqtest::shownCells(
            view()->FrameLagerAuswahl1->tvLagerplaetze, {QStringLiteral("lp_kz"), QStringLiteral("Bestand4Artikel")});
        int row = -1;
        for (const vaqtest::GridCellText &cell : cells)
            if (cell.column->fieldName() == u"lp_kz" && cell.shown == ALpKz)
                row = cell.index.row();
        for (const vaqtest::GridCellText &cell : cells)
            if (cell.column->fieldName() == u"Bestand4Artikel" && row >= 0 && cell.index.row() == row)
                return cell.shown.isEmpty() ? QString() : QString::number(QLocale().toDouble(cell.shown));
        return QStringLiteral("-");
    }
    // The article's stock on the place as the server holds it ("" for none).
    QString serverBestand(const QString &AArtNr, int ALpIdNr)
    {
        const QVariant menge = sql(QStringLiteral("SELECT SUM(b.lbs_menge) FROM lagerbestand b JOIN lagerzugang z ON "
                                                  "z.lzr_id = b.lbs_lzr_idnr WHERE b.lbs_lp_idnr = ? AND z.lew_artnr = ?"),
                                   {ALpIdNr, AArtNr});
        return menge.isNull() ? QString() : QString::number(menge.toDouble());
    }

    // The overview (a stand-in) first, then the transfer of the stock row; waits until the
    // show and its loads are done. AListeFehlschlagen: the server refuses the transfer list.
    void zeigen(const QString &AArtNr, int ALbsIdnr, int ALpIdnr = 0, bool AListeFehlschlagen = false)
    {
        m_gui.reset();
        if (AListeFehlschlagen) {
            ServerFault fault;
            fault.kind = ServerFault::Kind::ErrorEnvelope;
            fault.command = QStringLiteral("GetArtikelUmbuchungList");
            fault.times = 1;
            m_gui.server().addFault(fault);
        }
        if (!overview()) {
            const int finished = m_finished;
            m_manager->ShowView(TTarnViewName::fnLagerUebersicht, false, nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(m_finished > finished, 15000);
        }
        auto cargo = std::make_shared<TvaqTarnCargoParmsUmbuchenDetail>();
        cargo->ArtNr = AArtNr;
        cargo->LbsIdnr = ALbsIdnr;
        cargo->LpIdnr = ALpIdnr;
        const int finished = m_finished;
        overview()->DoFinish(TTarnViewName::fnLagerUmbuchenDetail, cargo);
        QTRY_VERIFY_WITH_TIMEOUT(m_finished > finished && m_manager->Currentview() == view(), 15000);
        QVERIFY(m_gui.waitIdle());
        QTest::qWait(20);
    }
    // Typed into the scan field as a scanner does, ending with Enter.
    void scan(const QString &AText)
    {
        view()->edtScannLagerplatz->setFocus();
        QTest::keyClicks(view()->edtScannLagerplatz, AText);
        QTest::keyClick(view()->edtScannLagerplatz, Qt::Key_Return);
        QVERIFY(m_gui.waitIdle());
        QTest::qWait(20);
    }
    // Moves the chooser to the location (its row, as a finger would), then taps "Auswahl" of
    // the free place.
    void waehlen(const QString &ALoKz, const QString &ALpKz)
    {
        TFrameLagerAuswahl *chooser = view()->FrameLagerAuswahl1;
        GridView *orte = chooser->tvLagerorte;
        const int ort = tableRowOf(GetTarnDatenModel()->memLagerorte, QStringLiteral("lo_kz"), ALoKz);
        QTest::mouseClick(orte->viewport(), Qt::LeftButton, Qt::NoModifier,
                          vaqtest::gridCellCentre(orte, orte->columnByFieldName(QStringLiteral("lo_kz")), ort));
        QVERIFY(m_gui.waitIdle());
        QTest::qWait(20);
        const int platz = tableRowOf(GetTarnDatenModel()->memLagerPlaetzeFrei, QStringLiteral("lp_kz"), ALpKz);
        QVERIFY2(platz >= 0, qPrintable(ALpKz));
        QTest::mouseClick(chooser->tvLagerplaetze->viewport(), Qt::LeftButton, Qt::NoModifier,
                          vaqtest::gridCellCentre(chooser->tvLagerplaetze, chooser->tvLagerplaetze_ActAuswahl, platz));
        QVERIFY(m_gui.waitIdle());
    }
    void tapPad(const QString &ACaption)
    {
        for (QPushButton *button : view()->Numblock->findChildren<QPushButton *>())
            if (button->text() == ACaption)
                vaqtest::tap(button);
    }
    QWidget *button(const char *AName) const { return view()->findChild<QWidget *>(QString::fromLatin1(AName)); }
    // "Speichern" tapped; waits for the post's answer.
    void speichern()
    {
        vaqtest::tap(button("btnMengeSpeichern"));
        QVERIFY(m_gui.waitIdle());
        QTest::qWait(20);
    }
    bool setEinFeld(bool AEinFeld)
    {
        return m_gui.setSetting(QStringLiteral("Lager"), QStringLiteral("AbgangBuchenMengeneingabe"),
                                QStringLiteral("ValueInt"), AEinFeld ? 2 : 1);
    }
    bool setLautBestand(bool AOn)
    {
        return m_gui.setSetting(QStringLiteral("Umbuchen"), QStringLiteral("MengeVorschlagLautBestand"),
                                QStringLiteral("ValueBool"), AOn ? 1 : 0);
    }
    // The master data loaded again, with the location KL managed by storage places or not
    // (then it is not among the locations, its places are still known).
    bool setKlMitPlaetzen(bool AMit)
    {
        m_gui.server().query(QStringLiteral("UPDATE lagerort SET lo_lagerplatz = ? WHERE lo_kz = 'KL'"), {AMit ? 1 : 0});
        return vaqtest::initStammdaten(*m_gui.appl());
    }
    // The article's pack size (al_bests) for one test.
    auto setPackung(double APackung)
    {
        const QVariant alt =
            m_gui.server().query(QStringLiteral("SELECT al_bests FROM artikel WHERE art_nr = '5001'")).value(0).value(0);
        m_gui.server().query(QStringLiteral("UPDATE artikel SET al_bests = ? WHERE art_nr = '5001'"), {APackung});
        return qScopeGuard([this, alt] {
            m_gui.server().query(QStringLiteral("UPDATE artikel SET al_bests = ? WHERE art_nr = '5001'"), {alt});
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_gui.start(), qPrintable(m_gui.error()));
        CreateTarnLagerModel(m_gui.appl());
        m_registry.RegisterView(TTarnViewName::fnLagerUmbuchenDetail,
                                TvaqTarnBaseView::ViewClassOf<TViewLagerUmbuchenDetail>());
        m_registry.RegisterView(TTarnViewName::fnLagerUebersicht, FakeTarnView::Class(QStringLiteral("uebersicht")));
        for (const QString &name : cTabellen)
            m_gui.server().query(QStringLiteral("CREATE TABLE saved_%1 AS SELECT * FROM %1").arg(name));
    }
    void cleanupTestCase()
    {
        FreeTarnLagerModel();
        m_gui.stop();
    }
    void init()
    {
        for (const QString &name : cTabellen)
            m_gui.server().query(QStringLiteral("DELETE FROM %1").arg(name));
        for (auto name = cTabellen.crbegin(); name != cTabellen.crend(); ++name)
            m_gui.server().query(QStringLiteral("INSERT INTO %1 SELECT * FROM saved_%1").arg(*name));
        QVERIFY(setEinFeld(false));
        QVERIFY(setLautBestand(false));
        m_container = std::make_unique<QWidget>();
        m_container->resize(1280, 800);
        m_manager = std::make_unique<TvaqTarnViewManager>();
        m_manager->setViewRegistry(&m_registry);
        m_manager->setViewContainer(m_container.get());
        m_manager->OnDoViewShowFinished = [this](TvaqTarnBaseView *) { ++m_finished; };
        m_container->show();
        QVERIFY(QTest::qWaitForWindowActive(m_container.get()));
        m_gui.reset();
    }
    void cleanup()
    {
        m_manager.reset();
        m_container.reset();
    }

    void proposals_data()
    {
        QTest::addColumn<bool>("zweiFelder");
        QTest::addColumn<bool>("lautBestand");
        QTest::addColumn<double>("packung");   // al_bests
        QTest::addColumn<double>("uevpMenge"); // al_uevp1_menge
        QTest::addColumn<double>("menge1");
        QTest::addColumn<double>("buchen");

        // The row holds 240.
        QTest::newRow("one field, setting off") << false << false << 12.0 << 720.0 << 0.0 << 1.0;
        QTest::newRow("one field, setting on") << false << true << 12.0 << 720.0 << 0.0 << 240.0;
        QTest::newRow("packs below pallet, on") << true << true << 12.0 << 720.0 << 20.0 << 240.0;
        QTest::newRow("packs above pallet, on") << true << true << 12.0 << 10.0 << 10.0 << 120.0;
        QTest::newRow("pallet, setting off") << true << false << 12.0 << 720.0 << 1.0 << 12.0;
        QTest::newRow("no pallet quantity") << true << false << 12.0 << 0.0 << 20.0 << 240.0;
        QTest::newRow("pack size 0, on") << true << true << 0.0 << 720.0 << 240.0 << 240.0;
        QTest::newRow("pack size 0, off") << true << false << 0.0 << 720.0 << 1.0 << 1.0;
        QTest::newRow("pack size 0, no pallet quantity") << true << false << 0.0 << 0.0 << 240.0 << 240.0;
        // Not whole packs: the field shows 34,286, the whole stock is booked.
        QTest::newRow("packs of 7, on") << true << true << 7.0 << 720.0 << 240.0 / 7 << 240.0;
        QTest::newRow("packs of 7, no pallet quantity") << true << false << 7.0 << 0.0 << 240.0 / 7 << 240.0;
    }
    // Quantity entry proposes by entry kind, setting and the article's pack and pallet sizes;
    // the quantity field has the focus with its text selected, the chooser is off. A pack size
    // of 0 counts as 1 also for the quantity booked.
    void proposals()
    {
        QFETCH(bool, zweiFelder);
        QFETCH(bool, lautBestand);
        QFETCH(double, packung);
        QFETCH(double, uevpMenge);
        QFETCH(double, menge1);
        QFETCH(double, buchen);
        const auto alt = m_gui.server().query(
            QStringLiteral("SELECT al_bests, al_uevp1_menge FROM artikel WHERE art_nr = '5001'")).value(0);
        QCOMPARE(alt.size(), 2);
        const auto restore = qScopeGuard([this, alt] {
            m_gui.server().query(
                QStringLiteral("UPDATE artikel SET al_bests = ?, al_uevp1_menge = ? WHERE art_nr = '5001'"), alt);
        });
        QVERIFY(setEinFeld(!zweiFelder));
        QVERIFY(setLautBestand(lautBestand));
        m_gui.server().query(
            QStringLiteral("UPDATE artikel SET al_bests = ?, al_uevp1_menge = ? WHERE art_nr = '5001'"),
            {packung, uevpMenge});
        zeigen(QStringLiteral("5001"), cOel240);
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emBrowse);
        QVERIFY(view()->edtScannLagerplatz->hasFocus());
        QVERIFY(view()->FrameLagerAuswahl1->isEnabled());
        QVERIFY(!view()->actMengeSpeichern->isEnabled());

        scan(QStringLiteral("9500000101"));
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emEingabe);
        QCOMPARE(view()->gbMengenEingabe->isVisible(), zweiFelder);
        QVERIFY(!view()->FrameLagerAuswahl1->isEnabled());
        QVERIFY(view()->actMengeSpeichern->isEnabled());
        QCOMPARE(mengeBuchen(), buchen);
        QCOMPARE(view()->edtMengeBuchen->value(), buchen);
        QLineEdit *fokus = zweiFelder ? static_cast<QLineEdit *>(view()->edtMenge1)
                                      : static_cast<QLineEdit *>(view()->edtMengeBuchen);
        QVERIFY(fokus->hasFocus());
        QCOMPARE(fokus->selectedText(), fokus->text());
        if (zweiFelder)
            QCOMPARE(view()->edtMenge1->value(), menge1);

        // "Verwerfen": the row as loaded, no target, browsing again.
        vaqtest::tap(button("btnMengeVerwerfen"));
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emBrowse);
        QCOMPARE(view()->LagerplatzID4Umbuchen(), -1);
        QCOMPARE(view()->edtLagerplatzId4Umbuchen->text(), QStringLiteral("-1"));
        QCOMPARE(liste()->state(), TableState::Browse);
        QCOMPARE(mengeBuchen(), 0.0);
        QVERIFY(view()->FrameLagerAuswahl1->isEnabled());
        QVERIFY(m_gui.commands().filter(QStringLiteral("MakeArtikelUmbuchung")).isEmpty());
    }

    // The info frame shows the chosen stock row; a host text with markup stays text.
    void chosenStockShown()
    {
        zeigen(QStringLiteral("5001"), cOel240);
        const QString rechts = view()->FrameArtikelInfo1->htRight->html();
        QVERIFY2(rechts.contains(QStringLiteral("Gewählter Bestand")), qPrintable(rechts));
        QVERIFY(rechts.contains(QStringLiteral("HL / 01-01-2")));
        QVERIFY(rechts.contains(QStringLiteral("Menge:  240,000")));
        QVERIFY(!rechts.contains(QStringLiteral("&lt;br&gt;")));
    }

    // Wrong targets: an unknown scanned id warns and keeps browsing; an undecodable scan
    // during quantity entry only clears the target, so saving warns; a chooser id the master
    // data refuse still enters quantity entry, and saving warns there too. Nothing is posted.
    void wrongTargets()
    {
        zeigen(QStringLiteral("5001"), cOel240);
        scan(QStringLiteral("9500009999"));
        QCOMPARE(warnings(), QStringList{QStringLiteral("W:Ungültige LagerplatzId: 9999")});
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emBrowse);
        QVERIFY(view()->edtScannLagerplatz->text().isEmpty());

        scan(QStringLiteral("9500000101"));
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emEingabe);
        m_gui.reset();
        scan(QStringLiteral("XY-12"));
        QCOMPARE(warnings(), QStringList{QStringLiteral("W:Ungültige LagerplatzId: XY-12")});
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emEingabe);
        QCOMPARE(view()->LagerplatzID4Umbuchen(), -1);
        QCOMPARE(view()->edtLagerplatzId4Umbuchen->text(), QStringLiteral("-1"));
        QVERIFY(view()->edtScannLagerplatz->text().isEmpty());
        m_gui.reset();
        speichern();
        QCOMPARE(warnings(), QStringList{QStringLiteral("W:Kein Lagerplatz gewählt")});

        vaqtest::tap(button("btnMengeVerwerfen"));
        m_gui.reset();
        view()->FrameLagerAuswahl1->OnLagerAuswahl(9999);
        QCOMPARE(warnings(), QStringList{QStringLiteral("W:Ungültige LagerplatzId: 9999")});
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emEingabe);
        speichern();
        QCOMPARE(warnings().last(), QStringLiteral("W:Kein Lagerplatz gewählt"));
        QVERIFY(m_gui.commands().filter(QStringLiteral("MakeArtikelUmbuchung")).isEmpty());
        QCOMPARE(bestand(5003, 102), 240.0);
    }

    void withoutRow_data()
    {
        QTest::addColumn<QString>("artNr");
        QTest::addColumn<int>("lbsIdnr");
        QTest::addColumn<bool>("request");
        QTest::newRow("no article") << "" << cOel240 << false;
        QTest::newRow("no stock row") << "5001" << 0 << false;
        QTest::newRow("empty answer") << "5001" << 9999 << true;
    }
    // Without the cargo's row in the list (after an earlier transfer left its own row there)
    // a chosen place does not start quantity entry and nothing can be posted.
    void withoutRow()
    {
        QFETCH(QString, artNr);
        QFETCH(int, lbsIdnr);
        QFETCH(bool, request);
        zeigen(QStringLiteral("5001"), cOel72);
        QCOMPARE(liste()->recordCount(), 1);
        const int shown = overview()->AfterShowFinishedCount;
        view()->DoFinishBack();
        QTRY_VERIFY(overview()->AfterShowFinishedCount > shown);
        zeigen(artNr, lbsIdnr);
        QCOMPARE(m_gui.server().requests(QStringLiteral("GetArtikelUmbuchungList")).isEmpty(), !request);

        waehlen(QStringLiteral("HL"), QStringLiteral("01-01-1"));
        QCOMPARE(view()->LagerplatzID4Umbuchen(), 101);
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emBrowse);
        QVERIFY(!view()->actMengeSpeichern->isEnabled());
        QCOMPARE(liste()->state(), TableState::Browse);
        view()->actMengeSpeichern->trigger();
        QVERIFY(m_gui.waitIdle());
        QVERIFY(m_gui.commands().filter(QStringLiteral("MakeArtikelUmbuchung")).isEmpty());
    }

    // By scan: the free places of the scanned place's location reload with the scanned place
    // as their current row, which is posted, with the quantity typed on the pad and saved by a
    // tap. The stock moves in the database, the view goes back, the free places' auto refresh
    // ends with it.
    void transferByScan()
    {
        QVERIFY(setEinFeld(true));
        zeigen(QStringLiteral("5001"), cOel240);
        QVERIFY(GetTarnDatenModel()->LagerPlaetzeFreiAutoRefresh());
        m_gui.reset();
        scan(QStringLiteral("9500000103"));
        QCOMPARE(m_gui.commands().filter(QStringLiteral("GetLagerPlaetzeList")).size(), 1);
        QCOMPARE(GetTarnDatenModel()->memLagerPlaetzeFrei->field(QStringLiteral("lp_idnr"))->asInteger(), 103);
        QCOMPARE(view()->edtAuswahlLagerort->text(), QStringLiteral("HL"));
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emEingabe);
        QVERIFY(view()->edtMengeBuchen->hasFocus());
        tapPad(QStringLiteral("5"));
        tapPad(QStringLiteral("0"));
        QCOMPARE(view()->edtMengeBuchen->text(), QStringLiteral("50"));
        const int shows = overview()->Shows.size();
        m_gui.reset();
        speichern();
        QCOMPARE(m_gui.lastParam(QStringLiteral("MakeArtikelUmbuchung"), QStringLiteral("lp_umbuchen")),
                 QStringLiteral("103"));
        QCOMPARE(m_gui.lastParam(QStringLiteral("MakeArtikelUmbuchung"), QStringLiteral("lo_umbuchen")),
                 QStringLiteral("1"));
        QCOMPARE(bestand(5003, 102), 190.0);
        QCOMPARE(bestand(5003, 103), 50.0);
        QTRY_COMPARE(overview()->Shows.size(), shows + 1);
        QVERIFY(overview()->Shows.last().NavigationZurueck);
        QVERIFY(!GetTarnDatenModel()->LagerPlaetzeFreiAutoRefresh());
    }

    // By the chooser, two-field entry: the packs proposed are posted to the place picked.
    void transferByChooser()
    {
        zeigen(QStringLiteral("5001"), cOel72);
        waehlen(QStringLiteral("HL"), QStringLiteral("01-01-1"));
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emEingabe);
        QCOMPARE(view()->edtAuswahlLagerplatz->text(), QStringLiteral("01-01-1"));
        QVERIFY(view()->edtMenge1->hasFocus());
        QTest::keyClicks(view()->edtMenge1, QStringLiteral("2"));
        QCOMPARE(mengeBuchen(), 24.0);
        speichern();
        QCOMPARE(m_gui.lastParam(QStringLiteral("MakeArtikelUmbuchung"), QStringLiteral("lp_umbuchen")),
                 QStringLiteral("101"));
        QCOMPARE(bestand(5004, 102), 48.0);
        QCOMPARE(bestand(5004, 101), 24.0);
        QTRY_COMPARE(m_manager->Currentview(), overview());
    }

    void mengeUndPackungen_data()
    {
        QTest::addColumn<QString>("menge"); // typed over the proposal into "Menge buchen"
        QTest::addColumn<QString>("packs"); // the packs field then
        QTest::newRow("whole packs") << "36" << "3,000";
        QTest::newRow("not whole packs") << "30" << "";
    }
    // Two-field entry the other way: the quantity typed sets the packs, or empties them when
    // it is not whole packs; it stays as typed and is what moves. "Verwerfen" leaves no packs.
    void mengeUndPackungen()
    {
        QFETCH(QString, menge);
        zeigen(QStringLiteral("5001"), cOel240);
        scan(QStringLiteral("9500000101"));
        QCOMPARE(view()->edtMenge1->value(), 1.0);
        view()->edtMengeBuchen->setFocus();
        view()->edtMengeBuchen->selectAll();
        QTest::keyClicks(view()->edtMengeBuchen, menge);
        QTEST(view()->edtMenge1->text(), "packs");
        QCOMPARE(view()->edtMengeBuchen->text(), menge);
        vaqtest::tap(button("btnMengeVerwerfen"));
        QVERIFY(view()->edtMenge1->text().isEmpty());

        scan(QStringLiteral("9500000101"));
        view()->edtMengeBuchen->setFocus();
        view()->edtMengeBuchen->selectAll();
        QTest::keyClicks(view()->edtMengeBuchen, menge);
        QTEST(view()->edtMenge1->text(), "packs");
        speichern();
        QCOMPARE(m_gui.lastParam(QStringLiteral("MakeArtikelUmbuchung"), QStringLiteral("menge_buchen")), menge);
        QCOMPARE(bestand(5003, 101), menge.toDouble());
        QTRY_COMPARE(m_manager->Currentview(), overview());
    }

    // A refused post returns to quantity entry with the row as it was and stays.
    void refusedPost()
    {
        zeigen(QStringLiteral("5001"), cOel240);
        scan(QStringLiteral("9500000101"));
        m_gui.server().addFault(ServerFault::refused(QStringLiteral("MakeArtikelUmbuchung"), QStringLiteral("Lagerplatz gesperrt")));
        QTest::keyClicks(view()->edtMenge1, QStringLiteral("3"));
        QCOMPARE(mengeBuchen(), 36.0);
        speichern();
        QCOMPARE(m_gui.server().requests(QStringLiteral("MakeArtikelUmbuchung")).size(), 1);
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emEingabe);
        QCOMPARE(liste()->field(QStringLiteral("lbs_menge"))->asFloat(), 240.0);
        QCOMPARE(view()->edtMenge1->value(), 1.0);
        QCOMPARE(mengeBuchen(), 12.0);
        QCOMPARE(bestand(5003, 102), 240.0);
        QCOMPARE(m_manager->Currentview(), view());
    }

    // The whole stock proposed in packs of 7 (34,286 shown) moves as it is; typed packs
    // move what they make.
    void wholeStockInPacks_data()
    {
        QTest::addColumn<QString>("packs"); // typed; empty: the proposal
        QTest::addColumn<double>("moved");
        QTest::newRow("proposed") << "" << 240.0;
        QTest::newRow("typed") << "34" << 238.0;
    }
    void wholeStockInPacks()
    {
        QFETCH(QString, packs);
        QFETCH(double, moved);
        QVERIFY(setLautBestand(true));
        const auto restore = setPackung(7);
        zeigen(QStringLiteral("5001"), cOel240);
        scan(QStringLiteral("9500000101"));
        QCOMPARE(view()->edtMenge1->text(), QStringLiteral("34,286"));
        if (!packs.isEmpty())
            QTest::keyClicks(view()->edtMenge1, packs);
        speichern();
        QCOMPARE(m_gui.lastParam(QStringLiteral("MakeArtikelUmbuchung"), QStringLiteral("menge_buchen")),
                 QString::number(moved));
        QCOMPARE(bestand(5003, 101), moved);
        QCOMPARE(bestand(5003, 102), 240.0 - moved);
        QTRY_COMPARE(m_manager->Currentview(), overview());
    }

    // A place whose location is not loaded is refused like an unknown place, when it is
    // chosen and when it cannot be made current again for the post: nothing moves.
    void placeOfMissingLocation()
    {
        const auto restore = qScopeGuard([this] { setKlMitPlaetzen(true); });
        zeigen(QStringLiteral("5001"), cOel240);
        QVERIFY(setKlMitPlaetzen(false));
        m_gui.reset();
        scan(QStringLiteral("9500000202"));
        QCOMPARE(warnings(), QStringList{QStringLiteral("W:Ungültige LagerplatzId: 202")});
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emBrowse);
        QCOMPARE(view()->LagerplatzID4Umbuchen(), -1);

        // Chosen while KL was loaded; the master data loaded again without it before "Speichern".
        QVERIFY(setKlMitPlaetzen(true));
        scan(QStringLiteral("9500000202"));
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emEingabe);
        QVERIFY(setKlMitPlaetzen(false));
        m_gui.reset();
        speichern();
        QCOMPARE(warnings(), QStringList{QStringLiteral("W:Ungültige LagerplatzId: 202")});
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emBrowse);
        QCOMPARE(liste()->state(), TableState::Browse);
        QVERIFY(m_gui.commands().filter(QStringLiteral("MakeArtikelUmbuchung")).isEmpty());
        QCOMPARE(bestand(5003, 102), 240.0);
    }

    // Without the setting "MengeVorschlagLautBestand" quantity entry does not start at all:
    // the row stays as it was, "Speichern" off, the mode browsing.
    void missingSetting()
    {
        zeigen(QStringLiteral("5001"), cOel240);
        const QString key = QStringLiteral("MengeVorschlagLautBestand");
        m_gui.server().query(
            QStringLiteral("UPDATE config SET cfg_key = 'weg' WHERE cfg_section = 'Umbuchen' AND cfg_key = ?"), {key});
        const auto restore = qScopeGuard([this, key] {
            m_gui.server().query(
                QStringLiteral("UPDATE config SET cfg_key = ? WHERE cfg_section = 'Umbuchen' AND cfg_key = 'weg'"), {key});
            vaqtest::initConfig(*m_gui.appl());
        });
        QVERIFY(vaqtest::initConfig(*m_gui.appl()));
        vaqtest::ReportSpy reports;
        scan(QStringLiteral("9500000101"));
        QCOMPARE(reports.count(), 1);
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emBrowse);
        QCOMPARE(liste()->state(), TableState::Browse);
        QVERIFY(!view()->actMengeSpeichern->isEnabled());
        QVERIFY(!view()->pnlMengenEingabe->isEnabled());
        QVERIFY(view()->FrameLagerAuswahl1->isEnabled());
    }

    void unknownOutcome_data()
    {
        QTest::addColumn<QString>("art"); // see vaqtest::AusgangUnbekannt
        QTest::newRow("dropped after the transfer") << "dropafter";
        QTest::newRow("answer after the time-out") << "timeout";
        QTest::newRow("dropped before it") << "drop";
        QTest::newRow("dropped after it, read-back refused") << "nachlesen";
    }
    // The answer of the transfer goes missing: the user is told, the row is read back, and
    // the screen follows the server: moved once and back to the overview, or not moved and
    // quantity entry again on the row as the server has it. Without an answer to the
    // read-back either, no row is left to post from. Nothing is sent a second time.
    void unknownOutcome()
    {
        QFETCH(QString, art);
        const bool moved = vaqtest::AusgangUnbekannt::Ausgefuehrt(art);
        const bool unbekannt = art == u"nachlesen";
        zeigen(QStringLiteral("5001"), cOel240);
        scan(QStringLiteral("9500000101"));
        QTest::keyClicks(view()->edtMenge1, QStringLiteral("3"));
        m_gui.reset();
        vaqtest::ErgebnisSpy spy(*m_gui.appl());
        const vaqtest::AusgangUnbekannt fault(m_gui.server(), QStringLiteral("MakeArtikelUmbuchung"), art,
                                              QStringLiteral("GetArtikelUmbuchungList"));
        speichern();
        QCOMPARE(spy.Fehler(vaqtest::AusgangUnbekannt::TransportText(art)), QString());
        QVERIFY(warnings().isEmpty());
        // Undecided, the free places are read again as well.
        QStringList commands{QStringLiteral("MakeArtikelUmbuchung"), QStringLiteral("GetArtikelUmbuchungList")};
        if (unbekannt)
            commands << QStringLiteral("GetLagerPlaetzeList");
        QCOMPARE(m_gui.commands(), commands);
        QCOMPARE(bestand(5003, 102), moved ? 204.0 : 240.0);
        QCOMPARE(bestand(5003, 101), moved ? 36.0 : 0.0);
        if (unbekannt) {
            QVERIFY(m_gui.seq.contains("E:" + cTarnStandUnbekannt));
            QCOMPARE(view()->EingabeModus(), TEingabeModus::emBrowse);
            QCOMPARE(liste()->recordCount(), 0);
            QVERIFY(!view()->actMengeSpeichern->isEnabled());
            waehlen(QStringLiteral("HL"), QStringLiteral("01-01-1"));
            QCOMPARE(view()->EingabeModus(), TEingabeModus::emBrowse);
        } else if (moved) {
            QCOMPARE(spy.EinErgebnis(), std::optional(TNachgelesen::ngAusgefuehrt));
            QTRY_COMPARE(m_manager->Currentview(), overview());
        } else {
            QCOMPARE(spy.EinErgebnis(), std::optional(TNachgelesen::ngNichtAusgefuehrt));
            QCOMPARE(view()->EingabeModus(), TEingabeModus::emEingabe);
            QCOMPARE(liste()->field(QStringLiteral("lbs_menge"))->asFloat(), 240.0);
            QCOMPARE(liste()->state(), TableState::Edit);
            QCOMPARE(view()->LagerplatzID4Umbuchen(), 101);
        }
        QTest::qWait(200);
        QCOMPARE(m_gui.server().requests(QStringLiteral("MakeArtikelUmbuchung")).size(), 1);
        QCOMPARE(view() && view()->lblListeNichtGelesen->isVisible(), unbekannt);
    }

    void quelleGeaendert_data()
    {
        QTest::addColumn<QString>("art"); // see vaqtest::AusgangUnbekannt
        QTest::newRow("dropped after the transfer") << "dropafter";
        QTest::newRow("dropped before it") << "drop";
    }
    // Someone else changed the source row between the load and "Speichern", and the answer
    // went missing: the row read back shows neither its stock as loaded nor that less the
    // quantity. The outcome cannot be decided (never "not carried out"): the user is told,
    // the entry is closed with its target, the row shows the server's stock, and "Speichern"
    // sends nothing from the old entry. The server holds the transfer at most once.
    void quelleGeaendert()
    {
        QFETCH(QString, art);
        const bool moved = vaqtest::AusgangUnbekannt::Ausgefuehrt(art);
        zeigen(QStringLiteral("5001"), cOel240);
        scan(QStringLiteral("9500000101"));
        QTest::keyClicks(view()->edtMenge1, QStringLiteral("3"));
        m_gui.server().query(QStringLiteral("UPDATE lagerbestand SET lbs_menge = 200 WHERE lbs_id = ?"), {cOel240});
        m_gui.reset();
        vaqtest::ErgebnisSpy spy(*m_gui.appl());
        const vaqtest::AusgangUnbekannt fault(m_gui.server(), QStringLiteral("MakeArtikelUmbuchung"), art,
                                              QStringLiteral("GetArtikelUmbuchungList"));
        speichern();
        QCOMPARE(spy.Fehler(vaqtest::AusgangUnbekannt::TransportText(art)), QString());
        QCOMPARE(spy.EinErgebnis(), std::optional(TNachgelesen::ngUnbekannt));
        // The rows were read: the text says they show neither state, not that they were not read.
        QVERIFY2(m_gui.seq.contains("E:" + cTarnStandWederNoch), qPrintable(m_gui.seq.join(u'|')));
        QVERIFY2(spy.Meldungen.last().Lang.startsWith(
                     QStringLiteral("Umbuchung von 36,000, Artikel 5001, Lagerplatz 01-01-2 nach ")),
                 qPrintable(spy.Meldungen.last().Lang));
        QCOMPARE(m_manager->Currentview(), view());
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emBrowse);
        QCOMPARE(view()->LagerplatzID4Umbuchen(), -1);
        QVERIFY(!view()->actMengeSpeichern->isEnabled());
        QVERIFY(!view()->pnlMengenEingabe->isEnabled());
        QVERIFY(view()->edtMenge1->text().isEmpty());
        QCOMPARE(liste()->state(), TableState::Browse);
        QCOMPARE(liste()->field(QStringLiteral("lbs_menge"))->asFloat(), moved ? 164.0 : 200.0);
        QVERIFY(!view()->lblListeNichtGelesen->isVisible());
        const QString rechts = view()->FrameArtikelInfo1->htRight->html();
        QVERIFY2(rechts.contains(moved ? QStringLiteral("Menge:  164,000") : QStringLiteral("Menge:  200,000")),
                 qPrintable(rechts));
        // The place grid shows the server's stock too: read again, not the stock of the show.
        QVERIFY(m_gui.waitIdle());
        for (const auto &[kz, id] : {std::pair(QStringLiteral("01-01-1"), 101), std::pair(QStringLiteral("01-01-2"), 102)})
            QCOMPARE(gezeigterBestand(kz), serverBestand(QStringLiteral("5001"), id));

        vaqtest::tap(button("btnMengeSpeichern"));
        view()->actMengeSpeichern->trigger();
        QTest::qWait(200);
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(m_gui.server().requests(QStringLiteral("MakeArtikelUmbuchung")).size(), 1);
        QCOMPARE(bestand(5003, 102), moved ? 164.0 : 200.0);
        QCOMPARE(bestand(5003, 101), moved ? 36.0 : 0.0);
    }

    void listeNichtGelesen_data()
    {
        QTest::addColumn<bool>("nachlesen");
        QTest::newRow("load failed") << false;
        QTest::newRow("read-back failed") << true;
    }
    // A transfer list that could not be read takes no quantity entry, and the view says so
    // until it is shown again, which reads the list: then the transfer can be made.
    void listeNichtGelesen()
    {
        QFETCH(bool, nachlesen);
        if (nachlesen) {
            zeigen(QStringLiteral("5001"), cOel240);
            QVERIFY(!view()->lblListeNichtGelesen->isVisible());
            scan(QStringLiteral("9500000101"));
            QTest::keyClicks(view()->edtMenge1, QStringLiteral("3"));
            const vaqtest::AusgangUnbekannt fault(m_gui.server(), QStringLiteral("MakeArtikelUmbuchung"),
                                                  QStringLiteral("nachlesen"),
                                                  QStringLiteral("GetArtikelUmbuchungList"));
            speichern();
        } else {
            zeigen(QStringLiteral("5001"), cOel240, 0, true);
        }
        QVERIFY(view()->lblListeNichtGelesen->isVisible());
        QCOMPARE(view()->lblListeNichtGelesen->text(), FrameControls::cListeNichtGelesen);
        waehlen(QStringLiteral("HL"), QStringLiteral("01-01-1"));
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emBrowse);
        QVERIFY(!view()->actMengeSpeichern->isEnabled());
        view()->actMengeSpeichern->trigger();
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(m_gui.server().requests(QStringLiteral("MakeArtikelUmbuchung")).size(), nachlesen ? 1 : 0);

        const int shown = overview()->AfterShowFinishedCount;
        view()->DoFinishBack();
        QTRY_VERIFY(overview()->AfterShowFinishedCount > shown);
        const double stock = bestand(5003, 102);
        zeigen(QStringLiteral("5001"), cOel240);
        QCOMPARE(m_gui.commands().count(QStringLiteral("GetArtikelUmbuchungList")), 1);
        QVERIFY(!view()->lblListeNichtGelesen->isVisible());
        QCOMPARE(liste()->field(QStringLiteral("lbs_menge"))->asFloat(), stock);
        scan(QStringLiteral("9500000101"));
        QCOMPARE(view()->EingabeModus(), TEingabeModus::emEingabe);
        QVERIFY(view()->actMengeSpeichern->isEnabled());
    }
};

VAQ_TEST_MAIN(TestLagerUmbuchen)
#include "tst_lagerumbuchen.moc"
