#include "XmlDateTimeText.h"

#include <limits>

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

template<typename Char>
bool parseText(const Char *begin, const Char *end, XmlDateTimeParts &parts)
{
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

constexpr qint64 kMsecsPerHour = 3600000;
constexpr qint64 kMsecsPerDay = 86400000;
constexpr qint64 kJulianDayOfEpoch = 2440588;
// 1971-01-01 and 2037-01-01, UTC: the range the offset cache serves.
constexpr qint64 kCacheFrom = 31536000000LL;
constexpr qint64 kCacheTo = 2114380800000LL;
constexpr std::size_t kValueSlots = 1024;
constexpr qint64 kNoKey = std::numeric_limits<qint64>::min();

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// Milliseconds of a wall-clock date and time counted like UTC since the epoch.
qint64 wallMsecs(QDate date, QTime time)
{
    return (date.toJulianDay() - kJulianDayOfEpoch) * kMsecsPerDay + time.msecsSinceStartOfDay();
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

LocalTimeCache::LocalTimeCache() = default;

qint64 LocalTimeCache::exactOffset(qint64 utcMsecs)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC).toLocalTime();
    return wallMsecs(local.date(), local.time()) - utcMsecs;
}

void LocalTimeCache::toLocal(qint64 utcMsecs, QDate &date, QTime &time)
{
    qint64 offset = 0;
    bool known = false;
    if (utcMsecs >= kCacheFrom && utcMsecs < kCacheTo) {
        const qint64 hour = utcMsecs / kMsecsPerHour;
        HourEntry &entry = m_hours[std::size_t(hour) % m_hours.size()];
        if (entry.hour != hour) {
            const qint64 start = hour * kMsecsPerHour;
            entry.hour = hour;
            entry.offsetMsecs = exactOffset(start);
            entry.constant = exactOffset(start + kMsecsPerHour - 1) == entry.offsetMsecs;
        }
        offset = entry.offsetMsecs;
        known = entry.constant;
    }
    if (!known) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMsecs, Qt::UTC).toLocalTime();
        date = local.date();
        time = local.time();
        return;
    }
    const qint64 wall = utcMsecs + offset;
    const qint64 day = floorDiv(wall, kMsecsPerDay);
    date = QDate::fromJulianDay(kJulianDayOfEpoch + day);
    time = QTime::fromMSecsSinceStartOfDay(int(wall - day * kMsecsPerDay));
}

QDateTime LocalTimeCache::localDateTime(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime(date, time, Qt::LocalTime);
    if (m_values.empty())
        m_values.resize(kValueSlots, ValueEntry{kNoKey, QDateTime()});
    const qint64 key = wallMsecs(date, time);
    const std::size_t slot = std::size_t((quint64(key) * 0x9E3779B97F4A7C15ULL) >> 54) % kValueSlots;
    ValueEntry &entry = m_values[slot];
    if (entry.key != key) {
        entry.key = key;
        entry.value = QDateTime(date, time, Qt::LocalTime);
    }
    return entry.value;
}
