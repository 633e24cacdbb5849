#include "VaqCrashPlatform.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "VaqFatalText.h"

#ifndef NOMINMAX
#  define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#  define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <csignal>
#include <string>

namespace {

std::atomic<HANDLE> gFatalFile{INVALID_HANDLE_VALUE};
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;
void (*gPreviousAbort)(int) = SIG_DFL;
bool gInstalled = false;

void WriteFatal(const VaqFatalText::FixedText &AText)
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
    if (!VaqFatalText::BeginReport())
        return;
    char buffer[VaqFatalText::BufferBytes];
    VaqFatalText::FixedText text(buffer, std::size_t(VaqFatalText::MaxBytes()));
    VaqFatalText::AddHead(text, SecondsNow());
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
    void *frames[VaqFatalText::Frames];
    const USHORT count = CaptureStackBackTrace(1, VaqFatalText::Frames, frames, nullptr);
    VaqFatalText::AddFrames(text, frames, int(count));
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
    VaqFatalText::Prepare(AMarker, AFixedLines, AMaxBytes);
    VaqFatalText::SetProgramBase(reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr)));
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
    void *frames[VaqFatalText::Frames];
    const USHORT count = CaptureStackBackTrace(DWORD(ASkipFrames + 1), VaqFatalText::Frames, frames, nullptr);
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

#endif
