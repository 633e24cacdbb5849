#pragma once

#include "TBaseModel.h"
#include "TvaqTarnLagerModelNachlesen.h"

#include "delta/TvaqXmlDeltaHandlerBase.h"
#include "table/Table.h"
#include "types/vaqLagerConstTypes.h"

#include <QString>

#include <functional>
#include <optional>

// Change-log handlers of the transfer list ("MakeArtikelUmbuchung") and of the booking-out
// list ("LbsAbgangListeGefall"); modify commands only.
class TXmlUmbuchungListDeltaHandler : public TvaqXmlDeltaHandlerBase
{
    Q_OBJECT
public:
    using TvaqXmlDeltaHandlerBase::TvaqXmlDeltaHandlerBase;
};

class TXmlLbsAbgangListDeltaHandler : public TvaqXmlDeltaHandlerBase
{
    Q_OBJECT
public:
    using TvaqXmlDeltaHandlerBase::TvaqXmlDeltaHandlerBase;
};

// Events of the posts (one receiver each; an unassigned event is not raised).
using TPostFinishedEvent = std::function<void(bool ASuccess)>;
// AMengeGesamt: the position's booked total the answer reports; none on failure and when the
// answer carried none (nothing may be saved from it then).
using TLbsAbgangListFinishedEvent = std::function<void(bool ASuccess, TvaqLbPosTyp APosTyp, const QString &APosGuid,
                                                       std::optional<double> AMengeGesamt, bool APosErledigt)>;
// Declared for the booking-in frame; nothing raises it.
using TLbsZugangListFinishedEvent = std::function<void(bool ASuccess, const QString &APosGuid, double AMengeGesamt)>;

// The document and position a booking in belongs to.
struct TvaqLbsZugangParams
{
    QString KopfGuid;
    QString PosGuid;
    QString Nakurz;
    QString ArtNr;
    QString Einheit;
    double Offen = 0;
};

// Outcome of booking a scanned storage receipt for a picking position in one step;
// cpsNichtAbgeglichen: the position could not be brought into agreement with what the server
// has reserved for it, nothing booked; cpsNichtGelesen: the list could not be loaded (the core
// has told the user), nothing booked.
enum class TLbsCheckAndPostStatus { cpsKeineBestaende, cpsGebucht, cpsAuswahl, cpsNichtAbgeglichen, cpsNichtGelesen };

// A position's ordered and open quantity once it agrees with the server's booked total.
struct TLbsPosMengen
{
    double Bestellt = 0;
    double Offen = 0;
};
// Brings the position into agreement with the total a good list load reports (ANeuLaden loads
// the list again, for a total newer than the position's row read), then calls AWeiter once:
// with its quantities, or without when it could not (nothing is booked then).
using TLbsAbgleichWeiter = std::function<void(const std::optional<TLbsPosMengen> &AMengen)>;
using TLbsAbgleich = std::function<void(double AMengeGesamt, TMengeGesamtLaden ANeuLaden, TLbsAbgleichWeiter AWeiter)>;

