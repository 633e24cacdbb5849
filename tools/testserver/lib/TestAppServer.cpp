/*
 * Runs an HTTP or HTTPS server for tests on a thread of its own, answering POST commands and GET
 * file downloads from a sample database. The public class is called from outside that thread:
 * starting, stopping, resetting and querying go over as blocking calls, while log, faults and
 * clock are shared under one mutex. A request passes through HttpFrontend to handle, which lets
 * handlePost or handleGet build a Reply, logs it and gives it to send, at once or after a delay. A
 * queued fault can replace, delay or cut off an answer. Resetting and querying need a running
 * server.
 */
#include "TestAppServer.h"

#include "SampleDatabase.h"
#include "ServerCertificate.h"
#include "ServerConnections.h"
#include "ServerProtocol.h"

#include "appserver/TvaqAppServerAuth.h"

#include <QAbstractHttpServer>
#include <QAtomicInteger>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <utility>

namespace {

// Qt keeps database connection names per process, so all servers draw from this one counter. It is
// atomic because each server counts in its own thread.
QAtomicInteger<int> g_connectionCounter;
// The number of a connection, on its socket.
constexpr char kConnectionProperty[] = "vaqConnection";

const QString FilesPrefix = QStringLiteral("/files/");

// The outcome of a request before anything is written. The handlers and faults only fill it in;
// send turns it into bytes.
struct Reply
{
    // Normal leaves the connection open, Truncate announces the full length but sends half the
    // body and disconnects, Drop aborts without sending a byte.
    enum class Action { Normal, Truncate, Drop };
    int status = 200;
    QByteArray contentType = "application/xml; charset=utf-8";
    QByteArray body;
    Action action = Action::Normal;
    // Above 0 the answer waits on a timer, so the server thread can serve other requests
    // meanwhile.
    int delayMs = 0;
};

// Also used as the body of plain text errors. A status not listed, say 418 from a fault, still
// gets a complete status line with "Error".
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

QString faultName(ServerFault::Kind kind)
{
    switch (kind) {
    // A fault of kind None changes nothing but the delay, hence this name in the log.
    case ServerFault::Kind::None: return QStringLiteral("delay");
    case ServerFault::Kind::ErrorEnvelope: return QStringLiteral("errorEnvelope");
    case ServerFault::Kind::HttpError: return QStringLiteral("httpError");
    case ServerFault::Kind::MalformedBody: return QStringLiteral("malformedBody");
    case ServerFault::Kind::TruncatedBody: return QStringLiteral("truncatedBody");
    case ServerFault::Kind::DropConnection: return QStringLiteral("dropConnection");
    case ServerFault::Kind::DropAfterCommand: return QStringLiteral("dropAfterCommand");
    case ServerFault::Kind::OmitTotal: return QStringLiteral("omitTotal");
    }
    return {};
}

// HTTP header names ignore case. The first match wins, and a missing header looks the same as an
// empty one.
QByteArray headerValue(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

class TestAppServerWorker;

// Leaves the HTTP parsing to Qt and does no routing: paths and methods are told apart in the
// worker.
class HttpFrontend : public QAbstractHttpServer
{
public:
    explicit HttpFrontend(TestAppServerWorker *worker) : m_worker(worker) {}

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    // Not owned. The worker creates and deletes this object, so the pointer outlives its use.
    TestAppServerWorker *m_worker;
};

class TestAppServerWorker
{
public:
    explicit TestAppServerWorker(TestAppServer::Options options) : options(std::move(options))
    {
        registerServerCommands(registry);
    }

    TestAppServer::Options options;
    // Not recursive: code that holds it must not call a method that locks it too, such as
    // openDatabase or appendLog.
    mutable QMutex mutex; // guards the members below up to the next comment
    QList<LoggedRequest> log;
    // Kept in the order of adding, which decides which of several matching faults is used first.
    QList<ServerFault> faults;
    // Seconds added to the system time when tokens are checked and requests are dated.
    qint64 clockOffset = 0;
    int openRequests = 0; // received, answer not yet sent
    int connections = 0;  // accepted
    CommandRegistry registry;
    QString error;
    quint16 port = 0;
    bool running = false;
    ServerCertificate certificate;

    // Owned by the server thread while it runs.
    QThread thread;
    // Lives in the server thread and is the target of the calls and timers that must run there.
    // Deleting it also cancels delayed answers still waiting.
    QObject *context = nullptr;
    HttpFrontend *http = nullptr;
    // Empty while no database is open. Qt allows a connection to be used only in the thread that
    // created it, so queries on it belong in the server thread.
    QString connectionName;
    // A member so that generated certificate files last as long as the worker; the directory is
    // deleted with it.
    std::unique_ptr<QTemporaryDir> certificateDir;

    bool listenInThread(quint16 wantedPort);
    // A fresh database from the sample data under a new connection name; the old one goes.
    bool openDatabase();
    void stopInThread();
    void handle(const QHttpServerRequest &request, QTcpSocket *socket);
    // Adds an entry to the log, long values cut, the oldest entries dropped beyond the limit.
    void appendLog(LoggedRequest entry);

private:
    Reply handlePost(const QHttpServerRequest &request, LoggedRequest &entry);
    Reply handleGet(const QHttpServerRequest &request, LoggedRequest &entry);
    std::optional<ServerFault> takeFault(const QString &command, const QString &mode = QString());
    // Empty when the caller may run a command of this access; else the error code and text.
    QPair<QString, QString> checkAccess(const TvaqAppServerAuth::TCheckTokenResult &token, CommandAccess access,
                                        CommandCaller &caller);
    void send(QPointer<QTcpSocket> socket, const Reply &reply);
};

bool HttpFrontend::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    m_worker->handle(request, socket);
    // True tells the base class that the request is taken, even if the answer is sent later, so
    // missingHandler is not called for it.
    return true;
}

bool TestAppServerWorker::openDatabase()
{
    // Names run on as vaqTestServer0, vaqTestServer1 and so forth, so the new connection can exist
    // beside the old one until the swap.
    const QString fresh = QStringLiteral("vaqTestServer%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
    QString dbError;
    const QString sqlFile = options.sqlFile.isEmpty() ? SampleDatabase::defaultSqlFile() : options.sqlFile;
    if (!SampleDatabase::create(fresh, sqlFile, &dbError)) {
        // Only the failed connection goes. The current one is untouched, so after a failed reset
        // the server goes on with its old data.
        QSqlDatabase::removeDatabase(fresh);
        QMutexLocker lock(&mutex);
        error = QStringLiteral("Sample data: %1").arg(dbError);
        return false;
    }
    const QString old = std::exchange(connectionName, fresh);
    if (!old.isEmpty()) {
        // The temporary handle is gone at the end of this statement. removeDatabase must find no
        // handle left, or Qt warns that the connection is still in use. The false keeps the lookup
        // from reopening it.
        QSqlDatabase::database(old, false).close();
        QSqlDatabase::removeDatabase(old);
    }
    return true;
}

bool TestAppServerWorker::listenInThread(quint16 wantedPort)
{
    // Comes before listening so that the first request already finds its data.
    if (!openDatabase())
        return false;
    http = new HttpFrontend(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    if (options.tls) {
        configuration.setLocalCertificate(certificate.certificate);
        configuration.setPrivateKey(certificate.key);
        // Clients are not asked for a certificate.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        // Only HTTP/1.1 is offered in the TLS handshake because send writes its answers as
        // HTTP/1.1 text.
        configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
    }
    const ConnectionLimits limits{options.maxBodyBytes, options.idleTimeoutMs};
    // This callback logs requests that are reported with no more than method, path and status, so
    // their entries carry no command or token. Their time is the system time without the clock
    // offset.
    auto *tcp = new GuardedTcpServer(options.tls, configuration, limits,
                                     [this](const QByteArray &method, const QByteArray &path, int status) {
                                         LoggedRequest entry;
                                         entry.receivedMs = QDateTime::currentMSecsSinceEpoch();
                                         entry.time = QDateTime::currentDateTimeUtc();
                                         entry.method = method;
                                         // Drops the query part: "/a?b=1" is logged as "/a".
                                         entry.path = QUrl(QString::fromUtf8(path)).path();
                                         entry.httpStatus = status;
                                         appendLog(std::move(entry));
                                     });
    tcp->setOnAccepted([this](QTcpSocket *socket) {
        QMutexLocker lock(&mutex);
        // Counting up first makes the first connection number 1, which leaves 0 for a request
        // whose socket has no number.
        socket->setProperty(kConnectionProperty, ++connections);
    });
    if (!tcp->listen(options.address, wantedPort)) {
        // Not yet bound, so nobody else owns it; after bind it belongs to http. What was built
        // earlier, http and the database, is cleared by the stop that start calls on failure.
        delete tcp;
        error = QStringLiteral("Cannot listen on %1:%2").arg(options.address.toString()).arg(wantedPort);
        return false;
    }
    // With a wanted port of 0 the system picks a free one, so the real number has to be read back.
    const quint16 bound = tcp->serverPort();
    http->bind(tcp);
    QMutexLocker lock(&mutex);
    // Port and flag change under one lock, so whoever sees the server running also finds its port.
    port = bound;
    running = true;
    return true;
}

void TestAppServerWorker::stopInThread()
{
    // Takes the bound TCP server with it. This method also runs after a failed start, when http
    // may be null and the connection name empty; both cases are allowed for.
    delete http;
    http = nullptr;
    if (!connectionName.isEmpty()) {
        QSqlDatabase::database(connectionName, false).close();
        QSqlDatabase::removeDatabase(connectionName);
        connectionName.clear();
    }
    QMutexLocker lock(&mutex);
    running = false;
}

// Returns the first matching fault and counts it down. With times 2 the first hit leaves 1, the
// second reaches 0 and removes the fault; with times 0 or less it stays until cleared.
std::optional<ServerFault> TestAppServerWorker::takeFault(const QString &command, const QString &mode)
{
    QMutexLocker lock(&mutex);
    for (qsizetype i = 0; i < faults.size(); ++i) {
        ServerFault &fault = faults[i];
        // An empty command or mode in the fault matches everything. GET requests come without a
        // mode, so a fault that names one does not hit them.
        if ((!fault.command.isEmpty() && fault.command != command) || (!fault.mode.isEmpty() && fault.mode != mode))
            continue;
        // Copied first, because removeAt would leave the reference pointing at a removed element.
        const ServerFault hit = fault;
        if (fault.times > 0 && --fault.times == 0)
            faults.removeAt(i);
        return hit;
    }
    return std::nullopt;
}

// Checks the token first, then the kind of access, then the user in the database. The caller's ids
// are set even if access is refused later; name and level are set only after the database check
// has passed.
QPair<QString, QString> TestAppServerWorker::checkAccess(const TvaqAppServerAuth::TCheckTokenResult &token,
                                                         CommandAccess access, CommandCaller &caller)
{
    if (!token.Valid)
        return {ServerError::TokenInvalid, token.Info};
    if (token.TokenTyp != TvaqAppServerAuth::TTokenTyp::ttvaq)
        return {ServerError::TokenInvalid, QStringLiteral("Tokentyp nicht zulässig")};
    if (token.Guid != TvaqAppServerAuth::VaqGuid)
        return {ServerError::TokenInvalid, QStringLiteral("Ungültige GUID im Token")};

    caller.userId = token.UserId;
    caller.mandant = token.Mandant;
    caller.appName = token.AppName;
    // Both conditions are needed: user -1 with a mandant counts as a normal user and is looked up
    // in the database.
    caller.internal = token.UserId == -1 && token.Mandant.isEmpty();
    // AnyToken ends here for everyone, InternalOrUser only for internal callers. A normal user
    // calling an InternalOrUser command still goes through the database check below.
    if (access == CommandAccess::AnyToken || (caller.internal && access == CommandAccess::InternalOrUser))
        return {};
    if (caller.internal)
        return {ServerError::TokenRefused, QStringLiteral("Befehl nur mit Benutzeranmeldung zulässig")};

    // Read anew for each such request, so a user switched off in the data is refused at once, even
    // with a token that is still valid.
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    query.prepare(QStringLiteral("SELECT bn_name, bn_level, bn_mandanten FROM benutzer WHERE bn_id = ? AND bn_aktiv = 1"));
    query.addBindValue(token.UserId);
    // A failed query and a missing row lead to the same refusal.
    if (!query.exec() || !query.next())
        return {ServerError::UserRefused, QStringLiteral("Benutzer %1 unbekannt oder gesperrt").arg(token.UserId)};
    // "1, 2,,3" becomes 1, 2 and 3. Entries are compared whole, so 10 does not allow 1, and an
    // empty field allows no mandant.
    QStringList allowed = query.value(2).toString().split(u',', Qt::SkipEmptyParts);
    for (QString &m : allowed)
        m = m.trimmed();
    if (!allowed.contains(token.Mandant))
        return {ServerError::UserRefused,
                QStringLiteral("Mandant %1 ist für Benutzer %2 nicht erlaubt").arg(token.Mandant, query.value(0).toString())};
    caller.userName = query.value(0).toString();
    caller.userLevel = query.value(1).toInt();
    return {};
}

void TestAppServerWorker::handle(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Paired with requestAnswered in send.
    if (ConnectionGuard *guard = ConnectionGuard::of(socket))
        guard->requestStarted();
    LoggedRequest entry;
    entry.path = request.url().path();
    entry.receivedMs = QDateTime::currentMSecsSinceEpoch();
    entry.connection = socket ? socket->property(kConnectionProperty).toInt() : 0;
    {
        QMutexLocker lock(&mutex);
        // The old value is stored, so an entry counts the other requests still open: 0 for the
        // first, 1 for a second that arrives while the first is delayed.
        entry.openAtArrival = openRequests++;
    }
    Reply reply;
    if (request.method() == QHttpServerRequest::Method::Post) {
        entry.method = "POST";
        reply = handlePost(request, entry);
    } else if (request.method() == QHttpServerRequest::Method::Get) {
        entry.method = "GET";
        reply = handleGet(request, entry);
    } else {
        // Other methods skip the token check and the faults and are answered with 405 directly.
        entry.method = "OTHER";
        reply.status = 405;
        reply.contentType = "text/plain; charset=utf-8";
        reply.body = "Method Not Allowed";
    }
    // The client of a dropped connection sees no status, so the log has 0.
    entry.httpStatus = reply.action == Reply::Action::Drop ? 0 : reply.status;
    // Logged before sending, so that a test which has received its answer already finds the entry.
    appendLog(std::move(entry));
    // The client may hang up during a delay; the pointer then turns null instead of dangling.
    QPointer<QTcpSocket> target(socket);
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, context, [this, target, reply] { send(target, reply); });
    else
        send(target, reply);
}

namespace {

// The iat claim read from the token's payload without any check.
qint64 issuedAt(const QByteArray &token)
{
    const QList<QByteArray> parts = token.split('.');
    // A missing token, a wrong number of parts and a payload without the claim all give 0.
    if (parts.size() != 3)
        return 0;
    const QByteArray payload =
        QByteArray::fromBase64(parts.at(1), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return qint64(QJsonDocument::fromJson(payload).object().value(QStringLiteral("iat")).toDouble());
}

// Rejected tokens are logged as well, with whatever the check could read from them; the text is
// kept only for those.
void fillToken(LoggedRequest &entry, const TvaqAppServerAuth::TCheckTokenResult &token, const QByteArray &raw)
{
    entry.tokenIssuedAt = issuedAt(raw);
    entry.tokenValid = token.Valid;
    entry.tokenInfo = token.Valid ? QString() : token.Info;
    entry.userId = token.UserId;
    entry.mandant = token.Mandant;
    entry.appName = token.AppName;
    entry.guid = token.Guid;
    entry.tokenTyp = int(token.TokenTyp);
}

// Applies a fault that replaces the answer; false when the request is to be answered normally.
bool applyFault(const std::optional<ServerFault> &fault, const QString &command, Reply &reply, LoggedRequest &entry)
{
    if (!fault)
        return false;
    entry.fault = faultName(fault->kind);
    // Set for all kinds, so those that return false below delay the normal answer too.
    reply.delayMs = fault->delayMs;
    switch (fault->kind) {
    case ServerFault::Kind::None:
        return false;
    // The HTTP status stays 200; the error is only in the body.
    case ServerFault::Kind::ErrorEnvelope:
        reply.body = ServerProtocol::errorAnswer(fault->errorCode, fault->errorText);
        entry.errorCode = fault->errorCode;
        return true;
    case ServerFault::Kind::HttpError:
        reply.status = fault->httpStatus;
        reply.contentType = "text/plain; charset=utf-8";
        reply.body = reasonPhrase(fault->httpStatus);
        return true;
    case ServerFault::Kind::MalformedBody:
        reply.body = ServerProtocol::malformedAnswer(command);
        return true;
    case ServerFault::Kind::TruncatedBody:
        // A complete answer is built here, and send cuts it in half.
        reply.body = ServerProtocol::okAnswer(command, CommandAnswer().value(QStringLiteral("Info"),
                                                                             QStringLiteral("abgeschnitten")));
        reply.action = Reply::Action::Truncate;
        return true;
    case ServerFault::Kind::DropConnection:
        reply.action = Reply::Action::Drop;
        return true;
    // False lets the command run and change data, while the action already set makes its answer
    // get lost.
    case ServerFault::Kind::DropAfterCommand:
        reply.action = Reply::Action::Drop;
        return false;
    // Nothing to replace yet: handlePost takes the total out once the command has produced it.
    case ServerFault::Kind::OmitTotal:
        return false;
    }
    return false;
}

} // namespace

Reply TestAppServerWorker::handlePost(const QHttpServerRequest &request, LoggedRequest &entry)
{
    qint64 offset;
    {
        QMutexLocker lock(&mutex);
        offset = clockOffset;
    }
    // An offset of 3600 checks the token as if it were an hour later. The entry's receivedMs stays
    // on the real clock.
    const qint64 now = QDateTime::currentSecsSinceEpoch() + offset;
    entry.time = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);

    // A request that cannot be parsed is not refused until the token has been logged and the
    // faults have been looked at, so faults can hit it too.
    const ServerProtocol::Request parsed = ServerProtocol::parseRequest(request.body());
    entry.command = parsed.command;
    entry.mode = parsed.mode;
    entry.logging = parsed.logging;
    entry.params = parsed.params;
    // Masks the copy for the log only; the command still gets the real value from parsed.params.
    for (auto &param : entry.params.list)
        if (param.first.compare(u"Password", Qt::CaseInsensitive) == 0)
            param.second = QStringLiteral("***");

    const QByteArray token = headerValue(request, "Authorization");
    entry.hasToken = !token.isEmpty();
    const auto checked = TvaqAppServerAuth::CheckToken(QString::fromUtf8(token), options.key, now);
    fillToken(entry, checked, token);

    Reply reply;
    // The fault's mode is compared with the Mode parameter, not with parsed.mode. Faults come
    // before the access check, so they also work without a valid token.
    const std::optional<ServerFault> fault = takeFault(parsed.command, parsed.params.text(QStringLiteral("Mode")));
    if (applyFault(fault, parsed.command, reply, entry))
        return reply;

    // Works on the same reply that applyFault has touched, so an error answer keeps its delay or
    // drop. The HTTP status stays 200.
    auto fail = [&](const QString &code, const QString &text) {
        entry.errorCode = code;
        reply.body = ServerProtocol::errorAnswer(code, text);
        return reply;
    };
    if (!parsed.ok)
        return fail(parsed.errorCode, parsed.errorText);

    // A copy, so that the handler runs without the lock and addCommand can change the registry
    // meanwhile.
    CommandSpec spec;
    {
        QMutexLocker lock(&mutex);
        const CommandSpec *found = registry.find(parsed.command);
        if (!found)
            return fail(ServerError::UnknownCommand, QStringLiteral("Unbekannter Befehl: %1").arg(parsed.command));
        spec = *found;
    }
    CommandCaller caller;
    // Needs the access level of the command, so an unknown command is reported as such whatever
    // the token.
    const auto refused = checkAccess(checked, spec.access, caller);
    if (!refused.first.isEmpty())
        return fail(refused.first, refused.second);

    CommandAnswer answer;
    try {
        CommandContext ctx{parsed.command, parsed.params, caller, QSqlDatabase::database(connectionName, false)};
        answer = spec.handler(ctx);
    } catch (const std::exception &e) {
        answer = CommandAnswer::error(ServerError::Database, QString::fromUtf8(e.what()));
    }
    if (!answer.ok)
        return fail(answer.errorCode, answer.errorText);
    if (fault && fault->kind == ServerFault::Kind::OmitTotal)
        answer.values.removeIf([](const auto &AValue) { return AValue.first == u"MengeGesamt"; });
    reply.body = ServerProtocol::okAnswer(parsed.command, answer);
    return reply;
}

Reply TestAppServerWorker::handleGet(const QHttpServerRequest &request, LoggedRequest &entry)
{
    qint64 offset;
    {
        QMutexLocker lock(&mutex);
        offset = clockOffset;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch() + offset;
    entry.time = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
    // The path stands in for the command, so faults and log searches can name a file such as
    // "/files/a.pdf".
    entry.command = entry.path;
    const QByteArray token = headerValue(request, "Authorization");
    entry.hasToken = !token.isEmpty();
    const auto checked = TvaqAppServerAuth::CheckToken(QString::fromUtf8(token), options.key, now);
    fillToken(entry, checked, token);

    Reply reply;
    reply.contentType = "text/plain; charset=utf-8";
    if (applyFault(takeFault(entry.path), entry.path, reply, entry))
        return reply;

    auto fail = [&](int status) {
        reply.status = status;
        reply.body = reasonPhrase(status);
        return reply;
    };
    CommandCaller caller;
    // Downloads need a real user. An internal token is valid but refused, which gives 403; an
    // invalid one gives 401.
    const auto refused = checkAccess(checked, CommandAccess::User, caller);
    if (!refused.first.isEmpty()) {
        entry.errorCode = refused.first;
        return fail(refused.first == ServerError::TokenInvalid ? 401 : 403);
    }
    // Comes after the access check, so a caller without access does not learn which paths exist.
    if (!entry.path.startsWith(FilesPrefix))
        return fail(404);
    // The name is only compared with the stored names; it never reaches the file system.
    const QString name = entry.path.mid(FilesPrefix.size());
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    // Looks in both tables, hence the name bound twice; only the first row found is sent.
    query.prepare(QStringLiteral(
        "SELECT dv_blob FROM dokument WHERE dv_file = ? UNION ALL SELECT dd_blob FROM druckdatei WHERE dd_file = ?"));
    query.addBindValue(name);
    query.addBindValue(name);
    if (!query.exec() || !query.next())
        return fail(404);
    reply.body = query.value(0).toByteArray();
    // Lower case makes "A.PDF" a PDF as well. A name without a suffix goes out as plain bytes.
    const QString suffix = QFileInfo(name).suffix().toLower();
    reply.contentType = suffix == u"pdf"                       ? "application/pdf"
                        : (suffix == u"jpg" || suffix == u"jpeg") ? "image/jpeg"
                                                                  : "application/octet-stream";
    return reply;
}

void TestAppServerWorker::appendLog(LoggedRequest entry)
{
    // Done before locking, as the entry still belongs to this call alone. A cut value ends up one
    // character longer than the limit because of the ellipsis.
    for (auto &param : entry.params.list) {
        if (param.second.size() > TestAppServer::LoggedValueChars)
            param.second = param.second.left(TestAppServer::LoggedValueChars) + QStringLiteral("…");
    }
    QMutexLocker lock(&mutex);
    log.append(std::move(entry));
    // A limit of 0 or less still keeps the newest entry.
    while (log.size() > std::max(1, options.requestLogLimit))
        log.removeFirst();
}

void TestAppServerWorker::send(QPointer<QTcpSocket> socket, const Reply &reply)
{
    {
        // Comes before the socket check, so requests whose client has gone are counted down too.
        QMutexLocker lock(&mutex);
        --openRequests;
    }
    if (!socket)
        return;
    if (ConnectionGuard *guard = ConnectionGuard::of(socket))
        guard->requestAnswered();
    if (reply.action == Reply::Action::Drop) {
        socket->abort();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    // The full size is announced even when truncating: a body of 101 bytes is announced as 101,
    // but only 50 follow, so the client can notice the loss.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    if (reply.action == Reply::Action::Truncate) {
        socket->write(head + reply.body.left(reply.body.size() / 2));
        // Closes only after the pending bytes are written, unlike abort, which discards them.
        socket->disconnectFromHost();
        return;
    }
    socket->write(head + reply.body);
}

// ---------------------------------------------------------------------------------------------

TestAppServer::TestAppServer(Options options, QObject *parent)
    : QObject(parent), m_worker(std::make_unique<TestAppServerWorker>(std::move(options)))
{
}

TestAppServer::~TestAppServer()
{
    // The thread has to end first, since destroying a running QThread aborts the program.
    stop();
}

// Returns the bound port, or 0 with the reason in errorString. On a running server the argument is
// ignored and the current port returned.
quint16 TestAppServer::start(quint16 port)
{
    TestAppServerWorker &w = *m_worker;
    if (isRunning())
        return this->port();
    if (w.options.key.isEmpty()) {
        w.error = QStringLiteral("No token signing key given");
        return 0;
    }
    // A valid certificate is kept over stop and start, so clients that trust it can go on using
    // it.
    if (w.options.tls && !w.certificate.isValid()) {
        QString error;
        bool ok;
        if (!w.options.certificateFile.isEmpty()) {
            ok = ServerCertificate::load(w.options.certificateFile, w.options.privateKeyFile, &w.certificate, &error);
        } else {
            QString directory = w.options.certificateDirectory;
            if (directory.isEmpty()) {
                w.certificateDir = std::make_unique<QTemporaryDir>();
                directory = w.certificateDir->path();
            }
            ok = ServerCertificate::generate(directory, &w.certificate, &error);
        }
        if (!ok) {
            w.error = error;
            return 0;
        }
    }

    w.thread.setObjectName(QStringLiteral("vaqTestServer"));
    w.thread.start();
    w.context = new QObject;
    // Must be moved before the first call to it, as calls run in the thread the object lives in.
    w.context->moveToThread(&w.thread);
    bool ok = false;
    // Blocking until done is what allows the lambda to hold references to locals. Called from the
    // server thread itself, it would deadlock.
    QMetaObject::invokeMethod(w.context, [&w, &ok, port] { ok = w.listenInThread(port); },
                              Qt::BlockingQueuedConnection);
    // The thread is already running here, so a failed start needs a full stop; the error text is
    // carried across it.
    if (!ok) {
        const QString error = w.error;
        stop();
        w.error = error;
        return 0;
    }
    return this->port();
}

void TestAppServer::stop()
{
    TestAppServerWorker &w = *m_worker;
    // Asks the thread, not the running flag, because after a failed start the thread runs while
    // the flag is still false.
    if (!w.thread.isRunning())
        return;
    QObject *context = w.context;
    QMetaObject::invokeMethod(context, [&w, context] {
        w.stopInThread();
        // Deleted in its own thread, after the server and the database are gone.
        delete context;
    }, Qt::BlockingQueuedConnection);
    w.context = nullptr;
    w.thread.quit();
    // Only after this is it certain that nothing in the server thread touches the worker. Log and
    // faults remain for reading.
    w.thread.wait();
}

bool TestAppServer::isRunning() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->running;
}

QString TestAppServer::errorString() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->error;
}

quint16 TestAppServer::port() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->port;
}

