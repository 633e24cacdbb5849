#pragma once

#include "TDatenModelBase.h"

#include <QString>

#include <functional>

class Table;

using TAfterScrollEvent = std::function<void()>;

// What a free-place search looks for. The screens set it before a search; the pallet units'
// scroll sets width and depth.
struct TLagerplaetzeFreiFilter
{
    QString FuerArtNr;           // the article the places are searched for
    bool NurFreie = false;       // only places without stock
    QString MitBestandFuerArtNr; // the article whose stock per place is reported
    double LagerplatzBreite = 0; // minimum sizes; 0: no condition
    double LagerplatzHoehe = 0;
    double LagerplatzTiefe = 0;

    // Texts empty, NurFreie false, sizes 0.
    void Init();
    // The size condition: " ( " + " lp.lp_breite >= w", " lp.lp_hoehe >= h", " lp.lp_tiefe >= d"
    // (each only when above 0, joined by " AND ", numbers with "." and no grouping) + " )";
    // empty when every size is 0.
    QString GetBHTFilter() const;
};

// The shared master data of the warehouse screens: storage locations and places, units and
// pallet units and shipping articles, loaded by InitAsync one after another; plus the article
// of the last look-up, its minimum stock and the free places of the current location, each
// replaced by its look-up. Exactly one instance, created by the main menu and reached through
// GetTarnDatenModel(). Main thread only; completions that arrive after the model was freed do
// nothing (their handlers are not called).
//
//     CreateTarnDatenModel(appl)->InitAsync([](bool ok) { ... });
//     GetTarnDatenModel()->DoRefreshArtikelInfos(artNr, ean, 0, [](bool ok) { ... });
class TvaqTarnDatenModel : public TDatenModelBase
{
    Q_OBJECT
public:
    using TFinishedHandler = std::function<void(bool ASuccess)>;

    // Use CreateTarnDatenModel; a model made directly is not the shared one.
    TvaqTarnDatenModel(QObject *AOwner, TvaqTarnAppl *AvaqTarnAppl);
    ~TvaqTarnDatenModel() override;

    // Storage locations: lo_idnr, lo_kz, lo_m_kz, lo_bezeichnung.
    Table *const memLagerorte;
    // Storage places of the current location (detail on lp_lo_idnr): lp_idnr, lp_kz,
    // lp_bezeichnung, lp_lo_idnr, lp_breite, lp_tiefe, lp_hoehe, lp_fix_artnr, IsFixerLP.
    Table *const memLagerPlaetze;
    // The same rows without the location link, to find a place anywhere.
    Table *const memLagerPlaetzeINTERN;
    // Free places of the current location: the place columns with lp_regal_zeile, lp_regal_lp,
    // lp_regal_hp, lp_regal_pp, Belegt and Bestand4Artikel.
    Table *const memLagerPlaetzeFrei;
    // The article of the last look-up: art_nr, art_bez1, art_bez2, art_einh, al_bestnr,
    // al_einh, al_bests, al_uevp1_einh, al_uevp1_hoehe, Custom1..3, al_uevp1_menge,
    // art_vk_einh, art_vk_menge, art_ean, al_art.
    Table *const memArtikel;
    // Units, and pallet units (tab_nvar1 width, tab_nvar2 depth; last row "Keine"): tab_kz,
    // tab_code, tab_bezeichnung, tab_cvar1, tab_nvar1, tab_nvar2.
    Table *const memEinheiten;
    Table *const memEinheitenPaletten;
    // Minimum stock of the article: lmb_idnr, lo_kz, lmb_menge, lmb_menge_max,
    // lmb_stueckelung, Lagerbestand.
    Table *const memLagerMindesBestand;
    // Shipping articles: art_nr, art_bez1, art_bez2, art_einh, gruppe, gruppebez.
    Table *const memVersandartikel;

    TLagerplaetzeFreiFilter LagerPlaetzeFreiFilter;