// The stock model: the six tables of the stock screens, the reads that fill them, and the
// bookings and transfers that change stock. One instance for the whole run, created by the
// main menu (CreateTarnLagerModel) and reached through GetTarnLagerModel(). Each read replaces
// its table's rows (on failure the table is empty and the core has reported the error), then
// runs its continuation and the caller's handler, which may be empty. A later load of the
// same table wins. Main thread only; answers that arrive after the model is freed do nothing
// (a load or post still open then ends its busy phase with the model, without calling its
// handler or event).
//
// Booking out and transfers are row edits: Edit opens a table transaction, Post sends the
// changed row through the list's change-log handler, and the answer either replaces the list
// (its table, loaded with events off; the level committed) or rolls the edit back. The
// outcome goes to the event of the list, with the values kept at that post; busy end comes
// first. A post that changed nothing (committed, success) and a post refused because the
// list's previous post is still out (its own edit rolled back, failure) report before Post
// returns.
//
// A change whose outcome is unknown (the request may have reached the server, no answer
// came) is never sent again: the model base reads the affected list back and reports once
// (TBaseModel::AusgangUnbekanntNachlesen); its rows decide against the state captured when the
// change was sent (TvaqTarnLagerModelNachlesen.h). They show the change: as after success,
// without a success text of its own. They show the state before: as after a failure. They
// show neither, or could not be read: a failure whose Ausgang is ngUnbekannt; the list shows
// the server's rows (empty when it could not be read, and then it takes no change until it is
// loaded again).
//
//     GetTarnLagerModel()->LagerOrtBestandListLadeAsync(loIdNr, 0, [] { ... });
//     GetTarnLagerModel()->UmbuchungListLadeAsync(scan, 0, [](double rows) { ... });
//     model->SetOnLbsAbgangListPostFinished([](bool ok, auto, const QString &, std::optional<double> total, bool) { ... });
//     model->LbsAbgangListEdit(); /* menge_buchen := ... */ model->LbsAbgangListPost(typ, guid, 10, 4, false);
class TvaqTarnLagerModel : public TBaseModel
{
    Q_OBJECT
public:
    using TFinishedHandler = std::function<void()>;
    using TMengeFinishedHandler = std::function<void(double AMenge)>;
    // The position's booked total ("MengeGesamt"); none on failure or when the answer has none.
    using TMengeGesamtHandler = std::function<void(std::optional<double> AMengeGesamt)>;
    // Booking in: success, the position's booked total (none on failure or when the answer
    // carries none) and the storage place proposed by a load (0 when none; -1 after an add or
    // a delete).
    using TLbsZugangFinishedHandler =
        std::function<void(bool ASuccess, std::optional<double> AMengeGesamt, int ALagerplatzID)>;
    // Check-and-post: the outcome and the storage-receipt reference (-1 with cpsKeineBestaende).
    using TLbsCheckAndPostFinishedHandler = std::function<void(TLbsCheckAndPostStatus AStatus, int ALzrIdNr)>;

    // Sort orders the loads apply.
    static const QString BestandListSort;   // "lo_kz;lp_kz;lew_datum;lbs_lzr_idnr"
    static const QString BuchungListSort;   // "lo_kz;lp_kz;lew_datum;vaqrowid"

    // Use CreateTarnLagerModel; a model made directly is not the shared one.
    TvaqTarnLagerModel(QObject *AOwner, TvaqTarnAppl *AvaqTarnAppl);
    ~TvaqTarnLagerModel() override;

    // Stock rows of one article: idnr, lo_kz, lp_kz, lbs_lzr_idnr, menge_lbs_fv (freely
    // usable), menge_lbs_qs (quality control), menge_res, menge_bes (the planned quantities),
    // lew_datum, lew_charge, lbsidnr (id of the stock row), lew_artnr, BelegNr, menge_kom.
    Table *const memArtikelLagerbestandList;
    // Stock rows of one location or place: idnr, artnr, lo_kz, lp_kz, art_bez1, art_bez2,
    // menge_lbs_fv, menge_lbs_qs, menge_res, menge_bes, lbs_lzr_idnr, lew_charge, lew_datum,
    // lbsidnr, BelegNr, menge_kom.
    Table *const memLagerOrtBestandList;
    // The three booking lists share vaqrowid, lew_idnr, lew_artnr, lew_charge, lew_datum,
    // lew_snr, lo_kz, lo_bezeichnung, lp_kz, lp_bezeichnung, menge_buchen (the edited value),
    // lbs_menge, lo_idnr, lp_idnr, lbs_id, lo_umbuchen, lp_umbuchen (the transfer target).
    // Their fields are in the order the modify commands send them.
    // Transfer list: the shared fields, lbs_art (ordinal of TvaqLbBestandsArt), lzr_id; change log on.
    Table *const memUmbuchungList;
    // Booking-out list: the shared fields, menge_kom, menge_kom_a, lzr_id, lbs_art; change log on.
    Table *const memLbsAbgangList;
    // Booking-in list: the shared fields, lzr_id, lbs_art, menge_res, menge_wa,
    // menge_buchen_leh, lbm_guid; never edited in place.
    Table *const memLbsZugangList;
    // Restocking proposals: artnr, art_bez1, art_bez2, art_einh, mindestbestand_lo,
    // maximalbestand_lo, stueckelung_lo, lagerstand_lo, LoIdNr, LoKz (target location),
    // VonLoIdNr, VonLoKz, VonLoMenge (source location and its stock), VorschlagMenge,
    // ZuLpIdNr, ZuLpKz (target place), VonLpKz (source place).
    Table *const memNachmagazinierung;

