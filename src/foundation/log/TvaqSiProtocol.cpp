/*
 * Buffers log packets in memory between connect and disconnect and replays them into another
 * protocol on request. writePacket appends at the back and drops from the front once the byte
 * total passes the limit, while dispatch takes the whole queue at once. The limit comes from
 * loadOptions, which the constructor runs as well so that the defaults apply. One mutex guards
 * limit, queue and byte total, so they change together.
 */
#include "TvaqSiProtocol.h"

#include "LogConnections.h"

namespace {
const QString kMaxSize = QStringLiteral("maxsize");
} // namespace

TvaqSiProtocol::TvaqSiProtocol()
{
    TvaqSiProtocol::loadOptions({}, nullptr);
}

QString TvaqSiProtocol::name() const
{
    return QStringLiteral("vaqSiProtocol");
}

bool TvaqSiProtocol::isValidOption(const QString &option) const
{
    return option == kMaxSize || LogProtocol::isValidOption(option);
}

bool TvaqSiProtocol::loadOptions(const QMap<QString, QString> &options, QString *errorText)
{
    if (!LogProtocol::loadOptions(options, errorText))
        return false;
    qint64 bytes = DefaultMaxSizeKb * 1024;
    if (options.contains(kMaxSize)) {
        if (!LogConnections::parseSize(options.value(kMaxSize), &bytes))
            return optionError(errorText, name(), kMaxSize, options.value(kMaxSize));
        // Zero or a negative size selects the default, not an unlimited buffer.
        if (bytes <= 0)
            bytes = DefaultMaxSizeKb * 1024;
    }
    QMutexLocker lock(&m_mutex);
    m_maxSize = bytes;
    return true;
}

QString TvaqSiProtocol::buildOptions() const
{
    // maxSize() locks the non-recursive mutex itself, so this must not run with the lock held.
    return joinOptions(LogProtocol::buildOptions(), kMaxSize + QLatin1Char('=') + QString::number(maxSize() / 1024));
}

void TvaqSiProtocol::connect()
{
    QMutexLocker lock(&m_mutex);
    // A second connect keeps the packets already held.
    if (!m_queue) {
        m_queue.emplace();
        m_bytes = 0;
    }
}

void TvaqSiProtocol::disconnect()
{
    QMutexLocker lock(&m_mutex);
    m_queue.reset();
    m_bytes = 0;
}

void TvaqSiProtocol::writePacket(const LogPacket &packet)
{
    QMutexLocker lock(&m_mutex);
    if (!m_queue)
        return;
    m_queue->push_back(packet);
    m_bytes += packet.size();
    // A packet above the limit evicts itself too: with a limit of 100, packets of 60 and 150 bytes
    // total 210, then 150, then 0.
    while (m_bytes > m_maxSize && !m_queue->empty()) {
        m_bytes -= m_queue->front().size();
        m_queue->pop_front();
    }
}

void TvaqSiProtocol::dispatch(LogProtocol *target)
{
    if (!target || target == this)
        return;
    // The packets are swapped out under the lock but written without it, so other threads can go
    // on logging while a slow target works.
    std::deque<LogPacket> taken;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_queue)
            return;
        taken.swap(*m_queue);
        m_bytes = 0;
    }
    target->connect();
    try {
        for (const LogPacket &packet : taken)
            target->writePacket(packet);
    } catch (...) {
        target->disconnect();
        throw;
    }
    target->disconnect();
}

qint64 TvaqSiProtocol::maxSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxSize;
}

QList<LogPacket> TvaqSiProtocol::packets() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_queue)
        return {};
    return QList<LogPacket>(m_queue->begin(), m_queue->end());
}

qint64 TvaqSiProtocol::byteSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}
