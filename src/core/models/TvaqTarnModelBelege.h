#pragma once

#include "TBaseModel.h"
#include "TvaqTarnModelBelegeNachlesen.h"

#include "delta/TvaqXmlDeltaHandlerBase.h"
#include "table/Table.h"
#include "types/vaqGefallConstTypes.h"
#include "types/vaqLagerConstTypes.h"
#include "util/TDateTime.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

// What the input controls of the positions view do after a step of position entry.
enum class TPosPostResultTyp { pprDisable, pprDisableAndReset, pprEnable };
// The completed-rows filter of the position tables. pfmRefresh applies the stored mode again;
// pfmWaseEnabled marks a filter lifted while the positions view is away.
enum class TPosFilterMode { pfmEnable, pfmDisable, pfmRefresh, pfmWaseEnabled };
// Batch entry over all rows of a position table.
enum class TMultiEingabeModus { memUnknown, memAllesGeliefert, memAllesAuf0 };
// Date condition of the head filter: none, or heads dated not later than tomorrow.
enum class TFilterDatumTyp { fdtAlles, fdtAelterAlsMorgen };

// Insert mode of the scan entry and the quantities of the position it adds. Callers start
// from Init and then fill the record.
struct TTarnAddNewPositionParams
{
    bool AddNewPosition = false;
    double Menge = 0;
    double MengeKS = 0;
    double Gewicht = 0;
    double GewichtKS = 0;

    void Init() { *this = TTarnAddNewPositionParams(); }
};

// Outcome of the synchronous scan entry.
struct TPositionEingabeResult
{
    bool Finished = false; // the input was booked completely
    bool Error = false;
    QString Status;        // message
    bool IsSubPos = false; // the position has sub-positions; input must go there
    bool HasMHD = false;   // a best-before date is required
};

// A position or sub-position after it was brought into agreement with the stock bookings:
// whether it agrees now (false: its save was refused or undecided, or the row is gone), and
// its ordered and its picked (received) quantity as they stand then.
struct TPosMengenAbgleich
{
    bool Success = false;
    double Menge = 0;
    double MengeKs = 0;
    bool Berichtigt = false; // saved with the booked total
};

// Outcome of the scan entry of the screens.
struct TPositionEingabeResultV10
{
    bool Success = false;
    QString Info;          // why it failed
    int LzrIdNr = 0;       // storage-receipt reference found in the code
    double Menge = 0;      // quantity found in the code
    bool LbInaktiv = false; // the found position has stock booking switched off

    void Init() { *this = TPositionEingabeResultV10(); }
};

// The change-log handler of the two position tables.
class TXMLDaPosDeltaHandler : public TvaqXmlDeltaHandlerBase
{
public:
    using TvaqXmlDeltaHandlerBase::TvaqXmlDeltaHandlerBase;
};

// The data of one document overview: the data-exchange areas of one area type (memDaBereich),
// the heads of the current area (memDaKopf), the positions and sub-positions of the current
// head (memDaPos, memDaPosSub, with change logs), the commands that read them and the head
// changes (third info text, close check, closing). Each overview creates its own instance and
// hands it to the positions, head, shipping and detail views it opens.
//
// Main thread only. Operations that send a command return at once and report through their
// handler, on the main thread, after the busy end; failures are reported on the status
// channel by the application-server core. Nothing is thrown out of a completion: its steps,
// the events and the handler run whatever a step throws (what it throws is logged as an
// error). A completion that arrives after the model is gone does nothing.
//
// Events are single-receiver functions (the last assignment wins); an unset event is not
// raised.
//
// Position entry: every post of a position or sub-position row computes its completion code
// (dap_fertig / das_fertig) and is saved at once through the table's change-log handler
// ("DaPosInsert", "DaPosUpdate", "DaPosSubUpdate"); OnPosPostResult tells the positions view
// what its input controls do: pprEnable when a row goes into edit (or a failed save of a
// changed row puts it back), pprDisableAndReset after a cancel, a successful save or a failed
// save of a new row. A save runs in a busy bracket that ends before OnPosPostResult and the
// save's handler. The edit and its save form one transaction of the row's table: a successful
// save commits it (and takes the head's code dak_fertig from the answer), a failed one rolls
// the row back; a cancel rolls back what the edit opened; a refused save is logged with
// document, position and quantity. A save whose outcome is unknown
// reloads the kind's rows, and the head's code, before it reports: the row as sent (a new
// row: exactly one row beyond those listed before, and it is the one sent) counts as saved;
// the row as before the edit (no new row) as not carried out (cTarnNichtAusgefuehrt; a
// changed row goes back into edit with the server's values); anything else, or rows that
// cannot be read (the table stays empty), cannot be decided (cTarnStandUnbekannt): nothing
// stays in edit. While a save or a batch runs (busy), start no other position entry.
//
//     model->SetBereichTyp(TvaqDaBereichTyp::dbtKommissionieren);
//     model->LadeDaBereichAsync([](bool ok) { ... });           // areas, then heads
//     model->LadeDaPosAsync(TvaqLbPosTyp::ptGfPosition, [](TvaqLbPosTyp, bool ok) { ... });
//     model->PositionLadeEingabeV10Async(scan, 0, TvaqLbPosTyp::ptGfPosition, params, [](const auto &r) { ... });
//     model->PositionSpeichern(erledigt, [](bool ok) { ... });
class TvaqTarnModelBelege : public TBaseModel
{
    Q_OBJECT
public:
    // The head filter: DatumFilter 0 = no date condition, VollTextFilter empty = no search.
    struct TFilterRecord
    {
        TDateTime DatumFilter = 0;
        QString VollTextFilter;

