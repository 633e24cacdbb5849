/*
 * Starts one test server, sends it stock commands and compares the answered tables, result
 * parameters and error texts with known sample data. Each request goes through ask(), which hands
 * the command to the shared server and fills a Table. The tests of lists, proposals and refusals
 * leave the stock as it was. changesStored then books a receipt of 6 pieces that stays in the
 * database, so tests that rely on the untouched sample have to stand before it; Qt Test runs the
 * slots in the order of their declaration. sampleAgrees comes last and compares documents with
 * bookings across both clients.
 */
#include "VaqTestMain.h"
#include "VaqTestServer.h"
#include "VaqTestTables.h"

#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "table/Table.h"

using Params = QList<QPair<QString, QString>>;
using F = TvaqAppServerFunctions;

namespace {

// A picking position (article 5001) and a goods-receipt position (5001) of the sample.
const QString PosKommissionieren = QStringLiteral("{A0000000-0000-4000-8000-000000010022}");
const QString PosWareneingang = QStringLiteral("{A0000000-0000-4000-8000-000000020013}");

} // namespace

// The stock commands of the test server against the sample's stock, asked by the client's
// own synchronous command.
class TestStockCommands : public QObject
{
    Q_OBJECT

private:
    // A member, so that every slot talks to the same server and sees what earlier slots have
    // stored.
    vaqtest::TestServerFixture m_fixture;

    // The client "02" goes with the number 12 and every other value with 11, so a third client
    // would need a case of its own here. The answer's rows land in table, while success, error and
    // result parameters are in the returned value.
    F::TvaqAppServerCmdResult ask(const QString &command, const Params &params, Table &table,
                                  const QString &mandant = QStringLiteral("01"))
    {
        return vaqtest::askCommand(m_fixture.server(), mandant == u"02" ? 12 : 11, mandant, command, params, table);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        // The path is taken from the running server and set before the first command is sent. The
        // setting is static, so it holds for every connection of this test process.
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
    }

