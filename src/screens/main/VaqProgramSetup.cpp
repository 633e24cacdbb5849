#include "VaqProgramSetup.h"

#include "TarnViewRegistration.h"
#include "VaqApplication.h"

#include "appserver/TvaqAppServerFunctions.h"
#include "log/VaqLog.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "toolkit/os/VaqDesktopOpener.h"

#include <exception>

VaqProgramSetup::Logging::Logging(bool AInstallDesktopOpener)
{
    vaqInitLogging();
    vaqInitSqlCoreLogging();
    if (AInstallDesktopOpener)
        VaqDesktopOpener::install();
}

VaqProgramSetup::VaqProgramSetup(bool AInstallDesktopOpener) : FLogging(AInstallDesktopOpener)
{
    TvaqTarnViewRegistry::CreateGlobal();
    RegisterTarnViews();
}

VaqProgramSetup::~VaqProgramSetup()
{
    TvaqTarnViewRegistry::FreeGlobal();
}

int RunVaqProgram(const std::function<int()> &ARun)
{
    int exitCode = 1;
    try {
        exitCode = ARun();
    } catch (...) {
        exitCode = VaqApplication::StartupFailed(std::current_exception());
    }
    TvaqAppServerFunctions::Finalize();
    vaqShutdownLogging();
    return exitCode;
}
