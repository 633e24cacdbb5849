#include "appserver/TvaqAppServerAuth.h"
#include "log/VaqLog.h"
#include "os/VaqPlatform.h"
#include "screens/main/TFormMain.h"
#include "screens/main/VaqApplication.h"
#include "screens/main/VaqCrashReporter.h"
#include "screens/main/VaqProgramSetup.h"
#include "types/EvaqFehler.h"

namespace {

// Set-up, main form and event loop; the exit code.
int Run(VaqApplication &AApplication)
{
    VaqProgramSetup setup(true);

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
    return RunVaqProgram([&] { return Run(application); });
}
