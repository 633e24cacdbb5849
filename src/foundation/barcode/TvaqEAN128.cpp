/*
 * Decodes scanned barcode texts into article numbers, batches, dates, weights and storage places.
 * DecodeGS1_128 walks through a text element by element and fills one result; most other methods
 * call it with the identifier the text must start with and pick out the field they need.
 * DecodeGS1_VMN13 handles 13-character codes by fixed positions instead. Decode128 and
 * Decode128Multi try several readings in a fixed order, and the first one that succeeds decides
 * the result. Failures are reported through Success or the return value, with a text in Info where
 * the result has one.
 */
#include "TvaqEAN128.h"

#include <limits>

namespace {

// Characters [pos, pos + count) of text, shortened at its end; never out of range.
QStringView take(QStringView text, qsizetype pos, qsizetype count = -1)
{
    // Makes a scan that ends too early give an empty view, since sliced must not be called with a
    // range outside the text.
    if (pos >= text.size())
        return {};
    const qsizetype available = text.size() - pos;
    return text.sliced(pos, count < 0 || count > available ? available : count);
}

bool isAsciiDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, which the arithmetic on u'0'
    // cannot handle.
    return c >= u'0' && c <= u'9';
}

// Exactly count ASCII digits, nothing else.
bool readDigits(QStringView text, qsizetype count, qint64 &value)
{
    // Up to 18 digits fit into qint64, so the loop needs no overflow check. On failure value is
    // left unchanged.
    if (count <= 0 || count > 18 || text.size() != count)
        return false;
    qint64 result = 0;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
        result = result * 10 + (c.unicode() - u'0');
    }
    value = result;
    return true;
}

// A whole decimal integer of 32 bits: digits only, no sign, no blanks.
bool readInteger(QStringView text, int &value)
{
    if (text.isEmpty())
        return false;
    qint64 result = 0;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
        result = result * 10 + (c.unicode() - u'0');
        // Tested after each digit, so result stays far below the qint64 limit however long the
        // text is. "2147483647" is accepted and "2147483648" is not.
        if (result > std::numeric_limits<int>::max())
            return false;
    }
    value = static_cast<int>(result);
    return true;
}

QString numberError(QStringView text)
{
    return QStringLiteral("'%1' ist keine gültige Zahl").arg(text);
}

QString dateError(QStringView text)
{
    return QStringLiteral("'%1' ist kein gültiges Datum").arg(text);
}

const QString cNichtDecodiert = QStringLiteral("Barcode konnte nicht decodiert werden");

// What select picks from the scan decoded for one identifier; no success when the
// decoding fails.
template <class Select>
TvaqEAN128::TDecodeResult decodeValue(const QString &data, TvaqEANErkennungszeigen identifier, Select select)
{
    TvaqEAN128::TDecodeResult result;
    const TvaqEAN128::TResultGS1_128 decoded = TvaqEAN128::DecodeGS1_128(data, identifier);
    // Success is taken over from the scan alone and does not say that the selected field was
    // filled, so Value can be empty.
    if (decoded.Success) {
        result.Success = true;
        result.Value = select(decoded);
    }
    return result;
}

} // namespace

