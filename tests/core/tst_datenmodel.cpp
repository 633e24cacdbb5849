#include "VaqTestAppl.h"
#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/models/TvaqTarnDatenModel.h"

#include "appserver/AppServerTransport.h"
#include "table/Table.h"

#include <QScopeGuard>

using Params = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(Params)

class TestDatenModel : public QObject
{
    Q_OBJECT

private:
    vaqtest::TestServerFixture m_fixture;
    std::unique_ptr<vaqtest::TestAppl> m_appl;
    TvaqTarnDatenModel *m = nullptr;

    TestAppServer &server() { return m_fixture.server(); }

    // The requests since the last clear, as "command" and their parameters.
    QStringList commands()
    {
        QStringList out;
        for (const LoggedRequest &r : server().requests())
            out << r.command;
        return out;
    }
    static Params params(const LoggedRequest &r) { return r.params.list; }

    // Runs the initialisation to its end; the results its handler got.
    QList<bool> initialise()
    {
        QList<bool> results;
        m->InitAsync([&](bool ok) { results << ok; });
        if (!QTest::qWaitFor([&] { return !results.isEmpty(); }, 10000))
            return {};
        QTest::qWait(20);
        return results;
    }

    // Runs a look-up and returns what its handler got (-1: not called within the time).
    template<typename Call>
    int lookUp(Call call)
    {
        int got = -1;
        call([&](bool ok) { got = ok; });
        return QTest::qWaitFor([&] { return got >= 0 && m_appl->busy == 0; }, 10000) ? got : -1;
    }

    static QStringList values(Table *table, const QString &field)
    {
        QStringList out;
        const int rec = table->recNo();
        for (table->first(); !table->eof(); table->next())
            out << table->fieldByName(field)->asString();
        table->setRecNo(rec);
        return out;
    }
    static QString current(Table *table, const QString &field) { return table->fieldByName(field)->asString(); }

