#pragma once

#include "TDateTime.h"

#include <QString>

// Locale-independent text forms of numbers and dates, as used on the wire
// and in stored texts: "." as decimal separator, no thousands separators.
class TvaqTypUmwandlungFunction
{
public:
    TvaqTypUmwandlungFunction() = delete;

    // At most 15 significant digits; "E" notation when the integer part has
    // more than 15 digits or the magnitude is below 0.00001.
    static QString vaqFloatToStr(double AValue);
    static double vaqStrToFloatDef(const QString &AString, double ADefault);
    static double vaqStrToFloat(const QString &AString);
    static bool vaqStrToFloatTry(const QString &AString, double &AValue);
    // Reads with the given decimal separator; thousands separators are not accepted.
    static double vaqStrToFloatDefExt(const QString &AString, double ADefault, QChar ADecimalSeparator,
                                      QChar AThousandSeparator);

    // Display mask for numeric fields: (2, true) gives ",0.00".
    static QString MakeNumericFormat(int AAnzNachKomma, bool AWidthThousandSeparator);

    static QString DateToStrYYYY_MM_DD(TDateTime ADate);        // "0000-00-00" for no date
    static QString DateToStrYYYY_MM_DD_Quoted(TDateTime ADate);
    static QString DateToStrYYYYMMDD(TDateTime ADate);          // "00000000" for no date
    static QString DateTimeToStrYYYY_MM_DD(TDateTime ADateTime);  // "yyyy-mm-dd hh:nn:ss.zzz"
    // Fixed positions; 0 when a part is not a number or the date does not exist.
    static TDateTime StrToDateYYYY_MM_DD(const QString &AString);
    static TDateTime StrToDateYYYYMMDD(const QString &AString);
    static bool vaqStrToBoolean(const QString &AString);  // "J" in any case
};
