#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QString>
#include <QUrl>

#include <functional>
#include <utility>

class HttpClient;

using HttpHeaderList = QList<std::pair<QByteArray, QByteArray>>;

// One HTTP exchange as the transport sends it.
struct HttpRequest
{
    QByteArray method = QByteArrayLiteral("POST");
    QUrl url;
    HttpHeaderList headers;  // sent in this order
    QByteArray contentType;  // empty: no content type
    QByteArray body;
    int timeoutMs = 0;       // 0: the transport's default
    bool followRedirects = false;
    QString proxyServer;     // used when not empty and proxyPort > 0
    int proxyPort = 0;
    QString proxyUser;
    QString proxyPassword;
    QString failure;         // not empty: fails with this text without being sent
    // A read: goes over a kept-alive connection and Qt may send it again when that connection
    // turns out closed. Otherwise a change: a connection of its own, sent at most once.
    bool changesNothing = false;
};

// What came back: an HTTP status with its answer, or why none arrived.
struct HttpResponse
{
    int status = 0;  // 0: no HTTP answer (refused, time-out, TLS failure, aborted)
    QByteArray reason;
    HttpHeaderList headers;
    QByteArray body;  // decompressed
    QString errorText;
    // A change only: no HTTP status came back after the request reached the socket
    // (connection closed, time-out, refused resend), or a gateway answered 502 or 504: the
    // server may have carried it out.
    bool outcomeUnknown = false;

    bool hasStatus() const { return status > 0; }
};

// The pool of asynchronous clients. An entry is in use from GetInstance until its
// request's completion has called ReturnInstance; entries are kept for reuse, so the
// pool grows to the largest number of simultaneous requests.
class TRestInstances
{
public:
    struct TRestInstanceRecord
    {
        bool InUse = false;
        HttpClient *RestClient = nullptr;  // its own thread and network manager
    };

    TRestInstances() = default;
    TRestInstances(const TRestInstances &) = delete;
    TRestInstances &operator=(const TRestInstances &) = delete;
    ~TRestInstances();

    // Key of a free entry, now marked in use; a new entry when all are in use.
    int GetInstance(TRestInstanceRecord &AInstanceListItem);
    void ReturnInstance(int AInstanceID);

    int count() const;
    int inUseCount() const;
    // Aborts running requests of entries in use (their completions are dropped),
    // ends the clients' threads and frees the entries.
    void clear(int threadWaitMs);

private:
    QMap<int, TRestInstanceRecord> FRestInstanceList;
};

// HTTP(S) over QNetworkAccessManager. Certificates are always verified; a CA file
// (ini section "Allgemein", key "CaFile") adds authorities to the system's. Each client has two
// managers: reads share kept-alive connections, every change opens a connection of its own.
class AppServerTransport
{
public:
    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr int ShutdownWaitMs = 5000;

    using Completion = std::function<void(const HttpResponse &)>;

    // Synchronous exchange under the transport lock, on a thread of its own with its
    // own manager; the calling thread blocks (no event loop runs on it).
    static HttpResponse execute(const HttpRequest &request);

    // Asynchronous exchange on a pooled client. The completion runs exactly once and
    // never before this call has returned: on the main thread when onMainThread,
    // else on the client's thread. The pool entry is returned before it runs; what the
    // completion throws goes to the error reporter (util/VaqExceptionGuard.h).
    static void start(const HttpRequest &request, Completion completion, bool onMainThread);

    // The transport lock: held by a synchronous exchange, briefly by the pool.
    static QRecursiveMutex &lock();
    static TRestInstances &instances();

    // Time-out applied when a request gives 0 (tests lower it).
    static void setDefaultTimeout(int ms);
    static int defaultTimeout();

    // Reads "CaFile" from the ini file (a relative path is taken from the ini's folder).
    // Done once on first use with the ini beside the executable.
    static void loadSettings(const QString &iniPath);
    // Trust the certificates in this PEM or DER file besides the system's; empty: none.
    static void setCaFile(const QString &path);
    static QString caFile();

    // Waits, handling events, until no pooled request is in use or waitMs has passed;
    // then aborts what is left (dropping its completions) and frees every client.
    // The transport is set up again on next use.
    static void shutdown(int waitMs = ShutdownWaitMs);
};
