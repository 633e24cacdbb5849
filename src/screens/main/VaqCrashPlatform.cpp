#include "VaqCrashPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#ifdef Q_OS_WIN
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>

#  include <string>
#else
#  include <fcntl.h>
#  include <unistd.h>
#  if __has_include(<execinfo.h>)
#    include <execinfo.h>
#    define VAQ_HAS_BACKTRACE 1
#  endif
#  if __has_include(<dlfcn.h>)
#    include <dlfcn.h>
#    define VAQ_HAS_DLADDR 1
#  endif
#endif

namespace {

constexpr int kFatalBufferBytes = 4096;
constexpr int kFatalFrames = 48;

thread_local bool tMainThread = false;

// What the fatal handlers write besides the moment's values, prepared at installation.
char gMarker[96];
std::size_t gMarkerLength = 0;
char gFixed[512];
std::size_t gFixedLength = 0;
char gBase[96];
std::size_t gBaseLength = 0;
int gMaxBytes = 0;
std::atomic<bool> gReporting{false};

// A bounded text buffer for the fatal handlers: no allocation, no library formatting.
class FixedText
{
public:
    FixedText(char *AData, std::size_t ACapacity) : FData(AData), FCapacity(ACapacity) {}

    void Add(const char *AText, std::size_t ALength)
    {
        const std::size_t room = FCapacity - FLength;
        const std::size_t count = ALength < room ? ALength : room;
        std::memcpy(FData + FLength, AText, count);
        FLength += count;
    }
    void Add(const char *AText) { Add(AText, std::strlen(AText)); }
    void Decimal(std::uint64_t AValue, int AMinDigits = 1)
    {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = char('0' + AValue % 10);
            AValue /= 10;
        } while (AValue != 0 && count < 24);
        while (count < AMinDigits && count < 24)
            digits[count++] = '0';
        while (count > 0)
            Add(&digits[--count], 1);
    }
    void Hex(std::uintptr_t AValue)
    {
        static const char hex[] = "0123456789abcdef";
        char digits[2 + 2 * sizeof(AValue)];
        int count = 0;
        do {
            digits[count++] = hex[AValue & 0xF];
            AValue >>= 4;
        } while (AValue != 0);
        Add("0x", 2);
        while (count > 0)
            Add(&digits[--count], 1);
    }
    // Room for ABytes more (and the closing empty line).
    bool Fits(std::size_t ABytes) const { return FLength + ABytes + 2 <= FCapacity; }
    std::size_t Length() const { return FLength; }
    const char *Data() const { return FData; }

private:
    char *FData;
    std::size_t FCapacity;
    std::size_t FLength = 0;
};

// "Zeit: yyyy-mm-dd hh:mm:ss UTC" from seconds since 1970, by arithmetic alone.
void AddUtcTime(FixedText &AText, std::int64_t ASeconds)
{
    std::int64_t days = ASeconds / 86400;
    std::int64_t rest = ASeconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    AText.Add("Zeit: ");
    AText.Decimal(std::uint64_t(year), 4);
    AText.Add("-");
    AText.Decimal(std::uint64_t(month), 2);
    AText.Add("-");
    AText.Decimal(std::uint64_t(day), 2);
    AText.Add(" ");
    AText.Decimal(std::uint64_t(rest / 3600), 2);
    AText.Add(":");
    AText.Decimal(std::uint64_t(rest % 3600 / 60), 2);
    AText.Add(":");
    AText.Decimal(std::uint64_t(rest % 60), 2);
    AText.Add(" UTC\n");
}

// Marker, time, fixed lines and thread: the start of every fatal report.
void AddFatalHead(FixedText &AText, std::int64_t ASeconds)
{
    AText.Add(gMarker, gMarkerLength);
    AddUtcTime(AText, ASeconds);
    AText.Add(gFixed, gFixedLength);
    AText.Add(tMainThread ? "Thread: Hauptthread\n" : "Thread: anderer Thread\n");
}

void AddFatalFrames(FixedText &AText, void *const *AFrames, int ACount)
{
    AText.Add(gBase, gBaseLength);
    AText.Add("Aufrufstapel:\n");
    for (int i = 0; i < ACount; ++i) {
        if (!AText.Fits(4 + 2 + 2 * sizeof(void *) + 1))
            break;
        AText.Add("  ");
        AText.Hex(reinterpret_cast<std::uintptr_t>(AFrames[i]));
        AText.Add("\n");
    }
    AText.Add("\n");
}

void PrepareFixedTexts(const QByteArray &AMarker, const QByteArray &AFixedLines, int AMaxBytes)
{
    gMarkerLength = std::min<std::size_t>(AMarker.size(), sizeof gMarker);
    std::memcpy(gMarker, AMarker.constData(), gMarkerLength);
    gFixedLength = std::min<std::size_t>(AFixedLines.size(), sizeof gFixed);
    std::memcpy(gFixed, AFixedLines.constData(), gFixedLength);
    gMaxBytes = std::clamp(AMaxBytes, 256, kFatalBufferBytes);
    gReporting = false;
}

} // namespace

#ifdef Q_OS_WIN

namespace {

std::atomic<HANDLE> gFatalFile{INVALID_HANDLE_VALUE};
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;
void (*gPreviousAbort)(int) = SIG_DFL;
bool gInstalled = false;

void WriteFatal(const FixedText &AText)
{
    const HANDLE file = gFatalFile.load();
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, AText.Data(), DWORD(AText.Length()), &written, nullptr);
}

std::int64_t SecondsNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const std::uint64_t ticks = (std::uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return std::int64_t(ticks / 10000000ULL) - 11644473600LL; // from 1601 to 1970
}

