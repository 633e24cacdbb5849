/*
 * Runs the stock overview inside a real view manager and checks the way from a typed or
 * handed-over search to the requests sent, the rows shown and the transfer view opened with its
 * cargo. Going back is tested as well, since the view then has to repeat its search and find its
 * row again. A fake view takes the place of the transfer view and records the cargo of each show.
 * The server fixture, lager model and view registry serve the whole class, while container and
 * manager are new for each test. Most steps clear the request log first, act, wait for the
 * requests to settle and then compare.
 */
#include "FakeTarnView.h"
#include "VaqTestGui.h"
#include "VaqTestMain.h"

#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnLagerModel.h"
#include "screens/frames/TFrameArtikelInfo.h"
#include "screens/frames/TFrameBestandsInfoArtikel.h"
#include "screens/frames/TFrameBestandsinfoLagerort.h"
#include "screens/frames/TFrameLagerAuswahl.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/gui/TvaqTarnHtmlLabel.h"
#include "screens/views/TViewLagerUebersicht.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/edit/TvaqcxTextEdit.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"

#include <QStackedWidget>

using vaqtest::allGroupsExpanded;
using vaqtest::tableRowOf;

// The stock overview in a view manager, with a stand-in for the transfer view.
class TestLagerUebersicht : public QObject
{
    Q_OBJECT

private:
    vaqtest::GuiApplFixture m_gui;
    // The manager gets only a pointer to it, so it must outlive every manager. It is filled once
    // in initTestCase().
    TvaqTarnViewRegistry m_registry;
    std::unique_ptr<QWidget> m_container;
    std::unique_ptr<TvaqTarnViewManager> m_manager;
    // Runs on across the tests, as init() doesn't set it back. show() and back() therefore compare
    // with the value before their call, and the fixed total of 2 in openedFromMenu() holds because
    // that test runs first.
    int m_finished = 0;  // shows reported finished
    QString m_subHeader; // the second header line as the main form would show it

    TViewLagerUebersicht *view() const
    {
        return qobject_cast<TViewLagerUebersicht *>(m_manager->ViewInstance(TTarnViewName::fnLagerUebersicht));
    }
    // Null until a transfer has been shown in the current test, because the manager and its views
    // are new each time. locationList() uses this to prove that a click opened nothing.
    FakeTarnView *transfer() const
    {
        return qobject_cast<FakeTarnView *>(m_manager->ViewInstance(TTarnViewName::fnLagerUmbuchenDetail));
    }
    Table *artikelListe() const { return GetTarnLagerModel()->memArtikelLagerbestandList; }
    Table *ortListe() const { return GetTarnLagerModel()->memLagerOrtBestandList; }