        void Init();
    };

    using TvaqAppServerCmdResult = TvaqAppServerFunctions::TvaqAppServerCmdResult;
    using TPosPostResult = std::function<void(TPosPostResultTyp APosPostResult)>;
    using TFinishedHandler = std::function<void(bool ASuccess)>;
    using TPosFinishedHandler = std::function<void(TvaqLbPosTyp APosTyp, bool ASuccess)>;
    using TTextHandler = std::function<void(const QString &AText)>;
    using TEingabeV10Handler = std::function<void(const TPositionEingabeResultV10 &AResult)>;
    // The save's success, and whether the saved row's completion code is "J".
    using TMengeKsHandler = std::function<void(bool ASuccess, bool AFertig)>;
    using TAbgleichHandler = std::function<void(const TPosMengenAbgleich &AResult)>;
    using TClock = std::function<QDateTime()>;

    // Reads the integer settings "Kommissionieren"/"FertigProzUeberbucht" and
    // "FertigProzUnterbucht"; a missing one raises the store's EvaqConfigFehler. The server
    // configuration must have been loaded.
    TvaqTarnModelBelege(QObject *AOwner, TvaqTarnAppl *AvaqTarnAppl);
    ~TvaqTarnModelBelege() override;

    // Areas: dab_bez, dab_id, dab_typ. From the first area load on, moving to another area
    // reloads its heads (without a handler).
    Table *const memDaBereich;
    // Heads of the current area (no change log); Actions is calculated (always 0).
    Table *const memDaKopf;
    // Positions of the current head ("dap_" columns); change log on, handler DeltaHandlerDaPos
    // ("DaPosInsert", "DaPosUpdate"). HasInfo is calculated (1 when dap_info is not empty).
    Table *const memDaPos;
    // Sub-positions of every position of the current head ("das_" columns); change log on,
    // handler DeltaHandlerDaPosSub ("DaPosSubUpdate"). HasInfo is calculated from das_Info.
    Table *const memDaPosSub;

    // Column prefix and table of a position kind: ptGfPosition "dap_" / memDaPos,
    // ptGfPositionSub "das_" / memDaPosSub; any other kind raises TTarnException
    // "Ungültiger Positionstyp".
    static QString PosPrefix(TvaqLbPosTyp APosTyp);
    Table *PosTable(TvaqLbPosTyp APosTyp) const;

    // The "Restriction" of the head load: "dak_datum <= 'yyyy-mm-dd'" for a date filter and
    // "CONTAINS(dakopf.*, '*text*')" (every quote doubled) for a search text, joined by
    // " AND "; empty without filter.
    static QString MakeRestriction(const TFilterRecord &AFilter);
    // Whether setting AMode while AStored is the stored mode hides the completed rows.
    static bool PosFilterAktiv(TPosFilterMode AMode, TPosFilterMode AStored);

