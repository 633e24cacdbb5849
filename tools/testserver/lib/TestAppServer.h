#pragma once

#include "ServerCommand.h"

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <memory>
#include <optional>

// One request as the server received it.
struct LoggedRequest
{
    QDateTime time;            // the server's clock (with the offset), UTC
    qint64 receivedMs = 0;     // arrival on the real clock, ms since 1970 (no offset)
    QByteArray method;         // "POST" or "GET"
    QString path;              // the request's path
    QString command;           // the command, or the path of a download
    CommandParams params;      // in document order; "Password" as "***", long values cut
    QString mode;              // text of Automatik/Mode
    int logging = 0;           // the Cmd element's Logging attribute
    bool hasToken = false;
    bool tokenValid = false;
    QString tokenInfo;         // the check's reason when not valid
    int userId = 0;
    QString mandant;
    QString appName;
    QString guid;
    int tokenTyp = -1;
    qint64 tokenIssuedAt = 0;  // the token's iat claim (seconds since 1970), 0 when unreadable
    int openAtArrival = 0;     // requests received and not yet answered when this one arrived
    int connection = 0;        // number of the connection that carried it (1 for the first accepted)
    int httpStatus = 0;        // 0 when the connection was dropped
    QString errorCode;         // empty for a successful command
    QString fault;             // the fault applied, if any (e.g. "delay", "httpError")
};

// A way for the server to misbehave, for one command (or every request when command is empty).
struct ServerFault
{
    enum class Kind {
        None,           // only the delay
        ErrorEnvelope,  // HTTP 200 with an error envelope of errorCode and errorText
        HttpError,      // the status httpStatus with a short plain-text body
        MalformedBody,  // HTTP 200 with XML that is not well-formed
        TruncatedBody,  // half of the answer, then the connection closes
        DropConnection, // the connection closes without an answer
        DropAfterCommand, // the command is carried out, then the connection closes without an answer
        OmitTotal,      // the command is carried out, its answer lacks the value "MengeGesamt"
    };
    Kind kind = Kind::None;
    QString command;    // the command name, or a download path; empty: every request
    int delayMs = 0;    // answer after this delay (with any kind); the command is carried out first
    QString errorCode = QStringLiteral("X99");
    QString errorText = QStringLiteral("Testfehler");
    int httpStatus = 500;
    int times = -1;     // how many requests it hits; -1: until cleared
    QString mode = {};  // only requests whose parameter "Mode" is this; empty: any

    // The command answered late, or refused with an error envelope carrying AText.
    static ServerFault delayed(const QString &ACommand, int AMs, int ATimes = -1)
    {
        ServerFault fault;
        fault.command = ACommand;
        fault.delayMs = AMs;
        fault.times = ATimes;
        return fault;
    }
    static ServerFault refused(const QString &ACommand, const QString &AText, int ATimes = -1)
    {
        ServerFault fault;
        fault.kind = Kind::ErrorEnvelope;
        fault.command = ACommand;
        fault.errorText = AText;
        fault.times = ATimes;
        return fault;
    }
};

class TestAppServerWorker;

// The test application server: HTTPS (or plain HTTP) on a loopback port, answering the
// client's commands from a fresh SQLite database of sample data. It runs on a thread of its
// own, so a client may block its own thread on a synchronous request. Every member is
// thread-safe.
class TestAppServer : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QByteArray key;                  // token signing key; required
        QString sqlFile;                 // sample data; empty: the repository's file
        bool tls = true;                 // false: plain HTTP
        QString certificateFile;         // PEM; empty: a self-signed certificate is made
        QString privateKeyFile;          // PEM, unencrypted
        QString certificateDirectory;    // where a made certificate goes; empty: a temporary folder
        QHostAddress address = QHostAddress::LocalHost;
        int requestLogLimit = 10000;               // newest requests kept in the log
        qint64 maxBodyBytes = 64 * 1024 * 1024;    // a larger request body is answered with HTTP 413
        int idleTimeoutMs = 30000;                 // a connection that moves no byte this long is closed
    };

    // Longer parameter values are cut to this many characters (and "…") in the log.
    static constexpr int LoggedValueChars = 4096;

    explicit TestAppServer(Options options, QObject *parent = nullptr);
    ~TestAppServer() override;

    // Loads the data and listens; port 0 picks a free port. Returns the bound port, or 0 with
    // the reason in errorString().
    quint16 start(quint16 port = 0);
    void stop();
    bool isRunning() const;
    QString errorString() const;

    quint16 port() const;
    QUrl url() const;                    // e.g. https://127.0.0.1:43117
    QString certificatePath() const;     // PEM of the certificate (a client's CA file)
    QSslCertificate certificate() const;
    QByteArray key() const;

    // Commands beyond the built-in ones (or replacing one of them); takes effect at once.
    void addCommand(const CommandSpec &spec);
    QStringList commandNames() const;

    // The request log: the newest requestLogLimit requests, including those refused before
    // they reached a command (httpStatus 411, 413 or 431).
    QList<LoggedRequest> requests() const;
    QList<LoggedRequest> requests(const QString &command) const;
    std::optional<LoggedRequest> lastRequest(const QString &command = QString()) const;
    void clearRequests();

    // Connections accepted since the server was made (a client's new connections).
    int connectionCount() const;

    // Fault injection.
    void addFault(const ServerFault &fault);
    void clearFaults();

    // Seconds added to the server's clock when it checks a token's lifetime.
    void setClockOffset(qint64 seconds);
    qint64 clockOffset() const;

    // Runs one statement on the server's database (on its thread) and returns the rows.
    QList<QVariantList> query(const QString &sql, const QVariantList &values = {}) const;
    // Replaces the database by a fresh one from the sample data; requests already carried out
    // are gone from it, the request log and the faults stay. False (with the reason in
    // errorString()) when the server is not running or the data does not load.
    bool resetData();

private:
    std::unique_ptr<TestAppServerWorker> m_worker;
};
