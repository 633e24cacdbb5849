#include "FakeTarnView.h"
#include "VaqPlatzAuswahl.h"
#include "VaqTestGui.h"
#include "VaqTestMain.h"
#include "VaqTestScreens.h"

#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/TFrameBestandsInfoArtikel.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/views/TViewLagerUebersicht.h"
#include "screens/views/TViewLagerUmbuchenDetail.h"
#include "screens/views/TViewNachmagainierung.h"
#include "table/Table.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/edit/TvaqcxTextEdit.h"
#include "toolkit/grid/GridView.h"

using vaqtest::tableRowOf;

// The restocking view in a view manager: with a stand-in of the stock overview, or with the
// real overview and transfer view for the whole way from a proposal to the transfer.
class TestNachmagazinierung : public QObject
{
    Q_OBJECT

private:
    vaqtest::GuiApplFixture m_gui;
    TvaqTarnViewRegistry m_registry; // overview stand-in
    TvaqTarnViewRegistry m_kette;    // the real views
    std::unique_ptr<QWidget> m_container;
    std::unique_ptr<TvaqTarnViewManager> m_manager;
    QList<TTarnViewName> m_finished;

    template <class TView>
    TView *instance(TTarnViewName AName) const
    {
        return qobject_cast<TView *>(m_manager->ViewInstance(AName));
    }
    TViewNachmagainierung *view() const
    {
        return instance<TViewNachmagainierung>(TTarnViewName::fnNachmagazinierung);
    }
    Table *liste() const { return GetTarnLagerModel()->memNachmagazinierung; }
    void start(TvaqTarnViewRegistry *ARegistry)
    {
        m_manager->setViewRegistry(ARegistry);
        m_manager->ShowView(TTarnViewName::fnNachmagazinierung, false, nullptr);
        QVERIFY(waitFinished(TTarnViewName::fnNachmagazinierung, 1));
    }
    // Waits until AView is current with ATimes shows finished in all, and no work runs.
    bool waitFinished(TTarnViewName AView, int ATimes, int AMinRequests = 0)
    {
        if (!QTest::qWaitFor(
                [&] {
                    return m_manager->Currentview() && m_manager->Currentview()->ViewName() == AView
                        && m_finished.count(AView) >= ATimes;
                },
                15000))
            return false;
        const bool idle = m_gui.waitIdle(AMinRequests);
        QTest::qWait(20);
        return idle;
    }
    void suchen(const QString &AText)
    {
        m_gui.reset();
        view()->edtSuche->setFocus();
        view()->edtSuche->selectAll();
        QTest::keyClick(view()->edtSuche, Qt::Key_Backspace);
        QTest::keyClicks(view()->edtSuche, AText);
        QTest::keyClick(view()->edtSuche, Qt::Key_Return);
        QVERIFY(m_gui.waitIdle(1));
    }
    // Taps the row button of the proposal of the article.
    void umbuchen(const QString &AArtNr)
    {
        const int row = tableRowOf(liste(), QStringLiteral("artnr"), AArtNr);
        QVERIFY(row >= 0);
        GridView *grid = view()->btvNachmagazinierung;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                          vaqtest::gridCellCentre(grid, view()->btvNachmagazinierung_Umbuchen, row));
    }
    std::shared_ptr<TvaqTarnCargoParamsLagerUebersicht> overviewCargo() const
    {
        auto *overview = instance<FakeTarnView>(TTarnViewName::fnLagerUebersicht);
        if (!overview || overview->Shows.isEmpty())
            return {};
        return std::dynamic_pointer_cast<TvaqTarnCargoParamsLagerUebersicht>(overview->Shows.last().Cargo);
    }
    double bestand(int ALzrId, int ALpIdNr)
    {
        const auto rows = m_gui.server().query(
            QStringLiteral("SELECT COALESCE(SUM(lbs_menge), 0) FROM lagerbestand WHERE lbs_lzr_idnr = ? "
                           "AND lbs_lp_idnr = ?"),
            {ALzrId, ALpIdNr});
        return rows.value(0).value(0).toDouble();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_gui.start(), qPrintable(m_gui.error()));
        CreateTarnLagerModel(m_gui.appl());
        for (TvaqTarnViewRegistry *registry : {&m_registry, &m_kette})
            registry->RegisterView(TTarnViewName::fnNachmagazinierung,
                                   TvaqTarnBaseView::ViewClassOf<TViewNachmagainierung>());
        m_registry.RegisterView(TTarnViewName::fnLagerUebersicht, FakeTarnView::Class(QStringLiteral("uebersicht")));
        m_kette.RegisterView(TTarnViewName::fnLagerUebersicht, TvaqTarnBaseView::ViewClassOf<TViewLagerUebersicht>());
        m_kette.RegisterView(TTarnViewName::fnLagerUmbuchenDetail,
                             TvaqTarnBaseView::ViewClassOf<TViewLagerUmbuchenDetail>());
        m_gui.server().query(QStringLiteral("CREATE TABLE saved_lagerbestand AS SELECT * FROM lagerbestand"));
    }
    void cleanupTestCase()
    {
        FreeTarnLagerModel();
        m_gui.stop();
    }
    void init()
    {
        m_gui.server().query(QStringLiteral("DELETE FROM lagerbestand"));
        m_gui.server().query(QStringLiteral("INSERT INTO lagerbestand SELECT * FROM saved_lagerbestand"));
        m_container = std::make_unique<QWidget>();
        m_container->resize(1280, 800);
        m_manager = std::make_unique<TvaqTarnViewManager>();
        m_manager->setViewContainer(m_container.get());
        m_finished.clear();
        m_manager->OnDoViewShowFinished = [this](TvaqTarnBaseView *AView) { m_finished << AView->ViewName(); };
        m_container->show();
        QVERIFY(QTest::qWaitForWindowActive(m_container.get()));
        m_gui.reset();
    }
    void cleanup()
    {
        m_manager.reset();
        m_container.reset();
    }

    // Shown: every proposal, grouped by the target location with the groups open. A search
    // sends its text (an empty one all) and leaves it selected for the next scan. A proposal
    // opens the overview of its article with the exact texts, the target left out and the
    // target place handed on.
    void searchAndCargo()
    {
        start(&m_registry);
        QCOMPARE(m_gui.lastParam(QStringLiteral("Nachmagazinierung"), QStringLiteral("ArtNr")), QString());
        QVERIFY(m_gui.server().lastRequest(QStringLiteral("Nachmagazinierung")));
        QCOMPARE(liste()->recordCount(), 3);
        QVERIFY(vaqtest::allGroupsExpanded(view()->btvNachmagazinierung));

        suchen(QStringLiteral("4712"));
        QCOMPARE(m_gui.lastParam(QStringLiteral("Nachmagazinierung"), QStringLiteral("ArtNr")),
                 QStringLiteral("4712"));
        QCOMPARE(liste()->recordCount(), 1);
        QCOMPARE(view()->edtSuche->selectedText(), QStringLiteral("4712"));
        QVERIFY(view()->edtSuche->hasFocus());

        suchen(QString());
        QVERIFY(m_gui.server().lastRequest(QStringLiteral("Nachmagazinierung")));
        QCOMPARE(m_gui.lastParam(QStringLiteral("Nachmagazinierung"), QStringLiteral("ArtNr")), QString());
        QCOMPARE(liste()->recordCount(), 3);

        umbuchen(QStringLiteral("4712"));
        QTRY_VERIFY(overviewCargo());
        const auto cargo = overviewCargo();
        QCOMPARE(cargo->ArtNr, QStringLiteral("4712"));
        QCOMPARE(cargo->NotLoIdNr, 2);
        QCOMPARE(cargo->ZuLpIdNr, 202);
        QCOMPARE(cargo->CustomInfo1, QStringLiteral("Zu Lo / Lp KL / K-A-02"));
        QCOMPARE(cargo->CustomInfo2, QStringLiteral("Von Lo HL "));
        QCOMPARE(cargo->CustomInfo3, QStringLiteral("Bestand: 2.200,00 / MengeVorschlag: 1.600,00"));
        QVERIFY(!cargo->ClearEingabe);
    }

    // After a filtered search, back from the overview loads every proposal again and focuses
    // the one that was opened, not the row it had in the filtered list.
    void backFocusesProposal()
    {
        start(&m_registry);
        suchen(QStringLiteral("5001"));
        QCOMPARE(liste()->recordCount(), 1);
        umbuchen(QStringLiteral("5001"));
        QTRY_VERIFY(overviewCargo());
        m_gui.reset();
        m_manager->ShowLastView();
        QVERIFY(waitFinished(TTarnViewName::fnNachmagazinierung, 2, 1));
        QCOMPARE(m_gui.lastParam(QStringLiteral("Nachmagazinierung"), QStringLiteral("ArtNr")), QString());
        QCOMPARE(liste()->recordCount(), 3);
        const int row = tableRowOf(liste(), QStringLiteral("artnr"), QStringLiteral("5001"));
        QVERIFY(row > 0);
        QCOMPARE(view()->btvNachmagazinierung->focusedRecordIndex(), row);
        QVERIFY(vaqtest::allGroupsExpanded(view()->btvNachmagazinierung));
    }

    // The whole way: a proposal opens the overview without its target location; a stock row
    // there opens the transfer already in quantity entry for the proposal's target place, the
    // chooser showing that place's location and free places with the place current; saving
    // moves the stock and comes back to the overview, which searches again.
    void proposalToTransfer()
    {
        start(&m_kette);
        umbuchen(QStringLiteral("4712"));
        QVERIFY(waitFinished(TTarnViewName::fnLagerUebersicht, 1, 1));
        QCOMPARE(m_gui.lastParam(QStringLiteral("GetLagerbestandDetail"), QStringLiteral("Restriction")),
                 QStringLiteral("lo_idnr <> 2"));
        auto *overview = instance<TViewLagerUebersicht>(TTarnViewName::fnLagerUebersicht);
        TFrameBestandsInfoArtikel *frame = overview->LagerArtikelInfoFrame();
        QVERIFY(frame);
        QTRY_VERIFY(frame->InitDone());
        QVERIFY(m_gui.waitIdle());
        Table *bestandList = GetTarnLagerModel()->memArtikelLagerbestandList;
        const int row = tableRowOf(bestandList, QStringLiteral("lbsidnr"), 11); // 1200 on 01-01-1 in HL
        QVERIFY(row >= 0);
        QTest::mouseClick(frame->vBestandsinfoArtikel->viewport(), Qt::LeftButton, Qt::NoModifier,
                          vaqtest::gridCellCentre(frame->vBestandsinfoArtikel, frame->vBestandsinfoArtikel_Umbuchen,
                                                  row));

        QVERIFY(waitFinished(TTarnViewName::fnLagerUmbuchenDetail, 1, 1));
        auto *transfer = instance<TViewLagerUmbuchenDetail>(TTarnViewName::fnLagerUmbuchenDetail);
        QCOMPARE(transfer->EingabeModus(), TEingabeModus::emEingabe);
        QCOMPARE(transfer->LagerplatzID4Umbuchen(), 202);
        QCOMPARE(transfer->edtAuswahlLagerort->text(), QStringLiteral("KL"));
        QCOMPARE(transfer->edtAuswahlLagerplatz->text(), QStringLiteral("K-A-02"));
        // The pallet of 4712 (EUR) leaves the small places of KL out of the free places.
        const QString abweichung = vaqtest::platzAuswahlAbweichung(transfer->FrameLagerAuswahl1, 202, false);
        QVERIFY2(abweichung.isEmpty(), qPrintable(abweichung));
        const double menge = GetTarnLagerModel()->memUmbuchungList->field(QStringLiteral("menge_buchen"))->asFloat();
        QVERIFY(menge > 0);
        m_gui.reset();
        vaqtest::tap(transfer->findChild<QWidget *>(QStringLiteral("btnMengeSpeichern")));
        QVERIFY(waitFinished(TTarnViewName::fnLagerUebersicht, 2, 2));
        QCOMPARE(m_gui.lastParam(QStringLiteral("MakeArtikelUmbuchung"), QStringLiteral("lp_umbuchen")),
                 QStringLiteral("202"));
        QCOMPARE(bestand(5008, 101), 1200 - menge);
        QCOMPARE(bestand(5008, 202), menge);
        QCOMPARE(m_gui.lastParam(QStringLiteral("GetLagerbestandDetail"), QStringLiteral("ArtNr")),
                 QStringLiteral("4712"));
        QCOMPARE(m_gui.lastParam(QStringLiteral("GetLagerbestandDetail"), QStringLiteral("Restriction")),
                 QStringLiteral("lo_idnr <> 2"));
    }
};

VAQ_TEST_MAIN(TestNachmagazinierung)
#include "tst_nachmagazinierung.moc"
