#include "VaqAusgangUnbekannt.h"

#include "lib/TestAppServer.h"

#include "appserver/AppServerTransport.h"

namespace vaqtest {

namespace {
// Long enough for a read-back on a busy machine, well below the server's delay.
constexpr int cTimeoutMs = 1500;
constexpr int cDelayMs = 4000;
} // namespace

AusgangUnbekannt::AusgangUnbekannt(TestAppServer &AServer, const QString &ACommand, const QString &AArt,
                                   const QString &ANachlesen)
{
    ServerFault fault;
    fault.command = ACommand;
    fault.times = 1;
    if (AArt == u"timeout") {
        FTimeout = AppServerTransport::defaultTimeout();
        AppServerTransport::setDefaultTimeout(cTimeoutMs);
        fault.delayMs = cDelayMs;
    } else if (AArt == u"gateway") {
        fault.kind = ServerFault::Kind::HttpError;
        fault.httpStatus = 502;
    } else {
        fault.kind = AArt == u"drop" ? ServerFault::Kind::DropConnection : ServerFault::Kind::DropAfterCommand;
    }
    AServer.addFault(fault);
    if (AArt == u"nachlesen") {
        ServerFault refused;
        refused.kind = ServerFault::Kind::ErrorEnvelope;
        refused.command = ANachlesen.isEmpty() ? ACommand : ANachlesen;
        refused.times = 1;
        AServer.addFault(refused);
    }
}

AusgangUnbekannt::~AusgangUnbekannt()
{
    if (FTimeout > 0)
        AppServerTransport::setDefaultTimeout(FTimeout);
}

bool AusgangUnbekannt::Ausgefuehrt(const QString &AArt)
{
    return AArt != u"drop" && AArt != u"gateway";
}

QString AusgangUnbekannt::TransportText(const QString &AArt)
{
    if (AArt == u"timeout")
        return QStringLiteral("Zeitüberschreitung: keine Antwort innerhalb von %1 ms").arg(cTimeoutMs);
    if (AArt == u"gateway")
        return QStringLiteral("Das Gateway meldet HTTP 502");
    return QStringLiteral("Verbindung");
}

} // namespace vaqtest