    // The article look-up into memArtikel. An empty AArtNr fails at once (the handler gets
    // false before the call returns; nothing is sent). On success the pallet units move to
    // the row of the article's al_uevp1_einh (an empty one finds "Keine"; without a match the
    // cursor stays), which sets the filter's width and depth; a failure with a text adds the
    // warning "code - text". The handler gets the command's success. The first look-up reads
    // the custom-field settings; when one is missing its error is reported and the handler
    // gets false, nothing is sent.
    void DoRefreshArtikelInfos(const QString &AArtNr, const QString &AEan, int ALzrIdnr,
                               TFinishedHandler AFinishedHandler);
    // The same with a restriction; the handler gets true only when the command succeeded and
    // memArtikel holds exactly one row.
    void DoRefreshArtikelInfosWithCheck(const QString &AArtNr, const QString &AEan, int ALzrIdnr,
                                        const QString &ARestriction, TFinishedHandler AFinishedHandler);
    // The article's minimum stock per location into memLagerMindesBestand (ALoIdNr -1: all).
    void DoRefreshArtikelMinBst(const QString &AArtNr, int ALoIdNr, TFinishedHandler AFinishedHandler);
    // The free places of the current location (none: location 0) by LagerPlaetzeFreiFilter
    // into memLagerPlaetzeFrei. Raises OnRefreshLagerplaetzeFreiBefore before sending, and
    // OnRefreshLagerplaetzeFreiFinished and then AOnFinished when the answer was handled,
    // successful or not. Only the newest search fills the table: an answer to a search that
    // a later one superseded neither loads nor empties it.
    void DoRefreshLagerplaetzeFrei(std::function<void()> AOnFinished);

    bool LagerPlaetzeFreiAutoRefresh() const { return FLagerPlaetzeFreiAutoRefresh; }
    // With the flag on, each change of location searches the free places before
    // OnLagerorteAfterScroll. Setting it true also moves to the first location (without its
    // scroll event) and runs the location change once.
    void SetLagerPlaetzeFreiAutoRefresh(bool AValue);

    // Moves location and place to the storage place with this id (of any location); false,
    // and nothing moves, when no place has it; false too when its location is not among the
    // loaded ones or the place cannot be made current. The location change raises
    // OnLagerorteAfterScroll without the automatic free-place search; the flag stays as it
    // was. With the flag on the free places follow all the same, so that locations, free
    // places and the current place agree: searched for the place's location unless the newest
    // search was for it, and on the place as their current row (also after each later search
    // of that location) wherever they list it.
    bool SetLagerplatzFromID(int ALagerplatzID);

    // Whether the quantity of the current memArtikel row is entered in two fields (packs and
    // pack size), by the cached settings: for booking out, for booking in, and for transfers
    // as booking out or booking in answers, by the transfer setting.
    bool MengenEingabe2MengenVK() const;
    bool MengenEingabe2MengenEK() const;
    bool MengenEingabe2MengenUmbuchen() const;

    // The field list of the article look-ups: each non-blank custom field with " AS CustomN",
    // then "al_art", joined by " , ".
    static QString MakeArtikelCustomFields(const QString &AField1, const QString &AField2, const QString &AField3);

