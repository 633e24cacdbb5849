/*
 * Runs position entry, saving, batch booking and splitting in TvaqTarnModelBelege against a test
 * application server and compares the client's tables with the server's database. open() builds an
 * environment, loads one head with both kinds of position and then clears the recorded events and
 * requests, so that a test sees just its own traffic. Position-entry events, busy marks, status
 * texts and some handler answers go into one list, appl.seq, and tests compare their order there.
 * Faults must be on the server before the save that is to meet them; init() removes them again and
 * resets the data. The _data functions supply input and expected outcome, and many tests end by
 * checking that no transaction level or change is left open in the client's table.
 */
#include "VaqBelegeEnv.h"
#include "VaqErgebnisSpy.h"
#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "core/base/TarnUnknownOutcome.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnModelBelege.h"

#include "appserver/AppServerTransport.h"
#include "table/Table.h"

#include <QScopeGuard>

#include <memory>

namespace {

using Model = TvaqTarnModelBelege;
using Env = vaqtest::BelegeEnv;
using Kind = TvaqLbPosTyp;
using V10 = TPositionEingabeResultV10;
using vaqtest::column;

// The kind selects the client table, the column prefix and the server command together: dapos,
// dap_ and DaPosUpdate for Pos, dapossub, das_ and DaPosSubUpdate for Sub. Helpers that take a
// kind treat whatever is not Pos as Sub.
const Kind Pos = Kind::ptGfPosition;
const Kind Sub = Kind::ptGfPositionSub;

// GS1 codes of the sample's flour (EAN 4012345678918): with 1.25 kg and best-before date
// 30 Jun 2025, without the date, and with the storage-receipt reference 5005 as batch.
const QString ScanMehl = QStringLiteral("0104012345678918310300125015250630");
// Read by application identifiers: 01 with the 14 digits 04012345678918, then 3103 with 001250.
// The last digit of 3103 gives three decimals, so 001250 means 1.250 kg.
const QString ScanMehlOhneMhd = QStringLiteral("01040123456789183103001250");
// Identifier 10 has a variable length, so the batch 5005 stands last and needs no separator after
// it.
const QString ScanMehlLzr = QStringLiteral("01040123456789183103001250105005");

// Turns an event into a short mark, so that events and status texts can be compared in one string
// list.
QString postResultText(TPosPostResultTyp AResult)
{
    // There is no default label, so a compiler that checks switches over enums can report an
    // enumerator added later.
    switch (AResult) {
    case TPosPostResultTyp::pprDisable:
        return QStringLiteral("P:Disable");
    case TPosPostResultTyp::pprDisableAndReset:
        return QStringLiteral("P:Reset");
    case TPosPostResultTyp::pprEnable:
        return QStringLiteral("P:Enable");
    }
    // Reached just for a value outside the three cases; it would show up as an empty entry in the
    // recorded sequence.
    return QString();
}

} // namespace

// Position entry and saving of the documents model against the test application server; what
// the server stored is read from its database. Each test starts from the sample documents.
class TestModelBelegeEingabe : public QObject
{
    Q_OBJECT

private:
    // One server serves the whole run. What a test changes on it outlives that test until init()
    // resets it.
    vaqtest::TestServerFixture m_fixture;
    // Long texts of the status messages ("E:short|long").
    QStringList m_details;
    // The busy texts shown (while the rows of an unknown outcome are read back).
    QStringList m_busyTexts;

    TestAppServer &server() { return m_fixture.server(); }
    // First column of the first row. Without a row the result is an invalid QVariant, which reads
    // as "" or 0, so a check against those values does not prove that the row exists.
    QVariant stored(const QString &sql) { return server().query(sql).value(0).value(0); }
    // Keeps three cases apart in a failed comparison: the command was not sent, it was sent
    // without this parameter, or the parameter had another value. A check against an empty string
    // therefore passes just when the parameter was sent empty.
    QString lastParam(const QString &command, const QString &name)
    {
        const auto request = server().lastRequest(command);
        return request ? request->params.text(name, QStringLiteral("<none>")) : QStringLiteral("<no request>");
    }
    // Makes the server answer the command with an error, so the client knows that the save was
    // refused. That differs from lostAnswer(), after which the outcome is open. batch() passes 1
    // for times so that one of several equal commands is refused.
    void fail(const QString &command, int times = -1)
    {
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = command;
        fault.times = times;
        server().addFault(fault);
    }

    // The picking areas of client 01 with head dakId, its positions and sub-positions loaded;
    // the recorder holds the position-entry events ("P:...") among the status texts.
    std::unique_ptr<Env> open(int dakId)
    {
        auto e = std::make_unique<Env>(m_fixture.iniPath(), QStringLiteral("01"));
        // The order counts: positions belong to the opened head. The first step that fails ends
        // the chain, and the null result stops the test at the caller's QVERIFY(e).
        if (!e->start() || !e->openHead(dakId) || !e->loadPositions(Pos) || !e->loadPositions(Sub))
            return nullptr;
        // The handler keeps a pointer to the list and not to e, which is moved to the caller on
        // return. The Env object stays at its heap address, so the pointer holds as long as the
        // Env lives.
        QStringList *seq = &e->appl.seq;
        e->model->SetOnPosPostResult([seq](TPosPostResultTyp r) { *seq << postResultText(r); });
        // The log handler set so far is copied and called first by the new one. Without this chain
        // the status texts would no longer reach the recorder and the sequence checks would miss
        // them.
        const auto shown = e->appl.LogCore()->OnLog();
        e->appl.LogCore()->SetOnLog([this, shown](TvaqProtocolType type, const QString &text, const QString &detail) {
            shown(type, text, detail);
            if (!detail.isEmpty())
                m_details << text + u'|' + detail;
        });
        // Empty texts are skipped, so m_busyTexts counts just the texts that say something;
        // unknownOutcome() relies on finding exactly one.
        e->appl.AsyncCore()->SetOnBusyText([this](const QString &AText) {
            if (!AText.isEmpty())
                m_busyTexts << AText;
        });
        // Opening and loading have filled both records by now. Checks by position, such as
        // seq.value(0) or seq.mid(2), and the checks for "no request" count from here.
        e->appl.seq.clear();
        server().clearRequests();
        return e;
    }

    // The scan entry with its handler's results (each call of the handler adds one).
    QList<V10> v10(Env &e, const QString &input, int posId, Kind kind, const TTarnAddNewPositionParams &params)
    {
        // Collects answers in a list instead of a flag, so that a handler called twice gives size
        // 2 and fails the caller's size check.
        QList<V10> results;
        e.model->PositionLadeEingabeV10Async(input, posId, kind, params, [&](const V10 &r) { results << r; });
        // Waits for the answer and for the end of the busy phase, as the two need not come
        // together. After 15 s it returns what has arrived; with no answer that is an empty list,
        // which the caller's size check reports.
        if (!QTest::qWaitFor([&] { return !results.isEmpty() && e.appl.busy == 0; }, 15000))
            return results;
        QTest::qWait(20); // a second call would come now
        return results;
    }

