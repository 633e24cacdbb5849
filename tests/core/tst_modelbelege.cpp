#include "VaqBelegeEnv.h"
#include "VaqErgebnisSpy.h"
#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "core/base/TarnConstTypes.h"
#include "core/base/TarnUnknownOutcome.h"
#include "core/models/TvaqTarnModelBelege.h"

#include "appserver/AppServerTransport.h"
#include "table/Table.h"

#include <QRegularExpression>

#include <memory>

namespace {

using Model = TvaqTarnModelBelege;
using Mode = TPosFilterMode;
using Env = vaqtest::BelegeEnv;
using vaqtest::column;

} // namespace

// The documents model against the test application server.
class TestModelBelege : public QObject
{
    Q_OBJECT

private:
    vaqtest::TestServerFixture m_fixture;

    std::unique_ptr<Env> env(const QString &mandant = QStringLiteral("01"))
    {
        auto e = std::make_unique<Env>(m_fixture.iniPath(), mandant);
        if (!e->start())
            return nullptr;
        m_fixture.server().clearRequests();
        return e;
    }

    QList<LoggedRequest> requests(const QString &command) { return m_fixture.server().requests(command); }
    QString lastParam(const QString &command, const QString &name)
    {
        const auto request = m_fixture.server().lastRequest(command);
        return request ? request->params.text(name, QStringLiteral("<none>")) : QStringLiteral("<no request>");
    }
    QVariant stored(const QString &sql) { return m_fixture.server().query(sql).value(0).value(0); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
    }
    void cleanupTestCase()
    {
        m_filterEnv.reset();
        TvaqAppServerFunctions::Finalize();
    }
    void init()
    {
        m_fixture.server().clearRequests();
        m_fixture.server().clearFaults();
        QVERIFY2(m_fixture.server().resetData(), qPrintable(m_fixture.server().errorString()));
    }

    // Creation: tolerances from the settings, both change-log handlers on their tables.
    void creation()
    {
        const auto e = env();
        QVERIFY(e);
        Model &m = *e->model;
        QCOMPARE(m.FertigProzUeberbucht(), 10);
        QCOMPARE(m.FertigProzUnterbucht(), 5);
        QCOMPARE(m.PosFilter(), Mode::pfmEnable);
        QCOMPARE(m.memDaPos->deltaHandler(), m.DeltaHandlerDaPos());
        QCOMPARE(m.memDaPosSub->deltaHandler(), m.DeltaHandlerDaPosSub());
        QCOMPARE(m.DeltaHandlerDaPos()->XmlCmdNameInsert(), QStringLiteral("DaPosInsert"));
        QCOMPARE(m.DeltaHandlerDaPos()->XmlCmdNameModify(), QStringLiteral("DaPosUpdate"));
        QCOMPARE(m.DeltaHandlerDaPosSub()->XmlCmdNameInsert(), QString());
        QCOMPARE(m.DeltaHandlerDaPosSub()->XmlCmdNameModify(), QStringLiteral("DaPosSubUpdate"));
        QVERIFY(!m.DeltaHandlerDaPos()->PostOnlyChangedValue());
        QCOMPARE(m.DeltaHandlerDaPos()->DefaultCmdParams().Host, m_fixture.url().toString());
        QVERIFY(m.memDaPos->changeLogEnabled() && m.memDaPosSub->changeLogEnabled());
    }

    // One area: a second load sends nothing and loads its heads; after a client switch the
    // new client's areas are loaded.
    void oneAreaThenClientSwitch()
    {
        const auto e = env(QStringLiteral("02"));
        QVERIFY(e);
        Model &m = *e->model;
        QVERIFY(e->loadAreas());
        QCOMPARE(lastParam("DaBereicheGet", "BereichTyp"), QStringLiteral("1"));
        QCOMPARE(column(m.memDaBereich, "dab_id"), QStringList{"4"});
        QCOMPARE(column(m.memDaKopf, "dak_id"), QStringList{"4001"});

        m_fixture.server().clearRequests();
        e->appl.seq.clear();
        QVERIFY(e->loadAreas());
        QVERIFY(requests("DaBereicheGet").isEmpty());
        QCOMPARE(requests("DaKopfGet").size(), 1);
        QCOMPARE(lastParam("DaKopfGet", "DabId"), QStringLiteral("4"));
        QCOMPARE(m.TextBereich(), QString());
        QVERIFY(!e->log().contains("I:Lade Bereiche"));

        e->setMandant(QStringLiteral("01"));
        QVERIFY(e->loadAreas());
        QCOMPARE(requests("DaBereicheGet").size(), 1);
        QCOMPARE(column(m.memDaBereich, "dab_id"), (QStringList{"1", "2"}));
        QCOMPARE(m.TextBereich(), QStringLiteral("Kommissionierung Versand"));
        QCOMPARE(lastParam("DaKopfGet", "DabId"), QStringLiteral("1"));
    }

