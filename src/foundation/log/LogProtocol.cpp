#include "LogProtocol.h"

bool LogProtocol::isValidOption(const QString &) const
{
    return false;
}

bool LogProtocol::loadOptions(const QMap<QString, QString> &options, QString *errorText)
{
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        if (!isValidOption(it.key())) {
            if (errorText)
                *errorText = QStringLiteral("Unbekannte Option \"%1\" für Protokoll \"%2\"").arg(it.key(), name());
            return false;
        }
    }
    return true;
}

QString LogProtocol::buildOptions() const
{
    return QString();
}
