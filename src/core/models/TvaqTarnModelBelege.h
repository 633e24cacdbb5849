#pragma once

#include "TBaseModel.h"

#include "delta/TvaqXmlDeltaHandlerBase.h"
#include "table/Table.h"
#include "types/vaqGefallConstTypes.h"
#include "types/vaqLagerConstTypes.h"
#include "util/TDateTime.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>

// What the input controls of the positions view do after a step of position entry.
enum class TPosPostResultTyp { pprDisable, pprDisableAndReset, pprEnable };
// The completed-rows filter of the position tables. pfmRefresh applies the stored mode again;
// pfmWaseEnabled marks a filter lifted while the positions view is away.
enum class TPosFilterMode { pfmEnable, pfmDisable, pfmRefresh, pfmWaseEnabled };
// Batch entry over all rows of a position table.
enum class TMultiEingabeModus { memUnknown, memAllesGeliefert, memAllesAuf0 };
// Date condition of the head filter: none, or heads dated not later than tomorrow.
enum class TFilterDatumTyp { fdtAlles, fdtAelterAlsMorgen };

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
//     model->SetBereichTyp(TvaqDaBereichTyp::dbtKommissionieren);
//     model->LadeDaBereichAsync([](bool ok) { ... });           // areas, then heads
//     model->LadeDaPosAsync(TvaqLbPosTyp::ptGfPosition, [](TvaqLbPosTyp, bool ok) { ... });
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

    using TPosPostResult = std::function<void(TPosPostResultTyp APosPostResult)>;
    using TFinishedHandler = std::function<void(bool ASuccess)>;
    using TPosFinishedHandler = std::function<void(TvaqLbPosTyp APosTyp, bool ASuccess)>;
    using TTextHandler = std::function<void(const QString &AText)>;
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

    // fdtAelterAlsMorgen: heads dated not later than the day after now; fdtAlles: any date.
    // Reloads the heads (with AFinishedHandler) only with ALoadData.
    void SetFilterDatum(TFilterDatumTyp AFilterDatumTyp, bool ALoadData, TFinishedHandler AFinishedHandler);
    // Heads containing ASuchtext anywhere (empty: all); reloads the heads.
    void SetFilterSuchtext(const QString &ASuchtext, TFinishedHandler AFinishedHandler);

    // Edit, cancel and save the current head's third info text (dak_info3) through
    // "DaKopfUpdate". Only a successful save posts the edit; a failure leaves the head in
    // edit mode. The handler gets the success in both cases.
    void KopfBearbeiten();
    void KopfAbbrechen();
    void KopfSpeichern(TFinishedHandler AFinishedHandler);
    // Asks "DaKopfGetStatus" whether the current head may be closed; AFinishedHandler gets ""
    // (yes), the reason, or "code - text" when the command failed. Without a handler nothing
    // is sent.
    void KannAuftragAbschliessen(TTextHandler AFinishedHandler);
    // Closes the current head ("DaKopfUpdate" with Import and BelegArt 1 = with document
    // creation, 2 = without). The optional handler gets the success after the answer.
    void AuftragAbschliessen(bool AMitBelgErzeugen, TFinishedHandler AFinishedHandler = {});
    // For ptGfPosition whether the current position has sub-positions; false for other kinds.
    bool HasSubPos(TvaqLbPosTyp APosTyp) const;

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
    void DefineTables();
    void LadeDaKopfAsync(TFinishedHandler AFinishedHandler);
    void memDaBereichAfterScroll();
    // One step of a completion or table event: what it throws is logged as an error.
    void Guarded(const QString &ATitle, const std::function<void()> &AStep);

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
    // While set, position saves are held back (position entry); cleared by every position load.
    bool FResolveDaPosPause = false;
    TPosPostResult FOnPosPostResult;
    TModelAsyncFinishedEvent FOnLadeDaKopfAsyncStart;
    TModelAsyncFinishedEvent FOnLadeDaKopfAsyncFinished;
    TClock FClock;
};
