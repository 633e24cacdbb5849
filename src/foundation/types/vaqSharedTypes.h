#pragma once

// Types and constant texts shared by every layer. The tables are indexed by the
// ordinal of an enumeration or by a small integer.

#include <QString>
#include <QStringView>

#include <array>

// Severity of a status or log message.
enum class TvaqProtocolType { ptInfo, ptWarnung, ptFehler };

enum class TvaqLogKeyArt {
    lkaNone,
    lkaName,
    lkaArtikel,
    lkaGefall,
    lkaProduktionsauftrag,
    lkaToDo,
    lkaDvw,
    lkavaqTarn,
    lkaStammdaten,
    lkaScript
};

enum class TvaqUserApplication { uaNone, uaErp, uaErpTarn, uaErpWebApp, uaTolvane, uaKolmWebAppp, uaKolmOlb };

// Level of the logged-in user.
enum class TUserLevel { ulBeginner, ulStandard, ulProfi, ulAdmin, ulProgrammer };

// Display settings of one server field; the Cust fields override the five after the name.
struct TvaqFieldDef
{
    QString FieldName;
    QString DisplayLabel;
    QString DefaultExpression;
    QString DisplayFormat;
    QString EditMask;
    QString AlternateCapition;
    QString CustDisplayLabel;
    QString CustDisplayFormat;
    QString CustDefaultExpression;
    QString CustEditMask;
    QString CustAlternateCapition;
};

template<typename E>
constexpr int vaqOrd(E value)
{
    return static_cast<int>(value);
}

// Function code of a stored document file, 0 to 4.
inline constexpr std::array<QStringView, 5> cDvwFunktionKz{u"", u"K", u"GWE", u"GLI", u"DAK"};
inline constexpr std::array<QStringView, 5> cDvwFunktionKzNamen{
    u"keine", u"Bild für integrierte Kasse (64x64 Pixel)", u"GF-Wareneingang", u"GF-Lieferschein", u"GF-Da"};

// Mode of a booking list command, 0 to 4.
inline constexpr std::array<QStringView, 5> cListMode{u"", u"Get", u"Update", u"Add", u"Delete"};

// Elements whose content is hidden when an envelope is cleaned for display.
inline constexpr std::array<QStringView, 4> cDataFieldNames{u"vaqData", u"vaqBlob", u"vaqTemplate", u"Bugreport"};

// 38 question marks: a value that no real group key takes.
inline constexpr QStringView cUndefinedText = u"??????????????????????????????????????";

inline constexpr std::array<QStringView, 3> cvaqProtocolTypeText{u"Info", u"Warning", u"Error"};

inline constexpr std::array<QStringView, 10> cvaqLogKeyArt{u"", u"N", u"A", u"G", u"P", u"T", u"D", u"O", u"S", u"0"};

inline constexpr std::array<QStringView, 7> cvaqUserApplication{
    u"UNKNOWN", u"VAQERP", u"VAQTARN", u"VAQERPWEBAPP", u"TOLVANE", u"KOLMWEBAPP", u"KOLMOLB"};

inline constexpr std::array<QStringView, 6> cvaqInfoBereiche{
    u"InfoCenter", u"Namen", u"Artikel", u"Gefall", u"Produktionsauftrag", u"VDA"};

inline constexpr std::array<QStringView, 7> cvaqObjektArtKz{u"", u"NA", u"NAT", u"ART", u"GF", u"PA", u"OE"};
inline constexpr std::array<QStringView, 7> cvaqObjektArtNamen{
    u"Unbekannt", u"Namen", u"Sachbearbeiter", u"Artikel", u"Geschäftsfall", u"Produktionsauftrag",
    u"Objekteigenschaften"};

// Texts of false and true.
inline constexpr std::array<QStringView, 2> cvaqNeinJa{u"Nein", u"Ja"};

// Answer formats, parameter kinds, file transport and status texts of the application server.
inline constexpr std::array<QStringView, 4> cAppServerAnswerFormat{u"", u"RAW", u"CSV", u"PDF"};
inline constexpr std::array<QStringView, 4> cAppServerAnswerFormatNamen{
    u"unknown", u"Xml/Json", u"CSV-Format", u"PDF Format via Report"};
inline constexpr std::array<QStringView, 5> cAppServerParamKind{u"S", u"R", u"F", u"I", u"D"};
inline constexpr std::array<QStringView, 5> cAppServerParamKindNamen{
    u"String", u"Raw (ohne Quoted)", u"Float", u"Integer", u"Date"};
inline constexpr std::array<QStringView, 3> cAppServerFileTransport{u"", u"BASE64STREAM", u"LINK"};
inline constexpr std::array<QStringView, 2> cAppServerStatus{u"OK", u"ERROR"};
