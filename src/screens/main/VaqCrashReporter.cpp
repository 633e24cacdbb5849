#include "VaqCrashReporter.h"

#include "VaqCrashPlatform.h"
#include "VaqFatalText.h"

#include "log/VaqLog.h"
#include "toolkit/forms/TvaqIndividualForm.h"
#include "util/VaqExceptionGuard.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QSaveFile>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#  include <cxxabi.h>
#  define VAQ_HAS_CXXABI 1
#endif

#define VAQ_CRASH_STR2(x) #x
#define VAQ_CRASH_STR(x) VAQ_CRASH_STR2(x)

namespace {

VaqCrashReporter *g_instance = nullptr;
std::terminate_handler g_previousTerminate = nullptr;

constexpr int kMessageChars = 4000;
constexpr int kStackFrames = 64;
constexpr int kLineChars = 300;
// Skips the frames of the reporter itself in a stack trace.
constexpr int kOwnFrames = 2;

QByteArray VersionLines()
{
    const QString version = QStringLiteral(VAQ_CRASH_STR(VAQ_VERSION_MAJOR) "." VAQ_CRASH_STR(VAQ_VERSION_MINOR) "." VAQ_CRASH_STR(
        VAQ_VERSION_PATCH) "." VAQ_CRASH_STR(VAQ_VERSION_BUILD));
    return QStringLiteral("Version: %1%2\n").arg(version, TvaqIndividualForm::BitnessSuffix()).toUtf8();
}

// Continuation lines of a field are indented, so that no line of a message can look like the
// start of a report.
QString Field(const QString &AName, const QString &AValue)
{
    QString value = AValue;
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    value.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    value.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    return AName + QStringLiteral(": ") + value + QLatin1Char('\n');
}

QString Cut(const QString &AText, int AChars)
{
    return AText.size() <= AChars ? AText : AText.left(AChars) + QStringLiteral(" …");
}

QString ThreadText()
{
    if (VaqFatalText::IsMainThread())
        return QStringLiteral("Hauptthread");
    return QStringLiteral("Thread 0x%1").arg(quint64(reinterpret_cast<quintptr>(QThread::currentThreadId())), 0, 16);
}

QString TypeName(const std::type_info &AType)
{
#ifdef VAQ_HAS_CXXABI
    int status = 0;
    char *name = abi::__cxa_demangle(AType.name(), nullptr, nullptr, &status);
    if (status == 0 && name) {
        const QString result = QString::fromLatin1(name);
        std::free(name);
        return result;
    }
    std::free(name);
#endif
    return QString::fromLatin1(AType.name());
}

[[noreturn]] void OnTerminate()
{
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true) && g_instance) {
        try {
            VaqCrashReporter::Report report;
            report.Kind = QStringLiteral("std::terminate");
            const std::exception_ptr error = std::current_exception();
            report.Message = error ? VaqCrashReporter::DescribeException(error) : QStringLiteral("ohne Ausnahme");
            g_instance->AppendReport(report);
        } catch (...) {
        }
    }
    // The abort that follows is this failure, not a second one.
    VaqCrashPlatform::ResetAbortHandler();
    if (g_previousTerminate)
        g_previousTerminate();
    std::abort();
}

} // namespace

VaqCrashReporter::VaqCrashReporter(const QString &AReportPath) : FReportPath(AReportPath)
{
    g_instance = this;
    VaqFatalText::MarkMainThread();
    WriteKept(QByteArray());
}

VaqCrashReporter::~VaqCrashReporter()
{
    if (g_previousTerminate) {
        std::set_terminate(g_previousTerminate);
        g_previousTerminate = nullptr;
    }
    VaqCrashPlatform::RemoveFatalHandlers();
    VaqCrashPlatform::SetFatalFile(QString());
    // The file is made at start-up for the signal handlers; one that stayed empty goes again.
    if (QFileInfo(FReportPath).size() == 0)
        QFile::remove(FReportPath);
    if (g_instance == this)
        g_instance = nullptr;
}

VaqCrashReporter *VaqCrashReporter::Instance()
{
    return g_instance;
}

QString VaqCrashReporter::ReportPathBesideExecutable()
{
    const QString executable = VaqCrashPlatform::ExecutablePath();
    const QString folder = executable.isEmpty() ? QDir::currentPath() : QFileInfo(executable).absolutePath();
    return QDir(folder).filePath(QStringLiteral("bugreport.txt"));
}

void VaqCrashReporter::InstallFatalHandlers()
{
    VaqCrashPlatform::InstallFatalHandlers(Marker(), VersionLines(), FatalReportMax);
    const std::terminate_handler previous = std::set_terminate(OnTerminate);
    if (previous != OnTerminate)
        g_previousTerminate = previous;
}

QByteArray VaqCrashReporter::Marker()
{
    return QByteArrayLiteral("===== vaqTarn Fehlerbericht =====\n");
}