TvaqEAN128::TResultGS1_128 TvaqEAN128::DecodeGS1_128(const QString &ADataString,
                                                     TvaqEANErkennungszeigen AErkennungszeichen)
{
    TResultGS1_128 result;
    result.Init();
    result.orgCode = ADataString;
    result.Success = true;

    const int index = static_cast<int>(AErkennungszeichen);
    // This one bounds check guards both tables, so cEANMindestlaenge needs at least as many
    // entries as cEANErkennungszeichen.
    const bool known = index >= 0 && index < static_cast<int>(cEANErkennungszeichen.size());
    const QLatin1String expected = known ? cEANErkennungszeichen[index] : QLatin1String("");
    const int minimum = known ? cEANMindestlaenge[index] : 0;

    // The identifier is only required at the start of the text; the loop below decodes whatever
    // known elements follow, in any order.
    if (!ADataString.startsWith(expected)) {
        result.Success = false;
        result.Info = QStringLiteral("Erkennungszeichen %1 unbekannt").arg(expected);
        return result;
    }
    if (ADataString.size() < minimum) {
        result.Success = false;
        result.Info = QStringLiteral("Mindestdatenlänge für %1 (%2) ungültig!")
                          .arg(expected, QString::number(minimum));
        return result;
    }

    QStringView s(ADataString);
    // RestCode starts as the whole text and is moved on after each element that was consumed. When
    // the loop stops early, it therefore begins with the element that could not be read.
    result.RestCode = ADataString;
    // "01040123456789013103001250" gives EAN "4012345678901" from the first 16 characters and then
    // 1.25 from "3103001250".
    while (s.size() >= 2) {
        const QChar a = s[0];
        const QChar b = s[1];
        if (a == u'0' && b == u'1') {
            // GTIN: 14 characters, a leading 0 is dropped.
            QStringView gtin = take(s, 2, 14);
            if (gtin.startsWith(u'0'))
                gtin = gtin.sliced(1);
            result.EAN = gtin.toString();
            s = take(s, 16);
        } else if (a == u'1' && b == u'0') {
            // Batch of up to 20 characters; it ends the scan. A longer one is left undecoded.
            if (s.size() > 22)
                break;
            // No end mark is looked for, so everything behind the "10" becomes part of Charge.
            // Other elements have to stand before the batch to be recognized.
            result.Charge = take(s, 2).toString();
            s = {};
        } else if (a == u'1' && (b == u'1' || b == u'2' || b == u'3' || b == u'7')) {
            // Dates that are not used.
            s = take(s, 8);
        } else if (a == u'1' && b == u'5') {
            const QStringView text = take(s, 2, 6);
            qint64 yymmdd = 0;
            QDate date;
            // "261231" is split into 26, 12 and 31 and gives 31 December 2026; the century is
            // fixed at 2000.
            if (readDigits(text, 6, yymmdd))
                date = QDate(2000 + int(yymmdd / 10000), int(yymmdd / 100 % 100), int(yymmdd % 100));
            if (!date.isValid()) {
                // An impossible date such as "261300" fails the whole scan, but fields decoded
                // before it keep their values.
                result.Success = false;
                result.Info = dateError(text);
                break;
            }
            result.MHD = date.startOfDay();
            s = take(s, 8);
        } else if (a == u'3' && b >= u'1' && b <= u'6') {
            // With any other third character the ten characters are passed over unread and the
            // scan goes on behind them.
            if (take(s, 2, 1) == u"0") {
                const QStringView decimalsText = take(s, 3, 1);
                const QStringView valueText = take(s, 4, 6);
                qint64 decimals = 0;
                qint64 value = 0;
                if (!readDigits(decimalsText, 1, decimals)) {
                    result.Success = false;
                    result.Info = numberError(decimalsText);
                    break;
                }
                if (!readDigits(valueText, 6, value)) {
                    result.Success = false;
                    result.Info = numberError(valueText);
                    break;
                }
                // The fourth character is the number of decimal places: "3103001250" has 3, so
                // 1250 is divided by 1000. A later element of this kind overwrites the weight of
                // an earlier one.
                double divisor = 1;
                for (qint64 i = 0; i < decimals; ++i)
                    divisor *= 10;
                result.GewichtinKG = double(value) / divisor;
            }
            s = take(s, 10);
        } else if (a == u'9' && (b == u'5' || b == u'6')) {
            result.vaqLagerplatzID = take(s, 2, 8).toString();
            s = take(s, 10);
        } else {
            // An unknown element ends the scan without making it fail: Success stays true, and the
            // undecoded part is found in RestCode.
            break;
        }
        result.RestCode = s.toString();
    }
    return result;
}

TvaqEAN128::TResultGS1_VMN13 TvaqEAN128::DecodeGS1_VMN13(const QString &ADataString)
{
    TResultGS1_VMN13 result;
    result.Init();
    if (ADataString.size() != 13) {
        result.Info = QStringLiteral("Barcode hat nicht 13 Stellen");
    } else if (ADataString[0] != u'2') {
        result.Info = QStringLiteral("Barcode ist kein VMN13! Muss mit \"2\" beginnen");
    } else {
        // "2112345012507" splits into Prefix "211", ArtNr "2345" and the value digits "01250",
        // which give 1.25.
        result.Prefix = ADataString.left(3);
        result.ArtNr = ADataString.mid(3, 4);
        const QStringView valueText = QStringView(ADataString).sliced(7, 5);
        qint64 value = 0;
        if (readDigits(valueText, 5, value))
            result.Value = double(value) / 1000.0;
        else
            result.Info = numberError(valueText);
    }
    // Info doubles as the error flag, so any new check only has to set a text there to make the
    // result fail.
    result.Success = result.Info.isEmpty();
    return result;
}

TvaqEAN128::TDecodeResult TvaqEAN128::DecodeLagerPlatzIDFromBarcode(const QString &ADataString)
{
    return decodeValue(ADataString, eeLagerplatzId,
                       [](const TResultGS1_128 &decoded) { return decoded.vaqLagerplatzID; });
}

TvaqEAN128::TDecodeResult TvaqEAN128::DecodeLagerOrtIDFromBarcode(const QString &ADataString)
{
    // Reads the same field as DecodeLagerPlatzIDFromBarcode because the scan stores elements 95
    // and 96 alike. Only the identifier passed in tells the two kinds apart.
    return decodeValue(ADataString, eeLagerortId,
                       [](const TResultGS1_128 &decoded) { return decoded.vaqLagerplatzID; });
}

