#include "XmlDateTimeText.h"

#include <cstddef>

namespace {

template<typename Char>
class Scanner
{
public:
    Scanner(const Char *begin, const Char *end) : m_p(begin), m_end(end) {}

    bool atEnd() const { return m_p == m_end; }
    bool peek(char c) const { return m_p != m_end && m_p[0] == Char(c); }
    bool take(char c)
    {
        if (!peek(c))
            return false;
        ++m_p;
        return true;
    }
    bool digits(int count, int &value)
    {
        if (m_end - m_p < count)
            return false;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const Char c = m_p[i];
            if (c < Char('0') || c > Char('9'))
                return false;
            v = v * 10 + int(c - Char('0'));
        }
        m_p += count;
        value = v;
        return true;
    }
    // One or more digits; the first three give milliseconds.
    bool fraction(int &msec)
    {
        int count = 0;
        int v = 0;
        while (m_p != m_end && m_p[0] >= Char('0') && m_p[0] <= Char('9')) {
            if (count < 3)
                v = v * 10 + int(m_p[0] - Char('0'));
            ++count;
            ++m_p;
        }
        for (int i = count; i < 3; ++i)
            v *= 10;
        msec = v;
        return count > 0;
    }
    void blanks()
    {
        while (m_p != m_end
               && (m_p[0] == Char(' ') || (m_p[0] >= Char('\t') && m_p[0] <= Char('\r'))))
            ++m_p;
    }

private:
    const Char *m_p;
    const Char *m_end;
};

// The form servers write, "yyyy-mm-ddThh:mm:ss.fff" with "Z" or "+hh:mm" / "-hh:mm" and no
// blanks, read in one go; false for any other text, which the scanner then reads.
template<typename Char>
bool parseFullForm(const Char *p, std::ptrdiff_t length, XmlDateTimeParts &parts)
{
    if (length != 24 && length != 29)
        return false;
    auto digit = [p](int i) { return unsigned(p[i]) - unsigned('0'); };
    auto number = [&digit](int from, int count, int &value) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const unsigned d = digit(i);
            if (d > 9)
                return false;
            v = v * 10 + int(d);
        }
        value = v;
        return true;
    };
    XmlDateTimeParts v;
    if (p[4] != Char('-') || p[7] != Char('-') || p[10] != Char('T') || p[13] != Char(':') || p[16] != Char(':')
        || p[19] != Char('.'))
        return false;
    if (!number(0, 4, v.year) || !number(5, 2, v.month) || !number(8, 2, v.day) || !number(11, 2, v.hour)
        || !number(14, 2, v.minute) || !number(17, 2, v.second) || !number(20, 3, v.msec))
        return false;
    v.hasZone = true;
    if (length == 24) {
        if (p[23] != Char('Z'))
            return false;
    } else {
        int hours = 0;
        int minutes = 0;
        if ((p[23] != Char('+') && p[23] != Char('-')) || p[26] != Char(':') || !number(24, 2, hours)
            || !number(27, 2, minutes))
            return false;
        v.offsetSeconds = (hours * 60 + minutes) * 60 * (p[23] == Char('-') ? -1 : 1);
    }
    parts = v;
    return true;
}

template<typename Char>
bool parseText(const Char *begin, const Char *end, XmlDateTimeParts &parts)
{
    if (parseFullForm(begin, end - begin, parts))
        return true;
    Scanner<Char> s(begin, end);
    XmlDateTimeParts p;
    s.blanks();
    if (!s.digits(4, p.year) || !s.take('-') || !s.digits(2, p.month) || !s.take('-') || !s.digits(2, p.day))
        return false;
    if (s.take('T')) {
        if (!s.digits(2, p.hour) || !s.take(':') || !s.digits(2, p.minute))
            return false;
        if (s.take(':')) {
            if (!s.digits(2, p.second))
                return false;
            if (s.take('.') && !s.fraction(p.msec))
                return false;
        }
    }
    if (s.take('Z')) {
        p.hasZone = true;
    } else if (s.peek('+') || s.peek('-')) {
        const bool negative = s.peek('-');
        s.take(negative ? '-' : '+');
        int hours = 0;
        int minutes = 0;
        if (!s.digits(2, hours) || !s.take(':') || !s.digits(2, minutes))
            return false;
        p.hasZone = true;
        p.offsetSeconds = (hours * 60 + minutes) * 60 * (negative ? -1 : 1);
    }
    s.blanks();
    if (!s.atEnd())
        return false;
    parts = p;
    return true;
}

constexpr std::size_t kSlots = 1024;
constexpr qint64 kMsecsPerHour = 3600000;
constexpr qint64 kMsecsPerDay = 86400000;
constexpr qint64 kJulianDayOfEpoch = 2440588;
// No zone changes its offset twice within this many hours, nor by more.
constexpr qint64 kMarginHours = 3;

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

QDateTime localOf(qint64 utcMsecs)
{
    return QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC).toLocalTime();
}

} // namespace

namespace XmlDateTimeText {

bool parse(QStringView text, XmlDateTimeParts &parts)
{
    return parseText(text.utf16(), text.utf16() + text.size(), parts);
}

bool parse(const char *text, std::size_t length, XmlDateTimeParts &parts)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(text);
    return parseText(begin, begin + length, parts);
}

} // namespace XmlDateTimeText

qint64 LocalTimeCache::offsetAtHour(qint64 hour)
{
    Offset &entry = m_offsets[std::size_t(quint64(hour) % m_offsets.size())];
    if (!entry.known || entry.hour != hour) {
        const qint64 utc = hour * kMsecsPerHour;
        const QDateTime local = localOf(utc);
        entry.hour = hour;
        entry.msecs = (local.date().toJulianDay() - kJulianDayOfEpoch) * kMsecsPerDay
                    + local.time().msecsSinceStartOfDay() - utc;
        entry.known = true;
    }
    return entry.msecs;
}

QDateTime LocalTimeCache::fromUtc(qint64 utcMsecs)
{
    if (m_entries.empty())
        m_entries.resize(kSlots);
    const std::size_t slot = std::size_t((quint64(utcMsecs) * 0x9E3779B97F4A7C15ULL) >> 54) % kSlots;
    Entry &entry = m_entries[slot];
    if (!entry.value.isNull() && entry.utcMsecs == utcMsecs)
        return entry.value;
    const qint64 hour = floorDiv(utcMsecs, kMsecsPerHour);
    const bool steady = offsetAtHour(hour - kMarginHours) == offsetAtHour(hour + 1 + kMarginHours);
    if (steady) {
        entry.value = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::LocalTime);
    } else {
        const QDateTime local = localOf(utcMsecs);
        entry.value = QDateTime(local.date(), local.time(), Qt::LocalTime);
    }
    entry.utcMsecs = utcMsecs;
    return entry.value;
}
