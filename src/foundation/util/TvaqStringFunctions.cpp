/*
 * Joins texts with delimiters, picks tokens out of separated lists and turns texts into Base64 and
 * back. The functions keep no state; the joiners share one blank test, so a text of spaces counts
 * as empty. The Base64 pair leaves the byte work to TvaqStreamFunctions and goes through UTF-8 in
 * both directions.
 */
#include "TvaqStringFunctions.h"

#include "TvaqStreamFunctions.h"
#include "foundation/log/VaqLog.h"

QString TvaqStringFunctions::AddToString(const QString &AOrgString, const QString &ANewString,
                                         const QString &ADelimiter)
{
    if (Empty(ANewString))
        return AOrgString;
    return AddToStringAuchLeer(AOrgString, ANewString, ADelimiter);
}

QString TvaqStringFunctions::AddToStringAuchLeer(const QString &AOrgString, const QString &ANewString,
                                                 const QString &ADelimiter)
{
    // A blank AOrgString is still put in front, so its spaces survive; just the delimiter is
    // dropped.
    if (Empty(AOrgString) || ADelimiter.isEmpty())
        return AOrgString + ANewString;
    return AOrgString + ADelimiter + ANewString;
}

QString TvaqStringFunctions::AddToStringVorne(const QString &AOrgString, const QString &ANewString,
                                              const QString &ADelimiter)
{
    // ANewString is not tested here, so an empty one still brings its delimiter: "" before "b"
    // with "," gives ",b".
    if (Empty(AOrgString))
        return ANewString + AOrgString;
    return ANewString + ADelimiter + AOrgString;
}

bool TvaqStringFunctions::Empty(const QString &AValue)
{
    return AValue.trimmed().isEmpty();
}

QString TvaqStringFunctions::StrTokenAt(const QString &AStr, QChar ASep, int AWhich)
{
    if (AWhich < 1)
        return {};
    qsizetype start = 0;
    for (int token = 1; token < AWhich; ++token) {
        const qsizetype sep = AStr.indexOf(ASep, start);
        if (sep < 0)
            return {};
        start = sep + 1;
    }
    // For 'a;;c' and token 3, start moves from 0 to 2 to 3; no separator follows, so the length -1
    // takes the rest, 'c'.
    const qsizetype end = AStr.indexOf(ASep, start);
    return AStr.mid(start, end < 0 ? -1 : end - start);
}

int TvaqStringFunctions::StrTokenCount(const QString &AStr, QChar ASep)
{
    int count = 0;
    qsizetype start = 0;
    // A separator at the very end leaves start at the size and adds no token: 'a;b;' gives 2.
    while (start < AStr.size()) {
        const qsizetype sep = AStr.indexOf(ASep, start);
        const qsizetype end = sep < 0 ? AStr.size() : sep;
        if (end == start)
            break;
        ++count;
        if (sep < 0)
            break;
        start = sep + 1;
    }
    return count;
}

QString TvaqStringFunctions::StringEncodeBas64(const QString &AValue)
{
    return TvaqStreamFunctions::BytesToBase64(AValue.toUtf8());
}

QString TvaqStringFunctions::StringDecodeBase64(const QString &AValue)
{
    QByteArray bytes;
    if (!TvaqStreamFunctions::Base64ToBytes(AValue, bytes)) {
        siMain().logException(QStringLiteral("EEncodingError"), QStringLiteral("invalid Base64 text"),
                              QStringLiteral("TvaqStringFunctions.StringDecodeBase64"));
        return {};
    }
    return QString::fromUtf8(bytes);
}
