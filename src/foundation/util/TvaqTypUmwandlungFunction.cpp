/*
 * Writes numbers and dates as fixed texts and reads such texts back. Number texts are assembled
 * from the digits and exponent that std::to_chars delivers, while reading goes through
 * TextConvert::tryToFloat, with the callers differing in what they do on failure. The date writers
 * share dateText; the date readers cut fixed positions with numberAt and pass the parts to
 * encodeChecked. In both directions 0 stands for no date.
 */
#include "TvaqTypUmwandlungFunction.h"

#include "TextConvert.h"

#include <charconv>
#include <cmath>
#include <string>

QString TvaqTypUmwandlungFunction::vaqFloatToStr(double AValue)
{
    if (std::isnan(AValue))
        return QStringLiteral("NAN");
    if (std::isinf(AValue))
        return AValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // -0.0 compares equal to 0 as well, so it is written without its sign.
    if (AValue == 0)
        return QStringLiteral("0");

    // d.dddddddddddddde±x: 15 significant digits, correctly rounded.
    char buf[64];
    // 1234.5 becomes "1.23450000000000e+03". The longest such text, with sign and a three-digit
    // exponent, has 22 characters, so buf is large enough. to_chars writes no terminating zero,
    // which is why the string is built up to res.ptr.
    const auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::scientific, 14);
    const std::string sci(buf, res.ptr);
    const auto ePos = sci.find('e');
    const int exponent = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    bool negative = false;
    for (size_t i = 0; i < ePos; ++i) {
        if (sci[i] == '-')
            negative = true;
        else if (sci[i] != '.')
            digits += sci[i];
    }
    // One digit always stays, because the code below reads digits[0].
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string out = negative ? "-" : "";
    // The exponent is that of the first digit: 1e15 gives "1E15" and 0.00000015 gives "1.5E-7",
    // while 0.00001 has exponent -5 and is still written out in full.
    if (exponent >= 15 || exponent <= -6) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent >= 0) {
        // 1200 has the digits "12" and exponent 3, so two zeros are added to reach four places;
        // 1234.5 has "12345" and is split after the fourth digit.
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + '.' + digits.substr(intDigits);
        }
    } else {
        // 0.05 has exponent -2 and the digit "5", so one zero goes between the point and the
        // digit.
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return QString::fromLatin1(out.c_str());
}

double TvaqTypUmwandlungFunction::vaqStrToFloatDef(const QString &AString, double ADefault)
{
    if (AString.trimmed().isEmpty())
        return ADefault;
    return TextConvert::tryToFloat(AString).value_or(ADefault);
}

double TvaqTypUmwandlungFunction::vaqStrToFloat(const QString &AString)
{
    return vaqStrToFloatDef(AString, 0);
}

bool TvaqTypUmwandlungFunction::vaqStrToFloatTry(const QString &AString, double &AValue)
{
    // On failure AValue keeps what the caller had in it.
    const auto v = TextConvert::tryToFloat(AString);
    if (v)
        AValue = *v;
    return v.has_value();
}

double TvaqTypUmwandlungFunction::vaqStrToFloatDefExt(const QString &AString, double ADefault,
                                                      QChar ADecimalSeparator, QChar AThousandSeparator)
{
    Q_UNUSED(AThousandSeparator)
    if (AString.trimmed().isEmpty())
        return ADefault;
    return TextConvert::tryToFloat(AString, ADecimalSeparator).value_or(ADefault);
}

QString TvaqTypUmwandlungFunction::MakeNumericFormat(int AAnzNachKomma, bool AWidthThousandSeparator)
{
    QString result = AWidthThousandSeparator ? QStringLiteral(",0") : QStringLiteral("0");
    // A count of 0 or less leaves out the decimal point along with the zeros.
    if (AAnzNachKomma > 0)
        result += QLatin1Char('.') + QString(AAnzNachKomma, QLatin1Char('0'));
    return result;
}