    // "GetLagerbestandDetail" (ArtNr, Ean, LzrIdnr; "Restriction" "lo_idnr <> N" only for
    // ANoLortIdNr N > 0) into memArtikelLagerbestandList; sorted by BestandListSort, on the
    // first row, then AFinishedHandler.
    void ArtikelLagerOrtBestandListLadeAsync(const QString &AArtikelnummer, const QString &AEan, int ALzrIdNr,
                                             int ANoLortIdNr, TFinishedHandler AFinishedHandler);
    // "GetLagerOrtBestandList" (LoIdNr, LpIdNr) into memLagerOrtBestandList; sorted, first
    // row, AFinishedHandler.
    void LagerOrtBestandListLadeAsync(int ALagerortIdNr, int ALagerplatzIdNr, TFinishedHandler AFinishedHandler);
    // "Nachmagazinierung" (ArtNr, may be empty) into memNachmagazinierung, then AFinishedHandler.
    void NachmagazinierungListLadeAsync(const QString &AArtikelFilter, TFinishedHandler AFinishedHandler);
    // The transfer list of the scanned or typed input ("GetArtikelUmbuchungList") and, side by
    // side, the master-data model's article look-up (its memArtikel, which the transfer view
    // shows); AFinishedHandler gets the list's row count
    // once both have answered, inside one busy phase. The input is decoded: a storage-receipt
    // reference is sent as "LzrIdnr" and kept (LzrIdNr()), an EAN as "ArtikelNr", anything else
    // unchanged as "ArtikelNr". ALbsIdnr > 0 asks for that stock row only and stock-exact;
    // otherwise "Bestandsgenau" follows the settings cache. "LbsArt" is 1 when the setting
    // "Umbuchen"/"NurFreiVerwendbareLBS" is true: it is read first, so a missing setting raises
    // EvaqConfigFehler before anything else happens. While the list loads its change-log
    // handler and post hooks are off; a good answer turns them on again from a checkpoint, a
    // failed one leaves them off and the list empty. An empty input sends no list command,
    // keeps the rows and LzrIdNr() (handler and hooks stay off), and reports the current count.
    void UmbuchungListLadeAsync(const QString &AInputString, int ALbsIdnr, TMengeFinishedHandler AFinishedHandler);

    // ---- booking out: the stock rows a picking position can be served from