    // Several areas: the area chosen is found again after a reload, with events off (one
    // head load), and moving to another area reloads the heads.
    void rememberedArea()
    {
        const auto e = env();
        QVERIFY(e);
        Model &m = *e->model;
        QVERIFY(e->loadAreas());
        QCOMPARE(e->log(), (QStringList{"I:Lade Bereiche", "I:", "I:Lade Belege", "I:"}));
        QCOMPARE(m.LastBereiche().value(0), -1);

        m_fixture.server().clearRequests();
        m.memDaBereich->next();
        QVERIFY(e->settle());
        QCOMPARE(lastParam("DaKopfGet", "DabId"), QStringLiteral("2"));
        QCOMPARE(column(m.memDaKopf, "dak_id"), (QStringList{"1003", "1007", "1008", "1009", "1006"}));

        m_fixture.server().clearRequests();
        QVERIFY(e->loadAreas());
        QCOMPARE(m.LastBereiche().value(1), 2);
        QCOMPARE(m.memDaBereich->field("dab_id")->asInteger(), 2);
        QCOMPARE(m.TextBereich(), QStringLiteral("Kommissionierung Abholung"));
        QCOMPARE(requests("DaKopfGet").size(), 1);
        QCOMPARE(lastParam("DaKopfGet", "DabId"), QStringLiteral("2"));
    }

    // A failed area load still loads heads, for DabId 0.
    void failedAreaLoad()
    {
        const auto e = env();
        QVERIFY(e);
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("DaBereicheGet");
        m_fixture.server().addFault(fault);
        QCOMPARE(e->run([&](auto h) { e->model->LadeDaBereichAsync(h); }), std::optional<bool>(true));
        QVERIFY(e->model->memDaBereich->isEmpty());
        QCOMPARE(lastParam("DaKopfGet", "DabId"), QStringLiteral("0"));
        QVERIFY(e->log().contains("E:Testfehler"));
    }

    // The head row comes back by number; the first row when the rows shrank below it or the
    // load failed. The start and end events bracket the load, the end before the handler.
    void headRowRestored()
    {
        const auto e = env();
        QVERIFY(e);
        Model &m = *e->model;
        QVERIFY(e->loadAreas());
        QCOMPARE(column(m.memDaKopf, "dak_id"), (QStringList{"1001", "1002", "1004", "1005"}));
        QStringList order;
        m.SetOnLadeDaKopfAsyncStart([&](bool ok) { order << QStringLiteral("start %1").arg(int(ok)); });
        m.SetOnLadeDaKopfAsyncFinished([&](bool ok) { order << QStringLiteral("finished %1").arg(int(ok)); });

        m.memDaKopf->setRecNo(3);
        QCOMPARE(e->run([&](auto h) {
            m.SetFilterSuchtext(QString(), [&order, h](bool ok) {
                order << QStringLiteral("handler");
                h(ok);
            });
        }), std::optional<bool>(true));
        QCOMPARE(order, (QStringList{"start 0", "finished 1", "handler"}));
        QCOMPARE(m.memDaKopf->recNo(), 3);
        QCOMPARE(m.TextAuftrag(), QStringLiteral("AB240504 O'Neill Elektro"));

        QVERIFY(e->run([&](auto h) { m.SetFilterSuchtext(QStringLiteral("Mueller"), h); }).value_or(false));
        QCOMPARE(m.memDaKopf->recordCount(), 1);
        QCOMPARE(m.memDaKopf->recNo(), 1);

        ServerFault fault;
        fault.kind = ServerFault::Kind::HttpError;
        fault.command = QStringLiteral("DaKopfGet");
        m_fixture.server().addFault(fault);
        order.clear();
        QCOMPARE(e->run([&](auto h) { m.SetFilterSuchtext(QString(), h); }), std::optional<bool>(false));
        QCOMPARE(order, (QStringList{"start 0", "finished 0"}));
        QVERIFY(m.memDaKopf->isEmpty());
        QCOMPARE(m.memDaKopf->tag(), -1);
    }

