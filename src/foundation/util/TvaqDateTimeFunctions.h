#pragma once

#include "TDateTime.h"

#include <QString>

// Local time and UTC, and the XML Schema dateTime text.
class TvaqDateTimeFunctions
{
public:
    TvaqDateTimeFunctions() = delete;

    // With the time-zone rules in force at that moment.
    static TDateTime DateTimeToUTCDateTime(TDateTime ADateTime);
    static TDateTime UTCDateTimeToDateTime(TDateTime ADateTime);

    // Local time as "yyyy-mm-ddThh:nn:ss.zzz" followed by the local offset
    // (+hh:mm or -hh:mm), or by "Z" when the offset is zero.
    static QString DateTimeToXmlTime(TDateTime ADateTime);
    static QString TimeToUtcTimeStr(TDateTime ADateTime);
    // Reads an XML Schema dateTime (or date) text as local time, or as UTC
    // when AAsUTC; a text without offset counts as local time. Raises
    // EConvertError for an unreadable text.
    static TDateTime XmlTimeToDateTime(const QString &AString, bool AAsUTC = false);

    static bool Between(TDateTime AValue, TDateTime AFrom, TDateTime ATo);  // inclusive
    static TDateTime MinDate(TDateTime A, TDateTime B);
    static TDateTime MaxDate(TDateTime A, TDateTime B);
};
