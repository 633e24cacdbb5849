#include "VaqAusgangUnbekannt.h"
#include "VaqErgebnisSpy.h"
#include "VaqTestGui.h"
#include "VaqTestMain.h"
#include "VaqTestScreens.h"
#include "VaqViewHost.h"

#include "core/base/TarnUnknownOutcome.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/TFrameArtikelInfo.h"
#include "screens/frames/TFrameLbsAbgangBuchen.h"
#include "screens/frames/TFrameLbsZugangBuchen.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnHtmlLabel.h"
#include "screens/views/TBelegeDetailMengen.h"
#include "screens/views/TViewKommissionierenDetail.h"
#include "screens/views/TViewWareneingangDetail.h"
#include "table/Table.h"
#include "toolkit/edit/TvaqcxDBEdits.h"
#include "toolkit/grid/GridView.h"

#include <QScopeGuard>
#include <QTimer>

namespace {

// Picking head 1002, position 10022: 24 STK of article 5001 (sales unit KAR of 12), nothing
// picked; its sub-position 100221 holds 12 of them. Stock row lbs 4 serves it (best before
// 31.05.2025). Goods-receipt head 2001, position 20011: 2400 STK of 4711.
const int cKopfKom = 1002;
const int cPosKom = 10022;
const int cSubPos = 100221;
const QString cGuidKom = QStringLiteral("{A0000000-0000-4000-8000-000000010022}");
const QString cGuidSub = QStringLiteral("{B0000000-0000-4000-8000-000000100221}");
const int cKopfWe = 2001;
const int cPosWe = 20011;
// Picking head 1001, position 10012: 500 STK of 4712 (KAR of 200), no sub-positions; stock
// row lbs 11 (receipt 5008) holds 1200.
const int cKopf500 = 1001;
const int cPos500 = 10012;
const QString cGuid500 = QStringLiteral("{A0000000-0000-4000-8000-000000010012}");

} // namespace

class TestPositionDetail : public QObject
{
    Q_OBJECT

private:
    vaqtest::GuiApplFixture m_gui;
    std::unique_ptr<TvaqTarnModelBelege> m_model;
    std::unique_ptr<vaqtest::ViewHost> m_host;
    QString m_zeile2; // the second header line as the main form shows it

    TViewKommissionierenDetail *kom() const { return m_host->current<TViewKommissionierenDetail>(); }
    TViewWareneingangDetail *we() const { return m_host->current<TViewWareneingangDetail>(); }

