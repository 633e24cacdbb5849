/*
 * Keeps a map from protocol names to creator functions and builds protocols from it. Every access
 * goes through registry() and holds its mutex.
 */
#include "LogProtocolFactory.h"

#include "LogPipeProtocol.h"
#include "TvaqSiProtocol.h"

#include <QMap>
#include <QMutex>

namespace {

struct Registry
{
    QMutex mutex;
    QMap<QString, LogProtocolFactory::Creator> creators;

    Registry()
    {
        creators.insert(QStringLiteral("pipe"), [] { return std::make_unique<LogPipeProtocol>(); });
        creators.insert(QStringLiteral("vaqSiProtocol"), [] { return std::make_unique<TvaqSiProtocol>(); });
    }
};

Registry &registry()
{
    // Built on first use; C++ makes this initialisation thread-safe.
    static Registry r;
    return r;
}

} // namespace

void LogProtocolFactory::registerProtocol(const QString &name, Creator creator)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    // An existing name gets the new creator, including the built-in ones.
    r.creators.insert(name, std::move(creator));
}

bool LogProtocolFactory::isRegistered(const QString &name)
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.creators.contains(name);
}

QStringList LogProtocolFactory::registeredNames()
{
    Registry &r = registry();
    QMutexLocker lock(&r.mutex);
    return r.creators.keys();
}

std::unique_ptr<LogProtocol> LogProtocolFactory::create(const QString &name)
{
    Creator creator;
    {
        Registry &r = registry();
        QMutexLocker lock(&r.mutex);
        // Copied so that the creator runs without the lock and may itself use the factory. An
        // unknown name yields an empty function.
        creator = r.creators.value(name);
    }
    return creator ? creator() : nullptr;
}