    // What a screen's event throws is logged; the load still ends and calls its handler.
    void throwingEventLeavesTheLoadWhole()
    {
        const auto e = env();
        QVERIFY(e);
        e->model->SetOnLadeDaKopfAsyncFinished([](bool) { throw TTarnException(QStringLiteral("Kaputt")); });
        QCOMPARE(e->run([&](auto h) { e->model->LadeDaBereichAsync(h); }), std::optional<bool>(true));
        QVERIFY(e->log().contains("E:Kaputt"));
        QCOMPARE(e->model->memDaKopf->recordCount(), 4);
    }

    // The head restriction as sent, and the heads the server returns for it; "now" is 23:00
    // on 3 May 2024.
    void restriction_data()
    {
        QTest::addColumn<TFilterDatumTyp>("datum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("restriction");
        QTest::addColumn<QStringList>("heads");
        const auto alles = TFilterDatumTyp::fdtAlles;
        const auto morgen = TFilterDatumTyp::fdtAelterAlsMorgen;
        QTest::newRow("none") << alles << "" << "" << QStringList{"1001", "1002", "1004", "1005"};
        QTest::newRow("date") << morgen << "" << "dak_datum <= '2024-05-04'" << QStringList{"1001", "1002", "1004"};
        QTest::newRow("text") << alles << "Baumarkt" << "CONTAINS(dakopf.*, '*Baumarkt*')" << QStringList{"1002"};
        QTest::newRow("both") << morgen << "VT0"
                              << "dak_datum <= '2024-05-04' AND CONTAINS(dakopf.*, '*VT0*')"
                              << QStringList{"1001", "1002", "1004"};
        QTest::newRow("quote") << alles << "O'Neill" << "CONTAINS(dakopf.*, '*O''Neill*')" << QStringList{"1004"};
        QTest::newRow("quote ends the literal") << alles << "x') OR dak_id > 0 OR ('"
                                                << "CONTAINS(dakopf.*, '*x'') OR dak_id > 0 OR (''*')"
                                                << QStringList{};
    }
    void restriction()
    {
        QFETCH(TFilterDatumTyp, datum);
        QFETCH(QString, text);
        QFETCH(QString, restriction);
        QFETCH(QStringList, heads);
        const auto e = env();
        QVERIFY(e);
        Model &m = *e->model;
        m.SetClock([] { return QDateTime(QDate(2024, 5, 3), QTime(23, 0)); });
        QVERIFY(e->loadAreas());
        m_fixture.server().clearRequests();

        m.SetFilterDatum(datum, false, [](bool) { QFAIL("no load without ALoadData"); });
        QVERIFY(requests("DaKopfGet").isEmpty());
        QVERIFY(e->run([&](auto h) { m.SetFilterSuchtext(text, h); }).value_or(false));
        QCOMPARE(lastParam("DaKopfGet", "Restriction"), restriction);
        QCOMPARE(column(m.memDaKopf, "dak_id"), heads);
    }

    // Positions and sub-positions of a head: the head id as text, a checkpoint, the server's
    // columns and the calculated ones, the completed rows hidden by the stored filter.
    void positionsLoad()
    {
        const auto e = env();
        QVERIFY(e);
        Model &m = *e->model;
        QVERIFY(e->openHead(1005));
        e->appl.seq.clear();
        QVERIFY(e->loadPositions(TvaqLbPosTyp::ptGfPosition));
        QVERIFY(e->loadPositions(TvaqLbPosTyp::ptGfPositionSub));
        QCOMPARE(lastParam("DaPosGet", "DakId"), QStringLiteral("1005"));
        QCOMPARE(lastParam("DaPosSubGet", "DakId"), QStringLiteral("1005"));
        QCOMPARE(e->log(), (QStringList{"I:Lade Positionen...", "I:Positionen geladen", "I:Lade Positionen...",
                                      "I:Positionen geladen"}));
        QCOMPARE(m.memDaPos->changeCount(), 0);
        QCOMPARE(m.memDaPosSub->changeCount(), 0);
        QCOMPARE(column(m.memDaPos, "dap_id"), (QStringList{"10052", "10053"}));
        QCOMPARE(column(m.memDaPosSub, "das_id"), (QStringList{"100532", "100533"}));
        QCOMPARE(m.PosFilterCount(), 2);
        QCOMPARE(m.PosSubFilterCount(), 1);

        QVERIFY(m.memDaPos->locate("dap_id", 10053));
        QVERIFY(m.HasSubPos(TvaqLbPosTyp::ptGfPosition));
        QVERIFY(!m.HasSubPos(TvaqLbPosTyp::ptGfPositionSub));
        QCOMPARE(m.TextPosition(), QStringLiteral("3 / 5001 Speiseoel raffiniert 1 l Flasche"));
        QCOMPARE(m.memDaPos->field("HasInfo")->asInteger(), 1);
        QCOMPARE(m.memDaPos->field("lo_kz")->asString(), QStringLiteral("HL"));
        QCOMPARE(m.memDaPos->field("lp_kz")->asString(), QStringLiteral("01-01-2"));
        QCOMPARE(m.memDaPos->field("LagerbestandGesamt")->asFloat(), 372.0);
        QCOMPARE(m.memDaPos->field("LagerbestandAbzK")->asFloat(), 336.0);
        QCOMPARE(m.memDaPos->field("dap_mhd")->asDate(), QDate(2025, 5, 31));
        QVERIFY(m.memDaPos->locate("dap_id", 10052));
        QCOMPARE(m.memDaPos->field("HasInfo")->asInteger(), 0);
        QVERIFY(!m.HasSubPos(TvaqLbPosTyp::ptGfPosition));
        QCOMPARE(m.memDaPosSub->field("das_Info")->asString(), QString());
        QVERIFY(m.memDaPosSub->locate("das_id", 100533));
        QCOMPARE(m.memDaPosSub->field("HasInfo")->asInteger(), 1);
        QCOMPARE(m.memDaPosSub->field("das_ktyp")->asString(), QStringLiteral("1"));
        QCOMPARE(m.memDaPosSub->field("lp_kz")->asString(), QStringLiteral("K-A-03"));
        QCOMPARE(m.memDaKopf->field("AnzDvw")->asInteger(), 0);
        QCOMPARE(m.memDaKopf->field("Actions")->asInteger(), 0);
    }

    // A head change (its third info text, closing it) is decided after a lost answer by the
    // head as the server listed it: when the heads could not be read nothing is sent and the
    // user is told.
    void headChangeOnlyOntoAHeadRead_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("info text") << false;
        QTest::newRow("close") << true;
    }
    void headChangeOnlyOntoAHeadRead()
    {
        QFETCH(bool, close);
        const auto e = env();
        QVERIFY(e);
        Model &m = *e->model;
        QVERIFY(e->openHead(1001));
        ServerFault refused;
        refused.kind = ServerFault::Kind::ErrorEnvelope;
        refused.command = QStringLiteral("DaKopfGet");
        m_fixture.server().addFault(refused);
        QCOMPARE(e->run([&](auto h) { m.SetFilterSuchtext(QString(), h); }), std::optional<bool>(false));
        QVERIFY(m.memDaKopf->isEmpty());
        m_fixture.server().clearFaults();
        m_fixture.server().clearRequests();
        e->appl.seq.clear();
        std::optional<bool> result;
        if (close)
            m.AuftragAbschliessen(true, [&](bool ok) { result = ok; });
        else
            m.KopfSpeichern([&](bool ok) { result = ok; });
        QVERIFY(e->settle());
        QTest::qWait(50);
        QCOMPARE(result, std::optional<bool>(false));
        QVERIFY(requests(QStringLiteral("DaKopfUpdate")).isEmpty());
        QCOMPARE(e->log(), QStringList{"E:" + Model::cBelegNichtGelesen});
    }

