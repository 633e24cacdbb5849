#include "TDateTime.h"

#include <cmath>

namespace {

constexpr qint64 MsecsPerDay = 86400000;

QDate baseDate()
{
    return QDate(1899, 12, 30);
}

// Splits a value into whole days and milliseconds of the day, rounded to the millisecond.
bool split(TDateTime value, qint64 &days, qint64 &msecs)
{
    if (!std::isfinite(value) || std::fabs(value) > 3000000.0)
        return false;
    const double whole = std::trunc(value);
    days = static_cast<qint64>(whole);
    msecs = std::llround(std::fabs(value - whole) * MsecsPerDay);
    if (msecs >= MsecsPerDay) {
        msecs -= MsecsPerDay;
        days += value < 0 ? -1 : 1;
    }
    return true;
}

} // namespace

namespace DateTimeValue {

QDate toQDate(TDateTime value)
{
    qint64 days = 0;
    qint64 msecs = 0;
    if (!split(value, days, msecs))
        return {};
    const QDate date = baseDate().addDays(days);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    return date;
}

QTime toQTime(TDateTime value)
{
    qint64 days = 0;
    qint64 msecs = 0;
    if (!split(value, days, msecs))
        return {};
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
}

QDateTime toQDateTime(TDateTime value)
{
    const QDate date = toQDate(value);
    if (!date.isValid())
        return {};
    return QDateTime(date, toQTime(value), Qt::LocalTime);
}

TDateTime fromDateAndTime(QDate date, QTime time)
{
    if (!date.isValid())
        return 0;
    const double days = static_cast<double>(baseDate().daysTo(date));
    const double fraction = time.isValid() ? static_cast<double>(time.msecsSinceStartOfDay()) / MsecsPerDay : 0.0;
    return days < 0 ? days - fraction : days + fraction;
}

TDateTime fromQDateTime(const QDateTime &value)
{
    if (!value.isValid())
        return 0;
    return fromDateAndTime(value.date(), value.time());
}

TDateTime fromQDate(QDate date)
{
    if (!date.isValid())
        return 0;
    return static_cast<double>(baseDate().daysTo(date));
}

TDateTime encodeDate(int year, int month, int day)
{
    return fromQDate(QDate(year, month, day));
}

TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid())
        return 0;
    return fromDateAndTime(date, time);
}

} // namespace DateTimeValue
