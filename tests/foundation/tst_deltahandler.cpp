#include "VaqTestMain.h"
#include "ReportSpy.h"
#include "VaqTestServer.h"

#include "lib/TestRowCommands.h"

#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerAuth.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "delta/TvaqXmlDeltaHandlerBase.h"
#include "table/Table.h"

#include <QSet>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

using CmdParams = TvaqAppServerFunctions::TvaqAppServerCmdParams;
using CmdResult = TvaqAppServerFunctions::TvaqAppServerCmdResult;
using Params = QList<QPair<QString, QString>>;

namespace {

const int kUserId = 11;
const QString kMandant = QStringLiteral("01");
const QString kApp = QStringLiteral("vaqTarn");
const QString kUpdate = QStringLiteral("TestRowUpdate");
const QString kInsert = QStringLiteral("TestRowInsert");
const QString kDelete = QStringLiteral("TestRowDelete");

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

std::unique_ptr<Table> makeTable()
{
    auto t = std::make_unique<Table>();
    t->addField(QStringLiteral("tr_id"), FieldType::Integer);
    t->addField(QStringLiteral("tr_name"), FieldType::String, 40);
    t->addField(QStringLiteral("tr_menge"), FieldType::Float);
    t->addField(QStringLiteral("tr_datum"), FieldType::DateTime);
    t->addField(QStringLiteral("tr_aktiv"), FieldType::Boolean);
    t->open();
    t->setChangeLogEnabled(true);
    return t;
}

void appendRow(Table &t, const QVariant &id, const QString &name, double menge, bool aktiv)
{
    t.append();
    t.field(QStringLiteral("tr_id"))->setValue(id);
    t.field(QStringLiteral("tr_name"))->setValue(name);
    t.field(QStringLiteral("tr_menge"))->setValue(menge);
    t.field(QStringLiteral("tr_aktiv"))->setValue(aktiv);
    t.post();
}

void setMenge(Table &t, int id, double menge)
{
    QVERIFY(t.locate(QStringLiteral("tr_id"), id));
    t.edit();
    t.field(QStringLiteral("tr_menge"))->setValue(menge);
    t.post();
}

struct Report
{
    int count = 0;
    bool success = false;
    bool mainThread = false;
    qint64 atMs = 0;
};

} // namespace

class TestDeltaHandler : public QObject
{
    Q_OBJECT

    std::unique_ptr<vaqtest::TestServerFixture> m_fixture;
    std::atomic<int> m_callbackOffThread{0};

    TestAppServer &server() { return m_fixture->server(); }

    void registerRowCommands()
    {
        for (const CommandSpec &spec : TestRowCommands::commands())
            server().addCommand(spec);
    }

    // Rows with the ids [first, first + count) on the server and, unchanged, in the table.
    void seed(Table &t, int first, int count)
    {
        for (int id = first; id < first + count; ++id) {
            server().query(QStringLiteral("INSERT OR REPLACE INTO testrow (tr_id, tr_name, tr_menge, tr_aktiv) "
                                          "VALUES (?, ?, 1, 1)"),
                           {id, QStringLiteral("Zeile %1").arg(id)});
            appendRow(t, id, QStringLiteral("Zeile %1").arg(id), 1, true);
        }
        t.checkPoint();
    }

    double serverMenge(int id)
    {
        const auto rows = server().query(QStringLiteral("SELECT tr_menge FROM testrow WHERE tr_id = ?"), {id});
        return rows.isEmpty() ? -1 : rows.first().value(0).toDouble();
    }

    // A handler configured as the models do: user token made by the callback, all fields posted.
    std::unique_ptr<TvaqXmlDeltaHandlerBase> makeHandler(Table &t, bool withInsert = true, bool withDelete = true)
    {
        auto h = std::make_unique<TvaqXmlDeltaHandlerBase>();
        h->SetXmlCmdNameInsert(withInsert ? kInsert : QString());
        h->SetXmlCmdNameModify(kUpdate);
        h->SetXmlCmdNameDelete(withDelete ? kDelete : QString());
        const QString host = m_fixture->url().toString();
        h->SetGetDefaultCmdParamsCallBack([this, host](CmdParams &p) {
            if (!onMainThread())
                ++m_callbackOffThread;
            p.InitVaqUserMode();
            p.Host = host;
            p.Token = TvaqAppServerAuth::MakeVaqUserToken(kUserId, kMandant, kApp);
        });
        h->SetDataSet(&t);
        return h;
    }