    // Shows the overview with the cargo and waits until the show and its loads are done.
    void show(const TvaqTarnCargoParmsPtr &ACargo, int AMinRequests = 0)
    {
        const int finished = m_finished;
        m_manager->ShowView(TTarnViewName::fnLagerUebersicht, false, ACargo);
        QTRY_VERIFY_WITH_TIMEOUT(m_finished > finished, 15000);
        QVERIFY(m_gui.waitIdle(AMinRequests));
        QTest::qWait(20);
    }
    // The counterpart of show() for the way back. It counts a finished show even where the manager
    // returns to the same view, as from an article's stock to the location list.
    void back(int AMinRequests = 0)
    {
        const int finished = m_finished;
        m_manager->ShowLastView();
        QTRY_VERIFY_WITH_TIMEOUT(m_finished > finished, 15000);
        QVERIFY(m_gui.waitIdle(AMinRequests));
        QTest::qWait(20);
    }
    static TvaqTarnCargoParmsPtr menuCargo()
    {
        auto cargo = std::make_shared<TvaqTarnCargoParamsLagerUebersicht>();
        cargo->ClearEingabe = true;
        return cargo;
    }
    // Types the text into the search field as a scanner does, ending with Enter.
    void scan(const QString &AText, int AMinRequests = 1)
    {
        m_gui.reset();
        view()->edtSuche->setFocus();
        view()->edtSuche->selectAll();
        QTest::keyClicks(view()->edtSuche, AText);
        QTest::keyClick(view()->edtSuche, Qt::Key_Return);
        QVERIFY(m_gui.waitIdle(AMinRequests));
        QTest::qWait(20);
    }
    // The requests since the last reset without the grids' layout loads.
    QStringList stockCommands() const
    {
        QStringList commands = m_gui.commands();
        commands.removeAll(QStringLiteral("ViewDataDatenGet"));
        return commands;
    }
    void clickButton(GridView *AView, GridColumn *AColumn, int ARow)
    {
        QTest::mouseClick(AView->viewport(), Qt::LeftButton, Qt::NoModifier,
                          vaqtest::gridCellCentre(AView, AColumn, ARow));
    }
    // Gives null while there is no transfer or when its cargo is of another type, so it can be
    // polled with QTRY_VERIFY right after a click.
    std::shared_ptr<TvaqTarnCargoParmsUmbuchenDetail> lastTransferCargo() const
    {
        if (!transfer() || transfer()->Shows.isEmpty())
            return {};
        return std::dynamic_pointer_cast<TvaqTarnCargoParmsUmbuchenDetail>(transfer()->Shows.last().Cargo);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_gui.start(), qPrintable(m_gui.error()));
        // The model needs the running application of the fixture, so it is made after start() and
        // freed before stop().
        CreateTarnLagerModel(m_gui.appl());
        m_registry.RegisterView(TTarnViewName::fnLagerUebersicht,
                                TvaqTarnBaseView::ViewClassOf<TViewLagerUebersicht>());
        m_registry.RegisterView(TTarnViewName::fnLagerUmbuchenDetail, FakeTarnView::Class(QStringLiteral("umbuchen")));
    }
    void cleanupTestCase()
    {
        FreeTarnLagerModel();
        m_gui.stop();
    }
    // A new view (and new frames) for every test.
    void init()
    {
        m_container = std::make_unique<QWidget>();
        m_container->resize(1200, 800);
        m_manager = std::make_unique<TvaqTarnViewManager>();
        m_manager->setViewRegistry(&m_registry);
        m_manager->setViewContainer(m_container.get());
        // The header text is read once when the show finishes and then followed through the
        // callback, because a location's code is known only once its stock has arrived. Both are
        // set in the same place, so a view that is shown again is hooked up again.
        m_manager->OnDoViewShowFinished = [this](TvaqTarnBaseView *AView) {
            ++m_finished;
            m_subHeader = AView->MainSubHeaderText();
            AView->OnSetMainSubHeaderText = [this](const QString &AText) { m_subHeader = AText; };
        };
        m_container->show();
        // Focus is given only in an active window; the checks with hasFocus() and the typed keys
        // depend on it.
        QVERIFY(QTest::qWaitForWindowActive(m_container.get()));
        m_gui.reset();
    }
    void cleanup()
    {
        // The manager works in the container through a bare pointer, so it goes first.
        m_manager.reset();
        m_container.reset();
    }

    // From the main menu: the search empty and focused, nothing loaded; any other cargo
    // still finishes the show.
    void openedFromMenu()
    {
        show(menuCargo());
        QVERIFY(view()->edtSuche->text().isEmpty());
        QVERIFY(view()->edtSuche->hasFocus());
        QCOMPARE(view()->pcMain->currentWidget(), view()->tsLagerUebersicht);
        QVERIFY(!m_gui.commands().contains(QStringLiteral("GetLagerbestandDetail")));
        // A cargo of the base type carries nothing the overview could search for. The show must
        // still report its end, or show() would run into its timeout.
        show(std::make_shared<TvaqTarnCargoParms>());
        QCOMPARE(m_finished, 2);
    }

    // The type column holds -1 for text that could not be decoded. The expected texts join the
    // five results with slashes, so "//5003/0/0" means no article, no EAN, receipt 5003, no
    // location and no place. Undecodable text is taken as an article number as it stands, the
    // padded location 00000012 becomes 12, and a batch is decoded but not supported, which leaves
    // all five empty or 0.
    void decodedSearch_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("art");
        QTest::addColumn<QString>("found"); // ArtNr/Ean/LzrIdNr/LagerortIdNr/LagerplatzIdNr

        using S = TViewLagerUebersicht::TSuche;
        QTest::newRow("not decodable") << -1 << "" << int(S::Artikel) << "SUCHTEXT//0/0/0";
        QTest::newRow("article") << int(bdvArtikel) << "4711" << int(S::Artikel) << "4711//0/0/0";
        QTest::newRow("EAN") << int(bdvEan) << "4012345678901" << int(S::Artikel) << "/4012345678901/0/0/0";
        QTest::newRow("storage receipt") << int(bdvLzrIdNr) << "5003" << int(S::Artikel) << "//5003/0/0";
        QTest::newRow("location") << int(bdvLagerort) << "00000012" << int(S::Lagerort) << "//0/12/0";
        QTest::newRow("place") << int(bdvLagerplatz) << "102" << int(S::Lagerort) << "//0/0/102";
        QTest::newRow("batch") << int(bdvCharge) << "CH-2405-A" << int(S::NichtUnterstuetzt) << "//0/0/0";
    }
    // What each kind of decoded search asks for.
    void decodedSearch()
    {
        QFETCH(int, type);
        QFETCH(QString, value);
        TvaqEAN128::TDecodeMultiResult decoded;
        decoded.Success = type >= 0;
        // The -1 row is raised to 0 to give a valid enum value; Success is false there, which
        // alone decides the result.
        decoded.ValueType = TDecodeValueType(std::max(type, 0));
        decoded.Value = value;
        const TViewLagerUebersicht::TSuche suche = TViewLagerUebersicht::SucheAus(QStringLiteral("SUCHTEXT"), decoded);
        // QTEST compares with the named column of the current data row, so these two need no
        // QFETCH.
        QTEST(int(suche.Art), "art");
        QTEST(QStringLiteral("%1/%2/%3/%4/%5")
                  .arg(suche.ArtNr, suche.Ean)
                  .arg(suche.LzrIdNr)
                  .arg(suche.LagerortIdNr)
                  .arg(suche.LagerplatzIdNr),
              "found");
    }

    // Typed codes with the request they must lead to. In 962 the leading 96 marks a location and 2
    // is its id; 9500000102 ends in place 102 and 1000005003 in receipt 5003. The GS1 code has 01
    // in front of a 14-digit number, whose leading 0 is dropped to give the EAN 4012345678901.
    // Parameters are listed in the order they are sent, including the empty ones and zeros.
    void searchDispatch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("params");

        const QString artikel = QStringLiteral("GetLagerbestandDetail");
        const QString ort = QStringLiteral("GetLagerOrtBestandList");
        QTest::newRow("article number") << "4711" << artikel << QStringList{"ArtNr=4711", "Ean=", "LzrIdnr=0"};
        QTest::newRow("typed lower case") << "a-1" << artikel << QStringList{"ArtNr=A-1", "Ean=", "LzrIdnr=0"};
        QTest::newRow("GS1 article") << "0104012345678901" << artikel
                                     << QStringList{"ArtNr=", "Ean=4012345678901", "LzrIdnr=0"};
        QTest::newRow("storage receipt") << "1000005003" << artikel << QStringList{"ArtNr=", "Ean=", "LzrIdnr=5003"};
        QTest::newRow("location") << "962" << ort << QStringList{"LoIdNr=2", "LpIdNr=0"};
        QTest::newRow("place") << "9500000102" << ort << QStringList{"LoIdNr=0", "LpIdNr=102"};
    }
    // Typed and Enter: one request of the decoded kind (the article's stock then its panes),
    // the text left selected for the next scan; a location shows its code under the header.
    void searchDispatch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, command);
        QFETCH(QStringList, params);
        show(menuCargo());
        scan(typed);
        const bool location = command == QStringLiteral("GetLagerOrtBestandList");
        // A location needs one request. An article needs two, its stock and then the article's
        // details, and the order is part of the comparison.
        QStringList expected{command};
        if (!location)
            expected << QStringLiteral("GetArtikelInfos");
        QCOMPARE(stockCommands(), expected);
        QStringList sent;
        const auto request = m_gui.server().lastRequest(command);
        // Each parameter becomes "name=value", so an extra, missing or reordered one fails the
        // comparison.
        for (const auto &[name, value] : request->params.list)
            sent << name + u'=' + value;
        QCOMPARE(sent, params);
        // The field holds capitals, whatever was typed: "a-1" is selected as "A-1".
        QCOMPARE(view()->edtSuche->selectedText(), typed.toUpper());
        QVERIFY(view()->edtSuche->hasFocus());
        QWidget *shown = location ? static_cast<QWidget *>(view()->LagerOrtBestandInfoFrame())
                                  : static_cast<QWidget *>(view()->LagerArtikelInfoFrame());
        QVERIFY(shown && shown->isVisible());
        const QString lagerort = ortListe()->field(QStringLiteral("lo_kz"))->asString();
        // After an article search the second header line must be empty, so no location code may be
        // left in it.
        QCOMPARE(m_subHeader, location ? QStringLiteral("Lagerort: ") + lagerort : QString());
    }

    // "LO-Auswahl" shows the locations; choosing one searches "96" and its id.
    void locationChosen()
    {
        show(menuCargo());
        QTest::mouseClick(view()->findChild<QWidget *>(QStringLiteral("btnLagerOrtAuswahl")), Qt::LeftButton);
        QCOMPARE(view()->pcMain->currentWidget(), view()->tsLagerOrtAuswahl);
        TFrameLagerAuswahl *chooser = view()->FrameLagerAuswahl1;
        QVERIFY(!chooser->gbLagerplaetze->isVisible());
        // Opening the chooser may load data of its own; only the search started by the choice is
        // to be counted.
        m_gui.reset();
        clickButton(chooser->tvLagerorte, chooser->tvLagerorte_Auswahl,
                    tableRowOf(GetTarnDatenModel()->memLagerorte, QStringLiteral("lo_kz"), QStringLiteral("KL")));
        QVERIFY(m_gui.waitIdle(1));
        QCOMPARE(view()->pcMain->currentWidget(), view()->tsLagerUebersicht);
        // KL has id 2, so the choice writes 96 and 2 into the field and goes the same way as a
        // scanned 962.
        QCOMPARE(view()->edtSuche->text(), QStringLiteral("962"));
        QCOMPARE(stockCommands(), QStringList{QStringLiteral("GetLagerOrtBestandList")});
        QCOMPARE(m_gui.lastParam("GetLagerOrtBestandList", "LoIdNr"), QStringLiteral("2"));
        QTRY_COMPARE(m_subHeader, QStringLiteral("Lagerort: KL"));
    }

    // Article list: a row with stock only in quality control starts the transfer of its stock
    // row; a blocked row (neither kind) does nothing. Back repeats the search at that row.
    void transferFromArticleList()
    {
        show(menuCargo());
        scan(QStringLiteral("5001"));
        TFrameBestandsInfoArtikel *frame = view()->LagerArtikelInfoFrame();
        const int qs = tableRowOf(artikelListe(), QStringLiteral("lbsidnr"), 6);
        // Not just found but below the first row. Focus starts on row 0, so only a later row can
        // show that coming back restored it.
        QVERIFY(qs > 0);
        const int fv = artikelListe()->field(QStringLiteral("menge_lbs_fv"))->index();
        // The freely usable quantity is 0, so the button works here through the quality control
        // stock alone.
        QCOMPARE(artikelListe()->valueAt(qs, fv).toDouble(), 0.0);
        QVERIFY(allGroupsExpanded(frame->vBestandsinfoArtikel));
        QVERIFY(frame->FrameArtikelInfo1->htLeft->html().contains(QStringLiteral("Speiseoel raffiniert")));

        clickButton(frame->vBestandsinfoArtikel, frame->vBestandsinfoArtikel_Umbuchen, qs);
        QTRY_VERIFY(lastTransferCargo());
        QCOMPARE(lastTransferCargo()->ArtNr, QStringLiteral("5001"));
        QCOMPARE(lastTransferCargo()->LbsIdnr, 6);
        // No target place, as the search was typed and not opened by restocking.
        QCOMPARE(lastTransferCargo()->LpIdnr, 0);
        QCOMPARE(lastTransferCargo()->SaveRecordNo, qs);

        m_gui.reset();
        back(1);
        QCOMPARE(stockCommands(), (QStringList{"GetLagerbestandDetail", "GetArtikelInfos"}));
        QCOMPARE(view()->edtSuche->text(), QStringLiteral("5001"));
        // The row is focused only after the repeated search has filled the list again, hence the
        // retry.
        QTRY_COMPARE(frame->vBestandsinfoArtikel->focusedRecordIndex(), qs);
        QVERIFY(allGroupsExpanded(frame->vBestandsinfoArtikel));

        scan(QStringLiteral("5002"));
        const int blocked = tableRowOf(artikelListe(), QStringLiteral("lbsidnr"), 13);
        QVERIFY(blocked >= 0);
        // The transfer view exists from the first half of the test, so its number of shows is
        // compared before and after instead of testing for null.
        const int shows = transfer()->Shows.size();
        clickButton(frame->vBestandsinfoArtikel, frame->vBestandsinfoArtikel_Umbuchen, blocked);
        QTest::qWait(50);
        QCOMPARE(transfer()->Shows.size(), shows);
        QCOMPARE(m_manager->Currentview(), view());
    }

    // Location list: "Umbuchen" only with freely usable stock; "Artikel Info" opens the
    // article's overview, and back shows the location list at the row left.
    void locationList()
    {
        show(menuCargo());
        scan(QStringLiteral("962"));
        TFrameBestandsinfoLagerort *frame = view()->LagerOrtBestandInfoFrame();
        GridView *grid = frame->vBestandsInfoLagerort;
        // Stock row 6 is the one that can be transferred from the article list; here the same row
        // must stay disabled, while 14 has free stock.
        const int qsOnly = tableRowOf(ortListe(), QStringLiteral("lbsidnr"), 6);
        const int free = tableRowOf(ortListe(), QStringLiteral("lbsidnr"), 14);
        QVERIFY(qsOnly >= 0 && free >= 0);
        QVERIFY(!frame->vBestandsInfoLagerort_Umbuchen->buttonEnabled(GridRow(grid, qsOnly)));
        QVERIFY(frame->vBestandsInfoLagerort_Umbuchen->buttonEnabled(GridRow(grid, free)));
        // A click on the disabled button must do nothing either, not merely look disabled.
        clickButton(grid, frame->vBestandsInfoLagerort_Umbuchen, qsOnly);
        QTest::qWait(50);
        QVERIFY(!transfer());

        clickButton(grid, frame->vBestandsInfoLagerort_Umbuchen, free);
        QTRY_VERIFY(lastTransferCargo());
        QCOMPARE(lastTransferCargo()->LbsIdnr, 14);
        QCOMPARE(lastTransferCargo()->ArtNr, QStringLiteral("5002"));
        back(1);
        QTRY_COMPARE(grid->focusedRecordIndex(), free);

        m_gui.reset();
        // Stock row 2 belongs to article 4711, which the button puts into the search field as if
        // it had been scanned.
        const int oil = tableRowOf(ortListe(), QStringLiteral("lbsidnr"), 2);
        clickButton(grid, frame->vBestandsInfoLagerort_ArtikelInfo, oil);
        QVERIFY(m_gui.waitIdle(1));
        QTRY_COMPARE(stockCommands().value(0), QStringLiteral("GetLagerbestandDetail"));
        QCOMPARE(m_gui.lastParam("GetLagerbestandDetail", "ArtNr"),
                 QStringLiteral("4711"));
        QVERIFY(view()->LagerArtikelInfoFrame()->isVisible());
        QCOMPARE(view()->edtSuche->text(), QStringLiteral("4711"));

        // The article's stock was opened in the same view, yet it counts as a step of its own: one
        // step back leads to the location search 962, not out of the overview.
        back(1);
        QCOMPARE(view()->edtSuche->text(), QStringLiteral("962"));
        QVERIFY(frame->isVisible());
        QTRY_COMPARE(grid->focusedRecordIndex(), oil);
        QVERIFY(allGroupsExpanded(grid));
    }

    // Opened by restocking: its location is left out, its texts fill the panes and its target
    // place goes to every transfer started here, also after coming back.
    void restockingTarget()
    {
        auto cargo = std::make_shared<TvaqTarnCargoParamsLagerUebersicht>();
        cargo->ArtNr = QStringLiteral("4712");
        // Location 2 is KL. It reaches the server as the restriction "lo_idnr <> 2", so no row of
        // KL may come back.
        cargo->NotLoIdNr = 2;
        cargo->ZuLpIdNr = 202;
        cargo->CustomInfo1 = QStringLiteral("Zu Lo / Lp KL / K-A-02");
        show(cargo, 1);
        QCOMPARE(m_gui.lastParam("GetLagerbestandDetail", "Restriction"),
                 QStringLiteral("lo_idnr <> 2"));
        TFrameBestandsInfoArtikel *frame = view()->LagerArtikelInfoFrame();
        QTRY_VERIFY(frame->FrameArtikelInfo1->htRight->html().contains(QStringLiteral("Zu Lo / Lp KL / K-A-02")));
        QCOMPARE(tableRowOf(artikelListe(), QStringLiteral("lo_kz"), QStringLiteral("KL")), -1);

        // The first round takes the target from the cargo, the second proves that place 202 and
        // the restriction survived the way back.
        for (int round = 1; round <= 2; ++round) {
            clickButton(frame->vBestandsinfoArtikel, frame->vBestandsinfoArtikel_Umbuchen, 0);
            // Before the first transfer there is no view to ask, so its count is taken as 0.
            QTRY_COMPARE(transfer() ? transfer()->Shows.size() : 0, round);
            QCOMPARE(lastTransferCargo()->LpIdnr, 202);
            m_gui.reset();
            back(1);
            QCOMPARE(m_gui.lastParam("GetLagerbestandDetail", "Restriction"),
                     QStringLiteral("lo_idnr <> 2"));
        }

        // The same search again keeps it.
        m_gui.reset();
        // The field still holds 4712, so this repeats the search rather than starting a new one.
        view()->actDatenErmitteln->trigger();
        QVERIFY(m_gui.waitIdle(1));
        QCOMPARE(m_gui.lastParam("GetLagerbestandDetail", "Restriction"), QStringLiteral("lo_idnr <> 2"));

        // A search for another article drops it: all its locations, its own panes, transfers
        // without a target, also after coming back.
        scan(QStringLiteral("4711"));
        QCOMPARE(m_gui.lastParam("GetLagerbestandDetail", "ArtNr"), QStringLiteral("4711"));
        QCOMPARE(m_gui.lastParam("GetLagerbestandDetail", "Restriction"), QString());
        QVERIFY(tableRowOf(artikelListe(), QStringLiteral("lo_kz"), QStringLiteral("KL")) >= 0);
        QTRY_VERIFY(frame->FrameArtikelInfo1->htLeft->html().contains(QStringLiteral("<b>4711</b>")));
        QVERIFY(!frame->FrameArtikelInfo1->htRight->html().contains(QStringLiteral("Zu Lo / Lp")));
        clickButton(frame->vBestandsinfoArtikel, frame->vBestandsinfoArtikel_Umbuchen, 0);
        // Two shows came from the rounds above, so this is the third. Its place is 0 instead of
        // 202.
        QTRY_COMPARE(transfer()->Shows.size(), 3);
        QCOMPARE(lastTransferCargo()->LpIdnr, 0);
        m_gui.reset();
        back(1);
        QCOMPARE(view()->edtSuche->text(), QStringLiteral("4711"));
        QCOMPARE(m_gui.lastParam("GetLagerbestandDetail", "Restriction"), QString());
        // The way back must not bring the old target in again, so the fourth transfer has no place
        // either.
        clickButton(frame->vBestandsinfoArtikel, frame->vBestandsinfoArtikel_Umbuchen, 0);
        QTRY_COMPARE(transfer()->Shows.size(), 4);
        QCOMPARE(lastTransferCargo()->LpIdnr, 0);
    }

    // Names the request that is held back, so that each of the two answers is once the last to
    // arrive.
    void layoutAndDataInEitherOrder_data()
    {
        QTest::addColumn<QString>("late");
        QTest::newRow("layout after the data") << "ViewDataDatenGet";
        QTest::newRow("data after the layout") << "GetLagerbestandDetail";
    }
    // The first search makes the frame and starts its layout load without waiting for it:
    // either way the locations end expanded and the first row focused.
    void layoutAndDataInEitherOrder()
    {
        QFETCH(QString, late);
        ServerFault slow;
        slow.command = late;
        // Long enough for the other answer to be handled first.
        slow.delayMs = 400;
        m_gui.server().addFault(slow);
        auto cargo = std::make_shared<TvaqTarnCargoParamsLagerUebersicht>();
        cargo->ArtNr = QStringLiteral("4711");
        show(cargo, 2);
        GridView *grid = view()->LagerArtikelInfoFrame()->vBestandsinfoArtikel;
        // The show may be over before the layout has arrived, so the end of the frame's start is
        // waited for separately. Only then are lock, expanded groups and focus final.
        QTRY_VERIFY(view()->LagerArtikelInfoFrame()->InitDone());
        QVERIFY(m_gui.waitIdle());
        QVERIFY(!grid->isLocked());
        QVERIFY(allGroupsExpanded(grid));
        QCOMPARE(grid->model()->rowCount(), 2); // HL and KL
        QCOMPARE(grid->focusedRecordIndex(), 0);
    }
};

VAQ_TEST_MAIN(TestLagerUebersicht)
#include "tst_lageruebersicht.moc"
