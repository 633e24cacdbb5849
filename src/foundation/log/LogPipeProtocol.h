#pragma once

#include "LogProtocol.h"

#include <QMutex>

#include <memory>

class QThread;
struct LogPipeState;

// Sends packets as text lines to a log viewer over a local socket (a named pipe
// on Windows). A thread of its own owns the socket and, with "reconnect", tries
// to connect every "reconnect.interval". Writing never blocks: while no viewer
// listens packets are dropped, and what waits for a slow viewer is bounded.
// Options: "pipename" (default "vaqlog"; a relative name lives in the user's
// runtime folder on Unix), "reconnect", "reconnect.interval".
class LogPipeProtocol : public LogProtocol
{
public:
    static constexpr qint64 MaxBacklogBytes = 1024 * 1024;

    LogPipeProtocol();
    ~LogPipeProtocol() override;

    QString name() const override;
    bool isValidOption(const QString &option) const override;
    bool loadOptions(const QMap<QString, QString> &options, QString *errorText) override;
    QString buildOptions() const override;

    void connect() override;
    void disconnect() override;
    void writePacket(const LogPacket &packet) override;

    QString pipeName() const { return m_pipeName; }
    // Where the socket is looked for.
    QString serverName() const;
    bool isViewerConnected() const;
    // Bytes waiting for the viewer: queued lines and the socket's own buffer.
    qint64 pendingBytes() const;
    quint64 droppedPackets() const;

    // One packet as a line of tab-separated fields.
    static QByteArray encode(const LogPacket &packet);

private:
    QString m_pipeName;
    std::shared_ptr<LogPipeState> m_state;
    QThread *m_thread = nullptr;
};