    // Area type of the next area load; dbtUnknown after creation.
    TvaqDaBereichTyp BereichTyp() const { return FBereichTyp; }
    void SetBereichTyp(TvaqDaBereichTyp AValue) { FBereichTyp = AValue; }

    // Completed-rows filter (pfmEnable after creation). Setting it hides the rows with the
    // code "J" in both position tables (pfmEnable, or pfmRefresh while pfmEnable is stored)
    // and counts them, or shows every row (counts 0) and returns to the position that was
    // current. Every mode but pfmRefresh is stored.
    TPosFilterMode PosFilter() const { return FPosFilter; }
    void SetPosFilter(TPosFilterMode AMode);
    int PosFilterCount() const { return FPosFilterCount; }
    int PosSubFilterCount() const { return FPosSubFilterCount; }

    // Raised during position entry.
    const TPosPostResult &OnPosPostResult() const { return FOnPosPostResult; }
    void SetOnPosPostResult(TPosPostResult AHandler) { FOnPosPostResult = std::move(AHandler); }
    // Raised with false just before a head load is sent.
    const TModelAsyncFinishedEvent &OnLadeDaKopfAsyncStart() const { return FOnLadeDaKopfAsyncStart; }
    void SetOnLadeDaKopfAsyncStart(TModelAsyncFinishedEvent AHandler) { FOnLadeDaKopfAsyncStart = std::move(AHandler); }
    // Raised when a head load has completed and the current head is restored, before the
    // load's own handler.
    const TModelAsyncFinishedEvent &OnLadeDaKopfAsyncFinished() const { return FOnLadeDaKopfAsyncFinished; }
    void SetOnLadeDaKopfAsyncFinished(TModelAsyncFinishedEvent AHandler)
    {
        FOnLadeDaKopfAsyncFinished = std::move(AHandler);
    }

    // dab_bez of the current area; empty when fewer than two areas are loaded.
    QString TextBereich() const;
    // dak_gfnr, a blank and dak_bez1 of the current head.
    QString TextAuftrag() const;
    // "sort / artnr bez1 bez2" of the current position.
    QString TextPosition() const;

    // Loads the areas of BereichTyp ("DaBereicheGet"), returns to the area last chosen in
    // this area type, then loads its heads with AFinishedHandler. When exactly one area is
    // loaded for the current client, nothing is sent and its heads are loaded. A failed area
    // load still loads heads (for DabId 0).
    void LadeDaBereichAsync(TFinishedHandler AFinishedHandler);
    // Loads the positions ("DaPosGet") or sub-positions ("DaPosSubGet") of the current head,
    // returns to the row number kept in the table's Tag (see position splitting), applies
    // pfmRefresh and calls AFinishedHandler. Another kind raises before anything is sent.
    void LadeDaPosAsync(TvaqLbPosTyp APosTyp, TPosFinishedHandler AFinishedHandler);
    // Empty while the last loads of both kinds succeeded (or none failed yet); else the
    // failure text of the last failed one. A list that failed to load is empty: no scan is
    // checked against it and nothing is booked from it until a load succeeds.
    QString PositionenLadeFehler() const;
    bool PositionenGeladen() const { return PositionenLadeFehler().isEmpty(); }
    // What the log says when a position could not be saved.
    static inline const QString cFehlerSpeichern = QStringLiteral("Fehler beim speichern der Position");
    // What the user is told when the positions could not be loaded.
    static inline const QString cPositionenNichtGeladen =
        QStringLiteral("Positionen konnten nicht geladen werden: bitte den Beleg neu öffnen");
    // What the user is told when a head change finds no head read from the server.
    static inline const QString cBelegNichtGelesen =
        QStringLiteral("Der Beleg konnte nicht vom Server gelesen werden: nichts geändert");

    // fdtAelterAlsMorgen: heads dated not later than the day after now; fdtAlles: any date.
    // Reloads the heads (with AFinishedHandler) only with ALoadData.
    void SetFilterDatum(TFilterDatumTyp AFilterDatumTyp, bool ALoadData, TFinishedHandler AFinishedHandler);
    // Heads containing ASuchtext anywhere (empty: all); reloads the heads.
    void SetFilterSuchtext(const QString &ASuchtext, TFinishedHandler AFinishedHandler);

