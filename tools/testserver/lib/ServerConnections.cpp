/*
 * Follows the HTTP byte stream of each accepted socket by peeking, so the HTTP layer still finds
 * every byte of a request that passes. GuardedTcpServer makes the socket, hangs a guard on it and
 * only then queues it. In the guard each chunk runs from onReadyRead through feed, which collects
 * a head, lets readHead judge it and then counts off the body. A refusal is final: it cuts off all
 * readers, answers and closes after a drain period. The idle timer runs beside this and stands
 * still between requestStarted and requestAnswered.
 */
#include "ServerConnections.h"

#include <QSslSocket>

#include <algorithm>

namespace {

constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// After a refusal, what the client still sends is read and dropped this long, so that it gets
// to read the answer instead of a reset connection.
constexpr int kDrainMs = 1000;

QByteArray reasonOf(int status)
{
    switch (status) {
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    default: return "Bad Request";
    }
}

} // namespace

ConnectionGuard::ConnectionGuard(QTcpSocket *socket, const ConnectionLimits &limits, Refused refused)
    : QObject(socket), m_socket(socket), m_limits(limits), m_refused(std::move(refused))
{
    m_idle.setSingleShot(true);
    m_idle.setInterval(limits.idleTimeoutMs);
    connect(&m_idle, &QTimer::timeout, this, &ConnectionGuard::onIdle);
    // Connected before the HTTP layer's own reader, so this one sees each chunk first.
    connect(socket, &QIODevice::readyRead, this, &ConnectionGuard::onReadyRead);
    // Bytes going out count as movement too, so a client that slowly fetches a large answer is not
    // cut off.
    connect(socket, &QIODevice::bytesWritten, this, &ConnectionGuard::restartIdle);
    if (auto *tls = qobject_cast<QSslSocket *>(socket))
        connect(tls, &QSslSocket::encrypted, this, &ConnectionGuard::restartIdle);
    restartIdle();
}

void ConnectionGuard::restartIdle()
{
    // A timeout of 0 switches the idle check off. start() on a running timer begins the interval
    // again.
    if (m_limits.idleTimeoutMs > 0 && m_open == 0)
        m_idle.start();
}

ConnectionGuard *ConnectionGuard::of(QTcpSocket *socket)
{
    // The guard is a direct child of its socket, so no separate map is needed and it dies with the
    // socket.
    return socket ? socket->findChild<ConnectionGuard *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void ConnectionGuard::requestStarted()
{
    ++m_open;
    m_idle.stop();
}

void ConnectionGuard::requestAnswered()
{
    // Held at 0: at -1 the next requestStarted would give 0, and the idle clock could run during
    // an open request.
    m_open = std::max(0, m_open - 1);
    restartIdle();
}

void ConnectionGuard::onReadyRead()
{
    if (m_closing) {
        m_socket->readAll();
        return;
    }
    restartIdle();
    // The HTTP layer reads everything on each signal, so what is buffered now is new.
    feed(m_socket->peek(m_socket->bytesAvailable()));
}

void ConnectionGuard::feed(QByteArray data)
{
    qsizetype at = 0;
    while (at < data.size() && !m_closing) {
        // Body bytes are counted, not stored. With 10 left and a chunk of 25, 10 are skipped and
        // the other 15 begin the next head.
        if (m_bodyLeft > 0) {
            const qsizetype n = qsizetype(std::min<qint64>(m_bodyLeft, data.size() - at));
            m_bodyLeft -= n;
            at += n;
            continue;
        }
        const qsizetype before = m_head.size();
        m_head.append(QByteArrayView(data).sliced(at));
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_head.size() > kMaxHeadBytes)
                refuse(431, reasonOf(431));
            return;
        }
        // Moves past the part of the head that lies in this chunk. With 30 bytes held before and
        // the blank line found at 50, that is 50 + 4 - 30 = 24. It also holds when the blank line
        // is split between chunks: 53 held and found at 50 gives 1.
        at += end + 4 - before;
        m_head.truncate(end);
        if (!readHead())
            return;
        m_head.clear();
    }
}

// The request line and the headers that say how long the body is. False when refused.
bool ConnectionGuard::readHead()
{
    while (m_head.startsWith("\r\n"))
        m_head.remove(0, 2);
    const QList<QByteArray> lines = m_head.split('\n');
    // Splitting at '\n' leaves a '\r', which trimmed() removes. value() gives an empty array for a
    // missing part, so a short request line leaves the path empty.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    m_method = first.value(0);
    m_path = first.value(1);
    qint64 length = 0;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        if (name == "content-length")
            length = std::max<qint64>(0, value.toLongLong());
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            chunked = true;
    }
    // A chunked body has no length to check beforehand; the client sends none.
    if (chunked) {
        refuse(411, reasonOf(411));
        return false;
    }
    // A body of exactly maxBodyBytes passes. A limit of 0 refuses every announced body; it does
    // not switch the check off as 0 does for the idle time.
    if (length > m_limits.maxBodyBytes) {
        refuse(413, reasonOf(413));
        return false;
    }
    m_bodyLeft = length;
    return true;
}

void ConnectionGuard::refuse(int status, const QByteArray &reason)
{
    // Set first, because it ends the loop in feed.
    m_closing = true;
    if (m_refused)
        m_refused(m_method, m_path, status);
    // The HTTP layer sees nothing more of this connection.
    disconnect(m_socket, &QIODevice::readyRead, nullptr, nullptr);
    // The disconnect above also removed onReadyRead, so the draining needs a connection of its
    // own.
    connect(m_socket, &QIODevice::readyRead, this, [this] { m_socket->readAll(); });
    m_socket->readAll();
    const QByteArray body = reason + '\n';
    m_socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason
                    + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // With the socket as context, the call is dropped if the socket is destroyed before the time
    // is up.
    QTimer::singleShot(kDrainMs, m_socket, [socket = m_socket] { socket->disconnectFromHost(); });
}

void ConnectionGuard::onIdle()
{
    if (m_open > 0)
        return;
    // abort() drops unsent data; disconnectFromHost() would wait for a stalled client to take it.
    m_socket->abort();
}

GuardedTcpServer::GuardedTcpServer(bool tls, const QSslConfiguration &configuration, const ConnectionLimits &limits,
                                   ConnectionGuard::Refused refused, QObject *parent)
    : QTcpServer(parent), m_tls(tls), m_configuration(configuration), m_limits(limits), m_refused(std::move(refused))
{
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    QTcpSocket *socket = m_tls ? new QSslSocket(this) : new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (m_accepted)
        m_accepted(socket);
    // Must come before addPendingConnection, since slots run in the order they were connected. The
    // socket owns the guard.
    new ConnectionGuard(socket, m_limits, m_refused);
    if (auto *tls = qobject_cast<QSslSocket *>(socket)) {
        // The configuration has to be in place before the handshake starts, which then runs on
        // while the socket is already queued.
        tls->setSslConfiguration(m_configuration);
        tls->startServerEncryption();
    }
    addPendingConnection(socket);
}
