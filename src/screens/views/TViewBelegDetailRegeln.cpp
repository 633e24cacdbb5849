/*
 * Turns key presses, model results and view state into small result values that a caller applies
 * to its controls. The quantity path is the longest: key presses become numeric key codes, the
 * codes collect in a string the caller owns, and on Enter that string is measured, decoded or
 * judged by the shape of its codes. The functions keep no state between calls apart from two
 * constant lookup tables, so earlier modes and heights are passed in and the new ones handed back.
 */
#include "TViewBelegDetailRegeln.h"

#include "barcode/TvaqEAN128.h"

#include <QHash>

namespace {

// Keys whose code does not depend on the keypad modifier.
const QHash<int, int> &virtualKeys()
{
    // Built once on the first call and then shared. Several Qt keys may give one code, as Return
    // and Enter both give 13, so a code cannot be turned back into its key.
    static const QHash<int, int> keys{
        {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},          {Qt::Key_Backtab, 9},
        {Qt::Key_Clear, 12},       {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},
        {Qt::Key_Shift, 16},       {Qt::Key_Control, 17},     {Qt::Key_Alt, 18},
        {Qt::Key_AltGr, 18},       {Qt::Key_Pause, 19},       {Qt::Key_CapsLock, 20},
        {Qt::Key_Escape, 27},      {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},
        {Qt::Key_PageDown, 34},    {Qt::Key_End, 35},         {Qt::Key_Home, 36},
        {Qt::Key_Left, 37},        {Qt::Key_Up, 38},          {Qt::Key_Right, 39},
        {Qt::Key_Down, 40},        {Qt::Key_Print, 44},       {Qt::Key_Insert, 45},
        {Qt::Key_Delete, 46},      {Qt::Key_Meta, 91},        {Qt::Key_Menu, 93},
        {Qt::Key_NumLock, 144},    {Qt::Key_ScrollLock, 145},
        // the keys beside the letters, by their place on the keyboard
        {Qt::Key_Semicolon, 186},  {Qt::Key_Udiaeresis, 186}, {Qt::Key_Equal, 187},
        {Qt::Key_Plus, 187},       {Qt::Key_Comma, 188},      {Qt::Key_Minus, 189},
        {Qt::Key_Period, 190},     {Qt::Key_Slash, 191},      {Qt::Key_NumberSign, 191},
        {Qt::Key_QuoteLeft, 192},  {Qt::Key_Odiaeresis, 192}, {Qt::Key_BracketLeft, 219},
        {Qt::Key_ssharp, 219},     {Qt::Key_Backslash, 220},  {Qt::Key_AsciiCircum, 220},
        {Qt::Key_BracketRight, 221}, {Qt::Key_Apostrophe, 222}, {Qt::Key_Adiaeresis, 222},
        {Qt::Key_Less, 226},       {Qt::Key_Greater, 226},
    };
    return keys;
}

// Keys of the numeric keypad other than its digits.
const QHash<int, int> &keypadKeys()
{
    // Looked up before the general table, because Plus, Minus, Comma, Period and Slash are in both
    // with different codes: Minus is 109 here but 189 there.
    static const QHash<int, int> keys{
        {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
        {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
    };
    return keys;
}

constexpr int cMindestBarcode = 13;

// Codes of the keys that change what was typed: Backspace, End, Home, the arrows, Delete.
bool istEditierTaste(int ACode)
{
    // These are key codes, not characters: 46 is Delete, while a typed full stop arrives as 190 or
    // 110.
    return ACode == 8 || (ACode >= 35 && ACode <= 40) || ACode == 46;
}

bool istModifier(int ACode)
{
    return ACode >= 16 && ACode <= 18;
}

// Digits (also those of the keypad) and letters: what a scanner types.
bool istZeichen(int ACode)
{
    return (ACode >= 48 && ACode <= 57) || (ACode >= 65 && ACode <= 90) || (ACode >= 96 && ACode <= 105);
}

} // namespace

TBelegDetailEingabeZustand BelegDetailEingabeZustand(const TPositionEingabeResult &AResult)
{
    TBelegDetailEingabeZustand zustand;
    zustand.Aendern = !AResult.Error;
    // Filled even on an error, so read Aendern first.
    zustand.MengenEingabe = !AResult.Finished;
    return zustand;
}

TBelegDetailPostZustand BelegDetailPostZustand(TPosPostResultTyp AResult)
{
    TBelegDetailPostZustand zustand;
    zustand.SpeichernAbbrechen = AResult == TPosPostResultTyp::pprEnable;
    // Always the opposite of SpeichernAbbrechen, so a row in edit and a usable grid exclude each
    // other.
    zustand.GridEnabled = !zustand.SpeichernAbbrechen;
    zustand.ScanZustand = AResult == TPosPostResultTyp::pprDisableAndReset;
    return zustand;
}

int BelegDetailVirtualKey(int AKey, Qt::KeyboardModifiers AShift)
{
    const bool keypad = AShift.testFlag(Qt::KeypadModifier);
    // Keypad 7 gives 96 + 7 = 103, the 7 of the top row 48 + 7 = 55.
    if (AKey >= Qt::Key_0 && AKey <= Qt::Key_9)
        return (keypad ? 96 : 48) + (AKey - Qt::Key_0);
    // Qt's letter keys already have the values 65 to 90, whatever the case typed.
    if (AKey >= Qt::Key_A && AKey <= Qt::Key_Z)
        return AKey;
    if (AKey >= Qt::Key_F1 && AKey <= Qt::Key_F24)
        return 112 + (AKey - Qt::Key_F1);
    if (keypad) {
        const auto pad = keypadKeys().constFind(AKey);
        if (pad != keypadKeys().constEnd())
            return *pad;
    }
    // Keypad keys without an entry of their own, such as Enter, end up here too. The fallback fits
    // in one QChar, so an unknown key still adds one to the buffer length.
    return virtualKeys().value(AKey, 0xFFFD);
}

bool BelegDetailZeichenTaste(int AKey, Qt::KeyboardModifiers AShift)
{
    if (AShift & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // Qt numbers Backspace, the arrows and the function keys far above this range, so they fail
    // here.
    return AKey >= Qt::Key_Space && AKey <= Qt::Key_ydiaeresis;
}

bool BelegDetailWieScan(const QString &ABuffer)
{
    if (ABuffer.size() < cMindestBarcode)
        return false;
    for (qsizetype i = 0; i < ABuffer.size(); ++i) {
        const int code = ABuffer.at(i).unicode();
        if (istEditierTaste(code))
            return false;
        // A shifted letter of a batch comes with its Shift; a modifier on its own does not.
        if (istModifier(code) && (i + 1 == ABuffer.size() || !istZeichen(ABuffer.at(i + 1).unicode())))
            return false;
    }
    return true;
}

TMengeKSEnter BelegDetailMengeKSEnter(const QString &ABuffer, double AMenge)
{
    TMengeKSEnter enter;
    enter.Menge = AMenge;
    if (ABuffer.size() < cMindestBarcode)
        return enter;
    // Decoding works on a copy, so a failed attempt cannot alter the quantity already in the
    // result.
    double menge = AMenge;
    // Decoding goes before the shape test, so that test only decides about buffers that did not
    // decode. Thirteen digits that fail to decode give NichtDecodiert; with a Backspace among them
    // the result stays Speichern with AMenge.
    if (TvaqEAN128::DecodeMengeFromBarcode(ABuffer, menge)) {
        enter.Art = TMengeKSEnter::Decodiert;
        enter.Menge = menge;
    } else if (BelegDetailWieScan(ABuffer)) {
        enter.Art = TMengeKSEnter::NichtDecodiert;
    }
    return enter;
}

TBelegDetailAbschliessen BelegDetailAbschliessen(int AModus, TBelegDetailAbschliessen AVorher)
{
    switch (AModus) {
    case 0:
        return {true, true};
    case 1:
        return {true, false};
    case 2:
        return {false, true};
    default:
        return AVorher;
    }
}

TBelegDetailFilterCaption BelegDetailFilterCaption(int APosFilterCount, int APosSubFilterCount)
{
    TBelegDetailFilterCaption caption;
    caption.Caption = QStringLiteral("Erledigt Filter");
    // One count above zero is enough: 3 and 0 give "( Anzahl 3 / 0)" on the second line.
    if (APosFilterCount > 0 || APosSubFilterCount > 0) {
        caption.Caption += QStringLiteral("\n( Anzahl %1 / %2)").arg(APosFilterCount).arg(APosSubFilterCount);
        caption.ImageIndex = 4;
    }
    return caption;
}

TPosFilterMode BelegDetailFilterBeimZeigen(bool ANavigationZurueck, TPosFilterMode AModus)
{
    if (!ANavigationZurueck)
        return TPosFilterMode::pfmDisable;
    // Undoes the parking done by BelegDetailFilterBeimVerlassen; a filter that was off when the
    // view was left stays off.
    return AModus == TPosFilterMode::pfmWaseEnabled ? TPosFilterMode::pfmEnable : AModus;
}

TPosFilterMode BelegDetailFilterBeimVerlassen(TPosFilterMode AModus)
{
    return AModus == TPosFilterMode::pfmEnable ? TPosFilterMode::pfmWaseEnabled : AModus;
}

int BelegDetailInfoHoehe(bool AHasValues, int ASplitterHeight)
{
    if (!AHasValues)
        return 1;
    return ASplitterHeight <= 1 ? 80 : ASplitterHeight;
}

int BelegDetailInfoHoeheMerken(int AHoehe, int ASplitterHeight)
{
    // A folded frame has height 1 and must not replace the kept height. After 120 is kept, a show
    // without texts folds the frame, leaving still keeps 120, and the next show with texts opens
    // at 120 again.
    return AHoehe > 1 ? AHoehe : ASplitterHeight;
}