    const TAfterScrollEvent &OnEinheitenPalettenAfterScroll() const { return FOnEinheitenPalettenAfterScroll; }
    void SetOnEinheitenPalettenAfterScroll(TAfterScrollEvent AHandler)
    {
        FOnEinheitenPalettenAfterScroll = std::move(AHandler);
    }
    const TAfterScrollEvent &OnLagerorteAfterScroll() const { return FOnLagerorteAfterScroll; }
    void SetOnLagerorteAfterScroll(TAfterScrollEvent AHandler)
    {
        FOnLagerorteAfterScroll = std::move(AHandler);
    }
    const TAfterScrollEvent &OnRefreshLagerplaetzeFreiBefore() const { return FOnRefreshLagerplaetzeFreiBefore; }
    void SetOnRefreshLagerplaetzeFreiBefore(TAfterScrollEvent AHandler)
    {
        FOnRefreshLagerplaetzeFreiBefore = std::move(AHandler);
    }
    const TAfterScrollEvent &OnRefreshLagerplaetzeFreiFinished() const { return FOnRefreshLagerplaetzeFreiFinished; }
    void SetOnRefreshLagerplaetzeFreiFinished(TAfterScrollEvent AHandler)
    {
        FOnRefreshLagerplaetzeFreiFinished = std::move(AHandler);
    }

protected:
    // Auto refresh off, filter emptied, then places, locations, units, pallet units and
    // shipping articles, each step sent from the previous one's completion. Every step runs;
    // the handler gets false when any failed.
    void DoInitAsync(TInitFinishedHandler AFinishedHandler) override;

private:
    using TStepFinished = std::function<void(bool ASuccess)>;
    using TInitStep = void (TvaqTarnDatenModel::*)(const TStepFinished &ANext);

    void CreateTables();
    void RunInitStep(int AIndex, bool ASuccess, TInitFinishedHandler AFinishedHandler);
    void LadeLagerPlaetze(const TStepFinished &ANext);
    void LadeLagerorte(const TStepFinished &ANext);
    void LadeEinheiten(const TStepFinished &ANext);
    void LadeEinheitenPaletten(const TStepFinished &ANext);
    void LadeVersandartikel(const TStepFinished &ANext);
    // Sends the command into the table; ANext gets its success, unless the model is gone.
    void LoadTable(TvaqAppServerCmdParams AParams, Table *ATable, const TStepFinished &ANext);

    void DoRefreshArtikelInfosInt(const QString &AArtNr, const QString &AEan, int ALzrIdnr,
                                  const QString &ARestriction, bool AOneRow, TFinishedHandler AFinishedHandler);
    bool ArtikelCustomFields(QString &AFields);
    void LagerPlaetzeFreiLoaded(const TvaqAppServerFunctions::TvaqAppServerCmdResult &AResult, quint64 ASearch,
                                const std::function<void()> &AOnFinished);
    // Reports a failed settings read as an error; false when AStep threw.
    bool ReadSettings(const QString &ATitle, const std::function<void()> &AStep);

    void LagerorteAfterScroll();
    void EinheitenPalettenAfterScroll();
    void LagerPlaetzeFreiAfterScroll();

    bool VKRegel() const;
    bool EKRegel() const;

    // Every free-place answer arrives here first; only that of the newest search (by number)
    // goes on into memLagerPlaetzeFrei.
    Table *const FLagerPlaetzeFreiAntwort;
    quint64 FLagerPlaetzeFreiSuche = 0;
    // The location of the newest free-place search; 0 when that failed (or before any).
    int FLagerPlaetzeFreiOrt = 0;
    // The place SetLagerplatzFromID made current, kept until a search for another location.
    struct TGewaehlterPlatz
    {
        int Ort = 0;
        int Platz = 0;
    } FGewaehlterPlatz;

    QString FArtikelCustomFields;
    bool FArtikelCustomFieldsBuilt = false;
    bool FLagerPlaetzeFreiAutoRefresh = false;

    TAfterScrollEvent FOnEinheitenPalettenAfterScroll;
    TAfterScrollEvent FOnLagerorteAfterScroll;
    TAfterScrollEvent FOnRefreshLagerplaetzeFreiBefore;
    TAfterScrollEvent FOnRefreshLagerplaetzeFreiFinished;
};

// The shared master-data model: created without owner on the first call (later calls return
// the existing one), nullptr before creation and after release; FreeTarnDatenModel clears
// the reference, then frees the model (a second call does nothing).
TvaqTarnDatenModel *CreateTarnDatenModel(TvaqTarnAppl *AvaqTarnAppl);
TvaqTarnDatenModel *GetTarnDatenModel();
void FreeTarnDatenModel();
