/*
 * Creates the fixed set of log sessions and starts and stops the log client. All sessions are
 * built together from one table on first use, and the accessors, the full list and the look-up by
 * name read that same list. vaqInitLogging configures the client once and arranges for its
 * protocols to be closed when the application object is destroyed.
 */
#include "VaqLog.h"

#include "LogClient.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <array>
#include <memory>
#include <vector>

namespace {

struct SessionDef
{
    const char *name;
    // Affects vaqLogSession only; vaqLogSessions returns the session either way.
    bool byName;
    LogColor color;
};

// Creation order, whether the session is found by name, and its colour.
const std::array<SessionDef, 15> kSessions{{
    {"Main", true, LogColor()},
    {"DevExpress", true, LogColor{255, 238, 102}},
    {"ADS", true, LogColor{0, 0, 0}},
    {"Entwicklung", false, LogColor()},
    {"Fiskallog", false, LogColor{192, 192, 192}},
    {"SchnellFilter", true, LogColor{0, 255, 255}},
    {"FromScripter", true, LogColor{128, 0, 128}},
    {"HtmlInfo", false, LogColor{255, 204, 230}},
    {"Lagerbuchen", false, LogColor{255, 202, 166}},
    {"pps", false, LogColor()},
    {"vaqTarn", false, LogColor{166, 202, 240}},
    {"AppServerUtils", false, LogColor{0, 255, 0}},
    {"Kolm", false, LogColor{166, 202, 240}},
    {"DllInfo", false, LogColor{0, 128, 128}},
    {"SqlCore", false, LogColor{193, 235, 244}},
}};

// Positions in kSessions. Inserting or moving a row there means adjusting these, since the
// accessors index the list unchecked.
enum SessionIndex { IdxMain = 0, IdxDevExpress = 1, IdxAppServerUtils = 11, IdxSqlCore = 14 };

struct Sessions
{
    std::vector<std::unique_ptr<LogSession>> list;

    Sessions()
    {
        // Keeps the order of kSessions, because vaqLogSession uses one index for both.
        for (const SessionDef &def : kSessions)
            list.push_back(std::make_unique<LogSession>(QString::fromLatin1(def.name), def.color));
    }
};

Sessions &sessions()
{
    // Built by the first caller; C++ makes concurrent first callers wait for that one
    // construction.
    static Sessions s;
    return s;
}

void shutdownAtExit()
{
    vaqShutdownLogging();
}

} // namespace

LogSession &siMain() { return *sessions().list[IdxMain]; }
LogSession &siAppServerUtils() { return *sessions().list[IdxAppServerUtils]; }
LogSession &siDevExpress() { return *sessions().list[IdxDevExpress]; }
LogSession &siSqlCore() { return *sessions().list[IdxSqlCore]; }

QList<LogSession *> vaqLogSessions()
{
    QList<LogSession *> result;
    for (const auto &s : sessions().list)
        result.append(s.get());
    return result;
}

LogSession *vaqLogSession(const QString &name)
{
    const auto &list = sessions().list;
    // The comparison is case-sensitive, and "pps" gives nullptr although that session exists,
    // because its byName is false.
    for (std::size_t i = 0; i < kSessions.size(); ++i)
        if (kSessions[i].byName && list[i]->name() == name)
            return list[i].get();
    return nullptr;
}

void vaqInitLogging()
{
    // The initialiser of the static runs once. If the first call comes before the application
    // object exists, the name and the exit routine are left out, and later calls do not add them.
    static const bool done = [] {
        LogClient &client = LogClient::instance();
        if (QCoreApplication::instance())
            client.setAppName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        client.setConnections(QStringLiteral("pipe(reconnect=true, reconnect.interval=1s), vaqSiProtocol()"));
        client.setEnabled(true);
        sessions();
        if (QCoreApplication::instance())
            qAddPostRoutine(shutdownAtExit);
        return true;
    }();
    Q_UNUSED(done);
}

void vaqInitSqlCoreLogging()
{
    static const bool done = [] {
        siSqlCore().logMessage(QStringLiteral(" initialization SqlCore Start"));
        return true;
    }();
    Q_UNUSED(done);
}

void vaqShutdownLogging()
{
    LogClient::instance().clearProtocols();
}