    static std::shared_ptr<Report> resolveBatch(TvaqXmlDeltaHandlerBase &h, bool *reportedBeforeReturn = nullptr)
    {
        auto report = std::make_shared<Report>();
        h.ResolveAsync([report](bool success) {
            ++report->count;
            report->success = success;
            report->mainThread = onMainThread();
            report->atMs = QDateTime::currentMSecsSinceEpoch();
        });
        if (reportedBeforeReturn)
            *reportedBeforeReturn = report->count > 0;
        return report;
    }

    static Params paramsOf(const LoggedRequest &r) { return r.params.list; }

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture = std::make_unique<vaqtest::TestServerFixture>();
        QVERIFY2(m_fixture->start(), qPrintable(server().errorString()));
        AppServerTransport::setCaFile(server().certificatePath());
        registerRowCommands();
        server().query(TestRowCommands::createTableSql());
    }

    void cleanupTestCase()
    {
        TvaqAppServerFunctions::Finalize();
        AppServerTransport::setCaFile(QString());
        m_fixture.reset();
    }

    void init()
    {
        server().clearRequests();
        server().clearFaults();
        server().setClockOffset(0);
        registerRowCommands();
        m_callbackOffThread = 0;
    }

    void cleanup() { TvaqAppServerAuth::SetClock({}); }

    // One posted row saved with answers on the main thread: the command per kind, the fields
    // in field order in their wire forms (NULL as empty text), extras only after a modify's fields.
    void singleSave_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changedOnly");
        QTest::addColumn<QString>("command");
        QTest::addColumn<Params>("params");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("errorCode");

        const Params inserted{{"tr_id", ""}, {"tr_name", "Neu"}, {"tr_menge", "2.5"}, {"tr_datum", ""},
                              {"tr_aktiv", "True"}};
        QTest::newRow("insert") << "insert" << false << kInsert << inserted << int(rmInsert) << QString();
        QTest::newRow("insert, changed values and fixed fields")
            << "insert" << true << kInsert
            << Params{{"tr_id", ""}, {"tr_name", "Neu"}, {"tr_menge", "2.5"}, {"tr_aktiv", "True"}} << int(rmInsert)
            << QString();
        QTest::newRow("modify with extra parameters")
            << "modify" << false << kUpdate
            << Params{{"tr_id", "101"}, {"tr_name", "Zeile 101"}, {"tr_menge", "7.25"}, {"tr_datum", ""},
                      {"tr_aktiv", "True"}, {"Mode", "Update"}, {"Bestellt", "12.5"}}
            << int(rmModify) << QString();
        QTest::newRow("modify of a row the server lacks")
            << "unknown" << false << kUpdate
            << Params{{"tr_id", "199"}, {"tr_name", "Zeile 101"}, {"tr_menge", "7.25"}, {"tr_datum", ""},
                      {"tr_aktiv", "True"}, {"Mode", "Update"}, {"Bestellt", "12.5"}}
            << int(rmModify) << ServerError::BadParameter;
    }

    void singleSave()
    {
        QFETCH(QString, change);
        QFETCH(bool, changedOnly);
        QFETCH(QString, command);
        QFETCH(Params, params);
        QFETCH(int, mode);
        QFETCH(QString, errorCode);

        auto t = makeTable();
        seed(*t, 101, 1);
        auto h = makeHandler(*t);
        if (changedOnly) {
            h->SetPostOnlyChangedValue(true);
            h->AddFixedResolveFields(QStringLiteral("TR_ID"));
        }
        h->XmlZusatzParams().Add(QStringLiteral("Mode"), "Update");
        h->XmlZusatzParams().Add(QStringLiteral("Bestellt"), 12.5);

        if (change == u"insert") {
            appendRow(*t, QVariant(), QStringLiteral("Neu"), 2.5, true);
        } else {
            setMenge(*t, 101, 7.25);
            if (change == u"unknown") {
                t->edit();
                t->field(QStringLiteral("tr_id"))->setValue(199);
                t->post();
            }
        }

        std::optional<CmdResult> result;
        TvaqResolveMode reportedMode = rmUnmodified;
        bool mainThread = false;
        h->ResolveAsyncSingle([&](const CmdResult &r, TvaqResolveMode m) {
            result = r;
            reportedMode = m;
            mainThread = onMainThread();
        });
        QVERIFY(!result); // the answer comes later
        QVERIFY(h->IsResolving());
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 15000));
        QVERIFY(mainThread);
        QVERIFY(!h->IsResolving());
        QCOMPARE(int(reportedMode), mode);
        QCOMPARE(result->FErrorCode, errorCode);
        QCOMPARE(result->FSuccess, errorCode.isEmpty());

        const QList<LoggedRequest> log = server().requests();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().command, command);
        QCOMPARE(paramsOf(log.first()), params);
        QVERIFY(log.first().tokenValid);
        if (change == u"insert") {
            const int newId = result->FContentParamList.ValueAsInteger(QStringLiteral("tr_id"));
            QVERIFY(newId > 0);
            const auto rows =
                server().query(QStringLiteral("SELECT tr_name, tr_menge, tr_aktiv, tr_datum FROM testrow WHERE tr_id = ?"),
                               {newId});
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value(0).toString(), QStringLiteral("Neu"));
            QCOMPARE(rows.first().value(1).toDouble(), 2.5);
            QCOMPARE(rows.first().value(2).toInt(), 1);
            QVERIFY(rows.first().value(3).isNull());
        } else if (errorCode.isEmpty()) {
            QCOMPARE(serverMenge(101), 7.25);
        }
        // The handler sets no checkpoint; the caller does.
        QCOMPARE(t->changeCount(), 1);
    }

    // Several pending rows in one single-mode save: a failed answer is reported even when a
    // successful one arrives after it.
    void singleSaveOfSeveralRowsKeepsFailure()
    {
        auto t = makeTable();
        seed(*t, 120, 2);
        auto h = makeHandler(*t);
        setMenge(*t, 120, 5);
        setMenge(*t, 121, 6);
        ServerFault failFirst;
        failFirst.kind = ServerFault::Kind::ErrorEnvelope;
        failFirst.command = kUpdate;
        failFirst.times = 1;
        server().addFault(failFirst);
        ServerFault delay;
        delay.command = kUpdate;
        delay.delayMs = 200;
        server().addFault(delay);

        std::optional<CmdResult> result;
        TvaqResolveMode mode = rmUnmodified;
        h->ResolveAsyncSingle([&](const CmdResult &r, TvaqResolveMode m) {
            result = r;
            mode = m;
        });
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 15000));
        QCOMPARE(server().requests(kUpdate).size(), 2);
        QVERIFY(!result->FSuccess);
        QCOMPARE(result->FErrorCode, QStringLiteral("X99"));
        QCOMPARE(mode, rmModify);
    }

    void noChanges()
    {
        auto t = makeTable();
        seed(*t, 150, 2);
        auto h = makeHandler(*t);

        std::optional<CmdResult> single;
        TvaqResolveMode mode = rmInsert;
        h->ResolveAsyncSingle([&](const CmdResult &r, TvaqResolveMode m) {
            single = r;
            mode = m;
        });
        QVERIFY(single.has_value()); // at once
        QVERIFY(single->FSuccess);
        QCOMPARE(mode, rmUnmodified);

        bool early = true;
        auto report = resolveBatch(*h, &early);
        QVERIFY(!early);
        QVERIFY(QTest::qWaitFor([&] { return report->count > 0; }, 5000));
        QVERIFY(report->success);
        QVERIFY(report->mainThread);
        QVERIFY(server().requests().isEmpty());
    }

    // A batch handler that throws, whether it reports from a queued call or from an answer: it
    // runs once, the reporter hears of it once, and the handler is free for the next resolve.
    void throwingBatchHandlerIsReported_data()
    {
        QTest::addColumn<bool>("withChange");
        QTest::newRow("nothing to send") << false;
        QTest::newRow("one modified row") << true;
    }
    void throwingBatchHandlerIsReported()
    {
        QFETCH(bool, withChange);
        vaqtest::ReportSpy spy;
        auto t = makeTable();
        seed(*t, 160, 2);
        auto h = makeHandler(*t);
        if (withChange)
            setMenge(*t, 161, 4);
        int calls = 0;
        h->ResolveAsync([&calls](bool) {
            ++calls;
            throw std::runtime_error("Handler kaputt");
        });
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(calls, 1);
        QCOMPARE(spy.lastMessage(), QStringLiteral("Handler kaputt"));
        QVERIFY(!h->IsResolving());
        QCOMPARE(server().requests(kUpdate).size(), withChange ? 1 : 0);
    }

    // Ten modified rows, answers delayed: never more than 3 requests open at the server, one
    // report on the main thread after the last answer, false when any answer failed.
    void batch_data()
    {
        QTest::addColumn<int>("unknownRow"); // index of a row the server lacks; -1: none
        QTest::newRow("all succeed") << -1;
        QTest::newRow("first fails") << 0;
        QTest::newRow("fifth fails") << 4;
        QTest::newRow("last fails") << 9;
    }

    void batch()
    {
        QFETCH(int, unknownRow);
        const int delayMs = 150;
        auto t = makeTable();
        seed(*t, 200, 10);
        auto h = makeHandler(*t);
        for (int i = 0; i < 10; ++i)
            setMenge(*t, 200 + i, 10 + i);
        if (unknownRow >= 0) {
            server().query(QStringLiteral("DELETE FROM testrow WHERE tr_id = ?"), {200 + unknownRow});
        }
        // The first three answers wait long enough for all three requests to be open at once.
        ServerFault firstRound;
        firstRound.command = kUpdate;
        firstRound.delayMs = 600;
        firstRound.times = 3;
        server().addFault(firstRound);
        ServerFault delay;
        delay.command = kUpdate;
        delay.delayMs = delayMs;
        server().addFault(delay);

        bool early = true;
        auto report = resolveBatch(*h, &early);
        QVERIFY(!early);
        QVERIFY(h->IsResolving());
        QVERIFY(QTest::qWaitFor([&] { return report->count > 0; }, 20000));
        QTest::qWait(2 * delayMs); // no second report
        QCOMPARE(report->count, 1);
        QCOMPARE(report->success, unknownRow < 0);
        QVERIFY(report->mainThread);
        QVERIFY(!h->IsResolving());

        const QList<LoggedRequest> log = server().requests(kUpdate);
        QCOMPARE(log.size(), 10);
        int maxOpen = 0;
        QSet<int> ids;
        for (const LoggedRequest &r : log) {
            maxOpen = qMax(maxOpen, r.openAtArrival + 1);
            const int id = r.params.integer(QStringLiteral("tr_id"));
            ids.insert(id);
            QCOMPARE(r.errorCode.isEmpty(), id != 200 + unknownRow);
        }
        QCOMPARE(ids.size(), 10);
        QCOMPARE(maxOpen, TvaqXmlDeltaHandlerBase::MaxRequestsInFlight);
        // Every answer was awaited: the last one left the server delayMs after it arrived.
        QVERIFY2(report->atMs >= log.last().receivedMs + delayMs,
                 qPrintable(QStringLiteral("reported %1 ms after the last request arrived")
                                .arg(report->atMs - log.last().receivedMs)));
        for (int i = 0; i < 10; ++i) {
            if (i != unknownRow)
                QCOMPARE(serverMenge(200 + i), double(10 + i));
        }
        QCOMPARE(t->changeCount(), 10); // no checkpoint
    }

    // A kind without a command name is not sent; only the synchronous resolve counts it a failure.
    void skippedKind_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("success");
        QTest::newRow("batch") << "batch" << true;
        QTest::newRow("single") << "single" << true;
        QTest::newRow("synchronous") << "sync" << false;
    }

    void skippedKind()
    {
        QFETCH(QString, how);
        QFETCH(bool, success);
        auto t = makeTable();
        seed(*t, 300, 3);
        auto h = makeHandler(*t, false, false);
        QVERIFY(t->locate(QStringLiteral("tr_id"), 300));
        t->deleteRecord();
        appendRow(*t, 399, QStringLiteral("Neu"), 1, false);
        setMenge(*t, 302, 4.5);

        bool ok = false;
        if (how == u"batch") {
            auto report = resolveBatch(*h);
            QVERIFY(QTest::qWaitFor([&] { return report->count > 0; }, 15000));
            ok = report->success;
        } else if (how == u"single") {
            std::optional<CmdResult> result;
            h->ResolveAsyncSingle([&](const CmdResult &r, TvaqResolveMode) { result = r; });
            QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 15000));
            ok = result->FSuccess;
        } else {
            h->Resolve();
            ok = h->LastCmdResult().FSuccess;
            QCOMPARE(h->LastCmdResult().FErrorCode, QStringLiteral("???"));
        }
        QCOMPARE(ok, success);
        const QList<LoggedRequest> log = server().requests();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.first().command, kUpdate);
        QCOMPARE(serverMenge(302), 4.5);
        QCOMPARE(serverMenge(300), 1.0); // the deleted row is still there
    }

    // A batch that lasts longer than a token's lifetime: the clocks of client and server jump by
    // 400 s while the first three answers are delayed. Tokens made when the rows were queued
    // would have expired; every later request carries a token made when it was sent.
    void slowBatchFreshTokens()
    {
        const qint64 jump = 400;
        auto clientOffset = std::make_shared<std::atomic<qint64>>(0);
        TvaqAppServerAuth::SetClock([clientOffset] { return QDateTime::currentSecsSinceEpoch() + clientOffset->load(); });

        auto t = makeTable();
        seed(*t, 400, 10);
        auto h = makeHandler(*t);
        for (int i = 0; i < 10; ++i)
            setMenge(*t, 400 + i, 20 + i);

        // The third update request moves both clocks before any answer has left the server.
        const CommandHandler update = TestRowCommands::commands().at(1).handler;
        auto calls = std::make_shared<std::atomic<int>>(0);
        TestAppServer *srv = &server();
        server().addCommand({kUpdate, CommandAccess::User, [=](CommandContext &ctx) {
                                 if (++*calls == 3) {
                                     clientOffset->store(jump);
                                     srv->setClockOffset(jump);
                                 }
                                 return update(ctx);
                             }});
        ServerFault delay;
        delay.command = kUpdate;
        delay.delayMs = 1000;
        delay.times = 3;
        server().addFault(delay);

        const qint64 queuedAt = QDateTime::currentSecsSinceEpoch();
        auto report = resolveBatch(*h);
        QVERIFY(QTest::qWaitFor([&] { return report->count > 0; }, 20000));
        QVERIFY(report->success);
        QCOMPARE(m_callbackOffThread.load(), 0);

        const QList<LoggedRequest> log = server().requests(kUpdate);
        QCOMPARE(log.size(), 10);
        for (int i = 0; i < log.size(); ++i) {
            const LoggedRequest &r = log.at(i);
            QVERIFY2(r.tokenValid, qPrintable(r.tokenInfo));
            QCOMPARE(r.userId, kUserId);
            QCOMPARE(r.mandant, kMandant);
            QCOMPARE(r.appName, kApp);
            if (i >= 3) {
                QVERIFY(r.time.toSecsSinceEpoch() >= queuedAt + jump);
                QVERIFY(r.tokenIssuedAt >= queuedAt + jump);
                QVERIFY(r.tokenIssuedAt + TvaqAppServerAuth::TokenLifetime > r.time.toSecsSinceEpoch());
            }
        }
        QVERIFY(log.last().time.toSecsSinceEpoch() - queuedAt > TvaqAppServerAuth::TokenLifetime);
    }

    // While a batch runs, every further resolve of the handler is refused at once and sends nothing.
    void secondResolveRefused()
    {
        auto t = makeTable();
        seed(*t, 500, 4);
        auto h = makeHandler(*t);
        for (int i = 0; i < 4; ++i)
            setMenge(*t, 500 + i, 3);
        ServerFault delay;
        delay.command = kUpdate;
        delay.delayMs = 200;
        server().addFault(delay);

        auto first = resolveBatch(*h);
        QVERIFY(h->IsResolving());

        bool early = false;
        auto second = resolveBatch(*h, &early);
        QVERIFY(early);
        QCOMPARE(second->success, false);

        std::optional<CmdResult> single;
        TvaqResolveMode mode = rmInsert;
        h->ResolveAsyncSingle([&](const CmdResult &r, TvaqResolveMode m) {
            single = r;
            mode = m;
        });
        QVERIFY(single.has_value());
        QVERIFY(!single->FSuccess);
        QCOMPARE(single->FErrorCode, QStringLiteral("???"));
        QCOMPARE(mode, rmUnmodified);

        h->Resolve();
        QVERIFY(!h->LastCmdResult().FSuccess);

        QVERIFY(QTest::qWaitFor([&] { return first->count > 0; }, 15000));
        QCOMPARE(first->count, 1);
        QVERIFY(first->success);
        QCOMPARE(second->count, 1);
        QCOMPARE(server().requests().size(), 4);
    }

    // A handler freed while its batch runs: the remaining answers are dropped, nothing is reported.
    void handlerFreedWhileResolving()
    {
        auto t = makeTable();
        seed(*t, 600, 5);
        auto h = makeHandler(*t);
        for (int i = 0; i < 5; ++i)
            setMenge(*t, 600 + i, 3);
        ServerFault delay;
        delay.command = kUpdate;
        delay.delayMs = 150;
        server().addFault(delay);

        auto report = resolveBatch(*h);
        h.reset();
        QVERIFY(!t->deltaHandler());
        QVERIFY(QTest::qWaitFor([&] { return server().requests().size() == 3; }, 5000));
        QTest::qWait(500);
        QCOMPARE(report->count, 0);
        QCOMPARE(server().requests().size(), 3);
    }
};

VAQ_TEST_MAIN(TestDeltaHandler)
#include "tst_deltahandler.moc"