    // Edit, cancel and save the current head's third info text (dak_info3) through
    // "DaKopfUpdate". Only a successful save posts the edit; a failure leaves the head in
    // edit mode. The handler gets the success in both cases. When the outcome is unknown
    // the head is read back first ("DaKopfGet" for its dak_id): the
    // text sent counts as a success, the text before the edit as not carried out (the head
    // stays in edit), anything else as undecided: the edit ends and the head takes the text
    // read, when there is one. Without a head read from the server (memDaKopf empty) nothing
    // is sent: the error cBelegNichtGelesen, the handler gets false.
    void KopfBearbeiten();
    void KopfAbbrechen();
    void KopfSpeichern(TFinishedHandler AFinishedHandler);
    // Asks "DaKopfGetStatus" whether the current head may be closed; AFinishedHandler gets ""
    // (yes), the reason, or "code - text" when the command failed. Without a handler nothing
    // is sent.
    void KannAuftragAbschliessen(TTextHandler AFinishedHandler);
    // Closes the current head ("DaKopfUpdate" with Import and BelegArt 1 = with document
    // creation, 2 = without). The optional handler gets the success after the answer. When
    // the outcome is unknown the head is read back first: no longer among the open heads (or
    // imported) counts as a success, still open as not carried out, a failed read as undecided.
    // Without a head read from the server nothing is sent: the error cBelegNichtGelesen, the
    // handler gets false.
    void AuftragAbschliessen(bool AMitBelgErzeugen, TFinishedHandler AFinishedHandler = {});
    // For ptGfPosition whether the current position has sub-positions; false for other kinds.
    bool HasSubPos(TvaqLbPosTyp APosTyp) const;
    // Whether two info texts are the same apart from their line ends (CR LF, CR or LF).
    static bool GleicherText(const QString &A, const QString &B);

    // ---- position entry (screens pass ptGfPosition or ptGfPositionSub; another kind raises
    // "Ungültiger Positionstyp" where not said otherwise)

    // The scan entry of the screens; reports once through AFinishedHandler. Without insert
    // mode nothing is sent and the handler runs before the call returns: APosID > 0 takes
    // the current row; else the row whose artnr is AInputString, else (for a GS1 code) the
    // row whose EAN is the decoded one ("Artikel nicht in Geschäftsfall vorhanden" when none,
    // the decoder's text when the code does not decode; cPositionenNichtGeladen while the
    // list failed to load). A found row with stock booking off goes into edit. In insert mode
    // the article is looked up in the master-data model (AInputString as article number, the
    // decoded EAN or reference; in picking areas with the setting
    // "Kommissionieren"/"EinfuegeModusBedingung" of the current area) and added as a new
    // position (PositionAddNew) with ANewPosition's quantities (Menge 0: the area type's
    // default); the handler follows that save.
    void PositionLadeEingabeV10Async(const QString &AInputString, int APosID, TvaqLbPosTyp APosTyp,
                                     const TTarnAddNewPositionParams &ANewPosition, TEingabeV10Handler AFinishedHandler);
    // Synchronous scan entry that also books the scan: finds the row (AFilter empty: the
    // current row; else by artnr, then by a decoded EAN unless APosID > 0), then by its scan
    // kind ktyp: 1 adds the code's weight (and best-before date, where one is required) and
    // saves, or hands the row to manual input; 2 books the ordered quantity once and saves.
    // Manual input leaves the row in edit.
    TPositionEingabeResult PositionLadeEingabe(const QString &AFilter, int APosID, TvaqLbPosTyp APosTyp);
    // Batch entry over the visible rows of the kind's table: memAllesGeliefert sets every
    // entered quantity to the ordered one, memAllesAuf0 to 0. The rows are saved together
    // afterwards (busy until then); a failure is logged, rolls every row back and reloads the
    // kind's rows. A pending edit of the table is cancelled first. Returns (Finished, no
    // Error) at once.
    TPositionEingabeResult PositionLadeEingabeMulti(TvaqLbPosTyp APosTyp, TMultiEingabeModus AMultiEingabeModus);
    // Posts the pending edit of memDaPos / memDaPosSub, which saves the row; APosErledigt
    // makes it "J" whatever its quantities (split and unsaved rows excepted). The handler
    // gets the save's success, once; false at once when no edit is pending.
    void PositionSpeichern(bool APosErledigt, TFinishedHandler AFinishedHandler);
    void SubPositionSpeichern(bool APosErledigt, TFinishedHandler AFinishedHandler);
    // Cancel the pending edit of memDaPos / memDaPosSub.
    void PositionAbbrechen();
    void SubPositionAbbrechen();
    // Cancels the pending edit of memDaPosSub when the table is in edit mode.
    void SubPositionEingabeClear();
    // Appends a position to the current head (ktyp 1, sort 99998, code "N") and saves it
    // ("DaPosInsert"); its id and GUID come from the answer. The handler gets the success.
    // Only onto the positions read from the server for the current head (they decide an
    // unknown outcome): else nothing is sent, the error cPositionenNichtGeladen, handler false.
    void PositionAddNew(const QString &AArtNr, const QString &AEan, const QString &ABez1, const QString &ABez2,
                        const QString &AEinheit, double AMenge, double AMengeKS, double AGewicht, double AGewichtKS,
                        TFinishedHandler AFinishedHandler);
    // Splits the current position: a copy with spid = its id, sort + 1 and the code "C",
    // saved as a new position with its own id and GUID; the next position load returns to
    // the row number. Sub-positions cannot be split (no insert command): only a log warning.
    void PositionSplitten(TvaqLbPosTyp APosTyp);
    // Sets the entered quantity of the current row and saves it; the handler (if given) gets
    // the success and whether the row's code is "J". Other kinds: nothing.
    void PositionUpdateMengeKs(TvaqLbPosTyp APosTyp, double AMengeKS, bool APosErledigt,
                               TMengeKsHandler AFinishedHandler);