    // The rows of a kind of head dakId as the server keeps them and as the client shows them
    // (filter off): "id:mengeks:fertig".
    QStringList serverRows(Kind kind, int dakId)
    {
        // The result is compared as a whole list with clientRows(), so the order must match the
        // client's table. Sub-positions carry no head id in this query and reach the head through
        // their position's row.
        const QString sql = kind == Pos
            ? QStringLiteral("SELECT dap_id, dap_mengeks, dap_fertig FROM dapos WHERE dap_dakid = ? "
                             "ORDER BY dap_sort, dap_id")
            : QStringLiteral("SELECT das_id, das_mengeks, das_fertig FROM dapossub JOIN dapos ON dap_id = das_dapid "
                             "WHERE dap_dakid = ? ORDER BY dap_sort, das_sort, das_id");
        QStringList rows;
        // A row such as "10015:24:J" holds id, picked quantity and code. The quantity goes through
        // a double, so 24 and 24.000 give the same text, and a NULL code becomes an empty part.
        for (const QVariantList &r : server().query(sql, {dakId}))
            rows << QStringLiteral("%1:%2:%3").arg(r[0].toString(), QString::number(r[1].toDouble()), r[2].toString());
        return rows;
    }
    static QStringList clientRows(Model &m, Kind kind)
    {
        // Builds the same text form as serverRows(), from the client's table. It walks the table
        // and so moves the current row.
        Table *table = m.PosTable(kind);
        const QString p = Model::PosPrefix(kind);
        QStringList rows;
        // Completed rows leave the filtered view but are still in the server's list, so the
        // comparison needs the filter off.
        table->setFiltered(false);
        // Record numbers run from 1 up to and including recordCount().
        for (int i = 1; i <= table->recordCount(); ++i) {
            table->setRecNo(i);
            rows << QStringLiteral("%1:%2:%3").arg(table->field(p + "id")->asString(),
                                                   QString::number(table->field(p + "mengeks")->asFloat()),
                                                   table->field(p + "fertig")->asString());
        }
        // The filter was switched off on the table itself; afterwards it is set through the model
        // again, which otherwise controls it.
        m.SetPosFilter(TPosFilterMode::pfmRefresh);
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the first test. The server has to be up before a test can open an Env,
        // and a failure here makes Qt Test skip the test functions.
        QVERIFY2(m_fixture.start(), qPrintable(server().errorString()));
        // The CA file is a static setting of the transport, so setting it once covers the
        // connections of all tests. It has to happen before the first one connects to the test
        // server.
        AppServerTransport::setCaFile(server().certificatePath());
    }
    // Called once, after the last data row of the last test. The application server functions are
    // static as well and are therefore ended here and not per test.
    void cleanupTestCase() { TvaqAppServerFunctions::Finalize(); }
    void init()
    {
        // Qt Test calls init() before each data row too, so a fault or a booked quantity from one
        // row cannot reach the next. The two lists are members of a test object that lives for the
        // whole run and must be emptied by hand.
        server().clearFaults();
        QVERIFY2(server().resetData(), qPrintable(server().errorString()));
        server().clearRequests();
        m_details.clear();
        m_busyTexts.clear();
    }

