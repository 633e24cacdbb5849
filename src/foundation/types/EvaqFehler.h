#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Base of the shared layer's exceptions; carries only a message text.
// Never raised itself.
class EvaqFehler : public std::exception
{
public:
    explicit EvaqFehler(const QString &message);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }
    // The class name as written in logs.
    virtual QString className() const { return QStringLiteral("EvaqFehler"); }

private:
    QString m_message;
    QByteArray m_what;
};

// Raised by the settings store for an undefined data type or a missing section or key.
class EvaqConfigFehler : public EvaqFehler
{
public:
    using EvaqFehler::EvaqFehler;
    QString className() const override { return QStringLiteral("EvaqConfigFehler"); }
};

// Raised by the application-server client for a server address it cannot use.
class EvaqAppServerFehler : public EvaqFehler
{
public:
    using EvaqFehler::EvaqFehler;
    QString className() const override { return QStringLiteral("EvaqAppServerFehler"); }
};
