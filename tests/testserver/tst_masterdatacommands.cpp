#include "VaqTestMain.h"
#include "VaqTestServer.h"
#include "VaqTestTables.h"

#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "table/Table.h"

using Params = QList<QPair<QString, QString>>;
using F = TvaqAppServerFunctions;

// The master-data commands of the test server, asked by the client's own synchronous command.
class TestMasterDataCommands : public QObject
{
    Q_OBJECT

private:
    vaqtest::TestServerFixture m_fixture;

    // The answer of one command for a user of a client; the table holds the answer's columns.
    F::TvaqAppServerCmdResult ask(const QString &command, const Params &params, Table &table, int userId = 11,
                                  const QString &mandant = QStringLiteral("01"))
    {
        return vaqtest::askCommand(m_fixture.server(), userId, mandant, command, params, table);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
    }

    // Each command answers the rows of the token's client only, with the columns the client's
    // tables declare.
    void clientRowsAndColumns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Params>("params");
        QTest::addColumn<QString>("mandant");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("keys");
        const QString places = "lp_idnr;lp_kz;lp_bezeichnung;lp_lo_idnr;lp_breite;lp_tiefe;lp_hoehe;lp_fix_artnr;IsFixerLP";
        QTest::newRow("places 01") << "GetLagerPlaetzeList" << Params{} << "01" << places << "lp_idnr"
                                   << QStringList{"101", "102", "103", "104", "105", "201", "202", "203", "204"};
        QTest::newRow("places 02") << "GetLagerPlaetzeList" << Params{} << "02" << places << "lp_idnr"
                                   << QStringList{"701"};
        QTest::newRow("managed locations") << "GetLagerOrteList" << Params{{"LagerplatzAktiv", "True"}} << "01"
                                           << "lo_idnr;lo_kz;lo_m_kz;lo_bezeichnung" << "lo_kz"
                                           << QStringList{"HL", "KL"};
        QTest::newRow("all locations") << "GetLagerOrteList" << Params{{"LagerplatzAktiv", "False"}} << "01"
                                       << "lo_idnr;lo_kz;lo_m_kz;lo_bezeichnung" << "lo_kz"
                                       << QStringList{"HL", "KL", "QS"};
        QTest::newRow("units") << "GetDataInfos" << Params{{"Key", "E"}} << "01"
                               << "tab_kz;tab_code;tab_bezeichnung;tab_cvar1;tab_nvar1;tab_nvar2" << "tab_code"
                               << QStringList{"STK", "KG", "KAR", "EUR", "IND", "HPA"};
        QTest::newRow("pallet units") << "GetDataInfos" << Params{{"Key", "E"}, {"Restriction", "tab_cvar1='PAL'"}}
                                      << "02" << "tab_kz;tab_code;tab_bezeichnung;tab_cvar1;tab_nvar1;tab_nvar2"
                                      << "tab_code" << QStringList{"EUR", "IND", "HPA"};
        QTest::newRow("shipping articles")
            << "GetArtikelInfos"
            << Params{{"Restriction", "art_gruppe = 'VERS'"},
                      {"ZusatzFields", "art_gruppe AS gruppe , art_gruppebez AS gruppebez"},
                      {"Orderby", "gruppe, art_nr"}}
            << "01"
            << "art_nr;art_bez1;art_bez2;art_einh;al_bestnr;al_einh;al_bests;al_uevp1_einh;al_uevp1_hoehe;"
               "al_uevp1_menge;art_vk_einh;art_vk_menge;art_ean;gruppe;gruppebez"
            << "art_nr" << QStringList{"9001", "9002", "9010"};
        QTest::newRow("article of another client") << "GetArtikelInfos" << Params{{"ArtNr", "7001"}} << "01"
                                                   << QString() << "art_nr" << QStringList{};
        QTest::newRow("minimum stock, every location")
            << "GetArtikelMinBstInfos" << Params{{"ArtNr", "4711"}, {"LoIdNr", "-1"}} << "01"
            << "lmb_idnr;lo_kz;lmb_menge;lmb_menge_max;lmb_stueckelung;Lagerbestand" << "Lagerbestand"
            << QStringList{"4800", "650"};
        QTest::newRow("minimum stock, one location")
            << "GetArtikelMinBstInfos" << Params{{"ArtNr", "4711"}, {"LoIdNr", "2"}} << "01" << QString() << "lo_kz"
            << QStringList{"KL"};
        QTest::newRow("minimum stock of another client's article")
            << "GetArtikelMinBstInfos" << Params{{"ArtNr", "7001"}, {"LoIdNr", "-1"}} << "01" << QString() << "lo_kz"
            << QStringList{};
    }

    void clientRowsAndColumns()
    {
        QFETCH(QString, command);
        QFETCH(Params, params);
        QFETCH(QString, mandant);
        QFETCH(QString, columns);
        QFETCH(QString, key);
        const int user = mandant == u"02" ? 12 : 11;
        Table table;
        const F::TvaqAppServerCmdResult result = ask(command, params, table, user, mandant);
        QVERIFY2(result.FSuccess, qPrintable(result.ErrorCodeText()));
        if (!columns.isEmpty())
            QCOMPARE(table.fieldNames().join(u';'), columns);
        QTEST(vaqtest::tableRows(table, key), "keys");
    }

    // The article lookup: a storage receipt before an EAN before a number (also an EAN), the
    // added columns with their aliases, a restriction on top.
    void articleLookup_data()
    {
        QTest::addColumn<Params>("params");
        QTest::addColumn<QStringList>("articles");
        const Params custom{{"ZusatzFields", "al_lagerhinweis AS Custom1 , al_art"}};
        QTest::newRow("number") << Params{{"ArtNr", "4711"}, {"Ean", ""}, {"LzrIdnr", "0"}} + custom
                                << QStringList{"4711"};
        QTest::newRow("EAN typed as number") << Params{{"ArtNr", "4012345678901"}} + custom << QStringList{"5001"};
        QTest::newRow("EAN wins over number") << Params{{"ArtNr", "4711"}, {"Ean", "4006381333948"}} + custom
                                              << QStringList{"4712"};
        QTest::newRow("storage receipt wins")
            << Params{{"ArtNr", "4711"}, {"Ean", "4006381333948"}, {"LzrIdnr", "5006"}} + custom
            << QStringList{"6001"};
        QTest::newRow("collective EAN") << Params{{"ArtNr", "4011111000014"}} + custom << QStringList{"8001", "8002"};
        QTest::newRow("restriction keeps") << Params{{"ArtNr", "4711"}, {"Restriction", "al_art = 'E'"}} + custom
                                           << QStringList{"4711"};
        QTest::newRow("restriction drops") << Params{{"ArtNr", "6001"}, {"Restriction", "al_art = 'E'"}} + custom
                                           << QStringList{};
        QTest::newRow("unknown") << Params{{"ArtNr", "0000"}} + custom << QStringList{};
    }

    void articleLookup()
    {
        QFETCH(Params, params);
        Table table;
        const F::TvaqAppServerCmdResult result = ask("GetArtikelInfos", params, table);
        QVERIFY2(result.FSuccess, qPrintable(result.ErrorCodeText()));
        QTEST(vaqtest::tableRows(table, "art_nr"), "articles");
        QCOMPARE(table.fieldNames().mid(13), (QStringList{"Custom1", "al_art"}));
        if (table.locate("art_nr", "4711")) {
            QCOMPARE(table.fieldByName("Custom1")->asString(), QStringLiteral("Regal 01"));
            QCOMPARE(table.fieldByName("al_art")->asString(), QStringLiteral("E"));
        }
    }

    // The free-place search: the shelf columns, occupancy, one article's stock, only free
    // places, places fixed for another article left out, sizes as numbers.
    void freePlaces_data()
    {
        QTest::addColumn<Params>("params");
        QTest::addColumn<QStringList>("places");
        QTest::addColumn<QStringList>("occupied");
        QTest::addColumn<QStringList>("stock");
        QTest::addColumn<QStringList>("fixed");
        const auto search = [](const QString &restriction, bool free, const QString &artNr, const QString &stockOf) {
            return Params{{"Restriction", restriction}, {"NurFreie", free ? "True" : "False"}, {"ArtNr", artNr},
                          {"Belegung", "True"}, {"Bestand4ArtNr", stockOf}};
        };
        QTest::newRow("location") << search("lo.lo_idnr = 1", false, "", "5001")
                                  << QStringList{"101", "102", "103", "104", "105"}
                                  << QStringList{"True", "True", "True", "True", "False"}
                                  << QStringList{"", "360", "", "", ""}
                                  << QStringList{"False", "False", "False", "False", "False"};
        QTest::newRow("sizes") << search("lo.lo_idnr = 1 AND  (  lp.lp_breite >= 1.2 AND  lp.lp_tiefe >= 0.9 )", false,
                                         "", "")
                               << QStringList{"103"} << QStringList{"True"} << QStringList{""} << QStringList{"False"};
        QTest::newRow("free only") << search("lo.lo_idnr = 2", true, "", "") << QStringList{"204"}
                                   << QStringList{"False"} << QStringList{""} << QStringList{"False"};
        QTest::newRow("for an article") << search("lo.lo_idnr = 2", false, "4712", "4712")
                                        << QStringList{"202", "203", "204"} << QStringList{"True", "True", "False"}
                                        << QStringList{"380", "", ""} << QStringList{"True", "False", "False"};
        QTest::newRow("another client's location") << search("lo.lo_idnr = 7", false, "", "") << QStringList{}
                                                   << QStringList{} << QStringList{} << QStringList{};
    }

    void freePlaces()
    {
        QFETCH(Params, params);
        Table table;
        const F::TvaqAppServerCmdResult result = ask("GetLagerPlaetzeList", params, table);
        QVERIFY2(result.FSuccess, qPrintable(result.ErrorCodeText()));
        QCOMPARE(table.fieldNames().join(u';'),
                 QStringLiteral("lp_idnr;lp_kz;lp_bezeichnung;lp_lo_idnr;lp_breite;lp_tiefe;lp_hoehe;lp_regal_zeile;"
                                "lp_regal_lp;lp_regal_hp;lp_regal_pp;Belegt;Bestand4Artikel;lp_fix_artnr;IsFixerLP"));
        QTEST(vaqtest::tableRows(table, "lp_idnr"), "places");
        QTEST(vaqtest::tableRows(table, "Belegt"), "occupied");
        QTEST(vaqtest::tableRows(table, "Bestand4Artikel"), "stock");
        QTEST(vaqtest::tableRows(table, "IsFixerLP"), "fixed");
    }

    // SQL fragments outside the whitelist are refused; nothing of them reaches the database.
    void fragmentsRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Params>("params");
        QTest::newRow("statement in a restriction")
            << "GetDataInfos" << Params{{"Key", "E"}, {"Restriction", "tab_cvar1='PAL'; DELETE FROM tabelle"}};
        QTest::newRow("column of another table")
            << "GetDataInfos" << Params{{"Key", "E"}, {"Restriction", "bn_name = 'CHEF'"}};
        QTest::newRow("sub-select in the field list")
            << "GetArtikelInfos" << Params{{"ArtNr", "4711"}, {"ZusatzFields", "(SELECT bn_hash FROM benutzer)"}};
        QTest::newRow("alias hiding a fixed column")
            << "GetArtikelInfos" << Params{{"ArtNr", "4711"}, {"ZusatzFields", "al_lagerhinweis AS art_bez1"}};
        QTest::newRow("order by an expression")
            << "GetArtikelInfos" << Params{{"Orderby", "art_nr, (SELECT 1)"}};
        QTest::newRow("text where a number belongs")
            << "GetLagerPlaetzeList" << Params{{"Restriction", "lo.lo_idnr = '1' OR 1=1"}};
        QTest::newRow("missing key") << "GetDataInfos" << Params{};
    }

    void fragmentsRefused()
    {
        QFETCH(QString, command);
        QFETCH(Params, params);
        Table table;
        const F::TvaqAppServerCmdResult result = ask(command, params, table);
        QVERIFY(!result.FSuccess);
        QCOMPARE(result.FErrorCode, QStringLiteral("S02"));
        QCOMPARE(m_fixture.server().query("SELECT count(*) FROM tabelle").value(0).value(0).toInt(), 6);
    }

    // Master data needs a user's token for an allowed client.
    void refusedWithoutAllowedClient()
    {
        Table table;
        QCOMPARE(ask("GetLagerOrteList", {}, table, 11, "02").FErrorCode, QStringLiteral("T03"));
        QCOMPARE(ask("GetLagerOrteList", {}, table, 40, "01").FErrorCode, QStringLiteral("T03"));
    }
};

VAQ_TEST_MAIN(TestMasterDataCommands)
#include "tst_masterdatacommands.moc"
