#include "TvaqDateTimeFunctions.h"

#include "TextConvert.h"
#include "XmlDateTimeText.h"

#include <cstdlib>

namespace {

// The moment a local wall-clock time stands for. A time that the local rules
// skip (the hour lost in spring) is read with the offset in force before it.
QDateTime localMoment(TDateTime value)
{
    const QDate date = DateTimeValue::toQDate(value);
    if (!date.isValid())
        return {};
    const QTime time = DateTimeValue::toQTime(value);
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    const QDateTime before = QDateTime(date, time, Qt::UTC).addDays(-1).toLocalTime();
    const int offset = before.isValid() ? before.offsetFromUtc() : 0;
    return QDateTime(date, time, Qt::UTC).addSecs(-offset).toLocalTime();
}

} // namespace

TDateTime TvaqDateTimeFunctions::DateTimeToUTCDateTime(TDateTime ADateTime)
{
    const QDateTime local = localMoment(ADateTime);
    if (!local.isValid())
        return ADateTime;
    return DateTimeValue::fromQDateTime(local.toUTC());
}

TDateTime TvaqDateTimeFunctions::UTCDateTimeToDateTime(TDateTime ADateTime)
{
    const QDate date = DateTimeValue::toQDate(ADateTime);
    if (!date.isValid())
        return ADateTime;
    const QDateTime utc(date, DateTimeValue::toQTime(ADateTime), Qt::UTC);
    return DateTimeValue::fromQDateTime(utc.toLocalTime());
}

QString TvaqDateTimeFunctions::DateTimeToXmlTime(TDateTime ADateTime)
{
    QDateTime local = localMoment(ADateTime);
    if (!local.isValid())
        local = localMoment(0);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const int offset = local.offsetFromUtc();
    if (offset == 0) {
        text += QLatin1Char('Z');
    } else {
        const int minutes = std::abs(offset) / 60;
        text += QStringLiteral("%1%2:%3")
                    .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                    .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                    .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

QString TvaqDateTimeFunctions::TimeToUtcTimeStr(TDateTime ADateTime)
{
    return DateTimeToXmlTime(ADateTime);
}

TDateTime TvaqDateTimeFunctions::XmlTimeToDateTime(const QString &AString, bool AAsUTC)
{
    XmlDateTimeParts parts;
    auto fail = [&AString]() -> TDateTime {
        throw EConvertError(QStringLiteral("'%1' is not a valid XML dateTime").arg(AString));
    };
    if (!XmlDateTimeText::parse(AString, parts))
        return fail();
    const QDate date(parts.year, parts.month, parts.day);
    int hour = parts.hour;
    bool endOfDay = false;
    if (hour == 24 && parts.minute == 0 && parts.second == 0 && parts.msec == 0) {
        hour = 0;
        endOfDay = true;
    }
    const QTime time(hour, parts.minute, parts.second, parts.msec);
    if (!date.isValid() || !time.isValid())
        return fail();

    QDateTime moment;
    if (!parts.hasZone)
        moment = QDateTime(date, time, Qt::LocalTime);
    else
        moment = QDateTime(date, time, Qt::UTC).addSecs(-parts.offsetSeconds);
    if (endOfDay)
        moment = moment.addDays(1);
    return DateTimeValue::fromQDateTime(AAsUTC ? moment.toUTC() : moment.toLocalTime());
}

bool TvaqDateTimeFunctions::Between(TDateTime AValue, TDateTime AFrom, TDateTime ATo)
{
    return AValue >= AFrom && AValue <= ATo;
}

TDateTime TvaqDateTimeFunctions::MinDate(TDateTime A, TDateTime B)
{
    return A < B ? A : B;
}

TDateTime TvaqDateTimeFunctions::MaxDate(TDateTime A, TDateTime B)
{
    return A > B ? A : B;
}
