#include "ScreenshotStates.h"
#include "VaqGridText.h"
#include "VaqTestClientSetup.h"
#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "screens/main/TFormMain.h"
#include "screens/main/VaqProgramSetup.h"
#include "toolkit/grid/GridView.h"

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
        std::optional<ScreenshotState> steps;
        for (const ScreenshotState &s : AllScreenshotStates()) {
            if (s.Name == state)
                steps = s;
        }
        QVERIFY2(steps, qPrintable(state));

        TFormMain form;
        form.resize(1280, 800);
        form.show();
        form.activateWindow();
        ScreenshotContext context(form, m_server.server());
        const bool reached = steps->Steps(context);
        m_server.server().clearFaults();
        QVERIFY2(reached, qPrintable(context.Error));
        QCOMPARE(form.width(), 1280);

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
};

VAQ_TEST_MAIN(TestGridKeyColumns)
#include "tst_gridkeycolumns.moc"
