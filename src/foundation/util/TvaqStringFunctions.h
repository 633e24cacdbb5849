#pragma once

#include <QString>

// Text building and token lists (tokens are numbered from 1).
class TvaqStringFunctions
{
public:
    TvaqStringFunctions() = delete;

    // AOrgString unchanged when ANewString is blank; the delimiter only
    // between a non-blank AOrgString and ANewString.
    static QString AddToString(const QString &AOrgString, const QString &ANewString, const QString &ADelimiter);
    static QString AddToStringAuchLeer(const QString &AOrgString, const QString &ANewString,
                                       const QString &ADelimiter);
    static QString AddToStringVorne(const QString &AOrgString, const QString &ANewString, const QString &ADelimiter);
    static bool Empty(const QString &AValue);  // blank after trimming

    // Empty tokens count: 'a;;c' token 3 is 'c'. "" out of range.
    static QString StrTokenAt(const QString &AStr, QChar ASep, int AWhich);
    // Counts from the front and stops at the first empty token: 'a;;c' gives 1.
    static int StrTokenCount(const QString &AStr, QChar ASep);

    // Base64 of the UTF-8 bytes of a text and back; failures are logged.
    static QString StringEncodeBas64(const QString &AValue);
    static QString StringDecodeBase64(const QString &AValue);
};
