#pragma once

#include "core/models/TvaqTarnModelBelege.h"
#include "screens/framework/TvaqTarnBaseView.h"

#include <functional>

class GridView;
class QSplitter;
class TableItemModel;
class TvaqAction;
class TvaqActionList;
class TvaqcxButton;
class TvaqcxRadioGroup;
class TvaqcxTextEdit;

// The document overview: the heads of one area type that wait for work, grouped by date and
// filtered by the area chosen on the left, a search text and a date filter; "öffne Beleg" (or
// a double click on a head) opens the positions view with the overview's own documents model.
// Not registered itself: the picking and the goods-receipt overview fix the area type and the
// positions view.
//
// Every show reloads the areas and their heads and comes back to the area and head focused
// when the view was left; the stored grid layouts are loaded on the first show only. The
// area pane folds away whenever fewer than two areas are loaded; with two or more it is open
// and cannot be folded: on the first show, and whenever it was folded before (a client
// switch), at the width stored under "BereichWidth" of the view name, which every leave
// stores again (only with two or more areas).
class TBaseViewBelegeUebersicht : public TvaqTarnBaseView
{
    Q_OBJECT

public:
    // Creates the documents model (owned by the view) and binds the grids to its tables.
    TBaseViewBelegeUebersicht(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
    ~TBaseViewBelegeUebersicht() override;

    TvaqTarnModelBelege *BelegModel() const { return FBelegModel; }
    // The positions view that "öffne Beleg" opens.
    virtual TTarnViewName GetPositionenViewName() const;

    // The area pane's designed width and the least it opens at.
    static constexpr int cBereichBreite = 339;
    static constexpr int cBereichMinBreite = 150;
    // The width the area pane opens at: the stored one (-1: none, then the current one), the
    // designed width where that is below the least, never more than AGesamt.
    static int BereichBreite(int AGespeichert, int AAktuell, int AGesamt);

    // Filter pane (top): search box with its two buttons, date filter.
    TvaqPanel *pFilter = nullptr;
    TvaqcxGroupBox *gbSuche = nullptr;
    TvaqcxTextEdit *edtFilterText = nullptr;
    TvaqcxButton *btnFilterAktivieren = nullptr;
    TvaqcxButton *btnFilterLoeschen = nullptr;
    TvaqcxRadioGroup *rgFilterDatum = nullptr; // "Alle", "Älter als Morgen"
    // Areas on the left, heads on the right.
    QSplitter *cxSplitter1 = nullptr;
    TvaqPanel *pBereiche = nullptr;
    GridView *tvDaBereich = nullptr;
    TvaqPanel *pBelege = nullptr;
    GridView *btvDaKopf = nullptr;

    TvaqActionList *alUebersicht = nullptr;
    TvaqAction *actFilterAktivieren = nullptr; // "&Suchen"
    TvaqAction *actFilterLoeschen = nullptr;   // "&Reset"
    TvaqAction *actShowPosView = nullptr;      // "öffne Beleg"

protected:
    // The loading chain: layouts (first show), areas, heads; always ends with the busy end
    // and the show reported finished, also after a failed load.
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    // Keeps the focused area and head for the next show, stores the area pane's width.
    void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams) override;
    // The search text.
    QWidget *GetScanField() const override;

    TvaqTarnModelBelege *FBelegModel = nullptr;
    // The date filter last given to the model.
    TFilterDatumTyp FSaveFilterDatum = TFilterDatumTyp::fdtAlles;

private:
    void BuildFilterPane();
    void BuildAreaGrid();
    void BuildHeadGrid();

    // The date filter of the radio group to the model when it changed; with ALoadData the
    // heads are reloaded.
    void SetFilter(bool ALoadData);
    void actFilterAktivierenExecute();
    void actFilterLoeschenExecute();
    void actShowPosViewExecute();
    void edtFilterTextKeyDown(int &AKey, Qt::KeyboardModifiers AShift);
    // Every group of the heads open, the current head focused.
    void ExpandDaKopf();
    void FoldOrSizeAreaPane();

    // One step of the show's chain; when it throws, the chain ends at once.
    void ShowStep(const char *AStep, const std::function<void()> &AWork);
    void EndShow();

    TableItemModel *FDaBereichModel = nullptr;
    TableItemModel *FDaKopfModel = nullptr;
    // The show's chain has begun and not yet ended.
    bool FShowOpen = false;
};
