/*
 * Implements the reconnect options that protocols share, and helpers for derived classes. A
 * derived loadOptions() or buildOptions() calls the version here and adds its own options,
 * reporting bad values through optionError() and combining texts with joinOptions().
 */
#include "LogProtocol.h"

#include "LogConnections.h"

namespace {
const QString kReconnect = QStringLiteral("reconnect");
const QString kReconnectInterval = QStringLiteral("reconnect.interval");
} // namespace

bool LogProtocol::isValidOption(const QString &option) const
{
    return option == kReconnect || option == kReconnectInterval;
}

bool LogProtocol::loadOptions(const QMap<QString, QString> &options, QString *errorText)
{
    // Checks all names before anything is changed. The call is virtual, so options of the derived
    // class pass as well.
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        if (!isValidOption(it.key())) {
            if (errorText)
                *errorText = QStringLiteral("Unbekannte Option \"%1\" für Protokoll \"%2\"").arg(it.key(), name());
            return false;
        }
    }
    // Reset first so that options left out fall back to their defaults, even when the object was
    // loaded before.
    m_reconnect = false;
    m_reconnectIntervalMs = 0;
    if (options.contains(kReconnect) && !LogConnections::parseBool(options.value(kReconnect), &m_reconnect))
        return optionError(errorText, name(), kReconnect, options.value(kReconnect));
    if (options.contains(kReconnectInterval)
        && !LogConnections::parseTimespan(options.value(kReconnectInterval), &m_reconnectIntervalMs))
        return optionError(errorText, name(), kReconnectInterval, options.value(kReconnectInterval));
    return true;
}

QString LogProtocol::buildOptions() const
{
    // An interval alone still writes both options, as in "reconnect=false, reconnect.interval=5s".
    if (!m_reconnect && m_reconnectIntervalMs == 0)
        return QString();
    QString text = kReconnect + (m_reconnect ? QStringLiteral("=true") : QStringLiteral("=false"));
    if (m_reconnectIntervalMs)
        text += QStringLiteral(", ") + kReconnectInterval + QLatin1Char('=')
                + LogConnections::timespanText(m_reconnectIntervalMs);
    return text;
}

void LogProtocol::dispatch(LogProtocol *) {}

// Always returns false, so a caller can report and fail in one statement.
bool LogProtocol::optionError(QString *errorText, const QString &protocol, const QString &option, const QString &value)
{
    if (errorText)
        *errorText = QStringLiteral("Ungültiger Wert \"%1\" der Option \"%2\" für Protokoll \"%3\"")
                         .arg(value, option, protocol);
    return false;
}

// Adds the separator only between two texts that are not empty.
QString LogProtocol::joinOptions(const QString &first, const QString &second)
{
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    return first + QStringLiteral(", ") + second;
}
