#pragma once

#include "screens/gui/TGuiSystem.h"

#include <functional>

// What the program sets up before its main form, in this order: the logging (also of the SQL
// core), the desktop opener of downloaded files (when asked for), the GUI data module (fonts,
// skin, pictures) and the view-class registry with the program's views. Freed in the reverse order with this object; the logging stays until
// RunVaqProgram ends. The program and the screenshot tool start alike through it.
class VaqProgramSetup
{
public:
    explicit VaqProgramSetup(bool AInstallDesktopOpener);
    ~VaqProgramSetup();
    VaqProgramSetup(const VaqProgramSetup &) = delete;
    VaqProgramSetup &operator=(const VaqProgramSetup &) = delete;

private:
    struct Logging
    {
        explicit Logging(bool AInstallDesktopOpener);
    };

    Logging FLogging; // before the GUI data module, which may already log
    TGuiSystem FGuiSystem;
};

// Runs ARun (the set-up, the main form, the event loop) and returns its exit code; a failure
// that escapes it is reported and shown (VaqApplication::StartupFailed) and ends in exit code 1.
// Then the application server's connections are finished and the logging is shut down. Needs
// the VaqApplication.
int RunVaqProgram(const std::function<int()> &ARun);