    // Stock and document agree before anything is booked: AMengeGesamt is what the server has
    // booked (reserved or received) for exactly the row AGuid of the kind, as a booking-out
    // or booking-in list load reports it. When the row's picked quantity differs from it
    // (rounded to the quantity decimals), the kind's rows are read again, then the list is
    // loaded again (ANeuLaden), so that no total older than the row read is written: the row,
    // unless it agrees with that second total, is saved with it (with every field as read;
    // completion code from the quantities) and the user is told (a lasting info with document,
    // position, the quantity read and the new one). A position with sub-positions (its list
    // holds none of theirs) and a row without stock booking are left as they are. The handler
    // gets the outcome once: not successful when the rows could not be read, the row is gone,
    // the second load brought no total, or the save was refused or undecided (the edit is then
    // cancelled); nothing may be booked then.
    void PositionMengeAbgleichen(TvaqLbPosTyp APosTyp, const QString &AGuid, double AMengeGesamt,
                                 TMengeGesamtLaden ANeuLaden, TAbgleichHandler AFinishedHandler);

    // The completion-code tolerances in percent, read at creation.
    int FertigProzUeberbucht() const { return FiFertigProzUeberbucht; }
    int FertigProzUnterbucht() const { return FiFertigProzUnterbucht; }
    TXMLDaPosDeltaHandler *DeltaHandlerDaPos() const { return FDeltaHandlerDaPos.get(); }
    TXMLDaPosDeltaHandler *DeltaHandlerDaPosSub() const { return FDeltaHandlerDaPosSub.get(); }
    // Area id last chosen per area type (-1: none).
    const QHash<int, int> &LastBereiche() const { return FoLastBereiche; }
    // Where "now" comes from (default: the local clock).
    void SetClock(TClock AClock) { FClock = std::move(AClock); }

private:
    // What a save keeps of its row from the post to the answer: a completed row may leave
    // the filtered view at once, and the cursor with it.
    struct TPosSaveRow
    {
        QString Guid;
        int RecNo = 0;
        bool Insert = false;
        double MengeKs = 0;
        QString Fertig;
        // What else tells the row as sent from the row before, and a new row from the others.
        double GewichtKs = 0;
        int AnzScann = 0;
        QString ArtNr;
        int Sort = 0;
        int SpId = 0;
        double Menge = 0;
        int DakId = 0;
        // The row's values when its edit began (what the server held).
        TPosWerte Vorher;
        // Document and position as the user knows them, for a report after the view was left.
        QString Beleg;
        QString Position;
        // The edit or insert of the row opened a transaction level that is still open.
        bool EditLevel = false;