    // The position loads change nothing: a connection dropped under one is answered by
    // sending it again once, and the load succeeds without a word.
    void positionsLoadSentAgainAfterADrop_data()
    {
        QTest::addColumn<TvaqLbPosTyp>("kind");
        QTest::addColumn<QString>("command");
        QTest::newRow("positions") << TvaqLbPosTyp::ptGfPosition << "DaPosGet";
        QTest::newRow("sub-positions") << TvaqLbPosTyp::ptGfPositionSub << "DaPosSubGet";
    }
    void positionsLoadSentAgainAfterADrop()
    {
        QFETCH(TvaqLbPosTyp, kind);
        QFETCH(QString, command);
        const auto e = env();
        QVERIFY(e);
        QVERIFY(e->openHead(1005));
        ServerFault drop;
        drop.kind = ServerFault::Kind::DropConnection;
        drop.command = command;
        drop.times = 1;
        m_fixture.server().addFault(drop);
        e->appl.seq.clear();
        QVERIFY(e->loadPositions(kind));
        QCOMPARE(requests(command).size(), 2);
        QCOMPARE(e->log(), (QStringList{"I:Lade Positionen...", "I:Positionen geladen"}));
        QVERIFY(!e->model->PosTable(kind)->isEmpty());
    }

    // A position load returns to the row number kept in the table's Tag.
    void positionsReturnToTag()
    {
        const auto e = env();
        QVERIFY(e);
        Model &m = *e->model;
        QVERIFY(e->openHead(1001));
        m.memDaPos->setTag(3);
        QVERIFY(e->loadPositions(TvaqLbPosTyp::ptGfPosition));
        QCOMPARE(m.memDaPos->recNo(), 3);
        QCOMPARE(m.memDaPos->tag(), -1);
        m.memDaPos->setTag(9);
        QVERIFY(e->loadPositions(TvaqLbPosTyp::ptGfPosition));
        QCOMPARE(m.memDaPos->recNo(), 1);
    }

