/*
 * Drives the application server functions against a local TLS server that records what it receives
 * and answers as each test prescribes. Small builders make the requests and answers; runRequest
 * and runCommand send the same input down the blocking or the asynchronous path, so one test body
 * can cover both. Asynchronous tests must keep the main event loop running while they wait, since
 * completions may be delivered through it. The certificate and the signing key are set once for
 * the process, before the first test, and the tests rely on both.
 */
#include "VaqTestMain.h"

#include "LocalHttpServer.h"
#include "ReportSpy.h"
#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerAuth.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "table/Table.h"
#include "types/EvaqFehler.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <atomic>
#include <memory>

using vaqtest::LocalHttpServer;
using F = TvaqAppServerFunctions;
using CmdParams = F::TvaqAppServerCmdParams;
using CmdResult = F::TvaqAppServerCmdResult;

namespace {

const QByteArray kKey = QByteArrayLiteral("Test4Key7xQ2");

// Wraps a Result element in a complete answer. The declaration has to come first, because the
// answer check recognises XML by the start of the text. An empty argument gives a well-formed
// answer without a Result, which commandOutcome_data uses.
QByteArray answer(const QByteArray &result)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<vaqDaten><Cmd><CmdName>X</CmdName></Cmd>" + result
        + "</vaqDaten>";
}

// Two rows of three fields, where the cells F1 to F3 match the field numbers. The second row has
// no F3, so a missing cell is part of the normal case. Anzahl stands beside the dataset and is
// expected again in the list of result values.
const QByteArray kTableAnswer = answer(
    "<Result status=\"OK\"><Anzahl>2</Anzahl><dataset>"
    "<FieldDefs count=\"3\"><Field Nr=\"1\" Name=\"art_nr\" type=\"String\" size=\"20\"/>"
    "<Field Nr=\"2\" Name=\"menge\" type=\"Float\"/><Field Nr=\"3\" Name=\"extra\" type=\"Integer\"/></FieldDefs>"
    "<data count=\"2\"><row nr=\"1\"><F1>A-1</F1><F2>1.5</F2><F3>9</F3></row>"
    "<row nr=\"2\"><F1>B-2</F1><F2>2</F2></row></data></dataset></Result>");

// Passes the answer check; its table does not load.
const QByteArray kBrokenTable = answer("<Result status=\"OK\"><dataset><FieldDefs><Field Nr=\"1\" Name=\"a\" "
                                       "type=\"Nonsense\"/></FieldDefs><data/></dataset></Result>");

const QByteArray kErrorAnswer =
    answer("<Result status=\"ERROR\"><errorCode>X17</errorCode><errorText>Beleg gesperrt</errorText></Result>");

LocalHttpServer::Reply ok(const QByteArray &body) { return LocalHttpServer::Reply{200, "OK", {}, body}; }

// Init runs first so that the fields a test does not name have their defaults; the tests then
// change only what they are about.
TvaqRequestParams requestTo(const QString &host)
{
    TvaqRequestParams p;
    p.Init();
    p.Host = host;
    p.Content = QStringLiteral("<a/>");
    return p;
}

// The token is a fixed text, so tests can look for exactly this value in the Authorization header.
CmdParams command(const QString &host, const QString &cmd = QStringLiteral("DaKopfGet"))
{
    CmdParams p;
    p.InitVaqUserMode();
    p.Host = host;
    p.Cmd = cmd;
    p.Token = QStringLiteral("user.token.value");
    return p;
}

// Waits for a completion that fills *value; false on time-out.
template<typename T>
bool waitFor(const std::shared_ptr<std::optional<T>> &value, int ms = 15000)
{
    // qWaitFor processes events while it waits. A plain blocking wait would hold up the very
    // completion it is waiting for whenever that is delivered on the main thread.
    return QTest::qWaitFor([&] { return value->has_value(); }, ms);
}

TvaqRequestResult runRequest(const TvaqRequestParams &p, bool synchronous)
{
    if (synchronous)
        return F::vaqHTTP_Post(p);
    // The completion holds its own share of the result. If the wait below times out and the
    // function returns, a late completion still writes to valid memory and not to a dead stack
    // variable.
    auto out = std::make_shared<std::optional<TvaqRequestResult>>();
    F::vaqHTTP_PostAsync(p, [out](const TvaqRequestResult &r) { *out = r; }, true);
    if (!waitFor(out))
        return {};
    return **out;
}

// The command counterpart of runRequest, with the same rule for the shared result.
CmdResult runCommand(const CmdParams &p, bool synchronous)
{
    if (synchronous)
        return F::vaqAppServerCMD(p);
    auto out = std::make_shared<std::optional<CmdResult>>();
    F::vaqAppServerCmdAsync(p, [out](const CmdResult &r) { *out = r; }, true);
    if (!waitFor(out))
        return {};
    return **out;
}

