#include "VaqTestMain.h"

#include "LocalHttpServer.h"
#include "ReportSpy.h"
#include "appserver/AppServerTransport.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <memory>

using vaqtest::LocalHttpServer;

namespace {

// What one asynchronous completion saw.
struct Outcome
{
    std::atomic<int> calls{0};
    std::atomic<bool> startReturned{false};
    std::atomic<bool> calledBeforeReturn{false};
    std::atomic<int> inUseAtCall{-1};
    QThread *thread = nullptr;
    HttpResponse response;
};

HttpRequest post(const QString &url, const QByteArray &body = "x")
{
    HttpRequest request;
    request.url = QUrl(url);
    request.contentType = "text/plain";
    request.body = body;
    return request;
}

// A command that changes nothing.
HttpRequest read(const QString &url, const QByteArray &body = "x")
{
    HttpRequest request = post(url, body);
    request.changesNothing = true;
    return request;
}

// Starts a request; the outcome fills in on the chosen thread.
std::shared_ptr<Outcome> startRequest(const HttpRequest &request, bool onMainThread)
{
    auto outcome = std::make_shared<Outcome>();
    AppServerTransport::start(
        request,
        [outcome](const HttpResponse &response) {
            if (!outcome->startReturned)
                outcome->calledBeforeReturn = true;
            outcome->inUseAtCall = AppServerTransport::instances().inUseCount();
            outcome->thread = QThread::currentThread();
            outcome->response = response;
            ++outcome->calls;
        },
        onMainThread);
    outcome->startReturned = true;
    return outcome;
}

HttpResponse run(const HttpRequest &request, bool synchronous)
{
    if (synchronous)
        return AppServerTransport::execute(request);
    auto outcome = startRequest(request, true);
    if (!QTest::qWaitFor([&] { return outcome->calls > 0; }, 20000))
        qWarning("no completion");
    return outcome->response;
}

} // namespace

class TestHttpTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!LocalHttpServer::certificateFile().isEmpty(), "openssl is needed for the TLS fixture");
        AppServerTransport::setCaFile(LocalHttpServer::certificateFile());
    }
    void cleanup()
    {
        AppServerTransport::setDefaultTimeout(AppServerTransport::DefaultTimeoutMs);
        AppServerTransport::setCaFile(LocalHttpServer::certificateFile());
    }
    void cleanupTestCase() { AppServerTransport::shutdown(); }

    void headersAndBodyBytes_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("synchronous") << true;
        QTest::newRow("asynchronous") << false;
    }
    void headersAndBodyBytes()
    {
        QFETCH(bool, synchronous);
        LocalHttpServer server;
        server.setHandler([](const LocalHttpServer::Request &) {
            return LocalHttpServer::Reply{200, "OK", {}, QString::fromUtf8("Antwort äß€").toUtf8()};
        });
        HttpRequest request = post(server.url() + QStringLiteral("/sub/res"),
                                   QString::fromUtf8("<a>Grüße €</a>").toUtf8());
        request.headers = {{"vaqUserAgent", "PELMO"}, {"Authorization", "Bearer abc.def"}};
        request.contentType = "application/xml";

        const HttpResponse response = run(request, synchronous);
        QCOMPARE(response.status, 200);
        QCOMPARE(QString::fromUtf8(response.body), QString::fromUtf8("Antwort äß€"));
        QCOMPARE(server.requests().size(), 1);
        const LocalHttpServer::Request seen = server.requests().first();
        QCOMPARE(seen.method, QByteArray("POST"));
        QCOMPARE(seen.path, QByteArray("/sub/res"));
        QCOMPARE(seen.body, QString::fromUtf8("<a>Grüße €</a>").toUtf8());
        QCOMPARE(seen.header("vaqUserAgent"), QByteArray("PELMO"));
        QCOMPARE(seen.header("Authorization"), QByteArray("Bearer abc.def"));
        QCOMPARE(seen.header("Content-Type"), QByteArray("application/xml"));
    }

    void compressedAnswerIsInflated()
    {
        LocalHttpServer server;
        const QByteArray text(5000, 'a');
        server.setHandler([text](const LocalHttpServer::Request &) {
            return LocalHttpServer::Reply{200, "OK", {{"Content-Encoding", "deflate"}}, qCompress(text).mid(4)};
        });
        const HttpResponse response = AppServerTransport::execute(post(server.url()));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, text);
    }

    void redirects_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<bool>("follow");
        QTest::addColumn<bool>("otherHost"); // the Location names another server
        QTest::addColumn<int>("status");     // 0: no HTTP answer
        QTest::addColumn<QByteArray>("lastPath");
        QTest::newRow("not followed, synchronous") << true << false << false << 302 << QByteArray("/start");
        QTest::newRow("not followed, asynchronous") << false << false << false << 302 << QByteArray("/start");
        QTest::newRow("followed when allowed") << true << true << false << 200 << QByteArray("/moved");
        // The token goes along with a followed redirect: never to another host.
        QTest::newRow("another host, synchronous") << true << true << true << 0 << QByteArray("/start");
        QTest::newRow("another host, asynchronous") << false << true << true << 0 << QByteArray("/start");
    }
    void redirects()
    {
        QFETCH(bool, synchronous);
        QFETCH(bool, follow);
        QFETCH(bool, otherHost);
        LocalHttpServer other;
        LocalHttpServer server;
        const QByteArray elsewhere = QStringLiteral("https://localhost:%1/moved").arg(other.port()).toUtf8();
        server.setHandler([otherHost, elsewhere](const LocalHttpServer::Request &request) {
            if (request.path == "/moved")
                return LocalHttpServer::Reply{200, "OK", {}, "here"};
            return LocalHttpServer::Reply{302, "Found", {{"Location", otherHost ? elsewhere : "/moved"}}, {}};
        });
        HttpRequest request = post(server.url() + QStringLiteral("/start"));
        request.method = "GET";
        request.headers = {{"Authorization", "Bearer geheim"}};
        request.followRedirects = follow;
        const HttpResponse response = run(request, synchronous);
        QTEST(response.status, "status");
        QTEST(server.requests().last().path, "lastPath");
        QCOMPARE(other.requests().size(), 0);
    }

    // The read time-out counts from the last bytes that moved: an answer that trickles in for
    // longer than the time-out arrives whole.
    void tricklingAnswerIsNotTimedOut_data() { headersAndBodyBytes_data(); }
    void tricklingAnswerIsNotTimedOut()
    {
        QFETCH(bool, synchronous);
        LocalHttpServer server;
        const QByteArray body(8000, 'x');
        server.setHandler([body](const LocalHttpServer::Request &) {
            LocalHttpServer::Reply reply;
            reply.body = body;
            reply.trickleMs = 150;
            return reply;
        });
        HttpRequest request = post(server.url());
        request.timeoutMs = 400;
        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = run(request, synchronous);
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body, body);
        QVERIFY(clock.elapsed() >= 1000);
    }

    void stalledServerIsBounded_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<bool>("givenTimeout");
        QTest::newRow("given, synchronous") << true << true;
        QTest::newRow("given, asynchronous") << false << true;
        QTest::newRow("default, synchronous") << true << false;
        QTest::newRow("default, asynchronous") << false << false;
    }
    void stalledServerIsBounded()
    {
        QFETCH(bool, synchronous);
        QFETCH(bool, givenTimeout);
        LocalHttpServer server;
        server.setHandler([](const LocalHttpServer::Request &) {
            LocalHttpServer::Reply reply;
            reply.stall = true;
            return reply;
        });
        HttpRequest request = post(server.url());
        if (givenTimeout)
            request.timeoutMs = 400;
        else
            AppServerTransport::setDefaultTimeout(400);
        QElapsedTimer clock;
        clock.start();
        const HttpResponse response = run(request, synchronous);
        QVERIFY(!response.hasStatus());
        QVERIFY2(response.errorText.contains(QStringLiteral("Zeitüberschreitung")), qPrintable(response.errorText));
        QVERIFY(response.outcomeUnknown);  // the server had the request
        QCOMPARE(server.requests().size(), 1);
        QVERIFY(clock.elapsed() >= 350);
        QVERIFY(clock.elapsed() < 10000);
    }

    void defaultTimeoutIsThirtySeconds() { QCOMPARE(AppServerTransport::DefaultTimeoutMs, 30000); }

    void refusedConnection_data() { headersAndBodyBytes_data(); }
    void refusedConnection()
    {
        QFETCH(bool, synchronous);
        const HttpResponse response =
            run(post(QStringLiteral("https://127.0.0.1:%1").arg(LocalHttpServer::closedPort())), synchronous);
        QVERIFY(!response.hasStatus());
        QVERIFY2(response.errorText.contains(QStringLiteral("refused"), Qt::CaseInsensitive),
                 qPrintable(response.errorText));
        QVERIFY(!response.outcomeUnknown);  // nothing was sent
    }

    // A connection that closes after the server read the request: Qt would send the request
    // again on its own; it must arrive once and be reported as of unknown outcome.
    void droppedAfterRequestArrivesOnce_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<bool>("tls");
        QTest::newRow("sync, https") << true << true;
        QTest::newRow("async, https") << false << true;
        QTest::newRow("sync, http") << true << false;
        QTest::newRow("async, http") << false << false;
    }
    void droppedAfterRequestArrivesOnce()
    {
        QFETCH(bool, synchronous);
        QFETCH(bool, tls);
        LocalHttpServer server(tls);
        server.setHandler([](const LocalHttpServer::Request &) {
            LocalHttpServer::Reply reply;
            reply.drop = true;
            return reply;
        });
        const HttpResponse response = run(post(server.url(), "<Cmd>MakeArtikelUmbuchung</Cmd>"), synchronous);
        QTest::qWait(300);  // room for a resend to arrive
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().body, QByteArray("<Cmd>MakeArtikelUmbuchung</Cmd>"));
        QVERIFY(!response.hasStatus());
        QVERIFY(response.outcomeUnknown);
        QVERIFY2(response.errorText.startsWith(QStringLiteral("Verbindung")), qPrintable(response.errorText));
    }

    // Reads share one kept-alive connection.
    void readsKeepTheirConnection_data() { droppedAfterRequestArrivesOnce_data(); }
    void readsKeepTheirConnection()
    {
        QFETCH(bool, synchronous);
        QFETCH(bool, tls);
        LocalHttpServer server(tls);
        for (int i = 0; i < 10; ++i)
            QCOMPARE(run(read(server.url(), QByteArray::number(i)), synchronous).status, 200);
        QCOMPARE(server.requests().size(), 10);
        QCOMPARE(server.connectionCount(), 1);
    }

    // Each change opens a connection of its own and leaves none behind, whether reads or
    // other changes come before it; the reads keep theirs throughout.
    void eachChangeHasItsOwnConnection_data() { droppedAfterRequestArrivesOnce_data(); }
    void eachChangeHasItsOwnConnection()
    {
        QFETCH(bool, synchronous);
        QFETCH(bool, tls);
        LocalHttpServer server(tls);
        server.setHandler([](const LocalHttpServer::Request &) {
            return LocalHttpServer::Reply{200, "OK", {{"Connection", "keep-alive"}}, "ok"};
        });
        const QList<bool> changes{false, true, true, false, true, false, false, true};
        int opened = 0;
        for (const bool change : changes) {
            const HttpResponse response = run(change ? post(server.url()) : read(server.url()), synchronous);
            QCOMPARE(response.status, 200);
            opened += change || opened == 0 ? 1 : 0;
            QCOMPARE(server.connectionCount(), opened);
        }
        QCOMPARE(server.requests().size(), changes.size());
        QCOMPARE(opened, 5);
    }

    // The server closes the idle connection of the reads: the next read succeeds without a
    // message, and a change after it arrives once and succeeds.
    void idleConnectionClosedByTheServer_data() { droppedAfterRequestArrivesOnce_data(); }
    void idleConnectionClosedByTheServer()
    {
        QFETCH(bool, synchronous);
        QFETCH(bool, tls);
        LocalHttpServer server(tls);
        std::atomic<int> served{0};
        server.setHandler([&served](const LocalHttpServer::Request &) {
            LocalHttpServer::Reply reply;
            reply.headers = {{"Connection", "keep-alive"}};
            reply.body = "ok";
            // The first connection is closed by the server a moment after its answer.
            reply.closeAfterMs = served++ == 0 ? 50 : -1;
            return reply;
        });
        QCOMPARE(run(read(server.url()), synchronous).status, 200);
        QTest::qWait(150);
        const HttpResponse second = run(read(server.url(), "second"), synchronous);
        QCOMPARE(second.status, 200);
        QVERIFY(second.errorText.isEmpty());
        const HttpResponse change = run(post(server.url(), "change"), synchronous);
        QCOMPARE(change.status, 200);
        QVERIFY(!change.outcomeUnknown);
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.requests().last().body, QByteArray("change"));
        QCOMPARE(server.connectionCount(), 3);
    }

    // A change never travels on the reads' kept-alive connection: its own connection is closed
    // after it, and the reads' connection stays open and carries the next read.
    void changeLeavesTheReadsConnectionAlone_data() { droppedAfterRequestArrivesOnce_data(); }
    void changeLeavesTheReadsConnectionAlone()
    {
        QFETCH(bool, synchronous);
        QFETCH(bool, tls);
        LocalHttpServer server(tls);
        server.setHandler([](const LocalHttpServer::Request &) {
            return LocalHttpServer::Reply{200, "OK", {{"Connection", "keep-alive"}}, "ok"};
        });
        QCOMPARE(run(read(server.url(), "read"), synchronous).status, 200);
        QCOMPARE(run(post(server.url(), "change"), synchronous).status, 200);
        const QList<LocalHttpServer::Request> sent = server.requests();
        QCOMPARE(sent.size(), 2);
        const int reads = sent[0].connection;
        const int change = sent[1].connection;
        QVERIFY(change != reads);
        QVERIFY(QTest::qWaitFor([&] { return !server.connectionOpen(change); }, 3000));
        QVERIFY(server.connectionOpen(reads));
        QCOMPARE(run(read(server.url(), "read again"), synchronous).status, 200);
        QCOMPARE(server.requests().last().connection, reads);
    }

    // A read written to a kept-alive connection that the server closes without an answer (it
    // went away as the request left) is sent again on a new connection and succeeds. (A change
    // never uses a kept-alive connection: eachChangeHasItsOwnConnection,
    // changeLeavesTheReadsConnectionAlone.)
    void keptAliveConnectionDiesUnderARequest_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("sync") << true;
        QTest::newRow("async") << false;
    }
    void keptAliveConnectionDiesUnderARequest()
    {
        QFETCH(bool, synchronous);
        LocalHttpServer server;
        std::atomic<int> served{0};
        server.setHandler([&served](const LocalHttpServer::Request &) {
            LocalHttpServer::Reply reply;
            reply.body = "ok";
            reply.drop = served++ == 1;
            return reply;
        });
        QCOMPARE(run(read(server.url(), "first"), synchronous).status, 200);
        const HttpResponse response = run(read(server.url(), "second"), synchronous);
        QTest::qWait(300);  // room for a second resend to arrive
        QCOMPARE(response.status, 200);
        QVERIFY(response.errorText.isEmpty());
        const QList<LocalHttpServer::Request> sent = server.requests();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent[1].connection, sent[0].connection); // the kept-alive one
        QVERIFY(sent[2].connection != sent[1].connection);
        QCOMPARE(sent[2].body, QByteArray("second"));
    }

    // A gateway that gave up (502, 504) may have passed a change on: its outcome is unknown.
    // Every other status, and any status to a read, is a plain failure.
    void gatewayStatus_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unknown");
        for (const int status : {502, 504, 500, 503, 404}) {
            for (const bool change : {true, false}) {
                const bool unknown = change && (status == 502 || status == 504);
                QTest::addRow("%d, %s, sync", status, change ? "change" : "read") << true << change << status << unknown;
                QTest::addRow("%d, %s, async", status, change ? "change" : "read") << false << change << status << unknown;
            }
        }
    }
    void gatewayStatus()
    {
        QFETCH(bool, synchronous);
        QFETCH(bool, change);
        QFETCH(int, status);
        LocalHttpServer server;
        server.setHandler([status](const LocalHttpServer::Request &) {
            return LocalHttpServer::Reply{status, "Gateway", {}, "nichts"};
        });
        const HttpResponse response = run(change ? post(server.url()) : read(server.url()), synchronous);
        QCOMPARE(response.status, status);
        QTEST(response.outcomeUnknown, "unknown");
        QCOMPARE(server.requests().size(), 1);
    }

    void certificates()
    {
        LocalHttpServer server;
        AppServerTransport::setCaFile(QString());
        HttpResponse response = AppServerTransport::execute(post(server.url()));
        QVERIFY(!response.hasStatus());
        QVERIFY2(response.errorText.contains(QStringLiteral("certificate"), Qt::CaseInsensitive),
                 qPrintable(response.errorText));
        QCOMPARE(server.requests().size(), 0);

        // The CA file named in the ini file, relative to its folder.
        QTemporaryDir dir;
        QVERIFY(QFile::copy(LocalHttpServer::certificateFile(), dir.filePath(QStringLiteral("ca.pem"))));
        QFile ini(dir.filePath(QStringLiteral("vaqTarn64.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[allgemein]\r\nXmlServer=https://127.0.0.1\r\ncafile=ca.pem\r\n");
        ini.close();
        AppServerTransport::loadSettings(ini.fileName());
        QCOMPARE(AppServerTransport::caFile(), dir.filePath(QStringLiteral("ca.pem")));
        response = run(post(server.url()), false);
        QCOMPARE(response.status, 200);

        // A CA file that cannot be read fails every TLS request with a clear message.
        AppServerTransport::setCaFile(dir.filePath(QStringLiteral("missing.pem")));
        response = AppServerTransport::execute(post(server.url()));
        QVERIFY(!response.hasStatus());
        QVERIFY(response.errorText.contains(QStringLiteral("missing.pem")));
        QCOMPARE(server.requests().size(), 1);
    }

    void plainHttpNeedsNoCertificate()
    {
        LocalHttpServer server(false);
        AppServerTransport::setCaFile(QString());
        QCOMPARE(AppServerTransport::execute(post(server.url())).status, 200);
    }

    void synchronousPathRunsNoEventLoopOnTheCaller()
    {
        LocalHttpServer server;
        bool timerRan = false;
        QTimer::singleShot(0, this, [&timerRan] { timerRan = true; });
        QCOMPARE(AppServerTransport::execute(post(server.url())).status, 200);
        QVERIFY(!timerRan);
        QTRY_VERIFY(timerRan);
    }

    void poolGrowsAndReuses()
    {
        AppServerTransport::shutdown();
        QCOMPARE(AppServerTransport::instances().count(), 0);
        LocalHttpServer server;
        server.setHandler([](const LocalHttpServer::Request &) {
            LocalHttpServer::Reply reply;
            reply.delayMs = 300;
            return reply;
        });
        auto first = startRequest(post(server.url()), true);
        auto second = startRequest(post(server.url()), true);
        QCOMPARE(AppServerTransport::instances().count(), 2);
        QCOMPARE(AppServerTransport::instances().inUseCount(), 2);
        QTRY_VERIFY(first->calls == 1 && second->calls == 1);
        QCOMPARE(AppServerTransport::instances().inUseCount(), 0);

        auto third = startRequest(post(server.url()), true);
        QCOMPARE(AppServerTransport::instances().count(), 2);
        QTRY_COMPARE(third->calls.load(), 1);
        QCOMPARE(third->response.status, 200);
    }

    void completionOnceOnTheChosenThread_data()
    {
        QTest::addColumn<bool>("onMainThread");
        QTest::addColumn<bool>("refused");
        QTest::newRow("main thread") << true << false;
        QTest::newRow("main thread, refused") << true << true;
        QTest::newRow("worker thread") << false << false;
        QTest::newRow("worker thread, refused") << false << true;
    }
    void completionOnceOnTheChosenThread()
    {
        QFETCH(bool, onMainThread);
        QFETCH(bool, refused);
        LocalHttpServer server;
        const QString url =
            refused ? QStringLiteral("https://127.0.0.1:%1").arg(LocalHttpServer::closedPort()) : server.url();
        auto outcome = startRequest(post(url), onMainThread);
        QTRY_COMPARE(outcome->calls.load(), 1);
        QTest::qWait(100);
        QCOMPARE(outcome->calls.load(), 1);
        if (onMainThread)
            QVERIFY(!outcome->calledBeforeReturn);
        QCOMPARE(outcome->inUseAtCall.load(), 0);  // the client went back before the completion
        QCOMPARE(outcome->thread == QThread::currentThread(), onMainThread);
        QCOMPARE(outcome->response.hasStatus(), !refused);
    }

    // An exception from a completion goes to the error reporter, not to end the client's thread
    // or the program.
    void throwingCompletionIsContained_data() { completionOnceOnTheChosenThread_data(); }
    void throwingCompletionIsContained()
    {
        QFETCH(bool, onMainThread);
        QFETCH(bool, refused);
        vaqtest::ReportSpy spy;
        LocalHttpServer server;
        const QString url =
            refused ? QStringLiteral("https://127.0.0.1:%1").arg(LocalHttpServer::closedPort()) : server.url();
        auto calls = std::make_shared<std::atomic<int>>(0);
        AppServerTransport::start(
            post(url),
            [calls](const HttpResponse &) {
                ++*calls;
                throw std::runtime_error("completion failed");
            },
            onMainThread);
        QTRY_COMPARE(calls->load(), 1);
        QTRY_COMPARE(AppServerTransport::instances().inUseCount(), 0);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.lastMessage(), QStringLiteral("completion failed"));
        QVERIFY(spy.reports().first().onMainThread);
        // The pooled client still serves the next request.
        auto next = startRequest(post(server.url()), onMainThread);
        QTRY_COMPARE(next->calls.load(), 1);
        QCOMPARE(next->response.status, 200);
    }

    void workerCompletionFromAPoolThread()
    {
        LocalHttpServer server;
        QThread *caller = nullptr;
        std::shared_ptr<Outcome> outcome;
        QtConcurrent::run([&] {
            caller = QThread::currentThread();
            outcome = startRequest(post(server.url()), false);
        }).waitForFinished();
        QTRY_COMPARE(outcome->calls.load(), 1);
        QVERIFY(outcome->thread != caller);
        QVERIFY(outcome->thread != QThread::currentThread());
    }

    void shutdownWaitsThenAborts()
    {
        LocalHttpServer server;
        server.setHandler([](const LocalHttpServer::Request &request) {
            LocalHttpServer::Reply reply;
            reply.stall = request.path == "/stall";
            reply.delayMs = 200;
            return reply;
        });
        auto quick = startRequest(post(server.url() + QStringLiteral("/quick")), true);
        auto stalled = startRequest(post(server.url() + QStringLiteral("/stall")), true);
        QElapsedTimer clock;
        clock.start();
        AppServerTransport::shutdown(1500);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(quick->calls.load(), 1);  // finished while the shutdown waited
        QCOMPARE(AppServerTransport::instances().count(), 0);
        QTest::qWait(100);
        QCOMPARE(stalled->calls.load(), 0);  // aborted, its completion dropped

        // The transport is usable again afterwards.
        QCOMPARE(run(post(server.url() + QStringLiteral("/quick")), false).status, 200);
    }
};

VAQ_TEST_MAIN(TestHttpTransport)
#include "tst_httptransport.moc"