    // "LbsAbgangListeGefall" "Get" into memLbsAbgangList (rows of the article, or of the
    // storage receipt ALzrIdNr when > 0; "LbsArt" 1 when the setting
    // "Kommissionieren"/"NurFreiVerwendbareLBS" is true, read first: a missing one raises
    // EvaqConfigFehler before anything happens). Also on failure the list is sorted, counts as
    // unchanged, has its change-log handler and is on its first row; AFinishedHandler gets the
    // position's booked total ("MengeGesamt"; none on failure or when the answer has none).
    void LbsAbgangListLadeAsync(TvaqLbPosTyp APosTyp, const QString &APosGuid, const QString &AArtNr, int ALzrIdNr,
                                double ABestellt, double AOffen, TMengeGesamtHandler AFinishedHandler);
    // Edit state for the current row (nothing when the list is empty or already editing);
    // the caller then sets menge_buchen, the position's whole quantity on that row.
    void LbsAbgangListEdit();
    // Only while editing: keeps the position's values and posts the row, which sends it
    // ("Mode" "Update", always "LbsArt" 1). The answer replaces the list and logs
    // "Reservierung erfolgreich"; a failure logs the server's text and rolls the edit back.
    // OnLbsAbgangListPostFinished, as assigned at this call, reports (success, kind, guid,
    // total, erledigt) with the values of this call; the total is that of the answer, of the
    // last load or answer when nothing changed, none on failure or when the answer has none.
    // Only onto rows read for this position: otherwise an error, nothing sent, a failure
    // reported. An unknown outcome reads
    // the list back as the last load did, for this position: the posted row's reservation
    // (menge_kom_a) as sent counts as booked, with the server's total; as before the post as
    // not booked.
    void LbsAbgangListPost(TvaqLbPosTyp APosTyp, const QString &APosGuid, double ABestellt, double AOffen,
                           bool APosErledigt);
    // Cancels the edit, which rolls it back.
    void LbsAbgangListCancel();
    // Loads the list for a scanned storage receipt; a failed load -> (cpsNichtGelesen, -1), the
    // core's error the only message. Then: no row -> the warning "Keine
    // Bestände für LZR-IdNr <n> gefunden!" and (cpsKeineBestaende, -1); exactly one row whose
    // stock and AOffen both cover AMenge > 0 -> menge_buchen := menge_kom_a + AMenge, posted
    // (not erledigt), and (cpsGebucht, ALzrIdNr) at once, before the post's answer, which
    // comes through OnLbsAbgangListPostFinished; otherwise (cpsAuswahl, ALzrIdNr).
    // With AAbgleich, a good load with a total first hands it that total and a load of this
    // list again; the decision and the post then take the rows of the last load and the
    // ordered and open quantity AAbgleich reports, and when it reports none, nothing is
    // booked: (cpsNichtAbgeglichen, -1). A load without a total corrects nothing: the position's
    // own quantities decide.
    void LbsAbgangListCheckAndPost(TvaqLbPosTyp APosTyp, const QString &APosGuid, const QString &AArtNr,
                                   int ALzrIdNr, double AMenge, double ABestellt, double AOffen,
                                   TLbsCheckAndPostFinishedHandler AFinishedHandler, TLbsAbgleich AAbgleich = {});
    // ---- booking in: the bookings of a goods-receipt position (memLbsZugangList is only
    // ever replaced by these answers)

    // "LbsZugangListeGefall" "Get": the list (emptied on failure), the article's booking-in
    // properties (LbsZugangListArtikelEigenschaft, reset first) and the proposed place.
    void LbsZugangListLadeAsync(const TvaqLbsZugangParams &ALbsZugangParams,
                                TLbsZugangFinishedHandler AFinishedHandler);
    // "Add" a booking of AAddParams (Menge, ArtikelNr, LagerPlatzId, Charge, ChargeDatum,
    // SerienNr, Groesse, Farbe, Bestandsart) / "Delete" the booking ALbmGuid (lbm_guid). The
    // answer replaces the list; a failure keeps it. The handler gets (success, total, -1).
    // Only onto a list read for that position (LbsZugangListGelesen), a delete only of a booking
    // listed there: otherwise an error and (false, none, -1) without sending. An unknown outcome reads the list back ("Get"): one
    // booking not listed before with the quantity and place sent / the deleted booking missing
    // counts as done; none / the booking still there as not done; anything else is undecided.
    void LbsZugangListAddAsync(const TvaqLbsZugangParams &ALbsZugangParams,
                               const TLagerBestandEingenschaftParam &AAddParams,
                               TLbsZugangFinishedHandler AFinishedHandler);
    void LbsZugangListDeleteAsync(const TvaqLbsZugangParams &ALbsZugangParams, const QString &ALbmGuid,
                                  TLbsZugangFinishedHandler AFinishedHandler);

    // ---- transfer of the current row of memUmbuchungList

