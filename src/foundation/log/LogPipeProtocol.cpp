/*
 * Sends log packets as escaped text lines to a viewer through a local socket that a separate
 * thread owns. writePacket() encodes a packet on the caller's thread, queues it in the shared
 * LogPipeState and posts a flush; PipeWorker then moves the queue into the socket. The two sides
 * meet only in that state, under its mutex, and the worker reports connection and backlog there.
 * connect() starts the thread and disconnect() stops it, after which connect() can start a new
 * one.
 */
#include "LogPipeProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {
const QString kPipeName = QStringLiteral("pipename");
const QString kDefaultPipeName = QStringLiteral("vaqlog");

// Gives the kind's name as it appears in the line; a value outside the enumeration gives an empty
// field.
QString kindText(LogPacket::Kind kind)
{
    switch (kind) {
    case LogPacket::Kind::Message: return QStringLiteral("Message");
    case LogPacket::Kind::Warning: return QStringLiteral("Warning");
    case LogPacket::Kind::Error: return QStringLiteral("Error");
    case LogPacket::Kind::EnterMethod: return QStringLiteral("EnterMethod");
    case LogPacket::Kind::LeaveMethod: return QStringLiteral("LeaveMethod");
    case LogPacket::Kind::Value: return QStringLiteral("Value");
    case LogPacket::Kind::DataSet: return QStringLiteral("DataSet");
    case LogPacket::Kind::Exception: return QStringLiteral("Exception");
    }
    return QString();
}

// Keeps tabs and line ends out of a field, since they separate fields and packets. The backslash
// is doubled so that a reader can tell a line feed, sent as \n, from a literal backslash followed
// by n, sent as \\n.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c;
        }
    }
    return out;
}
} // namespace

// Shared between the writers and the socket thread.
struct LogPipeState
{
    // Guards all the fields below.
    QMutex mutex;
    QObject *worker = nullptr; // lives in the socket thread
    bool connected = false;
    // True while a flush is on its way to the worker, so a burst of packets posts just one.
    bool flushPosted = false;
    QList<QByteArray> queue;
    // Bytes in queue plus those a running flush() has taken but not yet accounted for.
    qint64 queuedBytes = 0;
    // Last known bytesToWrite() of the socket, kept here because writers must not touch the socket
    // from their threads.
    qint64 socketBacklog = 0;
    // Counts packets that writePacket() refused, not lines that lost() or disconnect() discard.
    quint64 dropped = 0;
};

namespace {

// Owns the socket; runs in the protocol's thread.
class PipeWorker : public QObject
{
public:
    PipeWorker(std::shared_ptr<LogPipeState> state, QString serverName, QByteArray hello, bool reconnect,
               qint64 intervalMs)
        : m_state(std::move(state)), m_serverName(std::move(serverName)), m_hello(std::move(hello)),
          m_reconnect(reconnect), m_intervalMs(intervalMs)
    {
    }

    // Must run in the socket thread: the socket and the timer belong to the thread that creates
    // them.
    void start()
    {
        m_socket = new QLocalSocket(this);
        QObject::connect(m_socket, &QLocalSocket::connected, this, [this] {
            // The greeting is written before connected is set. Writers queue nothing until then,
            // so it is the first line the viewer gets.
            m_socket->write(m_hello);
            QMutexLocker lock(&m_state->mutex);
            m_state->connected = true;
            m_state->socketBacklog = m_socket->bytesToWrite();
        });
        QObject::connect(m_socket, &QLocalSocket::disconnected, this, [this] { lost(); });
        QObject::connect(m_socket, &QLocalSocket::errorOccurred, this, [this] {
            // A failed attempt to connect gives no disconnected signal, so the state is reset here
            // too. An error on a socket that is still connected changes nothing.
            if (m_socket->state() != QLocalSocket::ConnectedState)
                lost();
        });
        QObject::connect(m_socket, &QLocalSocket::bytesWritten, this, [this] {
            QMutexLocker lock(&m_state->mutex);
            m_state->socketBacklog = m_socket->bytesToWrite();
        });
        if (m_reconnect) {
            auto *timer = new QTimer(this);
            // Without an interval the timer uses 1000 ms. Others are held between 10 ms and one
            // day: 1 ms becomes 10, and the upper limit of 86400000 still fits into int.
            timer->setInterval(int(std::clamp<qint64>(m_intervalMs > 0 ? m_intervalMs : 1000, 10, 24 * 3600 * 1000)));
            QObject::connect(timer, &QTimer::timeout, this, [this] { tryConnect(); });
            timer->start();
        }
        // The first attempt does not wait for the timer; without reconnect it is the only one.
        tryConnect();
    }

