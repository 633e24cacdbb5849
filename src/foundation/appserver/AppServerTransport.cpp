#include "appserver/AppServerTransport.h"

#include "appserver/TvaqJwtKey.h"
#include "log/VaqLog.h"
#include "util/VaqExceptionGuard.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSemaphore>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QThread>
#include <QTimer>
#include <QWaitCondition>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

// A request with what the transport adds before it leaves the calling thread.
struct PreparedRequest
{
    HttpRequest request;
    int timeoutMs = 0;
    QSslConfiguration tls;
    QString setupError;  // fails the request without sending it
};

using Done = std::function<void(const HttpResponse &)>;

// Held open until the starting call returns; a completion waits on it.
struct Gate
{
    QMutex mutex;
    QWaitCondition condition;
    bool open = false;

    void release()
    {
        QMutexLocker locker(&mutex);
        open = true;
        condition.wakeAll();
    }
    void wait()
    {
        QMutexLocker locker(&mutex);
        while (!open)
            condition.wait(&mutex);
    }
};

struct GateOpener
{
    std::shared_ptr<Gate> gate;
    ~GateOpener() { gate->release(); }
};

// Runs the exchange on the client's thread; a step that throws before the request is sent
// fails the request instead of leaving done uncalled.
void runGuarded(HttpClient *client, const PreparedRequest &prepared, const Done &done);

// Network-level failures carry no usable HTTP status.
bool isNetworkFailure(QNetworkReply::NetworkError error)
{
    return error != QNetworkReply::NoError && int(error) < 200;
}

// A request body that can be read once and never rewound. Qt's HTTP/1 channel sends a
// request again on its own when the connection closes before the answer; with this body it
// cannot, and the reply fails with ContentReSendError instead.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(m_data.size()) - m_pos);
        if (n <= 0)
            return m_pos >= m_data.size() ? -1 : 0;
        std::memcpy(data, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

// The text of a failure without an HTTP status; the transport's own words are German,
// Qt's message follows.
QString failureText(QNetworkReply *reply, bool timedOut, int timeoutMs)
{
    if (timedOut)
        return QStringLiteral("Zeitüberschreitung: keine Antwort innerhalb von %1 ms").arg(timeoutMs);
    switch (reply->error()) {
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Verbindung geschlossen, bevor eine Antwort kam (%1)").arg(reply->errorString());
    case QNetworkReply::ContentReSendError:
        return QStringLiteral("Verbindung vor der Antwort verloren; die Anfrage wird nicht erneut gesendet (%1)")
            .arg(reply->errorString());
    default:
        return reply->errorString();
    }
}

} // namespace

// One network manager on a thread of its own.
class HttpClient : public QObject
{
public:
    static HttpClient *create(const QString &name)
    {
        auto *thread = new QThread;
        thread->setObjectName(name);
        auto *client = new HttpClient(thread);
        client->moveToThread(thread);
        thread->start();
        return client;
    }

    // Aborts running requests (dropping their completions when drop), ends the thread
    // and frees the client. A thread that does not end within waitMs is left alone.
    static void destroy(HttpClient *client, bool drop, int waitMs)
    {
        if (!client)
            return;
        QThread *thread = client->m_thread;
        QMetaObject::invokeMethod(client, [client, drop] { client->abortAll(drop); }, Qt::QueuedConnection);
        thread->quit();
        if (!thread->wait(QDeadlineTimer(waitMs > 0 ? waitMs : 1000))) {
            siMain().logError(QStringLiteral("HTTP-Thread endet nicht: ") + thread->objectName());
            return;
        }
        delete client;
        delete thread;
    }

    void abortAll(bool drop)
    {
        const auto running = m_running;
        for (QNetworkReply *reply : running) {
            if (drop)
                reply->setProperty("vaqDropped", true);
            reply->abort();
        }
    }

