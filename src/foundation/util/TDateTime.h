#pragma once

#include <QDate>
#include <QDateTime>

// A point in local wall-clock time as a count of days since 1899-12-30; the
// fraction is the time of day. 0 stands for "no date". Before 1899-12-30 the
// fraction still counts forward from midnight (-1.25 is 1899-12-29 06:00).
using TDateTime = double;

namespace DateTimeValue {

// Date and time of day in local time; invalid for NaN or values outside 0001..9999.
QDateTime toQDateTime(TDateTime value);
// Date and time of day as written, without any time-zone rule applied.
QDate toQDate(TDateTime value);
QTime toQTime(TDateTime value);
TDateTime fromQDateTime(const QDateTime &value);  // the value's wall-clock date and time
TDateTime fromQDate(QDate date);
TDateTime fromDateAndTime(QDate date, QTime time);
// The date part only (time dropped); 0 for an invalid date.
TDateTime encodeDate(int year, int month, int day);
TDateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

} // namespace DateTimeValue