    // Changes settings on the server for one test; the old values come back at the end.
    auto changeSetting(const QString &sql, const QString &key)
    {
        const QList<QVariantList> saved = server().query(
            QStringLiteral("SELECT cfg_id, cfg_key, ValueInt, ValueBool FROM config WHERE cfg_key = ?"), {key});
        server().query(sql, {key});
        return qScopeGuard([this, saved] {
            for (const QVariantList &row : saved)
                server().query(QStringLiteral("UPDATE config SET cfg_key = ?, ValueInt = ?, ValueBool = ? WHERE cfg_id = ?"),
                               {row[1], row[2], row[3], row[0]});
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(server().errorString()));
        AppServerTransport::setCaFile(server().certificatePath());
    }

    void init()
    {
        m_appl = std::make_unique<vaqtest::TestAppl>(m_fixture.iniPath());
        m_appl->logIn(11, QStringLiteral("01"), QStringLiteral("LAGER1"));
        QVERIFY(m_appl->loadConfig());
        m = CreateTarnDatenModel(m_appl.get());
        m_appl->seq.clear();
        server().clearRequests();
        server().clearFaults();
    }

    void cleanup()
    {
        FreeTarnDatenModel();
        m_appl.reset();
    }

    void sharedInstance()
    {
        QCOMPARE(GetTarnDatenModel(), m);
        QCOMPARE(CreateTarnDatenModel(m_appl.get()), m);
        FreeTarnDatenModel();
        QCOMPARE(GetTarnDatenModel(), nullptr);
        FreeTarnDatenModel();
        m = CreateTarnDatenModel(m_appl.get());
        QVERIFY(m);
        QCOMPARE(GetTarnDatenModel(), m);
    }

    // Five loads strictly one after another, with their exact parameters; the pallet units
    // end on the added row "Keine", which clears the width and depth of the free-place filter.
    void initialisation()
    {
        m->LagerPlaetzeFreiFilter.FuerArtNr = QStringLiteral("4711");
        m->LagerPlaetzeFreiFilter.LagerplatzHoehe = 2;
        QCOMPARE(initialise(), QList<bool>{true});
        QCOMPARE(commands(), (QStringList{"GetLagerPlaetzeList", "GetLagerOrteList", "GetDataInfos", "GetDataInfos",
                                          "GetArtikelInfos"}));
        const QList<LoggedRequest> requests = server().requests();
        QCOMPARE(params(requests[0]), Params{});
        QCOMPARE(params(requests[1]), (Params{{"LagerplatzAktiv", "True"}}));
        QCOMPARE(params(requests[2]), (Params{{"Key", "E"}}));
        QCOMPARE(params(requests[3]), (Params{{"Key", "E"}, {"Restriction", "tab_cvar1='PAL'"}}));
        QCOMPARE(params(requests[4]), (Params{{"Restriction", "art_gruppe = 'VERS'"},
                                              {"ZusatzFields", "art_gruppe AS gruppe , art_gruppebez AS gruppebez"},
                                              {"Orderby", "gruppe, art_nr"}}));
        for (const LoggedRequest &r : requests) {
            QCOMPARE(r.openAtArrival, 0);
            QCOMPARE(r.mode, QStringLiteral("AUTO"));
        }
        QStringList expected{"I:Init Stammdaten"};
        for (int i = 0; i < 5; ++i)
            expected << "start" << "end";
        QCOMPARE(m_appl->seq, expected << "I:");

        QCOMPARE(values(m->memLagerorte, "lo_kz"), (QStringList{"HL", "KL"}));
        QCOMPARE(values(m->memLagerPlaetze, "lp_idnr"), (QStringList{"101", "102", "103", "104", "105"}));
        QCOMPARE(m->memLagerPlaetzeINTERN->recordCount(), 9);
        QCOMPARE(m->memEinheiten->recordCount(), 6);
        QCOMPARE(values(m->memEinheitenPaletten, "tab_bezeichnung"),
                 (QStringList{"Europalette", "Industriepalette", "Halbpalette", "Keine"}));
        QCOMPARE(current(m->memEinheitenPaletten, "tab_bezeichnung"), QStringLiteral("Keine"));
        QVERIFY(!m->memEinheitenPaletten->fieldByName("tab_code")->isNull());
        QCOMPARE(current(m->memEinheitenPaletten, "tab_cvar1"), QStringLiteral("PAL"));
        QCOMPARE(values(m->memVersandartikel, "art_nr"), (QStringList{"9001", "9002", "9010"}));
        QCOMPARE(current(m->memVersandartikel, "gruppebez"), QStringLiteral("Verpackung"));
        QCOMPARE(m->LagerPlaetzeFreiFilter.FuerArtNr, QString());
        QCOMPARE(m->LagerPlaetzeFreiFilter.LagerplatzHoehe, 0.0);
    }

    // A failed step does not stop the chain; the handler gets false once.
    void initialisationWithAFailedStep_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("report");
        const QStringList all{"GetLagerPlaetzeList", "GetLagerOrteList", "GetDataInfos", "GetDataInfos", "GetArtikelInfos"};
        QTest::newRow("units") << "GetDataInfos" << all << "E:Testfehler";
        QTest::newRow("shipping articles") << "GetArtikelInfos" << all << "E:Testfehler";
        QTest::newRow("shipping setting missing") << "VersandartikelBedingung" << all.mid(0, 4) << "E:VersandartikelBedingung";
    }

