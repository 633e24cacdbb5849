#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class LogProtocol;

// Creates protocols by their registered name. Thread-safe.
// "pipe" and "vaqSiProtocol" are registered when the factory is first used.
class LogProtocolFactory
{
public:
    using Creator = std::function<std::unique_ptr<LogProtocol>()>;

    static void registerProtocol(const QString &name, Creator creator);
    static bool isRegistered(const QString &name);
    static QStringList registeredNames();
    // A new protocol with its default options; nullptr for an unknown name.
    static std::unique_ptr<LogProtocol> create(const QString &name);
};
