#pragma once

#include "LogPacket.h"

#include <QMap>
#include <QString>

// Base of the client's protocols: a name, options from the connections text,
// connect and disconnect, writing packets. The client serialises its calls;
// a protocol that is also used outside the client locks for itself.
class LogProtocol
{
public:
    virtual ~LogProtocol() = default;

    virtual QString name() const = 0;
    // The base accepts "reconnect" and "reconnect.interval".
    virtual bool isValidOption(const QString &option) const;
    // Applies options; returns false and sets errorText for an unknown or bad option.
    // Options that are not given take their defaults.
    virtual bool loadOptions(const QMap<QString, QString> &options, QString *errorText);
    // The options written back in connections-text form, e.g. "maxsize=2048";
    // options of the base only when they differ from the defaults.
    virtual QString buildOptions() const;

    virtual void connect() {}
    virtual void disconnect() {}
    virtual void writePacket(const LogPacket &packet) = 0;
    // Hands what the protocol holds to another protocol; the base holds nothing.
    virtual void dispatch(LogProtocol *target);

    bool reconnect() const { return m_reconnect; }
    qint64 reconnectIntervalMs() const { return m_reconnectIntervalMs; }

protected:
    static bool optionError(QString *errorText, const QString &protocol, const QString &option, const QString &value);
    static QString joinOptions(const QString &first, const QString &second);

private:
    bool m_reconnect = false;
    qint64 m_reconnectIntervalMs = 0;
};