QUrl TestAppServer::url() const
{
    QUrl url;
    url.setScheme(m_worker->options.tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(m_worker->options.address.toString());
    url.setPort(port());
    return url;
}

QString TestAppServer::certificatePath() const
{
    return m_worker->certificate.certificatePath;
}

QSslCertificate TestAppServer::certificate() const
{
    return m_worker->certificate.certificate;
}

QByteArray TestAppServer::key() const
{
    return m_worker->options.key;
}

// Works while the server runs; a request that has already looked up its command goes on with its
// copy.
void TestAppServer::addCommand(const CommandSpec &spec)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->registry.add(spec);
}

QStringList TestAppServer::commandNames() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->registry.names();
}

// Returns a copy, so the caller can walk through it while new requests are logged.
QList<LoggedRequest> TestAppServer::requests() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->log;
}

QList<LoggedRequest> TestAppServer::requests(const QString &command) const
{
    QList<LoggedRequest> out;
    // The call takes the lock itself, so it must not be held here.
    for (const LoggedRequest &r : requests())
        if (r.command == command)
            out << r;
    return out;
}

// An empty command means the newest request of any kind.
std::optional<LoggedRequest> TestAppServer::lastRequest(const QString &command) const
{
    const QList<LoggedRequest> all = command.isEmpty() ? requests() : requests(command);
    if (all.isEmpty())
        return std::nullopt;
    return all.last();
}

