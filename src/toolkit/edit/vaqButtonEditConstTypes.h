#pragma once

#include <Qt>

// Look of the first button of a lookup combo box.
enum TvaqLookupComboBoxGlyphKind { lgkStandard, lgkF2, lgkDown };

// Search mode of a look-up started by the F2 button.
enum TvaqButtonEditInF2 { if2None, if2Exact, if2ExactAndAlsoEmpty };

// What a double click in a button edit would look up.
enum TvaqButtonEditDblClickType { dctNone, dctNamen, dctArtikel, dctGefall, dctFertitungsauftrag };

// Check kinds of a button edit (stored only).
enum TvaqButtonEditPruefung { pNone, pEAN13, pUIDNr, pZeitHHMM, epEMail };

// Look of the first button of an ERP button edit.
enum TvaqButtonEditGlyph { gStandard, gF2, gGeoPointMap, gPhone, gMail, gSkype, gWeb, gDown };

// A key with its modifiers as one value (Qt's combined key code); 0 is no short cut.
using TShortCut = int;

constexpr TShortCut scNone = 0;
constexpr TShortCut scF2 = int(Qt::Key_F2);
constexpr TShortCut scAltF2 = int(Qt::ALT) | int(Qt::Key_F2);

// The short cut of a key press; 0 for no key and for a lone modifier key.
inline TShortCut vaqShortCut(int key, Qt::KeyboardModifiers shift)
{
    switch (key) {
    case 0:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return scNone;
    default:
        break;
    }
    const Qt::KeyboardModifiers kept =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key | int(kept.toInt());
}
