#pragma once

#include "screens/framework/TBaseFrame.h"

#include <functional>

class GridColumn;
class GridView;
class QComboBox;
class TableItemModel;
class TvaqAction;
class TvaqcxCheckBox;

// The chosen id: a storage location's lo_idnr (actLoUebernehmen) or a free place's lp_idnr
// (actLPUebernehmen).
using TvaqLagerAuswahlEvent = std::function<void(int LagerplatzID)>;

// Picks a storage location and, unless it runs location-only, a free storage place of it.
// Everything shown lives in the master-data model: the locations, the free places of the
// current location (with the filter "Nur freie", "nur für Artikel" and the pallet's size)
// and the pallet units. The frame sets the filter, reloads the free places and hands the
// chosen id to its host.
//
//     FrameLagerAuswahl1->SetLagerOrtOnly(true);
//     FrameLagerAuswahl1->OnLagerAuswahl = [this](int loIdNr) { ... };
//     FrameLagerAuswahl1->InitAsync(appl, [this] { ... });
class TFrameLagerAuswahl : public TBaseFrame
{
    Q_OBJECT

public:
    explicit TFrameLagerAuswahl(QWidget *AOwner = nullptr);

    TvaqcxGroupBox *gbLagerorte = nullptr;
    GridView *tvLagerorte = nullptr;
    GridColumn *tvLagerorte_Auswahl = nullptr;
    TvaqcxGroupBox *gbLagerplaetze = nullptr;
    GridView *tvLagerplaetze = nullptr;
    GridColumn *tvLagerplaetze_ActAuswahl = nullptr;
    TvaqcxGroupBox *gbFilterLagerlaetze = nullptr;
    TvaqcxCheckBox *cbFilterNurFreie = nullptr;
    TvaqcxCheckBox *cbFilterNurFuerArtikel = nullptr;
    QComboBox *cbFilterPaletten = nullptr;
    TvaqAction *actLoUebernehmen = nullptr;
    TvaqAction *actLPUebernehmen = nullptr;

    // The host's receiver of the chosen id; nothing is raised without one.
    TvaqLagerAuswahlEvent OnLagerAuswahl;

    bool LagerOrtOnly() const { return FLagerOrtOnly; }
    // True: only the locations (filling the frame, with their "Auswahl" column), the free
    // places' auto refresh off. False: locations at the left without "Auswahl" (moving to a
    // row chooses it), the places beside them.
    void SetLagerOrtOnly(bool AValue);
    // The article whose stock per place the next free-place search reports.
    void LadeDaten(const QString &AArtNr);

protected:
    // Binds the master data, applies LagerOrtOnly, loads the grids' layouts (the places'
    // only when they are shown); finishes when they are in.
    void OnInit(bool &AAutoNotify) override;

private:
    void BindData();
    void InitLagerplaetze();
    void actLoUebernehmenExecute();
    void actLPUebernehmenExecute();
    void cbFilterNurFreieChanged();
    void cbFilterNurFuerArtikelChanged();
    void cbFilterPalettenActivated(int AIndex);
    // The pallet list follows the pallet table's current row.
    void SyncPalettenFromTable();

    bool FLagerOrtOnly = false;
    TableItemModel *FLagerorteModel = nullptr;
    TableItemModel *FLagerplaetzeModel = nullptr;
    TableItemModel *FPalettenModel = nullptr;
    bool FSyncingPaletten = false;
};