QString VaqCrashReporter::DescribeException(const std::exception_ptr &AError)
{
    const QString text = vaqExceptionText(AError);
    try {
        std::rethrow_exception(AError);
    } catch (const std::exception &e) {
        return TypeName(typeid(e)) + QStringLiteral(": ") + text;
    } catch (...) {
    }
    return text;
}

QString VaqCrashReporter::DescribeReceiver(const QObject *AReceiver)
{
    if (!AReceiver)
        return QString();
    const auto describe = [](const QObject *AObject) {
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(AObject->metaObject()->className()),
                                               AObject->objectName());
    };
    QString text = describe(AReceiver);
    if (AReceiver->isWidgetType()) {
        const QWidget *window = static_cast<const QWidget *>(AReceiver)->window();
        if (window && window != AReceiver)
            text += QStringLiteral(" in ") + describe(window);
    }
    return text;
}

QString VaqCrashReporter::DescribeEvent(const QEvent *AEvent)
{
    if (!AEvent)
        return QString();
    const int type = int(AEvent->type());
    const char *name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
    return name ? QStringLiteral("%1 (%2)").arg(QString::fromLatin1(name)).arg(type) : QString::number(type);
}

QByteArray VaqCrashReporter::FormatReport(const Report &AReport, const QStringList &AStack)
{
    QString head = QString::fromUtf8(Marker());
    head += Field(QStringLiteral("Zeit"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    head += QString::fromUtf8(VersionLines());
    head += Field(QStringLiteral("Thread"), ThreadText());
    head += Field(QStringLiteral("Art"), Cut(AReport.Kind, kLineChars));
    head += Field(QStringLiteral("Meldung"), Cut(AReport.Message, kMessageChars));
    if (!AReport.Where.isEmpty())
        head += Field(QStringLiteral("Ort"), Cut(AReport.Where, kLineChars));
    if (!AReport.Receiver.isEmpty())
        head += Field(QStringLiteral("Empfänger"), Cut(AReport.Receiver, kLineChars));
    if (!AReport.Event.isEmpty())
        head += Field(QStringLiteral("Ereignis"), Cut(AReport.Event, kLineChars));

    QByteArray text = head.toUtf8();
    const QByteArray end = QByteArrayLiteral("\n");
    if (!AStack.isEmpty()) {
        text += "Aufrufstapel:\n";
        for (qsizetype i = 0; i < AStack.size() && i < kStackFrames; ++i) {
            const QByteArray line = QStringLiteral("  %1\n").arg(Cut(AStack.at(i), kLineChars)).toUtf8();
            if (text.size() + line.size() + end.size() > ReportMax)
                break;
            text += line;
        }
    }
    return text + end;
}

qsizetype VaqCrashReporter::KeepFrom(const QByteArray &AText, qint64 AAdding, qint64 ALimit)
{
    if (AText.size() + AAdding <= ALimit)
        return 0;
    const QByteArray marker = Marker();
    qsizetype from = AText.indexOf(marker, 1);
    while (from > 0) {
        if (AText.at(from - 1) == '\n' && AText.size() - from + AAdding <= ALimit)
            return from;
        from = AText.indexOf(marker, from + 1);
    }
    return AText.size();
}

void VaqCrashReporter::AppendReport(const Report &AReport)
{
    try {
        WriteKept(FormatReport(AReport, VaqCrashPlatform::StackTrace(kOwnFrames)));
    } catch (...) {
        // The reporter is the last resort: a failure here goes nowhere.
    }
}

void VaqCrashReporter::WriteKept(const QByteArray &AAdd)
{
    std::lock_guard lock(FMutex);
    const qint64 limit = MaxFileSize - 1 - FatalReportMax;
    QFile file(FReportPath);
    QByteArray existing;
    bool farTooLarge = false;
    if (file.open(QIODevice::ReadOnly)) {
        existing = file.read(MaxFileSize * 4);
        farTooLarge = !file.atEnd();
        file.close();
    }
    const qsizetype keepFrom = farTooLarge ? existing.size() : KeepFrom(existing, AAdd.size(), limit);
    if (keepFrom == 0) {
        if (!AAdd.isEmpty() && file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(AAdd);
        VaqCrashPlatform::SetFatalFile(FReportPath);
        return;
    }
    // Rewritten without the oldest reports; the signal handlers' file is opened afresh.
    VaqCrashPlatform::SetFatalFile(QString());
    QSaveFile rewritten(FReportPath);
    if (rewritten.open(QIODevice::WriteOnly)) {
        rewritten.write(existing.mid(keepFrom));
        rewritten.write(AAdd);
        if (!rewritten.commit())
            siMain().logWarning(QStringLiteral("Fehlerbericht nicht geschrieben: %1").arg(rewritten.errorString()));
    }
    VaqCrashPlatform::SetFatalFile(FReportPath);
}
