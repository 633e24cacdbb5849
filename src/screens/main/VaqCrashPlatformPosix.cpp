#include "VaqCrashPlatform.h"

#include <QtGlobal>

#ifndef Q_OS_WIN

#include "VaqFatalText.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>
#if __has_include(<execinfo.h>)
#  include <execinfo.h>
#  define VAQ_HAS_BACKTRACE 1
#endif
#if __has_include(<dlfcn.h>)
#  include <dlfcn.h>
#  define VAQ_HAS_DLADDR 1
#endif

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kFatalSignalCount = int(sizeof kFatalSignals / sizeof kFatalSignals[0]);

const char *SignalName(int ASignal)
{
    switch (ASignal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGBUS:
        return "SIGBUS";
    default:
        return "?";
    }
}

std::atomic<int> gFatalFd{-1};
struct sigaction gPrevious[kFatalSignalCount];
bool gInstalled = false;
// A stack of its own for the handler, so that a stack overflow can be reported.
alignas(16) char gAlternateStack[64 * 1024];

void WriteFatal(const VaqFatalText::FixedText &AText)
{
    const int fd = gFatalFd.load();
    if (fd < 0)
        return;
    const char *data = AText.Data();
    std::size_t left = AText.Length();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0) {
            if (written < 0 && errno == EINTR)
                continue;
            return;
        }
        data += written;
        left -= std::size_t(written);
    }
}

void FatalSignalHandler(int ASignal, siginfo_t *AInfo, void *)
{
    const int savedErrno = errno;
    if (VaqFatalText::BeginReport()) {
        char buffer[VaqFatalText::BufferBytes];
        VaqFatalText::FixedText text(buffer, std::size_t(VaqFatalText::MaxBytes()));
        VaqFatalText::AddHead(text, std::int64_t(::time(nullptr)));
        text.Add("Art: Signal ");
        text.Decimal(std::uint64_t(ASignal));
        text.Add(" (");
        text.Add(SignalName(ASignal));
        text.Add(")\n");
        if (AInfo && (ASignal == SIGSEGV || ASignal == SIGBUS)) {
            text.Add("Adresse: ");
            text.Hex(reinterpret_cast<std::uintptr_t>(AInfo->si_addr));
            text.Add("\n");
        }
        void *frames[VaqFatalText::Frames];
        int count = 0;
#ifdef VAQ_HAS_BACKTRACE
        count = ::backtrace(frames, VaqFatalText::Frames);
#endif
        VaqFatalText::AddFrames(text, frames, count);
        WriteFatal(text);
    }
    errno = savedErrno;
    // The action was reset to the default on entry (SA_RESETHAND): raising again ends the
    // program as the signal would have without us.
    ::raise(ASignal);
}

} // namespace

QString VaqCrashPlatform::ExecutablePath()
{
    const QString link = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!link.isEmpty())
        return link;
#ifdef VAQ_HAS_DLADDR
    Dl_info info;
    if (::dladdr(reinterpret_cast<void *>(&VaqCrashPlatform::ExecutablePath), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absoluteFilePath();
#endif
    return QString();
}

void VaqCrashPlatform::SetFatalFile(const QString &APath)
{
    int fd = -1;
    if (!APath.isEmpty())
        fd = ::open(QFile::encodeName(APath).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    const int previous = gFatalFd.exchange(fd);
    if (previous >= 0)
        ::close(previous);
}

void VaqCrashPlatform::InstallFatalHandlers(const QByteArray &AMarker, const QByteArray &AFixedLines, int AMaxBytes)
{
    VaqFatalText::Prepare(AMarker, AFixedLines, AMaxBytes);
#ifdef VAQ_HAS_BACKTRACE
    void *frames[2];
    ::backtrace(frames, 2); // loads the unwinder now, not inside a handler
#endif
#ifdef VAQ_HAS_DLADDR
    Dl_info info;
    if (::dladdr(reinterpret_cast<void *>(&VaqCrashPlatform::InstallFatalHandlers), &info))
        VaqFatalText::SetProgramBase(reinterpret_cast<std::uintptr_t>(info.dli_fbase));
#endif
    if (gInstalled)
        return;
    stack_t stack{};
    stack.ss_sp = gAlternateStack;
    stack.ss_size = sizeof gAlternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = FatalSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    for (int i = 0; i < kFatalSignalCount; ++i)
        ::sigaction(kFatalSignals[i], &action, &gPrevious[i]);
    gInstalled = true;
}

void VaqCrashPlatform::RemoveFatalHandlers()
{
    if (!gInstalled)
        return;
    for (int i = 0; i < kFatalSignalCount; ++i)
        ::sigaction(kFatalSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
}

void VaqCrashPlatform::ResetAbortHandler()
{
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGABRT, &action, nullptr);
}

QStringList VaqCrashPlatform::StackTrace(int ASkipFrames)
{
    QStringList lines;
#ifdef VAQ_HAS_BACKTRACE
    void *frames[VaqFatalText::Frames];
    const int count = ::backtrace(frames, VaqFatalText::Frames);
    char **symbols = ::backtrace_symbols(frames, count);
    for (int i = ASkipFrames + 1; i < count; ++i)
        lines << (symbols ? QString::fromLocal8Bit(symbols[i])
                          : QStringLiteral("0x%1").arg(quint64(reinterpret_cast<std::uintptr_t>(frames[i])), 0, 16));
    std::free(symbols);
#else
    Q_UNUSED(ASkipFrames);
#endif
    return lines;
}

#endif
