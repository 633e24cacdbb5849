#include "LogClient.h"

#include "LogConnections.h"
#include "LogProtocol.h"
#include "LogProtocolFactory.h"

#include <QStringList>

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
    QList<LogConnectionSpec> specs;
    if (!LogConnections::parse(connections, &specs, errorText))
        return false;
    std::vector<std::unique_ptr<LogProtocol>> created;
    for (const LogConnectionSpec &spec : specs) {
        std::unique_ptr<LogProtocol> protocol = LogProtocolFactory::create(spec.protocol);
        if (!protocol) {
            if (errorText)
                *errorText = QStringLiteral("Unbekanntes Protokoll \"%1\"").arg(spec.protocol);
            return false;
        }
        if (!protocol->loadOptions(spec.options, errorText))
            return false;
        created.push_back(std::move(protocol));
    }
    for (auto &p : created)
        p->connect();
    std::vector<std::unique_ptr<LogProtocol>> old;
    {
        QMutexLocker lock(&m_mutex);
        old.swap(m_protocols);
        m_protocols = std::move(created);
    }
    for (auto &p : old)
        p->disconnect();
    return true;
}

QString LogClient::connections() const
{
    QMutexLocker lock(&m_mutex);
    QStringList parts;
    for (const auto &p : m_protocols)
        parts << p->name() + QLatin1Char('(') + p->buildOptions() + QLatin1Char(')');
    return parts.join(QStringLiteral(", "));
}

void LogClient::addProtocol(std::unique_ptr<LogProtocol> protocol)
{
    QMutexLocker lock(&m_mutex);
    protocol->connect();
    m_protocols.push_back(std::move(protocol));
}

void LogClient::clearProtocols()
{
    std::vector<std::unique_ptr<LogProtocol>> old;
    {
        QMutexLocker lock(&m_mutex);
        old.swap(m_protocols);
    }
    for (auto &p : old)
        p->disconnect();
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

LogClient::~LogClient()
{
    clearProtocols();
}