    void host(TTarnViewName AZurueck)
    {
        m_host = std::make_unique<vaqtest::ViewHost>(AZurueck);
        m_host->registry.RegisterView(TTarnViewName::fnBelegePositionenKommissionierenDetail,
                                      TvaqTarnBaseView::ViewClassOf<TViewKommissionierenDetail>());
        m_host->registry.RegisterView(TTarnViewName::fnBelegePositionenWareneingangDetail,
                                      TvaqTarnBaseView::ViewClassOf<TViewWareneingangDetail>());
    }
    // The picking view for the position (or sub-position) as the positions view opens it.
    bool zeigenKom(TvaqLbPosTyp ATyp, bool ADoFinishAfterPost)
    {
        return zeigenKom(ATyp, ADoFinishAfterPost, cKopfKom, cPosKom, QStringLiteral("5001"),
                         ATyp == TvaqLbPosTyp::ptGfPosition ? cGuidKom : cGuidSub);
    }
    // ANachDemLaden runs once the model holds the rows, before the view is shown.
    bool zeigenKom(TvaqLbPosTyp ATyp, bool ADoFinishAfterPost, int AKopf, int APos, const QString &AArtNr,
                   const QString &AGuid, const std::function<void()> &ANachDemLaden = {})
    {
        m_model = vaqtest::openBelegeModel(m_gui.appl(), TvaqDaBereichTyp::dbtKommissionieren, AKopf, APos);
        if (!m_model)
            return false;
        if (ANachDemLaden)
            ANachDemLaden();
        if (ATyp == TvaqLbPosTyp::ptGfPositionSub && !m_model->memDaPosSub->locate(QStringLiteral("das_fsguid"), AGuid))
            return false;
        host(TTarnViewName::fnBelegePositionenKommissionieren);
        auto cargo = std::make_shared<TvaqTarnCargoParamsKommissionierenDetail>();
        cargo->BelegeModel = m_model.get();
        cargo->ArtNr = AArtNr;
        cargo->PosGuid = AGuid;
        cargo->PosDatenTyp = ATyp;
        cargo->DoFinishAfterPost = ADoFinishAfterPost;
        const bool shown = m_host->showFrom(TTarnViewName::fnBelegePositionenKommissionierenDetail, cargo);
        return shown && m_gui.waitIdle() && !kom()->FrameArtikelInfo1->htRight->html().isEmpty();
    }
    bool zeigenWe()
    {
        m_model = vaqtest::openBelegeModel(m_gui.appl(), TvaqDaBereichTyp::dbtWareneingang, cKopfWe, cPosWe);
        if (!m_model)
            return false;
        host(TTarnViewName::fnBelegePositionenWareneingang);
        auto cargo = std::make_shared<TvaqTarnCargoParamsWareneingangDetail>();
        cargo->BelegeModel = m_model.get();
        const bool shown = m_host->showFrom(TTarnViewName::fnBelegePositionenWareneingangDetail, cargo);
        return shown && m_gui.waitIdle() && !we()->FrameArtikelInfo1->htRight->html().isEmpty();
    }
    // AMenge typed into the goods-receipt frame's quantity, then "Hinzufügen".
    void zubuchen(const QString &AMenge)
    {
        TFrameLbsZugangBuchen *frame = we()->FrameLbsZugangBuchen1;
        frame->edtMengeBuchen->setFocus();
        QTest::keyClicks(frame->edtMengeBuchen, AMenge);
        QTest::mouseClick(frame->findChild<QWidget *>(QStringLiteral("btnHinzufuegen")), Qt::LeftButton);
    }
    // Received 5 by the real path: the booking in carried out, then its save refused.
    bool zugebuchtSpeichernAbgelehnt()
    {
        auto &server = m_gui.server();
        if (!zeigenWe())
            return false;
        server.addFault(fehler(QStringLiteral("DaPosUpdate")));
        zubuchen(QStringLiteral("5"));
        const bool gesendet = QTest::qWaitFor([&] { return m_gui.commands().contains(QStringLiteral("DaPosUpdate")); }, 15000);
        const bool fertig = gesendet && m_gui.waitIdle();
        server.clearFaults();
        return fertig;
    }
    // "Bearbeiten" tapped on the stock row ALbsId.
    void bearbeiten(int ALbsId)
    {
        TFrameLbsAbgangBuchen *frame = kom()->FrameLbsAbgangBuchen1;
        const int row = vaqtest::tableRowOf(GetTarnLagerModel()->memLbsAbgangList, QStringLiteral("lbs_id"), ALbsId);
        QVERIFY(row >= 0);
        QTest::mouseClick(frame->tvLbsAbgangList->viewport(), Qt::LeftButton, Qt::NoModifier,
                          vaqtest::gridCellCentre(frame->tvLbsAbgangList, frame->tvLbsAbgangList_Bearbeiten, row));
    }
    // Books APacks packs of 12 from stock row 4 (typed, Enter).
    void auslagern(const QString &APacks)
    {
        TFrameLbsAbgangBuchen *frame = kom()->FrameLbsAbgangBuchen1;
        bearbeiten(4);
        QVERIFY(frame->EingabeAktiv());
        vaqtest::typeIntoFocus(APacks);
        vaqtest::keyIntoFocus(Qt::Key_Return);
    }
    QVariantList gespeichert(const QString &ATable, const QString &APrefix, int AId)
    {
        const auto rows = m_gui.server().query(
            QStringLiteral("SELECT %2mengeks, %2fertig FROM %1 WHERE %2id = ?").arg(ATable, APrefix), {AId});
        return rows.value(0);
    }
    QString rechts() const
    {
        TvaqTarnBaseView *view = m_host->manager.Currentview();
        return view->findChild<TFrameArtikelInfo *>()->htRight->html();
    }
    static ServerFault fehler(const QString &ACommand)
    {
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = ACommand;
        return fault;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_gui.start(), qPrintable(m_gui.error()));
        CreateTarnLagerModel(m_gui.appl());
        TFrameLbsAbgangBuchen::SetNowFunction([] { return QDateTime(QDate(2025, 1, 10), QTime(10, 0)); });
    }
    void cleanupTestCase()
    {
        TFrameLbsAbgangBuchen::SetNowFunction({});
        FreeTarnLagerModel();
        m_gui.stop();
    }
    void init()
    {
        m_gui.reset();
        QVERIFY2(m_gui.server().resetData(), qPrintable(m_gui.server().errorString()));
    }
    void cleanup()
    {
        m_host.reset();
        m_model.reset();
        auto &server = m_gui.server();
        server.clearFaults();
        server.query(QStringLiteral("DELETE FROM lagerreservierung"));
        server.query(QStringLiteral("DELETE FROM lagerbuchung"));
        server.query(QStringLiteral("UPDATE lagerbestand SET menge_kom = 0 WHERE lbs_id IN (4, 5, 11, 12)"));
        server.query(QStringLiteral("UPDATE dapos SET dap_mengeks = 0, dap_fertig = '' WHERE dap_id IN (?, ?, ?)"),
                     {cPosKom, cPosWe, cPos500});
        server.query(QStringLiteral("UPDATE dapossub SET das_mengeks = 0, das_fertig = '' WHERE das_id = ?"), {cSubPos});
        server.query(QStringLiteral("UPDATE artikel SET art_vk_menge = 12 WHERE art_nr = '5001'"));
    }

    void format_data()
    {
        QTest::addColumn<double>("wert");
        QTest::addColumn<int>("nachkomma");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded to eight") << 24.0 << 2 << "   24,00";
        QTest::newRow("no grouping") << 12345.5 << 2 << "12345,50";
        QTest::newRow("longer is not cut") << 1234567.0 << 3 << "1234567,000";
        QTest::newRow("no decimals") << 2.0 << 0 << "       2";
        QTest::newRow("negative") << -1.26 << 1 << "    -1,3";
    }
    // Each number of the texts as "%8.*f" gives it in German.
    void format()
    {
        QFETCH(double, wert);
        QFETCH(int, nachkomma);
        QFETCH(QString, text);
        const TDetailMengenTexte t = DetailMengenTexte({wert, 0, QStringLiteral("STK"), QString(), 0}, nachkomma);
        QCOMPARE(t.Bestellt, QStringLiteral("Bestellt: ") + text + QStringLiteral(" STK"));
        QCOMPARE(t.Offen, QStringLiteral("Noch offen: ") + text + QStringLiteral(" STK"));
    }

    void texte_data()
    {
        QTest::addColumn<QString>("vkEinheit");
        QTest::addColumn<double>("faktor");
        QTest::addColumn<QStringList>("texte");
        const QStringList einfach{"Bestellt:    24,00 STK", "Kommissioniert:    12,00 STK", "Noch offen:    12,00 STK"};
        QTest::newRow("sales unit KAR of 12")
            << "KAR" << 12.0
            << QStringList{"Bestellt:    24,00 STK /     2,00 KAR", "Kommissioniert:    12,00 STK /     1,00 KAR",
                           "Noch offen:    12,00 STK /     1,00 KAR"};
        QTest::newRow("factor 0") << "KAR" << 0.0 << einfach;
        QTest::newRow("no sales unit") << "" << 12.0 << einfach;
        QTest::newRow("sales unit is the position's") << "STK" << 12.0 << einfach;
    }
    // Ordered 24 STK, picked 12, two decimals.
    void texte()
    {
        QFETCH(QString, vkEinheit);
        QFETCH(double, faktor);
        const TDetailMengenTexte t = DetailMengenTexte({24, 12, QStringLiteral("STK"), vkEinheit, faktor}, 2);
        QTEST((QStringList{t.Bestellt, t.Kommissioniert, t.Offen}), "texte");
    }

    // Header lines of the shown view: the area after the caption, order and position on two lines.
    void kopfzeilen()
    {
        QVERIFY(zeigenKom(TvaqLbPosTyp::ptGfPosition, false));
        QCOMPARE(kom()->MainHeaderText(), TarnViewNameCaption(TTarnViewName::fnBelegePositionenKommissionierenDetail)
                                              + QStringLiteral(" - Kommissionierung Versand"));
        QCOMPARE(kom()->MainSubHeaderText(), m_model->TextAuftrag() + QLatin1Char('\n') + m_model->TextPosition());
        QVERIFY(kom()->MainSubHeaderText().startsWith(QStringLiteral("AB240502 Schmidt Baumarkt\n")));
    }

    void kopfzeileBeimNeuenZeigen_data() { ohneCargo_data(); }
    // Shown again, the view keeps order and position in the second header line, as the main
    // form sets it: emptied when the show begins, the view's text when the show has finished.
    void kopfzeileBeimNeuenZeigen()
    {
        QFETCH(TTarnViewName, view);
        QVERIFY(view == TTarnViewName::fnBelegePositionenWareneingangDetail ? zeigenWe()
                                                                           : zeigenKom(TvaqLbPosTyp::ptGfPosition, false));
        const TvaqTarnCargoParmsPtr cargo = m_host->manager.CurrentViewCargoParams();
        TvaqTarnViewManager &manager = m_host->manager;
        manager.OnDoViewShow = [this](TvaqTarnBaseView *AView) {
            m_zeile2.clear();
            AView->OnSetMainSubHeaderText = [this](const QString &AText) { m_zeile2 = AText; };
        };
        manager.OnDoViewShowFinished = [this, finished = manager.OnDoViewShowFinished](TvaqTarnBaseView *AView) {
            m_zeile2 = AView->MainSubHeaderText();
            finished(AView);
        };
        manager.ShowLastView();
        QVERIFY(m_host->waitBack());
        QVERIFY(m_host->navigate([&] { manager.ShowView(view, false, cargo); }));
        QVERIFY(m_gui.waitIdle());
        QTest::qWait(50);
        QCOMPARE(m_zeile2, m_model->TextAuftrag() + QLatin1Char('\n') + m_model->TextPosition());
    }

    void unvollstaendig_data()
    {
        QTest::addColumn<double>("faktor");
        QTest::addColumn<QString>("packs");
        QTest::addColumn<QString>("bestellt");
        QTest::addColumn<QString>("kommissioniert");
        // Without a factor the frame takes packs of 1.
        QTest::newRow("sales unit KAR of 12") << 12.0 << "1" << "Bestellt:   24,000 STK /    2,000 KAR<"
                                              << "Kommissioniert:   12,000 STK /    1,000 KAR<";
        QTest::newRow("factor 0") << 0.0 << "12" << "Bestellt:   24,000 STK<" << "Kommissioniert:   12,000 STK<";
    }
    // 12 of 24 booked without DoFinishAfterPost: the total is saved, the texts show it, the
    // view stays.
    void unvollstaendig()
    {
        QFETCH(double, faktor);
        QFETCH(QString, packs);
        QFETCH(QString, bestellt);
        QFETCH(QString, kommissioniert);
        m_gui.server().query(QStringLiteral("UPDATE artikel SET art_vk_menge = ? WHERE art_nr = '5001'"), {faktor});
        QVERIFY(zeigenKom(TvaqLbPosTyp::ptGfPosition, false));
        QVERIFY2(rechts().contains(bestellt), qPrintable(rechts()));
        m_gui.reset();
        auslagern(packs);
        QVERIFY(m_gui.waitIdle(2));
        QTRY_VERIFY(m_gui.commands().contains(QStringLiteral("DaPosUpdate")));
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(gespeichert("dapos", "dap_", cPosKom), (QVariantList{12.0, "T"}));
        QTRY_VERIFY2(rechts().contains(kommissioniert), qPrintable(rechts()));
        QTest::qWait(100);
        QVERIFY(kom());
        // The next proposal on the row: the 12 still open on top of its 12 reserved.
        bearbeiten(4);
        QCOMPARE(kom()->FrameLbsAbgangBuchen1->edtMengeBuchen->value(), 24.0);
        vaqtest::keyIntoFocus(Qt::Key_Escape);
    }

    void zurueck_data()
    {
        QTest::addColumn<bool>("finishAfterPost");
        QTest::addColumn<QString>("packs");
        QTest::addColumn<QVariantList>("gespeichert");
        QTest::newRow("complete") << false << "2" << QVariantList{24.0, "J"};
        QTest::newRow("incomplete, DoFinishAfterPost") << true << "1" << QVariantList{12.0, "T"};
    }
    // A booking that completes the position, or any booking with DoFinishAfterPost, returns.
    void zurueck()
    {
        QFETCH(bool, finishAfterPost);
        QFETCH(QString, packs);
        QVERIFY(zeigenKom(TvaqLbPosTyp::ptGfPosition, finishAfterPost));
        auslagern(packs);
        QVERIFY(m_host->waitBack());
        QVERIFY(m_gui.waitIdle());
        QTEST(gespeichert("dapos", "dap_", cPosKom), "gespeichert");
    }

    // The quantity fields stay empty until "Bearbeiten": shown for the next position (here a
    // sub-position, 12 open) after a booking of 1 pack for the one before, they show none of
    // its figures; "Bearbeiten" then proposes this position's own.
    void mengenLeerBisBearbeiten()
    {
        QVERIFY(zeigenKom(TvaqLbPosTyp::ptGfPosition, true));
        TFrameLbsAbgangBuchen *frame = kom()->FrameLbsAbgangBuchen1;
        bearbeiten(4);
        QCOMPARE(frame->edtMenge1->text(), QStringLiteral("2,000"));
        vaqtest::typeIntoFocus(QStringLiteral("1"));
        vaqtest::keyIntoFocus(Qt::Key_Return);
        QVERIFY(m_host->waitBack());
        QVERIFY(m_gui.waitIdle());

        const QString guid = QStringLiteral("{B0000000-0000-4000-8000-000000100222}");
        QVERIFY(m_model->memDaPosSub->locate(QStringLiteral("das_fsguid"), guid));
        auto cargo = std::make_shared<TvaqTarnCargoParamsKommissionierenDetail>();
        cargo->BelegeModel = m_model.get();
        cargo->ArtNr = QStringLiteral("5001");
        cargo->PosGuid = guid;
        cargo->PosDatenTyp = TvaqLbPosTyp::ptGfPositionSub;
        QVERIFY(m_host->navigate(
            [&] { m_host->manager.ShowView(TTarnViewName::fnBelegePositionenKommissionierenDetail, false, cargo); }));
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(kom()->FrameLbsAbgangBuchen1, frame);
        QVERIFY(!frame->EingabeAktiv());
        QCOMPARE(frame->edtMenge1->text(), QString());
        QCOMPARE(frame->edtMengeBuchen->text(), QString());

        bearbeiten(4);
        QCOMPARE(frame->edtMenge1->text(), QStringLiteral("1,000"));
        QCOMPARE(frame->edtMengeBuchen->value(), 12.0);
        vaqtest::keyIntoFocus(Qt::Key_Escape);
        QCOMPARE(frame->edtMenge1->text(), QString());
        QCOMPARE(frame->edtMengeBuchen->text(), QString());
    }

    // A sub-position books against its own 12 and saves its own picked quantity.
    void subPosition()
    {
        QVERIFY(zeigenKom(TvaqLbPosTyp::ptGfPositionSub, false));
        QVERIFY(rechts().contains(QStringLiteral("Bestellt:   12,000 STK /    1,000 KAR")));
        QCOMPARE(m_gui.lastParam(QStringLiteral("LbsAbgangListeGefall"), QStringLiteral("Guid")), cGuidSub);
        auslagern(QStringLiteral("1"));
        QVERIFY(m_host->waitBack());
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(gespeichert("dapossub", "das_", cSubPos), (QVariantList{12.0, "J"}));
        QCOMPARE(gespeichert("dapos", "dap_", cPosKom), (QVariantList{0.0, ""}));
    }

    void fehlschlag_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("gebucht");
        QTest::newRow("booking refused") << "LbsAbgangListeGefall" << false;
        QTest::newRow("total not saved") << "DaPosUpdate" << true;
    }
    // A failed booking saves nothing; a failed save of the total keeps the view and shows the
    // texts again. Neither returns, not even with DoFinishAfterPost.
    void fehlschlag()
    {
        QFETCH(QString, command);
        QFETCH(bool, gebucht);
        QVERIFY(zeigenKom(TvaqLbPosTyp::ptGfPosition, true));
        m_gui.reset();
        m_gui.server().addFault(fehler(command));
        auslagern(QStringLiteral("2"));
        QVERIFY(m_gui.waitIdle(1));
        QTest::qWait(300);
        QVERIFY(m_gui.waitIdle());
        QVERIFY(kom());
        QCOMPARE(m_gui.commands().contains(QStringLiteral("DaPosUpdate")), gebucht);
        if (gebucht)
            QVERIFY(m_gui.commands().lastIndexOf(QStringLiteral("GetArtikelInfos"))
                    > m_gui.commands().indexOf(QStringLiteral("DaPosUpdate")));
        QCOMPARE(gespeichert("dapos", "dap_", cPosKom), (QVariantList{0.0, ""}));
    }

    // Goods receipt: the booking goes in, the save of the new total is refused: the view stays,
    // loads the article again and shows the position as saved (nothing received).
    void wareneingangSpeichernFehlgeschlagen()
    {
        QVERIFY(zeigenWe());
        m_gui.reset();
        m_gui.server().addFault(fehler(QStringLiteral("DaPosUpdate")));
        TFrameLbsZugangBuchen *frame = we()->FrameLbsZugangBuchen1;
        frame->edtMengeBuchen->setFocus();
        QTest::keyClicks(frame->edtMengeBuchen, QStringLiteral("2400"));
        QTest::mouseClick(frame->findChild<QWidget *>(QStringLiteral("btnHinzufuegen")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_gui.commands().contains(QStringLiteral("DaPosUpdate")), 15000);
        QTRY_VERIFY(m_gui.commands().lastIndexOf(QStringLiteral("GetArtikelInfos"))
                    > m_gui.commands().indexOf(QStringLiteral("DaPosUpdate")));
        QVERIFY(m_gui.waitIdle());
        QTest::qWait(100);
        QVERIFY(we());
        QVERIFY2(rechts().contains(QStringLiteral("Kommissioniert:    0,000 STK<")), qPrintable(rechts()));
        QCOMPARE(gespeichert("dapos", "dap_", cPosWe), (QVariantList{0.0, ""}));
    }

    void ohneCargo_data()
    {
        QTest::addColumn<TTarnViewName>("view");
        QTest::newRow("picking") << TTarnViewName::fnBelegePositionenKommissionierenDetail;
        QTest::newRow("goods receipt") << TTarnViewName::fnBelegePositionenWareneingangDetail;
    }
    // Shown without their cargo, both views load nothing and still end their show.
    void ohneCargo()
    {
        QFETCH(TTarnViewName, view);
        host(TTarnViewName::fnHauptmenue);
        QVERIFY(m_host->showFrom(view, std::make_shared<TvaqTarnCargoParms>()));
        QVERIFY(m_gui.commands().isEmpty());
    }

    void wareneingang_data()
    {
        QTest::addColumn<QString>("menge");
        QTest::addColumn<bool>("zurueck");
        QTest::addColumn<QVariantList>("gespeichert");
        QTest::newRow("completes the position") << "2400" << true << QVariantList{2400.0, "J"};
        QTest::newRow("leaves it open") << "5" << false << QVariantList{5.0, "T"};
    }
    // The goods-receipt view shows the position with one unit ("Kommissioniert" too); a
    // booking in saves the total and returns only when the position is complete.
    void wareneingang()
    {
        QFETCH(QString, menge);
        QFETCH(bool, zurueck);
        QVERIFY(zeigenWe());
        QVERIFY2(rechts().contains(QStringLiteral("Bestellt: 2400,000 STK<")), qPrintable(rechts()));
        QVERIFY(rechts().contains(QStringLiteral("Kommissioniert:    0,000 STK<")));
        QCOMPARE(m_gui.lastParam(QStringLiteral("LbsZugangListeGefall"), QStringLiteral("GuidPos")),
                 QStringLiteral("{A0000000-0000-4000-8000-000000020011}"));
        m_gui.reset();
        TFrameLbsZugangBuchen *frame = we()->FrameLbsZugangBuchen1;
        frame->edtMengeBuchen->setFocus();
        QTest::keyClicks(frame->edtMengeBuchen, menge);
        QTest::mouseClick(frame->findChild<QWidget *>(QStringLiteral("btnHinzufuegen")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_gui.commands().contains(QStringLiteral("DaPosUpdate")), 15000);
        QVERIFY(m_gui.waitIdle());
        QTEST(gespeichert("dapos", "dap_", cPosWe), "gespeichert");
        if (zurueck) {
            QVERIFY(m_host->waitBack());
        } else {
            QTRY_VERIFY(rechts().contains(QStringLiteral("Noch offen: 2395,000 STK")));
            QVERIFY(we());
        }
    }

    void ausgangUnbekannt_data()
    {
        QTest::addColumn<bool>("wareneingang");
        QTest::addColumn<QString>("art"); // see vaqtest::AusgangUnbekannt
        for (const bool wareneingang : {false, true})
            for (const char *art : {"dropafter", "timeout", "drop", "nachlesen"})
                QTest::addRow("%s, %s", wareneingang ? "booking in" : "booking out", art) << wareneingang << art;
    }
    // The answer of a booking goes missing: the user is told and the list is read back. Booked
    // once: the position's picked quantity saved is the server's total (12 reserved of 24 /
    // 5 received); not booked: nothing saved and the view stays for another try. When the
    // read-back fails as well, nothing is saved and no row is left to book from.
    void ausgangUnbekannt()
    {
        QFETCH(bool, wareneingang);
        QFETCH(QString, art);
        const bool unbekannt = art == u"nachlesen";
        const bool ausgefuehrt = vaqtest::AusgangUnbekannt::Ausgefuehrt(art);
        const bool gebucht = ausgefuehrt && !unbekannt;
        const QString command = wareneingang ? QStringLiteral("LbsZugangListeGefall")
                                             : QStringLiteral("LbsAbgangListeGefall");
        QVERIFY(wareneingang ? zeigenWe() : zeigenKom(TvaqLbPosTyp::ptGfPosition, false));
        m_gui.reset();
        vaqtest::ErgebnisSpy spy(*m_gui.appl());
        const vaqtest::AusgangUnbekannt fault(m_gui.server(), command, art);
        if (wareneingang) {
            zubuchen(QStringLiteral("5"));
        } else {
            auslagern(QStringLiteral("1"));
        }
        QVERIFY(m_gui.waitIdle(2));
        if (gebucht)
            QTRY_VERIFY_WITH_TIMEOUT(m_gui.commands().contains(QStringLiteral("DaPosUpdate")), 15000);
        QVERIFY(m_gui.waitIdle());
        QTest::qWait(200);

        QCOMPARE(spy.Fehler(vaqtest::AusgangUnbekannt::TransportText(art)), QString());
        QCOMPARE(m_gui.seq.contains("E:" + cTarnNichtAusgefuehrt), !ausgefuehrt);
        QCOMPARE(m_gui.seq.contains("E:" + cTarnStandUnbekannt), unbekannt);
        QCOMPARE(m_gui.commands().mid(0, 2), (QStringList{command, command}));
        QCOMPARE(m_gui.commands().count(command), 2);
        QCOMPARE(m_gui.commands().contains(QStringLiteral("DaPosUpdate")), gebucht);
        const double menge = wareneingang ? 5 : 12;
        const QString gebuchtSql = wareneingang
            ? QStringLiteral("SELECT COALESCE(SUM(lbm_menge), 0) FROM lagerbuchung WHERE lbm_pos_guid = ?")
            : QStringLiteral("SELECT COALESCE(SUM(lrv_menge), 0) FROM lagerreservierung WHERE lrv_pos_guid = ?");
        const QString guid = wareneingang ? QStringLiteral("{A0000000-0000-4000-8000-000000020011}") : cGuidKom;
        QCOMPARE(m_gui.server().query(gebuchtSql, {guid}).value(0).value(0).toDouble(), ausgefuehrt ? menge : 0.0);
        QCOMPARE(gespeichert("dapos", "dap_", wareneingang ? cPosWe : cPosKom),
                 (gebucht ? QVariantList{menge, "T"} : QVariantList{0.0, ""}));
        if (wareneingang) {
            QVERIFY(we());
            QCOMPARE(GetTarnLagerModel()->memLbsZugangList->recordCount(), gebucht ? 1 : 0);
        } else {
            QVERIFY(kom());
            QCOMPARE(kom()->FrameLbsAbgangBuchen1->EingabeAktiv(), !ausgefuehrt);
            QCOMPARE(GetTarnLagerModel()->memLbsAbgangList->recordCount(), unbekannt ? 0 : 4);
        }
    }

    void abgleichVorDemBuchen_data()
    {
        QTest::addColumn<bool>("sub");
        QTest::addColumn<int>("kopf");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("artNr");
        QTest::addColumn<QString>("guid");
        QTest::addColumn<int>("lbsId");
        QTest::addColumn<double>("reserviert");
        QTest::addColumn<double>("menge");      // the row's picked quantity afterwards
        QTest::addColumn<double>("vorschlag");  // "Menge buchen" proposed for the stock row
        QTest::addColumn<QString>("meldung");   // the lasting info; empty: none
        // Ordered 500, reserved 500, picked 0: the position takes the 500 and nothing is
        // open, so the row's reservation is proposed as it stands (not 500 more).
        QTest::newRow("position") << false << cKopf500 << cPos500 << "4712" << cGuid500 << 11 << 500.0 << 500.0
                                  << 500.0
                                  << "I:Beleg AB240501, Position 2 / 4712 Muttern M6: Menge von 0,000 auf 500,000 "
                                     "berichtigt, wie im Lager gebucht";
        QTest::newRow("sub-position") << true << cKopfKom << cPosKom << "5001" << cGuidSub << 4 << 12.0 << 12.0 << 12.0
                                      << "I:Beleg AB240502, Unterposition 1 / 5001 Speiseoel raffiniert: Menge von "
                                         "0,000 auf 12,000 berichtigt, wie im Lager gebucht";
        // Its list holds none of its sub-positions' bookings: left as it is, 24 open.
        QTest::newRow("position with sub-positions") << false << cKopfKom << cPosKom << "5001" << cGuidKom << 4 << 12.0
                                                     << 0.0 << 36.0 << "";
    }
    // What the server has reserved for the position or sub-position and its picked quantity
    // disagree (a save lost or refused after a booking): the view's list load first saves the
    // row with the server's total (read again, all of its fields), says so, and proposes no
    // more than is open then.
    void abgleichVorDemBuchen()
    {
        QFETCH(bool, sub);
        QFETCH(int, kopf);
        QFETCH(int, pos);
        QFETCH(QString, artNr);
        QFETCH(QString, guid);
        QFETCH(int, lbsId);
        QFETCH(double, reserviert);
        QFETCH(double, menge);
        QFETCH(double, vorschlag);
        QFETCH(QString, meldung);
        auto &server = m_gui.server();
        server.query(QStringLiteral("INSERT INTO lagerreservierung VALUES (?, ?, ?)"), {guid, lbsId, reserviert});
        server.query(QStringLiteral("UPDATE lagerbestand SET menge_kom = ? WHERE lbs_id = ?"), {reserviert, lbsId});
        // Another user's text on the row since it was loaded: the correction keeps it.
        const QString infoSql = sub ? QStringLiteral("UPDATE dapossub SET das_info = ? WHERE das_fsguid = ?")
                                    : QStringLiteral("UPDATE dapos SET dap_info = ? WHERE dap_faguid = ?");
        const QVariant infoVorher =
            server
                .query(sub ? QStringLiteral("SELECT das_info FROM dapossub WHERE das_fsguid = ?")
                           : QStringLiteral("SELECT dap_info FROM dapos WHERE dap_faguid = ?"),
                       {guid})
                .value(0)
                .value(0);
        const auto cleanup = qScopeGuard([&] { server.query(infoSql, {infoVorher, guid}); });
        const auto typ = sub ? TvaqLbPosTyp::ptGfPositionSub : TvaqLbPosTyp::ptGfPosition;
        m_gui.reset();
        QVERIFY(zeigenKom(typ, false, kopf, pos, artNr, guid, [&] {
            // The positions view lifts the completed-rows filter while it is away.
            m_model->SetPosFilter(TPosFilterMode::pfmWaseEnabled);
            server.query(infoSql, {QStringLiteral("neu"), guid});
        }));
        QVERIFY(m_gui.waitIdle());
        QVERIFY(kom()->FrameLbsAbgangBuchen1->isEnabled());
        const QStringList commands =
            m_gui.commands().mid(m_gui.commands().indexOf(QStringLiteral("LbsAbgangListeGefall")));
        const QString update = sub ? QStringLiteral("DaPosSubUpdate") : QStringLiteral("DaPosUpdate");
        QCOMPARE(commands.count(update), meldung.isEmpty() ? 0 : 1);
        QCOMPARE(commands.count(sub ? QStringLiteral("DaPosSubGet") : QStringLiteral("DaPosGet")),
                 meldung.isEmpty() ? 0 : 1);
        QCOMPARE(m_gui.seq.filter(QStringLiteral("berichtigt")),
                 meldung.isEmpty() ? QStringList() : QStringList{meldung});
        QCOMPARE(m_gui.server()
                     .query(sub ? QStringLiteral("SELECT das_mengeks, das_info FROM dapossub WHERE das_fsguid = ?")
                                : QStringLiteral("SELECT dap_mengeks, dap_info FROM dapos WHERE dap_faguid = ?"),
                            {guid})
                     .value(0),
               (QVariantList{menge, QStringLiteral("neu")}));
        QVERIFY2(rechts().contains(QStringLiteral("Kommissioniert:%1").arg(menge, 9, 'f', 3).replace(u'.', u',')),
                 qPrintable(rechts()));

        // The proposal on the reserved row: what is open, by stock, plus the row's reservation.
        bearbeiten(lbsId);
        TFrameLbsAbgangBuchen *frame = kom()->FrameLbsAbgangBuchen1;
        QVERIFY(frame->EingabeAktiv());
        QCOMPARE(frame->edtMengeBuchen->value(), vorschlag);
        vaqtest::keyIntoFocus(Qt::Key_Escape);
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(server.query(QStringLiteral("SELECT SUM(lrv_menge) FROM lagerreservierung WHERE lrv_pos_guid = ?"),
                              {guid})
                     .value(0),
                 QVariantList{reserviert});
    }

    void abgleichAbgelehnt_data()
    {
        QTest::addColumn<bool>("wareneingang");
        QTest::addColumn<QString>("art"); // "refused", or an unknown outcome (vaqtest::AusgangUnbekannt)
        for (const bool wareneingang : {false, true})
            for (const char *art : {"refused", "drop", "nachlesen"})
                QTest::addRow("%s, %s", wareneingang ? "goods receipt" : "picking", art) << wareneingang << art;
    }
    // The save that would bring the position into agreement is refused, not carried out, or
    // cannot be decided: the booking frame takes no input, nothing more is booked.
    void abgleichAbgelehnt()
    {
        QFETCH(bool, wareneingang);
        QFETCH(QString, art);
        auto &server = m_gui.server();
        const QString guid = wareneingang ? QStringLiteral("{A0000000-0000-4000-8000-000000020011}") : cGuid500;
        if (wareneingang) {
            QVERIFY(zugebuchtSpeichernAbgelehnt());
        } else {
            server.query(QStringLiteral("INSERT INTO lagerreservierung VALUES (?, 11, 500)"), {guid});
            server.query(QStringLiteral("UPDATE lagerbestand SET menge_kom = 500 WHERE lbs_id = 11"));
        }
        const QString gebuchtSql = wareneingang
            ? QStringLiteral("SELECT COALESCE(SUM(lbm_menge), 0) FROM lagerbuchung WHERE lbm_pos_guid = ?")
            : QStringLiteral("SELECT COALESCE(SUM(lrv_menge), 0) FROM lagerreservierung WHERE lrv_pos_guid = ?");
        const double gebucht = wareneingang ? 5 : 500;
        QCOMPARE(server.query(gebuchtSql, {guid}).value(0).value(0).toDouble(), gebucht);
        const int dapId = wareneingang ? cPosWe : cPos500;
        QCOMPARE(gespeichert("dapos", "dap_", dapId).value(0).toDouble(), 0.0);

        m_gui.reset();
        std::unique_ptr<vaqtest::AusgangUnbekannt> unbekannt;
        QTimer nachlesen;
        if (art == u"refused") {
            server.addFault(fehler(QStringLiteral("DaPosUpdate")));
        } else if (art == u"drop") {
            unbekannt = std::make_unique<vaqtest::AusgangUnbekannt>(server, QStringLiteral("DaPosUpdate"), art);
        } else {
            // Carried out, the answer lost a second later; the rows are read before the save
            // too, so the read-back's refusal is set up once the save has arrived.
            ServerFault spaet;
            spaet.kind = ServerFault::Kind::DropAfterCommand;
            spaet.command = QStringLiteral("DaPosUpdate");
            spaet.delayMs = 1000;
            spaet.times = 1;
            server.addFault(spaet);
            QObject::connect(&nachlesen, &QTimer::timeout, [&] {
                if (!m_gui.commands().contains(QStringLiteral("DaPosUpdate")))
                    return;
                nachlesen.stop();
                ServerFault refused = fehler(QStringLiteral("DaPosGet"));
                refused.times = 1;
                server.addFault(refused);
            });
            nachlesen.start(10);
        }
        QVERIFY(wareneingang ? zeigenWe()
                             : zeigenKom(TvaqLbPosTyp::ptGfPosition, false, cKopf500, cPos500, QStringLiteral("4712"),
                                         cGuid500));
        QTRY_VERIFY_WITH_TIMEOUT(m_gui.commands().contains(QStringLiteral("DaPosUpdate")), 15000);
        QVERIFY(m_gui.waitIdle());
        QTest::qWait(100);
        QCOMPARE(m_gui.commands().count(QStringLiteral("DaPosUpdate")), 1);
        QVERIFY2(!m_gui.seq.filter(QStringLiteral("E:")).isEmpty(), qPrintable(m_gui.seq.join(u'|')));
        QVERIFY(m_gui.seq.filter(QStringLiteral("berichtigt")).isEmpty());
        TvaqTarnBaseView *view = m_host->manager.Currentview();
        QWidget *frame = wareneingang ? static_cast<QWidget *>(view->findChild<TFrameLbsZugangBuchen *>())
                                      : view->findChild<TFrameLbsAbgangBuchen *>();
        QVERIFY(!frame->isEnabled());
        QCOMPARE(server.query(gebuchtSql, {guid}).value(0).value(0).toDouble(), gebucht);
        QCOMPARE(gespeichert("dapos", "dap_", dapId).value(0).toDouble(), art == u"nachlesen" ? gebucht : 0.0);
        server.clearFaults();
    }

    // Goods receipt: a booking in whose save was refused; shown again, the view first saves
    // the position with the server's received total and says so.
    void wareneingangAbgleich()
    {
        QVERIFY(zeigenWe());
        m_gui.server().addFault(fehler(QStringLiteral("DaPosUpdate")));
        zubuchen(QStringLiteral("5"));
        QTRY_VERIFY_WITH_TIMEOUT(m_gui.commands().contains(QStringLiteral("DaPosUpdate")), 15000);
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(gespeichert("dapos", "dap_", cPosWe), (QVariantList{0.0, ""}));

        m_gui.reset();
        QVERIFY(zeigenWe());
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(m_gui.commands().count(QStringLiteral("DaPosUpdate")), 1);
        QCOMPARE(m_gui.commands().count(QStringLiteral("LbsZugangListeGefall")), 2);
        QVERIFY2(m_gui.seq.contains(QStringLiteral("I:Beleg BS240510, Position 1 / 4711 Schrauben M6x40: Menge von "
                                                   "0,000 auf 5,000 berichtigt, wie im Lager gebucht")),
                 qPrintable(m_gui.seq.join(u'|')));
        QCOMPARE(gespeichert("dapos", "dap_", cPosWe), (QVariantList{5.0, "T"}));
        QTRY_VERIFY2(rechts().contains(QStringLiteral("Noch offen: 2395,000 STK")), qPrintable(rechts()));
        QVERIFY(we()->FrameLbsZugangBuchen1->isEnabled());
    }

    void abgleichNachNeuemStand_data()
    {
        QTest::addColumn<bool>("wareneingang");
        QTest::newRow("picking") << false;
        QTest::newRow("goods receipt") << true;
    }
    // The list load's answer says 100 reserved (5 received); while it is on its way another
    // terminal books more (120 / 8). The position takes the newest total, loaded after its
    // row was read, and the message names it.
    void abgleichNachNeuemStand()
    {
        QFETCH(bool, wareneingang);
        auto &server = m_gui.server();
        if (wareneingang) {
            QVERIFY(zugebuchtSpeichernAbgelehnt());
        } else {
            server.query(QStringLiteral("INSERT INTO lagerreservierung VALUES (?, 11, 100)"), {cGuid500});
            server.query(QStringLiteral("UPDATE lagerbestand SET menge_kom = 100 WHERE lbs_id = 11"));
        }
        const QString liste = wareneingang ? QStringLiteral("LbsZugangListeGefall") : QStringLiteral("LbsAbgangListeGefall");
        m_gui.reset();
        ServerFault spaet;
        spaet.command = liste;
        spaet.delayMs = 800;
        spaet.times = 1;
        server.addFault(spaet);
        QTimer andererBucht;
        QObject::connect(&andererBucht, &QTimer::timeout, [&] {
            if (!m_gui.commands().contains(liste))
                return;
            andererBucht.stop();
            if (wareneingang) {
                server.query(QStringLiteral("UPDATE lagerbuchung SET lbm_menge = 8"));
            } else {
                server.query(QStringLiteral("UPDATE lagerreservierung SET lrv_menge = 120"));
                server.query(QStringLiteral("UPDATE lagerbestand SET menge_kom = 120 WHERE lbs_id = 11"));
            }
        });
        andererBucht.start(10);
        QVERIFY(wareneingang ? zeigenWe()
                             : zeigenKom(TvaqLbPosTyp::ptGfPosition, false, cKopf500, cPos500, QStringLiteral("4712"),
                                         cGuid500));
        QVERIFY(m_gui.waitIdle());
        QVERIFY(!andererBucht.isActive());
        const double menge = wareneingang ? 8 : 120;
        QCOMPARE(m_gui.commands().count(liste), 2);
        QCOMPARE(m_gui.commands().count(QStringLiteral("DaPosUpdate")), 1);
        QCOMPARE(m_gui.commands().indexOf(QStringLiteral("DaPosUpdate")), m_gui.commands().lastIndexOf(liste) + 1);
        QCOMPARE(gespeichert("dapos", "dap_", wareneingang ? cPosWe : cPos500).value(0).toDouble(), menge);
        const QString meldung = wareneingang
            ? QStringLiteral("I:Beleg BS240510, Position 1 / 4711 Schrauben M6x40: Menge von 0,000 auf 8,000 berichtigt, "
                             "wie im Lager gebucht")
            : QStringLiteral("I:Beleg AB240501, Position 2 / 4712 Muttern M6: Menge von 0,000 auf 120,000 berichtigt, "
                             "wie im Lager gebucht");
        QCOMPARE(m_gui.seq.filter(QStringLiteral("berichtigt")), QStringList{meldung});
        TvaqTarnBaseView *view = m_host->manager.Currentview();
        QWidget *frame = wareneingang ? static_cast<QWidget *>(view->findChild<TFrameLbsZugangBuchen *>())
                                      : view->findChild<TFrameLbsAbgangBuchen *>();
        QVERIFY(frame->isEnabled());
    }

    void ohneMengeGesamt_data()
    {
        QTest::addColumn<bool>("wareneingang");
        QTest::newRow("booking out") << false;
        QTest::newRow("booking in") << true;
    }
    // A booking whose answer carries no "MengeGesamt" saves nothing into the position.
    void ohneMengeGesamt()
    {
        QFETCH(bool, wareneingang);
        const QString command = wareneingang ? QStringLiteral("LbsZugangListeGefall")
                                             : QStringLiteral("LbsAbgangListeGefall");
        QVERIFY(wareneingang ? zeigenWe() : zeigenKom(TvaqLbPosTyp::ptGfPosition, false));
        m_gui.reset();
        ServerFault ohne;
        ohne.kind = ServerFault::Kind::OmitTotal;
        ohne.command = command;
        ohne.mode = wareneingang ? QStringLiteral("Add") : QStringLiteral("Update");
        m_gui.server().addFault(ohne);
        if (wareneingang) {
            zubuchen(QStringLiteral("5"));
        } else {
            auslagern(QStringLiteral("1"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_gui.commands().contains(command), 15000);
        QVERIFY(m_gui.waitIdle());
        QTest::qWait(100);
        QCOMPARE(m_gui.commands().count(command), 1);
        QVERIFY2(!m_gui.commands().contains(QStringLiteral("DaPosUpdate")), qPrintable(m_gui.commands().join(u',')));
        const QString gebuchtSql = wareneingang
            ? QStringLiteral("SELECT COALESCE(SUM(lbm_menge), 0) FROM lagerbuchung WHERE lbm_pos_guid = ?")
            : QStringLiteral("SELECT COALESCE(SUM(lrv_menge), 0) FROM lagerreservierung WHERE lrv_pos_guid = ?");
        const QString guid = wareneingang ? QStringLiteral("{A0000000-0000-4000-8000-000000020011}") : cGuidKom;
        QCOMPARE(m_gui.server().query(gebuchtSql, {guid}).value(0).value(0).toDouble(), wareneingang ? 5.0 : 12.0);
        QCOMPARE(gespeichert("dapos", "dap_", wareneingang ? cPosWe : cPosKom), (QVariantList{0.0, ""}));
    }

    // Leaving the goods-receipt view while its place chooser shows: the free places no
    // longer follow the location.
    void wareneingangVerlassenMitAuswahl()
    {
        QVERIFY(zeigenWe());
        QTest::mouseClick(we()->FrameLbsZugangBuchen1->findChild<QWidget *>(QStringLiteral("btnLagerplatzAuswahl")),
                          Qt::LeftButton);
        QVERIFY(GetTarnDatenModel()->LagerPlaetzeFreiAutoRefresh());
        QVERIFY(m_gui.waitIdle());
        m_host->manager.ShowLastView();
        QVERIFY(m_host->waitBack());
        QVERIFY(!GetTarnDatenModel()->LagerPlaetzeFreiAutoRefresh());
        QVERIFY(m_gui.waitIdle());
    }

    // "Zurück" while the answer of a booking out is still out (it comes after the time-out):
    // the rows read back decide, and the position's picked quantity is saved all the same.
    void zurueckVorDerAntwort()
    {
        QVERIFY(zeigenKom(TvaqLbPosTyp::ptGfPosition, true));
        m_gui.reset();
        const vaqtest::AusgangUnbekannt fault(m_gui.server(), QStringLiteral("LbsAbgangListeGefall"),
                                              QStringLiteral("timeout"));
        auslagern(QStringLiteral("1"));
        QTRY_VERIFY(m_gui.commands().contains(QStringLiteral("LbsAbgangListeGefall")));
        m_host->manager.ShowLastView();
        QVERIFY(m_host->waitBack());
        QTRY_VERIFY_WITH_TIMEOUT(m_gui.commands().contains(QStringLiteral("DaPosUpdate")), 15000);
        QVERIFY(m_gui.waitIdle());
        QCOMPARE(gespeichert("dapos", "dap_", cPosKom), (QVariantList{12.0, "T"}));
        QCOMPARE(m_gui.server()
                     .query(QStringLiteral("SELECT SUM(lrv_menge) FROM lagerreservierung WHERE lrv_pos_guid = ?"),
                            {cGuidKom})
                     .value(0),
                 QVariantList{12.0});
        QVERIFY(m_host->zurueck());
    }
};

VAQ_TEST_MAIN(TestPositionDetail)
#include "tst_positiondetail.moc"
