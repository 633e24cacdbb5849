/*
 * Drives a test application server over real network connections and judges its answers with the
 * client's own request writer and answer check, so both ends of the protocol are tested together.
 * Most tests follow one path: makeToken() signs a token with the fixture's key, post() sends a
 * command, and judge() turns the reply into success data or an error code. The tests share one
 * server, started in initTestCase(); init() clears its faults, request log and clock offset before
 * each test, while changes to the tables stay. Tests that need small limits, a short idle time or
 * a fresh connection count start a second server through limitedServer().
 */
#include "VaqTestMain.h"
#include "VaqTestServer.h"
#include "VaqTestTables.h"

#include "lib/FaultOption.h"

#include "appserver/TvaqAppServerAuth.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "appserver/TvaqAppServerHelper.h"
#include "table/Table.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>

using vaqtest::HttpReply;
using Params = QList<QPair<QString, QString>>;

namespace {

// A request document made by the client's own writer.
QByteArray requestBody(const QString &command, const Params &params = {})
{
    TvaqAppServerFunctions::TvaqAppServerCmdParams cmd;
    // Init() has to stay ahead of the assignments, so that it cannot undo the command and
    // parameters set below.
    cmd.Init();
    cmd.Cmd = command;
    // Values go out as strings whatever they mean, so callers write numbers and flags as text,
    // such as "0" for a mode or "True" for a switch.
    for (const auto &[name, value] : params)
        cmd.ParamList.Add(name, value, TvaqCmdParam::ftString);
    return TvaqAppServerHelper::MakeRequestXmlString(cmd).toUtf8();
}

// Each kind other than Internal, User and Empty spoils or changes one property of an otherwise
// good token, so a refusal can be traced to that property. Test tables carry the kind as an int
// and cast it back.
enum class TokenKind { Internal, User, OtherKey, Expired, WrongGuid, Api, Empty };

// Builds the token for one kind. Internal and Empty ignore userId and mandant, so a table may pass
// user 11 for every row and still get an internal token. With userId -1 and no mandant, User
// yields the same values as Internal: no user, no client, no application.
QString makeToken(const QByteArray &key, TokenKind kind, int userId = -1, const QString &mandant = QString())
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString guid = TvaqAppServerAuth::VaqGuid;
    const auto typ = TvaqAppServerAuth::TTokenTyp::ttvaq;
    // A token without a user names no application either; requestLog() relies on the name being
    // there for a real user.
    const QString app = userId == -1 ? QString() : QStringLiteral("vaqTarn");
    switch (kind) {
    case TokenKind::Internal:
        return TvaqAppServerAuth::MakeToken(-1, QString(), QString(), guid, typ, key, now);
    case TokenKind::User:
        return TvaqAppServerAuth::MakeToken(userId, mandant, app, guid, typ, key, now);
    case TokenKind::OtherKey:
        // Everything but the signing key is right, so a refusal can only come from the signature.
        return TvaqAppServerAuth::MakeToken(userId, mandant, app, guid, typ, QByteArrayLiteral("Other12Key34"), now);
    case TokenKind::Expired:
        // The issue time is put 301 seconds back instead of waiting; the tests expect a token of
        // that age to be past its lifetime.
        return TvaqAppServerAuth::MakeToken(userId, mandant, app, guid, typ, key, now - 301);
    case TokenKind::WrongGuid:
        // A well-formed GUID that differs from VaqGuid, signed with the right key: the signature
        // holds and the GUID alone has to cause the refusal.
        return TvaqAppServerAuth::MakeToken(userId, mandant, app, QStringLiteral("{11111111-2222-3333-4444-555555555555}"),
                                            typ, key, now);
    case TokenKind::Api:
        return TvaqAppServerAuth::MakeToken(userId, mandant, app, guid, TvaqAppServerAuth::TTokenTyp::ttApi, key, now);
    case TokenKind::Empty:
        return QString();
    }
    // Not reached for the enumerators, which all return above; a number cast to TokenKind without
    // a matching case would end here as an empty token.
    return QString();
}

// Keeps the verdict beside the content: check says whether the answer is a success, and result
// holds its data or, after a failure, its error.
struct Answer
{
    TvaqAppServerHelper::TvaqParseCommandResult check;
    TvaqAppServerFunctions::TvaqAppServerCmdResult result;
};

// The answer as the client's answer check reads it.
Answer judge(const HttpReply &reply)
{
    Answer answer;
    const QString text = QString::fromUtf8(reply.body);
    answer.check = TvaqAppServerHelper::ParseCommandResult(text);
    // Only a successful answer is unpacked as data. A failure is copied into result as an error,
    // so that ErrorCodeText() can explain it in a failed QVERIFY2.
    if (answer.check.Success)
        answer.result.SetData(text);
    else
        answer.result.SetError(answer.check.ErrorCode, answer.check.ErrorText);
    return answer;
}

} // namespace

// The private slots are run by Qt Test in the order they are declared. A slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once per row with init()
// before each run.
class TestTestServer : public QObject
{
    Q_OBJECT

private:
    // Owned here and filled in initTestCase(); server() and key() dereference it unchecked, so
    // they are usable only between initTestCase() and cleanupTestCase().
    std::unique_ptr<vaqtest::TestServerFixture> m_fixture;

    TestAppServer &server() { return m_fixture->server(); }
    QByteArray key() const { return m_fixture->key(); }
    HttpReply post(const QString &command, const Params &params, const QString &token)
    {
        return vaqtest::httpPost(server(), requestBody(command, params), token);
    }
    QString userToken(int userId, const QString &mandant) const
    {
        return makeToken(key(), TokenKind::User, userId, mandant);
    }
    // A second server with its own limits; nullptr when it does not start.
    std::unique_ptr<TestAppServer> limitedServer(int logLimit, qint64 maxBody, int idleMs, bool tls = false) const
    {
        TestAppServer::Options options;
        // The second server takes the fixture's key, so tokens made with key() are valid at both
        // servers.
        options.key = key();
        options.tls = tls;
        options.requestLogLimit = logLimit;
        options.maxBodyBytes = maxBody;
        options.idleTimeoutMs = idleMs;
        auto limited = std::make_unique<TestAppServer>(options);
        // start() gives 0 on failure, as startFailsWithoutKey() checks, so the result doubles as a
        // condition. Callers check the pointer with QVERIFY before they use it.
        return limited->start() ? std::move(limited) : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<vaqtest::TestServerFixture>();
        // The error text is passed along because a server that fails to start here leaves nothing
        // for the other tests to run against.
        QVERIFY2(m_fixture->start(), qPrintable(server().errorString()));
        QVERIFY(server().url().toString().startsWith(u"https://127.0.0.1:"));
        QVERIFY(QFile::exists(server().certificatePath()));
    }