TvaqEAN128::TDecodeResult
TvaqEAN128::DecodeLagerzugangsreferenzFromBarcode(const QString &ADataString)
{
    // Only the first ten characters of the batch count as the reference; anything behind them is
    // ignored.
    return decodeValue(ADataString, eeCharge,
                       [](const TResultGS1_128 &decoded) { return decoded.Charge.left(10); });
}

TvaqEAN128::TDecodeResultInteger
TvaqEAN128::DecodeLagerzugangsreferenzFromBarcodeAsInteger(const QString &ADataString)
{
    TDecodeResultInteger result;
    const TDecodeResult reference = DecodeLagerzugangsreferenzFromBarcode(ADataString);
    int value = 0;
    // Leading zeros are allowed, so "0000012345" gives 12345. A reference with letters, or one
    // above the int range such as "9999999999", is no success.
    if (reference.Success && readInteger(reference.Value, value)) {
        result.Success = true;
        result.Value = value;
    }
    return result;
}

TvaqEAN128::TDecodeResult128 TvaqEAN128::Decode128(const QString &ADataString)
{
    TDecodeResult128 result;
    result.Init();

    // The reference is tried first, and when it is found only LzrIdNr is filled. Otherwise the
    // text is decoded again as an article code.
    const TDecodeResultInteger reference = DecodeLagerzugangsreferenzFromBarcodeAsInteger(ADataString);
    if (reference.Success) {
        result.Success = true;
        result.LzrIdNr = reference.Value;
        return result;
    }

    const TResultGS1_128 decoded = DecodeGS1_128(ADataString, eeEan);
    if (!decoded.Success) {
        // Info comes from the article attempt; why the reference attempt failed is not passed on.
        result.Info = decoded.Info;
        return result;
    }
    result.Success = true;
    result.EAN = decoded.EAN;
    result.Gewicht = decoded.GewichtinKG;
    result.Charge = decoded.Charge;
    result.MHD = decoded.MHD.date();
    // A batch that is a number is a storage-receipt reference.
    int value = 0;
    // Here the whole Charge must be a number, not just its first ten characters. If it is not,
    // LzrIdNr keeps its value from Init and the batch is still available in Charge.
    if (readInteger(decoded.Charge, value))
        result.LzrIdNr = value;
    return result;
}

TvaqEAN128::TDecodeResult128 TvaqEAN128::Decode128LzrOrEan(const QString &AInputString)
{
    // Passes straight through, so both entry points give the same result.
    return Decode128(AInputString);
}

TvaqEAN128::TDecodeMultiResult TvaqEAN128::Decode128Multi(const QString &ADataString)
{
    TDecodeMultiResult result;
    result.Init();

    // Storage places and locations are tested before Decode128, so a text accepted as one of them
    // is never read as a reference or article.
    const TDecodeResult place = DecodeLagerPlatzIDFromBarcode(ADataString);
    if (place.Success) {
        result.Success = true;
        result.ValueType = bdvLagerplatz;
        result.Value = place.Value;
        return result;
    }
    const TDecodeResult location = DecodeLagerOrtIDFromBarcode(ADataString);
    if (location.Success) {
        result.Success = true;
        result.ValueType = bdvLagerort;
        result.Value = location.Value;
        return result;
    }

    const TDecodeResult128 decoded = Decode128(ADataString);
    if (!decoded.Success) {
        result.Info = cNichtDecodiert;
    } else if (decoded.LzrIdNr > 0) {
        // A numeric batch wins over the EAN of the same scan: EAN "4012345678901" with Charge
        // "4711" is reported as bdvLzrIdNr "4711". A reference of 0 does not count and falls
        // through to the next branches.
        result.Success = true;
        result.ValueType = bdvLzrIdNr;
        result.Value = QString::number(decoded.LzrIdNr);
    } else if (!decoded.EAN.isEmpty()) {
        result.Success = true;
        result.ValueType = bdvEan;
        result.Value = decoded.EAN;
    } else if (!decoded.Charge.isEmpty()) {
        result.Success = true;
        result.ValueType = bdvCharge;
        result.Value = decoded.Charge;
    } else {
        // Reached when the scan succeeded but gave none of the three values, for example only a
        // date or a weight.
        result.Info = cNichtDecodiert;
    }
    return result;
}

bool TvaqEAN128::DecodeMengeFromBarcode(const QString &ADataString, double &AMenge)
{
    // The length alone chooses the format: a 13-character text that fails as VMN13 is not tried as
    // GS1-128. AMenge is written only when true is returned.
    if (ADataString.size() == 13) {
        const TResultGS1_VMN13 decoded = DecodeGS1_VMN13(ADataString);
        if (!decoded.Success)
            return false;
        AMenge = decoded.Value;
        return true;
    }
    const TResultGS1_128 decoded = DecodeGS1_128(ADataString, eeEan);
    // A weight of 0 is treated as no quantity here, while the 13-character branch above accepts a
    // value of 0.
    if (decoded.Success && decoded.GewichtinKG > 0) {
        AMenge = decoded.GewichtinKG;
        return true;
    }
    return false;
}
