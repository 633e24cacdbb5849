#include "VaqFatalText.h"

#include <algorithm>
#include <atomic>

namespace {

thread_local bool tMainThread = false;

// Prepared outside the handlers.
char gMarker[96];
std::size_t gMarkerLength = 0;
char gFixed[512];
std::size_t gFixedLength = 0;
char gBase[96];
std::size_t gBaseLength = 0;
int gMaxBytes = VaqFatalText::BufferBytes;
std::atomic<bool> gReporting{false};

using VaqFatalText::FixedText;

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

} // namespace

void VaqFatalText::Prepare(const QByteArray &AMarker, const QByteArray &AFixedLines, int AMaxBytes)
{
    gMarkerLength = std::min<std::size_t>(AMarker.size(), sizeof gMarker);
    std::memcpy(gMarker, AMarker.constData(), gMarkerLength);
    gFixedLength = std::min<std::size_t>(AFixedLines.size(), sizeof gFixed);
    std::memcpy(gFixed, AFixedLines.constData(), gFixedLength);
    gMaxBytes = std::clamp(AMaxBytes, 256, BufferBytes);
    gBaseLength = 0;
    gReporting = false;
}

void VaqFatalText::SetProgramBase(std::uintptr_t ABase)
{
    FixedText base(gBase, sizeof gBase);
    base.Add("Programm-Basis: ");
    base.Hex(ABase);
    base.Add("\n");
    gBaseLength = base.Length();
}

int VaqFatalText::MaxBytes()
{
    return gMaxBytes;
}

bool VaqFatalText::BeginReport()
{
    return !gReporting.exchange(true);
}

void VaqFatalText::MarkMainThread()
{
    tMainThread = true;
}

bool VaqFatalText::IsMainThread()
{
    return tMainThread;
}

void VaqFatalText::AddHead(FixedText &AText, std::int64_t ASecondsSince1970)
{
    AText.Add(gMarker, gMarkerLength);
    AddUtcTime(AText, ASecondsSince1970);
    AText.Add(gFixed, gFixedLength);
    AText.Add(tMainThread ? "Thread: Hauptthread\n" : "Thread: anderer Thread\n");
}

void VaqFatalText::AddFrames(FixedText &AText, void *const *AFrames, int ACount)
{
    AText.Add(gBase, gBaseLength);
    AText.Add("Aufrufstapel:\n");
    for (int i = 0; i < ACount; ++i) {
        if (!AText.Fits(4 + 2 * sizeof(void *) + 1))
            break;
        AText.Add("  ");
        AText.Hex(reinterpret_cast<std::uintptr_t>(AFrames[i]));
        AText.Add("\n");
    }
    AText.Add("\n");
}
