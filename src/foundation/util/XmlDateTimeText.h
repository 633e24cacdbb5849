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

// Local date-times for the conversions of one answer read: for a UTC instant,
// QDateTime(date, time, Qt::LocalTime) of its local wall-clock date and time, as a local-time
// reading of the text gives it. Away from changes of the local offset that is the instant
// itself, built straight from it; within three hours of a change (where a wall-clock time
// may name two instants, or none) it is built from the wall-clock time. The last offsets
// looked up (one per hour) and the last instants built are kept in small tables of slots,
// so a repeated hour or instant is mostly not asked for again. Building one asks the C
// library through Qt, which is cheap once vaqPinLocalTimeZone() has run (without TZ it reads
// the system's zone file every time). Not thread-safe: one cache serves one thread.
class LocalTimeCache
{
public:
    QDateTime fromUtc(qint64 utcMsecs);

private:
    struct Offset
    {
        qint64 hour = 0;
        qint64 msecs = 0;
        bool known = false;
    };
    struct Entry
    {
        qint64 utcMsecs = 0;
        QDateTime value; // null: the slot is empty
    };

    // The local offset at the start of an hour counted in UTC since the epoch.
    qint64 offsetAtHour(qint64 hour);

    std::array<Offset, 64> m_offsets;
    std::vector<Entry> m_entries;
};
