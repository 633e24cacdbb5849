#pragma once

#include "VaqCrashReporter.h"

#include "util/VaqExceptionGuard.h"

#include <QApplication>

#include <exception>

// The program's application object. An exception that escapes an event handler is caught in
// notify: a report is appended (VaqCrashReporter), the message goes to the status channel as an
// error (the main form shows it in its error overlay) and the program goes on. For as long as it
// exists, the same happens to what the shared guard reports (vaqSetErrorReporter), so failures
// in completions are reported and shown alike.
class VaqApplication : public QApplication
{
    Q_OBJECT

public:
    VaqApplication(int &argc, char **argv);
    ~VaqApplication() override;

    bool notify(QObject *AReceiver, QEvent *AEvent) override;

    // Appends the report and shows AMessage as an error on the status channel, while the GUI
    // application object exists and its status channel is bound. Never throws.
    static void ReportError(const VaqCrashReporter::Report &AReport, const QString &AMessage);

    // A failure before the main form or the event loop: reported, shown (ShowStartupError),
    // and the program's exit code (1).
    static int StartupFailed(const std::exception_ptr &AError);
    // A message for the user while there is no main form: a message box; on a platform without
    // a screen (offscreen, minimal) the standard error output.
    static void ShowStartupError(const QString &AText);

private:
    VaqErrorReporter FPreviousReporter;
};
