#pragma once

#include "core/models/TvaqTarnModelBelege.h"

#include <QString>
#include <Qt>

// The rules of the positions view that need no widget: the input states, the key codes of
// the quantity buffer, what Enter in the quantity edit does with that buffer, the close
// actions, the filter caption and the height of the information frame. Pure functions.
//
//     FMengeKSBuffer += QChar(BelegDetailVirtualKey(key, shift));
//     const TMengeKSEnter enter = BelegDetailMengeKSEnter(FMengeKSBuffer, edtMengeKS->value());

// What the controls of the input area do in a state.
struct TBelegDetailEingabeZustand
{
    bool Aendern = true;       // false: the state stays (only the input field is emptied)
    bool MengenEingabe = false; // quantity state: quantity edit, weight group and pad on
};

// Error keeps the state; Finished is the scan state, anything else the quantity state.
TBelegDetailEingabeZustand BelegDetailEingabeZustand(const TPositionEingabeResult &AResult);

// What a post result of the documents model does to the input controls.
struct TBelegDetailPostZustand
{
    bool SpeichernAbbrechen = false; // save and discard enabled
    bool GridEnabled = true;         // a row in edit cannot be left through the grid
    bool ScanZustand = false;        // back to the scan state
};

TBelegDetailPostZustand BelegDetailPostZustand(TPosPostResultTyp AResult);

// The platform's virtual-key code of a key press, as the quantity buffer keeps it: digits
// 48-57, digits of the numeric keypad 96-105, letters 65-90, Backspace 8, Tab 9, Shift 16,
// Ctrl 17, Alt 18, the keypad's operators 106-111 ("-" 109), the comma key 188, ...; a key
// without a code gives 0xFFFD (it is buffered all the same).
int BelegDetailVirtualKey(int AKey, Qt::KeyboardModifiers AShift);

// A key that types a character (Space to ÿ, no Ctrl, Alt or Meta): typed over a selection it
// replaces that text.
bool BelegDetailZeichenTaste(int AKey, Qt::KeyboardModifiers AShift);

// Whether a key buffer looks like a scan: 13 or more keys, none of them an editing key
// (Backspace, Delete, the arrows, Home, End) or a modifier on its own (Shift, Ctrl, Alt not
// followed by a digit or letter). Digits of the keypad and letters count as typed keys.
bool BelegDetailWieScan(const QString &ABuffer);

// Enter (or Page Down) in the quantity edit: a buffer of fewer than 13 keys saves the edit's
// value; 13 or more are decoded as a weight code or a GS1 code, whose quantity is saved; a
// buffer that looks like a scan but does not decode saves nothing, any other saves the
// edit's value.
struct TMengeKSEnter
{
    enum TArt { Speichern, Decodiert, NichtDecodiert };
    TArt Art = Speichern;
    double Menge = 0; // the quantity to save (the edit's value unless decoded)
};

TMengeKSEnter BelegDetailMengeKSEnter(const QString &ABuffer, double AMenge);

// The close actions of a close mode: 0 both, 1 only "mit Beleg", 2 only "ohne Beleg", any
// other mode keeps their enabled state.
struct TBelegDetailAbschliessen
{
    bool MitBeleg = false;
    bool OhneBeleg = false;
};

TBelegDetailAbschliessen BelegDetailAbschliessen(int AModus, TBelegDetailAbschliessen AVorher);

// Caption and picture of "Erledigt Filter": with rows hidden by the filter the two counts on
// a second line and the green flag (4), else the red one (6).
struct TBelegDetailFilterCaption
{
    QString Caption;
    int ImageIndex = 6;
};

TBelegDetailFilterCaption BelegDetailFilterCaption(int APosFilterCount, int APosSubFilterCount);

// The completed-rows filter on a show: a return restores a filter parked while away, a fresh
// open shows every row; the mode to set, or the current one when nothing changes.
TPosFilterMode BelegDetailFilterBeimZeigen(bool ANavigationZurueck, TPosFilterMode AModus);
// Leaving parks an active filter.
TPosFilterMode BelegDetailFilterBeimVerlassen(TPosFilterMode AModus);

// Height of the information frame on a show: folded (1) without texts, else the height kept
// from the last show, or 80 when none above 1 was kept.
int BelegDetailInfoHoehe(bool AHasValues, int ASplitterHeight);
// The height kept when the view is left: the frame's height when it is above 1, else the
// height kept before.
int BelegDetailInfoHoeheMerken(int AHoehe, int ASplitterHeight);
