#pragma once

#include <functional>
#include <initializer_list>

class GridColumn;
class GridView;
class TvaqcxCurrencyEdit;
class TvaqcxUtilsCustom;
class TvaqTarnApplGui;

// One touch-friendly default for the grids of all screens: columns sized to the view, large
// rows, no group-by box, read-only data with always visible buttons, quantities in the
// configured format, a locked state while data load and the user's stored layout loaded once
// per view. Users at level ulProfi and ulAdmin may also move, size, filter, group and sort,
// and get the header menu of TvaqTarncxGridPopupMenue. Reached through
// GetTarnApplGui()->GuiUtils(); it lives as long as its application object.
//
// Every AInitDone is the screen's flag that it has been set up before: when true, nothing is
// requested or changed (SetAndLoadDefaultGridViewSettings still expands, calls back and
// focuses).
//
//     auto *utils = GetTarnApplGui()->GuiUtils();
//     utils->SetDefaultGridSettings(FInitDone, btvDaKopf);
//     utils->FormatColumnAsMenge(FInitDone, btvDaKopf->column("btvDaKopf_dak_menge"));
//     utils->SetAndLoadDefaultGridViewSettings(FInitDone, btvDaKopf, true, FLastRecord, true,
//                                              [this] { ... });
class TvaqTarnGuiUtils
{
public:
    explicit TvaqTarnGuiUtils(TvaqTarnApplGui *AAppl);
    TvaqTarnGuiUtils(const TvaqTarnGuiUtils &) = delete;
    TvaqTarnGuiUtils &operator=(const TvaqTarnGuiUtils &) = delete;

    // The current user's level is ulProfi or ulAdmin (not ulProgrammer).
    bool UserMayCustomize() const;

    // The view's locked state shows "Daten werden geladen" on a dark veil while its data
    // load, and the view scrolls by touch drag.
    void SetDefaultGridSettings(bool AInitDone, GridView *AGrid) const;

    // First time (AInitDone false): an item for every field, then the stored layout is
    // loaded (the view locked, the busy notifier told). Then, also when the load failed, and
    // at once when AInitDone: the default view settings (they win over the stored layout for
    // the options they set), all groups and details expanded when ACheckGroup, the handler,
    // and the record AFocusGridRecordNo focused when it is >= 0. A view freed during its load
    // gets nothing more and the handler is not called. AGridViewMultiRow changes nothing.
    void SetAndLoadDefaultGridViewSettings(bool AInitDone, GridView *AGridView, bool AGridViewMultiRow,
                                           int AFocusGridRecordNo, bool ACheckGroup,
                                           std::function<void()> AFinishedHandler) const;

    // A column with a button per row: pressable, buttons always shown, glyph only.
    void SetDefaultBtnEditConrolSettings(GridColumn *AColumn, bool AInitDone) const;
    // An image column: not editable, no buttons, the images without descriptions.
    void SetDefaultImageControlSettings(GridColumn *AColumn, bool AInitDone) const;
    // A quantity column: right-aligned number in the settings cache's MengeFormat with
    // MengeNachkomma decimals, always shown whole. Nothing for a null column or one that uses
    // a repository item.
    void FormatColumnAsMenge(bool AInitDone, GridColumn *AField) const;
    // Quantity edits: the settings cache's MengeFormat and MengeNachkomma decimals.
    void FormatEditsAsMenge(std::initializer_list<TvaqcxCurrencyEdit *> AEdits) const;
    // Focuses the record (0-based) and scrolls it into view; a negative index does nothing.
    void SetAndFocusGridRecord(GridView *AGridView, int AFocusGridRecordNo, bool ACheckGroup) const;

private:
    TvaqcxUtilsCustom *cxUtils() const;
    void SetDefaultColumnOptions(GridColumn *AColumn) const;
    void LoadGridViewLayout(bool AInitDone, GridView *AGridView, std::function<void(bool)> AHandler) const;
    void SetDefaultGridViewSettings(bool AInitDone, GridView *AGridView, bool AGridViewMultiRow) const;

    TvaqTarnApplGui *FAppl;
};