QByteArray elementText(const QByteArray &xml, const QByteArray &name)
{
    // The optional group lets the opening tag carry attributes, as Cmd does with Logging. The dot
    // also matches line breaks, which Base64 from a stream contains. The match is greedy and runs
    // to the last closing tag, so the name should occur only once in the text; without a match the
    // result is empty.
    const QRegularExpression element(QStringLiteral("<%1(?: [^>]*)?>(.*)</%1>").arg(QString::fromLatin1(name)),
                                     QRegularExpression::DotMatchesEverythingOption);
    return element.match(QString::fromUtf8(xml)).captured(1).toUtf8();
}

} // namespace

class TestAppServerFunctions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Without a certificate no test can connect. A failure in initTestCase makes Qt Test skip
        // the test functions, so the cause is reported once and not by each of them.
        QVERIFY2(!LocalHttpServer::certificateFile().isEmpty(), "openssl is needed for the TLS fixture");
        // The client has to accept the certificate of the local server, so this must be set before
        // the first request is sent.
        AppServerTransport::setCaFile(LocalHttpServer::certificateFile());
        // The same key signs the internal token that a request carries and checks it again in
        // authorization, so both ends have to run with it.
        TvaqAppServerAuth::SetSigningKey(kKey);
    }
    void cleanupTestCase()
    {
        F::Finalize();
        // The key belongs to the process and not to this object, so it is taken back explicitly.
        TvaqAppServerAuth::ClearSigningKey();
    }

    void authorization_data()
    {
        QTest::addColumn<int>("authentication");
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<QByteArray>("expected");  // "*" for a fresh internal token
        // Six kinds, each added twice below, make twelve rows. The first expected value is a null
        // array and not merely an empty one; the test uses that to ask for no header at all.
        const struct
        {
            const char *name;
            TvaqAuthentication kind;
            QByteArray expected;
        } cases[] = {
            {"none", atNone, QByteArray()},
            {"basic", atBasic, "Basic " + QByteArray("lager:G3h€im").toBase64()},
            {"app server token", atAppServerToken, "tok.en.value"},
            {"internal token", atIntVaqAppServerToken, "*"},
            {"bearer", atBearerToken, "Bearer tok.en.value"},
            {"jwt", atJwtToken, "JWT tok.en.value"},
        };
        for (const auto &c : cases) {
            QTest::addRow("%s, synchronous", c.name) << int(c.kind) << true << c.expected;
            QTest::addRow("%s, asynchronous", c.name) << int(c.kind) << false << c.expected;
        }
    }
    void authorization()
    {
        QFETCH(int, authentication);
        QFETCH(bool, synchronous);
        QFETCH(QByteArray, expected);
        LocalHttpServer server;
        // Token, name and password are filled in for every row, so only the chosen kind decides
        // which of them reach the header.
        TvaqRequestParams p = requestTo(server.url());
        p.Authentication = TvaqAuthentication(authentication);
        p.Token = QStringLiteral("tok.en.value");
        p.Username = QStringLiteral("lager");
        // The euro sign makes the encoding visible: name and password are joined by a colon and
        // turned into UTF-8 before Base64, and another encoding would give other characters.
        p.Password = QString::fromUtf8("G3h€im");
        QVERIFY(runRequest(p, synchronous).Success);

        // value(0) returns a default request when none arrived, so the checks below fail cleanly
        // where an index would be out of range.
        const LocalHttpServer::Request seen = server.requests().value(0);
        QCOMPARE(seen.header("vaqUserAgent"), QByteArray("PELMO"));
        if (expected.isNull()) {
            QVERIFY(!seen.hasHeader("Authorization"));
        } else if (expected == "*") {
            // An internal token is made anew for the request and cannot be compared with a fixed
            // text. It is checked by its signature instead and must name the user -1.
            const auto check = TvaqAppServerAuth::CheckToken(QString::fromLatin1(seen.header("Authorization")));
            QVERIFY2(check.Valid, qPrintable(check.Info));
            QCOMPARE(check.UserId, -1);
        } else {
            QCOMPARE(seen.header("Authorization"), expected);
        }
    }

    void bodyAndContentType_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QByteArray>("sentType");
        QTest::addColumn<QByteArray>("sentBody");
        const QString content = QString::fromUtf8("<a>Größe ½</a>");
        // Without a content type the request goes out as text/plain; the body is UTF-8 in all four
        // rows.
        QTest::newRow("sync, none") << true << QString() << QByteArray("text/plain") << content.toUtf8();
        // The synchronous path replaces text/xml by application/xml, whatever its letter case;
        // other types pass through as given.
        QTest::newRow("sync, xml") << true << QStringLiteral("Text/XML") << QByteArray("application/xml")
                                   << content.toUtf8();
        QTest::newRow("sync, other") << true << QStringLiteral("application/json") << QByteArray("application/json")
                                     << content.toUtf8();
        // The asynchronous path differs here: it sends text/plain although the request names
        // text/xml.
        QTest::newRow("async, xml") << false << QStringLiteral("text/xml") << QByteArray("text/plain")
                                    << content.toUtf8();
    }
    void bodyAndContentType()
    {
        QFETCH(bool, synchronous);
        QFETCH(QString, contentType);
        LocalHttpServer server;
        TvaqRequestParams p = requestTo(server.url());
        p.ContentType = contentType;
        p.Content = QString::fromUtf8("<a>Größe ½</a>");
        QVERIFY(runRequest(p, synchronous).Success);
        QTEST(server.requests().value(0).header("Content-Type"), "sentType");
        QTEST(server.requests().value(0).body, "sentBody");
    }

    void formParameters()
    {
        LocalHttpServer server;
        TvaqRequestParams p = requestTo(server.url());
        p.ContentType = QStringLiteral("application/x-www-form-urlencoded");
        p.Content = QString::fromUtf8("user=Jörg&note=a b");
        QVERIFY(F::vaqHTTP_Post(p).Success);
        // Only the values are encoded, while the ampersand and the equals sign keep separating the
        // pairs. The letter ö becomes its two UTF-8 bytes C3 and B6, and a blank becomes %20 and
        // not a plus sign.
        QCOMPARE(server.requests().value(0).body, QByteArray("user=J%C3%B6rg&note=a%20b"));
    }

    void httpErrorStatus_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("404, synchronous") << true << 404 << QByteArray("Not Found");
        QTest::newRow("404, asynchronous") << false << 404 << QByteArray("Not Found");
        QTest::newRow("redirect not followed") << true << 302 << QByteArray("Found");
        QTest::newRow("500") << false << 500 << QByteArray("Internal Server Error");
    }
    void httpErrorStatus()
    {
        QFETCH(bool, synchronous);
        QFETCH(int, status);
        QFETCH(QByteArray, reason);
        LocalHttpServer server;
        server.setHandler([status, reason](const LocalHttpServer::Request &request) {
            // The target of the redirect would answer with success. A client that followed the
            // Location header would therefore fail the Success check as well as the request count.
            if (request.path == "/moved")
                return ok(kTableAnswer);
            return LocalHttpServer::Reply{status, reason, {{"X-Info", "weg"}, {"Location", "/moved"}}, "nichts"};
        });
        const TvaqRequestResult r = runRequest(requestTo(server.url()), synchronous);
        QVERIFY(!r.Success);
        QCOMPARE(r.ErrorCode, QString::number(status));
        // The error text starts with the reason phrase on a line of its own, followed by the
        // response headers, so X-Info has to be found in it.
        QVERIFY2(r.ErrorText.startsWith(QString::fromLatin1(reason + "\r\n")), qPrintable(r.ErrorText));
        QVERIFY(r.ErrorText.contains(QStringLiteral("X-Info: weg")));
        // One request shows that the client neither followed the redirect nor tried again.
        QCOMPARE(server.requests().size(), 1);
    }

    // A gateway's 502 or 504 to a change: the command's outcome is unknown, told in German
    // with the status; to a read, and any other status, a plain failure as above.
    void gatewayStatusOfACommand_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<int>("effect");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("unknown");
        // The outcome is open only when both conditions hold: the command changes something and
        // the status is 502 or 504. Each of the negative rows breaks just one of them, either by a
        // command that only reads or by a status of 500 or 503.
        QTest::newRow("502 to a change, sync") << true << int(ceChanges) << 502 << true;
        QTest::newRow("504 to a change, async") << false << int(ceChanges) << 504 << true;
        QTest::newRow("504 to a change, sync") << true << int(ceChanges) << 504 << true;
        QTest::newRow("502 to a read, async") << false << int(ceChangesNothing) << 502 << false;
        QTest::newRow("504 to a read, sync") << true << int(ceChangesNothing) << 504 << false;
        QTest::newRow("503 to a change, async") << false << int(ceChanges) << 503 << false;
        QTest::newRow("500 to a change, sync") << true << int(ceChanges) << 500 << false;
    }
    void gatewayStatusOfACommand()
    {
        QFETCH(bool, synchronous);
        QFETCH(int, effect);
        QFETCH(int, status);
        QFETCH(bool, unknown);
        LocalHttpServer server;
        server.setHandler([status](const LocalHttpServer::Request &) {
            return LocalHttpServer::Reply{status, "Upstream", {{"X-Info", "weg"}}, "nichts"};
        });
        CmdParams p = command(server.url(), QStringLiteral("DaPosUpdate"));
        // The caller declares the effect; the server's reply is the same for a read and for a
        // change with the same status.
        p.Effect = TvaqCmdEffect(effect);
        const CmdResult r = runCommand(p, synchronous);
        QVERIFY(!r.FSuccess);
        QCOMPARE(r.FOutcomeUnknown, unknown);
        QCOMPARE(r.FErrorCode, QString::number(status));
        // An open outcome keeps the status as its code but replaces the server's text by a message
        // for the user. A plain failure keeps the reason phrase in front, as in httpErrorStatus.
        if (unknown) {
            QVERIFY2(r.FErrorText.startsWith(QStringLiteral("Das Gateway meldet HTTP %1").arg(status)),
                     qPrintable(r.FErrorText));
            QVERIFY(r.FErrorText.contains(QStringLiteral("unbekannt")));
        } else {
            QVERIFY2(r.FErrorText.startsWith(QStringLiteral("Upstream\r\n")), qPrintable(r.FErrorText));
        }
        // A change whose outcome is open must not be sent a second time on its own, since it may
        // already have been carried out.
        QCOMPARE(server.requests().size(), 1);
    }

    void unusableHostFailsWithoutNetwork_data()
    {
        QTest::addColumn<QString>("host");
        // All three hosts are refused while the address is taken apart, with a code of their own:
        // nothing there, a port without a name, and a port containing a letter.
        QTest::newRow("empty") << QString();
        QTest::newRow("no host name") << QStringLiteral("https://:8001");
        QTest::newRow("port no number") << QStringLiteral("https://127.0.0.1:80x1");
    }
    void unusableHostFailsWithoutNetwork()
    {
        QFETCH(QString, host);
        const TvaqRequestResult r = F::vaqHTTP_Post(requestTo(host));
        QVERIFY(!r.Success);
        QCOMPARE(r.ErrorCode, QStringLiteral("E01"));
        QCOMPARE(r.ErrorText, QStringLiteral("Invalid Host Port"));
    }

    void transportFailureIsUnknownCode()
    {
        const TvaqRequestResult r =
            F::vaqHTTP_Post(requestTo(QStringLiteral("https://127.0.0.1:%1").arg(LocalHttpServer::closedPort())));
        QCOMPARE(r.ErrorCode, QStringLiteral("???"));
        QVERIFY(!r.ErrorText.isEmpty());
    }

    void commandOutcome_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unknown");  // an answer that cannot be read leaves the outcome open
        // Each body is sent down both paths with the same expectations, so the two cannot drift
        // apart unnoticed.
        for (bool sync : {true, false}) {
            const char *path = sync ? "sync" : "async";
            QTest::addRow("%s, ok", path) << sync << kTableAnswer << true << QString() << QString() << false;
            // A readable error answer settles the matter: the command failed and the outcome is
            // known, unlike in the three rows below.
            QTest::addRow("%s, server error", path) << sync << kErrorAnswer << false << QStringLiteral("X17")
                                                    << QStringLiteral("Beleg gesperrt") << false;
            // The request did reach the server. The command may have run although its answer says
            // nothing usable, so besides the code the outcome is marked as unknown.
            QTest::addRow("%s, no result", path) << sync << answer("") << false << QStringLiteral("W05")
                                                 << QStringLiteral("No Result Node found") << true;
            QTest::addRow("%s, not xml", path) << sync << QByteArray("<html/>") << false << QStringLiteral("???")
                                               << QStringLiteral("not implemented") << true;
            QTest::addRow("%s, broken xml", path) << sync << QByteArray("<?xml version=\"1.0\"?><vaqDaten><Res")
                                                  << false << QStringLiteral("C02") << QStringLiteral("Invalid XML")
                                                  << true;
        }
    }
    void commandOutcome()
    {
        QFETCH(bool, synchronous);
        QFETCH(QByteArray, body);
        LocalHttpServer server;
        server.setHandler([body](const LocalHttpServer::Request &) { return ok(body); });
        const CmdResult r = runCommand(command(server.url()), synchronous);
        QTEST(r.FSuccess, "success");
        QTEST(r.FErrorCode, "code");
        QTEST(r.FErrorText, "text");
        QTEST(r.FOutcomeUnknown, "unknown");
        if (r.FSuccess) {
            // The answer is handed on unchanged, and the plain values of its Result can also be
            // read by name.
            QCOMPARE(r.FData.toUtf8(), body);
            QCOMPARE(r.FContentParamList.ValueAsString(QStringLiteral("Anzahl"), QString()), QStringLiteral("2"));
        }
        const LocalHttpServer::Request seen = server.requests().value(0);
        // The token of a command is sent as it stands, without a word such as Bearer in front.
        QCOMPARE(seen.header("Authorization"), QByteArray("user.token.value"));
        QVERIFY(seen.body.startsWith("<?xml"));
        QCOMPARE(elementText(seen.body, "Cmd"), QByteArray("DaKopfGet"));
    }

    void streamParameterSameOnBothPaths()
    {
        LocalHttpServer server;
        server.setHandler([](const LocalHttpServer::Request &) { return ok(kTableAnswer); });
        QByteArray bytes;
        // 200 bytes give 268 Base64 characters, so the value spans four lines and the comparison
        // covers the line breaks too.
        for (int i = 0; i < 200; ++i)
            bytes += char(i);
        QBuffer stream(&bytes);
        QVERIFY(stream.open(QIODevice::ReadOnly));
        CmdParams p = command(server.url(), QStringLiteral("DvwAddDokument"));
        p.ParamList.Add(QStringLiteral("vaqBlob"), &stream);
        // Both calls use the same open stream. The first one reads it to its end, so the second
        // can only send the same value if reading starts again from the beginning.
        QVERIFY(runCommand(p, true).FSuccess);
        QVERIFY(runCommand(p, false).FSuccess);
        const QByteArray sync = elementText(server.requests().value(0).body, "vaqBlob");
        const QByteArray async = elementText(server.requests().value(1).body, "vaqBlob");
        // Guards the comparison below: two empty values would be equal as well.
        QVERIFY(!sync.isEmpty());
        QCOMPARE(async, sync);
        // The line breaks are taken out before decoding, then the original bytes must come back.
        QCOMPARE(QByteArray::fromBase64(QByteArray(sync).replace("\r\n", "")), bytes);
    }

    void commandTimeoutOnBothPaths_data()
    {
        QTest::addColumn<bool>("synchronous");
        QTest::newRow("synchronous") << true;
        QTest::newRow("asynchronous") << false;
    }
    void commandTimeoutOnBothPaths()
    {
        QFETCH(bool, synchronous);
        LocalHttpServer server;
        server.setHandler([](const LocalHttpServer::Request &) {
            LocalHttpServer::Reply reply;
            reply.stall = true;
            return reply;
        });
        CmdParams p = command(server.url());
        // The limit is in milliseconds and far below the 15 seconds that waitFor allows, so it is
        // the request itself that has to give up.
        p.Timeout = 300;
        QElapsedTimer clock;
        clock.start();
        const CmdResult r = runCommand(p, synchronous);
        QCOMPARE(r.FErrorCode, QStringLiteral("???"));
        // Generous for a slow machine, yet still shorter than the time-out of the wait helper.
        QVERIFY(clock.elapsed() < 10000);
    }

    void commandTypesNotSent_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        // Both types are refused before anything is sent, but with different texts: one is known
        // without being available for sending, the other is not accepted as a command type here.
        QTest::newRow("json") << int(ctJSON) << QStringLiteral("not implemented");
        QTest::newRow("rest xml") << int(ctRestXml) << QStringLiteral("unknown command type");
    }
    void commandTypesNotSent()
    {
        QFETCH(int, type);
        LocalHttpServer server;
        CmdParams p = command(server.url());
        p.CmdType = TvaqASCmdType(type);
        CmdResult r = F::vaqAppServerCMD(p);
        QCOMPARE(r.FErrorCode, QStringLiteral("???"));
        QTEST(r.FErrorText, "text");

        auto calls = std::make_shared<std::atomic<int>>(0);
        auto out = std::make_shared<std::optional<CmdResult>>();
        // The refusal is not visible in the return value, which stays empty. The caller learns of
        // it through the completion only.
        QCOMPARE(F::vaqAppServerCmdAsync(p, [calls, out](const CmdResult &res) { ++*calls; *out = res; }, true),
                 QString());
        // Even a refusal known at once must not run the handler inside the call. Callers can
        // therefore rely on the handler coming later, after their own code has gone on.
        QCOMPARE(calls->load(), 0);
        QVERIFY(waitFor(out));
        QTEST((*out)->FErrorText, "text");
        // Leaves time for a second, unwanted call to arrive before the count is checked.
        QTest::qWait(50);
        QCOMPARE(calls->load(), 1);
        QCOMPARE(server.requests().size(), 0);
    }

    void workerCompletionFromAPoolThread()
    {
        LocalHttpServer server;
        server.setHandler([](const LocalHttpServer::Request &) { return ok(kTableAnswer); });
        QThread *caller = nullptr;
        auto handlerThread = std::make_shared<std::atomic<QThread *>>(nullptr);
        // The command is started from a pool thread that has no event loop of its own. Waiting for
        // the future to finish makes the captures by reference valid and lets caller be read
        // afterwards.
        QtConcurrent::run([&] {
            caller = QThread::currentThread();
            F::vaqAppServerCmdAsync(command(server.url()),
                                    [handlerThread](const CmdResult &) { *handlerThread = QThread::currentThread(); },
                                    false);
        }).waitForFinished();
        // With false as the last argument the handler runs on a worker: neither on the thread that
        // made the call nor on the main thread.
        QTRY_VERIFY(handlerThread->load() != nullptr);
        QVERIFY(handlerThread->load() != caller);
        QVERIFY(handlerThread->load() != QThread::currentThread());
    }

    void commandToDataSet()
    {
        LocalHttpServer server;
        QByteArray body = kTableAnswer;
        // body is captured by reference, so each assignment below changes what the server answers
        // next. The calls are synchronous, so no request is under way while it changes.
        server.setHandler([&body](const LocalHttpServer::Request &) { return ok(body); });
        Table table;
        CmdResult r = F::vaqAppServerCMDToDataSet(command(server.url()), &table);
        QVERIFY(r.FSuccess);
        // The table had no fields, so it takes over all three of the answer, in their order.
        QCOMPARE(table.recordCount(), 2);
        QCOMPARE(table.fieldNames(), QStringList({"art_nr", "menge", "extra"}));

        // A server error keeps its code and text and leaves the table as it was.
        body = kErrorAnswer;
        r = F::vaqAppServerCMDToDataSet(command(server.url()), &table);
        QCOMPARE(r.ErrorCodeText(), QStringLiteral("X17 - Beleg gesperrt"));
        QCOMPARE(table.recordCount(), 2);

        // An answer without a table.
        body = answer("<Result status=\"OK\"><Info>x</Info></Result>");
        r = F::vaqAppServerCMDToDataSet(command(server.url()), &table);
        // The server reported success, so there is no code to pass on; only the text tells that no
        // table was found.
        QCOMPARE(r.FErrorCode, QString());
        QCOMPARE(r.FErrorText, QStringLiteral("Fehler beim Umwandeln XML zu Dataset"));

        // A broken table reaches the caller as an exception.
        body = kBrokenTable;
        Table fresh;
        // Only the synchronous call throws. On the asynchronous path the same answer reaches the
        // handler as a failed result, see the row "table that does not load" further down.
        QVERIFY_THROWS_EXCEPTION(EvaqAppServerFehler, F::vaqAppServerCMDToDataSet(command(server.url()), &fresh));
    }

    void commandToDataSetAsync_data()
    {
        QTest::addColumn<bool>("targetHasFields");
        QTest::addColumn<bool>("onMainThread");
        QTest::addColumn<QStringList>("fields");
        // Fields already defined in the target decide what is read: with two of them the answer's
        // third, extra, is left out. A target without fields gets all three.
        QTest::newRow("target's fields") << true << true << QStringList({"art_nr", "menge"});
        QTest::newRow("answer's fields") << false << true << QStringList({"art_nr", "menge", "extra"});
        QTest::newRow("worker completion") << true << false << QStringList({"art_nr", "menge"});
    }
    void commandToDataSetAsync()
    {
        QFETCH(bool, targetHasFields);
        QFETCH(bool, onMainThread);
        LocalHttpServer server;
        server.setHandler([](const LocalHttpServer::Request &) { return ok(kTableAnswer); });
        Table target;
        if (targetHasFields) {
            target.addField(QStringLiteral("art_nr"), FieldType::String, 20);
            target.addField(QStringLiteral("menge"), FieldType::Float);
        }
        int calls = 0;
        // A QPointer turns null when the table is destroyed, so the test can watch for that
        // without touching freed memory.
        QPointer<Table> seenTable;
        QStringList fields;
        QString firstArticle;
        QThread *thread = nullptr;
        F::vaqAppServerCmdToDataSetAsync(
            command(server.url()), &target,
            [&](const CmdResult &r, Table *t) {
                // Counted before the check, because a failing QVERIFY leaves only this lambda. The
                // wait outside then still ends and the failure is reported without delay.
                ++calls;
                QVERIFY(r.FSuccess);
                seenTable = t;
                fields = t->fieldNames();
                // The contents are copied here, while the table exists; after the handler has
                // returned it is deleted.
                firstArticle = t->field(QStringLiteral("art_nr"))->asString();
                thread = QThread::currentThread();
            },
            onMainThread);
        QTRY_COMPARE(calls, 1);
        QTEST(fields, "fields");
        QCOMPARE(firstArticle, QStringLiteral("A-1"));
        QCOMPARE(thread, QThread::currentThread());  // the fill and the handler: main thread
        // The handler gets a table of its own. The target only lends its field definitions and
        // stays empty, so a caller has to take the rows from the table passed in.
        QVERIFY(seenTable != &target);
        QCOMPARE(target.recordCount(), 0);
        QTRY_VERIFY(seenTable.isNull());  // freed after the handler
    }

    void commandToDataSetAsyncFailure()
    {
        LocalHttpServer server;
        server.setHandler([](const LocalHttpServer::Request &) { return ok(kErrorAnswer); });
        Table target;
        int calls = 0;
        // Starts as a value that is neither null nor a real table. Only a handler that was really
        // given null can make the check below pass; the pointer is never followed.
        Table *seen = reinterpret_cast<Table *>(1);
        CmdResult result;
        F::vaqAppServerCmdToDataSetAsync(
            command(server.url()), &target,
            [&](const CmdResult &r, Table *t) {
                ++calls;
                result = r;
                seen = t;
            },
            true);
        QTRY_COMPARE(calls, 1);
        QCOMPARE(result.ErrorCodeText(), QStringLiteral("X17 - Beleg gesperrt"));
        QCOMPARE(seen, nullptr);
    }

    // Every asynchronous road: the handler runs once and hears of a failed step; what it throws
    // reaches the error reporter once instead of the event loop or a pool thread.
    void throwingHandlerIsReportedOnce_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("onMainThread");
        QTest::addColumn<bool>("success"); // what the handler was told
        for (const bool main : {true, false}) {
            const char *thread = main ? "main thread" : "worker";
            QTest::addRow("post, %s", thread) << "post" << main << true;
            QTest::addRow("command, %s", thread) << "command" << main << true;
            QTest::addRow("command not sent, %s", thread) << "unsent" << main << false;
            QTest::addRow("table, %s", thread) << "table" << main << true;
            // The answer passes the check and only the loading of the table fails. The handler
            // must then hear of a failure, although the command itself went through.
            QTest::addRow("table that does not load, %s", thread) << "brokenTable" << main << false;
            QTest::addRow("download, %s", thread) << "download" << main << true;
        }
    }
    void throwingHandlerIsReportedOnce()
    {
        QFETCH(QString, road);
        QFETCH(bool, onMainThread);
        // Has to exist before the first request, so that no report goes past it.
        vaqtest::ReportSpy spy;
        LocalHttpServer server;
        server.setHandler([road](const LocalHttpServer::Request &) {
            return ok(road == u"brokenTable" ? kBrokenTable : kTableAnswer);
        });
        QTemporaryDir dir;
        Table target;
        // Shared and atomic, because the handler may run on a worker while the main thread reads
        // the values, and copies of it may outlive this function.
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto told = std::make_shared<std::atomic<bool>>(false);
        // One body for all roads; the lambdas below only adapt the different signatures. It notes
        // the call and the outcome before it throws, otherwise nothing would be left to check.
        const auto handle = [calls, told](bool success) {
            ++*calls;
            *told = success;
            throw std::runtime_error("Handler kaputt");
        };
        CmdParams p = command(server.url());
        if (road == u"post") {
            F::vaqHTTP_PostAsync(requestTo(server.url()), [handle](const TvaqRequestResult &r) { handle(r.Success); },
                                 onMainThread);
        } else if (road == u"command" || road == u"unsent") {
            // A JSON command is refused before sending, as in commandTypesNotSent, so this road
            // reaches the handler without any network traffic.
            if (road == u"unsent")
                p.CmdType = ctJSON;
            F::vaqAppServerCmdAsync(p, [handle](const CmdResult &r) { handle(r.FSuccess); }, onMainThread);
        } else if (road == u"download") {
            F::vaqAppServerDownloadFileAsync(command(server.url(), QStringLiteral("files/x.pdf")),
                                             dir.filePath(QStringLiteral("x.pdf")),
                                             [handle](const CmdResult &r) { handle(r.FSuccess); }, onMainThread);
        } else {
            F::vaqAppServerCmdToDataSetAsync(p, &target, [handle](const CmdResult &r, Table *) { handle(r.FSuccess); },
                                             onMainThread);
        }
        // Waits for the report and not for the call, since the report comes last. The pause after
        // it gives a repeated call or a repeated report time to show.
        QTRY_COMPARE(spy.count(), 1);
        QTest::qWait(50);
        QCOMPARE(calls->load(), 1);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.lastMessage(), QStringLiteral("Handler kaputt"));
        // The reporter is reached on the main thread, also in the rows where the handler itself
        // ran on a worker.
        QVERIFY(spy.reports().first().onMainThread);
        QTEST(told->load(), "success");
    }

    void download()
    {
        LocalHttpServer server;
        // After the five leading characters comes every byte value once, 261 bytes in all. Zero
        // bytes, line ends and bytes that are not valid UTF-8 would show any treatment of the file
        // as text.
        QByteArray bytes("%PDF-");
        for (int i = 0; i < 256; ++i)
            bytes += char(i);
        server.setHandler([bytes](const LocalHttpServer::Request &request) {
            if (request.path == "/files/beleg.pdf")
                return ok(bytes);
            return LocalHttpServer::Reply{404, "Not Found", {}, {}};
        });
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("beleg.pdf"));
        // The old file is far longer than the 261 new bytes, so writing over it without truncating
        // would leave a tail of old content behind.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(5000, 'x'));  // overwritten, not appended to
        old.close();

        auto out = std::make_shared<std::optional<CmdResult>>();
        // For a download the command name is the path on the server. It may be given without a
        // leading slash, as here, or with one, as in the next call.
        F::vaqAppServerDownloadFileAsync(command(server.url(), QStringLiteral("files/beleg.pdf")), target,
                                         [out](const CmdResult &r) { *out = r; }, true);
        QVERIFY(waitFor(out));
        QVERIFY2((*out)->FSuccess, qPrintable((*out)->ErrorCodeText()));
        QCOMPARE((*out)->FContentParamList.ValueAsString(QStringLiteral("FileName"), QString()), target);
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), bytes);
        const LocalHttpServer::Request seen = server.requests().value(0);
        QCOMPARE(seen.method, QByteArray("GET"));
        QCOMPARE(seen.header("Authorization"), QByteArray("user.token.value"));

        // Missing on the server, and a file that cannot be created.
        out->reset();
        F::vaqAppServerDownloadFileAsync(command(server.url(), QStringLiteral("/files/weg.pdf")), target,
                                         [out](const CmdResult &r) { *out = r; }, true);
        QVERIFY(waitFor(out));
        QCOMPARE((*out)->FErrorCode, QStringLiteral("404"));

        // Emptied again, because waitFor looks only at whether a value is there and would return
        // at once with the previous result.
        out->reset();
        F::vaqAppServerDownloadFileAsync(command(server.url(), QStringLiteral("files/beleg.pdf")),
                                         dir.filePath(QStringLiteral("no/such/folder/x.pdf")),
                                         [out](const CmdResult &r) { *out = r; }, true);
        QVERIFY(waitFor(out));
        // D01 stands for the local file that could not be created, as opposed to the HTTP status a
        // server would give.
        QCOMPARE((*out)->FErrorCode, QStringLiteral("D01"));
        QVERIFY(!(*out)->FErrorText.isEmpty());
        // The dash is the default for a missing entry. Getting it back proves that a failed
        // download names no file.
        QCOMPARE((*out)->FContentParamList.ValueAsString(QStringLiteral("FileName"), QStringLiteral("-")),
                 QStringLiteral("-"));
    }

    void foreignDownloadLinkRefused_data()
    {
        QTest::addColumn<QString>("basePath");
        QTest::addColumn<QString>("link");
        // A download sends the token of the command along, so a link may lead only to the server
        // it belongs to. This form looks like a path but names another host and takes just the
        // scheme from the base.
        QTest::newRow("scheme-relative") << QString() << QStringLiteral("//other.example/x.pdf");
        QTest::newRow("other host") << QString() << QStringLiteral("https://other.example/x.pdf");
        QTest::newRow("other scheme") << QString() << QStringLiteral("http://127.0.0.1/x.pdf");
        // Same scheme and address; the port alone makes it a different origin.
        QTest::newRow("other port") << QString() << QStringLiteral("https://127.0.0.1:1/x.pdf");
        // Resolved against /api this would lead to /x.pdf, on the right server but outside the
        // configured path.
        QTest::newRow("above the base path") << QStringLiteral("/api") << QStringLiteral("../x.pdf");
    }
    void foreignDownloadLinkRefused()
    {
        QFETCH(QString, basePath);
        QFETCH(QString, link);
        LocalHttpServer server;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("x.pdf"));
        int calls = 0;
        CmdResult result;
        F::vaqAppServerDownloadFileAsync(command(server.url() + basePath, link), target,
                                         [&](const CmdResult &r) {
                                             ++calls;
                                             result = r;
                                         },
                                         true);
        // The refusal, too, reaches the handler only after the call has returned. A plain int is
        // enough here because the handler runs on the main thread.
        QCOMPARE(calls, 0);
        QTRY_COMPARE(calls, 1);
        QTest::qWait(50);
        QCOMPARE(calls, 1);
        QVERIFY(!result.FSuccess);
        QVERIFY2(result.FErrorText.contains(QStringLiteral("abgelehnt")), qPrintable(result.FErrorText));
        // The link is refused before any connection, and the check below makes sure that no empty
        // file is left at the target.
        QCOMPARE(server.requests().size(), 0);
        QVERIFY(!QFile::exists(target));
    }

    void sameOriginLinkAllowed()
    {
        LocalHttpServer server;
        server.setHandler([](const LocalHttpServer::Request &) { return ok("pdf"); });
        QTemporaryDir dir;
        auto out = std::make_shared<std::optional<CmdResult>>();
        // A complete address is accepted when scheme, host and port agree and the path lies below
        // the base path. It is then used as it stands: /api is not put in front a second time, and
        // the query is kept.
        F::vaqAppServerDownloadFileAsync(command(server.url() + QStringLiteral("/api"),
                                                 server.url() + QStringLiteral("/api/files/a.pdf?id=3")),
                                         dir.filePath(QStringLiteral("a.pdf")),
                                         [out](const CmdResult &r) { *out = r; }, true);
        QVERIFY(waitFor(out));
        QVERIFY2((*out)->FSuccess, qPrintable((*out)->ErrorCodeText()));
        QCOMPARE(server.requests().value(0).path, QByteArray("/api/files/a.pdf?id=3"));
    }

    void resultParamList()
    {
        TvaqRequestResult r;
        r.Init();
        r.Content = QString::fromUtf8(answer("<Result status=\"OK\"><Login>True</Login><UserId>4</UserId>"
                                             "<dataset><data/></dataset></Result>"));
        // Fills the list inside r from its content. Each direct child of Result becomes one entry,
        // in document order, so the order of the elements above fixes the indexes below.
        F::GetResultParamList(r);
        QCOMPARE(r.ResultParamCount(), 3);
        QCOMPARE(r.ResultParamList[1].Name, QStringLiteral("UserId"));
        QCOMPARE(r.ResultParamList[1].Value, QStringLiteral("4"));
        // The dataset is listed by its name like a plain value, which is why the count is three
        // and not two.
        QCOMPARE(r.ResultParamList[2].Name, QStringLiteral("dataset"));
    }
};

VAQ_TEST_MAIN(TestAppServerFunctions)
#include "tst_appserverfunctions.moc"
