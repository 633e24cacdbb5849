#pragma once

#include "LogProtocol.h"

#include <QList>
#include <QMutex>

#include <deque>
#include <optional>

// Keeps the newest packets in memory up to a byte limit ("maxsize", in KB
// unless a unit is given; default 2048 KB). The oldest packets go first.
class TvaqSiProtocol : public LogProtocol
{
public:
    static constexpr qint64 DefaultMaxSizeKb = 2048;

    TvaqSiProtocol();

    QString name() const override;
    bool isValidOption(const QString &option) const override;
    bool loadOptions(const QMap<QString, QString> &options, QString *errorText) override;
    QString buildOptions() const override;

    void connect() override;
    void disconnect() override;
    void writePacket(const LogPacket &packet) override;
    // Writes every held packet, oldest first, to target and empties the queue;
    // target is connected for that and disconnected again, also when writing fails.
    void dispatch(LogProtocol *target) override;

    qint64 maxSize() const;
    // Snapshot of the held packets, oldest first.
    QList<LogPacket> packets() const;
    qint64 byteSize() const;

private:
    mutable QMutex m_mutex;
    qint64 m_maxSize = DefaultMaxSizeKb * 1024;
    // Exists while connected.
    std::optional<std::deque<LogPacket>> m_queue;
    qint64 m_bytes = 0;
};