    // Runs on the client's thread.
    void run(const PreparedRequest &prepared, Done done)
    {
        const HttpRequest &r = prepared.request;
        if (!prepared.setupError.isEmpty()) {
            HttpResponse failed;
            failed.errorText = prepared.setupError;
            done(failed);
            return;
        }
        const bool change = !r.changesNothing;
        QNetworkAccessManager *manager = managerFor(change);
        // A change never finds a connection left by an earlier one: if one is still cached
        // (normally cleared after the last change), it goes now.
        if (change && m_runningChanges == 0)
            manager->clearConnectionCache();
        const QNetworkProxy proxy = !r.proxyServer.isEmpty() && r.proxyPort > 0
            ? QNetworkProxy(QNetworkProxy::HttpProxy, r.proxyServer, quint16(r.proxyPort), r.proxyUser,
                            r.proxyPassword)
            : QNetworkProxy(QNetworkProxy::DefaultProxy);
        if (manager->proxy() != proxy)
            manager->setProxy(proxy);

        QNetworkRequest request(r.url);
        for (const auto &[name, value] : r.headers)
            request.setRawHeader(name, value);
        if (!r.contentType.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, r.contentType);
        // Followed redirects stay on the same origin: the Authorization header goes along.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             r.followRedirects ? QNetworkRequest::SameOriginRedirectPolicy
                                               : QNetworkRequest::ManualRedirectPolicy);
        if (r.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
            request.setSslConfiguration(prepared.tls);
        // HTTP/1.1: one request at a time on a connection, which the rules below rely on.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

        QNetworkReply *reply = nullptr;
        if (r.method == "GET") {
            reply = manager->get(request);
        } else if (!change) {
            // A read may be sent again: Qt does so once when a kept-alive connection turns out
            // closed by the server.
            reply = r.method == "POST" ? manager->post(request, r.body)
                                       : manager->sendCustomRequest(request, r.method, r.body);
        } else {
            // A change on a connection of its own with a body that cannot be sent twice: it
            // reaches the server at most once.
            request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
            request.setHeader(QNetworkRequest::ContentLengthHeader, qlonglong(r.body.size()));
            auto *body = new OneShotBody(r.body);
            reply = r.method == "POST" ? manager->post(request, body)
                                       : manager->sendCustomRequest(request, r.method, body);
            body->setParent(reply);
        }
        m_running.insert(reply);
        if (change)
            ++m_runningChanges;

        // Read time-out: restarted whenever bytes move.
        auto timedOut = std::make_shared<bool>(false);
        auto sent = std::make_shared<bool>(false);
        auto sslErrors = std::make_shared<QStringList>();
        auto *timer = new QTimer(reply);
        timer->setSingleShot(true);
        timer->setInterval(prepared.timeoutMs);
        connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
            *timedOut = true;
            reply->abort();
        });
        connect(reply, &QNetworkReply::uploadProgress, timer, [timer, sent](qint64 bytesSent, qint64) {
            if (bytesSent > 0)
                *sent = true;
            timer->start();
        });
        connect(reply, &QNetworkReply::requestSent, timer, [sent] { *sent = true; });
        connect(reply, &QNetworkReply::downloadProgress, timer, [timer] { timer->start(); });
        connect(reply, &QNetworkReply::sslErrors, reply, [sslErrors](const QList<QSslError> &errors) {
            for (const QSslError &error : errors)
                sslErrors->append(error.errorString());
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply, timer, timedOut, sent, sslErrors, done, change,
                                                        timeoutMs = prepared.timeoutMs] {
            timer->stop();
            m_running.remove(reply);
            reply->deleteLater();
            if (change) {
                --m_runningChanges;
                // Ends the change's connection before anything the completion starts.
                QMetaObject::invokeMethod(this, [this] { dropChangeConnections(); }, Qt::QueuedConnection);
            }
            if (reply->property("vaqDropped").toBool())
                return;
            HttpResponse response;
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            if (*timedOut) {
                response.errorText = failureText(reply, true, timeoutMs);
                response.outcomeUnknown = change && *sent;
            } else if (status > 0 && !isNetworkFailure(reply->error())) {
                response.status = status;
                response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
                response.headers = reply->rawHeaderPairs();
                response.body = reply->readAll();
                // A gateway that gave up may have passed the request on.
                response.outcomeUnknown = change && (status == 502 || status == 504);
            } else {
                QString text = failureText(reply, false, timeoutMs);
                for (const QString &error : std::as_const(*sslErrors))
                    if (!text.contains(error))
                        text += QStringLiteral("; ") + error;
                response.errorText = text;
                // Sent, or an answer begun: the server may have carried the change out.
                response.outcomeUnknown =
                    change && (*sent || status > 0 || reply->error() == QNetworkReply::ContentReSendError);
            }
            done(response);
        });
        timer->start();
    }

private:
    explicit HttpClient(QThread *thread) : m_thread(thread) {}

    // Reads: HTTP/1.1 connections kept alive for the next read; this cache is never cleared.
    // Changes: no connection outlives its change (clearing the cache ends the manager's HTTP
    // thread with every connection of it).
    QNetworkAccessManager *managerFor(bool change)
    {
        QNetworkAccessManager *&manager = change ? m_changeManager : m_readManager;
        if (!manager) {
            manager = new QNetworkAccessManager(this);
            manager->setAutoDeleteReplies(false);
        }
        return manager;
    }

    void dropChangeConnections()
    {
        if (m_changeManager && m_runningChanges == 0)
            m_changeManager->clearConnectionCache();
    }

    QThread *m_thread;
    QNetworkAccessManager *m_readManager = nullptr;
    QNetworkAccessManager *m_changeManager = nullptr;
    int m_runningChanges = 0;
    QSet<QNetworkReply *> m_running;
};

