#pragma once

// The text of a report written by a fatal-signal handler (Windows: the unhandled-exception
// filter), built in fixed buffers without allocation or library formatting, so that a signal
// handler may build it. Prepare runs outside any handler and keeps the fixed lines.

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace VaqFatalText {

constexpr int BufferBytes = 4096; // the most a fatal report can take
constexpr int Frames = 48;        // stack frames asked for

// A bounded text buffer: what does not fit is left out.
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


// Keeps the marker, the fixed lines (version) and the limit for the next reports.
void Prepare(const QByteArray &AMarker, const QByteArray &AFixedLines, int AMaxBytes);
// "Programm-Basis: 0x..." in every report from now on.
void SetProgramBase(std::uintptr_t ABase);
// The limit given to Prepare (at most BufferBytes).
int MaxBytes();
// True for the first fatal report of the process only: a second failure while reporting
// writes nothing.
bool BeginReport();

// The calling thread is the main thread in reports.
void MarkMainThread();
bool IsMainThread();

// Marker, time (UTC), fixed lines and thread: the start of every fatal report.
void AddHead(FixedText &AText, std::int64_t ASecondsSince1970);
// Program base, "Aufrufstapel:", one address per line as far as room is left, empty line.
void AddFrames(FixedText &AText, void *const *AFrames, int ACount);

} // namespace VaqFatalText
