#include "LocalHttpServer.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace vaqtest {

namespace {

struct CertificateFiles
{
    QTemporaryDir dir;
    QString certificate;
    QString key;

    CertificateFiles()
    {
        const QString cert = dir.filePath(QStringLiteral("server.pem"));
        const QString key = dir.filePath(QStringLiteral("server.key"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                       QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=vaqTarn test server"),
                       QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        if (openssl.waitForFinished(60000) && openssl.exitCode() == 0 && QFile::exists(cert)) {
            certificate = cert;
            this->key = key;
        } else {
            qWarning("openssl could not make a test certificate: %s", openssl.readAllStandardError().constData());
        }
    }
};

CertificateFiles &certificateFiles()
{
    static CertificateFiles files;
    return files;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Lives on the server's thread; one per connection.
class LocalHttpServerWorker : public QObject
{
public:
    LocalHttpServerWorker(LocalHttpServer *owner, QTcpSocket *socket, int number)
        : QObject(socket), m_owner(owner), m_socket(socket), m_number(number)
    {
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            QMutexLocker locker(&m_owner->m_mutex);
            m_owner->m_closed.append(m_number);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void onReadyRead()
    {
        m_buffer += m_socket->readAll();
        while (!m_stalled) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            LocalHttpServer::Request request;
            const QList<QByteArray> lines = m_buffer.left(end).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
            length = request.header("content-length").toLongLong();
            if (m_buffer.size() < end + 4 + length)
                return;
            request.body = m_buffer.mid(end + 4, length);
            request.connection = m_number;
            m_buffer.remove(0, end + 4 + length);

            LocalHttpServer::Handler handler;
            {
                QMutexLocker locker(&m_owner->m_mutex);
                m_owner->m_requests.append(request);
                handler = m_owner->m_handler;
            }
            const LocalHttpServer::Reply reply = handler ? handler(request) : LocalHttpServer::Reply();
            if (reply.stall) {
                m_stalled = true;
                return;
            }
            if (reply.drop) {
                m_stalled = true;
                m_socket->abort();
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
            bool hasLength = false;
            for (const auto &[name, value] : reply.headers) {
                hasLength = hasLength || name.compare("content-length", Qt::CaseInsensitive) == 0;
                out += name + ": " + value + "\r\n";
            }
            if (!hasLength)
                out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
            out += "\r\n" + reply.body;
            if (reply.trickleMs > 0) {
                const qsizetype head = out.size() - reply.body.size();
                const qsizetype part = (reply.body.size() + 7) / 8;
                m_socket->write(out.left(head + part));
                for (int i = 1; i < 8 && head + i * part < out.size(); ++i)
                    QTimer::singleShot(i * reply.trickleMs, m_socket,
                                       [socket = m_socket, piece = out.mid(head + i * part, part)] { socket->write(piece); });
            } else if (reply.delayMs > 0)
                QTimer::singleShot(reply.delayMs, m_socket, [socket = m_socket, out] { socket->write(out); });
            else
                m_socket->write(out);
            if (reply.closeAfterMs >= 0)
                QTimer::singleShot(reply.closeAfterMs, m_socket, [socket = m_socket] { socket->disconnectFromHost(); });
        }
    }

    LocalHttpServer *m_owner;
    QTcpSocket *m_socket;
    QByteArray m_buffer;
    bool m_stalled = false;
    int m_number;
};

namespace {

class TlsTcpServer : public QTcpServer
{
public:
    TlsTcpServer(LocalHttpServer *owner, bool tls, std::function<void(QTcpSocket *)> onSocket)
        : m_tls(tls), m_onSocket(std::move(onSocket))
    {
        Q_UNUSED(owner);
        if (tls) {
            m_certificate = QSslCertificate(readAll(LocalHttpServer::certificateFile()), QSsl::Pem);
            m_key = QSslKey(readAll(LocalHttpServer::keyFile()), QSsl::Rsa, QSsl::Pem);
        }
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (!m_tls) {
            auto *socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
            m_onSocket(socket);
            return;
        }
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        // A client that refuses the certificate closes the connection.
        connect(socket, &QSslSocket::sslErrors, socket, [](const QList<QSslError> &) {});
        m_onSocket(socket);
        socket->startServerEncryption();
    }

private:
    bool m_tls;
    std::function<void(QTcpSocket *)> m_onSocket;
    QSslCertificate m_certificate;
    QSslKey m_key;
};

} // namespace

QByteArray LocalHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool LocalHttpServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &pair : headers)
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

LocalHttpServer::LocalHttpServer(bool tls) : m_tls(tls)
{
    if (tls)
        certificateFiles();
    m_thread.setObjectName(QStringLiteral("LocalHttpServer"));
    m_thread.start();
    QObject context;
    context.moveToThread(&m_thread);
    QMetaObject::invokeMethod(
        &context,
        [this] {
            auto *server = new TlsTcpServer(this, m_tls, [this](QTcpSocket *socket) {
                int number = 0;
                {
                    QMutexLocker locker(&m_mutex);
                    number = ++m_connections;
                }
                new LocalHttpServerWorker(this, socket, number);
            });
            server->listen(QHostAddress::LocalHost, 0);
            m_port = server->serverPort();
            m_server = server;
        },
        Qt::BlockingQueuedConnection);
}

LocalHttpServer::~LocalHttpServer()
{
    QMetaObject::invokeMethod(m_server, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void LocalHttpServer::setHandler(Handler handler)
{
    QMutexLocker locker(&m_mutex);
    m_handler = std::move(handler);
}

QString LocalHttpServer::url() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http")).arg(m_port);
}

QList<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

void LocalHttpServer::clearRequests()
{
    QMutexLocker locker(&m_mutex);
    m_requests.clear();
}

int LocalHttpServer::connectionCount() const
{
    QMutexLocker locker(&m_mutex);
    return m_connections;
}

bool LocalHttpServer::connectionOpen(int AConnection) const
{
    QMutexLocker locker(&m_mutex);
    return AConnection > 0 && AConnection <= m_connections && !m_closed.contains(AConnection);
}

QString LocalHttpServer::certificateFile()
{
    return certificateFiles().certificate;
}

QString LocalHttpServer::keyFile()
{
    return certificateFiles().key;
}

quint16 LocalHttpServer::closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace vaqtest