void TestAppServer::clearRequests()
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->log.clear();
}

void TestAppServer::addFault(const ServerFault &fault)
{
    QMutexLocker lock(&m_worker->mutex);
    // Goes to the end, so an earlier matching fault that is never used up keeps this one from
    // being reached.
    m_worker->faults.append(fault);
}

// Counts on over stop and start, and clearing the log does not reset it.
int TestAppServer::connectionCount() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->connections;
}

void TestAppServer::clearFaults()
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->faults.clear();
}

void TestAppServer::setClockOffset(qint64 seconds)
{
    QMutexLocker lock(&m_worker->mutex);
    // Replaces the earlier offset instead of adding to it; negative values go back in time.
    m_worker->clockOffset = seconds;
}

qint64 TestAppServer::clockOffset() const
{
    QMutexLocker lock(&m_worker->mutex);
    return m_worker->clockOffset;
}

// The swap runs in the server thread between two requests, so no command sees half-loaded data.
// Log, faults and clock offset stay as they are.
bool TestAppServer::resetData()
{
    TestAppServerWorker &w = *m_worker;
    if (!isRunning()) {
        QMutexLocker lock(&w.mutex);
        w.error = QStringLiteral("The server is not running");
        return false;
    }
    bool ok = false;
    QMetaObject::invokeMethod(w.context, [&w, &ok] { ok = w.openDatabase(); }, Qt::BlockingQueuedConnection);
    return ok;
}

// Runs the SQL on the server's own connection, with values bound to the placeholders in order. A
// stopped server, failed SQL and a result without rows all give an empty list.
QList<QVariantList> TestAppServer::query(const QString &sql, const QVariantList &values) const
{
    QList<QVariantList> rows;
    TestAppServerWorker &w = *m_worker;
    if (!isRunning())
        return rows;
    QMetaObject::invokeMethod(w.context, [&] {
        QSqlQuery q(QSqlDatabase::database(w.connectionName, false));
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            return;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            rows << row;
        }
    }, Qt::BlockingQueuedConnection);
    return rows;
}
