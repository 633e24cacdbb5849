#pragma once

// The parts of the crash reporter that differ between Windows and POSIX systems
// (VaqCrashPlatformWin.cpp, VaqCrashPlatformPosix.cpp).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace VaqCrashPlatform {

// The running executable's path; also before the QApplication exists.
QString ExecutablePath();

// The file fatal reports go to, opened for appending ahead of any failure (the one opened before
// is closed); an empty path only closes it.
void SetFatalFile(const QString &APath);

// Handlers for the fatal signals (Windows: unhandled exceptions and abort). Each writes one report
// of at most AMaxBytes to the fatal file, beginning with AMarker and the fixed lines AFixedLines,
// then lets the default action run. The handlers use async-signal-safe calls only, on buffers
// prepared here; the one exception is the stack trace (backtrace), whose library is loaded here
// so that the handler does not load it.
void InstallFatalHandlers(const QByteArray &AMarker, const QByteArray &AFixedLines, int AMaxBytes);
void RemoveFatalHandlers();
// Before an abort that has been reported already: the abort is not reported a second time.
void ResetAbortHandler();

// The calling thread's stack, innermost first, without the ASkipFrames innermost frames; empty
// where the system gives none.
QStringList StackTrace(int ASkipFrames);

} // namespace VaqCrashPlatform