    void flush()
    {
        // The lines taken stay counted until the socket's buffer holds them.
        QList<QByteArray> lines;
        qint64 taken = 0;
        {
            QMutexLocker lock(&m_state->mutex);
            // Cleared under the same lock as the swap, so a line queued from now on posts a new
            // flush and is not left behind.
            m_state->flushPosted = false;
            lines.swap(m_state->queue);
            for (const QByteArray &line : std::as_const(lines))
                taken += line.size();
        }
        // Lines taken after the connection was lost are discarded here.
        if (m_socket->state() == QLocalSocket::ConnectedState)
            for (const QByteArray &line : std::as_const(lines))
                m_socket->write(line);
        QMutexLocker lock(&m_state->mutex);
        // Subtracts only what was taken, as writers may have queued more meanwhile: 350 - 300
        // leaves 50. disconnect() may have set the count to 0 between the two locks, hence the
        // lower bound.
        m_state->queuedBytes = std::max<qint64>(0, m_state->queuedBytes - taken);
        m_state->socketBacklog = m_socket->bytesToWrite();
    }

    ~PipeWorker() override
    {
        // The socket is null if the thread ended before start() ran.
        if (m_socket)
            m_socket->abort();
    }

private:
    void tryConnect()
    {
        // The timer keeps running while connected, so a tick must do nothing unless the socket is
        // idle.
        if (m_socket->state() == QLocalSocket::UnconnectedState)
            m_socket->connectToServer(m_serverName, QIODevice::WriteOnly);
    }

    // Empties the queue so that a viewer connecting later does not get old lines. flushPosted
    // stays as it is: a flush already posted still runs and clears it.
    void lost()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->connected = false;
        m_state->queue.clear();
        m_state->queuedBytes = 0;
        m_state->socketBacklog = 0;
    }

    std::shared_ptr<LogPipeState> m_state;
    QString m_serverName;
    QByteArray m_hello;
    bool m_reconnect;
    qint64 m_intervalMs;
    QLocalSocket *m_socket = nullptr;
};

} // namespace

LogPipeProtocol::LogPipeProtocol() : m_pipeName(kDefaultPipeName), m_state(std::make_shared<LogPipeState>()) {}

LogPipeProtocol::~LogPipeProtocol()
{
    // Has to happen before the members go, as the thread would otherwise outlive its owner. The
    // base destructor does not disconnect.
    LogPipeProtocol::disconnect();
}

QString LogPipeProtocol::name() const
{
    return QStringLiteral("pipe");
}

bool LogPipeProtocol::isValidOption(const QString &option) const
{
    return option == kPipeName || LogProtocol::isValidOption(option);
}

// The base checks all the names first, calling isValidOption() of this class. A running worker
// keeps the values that connect() copied; new ones count from the next connect().
bool LogPipeProtocol::loadOptions(const QMap<QString, QString> &options, QString *errorText)
{
    if (!LogProtocol::loadOptions(options, errorText))
        return false;
    const QString pipeName = options.value(kPipeName, kDefaultPipeName);
    // A missing pipename takes the default, but one given as empty is an error.
    if (pipeName.isEmpty())
        return optionError(errorText, name(), kPipeName, pipeName);
    m_pipeName = pipeName;
    return true;
}

QString LogPipeProtocol::buildOptions() const
{
    QString own;
    // Quotes in the name are doubled as the connections parser expects: a"b is written as
    // pipename="a""b".
    if (m_pipeName != kDefaultPipeName)
        own = kPipeName + QStringLiteral("=\"") + QString(m_pipeName).replace(QLatin1Char('"'), QStringLiteral("\"\""))
              + QLatin1Char('"');
    return joinOptions(LogProtocol::buildOptions(), own);
}