    // Edit state with menge_buchen := the row's whole stock (lbs_menge) / := AMenge; nothing
    // when the list is empty. While editing only the quantity is set.
    void UmbuchungListEdit();
    void UmbuchungListEdit4Menge(double AMenge);
    // Only while editing: posts the row. The target (lo_umbuchen, lp_umbuchen) is the current
    // location and place of the master-data model at that moment; "MakeArtikelUmbuchung" also
    // carries "LzrIdnr" when LzrIdNr() > 0. Success replaces the list from the answer and logs
    // "Umbuchung erfolgreich"; a failure logs the server's text and rolls the edit back;
    // OnUmbuchungListPostFinished reports which. After a load without input the list keeps
    // its rows with the post hooks off: a post there sends and reports nothing. An unknown
    // outcome reads the list back as the last load with input did: the row's stock as loaded
    // less the quantity sent (the row gone: none left) counts as moved, its stock as loaded
    // as not moved.
    void UmbuchungListPost();
    void UmbuchungListCancel();

    // The storage-receipt reference of the last transfer-list load with an input (0: none).
    int LzrIdNr() const { return FiLzrIdNr; }
    // Booking-in properties of the article from the last booking-in load.
    const TvaqLagerArtikelEigenschaft &LbsZugangListArtikelEigenschaft() const
    {
        return FlbsZugangListArtikelEigenschaft;
    }

    // Whether a list holds rows read from the server: false from a load or read-back that
    // failed (the list is empty then) until a load succeeds. The booking-in list is also tied
    // to the position it was read for.
    bool LbsAbgangListGelesen() const { return FLbsAbgangListGelesen; }
    bool LbsZugangListGelesen() const { return FLbsZugangListGelesen; }
    bool LbsZugangListGelesen(const TvaqLbsZugangParams &APos) const;
    bool UmbuchungListGelesen() const { return FUmbuchungListGelesen; }
    // The position's booked total ("MengeGesamt") of the answer the list now holds (load,
    // read-back or good change); none when that answer carried none or failed, or when the
    // list is another position's.
    std::optional<double> LbsAbgangListMengeGesamt(TvaqLbPosTyp APosTyp, const QString &APosGuid) const;
    std::optional<double> LbsZugangListMengeGesamt(const TvaqLbsZugangParams &APos) const;
    // What the last change of a list came to, set before its event or handler: carried out;
    // not carried out (refused, or so read back); ngUnbekannt: undecided, and nothing may be
    // sent again from the entry the change came from.
    TNachgelesen LbsAbgangListAusgang() const { return FLbsAbgangListAusgang; }
    TNachgelesen LbsZugangListAusgang() const { return FLbsZugangListAusgang; }
    TNachgelesen UmbuchungListAusgang() const { return FUmbuchungListAusgang; }

    const TLbsAbgangListFinishedEvent &OnLbsAbgangListPostFinished() const { return FOnLbsAbgangListPostFinihsed; }
    void SetOnLbsAbgangListPostFinished(TLbsAbgangListFinishedEvent AHandler)
    {
        FOnLbsAbgangListPostFinihsed = std::move(AHandler);
    }
    const TPostFinishedEvent &OnUmbuchungListPostFinished() const { return FOnUmbuchungListPostFinished; }
    void SetOnUmbuchungListPostFinished(TPostFinishedEvent AHandler)
    {
        FOnUmbuchungListPostFinished = std::move(AHandler);
    }

private:
    class TUmbuchungListLoad;
    // A booking-out list load's arguments, kept for reading the list back.
    struct TLbsAbgangLaden
    {
        TvaqLbPosTyp PosTyp = TvaqLbPosTyp::ptNone;
        QString PosGuid;
        QString ArtNr;
        int LzrIdNr = 0;
        double Bestellt = 0;
        double Offen = 0;
    };
    // What a booking-out post reports with its answer, to the receiver of its time, and what
    // decides an unknown outcome.
    struct TLbsAbgangPost
    {
        TLbsAbgangLaden Liste;
        bool PosErledigt = false;
        int LbsId = 0;
        // The row's reservation by the position before the post, and the one sent.
        double MengeKomAVorher = 0;
        double MengeBuchen = 0;
        // What the post does, for the user (quantity, article, place).
        QString Was;
        TLbsAbgangListFinishedEvent Event;
    };
    // What decides an unknown transfer outcome: the row and its stock as loaded, the quantity
    // sent; and what it does, for the user.
    struct TUmbuchungPost
    {
        int LbsId = 0;
        double LbsMenge = 0;
        double MengeBuchen = 0;
        QString Was;
    };
    // How the booking-in list read back compares with the change.
    using TZugangGeprueft = std::function<TZeilenVergleich(const Table &AList)>;

