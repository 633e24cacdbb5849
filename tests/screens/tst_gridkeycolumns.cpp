#include "ScreenshotStates.h"
#include "VaqGridText.h"
#include "VaqTestClientSetup.h"
#include "VaqTestGui.h"
#include "VaqTestInput.h"
#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "screens/main/TFormMain.h"
#include "screens/main/VaqProgramSetup.h"
#include "screens/views/TViewBelegDetail.h"
#include "core/models/TvaqTarnModelBelege.h"
#include "table/Table.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/os/TvaqGuiFunctions.h"

#include <QScrollBar>

#include <memory>

// The grids of the picking, receiving and stock screens in the program's main form of 1280 x
// 800 with the touch font, reached as the screenshot states reach them against the test
// server's sample data: in every row on screen, the places, articles, quantities, units,
// batches and reference numbers show their value whole, not cut and not scrolled out of sight.
class TestGridKeyColumns : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<VaqProgramSetup> m_setup;
    vaqtest::TestServerFixture m_server;
    std::unique_ptr<vaqtest::ClientSetup> m_client;

    // The main form of 1280 x 800 shown and driven into the screenshot state; false with the
    // reason in the context's Error.
    bool reach(TFormMain &AForm, ScreenshotContext &AContext, const QString &AState)
    {
        std::optional<ScreenshotState> steps;
        for (const ScreenshotState &s : AllScreenshotStates()) {
            if (s.Name == AState)
                steps = s;
        }
        if (!steps) {
            AContext.Error = QStringLiteral("no state ") + AState;
            return false;
        }
        AForm.resize(1280, 800);
        AForm.show();
        AForm.activateWindow();
        const bool reached = steps->Steps(AContext);
        m_server.server().clearFaults();
        if (reached && AForm.width() != 1280)
            AContext.Error = QStringLiteral("the window grew to %1").arg(AForm.width());
        return reached && AForm.width() == 1280;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_setup = std::make_unique<VaqProgramSetup>(false);
        QVERIFY2(m_server.start(), qPrintable(m_server.server().errorString()));
        m_client = std::make_unique<vaqtest::ClientSetup>(m_server.iniPath());
        QVERIFY(m_client->ok());
    }
    void cleanupTestCase()
    {
        m_client.reset();
        m_setup.reset();
    }

    void keyColumnsShowTheirValueWhole_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("fields");
        const QStringList position{"lo_kz", "lp_kz", "dap_artnr", "dap_menge", "dap_einh", "dap_mengeks",
                                   "LagerbestandGesamt"};
        const QStringList subPosition{"das_artnr", "das_menge", "das_einh", "das_mengeks", "das_bez2"};
        const QStringList bestand{"menge_lbs_fv", "menge_lbs_qs", "menge_res", "menge_bes", "lbs_lzr_idnr",
                                  "lew_charge", "BelegNr"};
        QTest::newRow("positions, picking") << "positionen-scannen" << "btvDaPos" << position;
        QTest::newRow("positions with batches, picking")
            << "positionen-einfuegen" << "btvDaPos" << position + subPosition;
        QTest::newRow("positions with batches, goods receipt")
            << "positionen-wareneingang" << "btvDaPos" << position + subPosition;
        QTest::newRow("booking out") << "kommissionieren-detail" << "tvLbsAbgangList"
                                     << QStringList{"lo_kz", "lp_kz", "lzr_id", "lew_charge", "lew_datum",
                                                    "lbs_menge", "menge_kom_a", "menge_kom"};
        QTest::newRow("article stock") << "lager-artikel" << "vBestandsinfoArtikel"
                                       << bestand + QStringList{"lp_kz", "lew_datum"};
        QTest::newRow("location stock") << "lager-lagerort" << "vBestandsInfoLagerort" << bestand + QStringList{"artnr"};
        QTest::newRow("location stock, four digits")
            << "lager-lagerort-hauptlager" << "vBestandsInfoLagerort" << bestand + QStringList{"artnr"};
        QTest::newRow("location chooser") << "lager-lo-auswahl" << "tvLagerorte" << QStringList{"lo_kz"};
        QTest::newRow("transfer, locations") << "umbuchen-lagerplatz" << "tvLagerorte" << QStringList{"lo_kz"};
        QTest::newRow("transfer, places") << "umbuchen-lagerplatz" << "tvLagerplaetze"
                                          << QStringList{"lp_kz", "Bestand4Artikel"};
        QTest::newRow("restocking") << "nachmagazinierung" << "btvNachmagazinierung"
                                    << QStringList{"ZuLpKz", "artnr", "VonLoKz", "VonLoMenge", "art_einh",
                                                   "VorschlagMenge"};
        // Books on the server: last.
        QTest::newRow("booking in") << "wareneingang-gebucht" << "tvLbsZugangList"
                                    << QStringList{"lo_kz", "lp_kz", "lzr_id", "lew_charge", "lew_datum",
                                                   "lbs_menge", "menge_res", "menge_wa", "menge_buchen",
                                                   "menge_buchen_leh"};
    }

    void keyColumnsShowTheirValueWhole()
    {
        QFETCH(QString, state);
        QFETCH(QString, grid);
        QFETCH(QStringList, fields);
        TFormMain form;
        ScreenshotContext context(form, m_server.server());
        QVERIFY2(reach(form, context, state), qPrintable(context.Error));

        auto *view = context.Find<GridView>(grid);
        QVERIFY(view && view->isVisible());
        const QList<vaqtest::GridCellText> cells = vaqtest::shownCells(view, fields);
        // Every field shows a value somewhere, so that each is checked.
        for (const QString &field : std::as_const(fields)) {
            const bool shown = std::any_of(cells.begin(), cells.end(), [&](const vaqtest::GridCellText &c) {
                return c.column->fieldName().compare(field, Qt::CaseInsensitive) == 0 && !c.value.isEmpty();
            });
            QVERIFY2(shown, qPrintable(field));
        }
        QCOMPARE(vaqtest::cutCells(cells), QStringList());
    }

    // In the positions view of documents whose columns are wider than the window, the bands
    // "Info" and "Actions" stay at the right: with the other bands dragged to either end, every
    // cell of the two is wholly in view, their texts whole; a tap on a row's "Bearbeiten" at
    // the start opens that position. Every button in the grid's rows is a finger high.
    void fixedBandsStayInView_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("dapId"); // the position whose "Bearbeiten" is tapped
        QTest::newRow("AB240502, picking") << "positionen-feste-baender" << 10022;
        // Books on the server: last.
        QTest::newRow("BS240510 after a booking in") << "positionen-wareneingang-gebucht" << 20011;
    }

    void fixedBandsStayInView()
    {
        QFETCH(QString, state);
        QFETCH(int, dapId);
        TFormMain form;
        ScreenshotContext context(form, m_server.server());
        QVERIFY2(reach(form, context, state), qPrintable(context.Error));

        auto *view = qobject_cast<TViewBelegDetail *>(context.CurrentView());
        QVERIFY(view);
        GridView *grid = view->btvDaPos;
        QScrollBar *bar = grid->horizontalScrollBar();
        QVERIFY2(bar->isVisible() && bar->maximum() > 0, "the grid fits: nothing to show");
        QVERIFY(grid->fixedSide(GridBandFixed::Right));
        const QStringList bestand{"LagerbestandGesamt"}; // the one text; images and buttons: in view
        for (const bool toEnd : {true, false}) {
            QVERIFY2(context.DragScrollBar(bar, toEnd), qPrintable(context.Error));
            context.Settle();
            QCOMPARE(bar->value(), toEnd ? bar->maximum() : bar->minimum());
            QCOMPARE(vaqtest::fixedCellsOutOfView(grid), QStringList());
            QCOMPARE(vaqtest::cutCells(vaqtest::shownCells(grid, bestand)), QStringList());
            const QList<vaqtest::GridButtonShown> buttons = vaqtest::shownButtons(grid);
            QVERIFY(buttons.size() >= 2);
            for (const vaqtest::GridButtonShown &b : buttons)
                QVERIFY2(b.rect.height() >= cTouchHoehe && b.rect.left() >= 0 && b.rect.right() < grid->viewport()->width(),
                         qPrintable(b.column->objectName()));
        }

        // The middle bands at their start: "Bearbeiten" of the position, tapped where it shows.
        const int row = vaqtest::tableRowOf(view->BelegModel()->memDaPos, QStringLiteral("dap_id"), dapId);
        QVERIFY(row >= 0);
        GridColumn *bearbeiten = grid->column(QStringLiteral("btvDaPos_ActionPosBearbeiten"));
        const QPoint at = vaqtest::gridCellCentre(grid, bearbeiten, row);
        QCOMPARE(bar->value(), bar->minimum());
        const bool wareneingang = view->ViewName() == TTarnViewName::fnBelegePositionenWareneingang;
        vaqtest::tap(grid->viewport(), at);
        QVERIFY(context.WaitForView(wareneingang ? TTarnViewName::fnBelegePositionenWareneingangDetail
                                                 : TTarnViewName::fnBelegePositionenKommissionierenDetail));
        QCOMPARE(view->BelegModel()->memDaPos->field(QStringLiteral("dap_id"))->asInteger(), dapId);
    }

    void gridButtonsAreAFingerHigh_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("grid");
        QTest::newRow("storage chooser, locations") << "lager-lo-auswahl" << "tvLagerorte";
        QTest::newRow("transfer, places") << "umbuchen-lagerplatz" << "tvLagerplaetze";
        QTest::newRow("document files") << "dateien-vorgang" << "tvDvw";
        QTest::newRow("booking out") << "kommissionieren-detail" << "tvLbsAbgangList";
    }

    // "Auswahl", "öffnen" and the other buttons in grid rows are at least a finger high.
    void gridButtonsAreAFingerHigh()
    {
        QFETCH(QString, state);
        QFETCH(QString, grid);
        TFormMain form;
        ScreenshotContext context(form, m_server.server());
        QVERIFY2(reach(form, context, state), qPrintable(context.Error));
        auto *view = context.Find<GridView>(grid);
        QVERIFY(view && view->isVisible());
        const QList<vaqtest::GridButtonShown> buttons = vaqtest::shownButtons(view);
        QVERIFY(!buttons.isEmpty());
        for (const vaqtest::GridButtonShown &b : buttons)
            QVERIFY2(b.rect.height() >= cTouchHoehe,
                     qPrintable(QStringLiteral("%1: %2").arg(b.column->objectName()).arg(b.rect.height())));
    }
};

VAQ_TEST_MAIN(TestGridKeyColumns)
#include "tst_gridkeycolumns.moc"
