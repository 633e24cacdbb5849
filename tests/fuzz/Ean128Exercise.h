#pragma once

// Runs every member of the barcode decoder on one scan and checks what must hold
// for any input. Shared by the libFuzzer target and the random-input test.

#include "foundation/barcode/TvaqEAN128.h"

#include <cmath>

namespace ean128fuzz {

// Empty when every rule holds, otherwise the first rule broken.
inline QString exercise(const QString &scan)
{
    for (int ee = eeUnknowen; ee <= eeCustom; ++ee) {
        const auto r = TvaqEAN128::DecodeGS1_128(scan, TvaqEANErkennungszeigen(ee));
        if (r.orgCode != scan)
            return QStringLiteral("GS1-128: orgCode differs from the scan");
        if (r.Success != r.Info.isEmpty())
            return QStringLiteral("GS1-128: Success and Info disagree");
        if (!scan.endsWith(r.RestCode))
            return QStringLiteral("GS1-128: RestCode is not the end of the scan");
        if (!scan.startsWith(cEANErkennungszeichen[ee]) && r.Success)
            return QStringLiteral("GS1-128: success without the expected start");
        if (!std::isfinite(r.GewichtinKG) || r.GewichtinKG < 0 || r.GewichtinKG > 999999)
            return QStringLiteral("GS1-128: weight out of range");
        if (r.MHD.isValid() && (r.MHD.date().year() < 2000 || r.MHD.date().year() > 2099))
            return QStringLiteral("GS1-128: best-before date out of range");
        if (r.EAN.size() > 14 || r.Charge.size() > 20 || r.vaqLagerplatzID.size() > 8)
            return QStringLiteral("GS1-128: element longer than its field");
    }

    const auto vmn = TvaqEAN128::DecodeGS1_VMN13(scan);
    if (vmn.Success != vmn.Info.isEmpty() || !vmn.orgCode.isEmpty())
        return QStringLiteral("VMN13: Success, Info or orgCode wrong");
    if (vmn.Success && (scan.size() != 13 || !scan.startsWith(u'2')))
        return QStringLiteral("VMN13: success on a scan that is not a weight code");
    if (!(vmn.Value >= 0 && vmn.Value <= 99.999))
        return QStringLiteral("VMN13: value out of range");

    const auto place = TvaqEAN128::DecodeLagerPlatzIDFromBarcode(scan);
    const auto location = TvaqEAN128::DecodeLagerOrtIDFromBarcode(scan);
    const auto reference = TvaqEAN128::DecodeLagerzugangsreferenzFromBarcode(scan);
    if (place.Value.size() > 8 || location.Value.size() > 8 || reference.Value.size() > 10)
        return QStringLiteral("storage labels: value too long");
    if ((!place.Success && !place.Value.isEmpty()) || (!location.Success && !location.Value.isEmpty())
        || (!reference.Success && !reference.Value.isEmpty()))
        return QStringLiteral("storage labels: value without success");
    const auto number = TvaqEAN128::DecodeLagerzugangsreferenzFromBarcodeAsInteger(scan);
    if (number.Success ? number.Value < 0 : number.Value != -1)
        return QStringLiteral("receipt reference: value wrong");

    const auto d128 = TvaqEAN128::Decode128(scan);
    const auto lzrOrEan = TvaqEAN128::Decode128LzrOrEan(scan);
    if (d128.Success != lzrOrEan.Success || d128.LzrIdNr != lzrOrEan.LzrIdNr || d128.EAN != lzrOrEan.EAN
        || d128.Charge != lzrOrEan.Charge || d128.Info != lzrOrEan.Info)
        return QStringLiteral("Decode128 and Decode128LzrOrEan differ");
    if (d128.Success != d128.Info.isEmpty() || d128.LzrIdNr < -1)
        return QStringLiteral("Decode128: Success, Info or LzrIdNr wrong");

    const auto multi = TvaqEAN128::Decode128Multi(scan);
    if (multi.Success != (multi.ValueType != bdvNone) || multi.ValueType == bdvArtikel)
        return QStringLiteral("Decode128Multi: value type wrong");
    if (multi.Success ? !multi.Info.isEmpty()
                      : multi.Info != QLatin1String("Barcode konnte nicht decodiert werden"))
        return QStringLiteral("Decode128Multi: Info wrong");

    double menge = -1;
    const bool found = TvaqEAN128::DecodeMengeFromBarcode(scan, menge);
    if (found ? menge < 0 : menge != -1)
        return QStringLiteral("DecodeMengeFromBarcode: quantity wrong");

    return {};
}

} // namespace ean128fuzz
