#pragma once

#include <QDate>
#include <QDateTime>
#include <QLatin1String>
#include <QString>

#include <array>

// The element a decode expects at the start of the scan.
enum TvaqEANErkennungszeigen : int {
    eeUnknowen,
    eeEan,
    eeCharge,
    eeLagerplatzId,
    eeLagerortId,
    eeCustom,
};

// Expected start of the scan, per expected element.
inline constexpr std::array<QLatin1String, 6> cEANErkennungszeichen = {
    QLatin1String(""),   QLatin1String("01"), QLatin1String("10"),
    QLatin1String("95"), QLatin1String("96"), QLatin1String("99"),
};

// Minimum length of the whole scan, per expected element.
inline constexpr std::array<int, 6> cEANMindestlaenge = {0, 14, 10, 1, 1, 1};

// What Decode128Multi found. bdvArtikel is never produced by the decoder; callers
// use it when they take the scan as an article number themselves.
enum TDecodeValueType : int {
    bdvNone,
    bdvArtikel,
    bdvEan,
    bdvLzrIdNr,
    bdvCharge,
    bdvLagerort,
    bdvLagerplatz,
};

// Decodes what the hand scanner types: GS1-128 element strings without group
// separators, storage-place and storage-location labels, storage-receipt
// references and 13-digit in-store weight codes. Stateless; callable from any
// thread. Nothing throws: failures come back with Success false and a German
// message in Info.
class TvaqEAN128
{
public:
    TvaqEAN128() = delete;

    struct TResultGS1_128
    {
        bool Success = false;
        QString EAN;
        QDateTime MHD;          // best-before date; null when the scan has none
        QString Charge;         // batch
        double GewichtinKG = 0; // net weight
        QString orgCode;        // the scan as given
        QString RestCode;       // what was left when decoding stopped
        QString Info;
        QString vaqLagerplatzID; // storage place or location identifier
        void Init() { *this = TResultGS1_128(); }
    };

    struct TResultGS1_VMN13
    {
        bool Success = false;
        QString orgCode; // stays empty
        QString Prefix;
        QString ArtNr;
        double Value = 0;
        QString Info;
        void Init() { *this = TResultGS1_VMN13(); }
    };

    struct TDecodeResult
    {
        bool Success = false;
        QString Value;
        void Init() { *this = TDecodeResult(); }
    };

    struct TDecodeResultInteger
    {
        bool Success = false;
        int Value = -1;
        void Init() { *this = TDecodeResultInteger(); }
    };

    struct TDecodeResult128
    {
        bool Success = false;
        QString Charge;
        QString EAN;
        double Gewicht = 0;
        int LzrIdNr = -1; // storage-receipt reference
        QDate MHD;
        QString Info;
        void Init() { *this = TDecodeResult128(); }
    };

    struct TDecodeMultiResult
    {
        bool Success = false;
        QString Value;
        TDecodeValueType ValueType = bdvNone;
        QString Info;
        void Init() { *this = TDecodeMultiResult(); }
    };

    static TResultGS1_128 DecodeGS1_128(const QString &ADataString,
                                        TvaqEANErkennungszeigen AErkennungszeichen);
    static TResultGS1_VMN13 DecodeGS1_VMN13(const QString &ADataString);

    static TDecodeResult DecodeLagerPlatzIDFromBarcode(const QString &ADataString);
    static TDecodeResult DecodeLagerOrtIDFromBarcode(const QString &ADataString);
    static TDecodeResult DecodeLagerzugangsreferenzFromBarcode(const QString &ADataString);
    static TDecodeResultInteger
    DecodeLagerzugangsreferenzFromBarcodeAsInteger(const QString &ADataString);

    static TDecodeResult128 Decode128(const QString &ADataString);
    static TDecodeResult128 Decode128LzrOrEan(const QString &AInputString);
    static TDecodeMultiResult Decode128Multi(const QString &ADataString);

    // A quantity from a weight code or a GS1 weight; AMenge is left alone on false.
    static bool DecodeMengeFromBarcode(const QString &ADataString, double &AMenge);
};