    void initialisationWithAFailedStep()
    {
        QFETCH(QString, failing);
        QFETCH(QString, report);
        auto restore = changeSetting(QStringLiteral("UPDATE config SET cfg_key = cfg_key || 'X' WHERE cfg_key = ?"),
                                     failing);
        if (failing.startsWith(u"Get")) {
            ServerFault fault;
            fault.kind = ServerFault::Kind::ErrorEnvelope;
            fault.command = failing;
            fault.times = 1;
            server().addFault(fault);
        } else {
            QVERIFY(m_appl->loadConfig());
            m_appl->seq.clear();
            server().clearRequests();
        }
        QCOMPARE(initialise(), QList<bool>{false});
        QTEST(commands(), "sent");
        QCOMPARE(m_appl->seq.last(), QStringLiteral("E:Fehler bei Init Stammdaten"));
        QCOMPARE(m_appl->seq.filter(QRegularExpression(QStringLiteral("^E:"))).size(), 2);
        QVERIFY(m_appl->seq.filter(QRegularExpression(QStringLiteral("^E:"))).first().contains(report.mid(2)));
        QCOMPARE(m_appl->busy, 0);
        if (failing == u"GetDataInfos") {
            QCOMPARE(m->memEinheiten->recordCount(), 0);
            QCOMPARE(m->memEinheitenPaletten->recordCount(), 4);
        }
    }

    // The pallet units have no row "Keine" after a failed load.
    void palletUnitsFailed()
    {
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("GetDataInfos");
        fault.times = 2;
        server().addFault(fault);
        QCOMPARE(initialise(), QList<bool>{false});
        QCOMPARE(m->memEinheitenPaletten->recordCount(), 0);
    }