    // Runs before each test and each table row. It resets faults, log and clock but not the data,
    // so a test that writes rows has to remove them, use keys of its own or call resetData().
    void init()
    {
        server().clearFaults();
        server().clearRequests();
        server().setClockOffset(0);
    }

    // Ends the fixture while the test run is still going on, not later with the test object.
    // Nothing may call server() after this.
    void cleanupTestCase() { m_fixture.reset(); }

    // The ini must describe this very server: its address, the key that signs tokens and the
    // certificate. Each value is compared with what the running server reports, as none of them is
    // fixed in the test.
    void clientIniCarriesServerAndKey()
    {
        QFile ini(m_fixture->iniPath());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        QVERIFY(text.contains("XmlServer=" + server().url().toString().toUtf8()));
        QVERIFY(text.contains("JwtKey=" + key()));
        QVERIFY(text.contains("CaFile=" + server().certificatePath().toUtf8()));
    }

    // Which tokens each kind of command accepts.
    void tokens_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("mandant");
        // T01 stands for a token that fails its own check, T02 for an internal token on a command
        // that needs a user, and T03 for a good token whose user or client is not accepted.
        QTest::addColumn<QString>("expectedCode"); // empty: success

        const int internal = int(TokenKind::Internal), user = int(TokenKind::User);
        QTest::newRow("internal token, configuration") << "GetConfig" << internal << -1 << "" << "";
        QTest::newRow("internal token, field definitions") << "GetTabdefDaten" << internal << -1 << "" << "";
        QTest::newRow("user token, layouts") << "ViewDataDatenGet" << user << 20 << "02" << "";
        QTest::newRow("user token before login, login") << "LoginAppServer" << user << -1 << "" << "";
        // Login has to work before a user is known, so its access check accepts a correctly signed
        // token even for user 999, whom EchoUser refuses with T03 below.
        QTest::newRow("token of no real user, login") << "LoginAppServer" << user << 999 << "09" << "";
        QTest::newRow("user token, own client") << "EchoUser" << user << 11 << "01" << "";
        // User 20 may work for clients 01 and 02, user 11 for 01 alone. That is why 02 passes here
        // and gives T03 for user 11 two rows further down.
        QTest::newRow("user token, second allowed client") << "EchoUser" << user << 20 << "02" << "";
        QTest::newRow("internal token on a user command") << "EchoUser" << internal << -1 << "" << "T02";
        QTest::newRow("client not allowed for the user") << "EchoUser" << user << 11 << "02" << "T03";
        QTest::newRow("unknown user") << "EchoUser" << user << 999 << "01" << "T03";
        QTest::newRow("locked user") << "EchoUser" << user << 30 << "01" << "T03";
        QTest::newRow("unknown user on layouts") << "ViewDataDatenAdd" << user << 999 << "01" << "T03";
        QTest::newRow("signed with another key") << "GetConfig" << int(TokenKind::OtherKey) << -1 << "" << "T01";
        // Login is lenient about the user, not about the token: a foreign key or, below, a wrong
        // GUID is still refused with T01.
        QTest::newRow("signed with another key, login") << "LoginAppServer" << int(TokenKind::OtherKey) << -1 << "" << "T01";
        QTest::newRow("expired") << "GetConfig" << int(TokenKind::Expired) << -1 << "" << "T01";
        QTest::newRow("wrong GUID") << "LoginAppServer" << int(TokenKind::WrongGuid) << -1 << "" << "T01";
        QTest::newRow("API token") << "EchoUser" << int(TokenKind::Api) << 11 << "01" << "T01";
        QTest::newRow("no token") << "GetConfig" << int(TokenKind::Empty) << -1 << "" << "T01";
    }

    void tokens()
    {
        QFETCH(QString, command);
        QFETCH(int, kind);
        QFETCH(int, userId);
        QFETCH(QString, mandant);
        QFETCH(QString, expectedCode);
        // A command made for this test with User access, so that T02 and T03 can be provoked
        // without depending on what a real command does. It is registered again for each row.
        server().addCommand({"EchoUser", CommandAccess::User, [](CommandContext &ctx) {
                                 return CommandAnswer().value("Caller", ctx.caller.userName);
                             }});
        // Parameters chosen so that a command let through by the token check does not fail for
        // missing input. The last set serves login and is also sent with EchoUser and
        // GetTabdefDaten, where it has no bearing on the expected result.
        const Params params = command == u"GetConfig"          ? Params{{"Application", "vaqTarn"}}
                              : command == u"ViewDataDatenGet" ? Params{{"Key", "X"}, {"Name", ""}, {"Mode", "0"}}
                              : command == u"ViewDataDatenAdd" ? Params{{"Key", "X"}, {"Name", "Y"}, {"Update", "0"}}
                                                               : Params{{"User", "nobody"}, {"Password", "x"}};
        const QString token = makeToken(key(), TokenKind(kind), userId, mandant);
        const HttpReply reply = post(command, params, token);
        // A refused command still answers with HTTP 200 and carries the error in its envelope. The
        // file downloads differ: they report refusals as HTTP status.
        QCOMPARE(reply.status, 200);
        const Answer answer = judge(reply);
        if (expectedCode.isEmpty()) {
            // A login with an unknown user passes the token check and is refused by the login.
            QVERIFY2(answer.check.Success || answer.check.ErrorCode == u"L01", qPrintable(answer.result.ErrorCodeText()));
        } else {
            QVERIFY(!answer.check.Success);
            QCOMPARE(answer.check.ErrorCode, expectedCode);
            QVERIFY(!answer.check.ErrorText.isEmpty());
        }
    }

    // Uses one token for both requests and moves the server's clock instead of waiting. At
    // lifetime minus 60 seconds it is accepted, at lifetime plus 1 the same token gives T01.
    void expiryFollowsTheClockOffset()
    {
        const QString token = makeToken(key(), TokenKind::Internal);
        const Params params{{"Application", "vaqTarn"}};
        // A minute before the end of its life, so that a slow machine still gets it there in time.
        server().setClockOffset(TvaqAppServerAuth::TokenLifetime - 60);
        QVERIFY(judge(post("GetConfig", params, token)).check.Success);
        server().setClockOffset(TvaqAppServerAuth::TokenLifetime + 1);
        const Answer late = judge(post("GetConfig", params, token));
        QCOMPARE(late.check.ErrorCode, QStringLiteral("T01"));
        // The refused request is logged as well, marked as having no valid token.
        QVERIFY(!server().lastRequest()->tokenValid);
    }

    // The token is valid, so the request gets as far as the command lookup, and the error text has
    // to name the command that was not found.
    void unknownCommand()
    {
        const Answer answer = judge(post("DaKopfLoeschen", {}, makeToken(key(), TokenKind::Internal)));
        QCOMPARE(answer.check.ErrorCode, QStringLiteral("S01"));
        QVERIFY(answer.check.ErrorText.contains(u"DaKopfLoeschen"));
    }

    // The bodies are written by hand because the client's writer would not produce them. The first
    // four each fail one stage later than the one before: XML syntax, root element, command
    // element, command name.
    void parseErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::newRow("not well-formed") << QByteArray("<?xml version=\"1.0\"?>\r\n<vaqDaten><Cmd>GetConfig</vaqDaten>")
                                         << "C02";
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?>\r\n<Daten><Cmd>GetConfig</Cmd></Daten>")
                                    << "C03";
        QTest::newRow("no command element") << QByteArray("<?xml version=\"1.0\"?>\r\n<vaqDaten><Params/></vaqDaten>")
                                            << "C04";
        QTest::newRow("empty command") << QByteArray("<?xml version=\"1.0\"?>\r\n<vaqDaten><Cmd Logging=\"0\"/></vaqDaten>")
                                       << "C05";
        // This row and the next hold a readable command but do not begin with the bytes of the XML
        // declaration, which is reported with a code of its own.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + requestBody("GetConfig") << "???";
        QTest::newRow("no declaration") << QByteArray("<vaqDaten><Cmd>GetConfig</Cmd></vaqDaten>") << "???";
    }

    void parseErrors()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        // Sends the raw bytes and goes round post(), which would wrap them in a correct request
        // document.
        const HttpReply reply = vaqtest::httpPost(server(), body, makeToken(key(), TokenKind::Internal));
        QCOMPARE(reply.status, 200);
        // Even for an unreadable request the answer must be an XML document, as the client reads
        // the error code out of it.
        QVERIFY(reply.body.startsWith("<?xml "));
        const Answer answer = judge(reply);
        QCOMPARE(answer.check.ErrorCode, code);
    }

    // The command element is also accepted as CMD. The test checks through the log that the
    // Logging attribute and the automatic mode were read along with it, not just that the command
    // ran.
    void upperCaseCommandElementIsRead()
    {
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<vaqDaten><CMD Logging=\"3\">GetTabdefDaten"
                                "</CMD><Automatik><Mode>AUTO</Mode></Automatik></vaqDaten>";
        QVERIFY(judge(vaqtest::httpPost(server(), body, makeToken(key(), TokenKind::Internal))).check.Success);
        // Copied out of the log, so the three comparisons look at one and the same entry.
        const LoggedRequest logged = *server().lastRequest();
        QCOMPARE(logged.command, QStringLiteral("GetTabdefDaten"));
        QCOMPARE(logged.logging, 3);
        QCOMPARE(logged.mode, QStringLiteral("AUTO"));
    }

    // The configuration table keeps NULL (no element) apart from an empty text (empty element).
    void configuration()
    {
        const HttpReply reply = post("GetConfig", {{"Application", "vaqTarn"}}, makeToken(key(), TokenKind::Internal));
        QVERIFY(reply.body.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        Table table;
        QVERIFY(TvaqAppServerHelper::XMLToDataSet(QString::fromUtf8(reply.body), &table, true));
        QCOMPARE(table.fieldCount(), 13);
        // The types must survive the way through XML; a number or flag that arrived as text would
        // fail here.
        QCOMPARE(table.fieldByName("ValueInt")->dataType(), FieldType::Integer);
        QCOMPARE(table.fieldByName("ValueBool")->dataType(), FieldType::Boolean);
        // The expected count comes from the server's own table instead of a fixed number, so the
        // sample data can grow without breaking the test.
        const int rows = server().query("SELECT count(*) FROM config WHERE cfg_app = 'vaqTarn'").value(0).value(0).toInt();
        QCOMPARE(table.recordCount(), rows);

        // The client column is searched with an empty text, and the check two lines below makes
        // sure that the row found holds an empty text and not NULL.
        QVERIFY(table.locate("SType;cfg_section;cfg_key;cfd_mandant",
                             QVariantList{"S", "Allgemein", "AnzahlKommaMenge", ""}));
        QCOMPARE(table.fieldByName("ValueInt")->value().toInt(), 3);
        QVERIFY(!table.fieldByName("cfd_mandant")->isNull());

        QVERIFY(table.locate("SType;cfg_key;cfd_suffix", QVariantList{"S", "EinfuegeModusBedingung", "1"}));
        QCOMPARE(table.fieldByName("ValueMemo")->asString(), QStringLiteral("al_art = 'E'"));
        // Rows of type S with the suffix J are sorted into NULL and empty. Both counters must rise
        // above zero, because an answer that turned one into the other would leave one of them at
        // 0.
        int nullSuffix = 0, emptySuffix = 0;
        for (table.first(); !table.eof(); table.next()) {
            if (table.fieldByName("SType")->asString() != u"S" || table.fieldByName("cfg_suffix")->asString() != u"J")
                continue;
            // NULL is asked for first, so that a field without a value is not counted as an empty
            // text.
            if (table.fieldByName("cfd_suffix")->isNull())
                ++nullSuffix;
            else if (table.fieldByName("cfd_suffix")->asString().isEmpty())
                ++emptySuffix;
        }
        QVERIFY(nullSuffix > 0);
        QVERIFY(emptySuffix > 0);
        QVERIFY(!table.locate("ValueInt", 4)); // another application's row
    }

    // The token is fine and the command exists; the missing Application parameter alone leads to
    // S02, not to an empty table.
    void configurationNeedsApplication()
    {
        QCOMPARE(judge(post("GetConfig", {}, makeToken(key(), TokenKind::Internal))).check.ErrorCode,
                 QStringLiteral("S02"));
    }

    // Besides one sample definition this pins the shape of the answer: fieldname comes first and
    // there are 11 fields, so a column added to the answer has to be added to the count here.
    void fieldDefinitions()
    {
        const HttpReply reply = post("GetTabdefDaten", {}, makeToken(key(), TokenKind::Internal));
        Table table;
        QVERIFY(TvaqAppServerHelper::XMLToDataSet(QString::fromUtf8(reply.body), &table, true));
        QCOMPARE(table.fieldNames().first(), QStringLiteral("fieldname"));
        QCOMPARE(table.fieldCount(), 11);
        QVERIFY(table.locate("fieldname", "dap_mengeks"));
        QCOMPARE(table.fieldByName("cust_displayformat")->asString(), QStringLiteral("#,##0.00"));
    }

    void login_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // accepted is the verdict on the envelope, not on the login itself; the Login value inside
        // the answer is a separate column.
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("mandant");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("allowed");
        QTest::newRow("picker") << "LAGER1" << "lager1" << true << "True" << "11" << "01" << "1" << "01";
        // The user name is matched without regard to case, the password is not: chef with chef123
        // gets in, while CHEF with Chef123 is refused two rows below.
        QTest::newRow("name in lower case") << "chef" << "chef123" << true << "True" << "20" << "01" << "3" << "01,02";
        // Name and password are right but no client is allowed. The command then succeeds and says
        // Login = False with the other values empty, unlike the refusals below, which are errors.
        QTest::newRow("no client allowed") << "PRAKTIKANT" << "praktikant" << true << "False" << "" << "" << "" << "";
        QTest::newRow("wrong password") << "CHEF" << "Chef123" << false << "" << "" << "" << "" << "";
        // A wrong password, an unknown name, a locked user and empty input all give the same L01,
        // so the code does not tell which of them it was.
        QTest::newRow("unknown user") << "NIEMAND" << "lager1" << false << "" << "" << "" << "" << "";
        QTest::newRow("locked user") << "GESPERRT" << "gesperrt" << false << "" << "" << "" << "" << "";
        QTest::newRow("empty") << "" << "" << false << "" << "" << "" << "" << "";
        QTest::newRow("quote in name") << "X' OR '1'='1" << "x" << false << "" << "" << "" << "" << "";
    }

    void login()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        const HttpReply reply =
            post("LoginAppServer", {{"User", user}, {"Password", password}, {"AppName", "vaqTarn"}},
                 makeToken(key(), TokenKind::User, -1, QString()));
        const Answer answer = judge(reply);
        QCOMPARE(answer.check.Success, accepted);
        // Checked before the branch on accepted, so the log must hide the password for refused
        // logins as well as for accepted ones.
        QCOMPARE(server().lastRequest()->params.text("Password"), QStringLiteral("***"));
        if (!accepted) {
            QCOMPARE(answer.check.ErrorCode, QStringLiteral("L01"));
            return;
        }
        const TvaqCmdParamList &values = answer.result.FContentParamList;
        // QTEST compares with the named column of the current row, which saves fetching each
        // expected value into a variable.
        QTEST(values.ValueAsString("Login"), "login");
        QTEST(values.ValueAsString("UserId"), "userId");
        QTEST(values.ValueAsString("Mandant"), "mandant");
        QTEST(values.ValueAsString("UserLevel"), "level");
        QTEST(values.ValueAsString("MandantenErlaubt"), "allowed");
    }

    // A layout stored with binary data comes back with the same bytes; the default row is
    // applied when no name is asked for; a delete leaves no row.
    void layoutRoundTrip()
    {
        const QString token = userToken(20, "01");
        // The length is given because the literal contains a zero byte: without it the text would
        // end after the 9 characters of vaqLayout instead of 14 bytes. With the 200 added below,
        // 214 bytes have to come back unchanged.
        QByteArray data("vaqLayout\x00\x01\x7f\x80\xff", 14);
        data += QByteArray(200, 'x');
        const QString base64 = QString::fromLatin1(data.toBase64());
        // The order of the pairs matters: the delete further down changes Update and Data by their
        // positions 5 and 6.
        const Params add{{"Key", "TVIEWTEST.TVGRID"}, {"Name", "Layout tvGrid"}, {"NurStandard", "True"},
                         {"UserTeam", ""}, {"UserTeamArt", "*"}, {"Update", "0"}, {"Data", base64}};
        Answer answer = judge(post("ViewDataDatenAdd", add, token));
        QVERIFY2(answer.check.Success, qPrintable(answer.result.ErrorCodeText()));
        // The add command answers with the stored row, so the result can be checked without a
        // second request. NurStandard = True shows up there as J in vd_default.
        Table stored;
        QVERIFY(TvaqAppServerHelper::XMLToDataSet(answer.result.FData, &stored, true));
        QCOMPARE(stored.recordCount(), 1);
        QCOMPARE(stored.fieldByName("vd_default")->asString(), QStringLiteral("J"));

        // An empty name with mode 0 asks for the default row, which is the one just stored for
        // this key.
        const HttpReply got = post("ViewDataDatenGet", {{"Key", "TVIEWTEST.TVGRID"}, {"Name", ""}, {"Mode", "0"}}, token);
        Table loaded;
        QVERIFY(TvaqAppServerHelper::XMLToDataSet(QString::fromUtf8(got.body), &loaded, true));
        QCOMPARE(loaded.recordCount(), 1);
        // The value is compared with the original bytes, not with the base64 text, so the decoding
        // is part of the check.
        QCOMPARE(loaded.fieldByName("vd_data")->value().toByteArray(), data);

        Params remove = add;
        // Update 2 turns the same request into a delete; the key, name and user fields stay as
        // they were, so that it hits the row stored above. This also leaves the table clean for
        // later tests.
        remove[5].second = "2";
        remove[6].second = "";
        QVERIFY(judge(post("ViewDataDatenAdd", remove, token)).check.Success);
        // Mode 1 asks for every row of the key, so a row that had merely lost its default mark
        // would still be found.
        const HttpReply gone = post("ViewDataDatenGet", {{"Key", "TVIEWTEST.TVGRID"}, {"Name", ""}, {"Mode", "1"}}, token);
        Table none;
        QVERIFY(TvaqAppServerHelper::XMLToDataSet(QString::fromUtf8(gone.body), &none, true));
        QCOMPARE(none.recordCount(), 0);
        // An empty result still describes its 7 fields, so a client can bind to the table without
        // having a row.
        QCOMPARE(none.fieldCount(), 7);
    }

    void layoutSelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("default row") << "" << 0 << QStringList{"Layout tvDaKopf"};
        QTest::newRow("named row") << "Kompakt" << 0 << QStringList{"Kompakt"};
        // A name that does not exist gives no row; there is no fall back to the default layout.
        QTest::newRow("unknown name") << "Fehlt" << 0 << QStringList{};
        // Mode 1 returns all rows of the key. The lists are compared in order, so Kompakt has to
        // come before Layout tvDaKopf.
        QTest::newRow("every row") << "" << 1 << QStringList{"Kompakt", "Layout tvDaKopf"};
    }

    void layoutSelection()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QStringList, names);
        const HttpReply reply = post("ViewDataDatenGet",
                                     {{"Key", "TVIEWDAKOPF.TVDAKOPF"}, {"Name", name}, {"Mode", QString::number(mode)}},
                                     makeToken(key(), TokenKind::Internal));
        Table table;
        QVERIFY(TvaqAppServerHelper::XMLToDataSet(QString::fromUtf8(reply.body), &table, true));
        QCOMPARE(vaqtest::tableRows(table, QStringLiteral("vd_name")), names);
    }

    // The status shows which check refused the request: 401 for a missing or expired token, 403
    // for a valid token without a user, 404 for a path that names no served file.
    void downloads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("magic");
        const int user = int(TokenKind::User);
        QTest::newRow("pdf") << "/files/Lieferschein-AB240501.pdf" << user << 200 << QByteArray("%PDF-1.4");
        QTest::newRow("jpeg") << "/files/Foto-AB240501.jpg" << user << 200 << QByteArray("\xFF\xD8\xFF");
        QTest::newRow("unknown file") << "/files/Fehlt.pdf" << user << 404 << QByteArray();
        QTest::newRow("outside the files") << "/files/../sample.sql" << user << 404 << QByteArray();
        // %2E%2E%2F is the percent-encoded form of ../, so this path means the same as the row
        // above and must end the same way once it is decoded.
        QTest::newRow("encoded separator") << "/files/%2E%2E%2Fsample.sql" << user << 404 << QByteArray();
        QTest::newRow("internal token") << "/files/Foto-AB240501.jpg" << int(TokenKind::Internal) << 403 << QByteArray();
        QTest::newRow("no token") << "/files/Foto-AB240501.jpg" << int(TokenKind::Empty) << 401 << QByteArray();
        QTest::newRow("expired") << "/files/Foto-AB240501.jpg" << int(TokenKind::Expired) << 401 << QByteArray();
    }

    void downloads()
    {
        QFETCH(QString, path);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, magic);
        // User 11 is passed for each row, but makeToken() ignores it for the internal and the
        // empty kind, which is what lets those rows expect 403 and 401.
        const HttpReply reply = vaqtest::httpGet(server(), path, makeToken(key(), TokenKind(kind), 11, "01"));
        QCOMPARE(reply.status, status);
        if (status == 200) {
            QVERIFY(reply.body.startsWith(magic));
            // A matching start could come from a file cut off after its signature, so a minimum
            // size is asked for too.
            QVERIFY(reply.body.size() > 100);
        }
    }

    // Links to the server's files; a Windows share and links climbing out with ".." are for
    // the client's name checks and name no served file.
    void fileLinksInTheDataAreServed()
    {
        const auto rows = server().query("SELECT dv_link FROM dokument "
                                         "WHERE dv_link LIKE '{APPSERVERBASEURL}/%' AND dv_link NOT LIKE '%..%'");
        // Without a minimum the loop would pass on an empty result and check nothing.
        QVERIFY(rows.size() >= 5);
        for (const QVariantList &row : rows) {
            QString link = row.value(0).toString();
            QVERIFY(link.startsWith(u"{APPSERVERBASEURL}/"));
            // Removing the placeholder leaves a path that starts with a slash, which httpGet()
            // takes as the path on this server.
            link.remove(QStringLiteral("{APPSERVERBASEURL}"));
            QCOMPARE(vaqtest::httpGet(server(), link, userToken(11, "01")).status, 200);
        }
    }

    void requestLog()
    {
        const QString token = userToken(20, "02");
        // Key is sent twice on purpose. The log must keep both pairs in the order sent, while the
        // lookup by name ignores case and gives the first value, K.
        const HttpReply reply = post("ViewDataDatenGet", {{"Key", "K"}, {"Name", ""}, {"Key", "second"}}, token);
        QVERIFY(judge(reply).check.Success);
        const QList<LoggedRequest> log = server().requests();
        // Exactly one entry is expected because init() emptied the log before this test.
        QCOMPARE(log.size(), 1);
        const LoggedRequest &r = log.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.command, QStringLiteral("ViewDataDatenGet"));
        QCOMPARE(r.params.list.size(), 3);
        QCOMPARE(r.params.list[2], (QPair<QString, QString>{"Key", "second"}));
        QCOMPARE(r.params.text("key"), QStringLiteral("K"));
        QCOMPARE(r.mode, QString()); // the client's automatic mode before any model exists
        QVERIFY(r.tokenValid);
        QCOMPARE(r.userId, 20);
        QCOMPARE(r.mandant, QStringLiteral("02"));
        QCOMPARE(r.appName, QStringLiteral("vaqTarn"));
        QCOMPARE(r.guid, TvaqAppServerAuth::VaqGuid);
        QCOMPARE(r.httpStatus, 200);
        // The time is compared with a margin of a minute in either direction, as request and check
        // do not fall into the same second for certain.
        QVERIFY(qAbs(r.time.secsTo(QDateTime::currentDateTimeUtc())) < 60);
        // Asking for a command that was not sent shows that requests() filters by name.
        QCOMPARE(server().requests("GetConfig").size(), 0);
    }

    // The log keeps the newest entries, long values cut.
    void requestLogIsBounded()
    {
        const auto limited = limitedServer(3, 64 * 1024 * 1024, 30000);
        QVERIFY(limited);
        const QString token = makeToken(key(), TokenKind::Internal);
        // Five requests meet a limit of three, so numbers 1 and 2 drop out and the log runs from 3
        // to 5, oldest first.
        for (int i = 1; i <= 5; ++i) {
            const QByteArray body = requestBody("GetTabdefDaten", {{"Nr", QString::number(i)}, {"Text", QString(20000, u'x')}});
            QVERIFY(judge(vaqtest::httpPost(*limited, body, token)).check.Success);
        }
        const QList<LoggedRequest> log = limited->requests();
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.first().params.text("Nr"), QStringLiteral("3"));
        QCOMPARE(log.last().params.text("Nr"), QStringLiteral("5"));
        // A cut value keeps its first LoggedValueChars characters and gets an ellipsis as a mark;
        // the 20000 characters sent are well above that.
        QCOMPARE(log.last().params.text("Text"), QString(TestAppServer::LoggedValueChars, u'x') + QStringLiteral("…"));
    }

    // A body above the limit is refused before it is read, a chunked body that announces no
    // length too; the server goes on serving.
    void oversizedBodyIsRefused()
    {
        const auto limited = limitedServer(100, 4000, 30000);
        QVERIFY(limited);
        const QString token = makeToken(key(), TokenKind::Internal);
        const QByteArray small = requestBody("GetTabdefDaten", {{"Text", QString(3000, u'x')}});
        // Makes sure that the text of 3000 characters plus its XML envelope really stays within
        // the limit of 4000; otherwise the success below would prove nothing.
        QVERIFY(small.size() <= 4000);
        QVERIFY(judge(vaqtest::httpPost(*limited, small, token)).check.Success);

        const HttpReply big = vaqtest::httpPost(*limited, requestBody("GetTabdefDaten", {{"Text", QString(200000, u'x')}}), token);
        QCOMPARE(big.status, 413);
        // The refusal is logged with its status and method, but since the body was not read there
        // is no command name. The search for GetTabdefDaten therefore still finds the small
        // request alone.
        QCOMPARE(limited->lastRequest()->httpStatus, 413);
        QCOMPARE(limited->lastRequest()->method, QByteArray("POST"));
        QCOMPARE(limited->requests("GetTabdefDaten").size(), 1);

        QTcpSocket raw;
        // A plain socket is used because the request has to be chunked and without Content-Length,
        // which is under full control only when the bytes are written by hand.
        raw.connectToHost(QHostAddress::LocalHost, limited->port());
        QVERIFY(raw.waitForConnected(5000));
        raw.write("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhallo\r\n0\r\n\r\n");
        // Waits with the event loop running, so sockets in this thread go on working until the
        // status line is complete.
        QTRY_VERIFY(raw.canReadLine());
        QCOMPARE(raw.readLine().trimmed(), QByteArray("HTTP/1.1 411 Length Required"));

        // Sent once more after both refusals, to show that they did not stop the server.
        QVERIFY(judge(vaqtest::httpPost(*limited, small, token)).check.Success);
    }

    // A connection that stops sending is closed after the idle time, also in the middle of a TLS
    // handshake; an answer that takes longer than that still arrives.
    void idleConnectionIsClosed_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("TLS, nothing sent") << true << QByteArray();
        // The length is explicit because the bytes contain zeros, at which a plain literal would
        // end.
        QTest::newRow("TLS, half a handshake") << true << QByteArray("\x16\x03\x01\x00\xc8\x01\x00\x00\xc4\x03\x03", 11);
        QTest::newRow("half a request head") << false << QByteArray("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        // The head announces 100 bytes and 4 follow, so the server is left waiting inside the
        // body.
        QTest::newRow("half a body") << false
                                     << QByteArray("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n<vaq");
    }
    void idleConnectionIsClosed()
    {
        QFETCH(bool, tls);
        QFETCH(QByteArray, sent);
        // The idle time is 300 ms, which keeps the four rows short; the delay of 700 ms below is
        // chosen to lie above it.
        const auto limited = limitedServer(100, 64 * 1024 * 1024, 300, tls);
        QVERIFY(limited);
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, limited->port());
        QVERIFY(raw.waitForConnected(5000));
        QElapsedTimer clock;
        clock.start();
        raw.write(sent);
        QTRY_VERIFY_WITH_TIMEOUT(raw.state() == QAbstractSocket::UnconnectedState, 5000);
        // The lower bound makes sure that the idle time ended the connection and not an immediate
        // refusal. It is 50 ms below the limit because the clock starts only after the connection
        // is made.
        QVERIFY(clock.elapsed() >= 250);

        // The answer is held back longer than the idle time allows. The connection must survive
        // this, as it is the server and not the client that keeps the other side waiting.
        limited->addFault({ServerFault::Kind::None, "GetTabdefDaten", 700});
        QVERIFY(judge(vaqtest::httpPost(*limited, requestBody("GetTabdefDaten"), makeToken(key(), TokenKind::Internal)))
                    .check.Success);
    }

    // Each accepted connection counts once, however many requests it carries; the log names
    // the connection of each request.
    void connectionsAreCounted()
    {
        const auto plain = limitedServer(100, 64 * 1024 * 1024, 30000);
        QVERIFY(plain);
        QCOMPARE(plain->connectionCount(), 0);
        const QByteArray body = requestBody("GetTabdefDaten");
        // Written by hand so that the test decides which socket carries a request; a network
        // manager would choose its connections itself.
        const QByteArray request = "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nAuthorization: "
            + makeToken(key(), TokenKind::Internal).toUtf8() + "\r\n\r\n" + body;
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, plain->port());
        QVERIFY(raw.waitForConnected(5000));
        for (int i = 1; i <= 2; ++i) {
            raw.write(request);
            // Waits until the request is in the log before the next one is written, so the two
            // requests follow each other on the connection instead of overlapping.
            QTRY_COMPARE(plain->requests().size(), i);
        }
        QCOMPARE(plain->connectionCount(), 1);
        QTcpSocket other;
        other.connectToHost(QHostAddress::LocalHost, plain->port());
        QVERIFY(other.waitForConnected(5000));
        other.write(request);
        QTRY_COMPARE(plain->requests().size(), 3);
        QCOMPARE(plain->connectionCount(), 2);
        QList<int> carriers;
        for (const LoggedRequest &logged : plain->requests())
            carriers << logged.connection;
        // Connections are numbered from 1 in the order they were accepted: two requests on the
        // first socket and one on the second give 1, 1, 2.
        QCOMPARE(carriers, (QList<int>{1, 1, 2}));
    }

    void faults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("status");   // 0: no HTTP answer
        QTest::addColumn<int>("error");    // the client's network error, also beside a status
        QTest::addColumn<QString>("code"); // the client's answer check, when an answer arrived
        const int none = QNetworkReply::NoError;
        const int closed = QNetworkReply::RemoteHostClosedError;
        // The option text reads kind, command, then details; for an error these are the code and
        // the text, split by a bar.
        QTest::newRow("error envelope") << "error:GetTabdefDaten:X17|Beleg gesperrt" << 1 << 200 << none << "X17";
        QTest::newRow("HTTP error") << "http:GetTabdefDaten:503" << 1 << 503
                                    << int(QNetworkReply::ServiceUnavailableError) << "";
        QTest::newRow("malformed body") << "malformed:GetTabdefDaten" << 1 << 200 << none << "C02";
        // Half of the body arrives before the connection closes: the close is an error, and the
        // half that came is unreadable.
        QTest::newRow("truncated body") << "truncated:GetTabdefDaten" << 1 << 200 << closed << "C02";
        // Every attempt is dropped (the HTTP client retries once on a closed connection).
        QTest::newRow("dropped connection") << "drop" << -1 << 0 << closed << "";
        QTest::newRow("dropped after the command") << "dropafter:GetTabdefDaten" << -1 << 0 << closed << "";
    }

    void faults()
    {
        QFETCH(QString, fault);
        QFETCH(int, times);
        QFETCH(int, status);
        QFETCH(int, error);
        QFETCH(QString, code);
        QString parseError;
        const auto parsed = parseFaultOption(fault, &parseError);
        QVERIFY2(parsed, qPrintable(parseError));
        // A copy is changed, because the number of times is not part of the option text. A value
        // of -1 keeps the fault in force until clearFaults().
        ServerFault limited = *parsed;
        limited.times = times;
        server().addFault(limited);
        const QString token = makeToken(key(), TokenKind::Internal);

        const HttpReply reply = post("GetTabdefDaten", {}, token);
        QCOMPARE(reply.status, status);
        QCOMPARE(int(reply.error), error);
        // networkError stays empty as soon as a status arrived. The truncated body shows the
        // difference: it has an error code from the closed connection, but also a status of 200.
        QCOMPARE(reply.networkError.isEmpty(), status != 0);
        if (!code.isEmpty())
            QCOMPARE(judge(reply).check.ErrorCode, code);
        // The log names the fault that was applied, for dropped requests too. After clearFaults()
        // the same command has to succeed and its entry to be free of a fault.
        QVERIFY(!server().lastRequest()->fault.isEmpty());
        server().clearFaults();
        QVERIFY(judge(post("GetTabdefDaten", {}, token)).check.Success);
        QVERIFY(server().lastRequest()->fault.isEmpty());
    }

    // A reset brings the sample data back on a running server; log and faults stay.
    void resetData()
    {
        const QString count = QStringLiteral("SELECT COUNT(*) FROM dapos");
        const QString mengeks = QStringLiteral("SELECT dap_mengeks FROM dapos WHERE dap_id = 10012");
        // Both values are taken from the untouched data first, so the test needs no fixed numbers
        // for the sample rows.
        const int rows = server().query(count).value(0).value(0).toInt();
        const double menge = server().query(mengeks).value(0).value(0).toDouble();
        QVERIFY(rows > 0);
        // One row is changed and the others are deleted, so the reset has to undo an update as
        // well as deletions.
        server().query(QStringLiteral("UPDATE dapos SET dap_mengeks = dap_mengeks + 7 WHERE dap_id = 10012"));
        server().query(QStringLiteral("DELETE FROM dapos WHERE dap_id <> 10012"));
        server().addFault({ServerFault::Kind::HttpError, "GetConfig"});
        // Gives the log one entry before the reset; query() adds none, so exactly this one must be
        // found afterwards.
        QVERIFY(judge(post("GetTabdefDaten", {}, makeToken(key(), TokenKind::Internal))).check.Success);

        QVERIFY2(server().resetData(), qPrintable(server().errorString()));
        QCOMPARE(server().query(count).value(0).value(0).toInt(), rows);
        QCOMPARE(server().query(mengeks).value(0).value(0).toDouble(), menge);
        QCOMPARE(server().requests().size(), 1);
        QCOMPARE(server().lastRequest()->command, QStringLiteral("GetTabdefDaten"));
        // Proves that the fault outlived the reset: without it, a GetConfig lacking its
        // Application would come back as S02 inside a 200 answer. The status 500 is what the fault
        // uses when none is given.
        QCOMPARE(post("GetConfig", {}, makeToken(key(), TokenKind::Internal)).status, 500);
        // Commands work on the fresh data.
        QVERIFY(judge(post("GetTabdefDaten", {}, makeToken(key(), TokenKind::Internal))).check.Success);
    }

    // "dropafter" carries the command out, then closes the connection without an answer;
    // "drop" closes it without carrying the command out. Every attempt that reached the server
    // is counted (the HTTP client may try once more on a closed connection).
    void dropAfterCarriesTheCommandOut_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("gfNr");
        QTest::addColumn<bool>("carriedOut");
        // Each row has a document number of its own. The uploads stay in the table after the test,
        // and a shared number would mix up the counts of the two rows.
        QTest::newRow("dropafter") << "dropafter:DvwAddDokument" << "RE240901" << true;
        QTest::newRow("drop") << "drop:DvwAddDokument" << "RE240902" << false;
    }
    void dropAfterCarriesTheCommandOut()
    {
        QFETCH(QString, fault);
        QFETCH(QString, gfNr);
        QFETCH(bool, carriedOut);
        QString parseError;
        const auto parsed = parseFaultOption(fault, &parseError);
        QVERIFY2(parsed, qPrintable(parseError));
        server().addFault(*parsed);
        const QList<QPair<QString, QString>> upload{{"DvwFunktionKz", ""}, {"GfKreis", "RE"}, {"GfNr", gfNr},
                                                    {"ArtNr", ""},          {"FileName", "Weg.txt"}, {"Blob", "eA=="}};
        // Counts the uploaded documents directly in the table, as the dropped connection leaves no
        // answer to judge by.
        const auto rows = [&] {
            return server()
                .query(QStringLiteral("SELECT COUNT(*) FROM dokument WHERE dv_gfnr = ?"), {gfNr})
                .value(0)
                .value(0)
                .toInt();
        };
        const HttpReply reply = post("DvwAddDokument", upload, userToken(11, QStringLiteral("01")));
        QCOMPARE(reply.status, 0);
        QCOMPARE(reply.error, QNetworkReply::RemoteHostClosedError);
        QVERIFY(reply.body.isEmpty());
        // Taken before the upload at the end, which would add an entry of its own.
        const qsizetype attempts = server().requests(QStringLiteral("DvwAddDokument")).size();
        QVERIFY(attempts >= 1);
        // The number of attempts is up to the HTTP client. If it tried twice, dropafter leaves 2
        // rows here and 3 after the last upload; drop leaves 0 and then 1.
        QCOMPARE(rows(), carriedOut ? attempts : 0);
        // Has to happen before the next upload, since a fault still in force could drop that one
        // too.
        server().clearFaults();
        QVERIFY(judge(post("DvwAddDokument", upload, userToken(11, QStringLiteral("01")))).check.Success);
        QCOMPARE(rows(), (carriedOut ? attempts : 0) + 1);
    }

    void faultCountsRequests()
    {
        // The last value limits the fault to two requests, so the first two answers carry X1 and
        // the third goes through without clearFaults().
        server().addFault({ServerFault::Kind::ErrorEnvelope, "GetTabdefDaten", 0, "X1", "eins", 500, 2});
        const QString token = makeToken(key(), TokenKind::Internal);
        QCOMPARE(judge(post("GetTabdefDaten", {}, token)).check.ErrorCode, QStringLiteral("X1"));
        QCOMPARE(judge(post("GetTabdefDaten", {}, token)).check.ErrorCode, QStringLiteral("X1"));
        QVERIFY(judge(post("GetTabdefDaten", {}, token)).check.Success);
    }

    // A fault names its command, and requests for other commands must neither fail nor use it up.
    void faultForOtherCommandLeavesThisOne()
    {
        server().addFault({ServerFault::Kind::HttpError, "GetConfig"});
        QVERIFY(judge(post("GetTabdefDaten", {}, makeToken(key(), TokenKind::Internal))).check.Success);
    }

    void delay()
    {
        server().addFault({ServerFault::Kind::None, "GetTabdefDaten", 400});
        QElapsedTimer timer;
        timer.start();
        const HttpReply reply = post("GetTabdefDaten", {}, makeToken(key(), TokenKind::Internal));
        // A delay of 400 ms is checked with 20 ms to spare, so that a timer firing slightly early
        // does not fail the test.
        QVERIFY(timer.elapsed() >= 380);
        QVERIFY(judge(reply).check.Success);
        // Kind None changes nothing in the answer, yet its waiting time counts as a fault and is
        // logged under this name.
        QCOMPARE(server().lastRequest()->fault, QStringLiteral("delay"));
    }

    // A delayed answer holds no other request; one connection carries several requests.
    void delayHoldsNoOtherRequest()
    {
        server().addFault({ServerFault::Kind::None, "GetConfig", 800});
        const QString token = makeToken(key(), TokenKind::Internal);
        // One manager sends all four requests, so they overlap; httpPost() hands back a finished
        // reply and could not show this.
        QNetworkAccessManager manager;
        const QNetworkRequest request = vaqtest::serverRequest(server(), "/", token);
        QList<QString> finished;
        QNetworkReply *slow = manager.post(request, requestBody("GetConfig", {{"Application", "vaqTarn"}}));
        QObject::connect(slow, &QNetworkReply::finished, [&] { finished << "GetConfig"; });
        // The three quick requests run one after another while the slow one waits for its 800 ms.
        // They have to be done within that time for GetConfig to come last in the list.
        for (int i = 0; i < 3; ++i) {
            QNetworkReply *fast = manager.post(request, requestBody("GetTabdefDaten"));
            QTRY_VERIFY_WITH_TIMEOUT(fast->isFinished(), 5000);
            QCOMPARE(fast->error(), QNetworkReply::NoError);
            QVERIFY(TvaqAppServerHelper::ParseCommandResult(QString::fromUtf8(fast->readAll())).Success);
            finished << "GetTabdefDaten";
            delete fast;
        }
        QTRY_VERIFY_WITH_TIMEOUT(slow->isFinished(), 5000);
        QCOMPARE(slow->error(), QNetworkReply::NoError);
        // If the delay blocked the server, GetConfig would finish ahead of the quick answers and
        // not be the last entry.
        QCOMPARE(finished.last(), QStringLiteral("GetConfig"));
        delete slow;
    }

    void faultOptions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("command");
        QTest::newRow("delay") << "delay:GetConfig:250" << true << int(ServerFault::Kind::None) << "GetConfig";
        QTest::newRow("delay without time") << "delay:GetConfig" << false << 0 << "";
        // An empty command between the colons makes the fault apply to every command. The status
        // must be an error, which is why 200 is refused in the next row.
        QTest::newRow("http for all") << "http::404" << true << int(ServerFault::Kind::HttpError) << "";
        QTest::newRow("http success status") << "http::200" << false << 0 << "";
        QTest::newRow("error without code") << "error:X:|Text" << false << 0 << "";
        QTest::newRow("unknown kind") << "explode" << false << 0 << "";
        QTest::newRow("dropped after the command")
            << "dropafter:DaPosUpdate" << true << int(ServerFault::Kind::DropAfterCommand) << "DaPosUpdate";
        // This kind takes a mode after the command; faultOptions() expects the mode to stay empty
        // for the other valid rows.
        QTest::newRow("total left out of a list load")
            << "nototal:LbsAbgangListeGefall:Get" << true << int(ServerFault::Kind::OmitTotal) << "LbsAbgangListeGefall";
    }

    void faultOptions()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QString error;
        const auto fault = parseFaultOption(text, &error);
        QCOMPARE(bool(fault), valid);
        // Invalid rows end here, so the 0 and the empty text in their last two columns are
        // placeholders and are not compared.
        if (!valid) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QTEST(int(fault->kind), "kind");
        QTEST(fault->command, "command");
        QCOMPARE(fault->mode, fault->kind == ServerFault::Kind::OmitTotal ? QStringLiteral("Get") : QString());
    }

    void plainHttpServer()
    {
        // The argument false gives a fixture without TLS, which shows in its http address. It has
        // its own server and key, so the request below takes both from it and not from m_fixture.
        vaqtest::TestServerFixture plain(false);
        QVERIFY(plain.start());
        QVERIFY(plain.url().toString().startsWith(u"http://127.0.0.1:"));
        const HttpReply reply = vaqtest::httpPost(plain.server(), requestBody("GetTabdefDaten"),
                                                  makeToken(plain.key(), TokenKind::Internal));
        QVERIFY(judge(reply).check.Success);
        // The signing key is set by a call without an object and so outlasts the local fixture. It
        // goes back to the key of m_fixture, with which the tests after this one work.
        TvaqAppServerAuth::SetSigningKey(key());
    }

    void startFailsWithoutKey()
    {
        TestAppServer bare(TestAppServer::Options{});
        // start() returns a port number, so 0 means that the server does not listen, and
        // errorString() has to give the reason.
        QCOMPARE(bare.start(), quint16(0));
        QVERIFY(!bare.errorString().isEmpty());
    }
};

// The test class with its Q_OBJECT lives in a .cpp, so its moc code has to be included after the
// class; without that include the program would not link.
VAQ_TEST_MAIN(TestTestServer)
#include "tst_testserver.moc"
