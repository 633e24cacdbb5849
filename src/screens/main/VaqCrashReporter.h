#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <mutex>

class QEvent;
class QObject;

// The program's exception catcher: one report per failure nobody handled, appended to a text
// file ("bugreport.txt" beside the executable). Nothing is sent anywhere.
//
// The file stays below MaxFileSize bytes: before a report is appended the oldest whole reports
// go, and room for one fatal report (at most FatalReportMax bytes) is always left, also at
// start-up. A report holds the time, version and bitness, the thread, the exception or signal,
// where it was caught (receiver and event) and a stack trace where one can be taken; never
// environment or ini values.
//
// One instance, made first in main and kept to its end:
//
//     VaqCrashReporter crashReporter(VaqCrashReporter::ReportPathBesideExecutable());
//     crashReporter.InstallFatalHandlers();   // std::terminate and fatal signals
//
// VaqApplication sends it what escapes an event handler and what the shared guard reports.
class VaqCrashReporter
{
public:
    static constexpr qint64 MaxFileSize = 100000; // the file stays below this size
    static constexpr int FatalReportMax = 2048;   // a report written by a signal handler
    static constexpr int ReportMax = 16384;       // any other report

    // Marks the calling thread as the main thread and makes room for a fatal report in the
    // file (which it keeps open for the signal handlers).
    explicit VaqCrashReporter(const QString &AReportPath);
    // Removes the handlers it installed.
    ~VaqCrashReporter();
    VaqCrashReporter(const VaqCrashReporter &) = delete;
    VaqCrashReporter &operator=(const VaqCrashReporter &) = delete;

    // The one instance, or null.
    static VaqCrashReporter *Instance();
    // "bugreport.txt" in the executable's folder; also before the QApplication exists.
    static QString ReportPathBesideExecutable();
    QString ReportPath() const { return FReportPath; }

    // std::terminate and the fatal signals (Windows: unhandled exceptions) append a report
    // each, then their default action runs.
    void InstallFatalHandlers();

    struct Report
    {
        QString Kind;     // what happened ("Ausnahme in einem Ereignis", "Signal 11", ...)
        QString Message;  // the exception's class and text
        QString Where;    // the place that caught it
        QString Receiver; // the object an event was sent to
        QString Event;    // that event
    };
    // Appends a report with the calling thread's stack. Any thread; never throws.
    void AppendReport(const Report &AReport);

    // "ClassName: text" of an exception (vaqExceptionText for the text).
    static QString DescribeException(const std::exception_ptr &AError);
    // Class and object name of a receiver and of its window.
    static QString DescribeReceiver(const QObject *AReceiver);
    // The event's type by name.
    static QString DescribeEvent(const QEvent *AEvent);

    // The line every report begins with.
    static QByteArray Marker();
    // The report as text, at most ReportMax bytes, ending in an empty line.
    static QByteArray FormatReport(const Report &AReport, const QStringList &AStack);
    // Where whole reports begin so that the rest of AText plus AAdding bytes stays within
    // ALimit: 0 keeps everything; AText.size() drops it all.
    static qsizetype KeepFrom(const QByteArray &AText, qint64 AAdding, qint64 ALimit);

private:
    // Drops the oldest reports until AAdd and a fatal report fit, then appends AAdd.
    void WriteKept(const QByteArray &AAdd);

    const QString FReportPath;
    std::recursive_mutex FMutex;
};
