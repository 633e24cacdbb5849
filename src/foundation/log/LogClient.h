#pragma once

#include "LogPacket.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

class LogProtocol;

// Process-wide log client: receives packets from the sessions and hands them
// to its protocols. Thread-safe.
class LogClient
{
public:
    static LogClient &instance();

    QString appName() const;
    void setAppName(const QString &name);

    bool isEnabled() const;
    void setEnabled(bool enabled);

    // Replaces the protocols with those of a connections text such as
    // "pipe(reconnect=true, reconnect.interval=1s), vaqSiProtocol()".
    // Returns false and sets errorText for a malformed text, an unknown protocol
    // or a bad option; the protocols in use then stay as they are.
    bool setConnections(const QString &connections, QString *errorText = nullptr);
    // The connections text built back from the protocols in use.
    QString connections() const;
    void addProtocol(std::unique_ptr<LogProtocol> protocol);
    void clearProtocols();
    // The first protocol of that registered name, or nullptr.
    LogProtocol *protocol(const QString &name) const;

    void write(const LogPacket &packet);

private:
    LogClient() = default;
    ~LogClient();

    mutable QMutex m_mutex;
    QString m_appName;
    bool m_enabled = true;
    std::vector<std::unique_ptr<LogProtocol>> m_protocols;
};
