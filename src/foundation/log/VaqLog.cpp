#include "VaqLog.h"

#include "LogClient.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

struct Sessions
{
    LogSession main{QStringLiteral("Main")};
    LogSession devExpress{QStringLiteral("DevExpress"), LogColor{255, 238, 102}};
    LogSession appServerUtils{QStringLiteral("AppServerUtils"), LogColor{0, 255, 0}};
    LogSession sqlCore{QStringLiteral("SqlCore"), LogColor{193, 235, 244}};
};

Sessions &sessions()
{
    static Sessions s;
    return s;
}

} // namespace

LogSession &siMain() { return sessions().main; }
LogSession &siAppServerUtils() { return sessions().appServerUtils; }
LogSession &siDevExpress() { return sessions().devExpress; }
LogSession &siSqlCore() { return sessions().sqlCore; }

LogSession *vaqLogSession(const QString &name)
{
    for (LogSession *s : {&siMain(), &siDevExpress()})
        if (s->name() == name)
            return s;
    return nullptr;
}

void vaqInitLogging()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    LogClient::instance().setAppName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    LogClient::instance().setConnections(QStringLiteral("pipe(reconnect=true, reconnect.interval=1s), vaqSiProtocol()"));
}