    // A position found by its article number or by the GS1 code of its EAN; its quantity is
    // saved with the position's and the head's code. The busy end comes before the event and
    // the handler; the completed row leaves the filtered view, the handler still sees "J".
    void foundAndSaved_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("dapId");
        QTest::addColumn<double>("mengeKs");
        QTest::addColumn<QString>("saved");
        // The quantity in the text is right-aligned to eight characters with a decimal comma:
        // 500,000 has seven and gets one extra blank, 24,000 has six and gets two.
        QTest::newRow("article number") << "4711" << 10011 << 500.0 << "Position mit Menge  500,000 gespeichert";
        QTest::newRow("GS1 code, within the tolerance") << ScanMehl << 10015 << 24.0
                                                        << "Position mit Menge   24,000 gespeichert";
    }
    void foundAndSaved()
    {
        QFETCH(QString, input);
        QFETCH(int, dapId);
        QFETCH(double, mengeKs);
        QFETCH(QString, saved);
        const auto e = open(1001);
        QVERIFY(e);
        Model &m = *e->model;
        // After Init() alone no insert mode is set, so the entry just searches the positions
        // already loaded.
        TTarnAddNewPositionParams params;
        params.Init();
        const QList<V10> found = v10(*e, input, 0, Pos, params);
        QCOMPARE(found.size(), 1);
        QVERIFY(found[0].Success);
        QVERIFY(!found[0].LbInaktiv);
        // The found position becomes the current row, and the quantity update below works on that
        // row. No request may have been sent, as the search uses the client's table.
        QCOMPARE(m.memDaPos->field("dap_id")->asInteger(), dapId);
        QVERIFY(server().requests().isEmpty());

        // The handler writes its answer into the same list as the events, which makes its place
        // after "end" and "P:Reset" testable. "H:1 1" stands for saved and complete.
        m.PositionUpdateMengeKs(Pos, mengeKs, false, [&](bool ok, bool fertig) {
            e->appl.seq << QStringLiteral("H:%1 %2").arg(int(ok)).arg(int(fertig));
        });
        // Waits for success and completion together; any other answer lets the wait run out after
        // 15 s and fails here.
        QVERIFY(QTest::qWaitFor([&] { return e->appl.seq.contains("H:1 1"); }, 15000));
        QCOMPARE(e->appl.seq, (QStringList{"P:Enable", "I:Speichere Position...", "start", "I:" + saved, "end",
                                          "P:Reset", "H:1 1"}));
        // The update has to carry the GUID that the server stores for this position.
        QCOMPARE(lastParam("DaPosUpdate", "dap_faguid"),
                 server().query("SELECT dap_faguid FROM dapos WHERE dap_id = ?", {dapId}).value(0).value(0).toString());
        const auto row = server().query("SELECT dap_mengeks, dap_fertig FROM dapos WHERE dap_id = ?", {dapId});
        QCOMPARE(row.value(0), (QVariantList{mengeKs, "J"}));
        // One position of several is complete now, so the head is "T" on the server, and the
        // client's head row must show the same code without the head being loaded again.
        QCOMPARE(stored("SELECT dak_fertig FROM dakopf WHERE dak_id = 1001").toString(), QStringLiteral("T"));
        QCOMPARE(m.memDaKopf->field("dak_fertig")->asString(), QStringLiteral("T"));
        // The completed row is filtered out of the view, so locate() must not find it although it
        // is still in the table.
        QVERIFY(!m.memDaPos->locate("dap_id", dapId));
        // An edit raises the transaction level by one. Level 0 and no changes show that the save
        // closed what the edit opened; a leftover would carry over into the next edit of this
        // table.
        QCOMPARE(m.memDaPos->transactionLevel(), 0);
        QCOMPARE(m.memDaPos->changeCount(), 0);
    }

    // The scan entry without insert mode answers before it returns and sends nothing.
    void scanEntry_data()
    {
        // A value of 0 in "current" means that nothing was found and the current row is not
        // checked. "lbInaktiv" also decides the expected table state and events.
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("posId");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("info");
        QTest::addColumn<int>("lzrIdNr");
        QTest::addColumn<double>("menge");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("lbInaktiv");
        QTest::newRow("position id: the current row") << "" << 10016 << true << "" << 0 << 0.0 << 10016 << true;
        // Article 9010 leads to the same row, 10016, as the entry by id above, and must give the
        // same result.
        QTest::newRow("article without stock booking") << "9010" << 0 << true << "" << 0 << 0.0 << 10016 << true;
        // The batch 5005 comes back as LzrIdNr and the weight 001250 with three decimals as 1.25;
        // the row found is the flour's, 10015.
        QTest::newRow("EAN with a receipt reference") << ScanMehlLzr << 0 << true << "" << 5005 << 1.25 << 10015 << false;
        // The code is well formed, but no position of the head has its EAN, so the search fails
        // with a text for the user.
        QTest::newRow("EAN not in the document") << "0104055555000017" << 0 << false
                                                 << "Artikel nicht in Geschäftsfall vorhanden" << 0 << 0.0 << 0 << false;
        QTest::newRow("no GS1 code") << "4713" << 0 << false << "Erkennungszeichen 01 unbekannt" << 0 << 0.0 << 0 << false;
        // Identifier 10 without an identifier 01 names no article. The entry fails without a text,
        // unlike the two rows above.
        QTest::newRow("receipt reference alone") << "1000005005" << 0 << false << "" << 0 << 0.0 << 0 << false;
    }
    void scanEntry()
    {
        QFETCH(QString, input);
        QFETCH(int, posId);
        QFETCH(bool, success);
        QFETCH(QString, info);
        QFETCH(int, lzrIdNr);
        QFETCH(double, menge);
        QFETCH(int, current);
        QFETCH(bool, lbInaktiv);
        const auto e = open(1001);
        QVERIFY(e);
        Model &m = *e->model;
        // The entry by position id is tested on a row that is already current.
        if (posId > 0)
            QVERIFY(m.memDaPos->locate("dap_id", posId));
        TTarnAddNewPositionParams params;
        params.Init();
        QList<V10> results;
        // Called directly and not through v10(), because the answer must be there when the call
        // returns; v10() would also accept one that comes later.
        m.PositionLadeEingabeV10Async(input, posId, Pos, params, [&](const V10 &r) { results << r; });
        QCOMPARE(results.size(), 1);
        const V10 &r = results[0];
        QCOMPARE(r.Success, success);
        QCOMPARE(r.Info, info);
        QCOMPARE(r.LzrIdNr, lzrIdNr);
        QCOMPARE(r.Menge, menge);
        QCOMPARE(r.LbInaktiv, lbInaktiv);
        if (current > 0)
            QCOMPARE(m.memDaPos->field("dap_id")->asInteger(), current);
        // A row without stock booking goes into edit at once, and the edit raises "P:Enable". For
        // the other cases the table stays in Browse and no event comes.
        QCOMPARE(m.memDaPos->state(), lbInaktiv ? TableState::Edit : TableState::Browse);
        QCOMPARE(e->appl.seq, lbInaktiv ? QStringList{"P:Enable"} : QStringList{});
        // Lets the event loop run, so that a second answer or a delayed request would show up in
        // the two checks that follow.
        QTest::qWait(20);
        QCOMPARE(results.size(), 1);
        QVERIFY(server().requests().isEmpty());
        // Ends the edit of the cases without stock booking. In the other cases there is nothing to
        // cancel, and the level must be 0 all the same.
        m.PositionAbbrechen();
        QCOMPARE(m.memDaPos->transactionLevel(), 0);
    }

    // Insert mode looks the article up (with the area's condition), adds it as a new position
    // and takes id and GUID from the answer; shipping articles come back without stock
    // booking. A quantity 0 takes the area's default.
    void insertMode_data()
    {
        QTest::addColumn<QString>("artNr");
        QTest::addColumn<double>("menge");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("lbInaktiv");
        // A quantity of 0 means "not given" and is stored as 1; the 3 in the next row is given and
        // stays 3.
        QTest::newRow("default quantity") << "4711" << 0.0 << 1.0 << false;
        QTest::newRow("shipping article") << "9001" << 3.0 << 3.0 << true;
    }
    void insertMode()
    {
        QFETCH(QString, artNr);
        QFETCH(double, menge);
        QFETCH(double, stored);
        QFETCH(bool, lbInaktiv);
        const auto e = open(1001);
        QVERIFY(e);
        Model &m = *e->model;
        // Insert mode is tested with the data model created on this Env's application object.
        CreateTarnDatenModel(&e->appl);
        // Frees the data model on each way out, also when a failed check returns early. The guard
        // is declared after e and so runs before e is destroyed; the data model, created with a
        // pointer to e->appl, must not outlive it.
        const auto freeDaten = qScopeGuard([] { FreeTarnDatenModel(); });
        TTarnAddNewPositionParams params;
        params.Init();
        // Switches the same entry call from searching the loaded positions to adding a new one.
        params.AddNewPosition = true;
        params.Menge = menge;
        const QList<V10> results = v10(*e, artNr, 0, Pos, params);
        QCOMPARE(results.size(), 1);
        QVERIFY(results[0].Success);
        QCOMPARE(results[0].LbInaktiv, lbInaktiv);
        QCOMPARE(lastParam("GetArtikelInfos", "Restriction"), QStringLiteral("al_art = 'E'"));
        QCOMPARE(lastParam("DaPosInsert", "dap_faguid"), QString());

        // The new row has the highest id. Reading it this way does not depend on the id the client
        // believes it got.
        const auto row = server().query("SELECT dap_id, dap_faguid, dap_artnr, dap_menge, dap_fertig, dap_ktyp, dap_sort, "
                                        "dap_lb_inaktiv FROM dapos WHERE dap_id = (SELECT MAX(dap_id) FROM dapos)");
        QCOMPARE(row.size(), 1);
        QVERIFY(row[0][0].toInt() > 40011);
        QVERIFY(row[0][1].toString().startsWith(u'{'));
        // mid(2) leaves out id and GUID, which are compared with the client's row next. The
        // remaining values follow the column order of the SELECT.
        QCOMPARE(row[0].mid(2), (QVariantList{artNr, stored, "N", 1, 99998, int(lbInaktiv)}));
        QCOMPARE(m.memDaPos->field("dap_id")->asInteger(), row[0][0].toInt());
        QCOMPARE(m.memDaPos->field("dap_faguid")->asString(), row[0][1].toString());
        QCOMPARE(m.memDaPos->field("dap_lb_inaktiv")->asBoolean(), lbInaktiv);
        QCOMPARE(m.memDaPos->field("dap_dakid")->asInteger(), 1001);
        // Unlike the scan entry, insert mode leaves a row without stock booking in Browse as well,
        // since it has already been saved.
        QCOMPARE(m.memDaPos->state(), TableState::Browse);
        QCOMPARE(m.memDaPos->transactionLevel(), 0);
        QCOMPARE(m.memDaPos->changeCount(), 0);
        // Just the last two entries are compared, because looking up the article and saving put
        // their own entries before them.
        QCOMPARE(e->appl.seq.mid(e->appl.seq.size() - 2), (QStringList{"end", "P:Reset"}));
    }

    // A failed save of a changed row rolls it back and puts it into edit again; the server's
    // text is the long text. A failed insert leaves no row.
    void failedUpdate()
    {
        const auto e = open(1001);
        QVERIFY(e);
        Model &m = *e->model;
        // The fault must be in place before PositionSpeichern() sends the command.
        fail(QStringLiteral("DaPosUpdate"));
        QVERIFY(m.memDaPos->locate("dap_id", 10012));
        m.memDaPos->edit();
        m.memDaPos->field("dap_mengeks")->setAsFloat(200);
        // run() passes a handler and gives back its answer; the optional keeps "no answer" apart
        // from "false". In the recorded sequence the first two entries are the edit's own
        // "P:Enable" and the "Speichere Position..." text, which mid(2) skips below.
        QCOMPARE(e->run([&](auto h) { m.PositionSpeichern(false, h); }), std::optional<bool>(false));
        // The edit again raises its own pprEnable, inside the busy bracket.
        QCOMPARE(e->appl.seq.mid(2), (QStringList{"start", "E:Fehler beim speichern der Position", "P:Enable", "end",
                                                 "P:Enable"}));
        // The server's text, then document, position and quantity: the report still names
        // them when the view that saved is gone.
        QVERIFY2(m_details.contains("Fehler beim speichern der Position|Testfehler\nBeleg AB240501 Mueller Haustechnik "
                                    "GmbH, Position 2 / 4712 Muttern M6 verzinkt, DIN 934, Menge 200,000"),
                 qPrintable(m_details.join(u'#')));
        // The same row is in edit again with the values from before: the entered 200 is gone and
        // the quantity is 0 on both sides. Keeping 200 would show a quantity the server has
        // refused.
        QCOMPARE(m.memDaPos->state(), TableState::Edit);
        QCOMPARE(m.memDaPos->field("dap_id")->asInteger(), 10012);
        QCOMPARE(m.memDaPos->field("dap_mengeks")->asFloat(), 0.0);
        QCOMPARE(m.memDaPos->field("dap_fertig")->asString(), QString());
        QCOMPARE(stored("SELECT dap_mengeks FROM dapos WHERE dap_id = 10012").toDouble(), 0.0);

        e->appl.seq.clear();
        // Cancelling the edit that the failed save opened again raises one "P:Reset" and closes
        // the transaction that came with it.
        m.PositionAbbrechen();
        QCOMPARE(e->appl.seq, QStringList{"P:Reset"});
        QCOMPARE(m.memDaPos->transactionLevel(), 0);
        QCOMPARE(m.memDaPos->changeCount(), 0);
    }
    void failedInsert()
    {
        const auto e = open(1001);
        QVERIFY(e);
        Model &m = *e->model;
        fail(QStringLiteral("DaPosInsert"));
        // The count is taken before the insert, so that a refused row left in the table would show
        // as a difference.
        const int rows = m.memDaPos->recordCount();
        std::optional<bool> added;
        m.PositionAddNew("4711", "4006381333931", "Schrauben M6x40", "", "STK", 5, 0, 0, 0, [&](bool ok) { added = ok; });
        // The handler's answer is awaited through an optional, as false is the expected answer and
        // could not be told from an unset bool.
        QVERIFY(QTest::qWaitFor([&] { return added.has_value(); }, 15000));
        QCOMPARE(*added, false);
        QCOMPARE(e->appl.seq.mid(e->appl.seq.indexOf("end")), (QStringList{"end", "P:Reset"}));
        // The row added for the insert must be gone and nothing may stay in edit, because there is
        // no earlier row to return to.
        QCOMPARE(m.memDaPos->recordCount(), rows);
        QCOMPARE(m.memDaPos->state(), TableState::Browse);
        QCOMPARE(m.memDaPos->transactionLevel(), 0);
        QCOMPARE(m.memDaPos->changeCount(), 0);
        // Head 1001 has six sample positions, and the refused insert must not add a seventh.
        QCOMPARE(stored("SELECT COUNT(*) FROM dapos WHERE dap_dakid = 1001").toInt(), 6);
    }

    // A save whose answer is lost (the connection dropped after the server carried it out or
    // before, or a time-out after it) was executed once at most: the warning, then the kind's
    // rows read back, equal to the server's, decide. Saved: as after success (head code from
    // the server); not saved: as after a refusal. When the rows cannot be read either, the
    // table stays empty. Nothing is sent again.
    void unknownOutcome_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault"); // dropafter, drop, timeout
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<bool>("saved");
        // "dropafter" and "timeout" lose the answer after the server has stored the change, "drop"
        // before it. The client cannot tell these apart by the failure itself, so the expected
        // result differs just through the rows read back.
        QTest::newRow("update carried out, connection dropped") << "DaPosUpdate" << "dropafter" << false << true;
        QTest::newRow("update carried out, time-out") << "DaPosUpdate" << "timeout" << false << true;
        QTest::newRow("update not carried out") << "DaPosUpdate" << "drop" << false << false;
        // The server has stored the update, yet "saved" is false: with the read-back failing too,
        // the client has nothing to prove it and must not report success.
        QTest::newRow("update, read-back fails too") << "DaPosUpdate" << "dropafter" << true << false;
        QTest::newRow("sub update carried out") << "DaPosSubUpdate" << "dropafter" << false << true;
        QTest::newRow("sub update not carried out") << "DaPosSubUpdate" << "drop" << false << false;
        QTest::newRow("insert carried out") << "DaPosInsert" << "dropafter" << false << true;
        QTest::newRow("insert carried out, time-out") << "DaPosInsert" << "timeout" << false << true;
        QTest::newRow("insert not carried out") << "DaPosInsert" << "drop" << false << false;
    }
    void unknownOutcome()
    {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        QFETCH(bool, readBackFails);
        QFETCH(bool, saved);
        const Kind kind = command == u"DaPosSubUpdate" ? Sub : Pos;
        // Sub-positions are tested on head 1005, which has sub-position 100532; positions are
        // tested on 1001.
        const int dakId = kind == Sub ? 1005 : 1001;
        const auto e = open(dakId);
        QVERIFY(e);
        Model &m = *e->model;
        Table *table = m.PosTable(kind);
        const QString p = Model::PosPrefix(kind);
        // "X" is a marker in the client's head row. If it is still there at the end, the head was
        // left alone; if the server's code stands there, the head was brought up to date.
        m.memDaKopf->edit();
        m.memDaKopf->field("dak_fertig")->setAsString("X");
        m.memDaKopf->post();

        server().addFault(vaqtest::lostAnswer(command, fault));
        // Reading back uses the normal load command of the kind, so refusing that command leaves
        // the model without rows to decide by. open() has loaded its rows before this.
        if (readBackFails)
            fail(kind == Sub ? QStringLiteral("DaPosSubGet") : QStringLiteral("DaPosGet"));
        // The default time-out is static and would stay at 600 ms for later tests if a check
        // returned early; the guard restores it on each way out.
        const auto timeout =
            qScopeGuard([] { AppServerTransport::setDefaultTimeout(AppServerTransport::DefaultTimeoutMs); });
        if (fault == u"timeout")
            AppServerTransport::setDefaultTimeout(600);

        // Stays empty until the handler answers, so that waiting for an answer is separate from
        // the answer itself.
        std::optional<bool> result;
        if (command == u"DaPosInsert") {
            m.PositionAddNew("4711", "4006381333931", "Schrauben M6x40", "", "STK", 5, 2, 0, 0,
                             [&](bool ok) { result = ok; });
        } else {
            QVERIFY(table->locate(p + "id", kind == Sub ? 100532 : 10012));
            table->edit();
            // Partly picked: the row stays in the filtered view.
            table->field(p + "mengeks")->setAsFloat(7);
            const auto handler = [&](bool ok) { result = ok; };
            if (kind == Sub)
                m.SubPositionSpeichern(false, handler);
            else
                m.PositionSpeichern(false, handler);
        }
        // The save has reached the server at this point, so the default time-out can go back to
        // normal for what comes after it, the reading back.
        QVERIFY(QTest::qWaitFor([&] { return !server().requests(command).isEmpty(); }, 15000));
        AppServerTransport::setDefaultTimeout(AppServerTransport::DefaultTimeoutMs);
        QVERIFY(QTest::qWaitFor([&] { return result.has_value() && e->appl.busy == 0; }, 15000));
        QCOMPARE(*result, saved);
        // After a time-out the server may still answer, hence the longer wait.
        QTest::qWait(fault == u"timeout" ? 3000 : 50); // a late answer changes nothing
        // One request in all: a save that may have been carried out must not be repeated, as an
        // insert could then be stored twice.
        QCOMPARE(server().requests(command).size(), 1);

        // While the rows are read: what is read, and the transport's text as the cause.
        const QString lesen = TarnNachlesenText(kind == Sub ? QStringLiteral("die Unterposition")
                                                            : QStringLiteral("die Position"),
                                                QString()) + u'\n';
        // The text must begin with what is being read, followed by a line break, and be longer
        // than that, as the cause comes after it.
        QCOMPARE(m_busyTexts.size(), 1);
        QVERIFY2(m_busyTexts.first().startsWith(lesen) && m_busyTexts.first().size() > lesen.size(),
                 qPrintable(m_busyTexts.first()));
        // Then one result: an error, or the lasting text instead of the save's own.
        const QStringList log = e->log();
        // Three outcomes: nothing could be read, so the state is unknown; the rows show the
        // change, so there is no error; the rows do not show it, so the save was not carried out.
        const QStringList fehler = readBackFails ? QStringList{"E:" + cTarnStandUnbekannt}
                                   : saved       ? QStringList()
                                                 : QStringList{"E:" + cTarnNichtAusgefuehrt};
        // The whole list is compared, so an additional error message fails the test as well as a
        // wrong one.
        QCOMPARE(log.filter(QRegularExpression("^E:")), fehler);
        // The usual "gespeichert" text must not appear even when the change was stored; the text
        // for a save found to be carried out after all takes its place.
        QCOMPARE(log.filter("gespeichert").size(), 0);
        QCOMPARE(log.contains("I:" + cTarnDochAusgefuehrt), saved);

        // An empty table is shown rather than rows that may be out of date, and
        // PositionenGeladen() is false, which blocks new positions until a load succeeds. The
        // checks after this block need rows, hence the return.
        if (readBackFails) {
            QVERIFY(table->isEmpty());
            QVERIFY(!m.PositionenGeladen());
            QCOMPARE(e->appl.seq.last(), QStringLiteral("P:Reset"));
            return;
        }
        QVERIFY(m.PositionenGeladen());
        // The row saved must be the current one again after the reload. For an insert it is
        // recognised by its GUID, as the answer with its id never arrived.
        if (saved) {
            QCOMPARE(table->state(), TableState::Browse);
            QCOMPARE(e->appl.seq.last(), QStringLiteral("P:Reset"));
            if (command == u"DaPosInsert")
                QCOMPARE(table->field("dap_faguid")->asString(),
                         stored("SELECT dap_faguid FROM dapos WHERE dap_sort = 99998 AND dap_dakid = 1001").toString());
            else
                QCOMPARE(table->field(p + "id")->asInteger(), kind == Sub ? 100532 : 10012);
            // The head's code as the server keeps it; a sub-position leaves the head alone.
            QCOMPARE(m.memDaKopf->field("dak_fertig")->asString(),
                     kind == Sub ? QStringLiteral("X")
                                 : stored("SELECT dak_fertig FROM dakopf WHERE dak_id = 1001").toString());
        } else if (command == u"DaPosInsert") {
            // An insert that was not carried out leaves no row to put back into edit.
            QCOMPARE(table->state(), TableState::Browse);
            QCOMPARE(e->appl.seq.last(), QStringLiteral("P:Reset"));
        } else {
            // Back in edit with the server's values, for the user to enter again.
            QCOMPARE(table->state(), TableState::Edit);
            QCOMPARE(table->field(p + "id")->asInteger(), kind == Sub ? 100532 : 10012);
            QCOMPARE(table->field(p + "mengeks")->asFloat(), 0.0);
            QCOMPARE(e->appl.seq.last(), QStringLiteral("P:Enable"));
            // Both cancels are called whichever kind was edited; the one without an open edit must
            // do no harm to the levels checked next.
            m.PositionAbbrechen();
            m.SubPositionAbbrechen();
        }
        QCOMPARE(table->transactionLevel(), 0);
        QCOMPARE(table->changeCount(), 0);
        // Client and server must agree row by row, completed rows included. clientRows() moves the
        // current row, so the checks on that row come before it.
        QCOMPARE(clientRows(m, kind), serverRows(kind, dakId));
        QCOMPARE(server().requests(command).size(), 1);
    }

    // The rows read back decide, against the server: before (not carried out), as sent (carried
    // out) or anything else, here another change made meanwhile (cannot be decided: nothing in
    // edit, the server's rows shown). A row like the new one that was listed before never
    // counts as the new one. Per outcome exactly one error or the success text, never an
    // error with the transport's text; nothing is sent again.
    void unknownOutcomeDecidedByRows_data()
    {
        // Here the lost answer meets rows that are harder to judge than plain "before" or "after".
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault"); // drop, dropafter
        QTest::addColumn<QString>("meanwhile"); // run once the server has carried the command out
        QTest::addColumn<bool>("twin"); // the same article, sort and quantities listed before
        QTest::addColumn<TNachgelesen>("outcome");
        // The row had 0 and the save sends 7, so a 9 matches neither state and nothing follows
        // from it about the save.
        const QString otherQuantity = QStringLiteral("UPDATE dapos SET dap_mengeks = 9 WHERE dap_id = 10012");
        const QString otherSubQuantity = QStringLiteral("UPDATE dapossub SET das_mengeks = 9 WHERE das_id = 100532");
        // Copies the row the server has just inserted and gives it another GUID. Two rows not
        // listed before then match the one sent, and neither can be picked as the new one.
        const QString secondRow = QStringLiteral(
            "INSERT INTO dapos (dap_dakid, dap_sort, dap_faguid, dap_artnr, dap_ean, dap_menge, dap_mengeks, "
            "dap_gewicht, dap_gewichtks, dap_fertig, dap_ktyp, dap_anzscann) "
            "SELECT dap_dakid, dap_sort, '{A0000000-0000-4000-8000-0000000000FE}', dap_artnr, dap_ean, dap_menge, "
            "dap_mengeks, dap_gewicht, dap_gewichtks, dap_fertig, dap_ktyp, dap_anzscann FROM dapos "
            "WHERE dap_id = (SELECT MAX(dap_id) FROM dapos)");
        using N = TNachgelesen;
        QTest::newRow("update, another quantity meanwhile") << "DaPosUpdate" << "dropafter" << otherQuantity << false
                                                            << N::ngUnbekannt;
        QTest::newRow("sub update, another quantity meanwhile")
            << "DaPosSubUpdate" << "dropafter" << otherSubQuantity << false << N::ngUnbekannt;
        QTest::newRow("insert, a second like it meanwhile") << "DaPosInsert" << "dropafter" << secondRow << false
                                                            << N::ngUnbekannt;
        // The single matching row was listed before the save, so it does not count and the insert
        // was not carried out.
        QTest::newRow("insert not carried out, its twin listed before")
            << "DaPosInsert" << "drop" << QString() << true << N::ngNichtAusgefuehrt;
        // Two rows match, but one was listed before; the other must be the new one.
        QTest::newRow("insert carried out, its twin listed before")
            << "DaPosInsert" << "dropafter" << QString() << true << N::ngAusgefuehrt;
    }
    void unknownOutcomeDecidedByRows()
    {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        QFETCH(QString, meanwhile);
        QFETCH(bool, twin);
        QFETCH(TNachgelesen, outcome);
        const Kind kind = command == u"DaPosSubUpdate" ? Sub : Pos;
        const int dakId = kind == Sub ? 1005 : 1001;
        const auto e = open(dakId);
        QVERIFY(e);
        Model &m = *e->model;
        Table *table = m.PosTable(kind);
        const QString p = Model::PosPrefix(kind);
        // The twin and the tested insert go through the same call, which keeps their article,
        // quantities and sort alike.
        const auto addNew = [&](const std::function<void(bool)> &AHandler) {
            m.PositionAddNew("4711", "4006381333931", "Schrauben M6x40", "", "STK", 5, 2, 0, 0, AHandler);
        };
        // The twin is saved without a fault first. Its events, texts and requests are then
        // cleared, or they would be counted as part of the save under test.
        if (twin) {
            std::optional<bool> added;
            addNew([&](bool ok) { added = ok; });
            QVERIFY(QTest::qWaitFor([&] { return added.has_value() && e->appl.busy == 0; }, 15000));
            QVERIFY(*added);
            e->appl.seq.clear();
            m_details.clear();
            server().clearRequests();
        }
        // MAX over no rows gives NULL and so an empty text; a GUID here means that the twin
        // exists.
        const QString twinGuid =
            stored("SELECT MAX(dap_faguid) FROM dapos WHERE dap_dakid = 1001 AND dap_sort = 99998").toString();
        QCOMPARE(twinGuid.isEmpty(), !twin);

        // Created after the twin's save, so that it sees the result of just one save.
        vaqtest::ErgebnisSpy spy(e->appl);
        ServerFault lost = vaqtest::lostAnswer(command, fault);
        // The answer goes missing only after the change made meanwhile.
        lost.delayMs = meanwhile.isEmpty() ? 0 : 800;
        server().addFault(lost);
        std::optional<bool> result;
        if (command == u"DaPosInsert") {
            addNew([&](bool ok) { result = ok; });
        } else {
            QVERIFY(table->locate(p + "id", kind == Sub ? 100532 : 10012));
            table->edit();
            table->field(p + "mengeks")->setAsFloat(7);
            const auto handler = [&](bool ok) { result = ok; };
            if (kind == Sub)
                m.SubPositionSpeichern(false, handler);
            else
                m.PositionSpeichern(false, handler);
        }
        // The other change may run only once the command is at the server. The delay of 800 ms
        // keeps the client waiting meanwhile, so the change is stored before the rows are read
        // back.
        QVERIFY(QTest::qWaitFor([&] { return !server().requests(command).isEmpty(); }, 15000));
        if (!meanwhile.isEmpty())
            server().query(meanwhile);
        QVERIFY(QTest::qWaitFor([&] { return result.has_value() && e->appl.busy == 0; }, 15000));
        // The handler reports success for a proven save alone; "unknown" counts as false, just
        // like "not carried out".
        QCOMPARE(*result, outcome == TNachgelesen::ngAusgefuehrt);
        QTest::qWait(50);
        QCOMPARE(server().requests(command).size(), 1);

        QCOMPARE(spy.Fehler(), QString());
        QCOMPARE(spy.EinErgebnis(), std::optional(outcome));
        QCOMPARE(e->log().filter(QRegularExpression("^W:")), QStringList());
        // No case here ends in edit. With an unknown outcome, an entry opened again could
        // overwrite what someone else has stored.
        QCOMPARE(table->state(), TableState::Browse);
        QCOMPARE(e->appl.seq.last(), QStringLiteral("P:Reset"));
        QCOMPARE(table->transactionLevel(), 0);
        QCOMPARE(table->changeCount(), 0);
        QVERIFY(m.PositionenGeladen());
        QCOMPARE(clientRows(m, kind), serverRows(kind, dakId));
        if (command == u"DaPosInsert") {
            const int rows = stored("SELECT COUNT(*) FROM dapos WHERE dap_dakid = 1001 AND dap_sort = 99998").toInt();
            // Worked through: twin with "drop" gives 1 + 0 + 0 = 1 row, twin with "dropafter" 1 +
            // 1 + 0 = 2, and the second row added meanwhile 0 + 1 + 1 = 2. A repeated insert would
            // make it one more.
            QCOMPARE(rows, int(twin) + int(fault == u"dropafter") + int(!meanwhile.isEmpty()));
            if (outcome == TNachgelesen::ngAusgefuehrt) {
                // The new row, not its twin, is current.
                const QString neu = stored("SELECT dap_faguid FROM dapos WHERE dap_id = "
                                           "(SELECT MAX(dap_id) FROM dapos WHERE dap_dakid = 1001)")
                                        .toString();
                QVERIFY(neu != twinGuid);
                QCOMPARE(table->field("dap_faguid")->asString(), neu);
            }
        }
    }

    // The batch saves its rows together, sub-positions through their own command. When the
    // server refuses one row, every row is rolled back and the rows are reloaded, so that the
    // client shows what the server kept. Afterwards saves are sent again.
    void batch_data()
    {
        // "updates" is the number of save commands expected from the batch, refused ones included.
        QTest::addColumn<int>("dakId");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<TMultiEingabeModus>("mode");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<int>("updates");
        // Six updates, one for each position of head 1001: the refusal of one does not keep the
        // others from being sent.
        QTest::newRow("all delivered, one refused") << 1001 << Pos << TMultiEingabeModus::memAllesGeliefert << true << 6;
        QTest::newRow("all to zero") << 1005 << Pos << TMultiEingabeModus::memAllesAuf0 << false << 1;
        QTest::newRow("sub-positions delivered") << 1005 << Sub << TMultiEingabeModus::memAllesGeliefert << false << 2;
        QTest::newRow("sub-positions, one refused") << 1002 << Sub << TMultiEingabeModus::memAllesGeliefert << true << 3;
    }
    void batch()
    {
        QFETCH(int, dakId);
        QFETCH(Kind, kind);
        QFETCH(TMultiEingabeModus, mode);
        QFETCH(bool, refuse);
        QFETCH(int, updates);
        const auto e = open(dakId);
        QVERIFY(e);
        Model &m = *e->model;
        Table *table = m.PosTable(kind);
        const QString command = kind == Pos ? QStringLiteral("DaPosUpdate") : QStringLiteral("DaPosSubUpdate");
        const QString load = kind == Pos ? QStringLiteral("DaPosGet") : QStringLiteral("DaPosSubGet");
        // Refuses one command and lets the rest through, which leaves the server with a partly
        // stored batch.
        if (refuse)
            fail(command, 1);
        const QStringList before = serverRows(kind, dakId);
        // The call returns before the saves are answered. Finished without Error is expected in
        // the refused cases too, so a refusal shows only later, in the log and the events.
        const TPositionEingabeResult result = m.PositionLadeEingabeMulti(kind, mode);
        QVERIFY(result.Finished);
        QVERIFY(!result.Error);
        QVERIFY(e->settle());
        // The reload after a refusal is a request of its own; comparing rows before it has ended
        // would still see the rolled-back ones.
        if (refuse)
            QVERIFY(QTest::qWaitFor([&] { return !server().requests(load).isEmpty() && e->appl.busy == 0; }, 15000));
        QCOMPARE(server().requests(command).size(), updates);
        QCOMPARE(e->log().contains("E:Fehler beim speichern der Position"), refuse);
        // "P:Reset" belongs to a batch that went through; after a refusal it must not appear.
        QCOMPARE(e->appl.seq.contains("P:Reset"), !refuse);
        const QStringList after = serverRows(kind, dakId);
        QCOMPARE(clientRows(m, kind), after);
        // Holds for refused batches as well: the rows accepted before or after the refused one
        // stay stored, while the client has rolled all of them back. Without the reload the two
        // would differ.
        QVERIFY(after != before);
        QCOMPARE(table->transactionLevel(), 0);
        QCOMPARE(table->changeCount(), 0);

        server().clearFaults();
        // Rows completed by the batch are hidden by the filter, and first() could then find
        // nothing to edit.
        m.SetPosFilter(TPosFilterMode::pfmDisable);
        table->first();
        table->edit();
        const QString mengeKs = Model::PosPrefix(kind) + "mengeks";
        // Adding 1 makes sure that the value changes, because a save without a change sends no
        // request and the count below would not rise.
        table->field(mengeKs)->setAsFloat(table->field(mengeKs)->asFloat() + 1);
        QCOMPARE(e->run([&](auto h) {
            if (kind == Pos)
                m.PositionSpeichern(false, h);
            else
                m.SubPositionSpeichern(false, h);
        }), std::optional<bool>(true));
        QCOMPARE(server().requests(command).size(), updates + 1);
    }

    // A new position (added or split) is told apart after a lost answer by the positions
    // listed before it: without the current head's positions read from the server nothing
    // is sent and the user is told.
    void newPositionOnlyOntoThePositionsRead_data()
    {
        // "loadFails" picks the way in which the loaded positions and the current head come apart.
        QTest::addColumn<QString>("operation"); // add, split
        QTest::addColumn<bool>("loadFails");    // else the positions of another head are loaded
        QTest::newRow("add, positions load failed") << "add" << true;
        QTest::newRow("add, positions of another head") << "add" << false;
        QTest::newRow("split, positions of another head") << "split" << false;
    }
    void newPositionOnlyOntoThePositionsRead()
    {
        QFETCH(QString, operation);
        QFETCH(bool, loadFails);
        const auto e = open(1001);
        QVERIFY(e);
        Model &m = *e->model;
        if (loadFails) {
            // open() has loaded the positions already; this second load fails and takes away the
            // state "loaded".
            fail(QStringLiteral("DaPosGet"));
            QVERIFY(!e->loadPositions(Pos));
        } else {
            // Moves to another head without loading its positions, so the table still holds those
            // of 1001.
            QVERIFY(m.memDaKopf->locate("dak_id", 1005));
        }
        const int rows = m.memDaPos->recordCount();
        e->appl.seq.clear();
        server().clearRequests();
        std::optional<bool> result;
        if (operation == u"add")
            m.PositionAddNew("4711", "4006381333931", "Schrauben M6x40", "", "STK", 5, 2, 0, 0,
                             [&](bool ok) { result = ok; });
        else
            m.PositionSplitten(Pos);
        QVERIFY(e->settle());
        QTest::qWait(50);
        QVERIFY(server().requests(QStringLiteral("DaPosInsert")).isEmpty());
        // The refusal must be the only status text; even the usual text at the start of a save
        // would mean that the operation had begun.
        QCOMPARE(e->log(), QStringList{"E:" + Model::cPositionenNichtGeladen});
        // The split takes no handler, so its result stays empty and only the added position can be
        // checked here.
        if (operation == u"add")
            QCOMPARE(result, std::optional<bool>(false));
        QCOMPARE(m.memDaPos->recordCount(), rows);
        QCOMPARE(m.memDaPos->state(), TableState::Browse);
        QCOMPARE(m.memDaPos->transactionLevel(), 0);
    }

    // A model freed while a save of its own is under way ends the save's busy phase: a
    // position save, a batch, a save whose lost answer is being read back.
    void freedWithASaveOpen_data()
    {
        // "awaited" names the request during which the model is freed; for the read-back this is
        // the load and not the save.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("awaited"); // the command under way when the model goes
        QTest::newRow("position save") << "save" << "DaPosUpdate";
        QTest::newRow("batch") << "batch" << "DaPosUpdate";
        QTest::newRow("save read back") << "readback" << "DaPosGet";
    }
    void freedWithASaveOpen()
    {
        QFETCH(QString, operation);
        QFETCH(QString, awaited);
        auto e = open(1001);
        QVERIFY(e);
        Model &m = *e->model;
        // The update is carried out but its answer is lost, which makes the model read the rows
        // back and send the awaited DaPosGet.
        if (operation == u"readback")
            server().addFault(vaqtest::lostAnswer(QStringLiteral("DaPosUpdate"), QStringLiteral("dropafter")));
        // Kind None adds no error. It keeps the awaited command under way long enough for the
        // model to be freed in the meantime.
        server().addFault({ServerFault::Kind::None, awaited, 600});
        int handlers = 0;
        if (operation == u"batch") {
            QVERIFY(m.PositionLadeEingabeMulti(Pos, TMultiEingabeModus::memAllesGeliefert).Finished);
        } else {
            QVERIFY(m.memDaPos->locate("dap_id", 10012));
            m.memDaPos->edit();
            m.memDaPos->field("dap_mengeks")->setAsFloat(7);
            m.PositionSpeichern(false, [&](bool) { ++handlers; });
        }
        QVERIFY(QTest::qWaitFor([&] { return !server().requests(awaited).isEmpty(); }, 5000));
        QVERIFY(e->appl.busy > 0);
        // From here on m refers to a destroyed object and must not be used. The application object
        // in e lives on, and its busy count has to return to 0 without the model.
        e->model.reset();
        QVERIFY(QTest::qWaitFor([&] { return e->appl.busy == 0; }, 5000));
        QTest::qWait(50);
        QCOMPARE(e->appl.busy, 0);
        // The save's handler must not run after the model is gone, since what it refers to may be
        // gone as well. The wait before gives a late call the chance to show.
        QCOMPARE(handlers, 0);
    }

    // The erledigt flag belongs to its save: a partial scan afterwards stays "T", and the
    // first save's handler does not run again.
    void erledigtThenPartialScan()
    {
        const auto e = open(1001);
        QVERIFY(e);
        Model &m = *e->model;
        int calls = 0;
        QVERIFY(m.memDaPos->locate("dap_id", 10012));
        m.memDaPos->edit();
        m.memDaPos->field("dap_mengeks")->setAsFloat(1);
        // The first argument is the erledigt flag: with it a picked quantity of 1 is stored as
        // "J".
        m.PositionSpeichern(true, [&](bool) { ++calls; });
        QVERIFY(e->settle());
        QCOMPARE(calls, 1);
        QCOMPARE(stored("SELECT dap_fertig FROM dapos WHERE dap_id = 10012").toString(), QStringLiteral("J"));

        // This scan books 1.25 kg through the synchronous entry. A flag left over from the save
        // before would turn the "T" expected here into "J".
        const TPositionEingabeResult r = m.PositionLadeEingabe(ScanMehl, 0, Pos);
        QVERIFY(r.Finished);
        QVERIFY(e->settle());
        const auto row = server().query("SELECT dap_mengeks, dap_fertig FROM dapos WHERE dap_id = 10015");
        QCOMPARE(row.value(0), (QVariantList{1.25, "T"}));
        QCOMPARE(calls, 1);
    }

    // The synchronous entry by scan kind. A code that does not decode books nothing (a row
    // without EAN is not found by it).
    void syncEntry_data()
    {
        // "finished" and "error" give three outcomes: finished means that the entry needs nothing
        // more from the user, error means not found, and neither means that the row is in edit for
        // manual entry.
        QTest::addColumn<int>("dakId");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("subPos");
        QTest::addColumn<bool>("mhd");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("warning");
        const QString noSql;
        const QString pos10014 = QStringLiteral("SELECT dap_mengeks, dap_fertig FROM dapos WHERE dap_id = 10014");
        // COALESCE turns a missing date into "", so that one list of values can describe rows with
        // and without a date.
        const QString pos10015 =
            QStringLiteral("SELECT dap_mengeks, COALESCE(dap_mhdks, ''), dap_anzscann, dap_fertig FROM dapos "
                                                          "WHERE dap_id = 10015");
        QTest::newRow("undecodable: nothing booked")
            << 1001 << Pos << 0 << noSql << "xyz" << false << true << "Position xyz nicht gefunden" << false << false
            << "" << pos10014 << QVariantList{0.0, ""} << "W:Position xyz nicht gefunden";
        QTest::newRow("kind 2, 0 of 10: booked") << 1001 << Pos << 0 << noSql << "9002" << true << false << "" << false
                                                 << false << "DaPosUpdate" << pos10014 << QVariantList{10.0, "J"} << "";
        // The quantity is already 10 of 10, so another scan books nothing and leaves the row for
        // manual entry. The code stays empty because the prepared statement sets the quantity
        // alone.
        QTest::newRow("kind 2, 10 of 10: manual")
            << 1001 << Pos << 0 << "UPDATE dapos SET dap_mengeks = 10 WHERE dap_id = 10014" << "9002" << false << false
            << "" << false << false << "" << pos10014 << QVariantList{10.0, ""} << "";
        // 250630 in the code becomes 2025-06-30, the weight 1.25, and the scan counter goes from 0
        // to 1. The quantity is partial, hence "T".
        QTest::newRow("kind 1, weight and date") << 1001 << Pos << 0 << noSql << ScanMehl << true << false << "" << false
                                                 << true << "DaPosUpdate" << pos10015
                                                 << QVariantList{1.25, "2025-06-30", 1, "T"} << "";
        QTest::newRow("kind 1, date missing: manual")
            << 1001 << Pos << 0 << noSql << ScanMehlOhneMhd << false << false << "" << false << true << "" << pos10015
            << QVariantList{0.0, "", 0, ""} << "W:Bitte fehlende Daten manuell eingeben!";
        // A zero date is no best-before date: the weight alone books the scan.
        QTest::newRow("kind 1, zero best-before date: booked")
            << 1001 << Pos << 0 << "UPDATE dapos SET dap_mhd = '1899-12-30' WHERE dap_id = 10015" << ScanMehlOhneMhd
            << true << false << "" << false << false << "DaPosUpdate" << pos10015 << QVariantList{1.25, "", 1, "T"}
            << "";
        QTest::newRow("kind 1 by article number: manual") << 1001 << Pos << 0 << noSql << "5002" << false << false << ""
                                                          << false << true << "" << pos10015
                                                          << QVariantList{0.0, "", 0, ""} << "";
        // A position with sub-positions is not booked itself: IsSubPos is reported and no command
        // is sent.
        QTest::newRow("with sub-positions") << 1002 << Pos << 0 << noSql << "5001" << true << false << "" << true
                                            << false << "" << noSql << QVariantList{} << "";
        // The scan text is empty here, so the row made current beforehand, 100223, is the one
        // booked.
        QTest::newRow("sub-position kind \"2\"")
            << 1002 << Sub << 100223 << noSql << "" << true << false << "" << false << false << "DaPosSubUpdate"
            << "SELECT das_mengeks, das_fertig FROM dapossub WHERE das_id = 100223" << QVariantList{6.0, "J"} << "";
    }
    void syncEntry()
    {
        QFETCH(int, dakId);
        QFETCH(Kind, kind);
        QFETCH(int, current);
        QFETCH(QString, prepare);
        QFETCH(QString, filter);
        QFETCH(bool, finished);
        QFETCH(bool, error);
        QFETCH(QString, status);
        QFETCH(bool, subPos);
        QFETCH(bool, mhd);
        QFETCH(QString, command);
        QFETCH(QString, check);
        QFETCH(QVariantList, values);
        QFETCH(QString, warning);
        // Has to run before open(), because the model works on the rows loaded there and would not
        // see a later change.
        if (!prepare.isEmpty())
            server().query(prepare);
        const auto e = open(dakId);
        QVERIFY(e);
        Model &m = *e->model;
        Table *table = m.PosTable(kind);
        if (current > 0)
            QVERIFY(table->locate(Model::PosPrefix(kind) + "id", current));
        const TPositionEingabeResult r = m.PositionLadeEingabe(filter, 0, kind);
        QCOMPARE(r.Finished, finished);
        QCOMPARE(r.Error, error);
        QCOMPARE(r.Status, status);
        QCOMPARE(r.IsSubPos, subPos);
        QCOMPARE(r.HasMHD, mhd);
        // In each case the first event is "P:Disable", whether the entry then books, fails or
        // waits for the user.
        QCOMPARE(e->appl.seq.value(0), QStringLiteral("P:Disable"));
        if (!warning.isEmpty())
            QVERIFY(e->log().contains(warning));
        // Neither finished nor failed: the row was found but needs the user, so it must be in
        // edit.
        const bool manual = !finished && !error;
        QCOMPARE(table->state(), manual ? TableState::Edit : TableState::Browse);
        QVERIFY(e->settle());
        if (!check.isEmpty())
            QCOMPARE(server().query(check).value(0), values);
        // Counts the requests of all commands, so an unexpected load or a second save fails as
        // well.
        QCOMPARE(server().requests().size(), command.isEmpty() ? 0 : 1);
        if (!command.isEmpty())
            QCOMPARE(server().requests(command).size(), 1);
        // Closes the edit of the manual cases, for whichever kind it was opened.
        m.PositionAbbrechen();
        m.SubPositionAbbrechen();
        QCOMPARE(table->transactionLevel(), 0);
    }

    // A split is saved as a new position with its own id and GUID; a later edit of it leaves
    // the original alone. Sub-positions are not split.
    void split()
    {
        const auto e = open(1001);
        QVERIFY(e);
        Model &m = *e->model;
        QVERIFY(m.memDaPos->locate("dap_id", 10012));
        // Splits the current row, 10012. The copy is sent as an insert that names its origin in
        // dap_spid.
        m.PositionSplitten(Pos);
        QVERIFY(e->settle());
        QCOMPARE(m.memDaPos->tag(), 2);
        QCOMPARE(lastParam("DaPosInsert", "dap_spid"), QStringLiteral("10012"));
        QCOMPARE(lastParam("DaPosInsert", "dap_fertig"), QStringLiteral("C"));
        QCOMPARE(lastParam("DaPosInsert", "dap_sort"), QStringLiteral("3"));
        const auto copy = server().query("SELECT dap_id, dap_faguid FROM dapos WHERE dap_spid = 10012");
        QCOMPARE(copy.size(), 1);
        QCOMPARE(m.memDaPos->field("dap_id")->asInteger(), copy[0][0].toInt());
        QCOMPARE(m.memDaPos->field("dap_faguid")->asString(), copy[0][1].toString());
        // Were the GUID copied along, a later update of the copy could not be told from one of the
        // original.
        QVERIFY(copy[0][1].toString() != stored("SELECT dap_faguid FROM dapos WHERE dap_id = 10012").toString());
        QCOMPARE(m.memDaPos->transactionLevel(), 0);

        // The copy is the current row after the split, so this edit must reach the copy alone: 7
        // there and still 0 in 10012.
        m.memDaPos->edit();
        m.memDaPos->field("dap_mengeks")->setAsFloat(7);
        QCOMPARE(e->run([&](auto h) { m.PositionSpeichern(false, h); }), std::optional<bool>(true));
        QCOMPARE(server().query("SELECT dap_mengeks FROM dapos WHERE dap_id = ?", {copy[0][0]}).value(0),
                 QVariantList{7.0});
        QCOMPARE(stored("SELECT dap_mengeks FROM dapos WHERE dap_id = 10012").toDouble(), 0.0);

        server().clearRequests();
        const int subRows = m.memDaPosSub->recordCount();
        // Checked without waiting for the server: no row is added, no request is sent and no busy
        // phase starts.
        m.PositionSplitten(Sub);
        QCOMPARE(m.memDaPosSub->recordCount(), subRows);
        QVERIFY(server().requests().isEmpty());
        QCOMPARE(e->appl.busy, 0);
    }

    // Edit and cancel keep the transaction levels balanced; saving without an edit fails at
    // once; a post that changes nothing is answered inside the post and keeps the head's code.
    void editCancelAndUnchanged()
    {
        const auto e = open(1005);
        QVERIFY(e);
        Model &m = *e->model;
        std::optional<bool> saved;
        // No row is in edit, so the handler must have answered false by the time the call returns.
        m.PositionSpeichern(false, [&](bool ok) { saved = ok; });
        QCOMPARE(saved, std::optional<bool>(false));

        QVERIFY(m.memDaPos->locate("dap_id", 10053));
        // The edit opens one transaction level and raises "P:Enable"; the cancel takes back both,
        // the latter with "P:Reset".
        m.memDaPos->edit();
        QCOMPARE(m.memDaPos->field("dap_gewichtks")->asFloat(), 33.0);
        QCOMPARE(m.memDaPos->transactionLevel(), 1);
        m.PositionAbbrechen();
        QCOMPARE(m.memDaPos->transactionLevel(), 0);
        QVERIFY(m.memDaPosSub->locate("das_id", 100532));
        m.memDaPosSub->edit();
        // Clearing the sub-position entry has to end the edit in the same way as a cancel, which
        // gives the second pair of events checked below.
        m.SubPositionEingabeClear();
        QCOMPARE(m.memDaPosSub->state(), TableState::Browse);
        QCOMPARE(m.memDaPosSub->transactionLevel(), 0);
        QCOMPARE(e->appl.seq, (QStringList{"P:Enable", "P:Reset", "P:Enable", "P:Reset"}));

        e->appl.seq.clear();
        QVERIFY(m.memDaPos->locate("dap_id", 10052));
        m.memDaPos->edit();
        // The variable still holds the false of the first call and must be emptied, so that the
        // next check sees a new answer.
        saved.reset();
        // Nothing was changed since edit(). The save runs through its usual texts and events and
        // succeeds inside the call, yet sends no request.
        m.PositionSpeichern(false, [&](bool ok) { saved = ok; });
        QCOMPARE(saved, std::optional<bool>(true));
        QCOMPARE(e->appl.seq, (QStringList{"P:Enable", "I:Speichere Position...", "start",
                                          "I:Position mit Menge   40,000 gespeichert", "end", "P:Reset"}));
        QCOMPARE(m.memDaKopf->field("dak_fertig")->asString(), QStringLiteral("T"));
        QCOMPARE(m.memDaPos->transactionLevel(), 0);
        QVERIFY(server().requests().isEmpty());
    }

    // A sub-position save reports its code and never touches the head.
    void subPositionUpdate()
    {
        const auto e = open(1005);
        QVERIFY(e);
        Model &m = *e->model;
        // "X" marks the client's head row, so that any update of the head by the sub-position's
        // save would be visible.
        m.memDaKopf->edit();
        m.memDaKopf->field("dak_fertig")->setAsString("X");
        m.memDaKopf->post();
        QVERIFY(m.memDaPosSub->locate("das_id", 100532));
        std::optional<QString> outcome;
        // Saves the current sub-position with a picked quantity of 12 and records both flags: "1
        // 1" means saved and complete.
        m.PositionUpdateMengeKs(Sub, 12, false, [&](bool ok, bool fertig) {
            outcome = QStringLiteral("%1 %2").arg(int(ok)).arg(int(fertig));
        });
        QVERIFY(QTest::qWaitFor([&] { return outcome.has_value() && e->appl.busy == 0; }, 15000));
        QCOMPARE(*outcome, QStringLiteral("1 1"));
        QCOMPARE(server().query("SELECT das_mengeks, das_fertig FROM dapossub WHERE das_id = 100532").value(0),
                 (QVariantList{12.0, "J"}));
        // The marker is still there although the sub-position was completed, so the save has left
        // the head alone.
        QCOMPARE(m.memDaKopf->field("dak_fertig")->asString(), QStringLiteral("X"));
        QCOMPARE(m.memDaPosSub->transactionLevel(), 0);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc file has to be
// included here, after the class; without it the meta-object code would be missing at link time.
VAQ_TEST_MAIN(TestModelBelegeEingabe)
#include "tst_modelbelegeeingabe.moc"