        TPosWerte Werte() const { return TPosWerte{MengeKs, GewichtKs, Fertig, AnzScann}; }
        TPosZeile Zeile() const { return TPosZeile{Guid, ArtNr, Sort, SpId, Menge, Werte()}; }
    };

    void DefineTables();
    void DefineEingabeEvents();
    void LadeDaKopfAsync(TFinishedHandler AFinishedHandler);
    void memDaBereichAfterScroll();
    // One step of a completion or table event: what it throws is logged as an error.
    bool Guarded(const QString &ATitle, const std::function<void()> &AStep);

    // position entry (TvaqTarnModelBelegeEingabe.cpp, TvaqTarnModelBelegeScan.cpp)
    static int PosIndex(TvaqLbPosTyp APosTyp);
    static QString GuidField(TvaqLbPosTyp APosTyp);
    TXMLDaPosDeltaHandler *DeltaHandler(TvaqLbPosTyp APosTyp) const;
    void RaisePosPostResult(TPosPostResultTyp AResult);
    void PosBeforeInsert(TvaqLbPosTyp APosTyp);
    void PosBeforeEdit(TvaqLbPosTyp APosTyp);
    void PosAfterEdit();
    void PosBeforePost(TvaqLbPosTyp APosTyp);
    void PosAfterPost(TvaqLbPosTyp APosTyp);
    void PosAfterCancel(TvaqLbPosTyp APosTyp);
    void DaPosResolveFinished(const TvaqAppServerCmdResult &AResult, TvaqResolveMode AMode);
    void DaPosSubResolveFinished(const TvaqAppServerCmdResult &AResult, TvaqResolveMode AMode);
    void PosResolveFinished(TvaqLbPosTyp APosTyp, const TvaqAppServerCmdResult &AResult, TvaqResolveMode AMode);
    // Writes id, GUID and stock flag of a new row from the insert answer.
    void PosNeuUebernehmen(TvaqLbPosTyp APosTyp, const TvaqAppServerCmdResult &AResult);
    // Back on the row of a failed save; false when it is no longer visible.
    bool PosZurueck(TvaqLbPosTyp APosTyp, const TPosSaveRow &ARow);
    // A save answered: the head's code, the log, then the busy end, OnPosPostResult and the
    // save's handler.
    // AMelden: the save's own success text (not after a read-back, which told the user).
    void PosGespeichert(TvaqLbPosTyp APosTyp, const TPosSaveRow &ARow, const std::optional<QString> &AKopfFertig,
                        bool AMelden);
    void PosSpeichernBeendet(TPosPostResultTyp AResult, bool ASuccess);
    // Unknown outcome of a save: the kind's rows (and for a saved position the head's code)
    // read back decide whether it was saved.
    void PosZuruecklesen(TvaqLbPosTyp APosTyp, const TvaqAppServerCmdResult &AResult, TvaqResolveMode AMode);
    // What the rows read back say of the save: for a changed row its values before and as
    // sent, for a new row whether exactly one row beyond AVorher is the one sent (its GUID
    // goes to AGuid).
    TNachgelesen PosNachgelesen(TvaqLbPosTyp APosTyp, const TPosSaveRow &ARow, bool ANeu,
                                const std::optional<QStringList> &AVorher, QString *AGuid);
    // The GUIDs, and the rows, of the kind, hidden ones included.
    QStringList PosGuids(TvaqLbPosTyp APosTyp);
    // Whether the rows of APosTyp are those the server listed for the current head.
    bool PosGelesenFuerKopf(TvaqLbPosTyp APosTyp) const;
    QList<TPosZeile> PosZeilen(TvaqLbPosTyp APosTyp);
    // The values of the current row of the kind.
    TPosWerte PosWerteAktuell(TvaqLbPosTyp APosTyp) const;
    // Document, position and quantity of a refused save, before the server's text.
    static QString PosFehlerText(const TPosSaveRow &ARow, int ANachkomma, const QString &AFehler);
    // An empty table of the heads' fields, owned by the model, and the read of one head.
    Table *KopfTabelle();
    TvaqAppServerCmdParams KopfGetParams(int ADakId, int ADabId) const;
    // Reads the head ADakId of area ADabId ("DaKopfGet") into a table of its own, without a
    // report of its own; the handler gets it (empty when the head is gone), or nullptr when
    // the read failed.
    void KopfLesen(int ADakId, int ADabId, std::function<void(Table *AKopf)> AFinishedHandler);
    // The read-back of a head change of unknown outcome: AEntscheiden gets the head read
    // (empty when it is not listed) and decides; AFertig gets the outcome and the head's
    // dak_info3 read (none when unreadable or not listed).
    void KopfNachlesen(const TvaqAppServerCmdResult &AResult, int ADakId, int ADabId, const QString &ABeleg,
                       std::function<TNachgelesen(Table &AKopf)> AEntscheiden,
                       std::function<void(TNachgelesen, std::optional<QString>)> AFertig);
    // Sets the comparison of ANachlesen from one decision made when the rows are read.
    static void Entscheiden(TNachlesen &ANachlesen, std::function<TNachgelesen()> AEntscheiden);
    // The position load; ANachlesen: a read-back, whose failure is not reported on its own.
    void LadeDaPos(TvaqLbPosTyp APosTyp, TPosFinishedHandler AFinishedHandler, bool ANachlesen);
    void Speichern(TvaqLbPosTyp APosTyp, bool APosErledigt, TFinishedHandler AFinishedHandler);
    // The row AGuid of the kind made current; a row the completed-rows filter hides is found
    // with the filter lifted (AGefiltert: it was on, the caller restores it).
    bool PosFinden(TvaqLbPosTyp APosTyp, const QString &AGuid, bool &AGefiltert);
    // The last step of PositionMengeAbgleichen, on the rows read again and the total loaded after them.
    void PositionMengeAbgleichenGelesen(TvaqLbPosTyp APosTyp, const QString &AGuid, double AMengeGesamt,
                                        const TAbgleichHandler &AFinishedHandler);
    // Takes the handler of the save in progress and clears it with the flag, then calls it.
    void SpeichernBeendet(bool ASuccess);
    void ResolveDaPosPause(TvaqLbPosTyp APosTyp);
    void ResolveDaPosResume(TvaqLbPosTyp APosTyp);
    void EingabeV10Neu(const QString &AInputString, TvaqLbPosTyp APosTyp, const TTarnAddNewPositionParams &ANewPosition,
                       TEingabeV10Handler AFinishedHandler);