void ReportFatal(const char *AKind, std::uintptr_t ACode, const void *AAddress)
{
    if (gReporting.exchange(true))
        return;
    char buffer[kFatalBufferBytes];
    FixedText text(buffer, std::size_t(gMaxBytes));
    AddFatalHead(text, SecondsNow());
    text.Add("Art: ");
    text.Add(AKind);
    text.Add(" ");
    text.Hex(ACode);
    text.Add("\n");
    if (AAddress) {
        text.Add("Adresse: ");
        text.Hex(reinterpret_cast<std::uintptr_t>(AAddress));
        text.Add("\n");
    }
    void *frames[kFatalFrames];
    const USHORT count = CaptureStackBackTrace(1, kFatalFrames, frames, nullptr);
    AddFatalFrames(text, frames, int(count));
    WriteFatal(text);
}

LONG WINAPI FatalFilter(EXCEPTION_POINTERS *AInfo)
{
    const EXCEPTION_RECORD *record = AInfo ? AInfo->ExceptionRecord : nullptr;
    ReportFatal("Ausnahme", record ? std::uintptr_t(record->ExceptionCode) : 0,
                record ? record->ExceptionAddress : nullptr);
    return gPreviousFilter ? gPreviousFilter(AInfo) : EXCEPTION_CONTINUE_SEARCH;
}

void AbortHandler(int ASignal)
{
    ReportFatal("Signal", std::uintptr_t(ASignal), nullptr);
    std::signal(SIGABRT, SIG_DFL);
}

} // namespace

QString VaqCrashPlatform::ExecutablePath()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return QString();
        if (length < buffer.size())
            return QString::fromWCharArray(buffer.data(), int(length));
        buffer.resize(buffer.size() * 2);
    }
}

void VaqCrashPlatform::SetFatalFile(const QString &APath)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    if (!APath.isEmpty())
        file = CreateFileW(reinterpret_cast<LPCWSTR>(APath.utf16()), FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE previous = gFatalFile.exchange(file);
    if (previous != INVALID_HANDLE_VALUE)
        CloseHandle(previous);
}

void VaqCrashPlatform::InstallFatalHandlers(const QByteArray &AMarker, const QByteArray &AFixedLines, int AMaxBytes)
{
    PrepareFixedTexts(AMarker, AFixedLines, AMaxBytes);
    gBaseLength = 0;
    char buffer[sizeof gBase];
    FixedText base(buffer, sizeof buffer);
    base.Add("Programm-Basis: ");
    base.Hex(reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr)));
    base.Add("\n");
    std::memcpy(gBase, base.Data(), base.Length());
    gBaseLength = base.Length();
    if (gInstalled)
        return;
    gPreviousFilter = SetUnhandledExceptionFilter(FatalFilter);
    gPreviousAbort = std::signal(SIGABRT, AbortHandler);
    gInstalled = true;
}

void VaqCrashPlatform::RemoveFatalHandlers()
{
    if (!gInstalled)
        return;
    SetUnhandledExceptionFilter(gPreviousFilter);
    std::signal(SIGABRT, gPreviousAbort == SIG_ERR ? SIG_DFL : gPreviousAbort);
    gInstalled = false;
}

void VaqCrashPlatform::ResetAbortHandler()
{
    std::signal(SIGABRT, SIG_DFL);
}

QStringList VaqCrashPlatform::StackTrace(int ASkipFrames)
{
    void *frames[kFatalFrames];
    const USHORT count = CaptureStackBackTrace(DWORD(ASkipFrames + 1), kFatalFrames, frames, nullptr);
    const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    QStringList lines;
    for (USHORT i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        lines << QStringLiteral("0x%1 (Programm+0x%2)")
                     .arg(quint64(address), 0, 16)
                     .arg(quint64(address - base), 0, 16);
    }
    return lines;
}

#else // POSIX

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

void WriteFatal(const FixedText &AText)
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
    if (!gReporting.exchange(true)) {
        char buffer[kFatalBufferBytes];
        FixedText text(buffer, std::size_t(gMaxBytes));
        AddFatalHead(text, std::int64_t(::time(nullptr)));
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
        void *frames[kFatalFrames];
        int count = 0;
#ifdef VAQ_HAS_BACKTRACE
        count = ::backtrace(frames, kFatalFrames);
#endif
        AddFatalFrames(text, frames, count);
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
    PrepareFixedTexts(AMarker, AFixedLines, AMaxBytes);
    gBaseLength = 0;
#ifdef VAQ_HAS_BACKTRACE
    void *frames[2];
    ::backtrace(frames, 2); // loads the unwinder now, not inside a handler
#endif
#ifdef VAQ_HAS_DLADDR
    Dl_info info;
    if (::dladdr(reinterpret_cast<void *>(&VaqCrashPlatform::InstallFatalHandlers), &info)) {
        char buffer[sizeof gBase];
        FixedText base(buffer, sizeof buffer);
        base.Add("Programm-Basis: ");
        base.Hex(reinterpret_cast<std::uintptr_t>(info.dli_fbase));
        base.Add("\n");
        std::memcpy(gBase, base.Data(), base.Length());
        gBaseLength = base.Length();
    }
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
    void *frames[kFatalFrames];
    const int count = ::backtrace(frames, kFatalFrames);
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

void VaqCrashPlatform::MarkMainThread()
{
    tMainThread = true;
}

QString VaqCrashPlatform::CurrentThreadText()
{
    if (tMainThread)
        return QStringLiteral("Hauptthread");
    return QStringLiteral("Thread 0x%1")
        .arg(quint64(reinterpret_cast<std::uintptr_t>(QThread::currentThreadId())), 0, 16);
}
