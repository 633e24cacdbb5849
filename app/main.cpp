#include "appserver/TvaqAppServerAuth.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "log/VaqLog.h"
#include "os/VaqPlatform.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/main/TFormMain.h"
#include "screens/main/TarnViewRegistration.h"
#include "screens/main/VaqApplication.h"
#include "screens/main/VaqCrashReporter.h"
#include "toolkit/os/VaqDesktopOpener.h"
#include "types/EvaqFehler.h"

#include <exception>

namespace {

// The view-class registry from the registrations to the end of the run.
struct ViewRegistry
{
    ViewRegistry()
    {
        TvaqTarnViewRegistry::CreateGlobal();
        RegisterTarnViews();
    }
    ~ViewRegistry() { TvaqTarnViewRegistry::FreeGlobal(); }
};

// Set-up, main form and event loop; the exit code.
int Run(VaqApplication &AApplication)
{
    vaqInitLogging();
    vaqInitSqlCoreLogging();
    VaqDesktopOpener::install();
    TGuiSystem guiSystem;
    ViewRegistry viewRegistry;

    // Without its signing key the client cannot send a single command: say so (never the
    // key) before the main form.
    try {
        TvaqAppServerAuth::SigningKey();
    } catch (const EvaqConfigFehler &error) {
        siMain().logError(error.message());
        VaqApplication::ShowStartupError(error.message());
        return 1;
    }

    TFormMain formMain;
    formMain.show();
    return AApplication.exec();
    // Freed in this order: the main form, the view registry, the GUI data module.
}

} // namespace

int main(int argc, char **argv)
{
    vaqPinLocalTimeZone();
    VaqCrashReporter crashReporter(VaqCrashReporter::ReportPathBesideExecutable());
    crashReporter.InstallFatalHandlers();
    VaqApplication application(argc, argv);

    int exitCode = 1;
    try {
        exitCode = Run(application);
    } catch (...) {
        exitCode = VaqApplication::StartupFailed(std::current_exception());
    }

    TvaqAppServerFunctions::Finalize();
    vaqShutdownLogging();
    return exitCode;
}