namespace {

// "yyyy<sep>mm<sep>dd", or the zero text of that form for no date.
QString dateText(TDateTime ADate, const QString &ASeparator)
{
    // Negative values count as no date too, and NaN fails the comparison in the same way.
    const QDate date = ADate > 0 ? DateTimeValue::toQDate(ADate) : QDate();
    if (!date.isValid())
        return QStringLiteral("0000") + ASeparator + QStringLiteral("00") + ASeparator + QStringLiteral("00");
    return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + ASeparator
        + QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')) + ASeparator
        + QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
}

} // namespace

QString TvaqTypUmwandlungFunction::DateToStrYYYY_MM_DD(TDateTime ADate)
{
    return dateText(ADate, QStringLiteral("-"));
}

QString TvaqTypUmwandlungFunction::DateToStrYYYY_MM_DD_Quoted(TDateTime ADate)
{
    return QLatin1Char('\'') + DateToStrYYYY_MM_DD(ADate) + QLatin1Char('\'');
}

QString TvaqTypUmwandlungFunction::DateToStrYYYYMMDD(TDateTime ADate)
{
    return dateText(ADate, QString());
}

QString TvaqTypUmwandlungFunction::DateTimeToStrYYYY_MM_DD(TDateTime ADateTime)
{
    // Tested here as well as in dateText, so that the time part is zeroed together with the date.
    if (!(ADateTime > 0) || !DateTimeValue::toQDate(ADateTime).isValid())
        return QStringLiteral("0000-00-00 00:00:00.000");
    const QTime t = DateTimeValue::toQTime(ADateTime);
    return DateToStrYYYY_MM_DD(ADateTime)
           + QStringLiteral(" %1:%2:%3.%4")
                 .arg(t.hour(), 2, 10, QLatin1Char('0'))
                 .arg(t.minute(), 2, 10, QLatin1Char('0'))
                 .arg(t.second(), 2, 10, QLatin1Char('0'))
                 .arg(t.msec(), 3, 10, QLatin1Char('0'));
}

namespace {

// Reads len characters at pos as a number. ok is set to false on failure but never back to true,
// so a caller can read several parts and test it once at the end.
int numberAt(const QString &text, qsizetype pos, qsizetype len, bool &ok)
{
    // A text that is too short fails instead of being read in part: "2024-1-5" has 8 characters,
    // so nothing is left for the day at position 8.
    if (text.size() < pos + len) {
        ok = false;
        return 0;
    }
    const auto v = TextConvert::tryToInteger(text.mid(pos, len));
    if (!v)
        ok = false;
    return v.value_or(0);
}

TDateTime encodeChecked(int year, int month, int day)
{
    if (year < 1 || year > 9999)
        return 0;
    return DateTimeValue::encodeDate(year, month, day);
}

} // namespace

TDateTime TvaqTypUmwandlungFunction::StrToDateYYYY_MM_DD(const QString &AString)
{
    bool ok = true;
    // The characters at positions 4 and 7 are not looked at, nor is anything from position 10 on,
    // so "2024/03/05 12:00" gives the same date as "2024-03-05".
    const int year = numberAt(AString, 0, 4, ok);
    const int month = numberAt(AString, 5, 2, ok);
    const int day = numberAt(AString, 8, 2, ok);
    return ok ? encodeChecked(year, month, day) : 0;
}

TDateTime TvaqTypUmwandlungFunction::StrToDateYYYYMMDD(const QString &AString)
{
    bool ok = true;
    const int year = numberAt(AString, 0, 4, ok);
    const int month = numberAt(AString, 4, 2, ok);
    const int day = numberAt(AString, 6, 2, ok);
    return ok ? encodeChecked(year, month, day) : 0;
}

bool TvaqTypUmwandlungFunction::vaqStrToBoolean(const QString &AString)
{
    // The text is not trimmed, and everything else, "True" and "1" included, reads as false.
    return AString.compare(QLatin1String("J"), Qt::CaseInsensitive) == 0;
}