    void CreateTables();
    // The table handlers of the booking-out and transfer lists (TvaqTarnLagerModelBuchen.cpp).
    void SetUpBuchungen();
    void memLbsAbgangListBeforeEdit(Table &ADataSet);
    void memLbsAbgangListAfterPost(Table &ADataSet);
    void memLbsAbgangListAfterCancel(Table &ADataSet);
    void memUmbuchungListBeforeEdit(Table &ADataSet);
    void memUmbuchungListBeforePost(Table &ADataSet);
    void memUmbuchungListAfterPost(Table &ADataSet);
    void memUmbuchungListAfterCancel(Table &ADataSet);
    void LbsAbgangListLoaded(bool ASuccess, std::optional<double> AMengeGesamt);
    // "Get" into memLbsAbgangList (change-log handler off), then ADone with the result and
    // the total once the list is sorted, checked in and on its first row.
    // ANachlesen: a read-back, whose failure the read-back reports (answered also when the
    // model is gone meanwhile, with a failure).
    void LbsAbgangListGet(const TLbsAbgangLaden &ALaden, bool ANachlesen,
                          std::function<void(const TvaqAppServerCmdResult &AResult,
                                             std::optional<double> AMengeGesamt)> ADone);
    void LbsAbgangListPosted(const TvaqAppServerCmdResult &AResult, TvaqResolveMode AMode,
                             const TLbsAbgangPost &APost);
    void LbsAbgangListNachlesen(const TvaqAppServerCmdResult &AResult, const TLbsAbgangPost &APost);
    // Busy end, then the post's receiver.
    void LbsAbgangListPostFertig(TNachgelesen AAusgang, const TLbsAbgangPost &APost,
                                 std::optional<double> AMengeGesamt);
    void UmbuchungListPosted(const TvaqAppServerCmdResult &AResult, TvaqResolveMode AMode,
                             const TUmbuchungPost &APost);
    // Reads the transfer list back as its last load with input did; ADone gets whether it was read.
    void UmbuchungListNachlesen(std::function<void(bool AGelesen)> ADone);
    void UmbuchungListPostFertig(TNachgelesen AAusgang);
    // The transfer-list command of an input (the setting "NurFreiVerwendbareLBS" read first);
    // ALzrIdNr gets the storage-receipt reference decoded from it (0: none), AEan the EAN.
    TvaqAppServerCmdParams UmbuchungListCmd(const QString &AInputString, int ALbsIdnr, int &ALzrIdNr,
                                            QString &AEan) const;
    // A post's unknown outcome: its edit rolled back, then the model base's read-back.
    void PostAusgangUnbekannt(Table *AList, const QString &ATitle, const TvaqAppServerCmdResult &AResult,
                              TNachlesen ANachlesen, TNachgelesenHandler AFertig);
    // After a post the answer's table replaces the list's rows (through the scratch table,
    // events and change-log handler off meanwhile): sorted, first row, no pending change.
    // False when the answer's table could not be read (the list is left empty).
    bool LoadListFromAnswer(Table *AList, TvaqXmlDeltaHandlerBase *AHandler, const TvaqAppServerCmdResult &AResult);
    // Quantities equal after rounding to the quantity decimals.
    TvaqTarnLagerNachlesen::TMengeGleich MengeGleich() const;
    TvaqAppServerCmdParams LbsZugangCmd(const QString &AMode, const TvaqLbsZugangParams &AParams) const;
    TvaqAppServerCmdParams LbsZugangGetCmd(const TvaqLbsZugangParams &AParams) const;
    // Sends a booking-in command of APos into memLbsZugangList; ADone gets the result once the
    // list and (for a load) the article's properties hold the answer (only while the model
    // lives). ANachlesen: a load read back after an unknown outcome, whose failure the
    // read-back reports; it is answered also when the model is gone, with a failure.
    void LbsZugangSenden(TvaqAppServerCmdParams AParams, const TvaqLbsZugangParams &APos, bool ALaden,
                         bool ANachlesen, std::function<void(const TvaqAppServerCmdResult &AResult)> ADone);
    // An add or a delete; AGeprueft tells how the list read back compares, AWas what the change
    // does, for the user.
    void LbsZugangAendern(TvaqAppServerCmdParams AParams, const TvaqLbsZugangParams &APos, const QString &AWas,
                          TZugangGeprueft AGeprueft, TLbsZugangFinishedHandler AFinishedHandler);
    // The code of the storage place AId as the master data list it, else its number.
    QString PlatzText(int AId) const;
    // Sends the read into ATable; the continuation (sort by ASort unless empty, first row)
    // and AFinishedHandler run whether it succeeded or not.
    void LoadList(TvaqAppServerCmdParams AParams, Table *ATable, const QString &ASort,
                  TFinishedHandler AFinishedHandler);
    void UmbuchungListLoaded(bool ASuccess);
    // The transfer list's change-log handler and post hooks, off while the list loads.
    void DetachUmbuchungList();
    void AttachUmbuchungList();

