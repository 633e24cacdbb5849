#pragma once

#include "screens/framework/TvaqTarnBaseView.h"

#include <QString>

#include <memory>

class GridColumn;
class GridView;
class TableItemModel;
class TvaqAction;
class TvaqcxTextEdit;

// The restocking proposals of the application server, grouped by the target location: which
// article should be refilled there from which other location, and how much. "Daten
// Ermitteln" (or Enter in the search field) loads the proposals of the typed or scanned
// article, an empty search all of them. A proposal's button opens the stock overview of its
// article without the target location, with the proposal in the information panes and the
// target place handed on to a transfer started there. Every show loads all proposals and
// focuses the one opened last.
class TViewNachmagainierung : public TvaqTarnBaseView
{
    Q_OBJECT

public:
    // One proposal as the overview's cargo takes it.
    struct TVorschlag
    {
        QString artnr;
        int LoIdNr = 0; // target location
        QString LoKz;
        int ZuLpIdNr = 0; // target place
        QString ZuLpKz;
        QString VonLoKz; // source location
        double VonLoMenge = 0;
        double VorschlagMenge = 0;
    };
    // The stock overview's cargo for a proposal: its article, the target location left out,
    // the three pane texts and the target place.
    static std::shared_ptr<TvaqTarnCargoParamsLagerUebersicht> UebersichtCargo(const TVorschlag &AVorschlag);

    TViewNachmagainierung(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
    ~TViewNachmagainierung() override;

    TvaqcxTextEdit *edtSuche = nullptr;
    TvaqAction *actDatenErmitteln = nullptr;
    TvaqAction *actUmbuchen = nullptr;
    GridView *btvNachmagazinierung = nullptr; // the grid grNachmagazinierung and its view
    GridColumn *btvNachmagazinierung_Umbuchen = nullptr;

protected:
    // Loads every proposal; when they are in, the grid's layout and defaults with the
    // proposal opened last focused and the groups expanded; then the show is finished.
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    // The search text.
    QWidget *GetScanField() const override;

private:
    void actDatenErmittelnExecute();
    void actUmbuchenExecute();
    void ViewShowLoaded();
    // The record of the proposal opened last: found by article and target location, else
    // the kept record number (the grid view's tag).
    int GemerkterVorschlag() const;

    TableItemModel *FModel = nullptr;
    // The proposal opened last (article, target location); empty before the first.
    QString FGemerktArtNr;
    int FGemerktLoIdNr = 0;
};
