#pragma once

#include "LogPacket.h"

#include <QMap>
#include <QString>

// Base of the client's protocols: a name, options from the connections text,
// connect and disconnect, writing packets.
class LogProtocol
{
public:
    virtual ~LogProtocol() = default;

    virtual QString name() const = 0;
    virtual bool isValidOption(const QString &option) const;
    // Applies options; returns false and sets errorText for an unknown or bad option.
    virtual bool loadOptions(const QMap<QString, QString> &options, QString *errorText);
    // The options written back in connections-text form, e.g. "maxsize=2048".
    virtual QString buildOptions() const;

    virtual void connect() {}
    virtual void disconnect() {}
    virtual void writePacket(const LogPacket &packet) = 0;
};