    // The completed-rows filter by mode and stored mode (head 1005: of four positions two
    // are done, of three sub-positions one); the current position stays.
    void posFilter_data()
    {
        QTest::addColumn<Mode>("storedMode");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("posCount");
        QTest::addColumn<int>("subCount");
        QTest::addColumn<Mode>("storedAfter");
        const QList<QPair<const char *, Mode>> modes{{"enable", Mode::pfmEnable},
                                                     {"disable", Mode::pfmDisable},
                                                     {"refresh", Mode::pfmRefresh},
                                                     {"wasEnabled", Mode::pfmWaseEnabled}};
        for (const auto &[storedName, stored] : modes) {
            if (stored == Mode::pfmRefresh)
                continue;
            for (const auto &[modeName, mode] : modes) {
                const bool hides = mode == Mode::pfmEnable || (mode == Mode::pfmRefresh && stored == Mode::pfmEnable);
                QTest::addRow("%s, stored %s", modeName, storedName)
                    << stored << mode << (hides ? 2 : 0) << (hides ? 1 : 0)
                    << (mode == Mode::pfmRefresh ? stored : mode);
            }
        }
    }
    void posFilter()
    {
        QFETCH(Mode, storedMode);
        QFETCH(Mode, mode);
        QFETCH(int, posCount);
        QFETCH(int, subCount);
        QFETCH(Mode, storedAfter);
        if (!m_filterEnv) {
            m_filterEnv = env();
            QVERIFY(m_filterEnv && m_filterEnv->openHead(1005));
            QVERIFY(m_filterEnv->loadPositions(TvaqLbPosTyp::ptGfPosition));
            QVERIFY(m_filterEnv->loadPositions(TvaqLbPosTyp::ptGfPositionSub));
        }
        Model &m = *m_filterEnv->model;
        m.SetPosFilter(storedMode);
        QVERIFY(m.memDaPos->locate("dap_id", 10053));
        m.SetPosFilter(mode);
        QCOMPARE(m.PosFilterCount(), posCount);
        QCOMPARE(m.PosSubFilterCount(), subCount);
        QCOMPARE(m.memDaPos->recordCount(), 4 - posCount);
        QCOMPARE(m.memDaPosSub->recordCount(), 3 - subCount);
        QCOMPARE(m.PosFilter(), storedAfter);
        QCOMPARE(m.memDaPos->field("dap_id")->asInteger(), 10053);
        QCOMPARE(Model::PosFilterAktiv(mode, storedMode), posCount > 0);
    }