    TvaqDaBereichTyp FBereichTyp = TvaqDaBereichTyp::dbtUnknown;
    QHash<int, int> FoLastBereiche;
    // The client the areas were loaded for; the one-area shortcut holds only for it.
    QString FBereicheMandant;
    std::unique_ptr<TXMLDaPosDeltaHandler> FDeltaHandlerDaPos;
    std::unique_ptr<TXMLDaPosDeltaHandler> FDeltaHandlerDaPosSub;
    int FiFertigProzUeberbucht = 0;
    int FiFertigProzUnterbucht = 0;
    TFilterRecord FFilterRec;
    TPosFilterMode FPosFilter = TPosFilterMode::pfmEnable;
    int FPosFilterCount = 0;
    int FPosSubFilterCount = 0;
    // While set, position saves are held back (batch entry, answer written back); cleared by
    // every position load.
    bool FResolveDaPosPause = false;
    // The APosErledigt flag and the handler of the save in progress.
    bool FPositionTempFertigStatus = false;
    TFinishedHandler FPositionSpeichernFinishedHandler;
    // Per position kind (positions, sub-positions): the row of the save in progress.
    std::array<TPosSaveRow, 2> FPosSave;
    // Per position kind: the failure text of the last load, empty after a good one.
    std::array<QString, 2> FLadeFehler;
    // Per position kind: the last load succeeded, so its rows are what the server listed.
    std::array<bool, 2> FPosGelesen{false, false};
    // Per position kind: the head (dak_id) whose rows the last load read.
    std::array<int, 2> FPosGelesenDakId{0, 0};
    // dak_info3 of the head when its edit began.
    QString FKopfInfo3Vorher;
    TPosPostResult FOnPosPostResult;
    TModelAsyncFinishedEvent FOnLadeDaKopfAsyncStart;
    TModelAsyncFinishedEvent FOnLadeDaKopfAsyncFinished;
    TClock FClock;
};