    // Each list answers its columns in order and the client's rows in storage order; the
    // quantities by kind: freely usable, quality control, blocked (neither).
    void lists_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Params>("params");
        QTest::addColumn<QString>("mandant");
        // shown names the columns to compare, separated by semicolons. Each expected string is one
        // row with those values joined by slashes: under kinds, "4/240/0" is stock row 4 with 240
        // freely usable and none in quality control.
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("expected");
        const QString detail = "GetLagerbestandDetail";
        const QString location = "GetLagerOrtBestandList";
        const QString transfer = "GetArtikelUmbuchungList";
        const QString kinds = "lbsidnr;menge_lbs_fv;menge_lbs_qs";
        // All three search keys are sent each time; an empty text or "0" marks a key as not used.
        const auto article = [](const QString &artNr, const QString &ean, const QString &lzr) {
            return Params{{"ArtNr", artNr}, {"Ean", ean}, {"LzrIdnr", lzr}};
        };
        QTest::newRow("article by number") << detail << article("5001", "", "0") << "01" << kinds
                                           << QStringList{"4/240/0", "5/72/0", "6/0/12", "12/48/0"};
        QTest::newRow("article by EAN") << detail << article("", "4012345678901", "0") << "01" << "lbsidnr;lo_kz;lp_kz"
                                        << QStringList{"4/HL/01-01-2", "5/HL/01-01-2", "6/KL/K-A-03", "12/HL/01-01-2"};
        // The EAN is sent in the ArtNr field and has to find the same four rows as the EAN search
        // above.
        QTest::newRow("EAN typed as number") << detail << article("4012345678901", "", "0") << "01" << "lbsidnr"
                                             << QStringList{"4", "5", "6", "12"};
        // Row 13 has 0 in both quantities because it is blocked stock, which neither column
        // counts. It is still listed.
        QTest::newRow("article of a receipt") << detail << article("4711", "", "5010") << "01" << kinds
                                              << QStringList{"7/500/0", "13/0/0", "14/150/0"};
        // Of the article's four rows only the one outside location 1 is left. idnr numbers the
        // rows of the answer and so starts at 1, although the stock row itself is number 6.
        QTest::newRow("other locations only")
            << detail << article("5001", "", "0") + Params{{"Restriction", "lo_idnr <> 1"}} << "01"
            << "idnr;lbs_lzr_idnr;lew_charge;lew_datum;BelegNr;lew_artnr"
            << QStringList{"1/5004/CH-2406-B/2025-06-30/BS240415/5001"};
        QTest::newRow("article without stock") << detail << article("9002", "", "0") << "01" << "lbsidnr"
                                               << QStringList{};
        // Article 7001 has stock for client 02, as a later row shows. Client 01 gets a successful
        // answer without rows, just as for an article without stock.
        QTest::newRow("another client's article") << detail << article("7001", "", "0") << "01" << "lbsidnr"
                                                  << QStringList{};
        // LpIdNr 0 leaves the place open, so all places of location 2 are listed. The next row
        // does the reverse and names a place with LoIdNr 0.
        QTest::newRow("location") << location << Params{{"LoIdNr", "2"}, {"LpIdNr", "0"}} << "01"
                                  << "idnr;artnr;lp_kz;menge_lbs_fv;menge_lbs_qs;menge_res;menge_bes;menge_kom"
                                  << QStringList{"1/4711/K-A-01/650/0/120/0/100", "2/4712/K-A-02/380/0/0/400/0",
                                                 "3/5001/K-A-03/0/12/0/0/5", "4/5002/K-A-03/150/0/0/0/0"};
        QTest::newRow("place") << location << Params{{"LoIdNr", "0"}, {"LpIdNr", "104"}} << "01"
                               << "lbsidnr;artnr;art_bez1;menge_lbs_fv;menge_lbs_qs"
                               << QStringList{"8/6001/Akkuschrauber 18V/8/0", "10/4712/Muttern M6/1000/0",
                                              "15/6001/Akkuschrauber 18V/0/1"};
        QTest::newRow("place without stock") << location << Params{{"LoIdNr", "1"}, {"LpIdNr", "105"}} << "01"
                                             << "lbsidnr" << QStringList{};
        QTest::newRow("another client's location") << location << Params{{"LoIdNr", "7"}, {"LpIdNr", "0"}} << "01"
                                                   << "lbsidnr" << QStringList{};
        QTest::newRow("own location of client 02") << location << Params{{"LoIdNr", "7"}, {"LpIdNr", "0"}} << "02"
                                                   << "artnr;menge_lbs_fv" << QStringList{"7001/35"};
        const QString moves = "vaqrowid;lbs_id;lzr_id;lbs_art;lbs_menge;lo_idnr;lp_idnr";
        // LbsArt 0 asks for every kind. In the answer lbs_art is 1 for freely usable stock and 2
        // for quality control, so row 6, with its 12 pieces in quality control, carries a 2.
        QTest::newRow("transfer, every kind")
            << transfer << Params{{"ArtikelNr", "5001"}, {"Bestandsgenau", "True"}, {"LbsArt", "0"}} << "01" << moves
            << QStringList{"1/4/5003/1/240/1/102", "2/5/5004/1/72/1/102", "3/6/5004/2/12/2/203",
                           "4/12/5009/1/48/1/102"};
        // ArtikelNr takes the EAN of article 5001 as well. LbsArt 1 drops row 6, whose kind is 2.
        QTest::newRow("transfer, freely usable")
            << transfer << Params{{"ArtikelNr", "4012345678901"}, {"Bestandsgenau", "True"}, {"LbsArt", "1"}} << "01"
            << "lbs_id" << QStringList{"4", "5", "12"};
        // A receipt is enough without an article: rows 5 and 6 both belong to 5004, although they
        // lie in different locations.
        QTest::newRow("transfer of a receipt")
            << transfer << Params{{"LzrIdnr", "5004"}, {"Bestandsgenau", "True"}, {"LbsArt", "0"}} << "01" << "lbs_id"
            << QStringList{"5", "6"};
        // LbsIdnr narrows the article to a single stock row. The quantity to book and the target
        // location come back as 0, since no move has been chosen yet.
        QTest::newRow("transfer of one stock row")
            << transfer << Params{{"ArtikelNr", "6001"}, {"LbsIdnr", "15"}, {"Bestandsgenau", "True"}, {"LbsArt", "0"}}
            << "01" << "vaqrowid;lew_idnr;lew_snr;lo_kz;lo_bezeichnung;lp_kz;lp_bezeichnung;menge_buchen;lo_umbuchen"
            << QStringList{"1/80505/AS18-0042719/HL/Hauptlager/02-01-1/Regal 02 Fach 1 unten/0/0"};
    }

    void lists()
    {
        QFETCH(QString, command);
        QFETCH(Params, params);
        QFETCH(QString, mandant);
        QFETCH(QString, shown);
        Table table;
        const F::TvaqAppServerCmdResult result = ask(command, params, table, mandant);
        // Success is checked first, so that a refused command reports the server's error text
        // instead of a difference in rows.
        QVERIFY2(result.FSuccess, qPrintable(result.ErrorCodeText()));
        QTEST(vaqtest::tableRows(table, shown), "expected");
    }

    void columns_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Params>("params");
        // The whole column list is compared as one string, so an added, missing or moved column
        // fails the test even when the values would be right.
        QTest::addColumn<QString>("columns");
        QTest::newRow("article stock")
            << "GetLagerbestandDetail" << Params{{"ArtNr", "4711"}}
            << "idnr;lo_kz;lp_kz;lbs_lzr_idnr;menge_lbs_fv;menge_lbs_qs;menge_res;menge_bes;lew_datum;lew_charge;"
               "lbsidnr;lew_artnr;BelegNr;menge_kom";
        QTest::newRow("location stock")
            << "GetLagerOrtBestandList" << Params{{"LoIdNr", "1"}, {"LpIdNr", "0"}}
            << "idnr;artnr;lo_kz;lp_kz;art_bez1;art_bez2;menge_lbs_fv;menge_lbs_qs;menge_res;menge_bes;lbs_lzr_idnr;"
               "lew_charge;lew_datum;lbsidnr;BelegNr;menge_kom";
        QTest::newRow("transfer list")
            << "GetArtikelUmbuchungList" << Params{{"ArtikelNr", "4711"}}
            << "vaqrowid;lew_idnr;lew_artnr;lew_charge;lew_datum;lew_snr;lo_kz;lo_bezeichnung;lp_kz;lp_bezeichnung;"
               "menge_buchen;lbs_menge;lo_idnr;lp_idnr;lbs_id;lo_umbuchen;lp_umbuchen;lbs_art;lzr_id";
        QTest::newRow("restocking")
            << "Nachmagazinierung" << Params{{"ArtNr", ""}}
            << "artnr;art_bez1;art_bez2;art_einh;mindestbestand_lo;maximalbestand_lo;stueckelung_lo;lagerstand_lo;"
               "LoIdNr;LoKz;VonLoIdNr;VonLoKz;VonLoMenge;VorschlagMenge;ZuLpIdNr;ZuLpKz;VonLpKz";
        // The two booking lists begin with the same 17 columns. The transfer list begins with them
        // too but ends in lbs_art;lzr_id, while these two have lzr_id before lbs_art.
        const QString common = "vaqrowid;lew_idnr;lew_artnr;lew_charge;lew_datum;lew_snr;lo_kz;lo_bezeichnung;lp_kz;"
                               "lp_bezeichnung;menge_buchen;lbs_menge;lo_idnr;lp_idnr;lbs_id;lo_umbuchen;lp_umbuchen;";
        QTest::newRow("booking-out list")
            << "LbsAbgangListeGefall" << Params{{"Mode", "Get"}, {"Guid", PosKommissionieren}, {"ArtNr", "5001"}}
            << common + "menge_kom;menge_kom_a;lzr_id;lbs_art";
        // The position is passed as GuidPos here and as Guid in the booking-out list. For booking
        // in, Guid names a single booking, as the delete case in refusedChanges_data shows.
        QTest::newRow("booking-in list")
            << "LbsZugangListeGefall" << Params{{"Mode", "Get"}, {"GuidPos", PosWareneingang}, {"ArtNr", "5001"}}
            << common + "lzr_id;lbs_art;menge_res;menge_wa;menge_buchen_leh;lbm_guid";
    }

    void columns()
    {
        QFETCH(QString, command);
        QFETCH(Params, params);
        Table table;
        const F::TvaqAppServerCmdResult result = ask(command, params, table);
        QVERIFY2(result.FSuccess, qPrintable(result.ErrorCodeText()));
        QTEST(table.fieldNames().join(u';'), "columns");
    }

    // Proposals where a location's freely usable stock is below its minimum: up to the
    // maximum in packing steps, from the location with the most stock, into the article's
    // fixed place or the location's first place.
    void restocking_data()
    {
        QTest::addColumn<QString>("artNr");
        QTest::addColumn<QStringList>("expected");
        // The values follow the column list in restocking(): 380 is below the minimum of 400, the
        // gap up to 2000 is 1620, and eight steps of 200 fit into it, which gives 1600. The source
        // holds 2200, so it sets no limit here.
        const QString nuts = "4712/KL/380/400/2000/200/HL/2200/1600/202/K-A-02/01-01-1";
        // Location KL holds 12 pieces of this article in quality control, but its stock counts as
        // 0 because only freely usable stock matters. The source has 240 + 72 + 48 = 360, and ten
        // steps of 12 fill the gap of 120.
        const QString oil = "5001/KL/0/24/120/12/HL/360/120/201/K-A-01/01-01-2";
        // The gap of 1000 would take 20 steps of 50, but the source holds only 150, so the
        // proposal stops there.
        const QString flour = "5002/HL/500/600/1500/50/KL/150/150/101/01-01-1/K-A-03";
        // An empty article number asks for proposals for all articles. An article above its
        // minimum, or without one, gives a successful answer with no rows.
        QTest::newRow("every article") << "" << QStringList{nuts, oil, flour};
        QTest::newRow("one article") << "4712" << QStringList{nuts};
        QTest::newRow("article above its minimum") << "4711" << QStringList{};
        QTest::newRow("article without minimum") << "9002" << QStringList{};
    }

    void restocking()
    {
        QFETCH(QString, artNr);
        Table table;
        const F::TvaqAppServerCmdResult result = ask("Nachmagazinierung", {{"ArtNr", artNr}}, table);
        QVERIFY2(result.FSuccess, qPrintable(result.ErrorCodeText()));
        QTEST(vaqtest::tableRows(table, "artnr;LoKz;lagerstand_lo;mindestbestand_lo;maximalbestand_lo;stueckelung_lo;VonLoKz;"
                          "VonLoMenge;VorschlagMenge;ZuLpIdNr;ZuLpKz;VonLpKz"),
              "expected");
    }

    // What the lists cannot answer is refused with S02; nothing of a refused restriction runs.
    void refused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Params>("params");
        // The text is refused at '1', because lo_idnr takes only a number.
        QTest::newRow("text for a number") << "GetLagerbestandDetail"
                                           << Params{{"ArtNr", "4711"}, {"Restriction", "lo_idnr <> '1' OR 1=1"}};
        // lbs_menge is a column of the table lagerbestand, but a restriction may use only the
        // columns opened for this list.
        QTest::newRow("column outside the list") << "GetLagerbestandDetail"
                                                 << Params{{"ArtNr", "4711"}, {"Restriction", "lbs_menge > 0"}};
        QTest::newRow("second statement")
            << "GetLagerbestandDetail"
            << Params{{"ArtNr", "4711"}, {"Restriction", "lo_idnr <> 1; DELETE FROM lagerbestand"}};
        // With every search key empty or 0, the command is refused instead of listing the whole
        // stock. The transfer list does the same when it gets only a kind.
        QTest::newRow("no article") << "GetLagerbestandDetail" << Params{{"ArtNr", ""}, {"Ean", ""}, {"LzrIdnr", "0"}};
        QTest::newRow("no transfer article") << "GetArtikelUmbuchungList" << Params{{"LbsArt", "1"}};
    }

    void refused()
    {
        QFETCH(QString, command);
        QFETCH(Params, params);
        Table table;
        const F::TvaqAppServerCmdResult result = ask(command, params, table);
        QVERIFY(!result.FSuccess);
        QCOMPARE(result.FErrorCode, QStringLiteral("S02"));
        // The sample has 15 stock rows, so this count shows that the DELETE of the second
        // statement did not run. value(0) gives an empty row if the query returns none, which then
        // compares as 0 and fails.
        QCOMPARE(m_fixture.server().query("SELECT count(*) FROM lagerbestand").value(0).value(0).toInt(), 15);
    }

    // Changes the stock commands refuse with S02 and their reason; nothing changes.
    void refusedChanges_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Params>("params");
        QTest::addColumn<QString>("reason");
        // Every reservation is sent for article 5001 and kind 1; the cases vary only the position,
        // the stock row and the quantity.
        const auto reserve = [](const QString &guid, const QString &lbsId, const QString &menge) {
            return Params{{"lbs_id", lbsId}, {"menge_buchen", menge}, {"Mode", "Update"}, {"Guid", guid},
                          {"ArtNr", "5001"}, {"LbsArt", "1"}};
        };
        // Params is a list of pairs and not a map, so the repeated ArtNr is really sent twice and
        // in this order.
        const auto book = [](const QString &lpIdNr, const QString &menge, const QString &art) {
            return Params{{"Mode", "Add"},     {"GuidPos", PosWareneingang}, {"ArtNr", "5001"},
                          {"ArtNr", "5001"},   {"Menge", menge},             {"LpIdNr", lpIdNr},
                          {"Datum", "1899-12-30T00:00:00.000+01:00"},        {"Bestandsart", art}};
        };
        // The moves all start from stock row 12, which has 48 pieces on place 102 in location 1.
        // That is why 49 is too many and why 102 is refused as its own place.
        const auto move = [](const QString &menge, const QString &lo, const QString &lp) {
            return Params{{"menge_buchen", menge}, {"lbs_id", "12"}, {"lo_umbuchen", lo}, {"lp_umbuchen", lp}};
        };
        const QString abgang = "LbsAbgangListeGefall";
        const QString zugang = "LbsZugangListeGefall";
        const QString umbuchung = "MakeArtikelUmbuchung";
        QTest::newRow("negative reservation") << abgang << reserve(PosKommissionieren, "12", "-1")
                                              << "Ungültige Menge: -1";
        // Other positions have reserved 100 of stock row 2, which leaves 550 free. 551 is the
        // smallest whole quantity that is too many.
        QTest::newRow("more than the others leave") << abgang << reserve(PosKommissionieren, "2", "551")
                                                    << "Menge 551 übersteigt den freien Bestand 550";
        // Stock, positions and places of another client are reported as not found, with the same
        // wording as for an id that does not exist.
        QTest::newRow("another client's stock") << abgang << reserve(PosKommissionieren, "9", "1")
                                                << "Bestand 9 nicht gefunden";
        QTest::newRow("another client's position")
            << abgang << reserve("{A0000000-0000-4000-8000-000000040011}", "12", "1")
            << "Position {A0000000-0000-4000-8000-000000040011} nicht gefunden";
        QTest::newRow("unknown mode") << abgang << Params{{"Mode", "Set"}, {"Guid", PosKommissionieren}}
                                      << "Ungültiger Wert für Mode: Set";
        QTest::newRow("booking onto no place") << zugang << book("-1", "5", "1") << "Lagerplatz -1 nicht gefunden";
        QTest::newRow("booking onto another client's place") << zugang << book("701", "5", "1")
                                                             << "Lagerplatz 701 nicht gefunden";
        QTest::newRow("booking of nothing") << zugang << book("102", "0", "1") << "Ungültige Menge: 0";
        QTest::newRow("booking of no kind") << zugang << book("102", "5", "0") << "Ungültige Bestandsart: 0";
        QTest::newRow("deleting an unknown booking")
            << zugang << Params{{"Mode", "Delete"}, {"GuidPos", PosWareneingang}, {"Guid", "{X}"}}
            << "Buchung {X} nicht gefunden";
        QTest::newRow("moving more than the row") << umbuchung << move("49", "1", "101") << "Ungültige Menge: 49";
        QTest::newRow("moving nothing") << umbuchung << move("0", "1", "101") << "Ungültige Menge: 0";
        QTest::newRow("unknown target") << umbuchung << move("1", "1", "999") << "Lagerplatz 999 nicht gefunden";
        // Place 201 exists but belongs to location 2, so the target's two ids contradict each
        // other.
        QTest::newRow("target outside the location") << umbuchung << move("1", "1", "201")
                                                     << "Lagerplatz 201 liegt nicht im Lagerort 1";
        QTest::newRow("onto its own place") << umbuchung << move("1", "1", "102")
                                            << "Lagerplatz 102 ist der Quelllagerplatz";
    }

    void refusedChanges()
    {
        QFETCH(QString, command);
        QFETCH(Params, params);
        // Takes a snapshot to compare before and after. For each stock row it joins id, place,
        // quantity and reserved quantity into one string, so an update that keeps the number of
        // rows is noticed as well. Receipts, reservations and bookings are only counted.
        const auto state = [this] {
            return m_fixture.server().query(
                "SELECT (SELECT group_concat(lbs_id || ':' || lbs_lp_idnr || ':' || lbs_menge || ':' || menge_kom) "
                "FROM lagerbestand), (SELECT count(*) FROM lagerzugang), (SELECT count(*) FROM lagerreservierung), "
                "(SELECT count(*) FROM lagerbuchung)");
        };
        const auto before = state();
        Table table;
        const F::TvaqAppServerCmdResult result = ask(command, params, table);
        QCOMPARE(result.FErrorCode, QStringLiteral("S02"));
        // The whole error text has to match here, including the value the server refused.
        QTEST(result.FErrorText, "reason");
        QCOMPARE(state(), before);
    }

    // Booking in takes the first "ArtNr" and no date before 1900; a reservation of 0 gives
    // the row's quantity back.
    void changesStored()
    {
        Table table;
        // 5001 is sent before 4711, and the answered row with lew_artnr 5001 shows which of the
        // two counted. Bestandsart 2 books into quality control and comes back as lbs_art 2.
        F::TvaqAppServerCmdResult result =
            ask("LbsZugangListeGefall",
                {{"Mode", "Add"}, {"GuidPos", PosWareneingang}, {"ArtNr", "5001"}, {"ArtNr", "4711"}, {"Menge", "6"},
                 {"LpIdNr", "102"}, {"Charge", "CH-1"}, {"Datum", "1899-12-30T00:00:00.000+00:53"},
                 {"SerienNr", ""}, {"Bestandsart", "2"}},
                table);
        QVERIFY2(result.FSuccess, qPrintable(result.ErrorCodeText()));
        QCOMPARE(result.FContentParamList.ValueAsString("MengeGesamt"), "6");
        // Nothing stands between the two slashes after CH-1 because the date before 1900 was
        // dropped.
        QCOMPARE(vaqtest::tableRows(table, "lew_artnr;lew_charge;lew_datum;lp_idnr;lbs_art;menge_buchen;menge_res"),
                 QStringList{"5001/CH-1//102/2/6/120"});
        // The document number was not part of the request, so the server has added it. The empty
        // serial number is stored as NULL and not as an empty text.
        QCOMPARE(m_fixture.server().query("SELECT BelegNr, lew_snr IS NULL FROM lagerzugang WHERE lew_charge = 'CH-1'"),
                 (QList<QVariantList>{{"BS240510", 1}}));

        Table list;
        // Captures list by reference, so each call leaves its answer there for the checks that
        // follow.
        const auto reserve = [&](const QString &menge) {
            return ask("LbsAbgangListeGefall",
                       {{"lbs_id", "2"}, {"menge_buchen", menge}, {"Mode", "Update"}, {"Guid", PosKommissionieren},
                        {"ArtNr", "4711"}, {"LbsArt", "1"}},
                       list);
        };
        result = reserve("50");
        QVERIFY2(result.FSuccess, qPrintable(result.ErrorCodeText()));
        QCOMPARE(result.FContentParamList.ValueAsString("MengeGesamt"), "50");
        // menge_kom counts the reservations of all positions and menge_kom_a those of the asking
        // one. Stock row 2 had 100 reserved, and the 50 added here make 150. Row 1 has 200
        // reserved, none of it for this position.
        QCOMPARE(vaqtest::tableRows(list, "lbs_id;menge_buchen;menge_kom;menge_kom_a"), (QStringList{"1//200/0", "2//150/50"}));
        // The new quantity replaces the position's earlier one and is not added to it: 0 after 50
        // brings menge_kom back from 150 to 100.
        result = reserve("0");
        QVERIFY2(result.FSuccess, qPrintable(result.ErrorCodeText()));
        QCOMPARE(result.FContentParamList.ValueAsString("MengeGesamt"), "0");
        QCOMPARE(m_fixture.server().query("SELECT menge_kom FROM lagerbestand WHERE lbs_id = 2"),
                 (QList<QVariantList>{{100.0}}));
        // The reservation record is removed and not kept with a quantity of 0.
        QCOMPARE(m_fixture.server().query("SELECT count(*) FROM lagerreservierung WHERE lrv_pos_guid = ?",
                                          {PosKommissionieren}),
                 (QList<QVariantList>{{0}}));
    }

    // Stock and documents of the sample agree: every position and sub-position that books
    // stock has picked (received) what the server reports booked for it. A position with
    // sub-positions books through them.
    void sampleAgrees()
    {
        // The first half takes positions without sub-positions and the second half the
        // sub-positions. The NOT EXISTS keeps a position from being compared on its own when its
        // sub-positions carry the booking. The constant 1 or 2 in the last column tells the halves
        // apart and is sent as PosTyp. UNION ALL keeps every row, even if two were equal.
        const auto rows = m_fixture.server().query(QStringLiteral(
            "SELECT p.dap_faguid, p.dap_artnr, p.dap_mengeks, d.dab_typ, d.dab_mandant, 1 FROM dapos p "
            "JOIN dakopf k ON k.dak_id = p.dap_dakid JOIN dabereich d ON d.dab_id = k.dak_dabid "
            "WHERE p.dap_lb_inaktiv = 0 AND NOT EXISTS (SELECT 1 FROM dapossub u WHERE u.das_dapid = p.dap_id) "
            "UNION ALL SELECT u.das_fsguid, u.das_artnr, u.das_mengeks, d.dab_typ, d.dab_mandant, 2 FROM dapossub u "
            "JOIN dapos p ON p.dap_id = u.das_dapid JOIN dakopf k ON k.dak_id = p.dap_dakid "
            "JOIN dabereich d ON d.dab_id = k.dak_dabid WHERE u.das_lb_inaktiv = 0"));
        // Without this check a query that fails or finds next to nothing would skip the loop and
        // the test would pass without comparing anything.
        QVERIFY(rows.size() > 10);
        // Differences are collected rather than failing at the first one, so a single run names
        // every position that disagrees.
        QStringList disagree;
        for (const QVariantList &row : rows) {
            const QString guid = row.at(0).toString();
            // Type 1 goes to the booking-out list and every other type to the booking-in list.
            // Each command is asked under the client that owns the document, because another
            // client's position would be refused as not found.
            const bool picking = row.at(3).toInt() == 1;
            Table list;
            const F::TvaqAppServerCmdResult result =
                picking ? ask("LbsAbgangListeGefall",
                              {{"Mode", "Get"}, {"Guid", guid}, {"PosTyp", row.at(5).toString()},
                               {"ArtNr", row.at(1).toString()}},
                              list, row.at(4).toString())
                        : ask("LbsZugangListeGefall",
                              {{"Mode", "Get"}, {"GuidPos", guid}, {"ArtNr", row.at(1).toString()}}, list,
                              row.at(4).toString());
            QVERIFY2(result.FSuccess, qPrintable(guid + u' ' + result.ErrorCodeText()));
            // The default of -1 makes a missing MengeGesamt show up as a difference. A default of
            // 0 would hide it for positions with nothing picked.
            const double total = result.FContentParamList.ValueAsDouble("MengeGesamt", -1);
            // The quantities are compared exactly, without a tolerance. Sample quantities whose
            // sum is not exact in binary, such as 0.1 + 0.2 against 0.3, would be reported here.
            if (total != row.at(2).toDouble())
                disagree << QStringLiteral("%1: %2 picked, %3 booked").arg(guid).arg(row.at(2).toDouble()).arg(total);
        }
        QCOMPARE(disagree, QStringList());
    }
};

VAQ_TEST_MAIN(TestStockCommands)
#include "tst_stockcommands.moc"