namespace {

void runGuarded(HttpClient *client, const PreparedRequest &prepared, const Done &done)
{
    QString error;
    if (!vaqTry(QStringLiteral("HttpClient.run"), [&] { client->run(prepared, done); }, &error)) {
        HttpResponse failed;
        failed.errorText = error;
        done(failed);
    }
}

struct TransportState
{
    QRecursiveMutex lock;
    TRestInstances pool;
    HttpClient *syncClient = nullptr;
    QPointer<QObject> mainReceiver;
    std::atomic<int> defaultTimeout{AppServerTransport::DefaultTimeoutMs};
    std::atomic<bool> postRoutine{false};

    QMutex tlsMutex;
    bool tlsLoaded = false;
    QString caFile;
    QSslConfiguration tls;
    QString caError;
};

TransportState &state()
{
    static TransportState s;
    return s;
}

void shutdownAtExit()
{
    state().postRoutine = false;
    AppServerTransport::shutdown(0);
}

void ensureSetUp()
{
    TransportState &s = state();
    if (!s.postRoutine.exchange(true) && QCoreApplication::instance())
        qAddPostRoutine(shutdownAtExit);
    QMutexLocker locker(&s.lock);
    if (!s.mainReceiver && QCoreApplication::instance()) {
        auto *receiver = new QObject;
        receiver->moveToThread(QCoreApplication::instance()->thread());
        s.mainReceiver = receiver;
    }
}

void applyCaFile(TransportState &s, const QString &path)
{
    s.caFile = path;
    s.caError.clear();
    s.tls = QSslConfiguration::defaultConfiguration();
    s.tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (path.isEmpty())
        return;
    QList<QSslCertificate> certificates = QSslCertificate::fromPath(path, QSsl::Pem);
    if (certificates.isEmpty())
        certificates = QSslCertificate::fromPath(path, QSsl::Der);
    if (certificates.isEmpty()) {
        s.caError = QStringLiteral("CA-Datei nicht lesbar: %1").arg(QDir::toNativeSeparators(path));
        siMain().logError(s.caError);
        return;
    }
    s.tls.addCaCertificates(certificates);
}

PreparedRequest prepare(const HttpRequest &request)
{
    TransportState &s = state();
    PreparedRequest prepared;
    prepared.request = request;
    prepared.timeoutMs = request.timeoutMs > 0 ? request.timeoutMs : s.defaultTimeout.load();
    {
        QMutexLocker locker(&s.tlsMutex);
        if (!s.tlsLoaded) {
            locker.unlock();
            AppServerTransport::loadSettings(vaqDefaultIniPath());
            locker.relock();
        }
        prepared.tls = s.tls;
        if (request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
            prepared.setupError = s.caError;
    }
    if (!request.failure.isEmpty())
        prepared.setupError = request.failure;
    return prepared;
}

} // namespace

TRestInstances::~TRestInstances()
{
    clear(0);
}

int TRestInstances::GetInstance(TRestInstanceRecord &AInstanceListItem)
{
    QMutexLocker locker(&AppServerTransport::lock());
    for (auto it = FRestInstanceList.begin(); it != FRestInstanceList.end(); ++it) {
        if (!it->InUse) {
            it->InUse = true;
            AInstanceListItem = *it;
            return it.key();
        }
    }
    const int key = int(FRestInstanceList.size());
    TRestInstanceRecord record;
    record.InUse = true;
    record.RestClient = HttpClient::create(QStringLiteral("vaqHttp%1").arg(key));
    FRestInstanceList.insert(key, record);
    AInstanceListItem = record;
    return key;
}

void TRestInstances::ReturnInstance(int AInstanceID)
{
    QMutexLocker locker(&AppServerTransport::lock());
    auto it = FRestInstanceList.find(AInstanceID);
    if (it != FRestInstanceList.end())
        it->InUse = false;
}

int TRestInstances::count() const
{
    QMutexLocker locker(&AppServerTransport::lock());
    return int(FRestInstanceList.size());
}

int TRestInstances::inUseCount() const
{
    QMutexLocker locker(&AppServerTransport::lock());
    int inUse = 0;
    for (const TRestInstanceRecord &record : FRestInstanceList)
        inUse += record.InUse ? 1 : 0;
    return inUse;
}

void TRestInstances::clear(int threadWaitMs)
{
    QMap<int, TRestInstanceRecord> entries;
    {
        QMutexLocker locker(&AppServerTransport::lock());
        entries.swap(FRestInstanceList);
    }
    for (const TRestInstanceRecord &record : std::as_const(entries))
        HttpClient::destroy(record.RestClient, true, threadWaitMs);
}

QRecursiveMutex &AppServerTransport::lock()
{
    return state().lock;
}

TRestInstances &AppServerTransport::instances()
{
    return state().pool;
}

void AppServerTransport::setDefaultTimeout(int ms)
{
    state().defaultTimeout = ms > 0 ? ms : DefaultTimeoutMs;
}

int AppServerTransport::defaultTimeout()
{
    return state().defaultTimeout;
}

void AppServerTransport::loadSettings(const QString &iniPath)
{
    QString path = vaqReadIniValue(iniPath, QStringLiteral("Allgemein"), QStringLiteral("CaFile"));
    if (!path.isEmpty() && QFileInfo(path).isRelative())
        path = QFileInfo(iniPath).absoluteDir().filePath(path);
    setCaFile(path);
}

void AppServerTransport::setCaFile(const QString &path)
{
    TransportState &s = state();
    QMutexLocker locker(&s.tlsMutex);
    applyCaFile(s, path);
    s.tlsLoaded = true;
}

QString AppServerTransport::caFile()
{
    TransportState &s = state();
    QMutexLocker locker(&s.tlsMutex);
    return s.caFile;
}

HttpResponse AppServerTransport::execute(const HttpRequest &request)
{
    ensureSetUp();
    const PreparedRequest prepared = prepare(request);
    TransportState &s = state();
    QMutexLocker locker(&s.lock);
    if (!s.syncClient)
        s.syncClient = HttpClient::create(QStringLiteral("vaqHttpSync"));
    HttpClient *client = s.syncClient;
    HttpResponse response;
    QSemaphore finished;
    QMetaObject::invokeMethod(
        client,
        [client, &prepared, &response, &finished] {
            runGuarded(client, prepared, [&response, &finished](const HttpResponse &answer) {
                response = answer;
                finished.release();
            });
        },
        Qt::QueuedConnection);
    finished.acquire();
    return response;
}

void AppServerTransport::start(const HttpRequest &request, Completion completion, bool onMainThread)
{
    ensureSetUp();
    GateOpener opener{std::make_shared<Gate>()};
    PreparedRequest prepared = prepare(request);
    TRestInstances::TRestInstanceRecord record;
    const int id = state().pool.GetInstance(record);

    auto finish = [id, completion = std::move(completion), gate = opener.gate](const HttpResponse &response) {
        gate->wait();
        state().pool.ReturnInstance(id);
        // Nothing may leave the completion: on a client's thread it would end the program.
        if (completion)
            vaqGuard(QStringLiteral("AppServerTransport completion"), [&] { completion(response); });
    };
    QPointer<QObject> receiver = state().mainReceiver;
    Done done = [finish, receiver, onMainThread](const HttpResponse &response) {
        if (!onMainThread) {
            finish(response);
            return;
        }
        // Dropped when the transport has been shut down in between.
        if (receiver)
            QMetaObject::invokeMethod(receiver.data(), [finish, response] { finish(response); },
                                      Qt::QueuedConnection);
    };
    HttpClient *client = record.RestClient;
    QMetaObject::invokeMethod(
        client, [client, prepared = std::move(prepared), done] { runGuarded(client, prepared, done); },
        Qt::QueuedConnection);
}

void AppServerTransport::shutdown(int waitMs)
{
    TransportState &s = state();
    const bool onMainThread = QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (waitMs > 0 && s.pool.inUseCount() > 0) {
        const QDeadlineTimer deadline(waitMs);
        if (onMainThread) {
            // Completions for the main thread run here; the timer wakes the wait every 100 ms.
            QTimer tick;
            tick.start(100);
            while (s.pool.inUseCount() > 0 && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            while (s.pool.inUseCount() > 0 && !deadline.hasExpired())
                QThread::msleep(100);
        }
    }
    const int left = s.pool.inUseCount();
    if (left > 0)
        siMain().logWarning(QStringLiteral("Beim Beenden abgebrochene Anfragen: %1").arg(left));
    s.pool.clear(2000);
    if (QObject *receiver = s.mainReceiver.data()) {
        s.mainReceiver.clear();
        if (onMainThread)
            delete receiver;
        else
            receiver->deleteLater();
    }

    HttpClient *syncClient = nullptr;
    {
        QMutexLocker locker(&s.lock);
        syncClient = s.syncClient;
        s.syncClient = nullptr;
    }
    HttpClient::destroy(syncClient, false, 2000);
}