    void customFieldList_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("list");
        QTest::newRow("none") << QStringList{"", "", ""} << "al_art";
        QTest::newRow("first") << QStringList{"al_lagerhinweis", "", ""} << "al_lagerhinweis AS Custom1 , al_art";
        QTest::newRow("first and third") << QStringList{"a", " ", "c"} << "a AS Custom1 , c AS Custom3 , al_art";
        QTest::newRow("all") << QStringList{"a", "b", "c"} << "a AS Custom1 , b AS Custom2 , c AS Custom3 , al_art";
    }

    void customFieldList()
    {
        QFETCH(QStringList, fields);
        QTEST(TvaqTarnDatenModel::MakeArtikelCustomFields(fields[0], fields[1], fields[2]), "list");
    }

    // An empty article number fails before the call returns, with nothing sent or reported.
    void lookupWithoutArticleNumber()
    {
        int got = -1;
        m->DoRefreshArtikelInfos(QString(), QStringLiteral("4006381333931"), 0, [&](bool ok) { got = ok; });
        QCOMPARE(got, 0);
        m->DoRefreshArtikelInfosWithCheck(QString(), QString(), 5001, QString(), [&](bool ok) { got = ok + 2; });
        QCOMPARE(got, 2);
        QTest::qWait(50);
        QVERIFY(server().requests().isEmpty());
        QVERIFY(m_appl->seq.isEmpty());
    }

    // The look-up's parameters, the custom columns, the one-row check and the pallet unit
    // that follows the article (an article without one finds "Keine").
    void lookup_data()
    {
        QTest::addColumn<QString>("artNr");
        QTest::addColumn<QString>("restriction");
        QTest::addColumn<bool>("check");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("pallet");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("depth");
        QTest::newRow("one row") << "4711" << "" << false << 1 << 1 << "EUR" << 1.2 << 0.8;
        QTest::newRow("one row checked") << "4711" << "" << true << 1 << 1 << "EUR" << 1.2 << 0.8;
        QTest::newRow("two rows") << "4011111000014" << "" << false << 1 << 2 << "HPA" << 0.8 << 0.6;
        QTest::newRow("two rows checked") << "4011111000014" << "" << true << 0 << 2 << "HPA" << 0.8 << 0.6;
        QTest::newRow("no row checked") << "6001" << "al_art = 'E'" << true << 0 << 0 << "" << 0.0 << 0.0;
        QTest::newRow("without pallet unit") << "9001" << "" << true << 1 << 1 << "" << 0.0 << 0.0;
    }

    void lookup()
    {
        QFETCH(QString, artNr);
        QFETCH(QString, restriction);
        QFETCH(bool, check);
        QCOMPARE(initialise(), QList<bool>{true});
        m->memEinheitenPaletten->first(); // away from "Keine"
        server().clearRequests();
        m_appl->seq.clear();
        const int got = lookUp([&](auto handler) {
            if (check)
                m->DoRefreshArtikelInfosWithCheck(artNr, QString(), 0, restriction, handler);
            else
                m->DoRefreshArtikelInfos(artNr, QString(), 0, handler);
        });
        QTEST(got, "result");
        QTEST(m->memArtikel->recordCount(), "rows");
        QTEST(current(m->memEinheitenPaletten, "tab_code"), "pallet");
        QCOMPARE(params(*server().lastRequest("GetArtikelInfos")),
                 (Params{{"ArtNr", artNr}, {"Ean", ""}, {"LzrIdnr", "0"},
                         {"ZusatzFields", "al_lagerhinweis AS Custom1 , al_art"}, {"Restriction", restriction}}));
        if (artNr == u"4711") {
            QCOMPARE(current(m->memArtikel, "Custom1"), QStringLiteral("Regal 01"));
            QCOMPARE(current(m->memArtikel, "al_art"), QStringLiteral("E"));
        }
        QTEST(m->LagerPlaetzeFreiFilter.LagerplatzBreite, "width");
        QTEST(m->LagerPlaetzeFreiFilter.LagerplatzTiefe, "depth");
        QCOMPARE(m_appl->seq, (QStringList{"start", "end"}));
    }

    // A failed look-up empties the article and adds a warning with code and text.
    void lookupFails()
    {
        QCOMPARE(lookUp([&](auto h) { m->DoRefreshArtikelInfos(QStringLiteral("4711"), QString(), 0, h); }), 1);
        QCOMPARE(m->memArtikel->recordCount(), 1);
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("GetArtikelInfos");
        server().addFault(fault);
        m_appl->seq.clear();
        QCOMPARE(lookUp([&](auto h) { m->DoRefreshArtikelInfos(QStringLiteral("4711"), QString(), 0, h); }), 0);
        QCOMPARE(m->memArtikel->recordCount(), 0);
        QCOMPARE(m_appl->seq, (QStringList{"start", "E:Testfehler", "end", "W:X99 - Testfehler"}));
    }

    // A missing custom-field setting: the look-up fails at once, reported, nothing sent.
    void lookupWithoutCustomFieldSetting()
    {
        auto restore = changeSetting(QStringLiteral("UPDATE config SET cfg_key = 'Weg' WHERE cfg_key = ?"),
                                     QStringLiteral("ArtikelCustomField2"));
        QVERIFY(m_appl->loadConfig());
        m_appl->seq.clear();
        server().clearRequests();
        int got = -1;
        m->DoRefreshArtikelInfos(QStringLiteral("4711"), QString(), 0, [&](bool ok) { got = ok; });
        QCOMPARE(got, 0);
        QCOMPARE(m_appl->seq.size(), 1);
        QVERIFY(m_appl->seq.first().startsWith(u"E:"));
        QVERIFY(m_appl->seq.first().contains(u"ArtikelCustomField2"));
        QTest::qWait(50);
        QVERIFY(server().requests().isEmpty());
    }

    void minimumStock()
    {
        QCOMPARE(lookUp([&](auto h) { m->DoRefreshArtikelMinBst(QStringLiteral("4711"), -1, h); }), 1);
        QCOMPARE(params(*server().lastRequest("GetArtikelMinBstInfos")), (Params{{"ArtNr", "4711"}, {"LoIdNr", "-1"}}));
        QCOMPARE(values(m->memLagerMindesBestand, "lo_kz"), (QStringList{"HL", "KL"}));
        QCOMPARE(values(m->memLagerMindesBestand, "Lagerbestand"), (QStringList{"4800", "650"}));
    }

    // The free-place search: restriction with the sizes as numbers, the filter's parameters,
    // the events around it.
    void freePlaceSearch_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("depth");
        QTest::addColumn<QString>("restriction");
        QTest::addColumn<QStringList>("places");
        QTest::newRow("no sizes") << "KL" << 0.0 << 0.0 << 0.0 << "lo.lo_idnr = 2" << QStringList{"203", "204"};
        QTest::newRow("width and depth") << "HL" << 1.2 << 0.0 << 0.8
                                         << "lo.lo_idnr = 1 AND  (  lp.lp_breite >= 1.2 AND  lp.lp_tiefe >= 0.8 )"
                                         << QStringList{"101", "102", "103"};
        QTest::newRow("all sizes") << "HL" << 1.2 << 1.75 << 0.8
                                   << "lo.lo_idnr = 1 AND  (  lp.lp_breite >= 1.2 AND  lp.lp_hoehe >= 1.75 AND  "
                                      "lp.lp_tiefe >= 0.8 )"
                                   << QStringList{"103"};
    }

    void freePlaceSearch()
    {
        QFETCH(QString, location);
        QCOMPARE(initialise(), QList<bool>{true});
        QVERIFY(m->memLagerorte->locate("lo_kz", location));
        m->LagerPlaetzeFreiFilter.FuerArtNr = QStringLiteral("5001");
        m->LagerPlaetzeFreiFilter.MitBestandFuerArtNr = QStringLiteral("5001");
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, depth);
        m->LagerPlaetzeFreiFilter.LagerplatzBreite = width;
        m->LagerPlaetzeFreiFilter.LagerplatzHoehe = height;
        m->LagerPlaetzeFreiFilter.LagerplatzTiefe = depth;
        QStringList events;
        m->SetOnRefreshLagerplaetzeFreiBefore([&] { events << "before"; });
        m->SetOnRefreshLagerplaetzeFreiFinished([&] { events << "finished"; });
        server().clearRequests();
        m->DoRefreshLagerplaetzeFrei([&] { events << "done"; });
        QCOMPARE(events, QStringList{"before"});
        QTRY_COMPARE(events, (QStringList{"before", "finished", "done"}));
        QFETCH(QString, restriction);
        QCOMPARE(params(*server().lastRequest("GetLagerPlaetzeList")),
                 (Params{{"Restriction", restriction}, {"NurFreie", "False"}, {"ArtNr", "5001"}, {"Belegung", "True"},
                         {"Bestand4ArtNr", "5001"}}));
        QTEST(values(m->memLagerPlaetzeFrei, "lp_idnr"), "places");
    }

    // A free place made current moves the storage places there.
    void freePlaceMovesThePlace()
    {
        QCOMPARE(initialise(), QList<bool>{true});
        bool done = false;
        m->DoRefreshLagerplaetzeFrei([&] { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(m->memLagerPlaetzeFrei->locate("lp_idnr", 104));
        QCOMPARE(current(m->memLagerPlaetze, "lp_idnr"), QStringLiteral("104"));
    }

    // An answer to a search that a later one superseded arrives last and changes nothing.
    void supersededSearch()
    {
        QCOMPARE(initialise(), QList<bool>{true});
        ServerFault slow;
        slow.command = QStringLiteral("GetLagerPlaetzeList");
        slow.delayMs = 1000;
        slow.times = 1;
        server().addFault(slow);
        QStringList finished;
        int events = 0;
        m->SetOnRefreshLagerplaetzeFreiFinished([&] { ++events; });
        const qsizetype sent = server().requests(QStringLiteral("GetLagerPlaetzeList")).size();
        m->DoRefreshLagerplaetzeFrei([&] { finished << "HL"; });
        // Each request has its own connection: the slow answer must be the first search's.
        QTRY_COMPARE(server().requests(QStringLiteral("GetLagerPlaetzeList")).size(), sent + 1);
        QVERIFY(m->memLagerorte->locate("lo_kz", "KL"));
        m->DoRefreshLagerplaetzeFrei([&] { finished << "KL"; });
        QTRY_COMPARE(finished, (QStringList{"KL", "HL"}));
        QCOMPARE(events, 2);
        QCOMPARE(values(m->memLagerPlaetzeFrei, "lp_lo_idnr"), (QStringList{"2", "2", "2", "2"}));
        QCOMPARE(m_appl->busy, 0);
    }

    // Automatic refresh: switching it on goes to the first location and searches there;
    // a place of another location switches the location without the automatic search, then
    // the free places follow it: one search for that location, with the place current after
    // it; a place of the location searched last needs no search.
    void placeFromId()
    {
        QCOMPARE(initialise(), QList<bool>{true});
        QVERIFY(m->memLagerorte->locate("lo_kz", "KL"));
        QStringList seen;
        m->SetOnLagerorteAfterScroll([&] { seen << current(m->memLagerorte, "lo_kz"); });
        m->SetOnRefreshLagerplaetzeFreiBefore([&] { seen << "search"; });
        server().clearRequests();
        m->SetLagerPlaetzeFreiAutoRefresh(true);
        QCOMPARE(seen, QStringList{"search"});
        QTRY_COMPARE(seen, (QStringList{"search", "HL"}));
        QCOMPARE(params(*server().lastRequest("GetLagerPlaetzeList")).first().second, QStringLiteral("lo.lo_idnr = 1"));

        seen.clear();
        m_appl->seq.clear();
        server().clearRequests();
        QVERIFY(m->SetLagerplatzFromID(202));
        QCOMPARE(seen, (QStringList{"KL", "search"}));
        QCOMPARE(current(m->memLagerPlaetze, "lp_idnr"), QStringLiteral("202"));
        QVERIFY(m->LagerPlaetzeFreiAutoRefresh());
        QTRY_COMPARE(m_appl->busy, 0);
        QCOMPARE(params(*server().lastRequest("GetLagerPlaetzeList")).first().second, QStringLiteral("lo.lo_idnr = 2"));
        QCOMPARE(values(m->memLagerPlaetzeFrei, "lp_lo_idnr"), (QStringList{"2", "2", "2", "2"}));
        QCOMPARE(current(m->memLagerPlaetzeFrei, "lp_idnr"), QStringLiteral("202"));
        QCOMPARE(current(m->memLagerPlaetze, "lp_idnr"), QStringLiteral("202"));

        seen.clear();
        QVERIFY(m->SetLagerplatzFromID(203));
        QVERIFY(!seen.contains("search"));
        QCOMPARE(current(m->memLagerPlaetzeFrei, "lp_idnr"), QStringLiteral("203"));
        QCOMPARE(server().requests("GetLagerPlaetzeList").size(), 1);

        seen.clear();
        QVERIFY(!m->SetLagerplatzFromID(999));
        QVERIFY(seen.isEmpty());
        QCOMPARE(current(m->memLagerorte, "lo_kz"), QStringLiteral("KL"));
        QCOMPARE(current(m->memLagerPlaetze, "lp_idnr"), QStringLiteral("203"));
        QVERIFY(m->LagerPlaetzeFreiAutoRefresh());

        // with the flag on, a change of location searches first
        QVERIFY(m->memLagerorte->locate("lo_kz", "HL"));
        QCOMPARE(seen, QStringList{"search"});
        QTRY_COMPARE(seen, (QStringList{"search", "HL"}));
    }

    void placeOfMissingLocation_data()
    {
        QTest::addColumn<bool>("locationsFailed");
        QTest::newRow("locations step failed") << true;
        QTest::newRow("location without storage places") << false;
    }
    // A place whose location is not among the loaded ones cannot be made current: false,
    // though the place itself is known.
    void placeOfMissingLocation()
    {
        QFETCH(bool, locationsFailed);
        const auto restore = qScopeGuard([this] { server().query("UPDATE lagerort SET lo_lagerplatz = 1 WHERE lo_idnr = 2"); });
        if (locationsFailed) {
            ServerFault fault;
            fault.kind = ServerFault::Kind::ErrorEnvelope;
            fault.command = QStringLiteral("GetLagerOrteList");
            server().addFault(fault);
        } else {
            server().query("UPDATE lagerort SET lo_lagerplatz = 0 WHERE lo_idnr = 2");
        }
        QCOMPARE(initialise(), QList<bool>{!locationsFailed});
        QVERIFY(!values(m->memLagerorte, "lo_kz").contains("KL"));
        QVERIFY(!m->SetLagerplatzFromID(202));
        QVERIFY(m->memLagerPlaetze->fieldByName("lp_idnr")->asInteger() != 202);
    }

    // Quantity entry by the cached modes and the current article.
    void quantityEntry_data()
    {
        QTest::addColumn<int>("abgang");
        QTest::addColumn<int>("zugang");
        QTest::addColumn<bool>("umbuchenZugang");
        QTest::addColumn<double>("vkMenge");
        QTest::addColumn<double>("bests");
        QTest::addColumn<QString>("art");
        QTest::addColumn<bool>("vk");
        QTest::addColumn<bool>("ek");
        QTest::addColumn<bool>("umbuchen");
        QTest::newRow("auto, sold singly") << 0 << 0 << false << 1.0 << 1.0 << "E" << false << false << false;
        QTest::newRow("auto, sold by 12") << 0 << 0 << false << 12.0 << 12.0 << "E" << true << true << true;
        QTest::newRow("auto, no sales quantity") << 0 << 0 << false << 0.0 << 0.0 << "E" << false << false << false;
        QTest::newRow("auto, produced") << 0 << 0 << true << 12.0 << 12.0 << "P" << true << false << false;
        QTest::newRow("auto, code in lower case") << 0 << 0 << true << 1.0 << 10.0 << "e" << false << true << true;
        QTest::newRow("always two fields") << 1 << 1 << false << 1.0 << 1.0 << "E" << true << true << true;
        QTest::newRow("always one field") << 2 << 2 << true << 12.0 << 12.0 << "E" << false << false << false;
        QTest::newRow("unknown mode") << 7 << 9 << false << 1.0 << 1.0 << "P" << true << true << true;
    }

    void quantityEntry()
    {
        QFETCH(int, abgang);
        QFETCH(int, zugang);
        QFETCH(bool, umbuchenZugang);
        auto a = changeSetting(QStringLiteral("UPDATE config SET ValueInt = %1 WHERE cfg_key = ?").arg(abgang),
                               QStringLiteral("AbgangBuchenMengeneingabe"));
        auto z = changeSetting(QStringLiteral("UPDATE config SET ValueInt = %1 WHERE cfg_key = ?").arg(zugang),
                               QStringLiteral("ZugangBuchenMengeneingabe"));
        auto u = changeSetting(QStringLiteral("UPDATE config SET ValueBool = %1 WHERE cfg_key = ?").arg(int(umbuchenZugang)),
                               QStringLiteral("MengenEingabeType"));
        QVERIFY(m_appl->loadConfig());
        QFETCH(double, vkMenge);
        QFETCH(double, bests);
        QFETCH(QString, art);
        Table &t = *m->memArtikel;
        t.append();
        t.fieldByName("art_vk_menge")->setAsFloat(vkMenge);
        t.fieldByName("al_bests")->setAsFloat(bests);
        t.fieldByName("al_art")->setAsString(art);
        t.post();
        QTEST(m->MengenEingabe2MengenVK(), "vk");
        QTEST(m->MengenEingabe2MengenEK(), "ek");
        QTEST(m->MengenEingabe2MengenUmbuchen(), "umbuchen");
    }

    // Answers that arrive after the model is gone change nothing and call no handler.
    void answersAfterTheModelIsGone()
    {
        int called = 0;
        m->InitAsync([&](bool) { ++called; });
        m->DoRefreshArtikelInfos(QStringLiteral("4711"), QString(), 0, [&](bool) { ++called; });
        m->DoRefreshLagerplaetzeFrei([&] { ++called; });
        FreeTarnDatenModel();
        QTRY_COMPARE(m_appl->busy, 0);
        QTest::qWait(50);
        QCOMPARE(called, 0);
    }
};

VAQ_TEST_MAIN(TestDatenModel)
#include "tst_datenmodel.moc"