QString LogPipeProtocol::serverName() const
{
#ifdef Q_OS_WIN
    return m_pipeName;
#else
    if (QDir::isAbsolutePath(m_pipeName))
        return m_pipeName;
    // Table dumps carry business data: only a folder of this user, never /tmp.
    static const QString dir = [] {
        // Determined once per process; a later change of the variable has no effect.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
            return runtime;
        return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    }();
    return dir + QLatin1Char('/') + m_pipeName;
#endif
}

void LogPipeProtocol::connect()
{
    if (m_thread || !QCoreApplication::instance())
        return; // without an application object there is no event loop: packets are dropped
    const QByteArray hello = QStringLiteral("vaqlog 1\t%1\t%2\n")
                                 .arg(escaped(QFileInfo(QCoreApplication::applicationFilePath()).fileName()))
                                 .arg(QCoreApplication::applicationPid())
                                 .toUtf8();
    // Created without a parent because moveToThread() refuses an object that has one.
    auto *worker = new PipeWorker(m_state, serverName(), hello, reconnect(), reconnectIntervalMs());
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("vaqLogPipe"));
    worker->moveToThread(m_thread);
    // With the worker as context the lambda runs in the worker's thread, not in the caller's.
    QObject::connect(m_thread, &QThread::started, worker, [worker] { worker->start(); });
    QObject::connect(m_thread, &QThread::finished, worker, &QObject::deleteLater);
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->worker = worker;
    }
    m_thread->start();
}

// Blocks until the socket thread has ended. Lines still queued are discarded.
void LogPipeProtocol::disconnect()
{
    if (!m_thread)
        return;
    {
        QMutexLocker lock(&m_state->mutex);
        // Detached before the thread stops, so that no writer can post a flush to a worker about
        // to be deleted.
        m_state->worker = nullptr;
        m_state->connected = false;
        m_state->flushPosted = false;
        m_state->queue.clear();
        m_state->queuedBytes = 0;
        m_state->socketBacklog = 0;
    }
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

// Checks the connection first to spare the encoding when nobody listens, encodes without the lock,
// then checks again because the state may have changed meanwhile.
void LogPipeProtocol::writePacket(const LogPacket &packet)
{
    {
        QMutexLocker lock(&m_state->mutex);
        if (!m_state->connected || !m_state->worker) {
            ++m_state->dropped;
            return;
        }
    }
    const QByteArray line = encode(packet);
    QMutexLocker lock(&m_state->mutex);
    if (!m_state->connected || !m_state->worker
        || m_state->queuedBytes + m_state->socketBacklog + line.size() > MaxBacklogBytes) {
        // The limit is 1048576 bytes: with 1000000 queued, 40000 in the socket and a line of
        // 10000, the packet is dropped.
        ++m_state->dropped;
        return;
    }
    m_state->queue.append(line);
    m_state->queuedBytes += line.size();
    if (!m_state->flushPosted) {
        m_state->flushPosted = true;
        auto *worker = static_cast<PipeWorker *>(m_state->worker);
        // Posted with the lock still held, so disconnect() cannot detach the worker between the
        // check and the post.
        QMetaObject::invokeMethod(worker, [worker] { worker->flush(); }, Qt::QueuedConnection);
    }
}

bool LogPipeProtocol::isViewerConnected() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->connected;
}

qint64 LogPipeProtocol::pendingBytes() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->queuedBytes + m_state->socketBacklog;
}

quint64 LogPipeProtocol::droppedPackets() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->dropped;
}

// Fields in order: timestamp, session, kind, thread id, title, text. Only free text needs
// escaping, and the one real line feed ends the packet.
QByteArray LogPipeProtocol::encode(const LogPacket &packet)
{
    const QChar tab = QLatin1Char('\t');
    QString line = packet.timestamp.toString(Qt::ISODateWithMs);
    line += tab + escaped(packet.session) + tab + kindText(packet.kind) + tab + QString::number(packet.threadId) + tab
            + escaped(packet.title) + tab + escaped(packet.text) + QLatin1Char('\n');
    return line.toUtf8();
}
