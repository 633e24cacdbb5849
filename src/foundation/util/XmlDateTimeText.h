#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <array>
#include <cstddef>
#include <vector>

// The parts of an XML Schema dateTime text:
//   blanks, yyyy-mm-dd, optionally Thh:mm[:ss[.fraction]], optionally Z or +hh:mm / -hh:mm, blanks.
// Digits are ASCII digits; the fraction keeps its first three digits.
struct XmlDateTimeParts
{
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    bool hasZone = false;
    int offsetSeconds = 0; // east of UTC; 0 for "Z"
};

namespace XmlDateTimeText {

// False when the text does not have the form above (values are not range-checked).
bool parse(QStringView text, XmlDateTimeParts &parts);
bool parse(const char *text, std::size_t length, XmlDateTimeParts &parts); // UTF-8

} // namespace XmlDateTimeText

// Local wall-clock times for a batch of conversions (one answer read). Gives what
// QDateTime's own local-time conversions give, without asking the C library for
// every value: the local offset is taken once per hour of UTC and checked at both
// ends of that hour (an hour holding a change of offset is converted exactly), and
// each distinct local date-time is built once (Qt asks the C library for that, which
// is cheap once vaqPinLocalTimeZone() has run). Outside 1971..2036 every value is
// converted exactly. Not thread-safe; a change of the system's time zone is seen by
// the next cache.
class LocalTimeCache
{
public:
    LocalTimeCache();

    // The local date and time of a UTC instant, as QDateTime::toLocalTime() gives them.
    void toLocal(qint64 utcMsecs, QDate &date, QTime &time);
    // QDateTime(date, time, Qt::LocalTime).
    QDateTime localDateTime(QDate date, QTime time);

private:
    struct HourEntry
    {
        qint64 hour = -1;
        qint64 offsetMsecs = 0;
        bool constant = false;
    };
    struct ValueEntry
    {
        qint64 key = -1;
        QDateTime value;
    };
    static qint64 exactOffset(qint64 utcMsecs);

    std::array<HourEntry, 64> m_hours;
    std::vector<ValueEntry> m_values;
};