    // The third info text is saved and posted; a failed save leaves the head in edit mode.
    void kopfSpeichern_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("saved") << false;
        QTest::newRow("failed") << true;
    }
    void kopfSpeichern()
    {
        QFETCH(bool, fail);
        const auto e = env();
        QVERIFY(e);
        Model &m = *e->model;
        QVERIFY(e->openHead(1001));
        if (fail) {
            ServerFault fault;
            fault.kind = ServerFault::Kind::ErrorEnvelope;
            fault.command = QStringLiteral("DaKopfUpdate");
            m_fixture.server().addFault(fault);
        }
        m.KopfBearbeiten();
        m.memDaKopf->field("dak_info3")->setAsString(QStringLiteral("Tor 7, O'Brien"));
        QCOMPARE(e->run([&](auto h) { m.KopfSpeichern(h); }), std::optional<bool>(!fail));
        QCOMPARE(lastParam("DaKopfUpdate", "DakId"), QStringLiteral("1001"));
        QCOMPARE(lastParam("DaKopfUpdate", "dak_info3"), QStringLiteral("Tor 7, O'Brien"));
        QCOMPARE(m.memDaKopf->state(), fail ? TableState::Edit : TableState::Browse);
        QCOMPARE(m.memDaKopf->field("dak_info3")->asString(), QStringLiteral("Tor 7, O'Brien"));
        QCOMPARE(stored("SELECT dak_info3 FROM dakopf WHERE dak_id = 1001").toString(),
                 fail ? QString() : QStringLiteral("Tor 7, O'Brien"));
        m.KopfAbbrechen();
        m_fixture.server().query("UPDATE dakopf SET dak_info3 = '' WHERE dak_id = 1001");
    }

    // Whether a head may be closed, by the server's Status.
    void kannAuftragAbschliessen_data()
    {
        QTest::addColumn<int>("dakId");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("text");
        QTest::newRow("J") << 1004 << false << "";
        QTest::newRow("T") << 1002 << false << "Es sind nicht alle Positionen abgeschlossen";
        QTest::newRow("none") << 1001 << false << "Es ist keine Position abgeschlossen";
        QTest::newRow("failure") << 1004 << true << "X99 - Testfehler";
    }
    void kannAuftragAbschliessen()
    {
        QFETCH(int, dakId);
        QFETCH(bool, fail);
        QFETCH(QString, text);
        const auto e = env();
        QVERIFY(e);
        QVERIFY(e->openHead(dakId));
        if (fail) {
            ServerFault fault;
            fault.kind = ServerFault::Kind::ErrorEnvelope;
            fault.command = QStringLiteral("DaKopfGetStatus");
            m_fixture.server().addFault(fault);
        }
        e->model->KannAuftragAbschliessen(nullptr);
        QVERIFY(requests("DaKopfGetStatus").isEmpty());
        std::optional<QString> reason;
        e->model->KannAuftragAbschliessen([&](const QString &r) { reason = r; });
        QVERIFY(QTest::qWaitFor([&] { return reason.has_value(); }, 15000));
        QCOMPARE(*reason, text);
        QCOMPARE(lastParam("DaKopfGetStatus", "DakId"), QString::number(dakId));
    }

    // Closing stores Import and the kind of document; the completion follows the answer, and
    // the closed head is no longer listed.
    void auftragAbschliessen_data()
    {
        QTest::addColumn<bool>("mitBeleg");
        QTest::addColumn<int>("belegArt");
        QTest::newRow("with document") << true << 1;
        QTest::newRow("without document") << false << 2;
    }
    void auftragAbschliessen()
    {
        QFETCH(bool, mitBeleg);
        QFETCH(int, belegArt);
        const auto e = env();
        QVERIFY(e);
        Model &m = *e->model;
        QVERIFY(e->openHead(1002));
        m.AuftragAbschliessen(mitBeleg);
        QVERIFY(e->settle());
        QCOMPARE(requests("DaKopfUpdate").size(), 1);
        QCOMPARE(e->run([&](auto h) {
            m.AuftragAbschliessen(mitBeleg, [this, h](bool ok) {
                QCOMPARE(requests("DaKopfUpdate").size(), 2);
                h(ok);
            });
        }), std::optional<bool>(true));
        QCOMPARE(lastParam("DaKopfUpdate", "DakId"), QStringLiteral("1002"));
        QCOMPARE(lastParam("DaKopfUpdate", "Import"), QStringLiteral("True"));
        QCOMPARE(lastParam("DaKopfUpdate", "BelegArt"), QString::number(belegArt));
        const auto row = m_fixture.server().query("SELECT dak_import, dak_belegart FROM dakopf WHERE dak_id = 1002");
        QCOMPARE(row.value(0), (QVariantList{"J", belegArt}));

        QVERIFY(e->run([&](auto h) { m.SetFilterSuchtext(QString(), h); }).value_or(false));
        QCOMPARE(column(m.memDaKopf, "dak_id"), (QStringList{"1001", "1004", "1005"}));
        m_fixture.server().query("UPDATE dakopf SET dak_import = 'N', dak_belegart = NULL");
    }

    // Closing whose answer is lost: the open heads read back decide. Still listed: not carried
    // out; gone: closed (once); unreadable: undecided. One error at most, never the
    // transport's text as an error; nothing is sent again.
    void auftragAbschliessenUnknownOutcome_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<QString>("error");
        QTest::newRow("closed, connection dropped") << "dropafter" << false << QString();
        QTest::newRow("not closed") << "drop" << false << cTarnNichtAusgefuehrt;
        QTest::newRow("closed, read-back fails") << "dropafter" << true << cTarnStandUnbekannt;
    }
    void auftragAbschliessenUnknownOutcome()
    {
        QFETCH(QString, fault);
        QFETCH(bool, readBackFails);
        QFETCH(QString, error);
        const auto e = env();
        QVERIFY(e);
        Model &m = *e->model;
        QVERIFY(e->openHead(1002));
        e->appl.seq.clear();
        m_fixture.server().clearRequests();
        vaqtest::ErgebnisSpy spy(e->appl);
        m_fixture.server().addFault(vaqtest::lostAnswer(QStringLiteral("DaKopfUpdate"), fault));
        if (readBackFails) {
            ServerFault lesen;
            lesen.kind = ServerFault::Kind::ErrorEnvelope;
            lesen.command = QStringLiteral("DaKopfGet");
            lesen.times = 1;
            m_fixture.server().addFault(lesen);
        }
        const bool closed = fault == u"dropafter";
        QCOMPARE(e->run([&](auto h) { m.AuftragAbschliessen(true, h); }), std::optional<bool>(closed && !readBackFails));
        QTest::qWait(50);
        QCOMPARE(requests("DaKopfUpdate").size(), 1);
        QCOMPARE(requests("DaKopfGet").size(), 1);
        QCOMPARE(lastParam("DaKopfGet", "Restriction"), QStringLiteral("dak_id = 1002"));
        QCOMPARE(stored("SELECT dak_import FROM dakopf WHERE dak_id = 1002").toString(),
                 closed ? QStringLiteral("J") : QStringLiteral("N"));
        QCOMPARE(spy.Fehler(), QString());
        QCOMPARE(spy.EinErgebnis(), std::optional(error.isEmpty()                ? TNachgelesen::ngAusgefuehrt
                                                  : error == cTarnNichtAusgefuehrt ? TNachgelesen::ngNichtAusgefuehrt
                                                                                   : TNachgelesen::ngUnbekannt));
        QCOMPARE(e->log().filter(QRegularExpression("^W:")), QStringList());

        QVERIFY(e->run([&](auto h) { m.SetFilterSuchtext(QString(), h); }).value_or(false));
        QCOMPARE(column(m.memDaKopf, "dak_id").contains(QStringLiteral("1002")), !closed);
    }

    // A kind other than the two position kinds raises before anything is sent.
    void invalidKind()
    {
        const auto e = env();
        QVERIFY(e);
        for (TvaqLbPosTyp kind : {TvaqLbPosTyp::ptNone, TvaqLbPosTyp::ptPaKopf, TvaqLbPosTyp::ptLaPos}) {
            try {
                e->model->LadeDaPosAsync(kind, [](TvaqLbPosTyp, bool) { QFAIL("no handler"); });
                QFAIL("no exception");
            } catch (const TTarnException &ex) {
                QCOMPARE(ex.message(), QStringLiteral("Ungültiger Positionstyp"));
            }
            QVERIFY_THROWS_EXCEPTION(TTarnException, Model::PosPrefix(kind));
            QVERIFY(!e->model->HasSubPos(kind));
        }
        QCOMPARE(e->appl.busy, 0);
        QVERIFY(e->log().isEmpty());
        QVERIFY(m_fixture.server().requests().isEmpty());
    }

private:
    std::unique_ptr<Env> m_filterEnv;
};

VAQ_TEST_MAIN(TestModelBelege)
#include "tst_modelbelege.moc"
