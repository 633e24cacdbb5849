#include "LogClient.h"

#include "LogProtocol.h"

LogClient &LogClient::instance()
{
    static LogClient client;
    return client;
}

QString LogClient::appName() const
{
    QMutexLocker lock(&m_mutex);
    return m_appName;
}

void LogClient::setAppName(const QString &name)
{
    QMutexLocker lock(&m_mutex);
    m_appName = name;
}

bool LogClient::isEnabled() const
{
    QMutexLocker lock(&m_mutex);
    return m_enabled;
}

void LogClient::setEnabled(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_enabled = enabled;
}

bool LogClient::setConnections(const QString &connections, QString *errorText)
{
    // TODO: the connections-text parser and the protocol factory.
    Q_UNUSED(connections);
    Q_UNUSED(errorText);
    return true;
}

void LogClient::addProtocol(std::unique_ptr<LogProtocol> protocol)
{
    QMutexLocker lock(&m_mutex);
    protocol->connect();
    m_protocols.push_back(std::move(protocol));
}

void LogClient::clearProtocols()
{
    QMutexLocker lock(&m_mutex);
    for (auto &p : m_protocols)
        p->disconnect();
    m_protocols.clear();
}

LogProtocol *LogClient::protocol(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    for (const auto &p : m_protocols)
        if (p->name() == name)
            return p.get();
    return nullptr;
}

void LogClient::write(const LogPacket &packet)
{
    QMutexLocker lock(&m_mutex);
    if (!m_enabled)
        return;
    for (auto &p : m_protocols)
        p->writePacket(packet);
}