    int FiLzrIdNr = 0;
    // The last transfer-list load with an input, read again after an unknown outcome.
    QString FUmbuchungListEingabe;
    int FUmbuchungListLbsIdnr = 0;
    // The last booking-out load.
    TLbsAbgangLaden FLbsAbgangListLaden;
    TXmlLbsAbgangListDeltaHandler *const FLbsAbgangListDeltaHandler;
    // Kept for the pending booking-out post.
    QString FLbsAbgangListPosGuid;
    TvaqLbPosTyp FLbsAbgangListPosTyp = TvaqLbPosTyp::ptNone;
    double FLbsAbgangListMengeBestellt = 0;
    double FlbsAbgangListMengeOffen = 0;
    bool FlbsAbgangListPosErledigt = false;
    TvaqLagerArtikelEigenschaft FlbsZugangListArtikelEigenschaft;
    // An answer's table is parsed into it before it replaces the transfer or booking-out rows.
    Table *const FmemUmbuchungListTemp;
    TLbsAbgangListFinishedEvent FOnLbsAbgangListPostFinihsed;
    TPostFinishedEvent FOnUmbuchungListPostFinished;
    TXmlUmbuchungListDeltaHandler *const FUmbuchungListDeltaHandler;
    // The transfer list's BeforePost and AfterPost handlers, put back after every good load.
    TableEvents::Handler FUmbuchungListBeforePost;
    TableEvents::Handler FUmbuchungListAfterPost;
    // The booked total of the last booking-out load or answer (none when it carried none),
    // reported for a post that changed nothing and shown after one that failed.
    std::optional<double> FLbsAbgangListMengeGesamt;
    bool FLbsAbgangListGelesen = false;
    bool FLbsZugangListGelesen = false;
    // The booked total of the answer the booking-in list holds (none when it carried none).
    std::optional<double> FLbsZugangListMengeGesamt;
    // The position the booking-in list was read for.
    QString FLbsZugangListKopfGuid;
    QString FLbsZugangListPosGuid;
    bool FUmbuchungListGelesen = false;
    TNachgelesen FLbsAbgangListAusgang = TNachgelesen::ngAusgefuehrt;
    TNachgelesen FLbsZugangListAusgang = TNachgelesen::ngAusgefuehrt;
    TNachgelesen FUmbuchungListAusgang = TNachgelesen::ngAusgefuehrt;
};

// The shared stock model: created without owner on the first call (later calls return the
// existing one), nullptr before creation and after release. FreeTarnLagerModel (the main
// form's shut-down) clears the reference, then frees the model; a second call does nothing.
TvaqTarnLagerModel *CreateTarnLagerModel(TvaqTarnAppl *AvaqTarnAppl);
TvaqTarnLagerModel *GetTarnLagerModel();
void FreeTarnLagerModel();
