/*
 * Loads areas, document heads and positions one after the other through asynchronous server
 * commands into in-memory tables, and sends changes of a head. The current area row and the stored
 * filter select the heads, and the current head row selects the positions, so each load depends on
 * where the table before it stands. When the outcome of a head change is unknown, the head is read
 * again into a table of its own and compared, and that comparison gives the result reported.
 * Answers arrive after the calling method has returned, so values that must belong to the request
 * are copied before it is sent.
 */
#include "TvaqTarnModelBelege.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TarnConstTypes.h"
#include "core/base/TarnGuard.h"
#include "core/base/TarnMainThread.h"
#include "core/base/TarnUnknownOutcome.h"
#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/base/TvaqTarnUserInfo.h"

#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"
#include "util/TvaqStringFunctions.h"
#include "util/TvaqTypUmwandlungFunction.h"

#include <QPointer>
#include <QScopeGuard>

namespace {

using Result = TvaqAppServerFunctions::TvaqAppServerCmdResult;

const QString cAnd = QStringLiteral(" AND ");

// Neither handler gets a delete command name, and the sub positions get no insert name either:
// they are only given a command for modified rows.
void setupDeltaHandler(TXMLDaPosDeltaHandler &AHandler, const QString &AInsert, const QString &AModify,
                       TGetDefaultCmdParamsCallBack ACallBack, Table *ADataSet)
{
    AHandler.SetXmlCmdNameInsert(AInsert);
    AHandler.SetXmlCmdNameDelete(QString());
    AHandler.SetXmlCmdNameModify(AModify);
    AHandler.SetPostOnlyChangedValue(false);
    AHandler.SetGetDefaultCmdParamsCallBack(std::move(ACallBack));
    AHandler.SetDataSet(ADataSet);
}

} // namespace

// Assigning a fresh record also resets fields added later, without a change here.
void TvaqTarnModelBelege::TFilterRecord::Init()
{
    *this = TFilterRecord();
}

// The tables must be defined before anything else here uses them. SetFilterDatum takes the current
// time from FClock, which starts as the system clock.
TvaqTarnModelBelege::TvaqTarnModelBelege(QObject *AOwner, TvaqTarnAppl *AvaqTarnAppl)
    : TBaseModel(AOwner, AvaqTarnAppl)
    , memDaBereich(NewTable("memDaBereich"))
    , memDaKopf(NewTable("memDaKopf"))
    , memDaPos(NewTable("memDaPos"))
    , memDaPosSub(NewTable("memDaPosSub"))
    , FClock([] { return QDateTime::currentDateTime(); })
{
    DefineTables();
    DefineEingabeEvents();
    // What the server held: a text save of unknown outcome that reads so was not carried out.
    memDaKopf->events().beforeEdit = [this](Table &ATable) {
        FKopfInfo3Vorher = ATable.field(QStringLiteral("dak_info3"))->asString();
    };
    // The callback holds the bare model pointer; the delta handlers that keep it are owned by the
    // model.
    const auto callBack = [this](TvaqAppServerCmdParams &AParams) { GetDefaultCmdParams(AParams); };
    FDeltaHandlerDaPos = std::make_unique<TXMLDaPosDeltaHandler>();
    setupDeltaHandler(*FDeltaHandlerDaPos, QStringLiteral("DaPosInsert"), QStringLiteral("DaPosUpdate"), callBack,
                      memDaPos);
    FDeltaHandlerDaPosSub = std::make_unique<TXMLDaPosDeltaHandler>();
    setupDeltaHandler(*FDeltaHandlerDaPosSub, QString(), QStringLiteral("DaPosSubUpdate"), callBack, memDaPosSub);

    TvaqXmlSettings *settings = AppServerCore()->Settings();
    FiFertigProzUeberbucht = settings->ReadInteger(QStringLiteral("Kommissionieren"), QStringLiteral("FertigProzUeberbucht"));
    FiFertigProzUnterbucht = settings->ReadInteger(QStringLiteral("Kommissionieren"), QStringLiteral("FertigProzUnterbucht"));
    FFilterRec.Init();
}

TvaqTarnModelBelege::~TvaqTarnModelBelege() = default;

// Puts the class name before ATitle and sends the text the guard reports to the error log. The
// load callbacks wrap their table work in it but call the caller's finished handler outside it.
bool TvaqTarnModelBelege::Guarded(const QString &ATitle, const std::function<void()> &AStep)
{
    return vaqTarnGuard(QStringLiteral("TvaqTarnModelBelege.") + ATitle, AStep,
                        [this](const QString &AText) { LogCore()->LogFehler(AText, QString()); });
}

// ---------------------------------------------------------------- kinds and texts

QString TvaqTarnModelBelege::PosPrefix(TvaqLbPosTyp APosTyp)
{
    switch (APosTyp) {
    case TvaqLbPosTyp::ptGfPosition:
        return QStringLiteral("dap_");
    case TvaqLbPosTyp::ptGfPositionSub:
        return QStringLiteral("das_");
    default:
        // PosTable relies on this throw to refuse types that have no table.
        throw TTarnException(QStringLiteral("Ungültiger Positionstyp"));
    }
}

Table *TvaqTarnModelBelege::PosTable(TvaqLbPosTyp APosTyp) const
{
    // Called only for its exception; without it an unsupported type would fall through to
    // memDaPosSub in the next line.
    PosPrefix(APosTyp);
    return APosTyp == TvaqLbPosTyp::ptGfPosition ? memDaPos : memDaPosSub;
}

QString TvaqTarnModelBelege::TextBereich() const
{
    // The area is named only when there are at least two; with none or one the text is empty.
    if (memDaBereich->recordCount() < 2)
        return QString();
    return memDaBereich->field(QStringLiteral("dab_bez"))->asString();
}

QString TvaqTarnModelBelege::TextAuftrag() const
{
    // The blank stays even when number or name is empty, which is why KopfNachlesen trims the
    // text.
    return memDaKopf->field(QStringLiteral("dak_gfnr"))->asString() + u' '
        + memDaKopf->field(QStringLiteral("dak_bez1"))->asString();
}

QString TvaqTarnModelBelege::TextPosition() const
{
    const auto text = [this](const char *AName) { return memDaPos->field(QString::fromLatin1(AName))->asString(); };
    // The four texts go into one arg call, which replaces all markers in a single pass. With
    // chained calls, a "%2" inside an article text would itself be replaced.
    return QStringLiteral("%1 / %2 %3 %4").arg(text("dap_sort"), text("dap_artnr"), text("dap_bez1"), text("dap_bez2"));
}

bool TvaqTarnModelBelege::HasSubPos(TvaqLbPosTyp APosTyp) const
{
    // Sub positions answer false without a look at the current row of memDaPos.
    return APosTyp == TvaqLbPosTyp::ptGfPosition && memDaPos->field(QStringLiteral("HasSubPos"))->asBoolean();
}

// ---------------------------------------------------------------- areas and heads

void TvaqTarnModelBelege::LadeDaBereichAsync(TFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    const QString mandant = FvaqTarnAppl->UserInfo()->UserInfoRec().Mandant;
    // The areas are kept only when exactly one is listed and the client is still the one they were
    // loaded for. With none, with several or after a change of client they are fetched again.
    if (memDaBereich->recordCount() == 1 && mandant == FBereicheMandant) {
        // Moving to the first row with events on would run afterScroll and load the heads a second
        // time, beside the load at the end of this method. The scope guard turns the events on
        // again when the block is left, also by an exception.
        memDaBereich->disableEvents();
        const auto enable = qScopeGuard([this] { memDaBereich->enableEvents(); });
        memDaBereich->first();
    } else {
        LogCore()->LogInfo(QStringLiteral("Lade Bereiche"), QString());
        // An empty table reads dab_typ 0 and keeps -1 there.
        FoLastBereiche.insert(memDaBereich->field(QStringLiteral("dab_typ"))->asInteger(),
                              memDaBereich->isEmpty() ? -1 : memDaBereich->field(QStringLiteral("dab_id"))->asInteger());
        auto params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DaBereicheGet"), ceChangesNothing);
        params.ParamList.Add(QStringLiteral("BereichTyp"), int(FBereichTyp));
        FBereicheMandant = mandant;
        AppServerCore()->CMDToDataSetAsync(
            params, memDaBereich,
            [this, self = QPointer<TvaqTarnModelBelege>(this), handler = std::move(AFinishedHandler)](const Result &AResult) {
                // With the model gone no member may be touched, and the finished handler is not
                // called.
                if (!self)
                    return;
                Guarded(QStringLiteral("LadeDaBereichAsync"), [&] {
                    if (AResult.FSuccess)
                        LogCore()->LogInfo(QString(), QString());
                    memDaBereich->disableEvents();
                    const auto enable = qScopeGuard([this] { memDaBereich->enableEvents(); });
                    // Finds the area last current for the type now loaded, as noted before the
                    // request. If type 2 was left on dab_id 7, the row with 7 is located again; a
                    // type not noted yet, or noted from an empty table, gives -1 and the first
                    // row.
                    const int dabId =
                        FoLastBereiche.value(memDaBereich->field(QStringLiteral("dab_typ"))->asInteger(), -1);
                    if (dabId == -1)
                        memDaBereich->first();
                    else
                        memDaBereich->locate(QStringLiteral("dab_id"), dabId);
                });
                // Set only after the row has been placed, so the first load of areas starts no
                // extra load of heads; from here on every change of the area row loads them. The
                // call that follows runs whether or not the areas could be read, so the handler is
                // told the success of the head load.
                memDaBereich->events().afterScroll = [this](Table &) { memDaBereichAfterScroll(); };
                LadeDaKopfAsync(handler);
            });
        return;
    }
    LadeDaKopfAsync(std::move(AFinishedHandler));
}

void TvaqTarnModelBelege::memDaBereichAfterScroll()
{
    // No handler is passed: after a change of row, only the start and finished listeners of the
    // head load are told.
    Guarded(QStringLiteral("memDaBereichAfterScroll"), [this] { LadeDaKopfAsync(nullptr); });
}

void TvaqTarnModelBelege::LadeDaKopfAsync(TFinishedHandler AFinishedHandler)
{
    LogCore()->LogInfo(QStringLiteral("Lade Belege"), QString());
    if (FOnLadeDaKopfAsyncStart)
        Guarded(QStringLiteral("OnLadeDaKopfAsyncStart"), [this] { FOnLadeDaKopfAsyncStart(false); });
    // The row number is kept in the table's tag because the load replaces the rows before the
    // callback runs.
    memDaKopf->setTag(memDaKopf->recNo());
    auto params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DaKopfGet"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("DabId"), memDaBereich->field(QStringLiteral("dab_id"))->asInteger());
    // An empty restriction, from a filter with neither date nor text, leaves the area as the only
    // condition.
    params.ParamList.Add(QStringLiteral("Restriction"), MakeRestriction(FFilterRec), TvaqCmdParam::ftString);
    AppServerCore()->CMDToDataSetAsync(
        params, memDaKopf,
        [this, self = QPointer<TvaqTarnModelBelege>(this), handler = std::move(AFinishedHandler)](const Result &AResult) {
            if (!self)
                return;
            const bool success = AResult.FSuccess;
            Guarded(QStringLiteral("LadeDaKopfAsync"), [&] {
                if (success)
                    LogCore()->LogInfo(QString(), QString());
                else
                    memDaKopf->setTag(-1);
                // Back to the row number the head had; the first row when it is gone.
                const int tag = memDaKopf->tag();
                // With row 5 kept, a reload of 8 rows returns to row 5, while one of 3 rows goes
                // to the first. A failed load set the tag to -1 above and also ends on the first
                // row. The number counts, not the dak_id, so row 5 may now be another head.
                if (tag < 0 || tag == memDaKopf->recNo() || tag > memDaKopf->recordCount()) {
                    memDaKopf->first();
                } else {
                    memDaKopf->setRecNo(tag);
                    memDaKopf->setTag(-1);
                }
            });
            // The listener is told before the caller's handler, and both also hear of a failed
            // load.
            if (FOnLadeDaKopfAsyncFinished)
                Guarded(QStringLiteral("OnLadeDaKopfAsyncFinished"), [&] { FOnLadeDaKopfAsyncFinished(success); });
            if (handler)
                handler(success);
        });
}

// Builds the condition for DaKopfGet from the parts of the filter that are set, joined by cAnd. A
// date of 0 and an empty text add nothing.
QString TvaqTarnModelBelege::MakeRestriction(const TFilterRecord &AFilter)
{
    QString restriction;
    if (AFilter.DatumFilter > 0)
        restriction = TvaqStringFunctions::AddToString(
            restriction,
            QStringLiteral("dak_datum <= ") + TvaqTypUmwandlungFunction::DateToStrYYYY_MM_DD_Quoted(AFilter.DatumFilter),
            cAnd);
    if (!AFilter.VollTextFilter.isEmpty()) {
        // Quotes are doubled so that they stay inside the literal rather than end it: the text
        // d'or becomes '*d''or*'.
        QString pattern = u'*' + AFilter.VollTextFilter + u'*';
        pattern.replace(u'\'', QStringLiteral("''"));
        restriction = TvaqStringFunctions::AddToString(
            restriction, QStringLiteral("CONTAINS(dakopf.*, '") + pattern + QStringLiteral("')"), cAnd);
    }
    return restriction;
}

void TvaqTarnModelBelege::SetFilterDatum(TFilterDatumTyp AFilterDatumTyp, bool ALoadData,
                                         TFinishedHandler AFinishedHandler)
{
    // MakeRestriction compares with <=, so heads dated on the limit itself are still listed. The
    // value 0 turns the date condition off.
    FFilterRec.DatumFilter =
        AFilterDatumTyp == TFilterDatumTyp::fdtAelterAlsMorgen ? DateTimeValue::fromQDateTime(FClock()) + 1 : 0;
    // Without ALoadData the filter takes effect at the next load of heads, and AFinishedHandler is
    // not called.
    if (ALoadData)
        LadeDaKopfAsync(std::move(AFinishedHandler));
}

void TvaqTarnModelBelege::SetFilterSuchtext(const QString &ASuchtext, TFinishedHandler AFinishedHandler)
{
    // An empty search text removes the text condition; the date filter stays as it was.
    FFilterRec.VollTextFilter = ASuchtext;
    LadeDaKopfAsync(std::move(AFinishedHandler));
}

// ---------------------------------------------------------------- positions

void TvaqTarnModelBelege::LadeDaPosAsync(TvaqLbPosTyp APosTyp, TPosFinishedHandler AFinishedHandler)
{
    LadeDaPos(APosTyp, std::move(AFinishedHandler), false);
}

// Loads the positions or sub positions of the current head. ANachlesen selects the server call for
// read-backs and makes sure the handler is answered even when the model is gone; all else is the
// same for both kinds of load.
void TvaqTarnModelBelege::LadeDaPos(TvaqLbPosTyp APosTyp, TPosFinishedHandler AFinishedHandler, bool ANachlesen)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    // Throws for an unsupported type before anything is sent or changed.
    Table *table = PosTable(APosTyp);
    FResolveDaPosPause = false;
    LogCore()->LogInfo(QStringLiteral("Lade Positionen..."), QString());
    auto params = AppServerCore()->MakeDefaultCmdParams(
        APosTyp == TvaqLbPosTyp::ptGfPosition ? QStringLiteral("DaPosGet") : QStringLiteral("DaPosSubGet"),
        ceChangesNothing);
    // Copied now, because another head may be current when the answer arrives. The callback stores
    // it beside the success flag, so that the flag can be matched to its head.
    const int dakId = memDaKopf->field(QStringLiteral("dak_id"))->asInteger();
    params.ParamList.Add(QStringLiteral("DakId"), QString::number(dakId), TvaqCmdParam::ftString);
    auto fertig = [this, self = QPointer<TvaqTarnModelBelege>(this), table, APosTyp, dakId,
                   ANachlesen, handler = std::move(AFinishedHandler)](const Result &AResult) {
            if (!self) {
                // A read-back is answered also when the model is gone: it ends its busy phase.
                if (ANachlesen && handler)
                    handler(APosTyp, false);
                return;
            }
            // The load ended every transaction level of the table.
            FPosSave[size_t(PosIndex(APosTyp))].EditLevel = false;
            // These notes are kept separately for each position type and are written after a
            // failed load too; a successful load clears the error text of its type.
            FPosGelesen[size_t(PosIndex(APosTyp))] = AResult.FSuccess;
            FPosGelesenDakId[size_t(PosIndex(APosTyp))] = dakId;
            FLadeFehler[size_t(PosIndex(APosTyp))] =
                AResult.FSuccess ? QString() : FehlerText(AResult);
            Guarded(QStringLiteral("LadeDaPosAsync"), [&] {
                if (AResult.FSuccess) {
                    table->checkPoint();
                    LogCore()->LogInfo(QStringLiteral("Positionen geladen"), QString());
                }
                // A split keeps the row number here, so that the reload returns to it.
                const int tag = table->tag();
                // A negative tag means that no row was asked for. With tag 4 and 6 rows the table
                // goes to row 4, and the tag is set back to -1 so that the next ordinary load does
                // not jump there again.
                if (tag >= 0 && tag != table->recNo() && tag <= table->recordCount()) {
                    table->setRecNo(tag);
                    table->setTag(-1);
                }
            });
            // The rows have changed, so the stored filter mode is applied again and the numbers of
            // hidden rows are counted anew.
            Guarded(QStringLiteral("LadeDaPosAsync"), [this] { SetPosFilter(TPosFilterMode::pfmRefresh); });
            if (handler)
                handler(APosTyp, AResult.FSuccess);
        };
    if (ANachlesen)
        AppServerCore()->CMDToDataSetAsyncNachlesen(params, table, std::move(fertig));
    else
        AppServerCore()->CMDToDataSetAsync(params, table, std::move(fertig));
}

QString TvaqTarnModelBelege::PositionenLadeFehler() const
{
    // The error at index 0 takes precedence when both loads failed; the text is empty when neither
    // left one.
    return FLadeFehler[0].isEmpty() ? FLadeFehler[1] : FLadeFehler[0];
}

bool TvaqTarnModelBelege::PosFilterAktiv(TPosFilterMode AMode, TPosFilterMode AStored)
{
    // A refresh follows the stored mode; the other two modes speak for themselves.
    return AMode == TPosFilterMode::pfmEnable
        || (AMode == TPosFilterMode::pfmRefresh && AStored == TPosFilterMode::pfmEnable);
}

// Shows or hides the finished rows of both position tables together and counts the hidden ones.
void TvaqTarnModelBelege::SetPosFilter(TPosFilterMode AMode)
{
    // Read before the filter is touched, since switching it may move the current row; the
    // unfiltered branch uses it to return to the same position.
    const QVariant dapId = memDaPos->field(QStringLiteral("dap_id"))->value();
    // Both filters must be off while counting, otherwise rows already hidden would be left out.
    // With 10 rows of which 4 are finished, posCount is 10, the filtered count is 6 and
    // FPosFilterCount becomes 4.
    memDaPos->setFiltered(false);
    memDaPosSub->setFiltered(false);
    const int posCount = memDaPos->recordCount();
    const int subCount = memDaPosSub->recordCount();
    if (PosFilterAktiv(AMode, FPosFilter)) {
        memDaPos->setFilterText(QStringLiteral("dap_fertig <> 'J' "));
        memDaPosSub->setFilterText(QStringLiteral("das_fertig <> 'J' "));
        memDaPos->setFiltered(true);
        memDaPosSub->setFiltered(true);
        FPosFilterCount = posCount - memDaPos->recordCount();
        FPosSubFilterCount = subCount - memDaPosSub->recordCount();
    } else {
        FPosFilterCount = 0;
        FPosSubFilterCount = 0;
        memDaPos->locate(QStringLiteral("dap_id"), dapId);
    }
    // A refresh is not stored: it would overwrite the mode it stands for, and the next refresh
    // would then show all rows.
    if (AMode != TPosFilterMode::pfmRefresh)
        FPosFilter = AMode;
}

// ---------------------------------------------------------------- head changes

void TvaqTarnModelBelege::KopfBearbeiten()
{
    // Starting the edit runs the beforeEdit handler set in the constructor, which keeps the text
    // KopfSpeichern later compares with.
    memDaKopf->edit();
}

void TvaqTarnModelBelege::KopfAbbrechen()
{
    memDaKopf->cancel();
}

// Sends the head's text while the row is still in edit and posts the row only once the server is
// known to have stored it. After a definite failure the edit therefore stays open with the text
// entered.
void TvaqTarnModelBelege::KopfSpeichern(TFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    // The text before the change is only known from a head the server listed.
    if (memDaKopf->isEmpty()) {
        LogCore()->LogFehler(cBelegNichtGelesen, QString());
        if (AFinishedHandler)
            AFinishedHandler(false);
        return;
    }
    // Ids and texts are copied before sending, because the current row may be another one when the
    // answer or the read-back arrives.
    const int dakId = memDaKopf->field(QStringLiteral("dak_id"))->asInteger();
    const int dabId = memDaKopf->field(QStringLiteral("dak_dabid"))->asInteger();
    const QString info3 = memDaKopf->field(QStringLiteral("dak_info3"))->asString();
    // The text kept at the start of an edit belongs to this row only while the edit is open.
    // Outside an edit nothing was entered, so the text before and the text sent are the same.
    const QString vorher = memDaKopf->isEditing() ? FKopfInfo3Vorher : info3;
    const QString beleg = TextAuftrag();
    // Unlike the reads, this command is not marked ceChangesNothing, because it writes.
    auto params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DaKopfUpdate"));
    params.ParamList.Add(QStringLiteral("DakId"), dakId);
    params.ParamList.Add(QStringLiteral("dak_info3"), info3, TvaqCmdParam::ftString);
    // Both ways to a result, the direct answer and the read-back, end here, so the handler is told
    // after the row has been posted.
    const auto beendet = [this, handler = std::move(AFinishedHandler)](bool ASuccess) {
        if (ASuccess)
            Guarded(QStringLiteral("KopfSpeichern"), [this] {
                if (memDaKopf->isEditing())
                    memDaKopf->post();
            });
        if (handler)
            handler(ASuccess);
    };
    AppServerCore()->CmdAsync(params, [this, self = QPointer<TvaqTarnModelBelege>(this), dakId, dabId, info3, vorher,
                                       beleg, beendet](const Result &AResult) {
        if (!self)
            return;
        // A known answer is final, good or bad; only an unknown outcome is worth a read-back.
        if (AResult.FSuccess || !AResult.FOutcomeUnknown) {
            beendet(AResult.FSuccess);
            return;
        }
        // The text may have been stored: the head as the server keeps it decides.
        KopfNachlesen(
            AResult, dakId, dabId, beleg,
            [info3, vorher](Table &AKopf) {
                // If the text was A and B was sent, a head that still reads A was not changed. No
                // value is passed when the server no longer lists the head, which is different
                // from an empty text.
                return KopfTextNachgelesen(vorher, info3,
                                           AKopf.isEmpty() ? std::nullopt
                                                           : std::optional(AKopf.field(QStringLiteral("dak_info3"))->asString()));
            },
            [this, dakId, beendet](TNachgelesen AErgebnis, std::optional<QString> AGelesen) {
                if (AErgebnis == TNachgelesen::ngUnbekannt)
                    Guarded(QStringLiteral("KopfSpeichern"), [&] {
                        // Nothing is sent again from the text entered: the head shows what the
                        // server holds, when it could be read.
                        if (memDaKopf->isEditing())
                            memDaKopf->cancel();
                        // The text read belongs to dakId, so it must not be written into another
                        // head that has become current meanwhile.
                        if (AGelesen && !memDaKopf->isEmpty()
                            && memDaKopf->field(QStringLiteral("dak_id"))->asInteger() == dakId) {
                            memDaKopf->edit();
                            memDaKopf->field(QStringLiteral("dak_info3"))->setAsString(*AGelesen);
                            memDaKopf->post();
                        }
                    });
                // Not carried out and still unknown are both reported as a failure.
                beendet(AErgebnis == TNachgelesen::ngAusgefuehrt);
            });
    });
}

// Wraps the decision so that it runs when the comparison is asked for, not now: the table it looks
// at is filled only by the read-back.
void TvaqTarnModelBelege::Entscheiden(TNachlesen &ANachlesen, std::function<TNachgelesen()> AEntscheiden)
{
    ANachlesen.Vergleich = [entscheiden = std::move(AEntscheiden)] { return ZeilenVergleich(entscheiden()); };
}

// Creates an empty table with the columns of memDaKopf. Reading into a table of its own leaves the
// listed heads, their current row and an open edit untouched. The model is its parent; callers
// release it earlier with deleteLater.
Table *TvaqTarnModelBelege::KopfTabelle()
{
    auto *kopf = new Table(this);
    kopf->createTableAs(*memDaKopf);
    kopf->open();
    return kopf;
}

// Uses the command of the head list but restricts it to one dak_id, for example "dak_id = 42". The
// user's date and text filter is left out on purpose, as a head hidden by it would otherwise look
// gone.
TvaqTarnModelBelege::TvaqAppServerCmdParams TvaqTarnModelBelege::KopfGetParams(int ADakId, int ADabId) const
{
    auto params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DaKopfGet"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("DabId"), ADabId);
    params.ParamList.Add(QStringLiteral("Restriction"), QStringLiteral("dak_id = %1").arg(ADakId),
                         TvaqCmdParam::ftString);
    return params;
}

// Reads one head again after a change of unknown outcome. AEntscheiden judges the table once it is
// filled, and AFertig then gets the result together with the dak_info3 that was read.
void TvaqTarnModelBelege::KopfNachlesen(const TvaqAppServerCmdResult &AResult, int ADakId, int ADabId,
                                        const QString &ABeleg, std::function<TNachgelesen(Table &AKopf)> AEntscheiden,
                                        std::function<void(TNachgelesen, std::optional<QString>)> AFertig)
{
    Table *kopf = KopfTabelle();
    const TvaqAppServerCmdParams params = KopfGetParams(ADakId, ADabId);
    // Shared by the two callbacks below, which run after this method has returned: the first fills
    // it, the second hands it on. It stays without a value when the head was not read or not
    // listed.
    auto gelesen = std::make_shared<std::optional<QString>>();
    TNachlesen nachlesen;
    nachlesen.Was = QStringLiteral("der Beleg");
    nachlesen.Detail = QStringLiteral("Beleg %1").arg(ABeleg.trimmed());
    nachlesen.Lesen = NachlesenTabelle(params, kopf);
    Entscheiden(nachlesen, [kopf = QPointer<Table>(kopf), gelesen, entscheiden = std::move(AEntscheiden)] {
        // Without the table there is nothing to compare, so no claim is made either way.
        if (!kopf)
            return TNachgelesen::ngUnbekannt;
        if (!kopf->isEmpty())
            *gelesen = kopf->field(QStringLiteral("dak_info3"))->asString();
        return entscheiden(*kopf);
    });
    AusgangUnbekanntNachlesen(AResult, std::move(nachlesen),
                              [kopf = QPointer<Table>(kopf), gelesen, fertig = std::move(AFertig)](TNachgelesen AErgebnis) {
                                  // The table is released only here, since the decision above
                                  // still needs it.
                                  if (kopf)
                                      kopf->deleteLater();
                                  if (fertig)
                                      fertig(AErgebnis, *gelesen);
                              });
}

// Reads one head for the caller. The handler gets nullptr when the read failed and an empty table
// when the server does not list the head, so the two can be told apart. AFinishedHandler must be
// set, as it is called without a check.
void TvaqTarnModelBelege::KopfLesen(int ADakId, int ADabId, std::function<void(Table *AKopf)> AFinishedHandler)
{
    Table *kopf = KopfTabelle();
    const TvaqAppServerCmdParams params = KopfGetParams(ADakId, ADabId);
    // The table goes with the model: without it the model is gone and nobody is told.
    AppServerCore()->CMDToDataSetAsyncNachlesen(
        params, kopf, [kopf = QPointer<Table>(kopf), handler = std::move(AFinishedHandler)](const Result &AResult) {
            if (!kopf)
                return;
            // The table is released after the handler returns, also when it throws; the handler
            // must take what it needs and not keep the pointer.
            const auto weg = qScopeGuard([&kopf] { kopf->deleteLater(); });
            handler(AResult.FSuccess ? kopf.data() : nullptr);
        });
}

// Compares two texts without regard to the kind of line break; every other difference counts,
// blanks included.
bool TvaqTarnModelBelege::GleicherText(const QString &A, const QString &B)
{
    const auto mitLf = [](QString AText) {
        // The pair has to be replaced before the single \r. In the other order "a\r\nb" would
        // become "a\n\nb" and no longer equal "a\nb".
        AText.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        AText.replace(u'\r', u'\n');
        return AText;
    };
    return mitLf(A) == mitLf(B);
}

// Asks the server whether the current head can be closed. The handler gets an empty text for yes,
// otherwise the reason to show.
void TvaqTarnModelBelege::KannAuftragAbschliessen(TTextHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (!AFinishedHandler)
        return;
    auto params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DaKopfGetStatus"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("DakId"), memDaKopf->field(QStringLiteral("dak_id"))->asInteger());
    AppServerCore()->CmdAsync(params, [self = QPointer<TvaqTarnModelBelege>(this),
                                       handler = std::move(AFinishedHandler)](const Result &AResult) {
        if (!self)
            return;
        // A failed request also yields a reason, so it is not taken for permission to close.
        if (!AResult.FSuccess) {
            handler(AResult.ErrorCodeText());
            return;
        }
        const QString status = AResult.FContentParamList.ValueAsString(QStringLiteral("Status"));
        // J permits closing and T means that only some positions are finished. Any other status,
        // an empty one included, is treated as no finished position.
        if (status == u"J")
            handler(QString());
        else if (status == u"T")
            handler(QStringLiteral("Es sind nicht alle Positionen abgeschlossen"));
        else
            handler(QStringLiteral("Es ist keine Position abgeschlossen"));
    });
}

// Closes the current head on the server. memDaKopf is not changed here, so the closed head stays
// listed until the heads are loaded again.
void TvaqTarnModelBelege::AuftragAbschliessen(bool AMitBelgErzeugen, TFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    // Only a head the server listed as open: a head read back as gone then means closed.
    if (memDaKopf->isEmpty()) {
        LogCore()->LogFehler(cBelegNichtGelesen, QString());
        if (AFinishedHandler)
            AFinishedHandler(false);
        return;
    }
    const int dakId = memDaKopf->field(QStringLiteral("dak_id"))->asInteger();
    const int dabId = memDaKopf->field(QStringLiteral("dak_dabid"))->asInteger();
    const QString beleg = TextAuftrag();
    auto params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("DaKopfUpdate"));
    params.ParamList.Add(QStringLiteral("DakId"), QString::number(dakId), TvaqCmdParam::ftString);
    // The command is the one KopfSpeichern uses for the text; Import and BelegArt make it close
    // the head instead.
    params.ParamList.Add(QStringLiteral("Import"), true);
    params.ParamList.Add(QStringLiteral("BelegArt"), AMitBelgErzeugen ? 1 : 2);
    AppServerCore()->CmdAsync(params, [this, self = QPointer<TvaqTarnModelBelege>(this), dakId, dabId, beleg,
                                       handler = std::move(AFinishedHandler)](const Result &AResult) {
        if (!self)
            return;
        // As when saving the text, only an unknown outcome leads to a read-back.
        if (AResult.FSuccess || !AResult.FOutcomeUnknown) {
            if (handler)
                handler(AResult.FSuccess);
            return;
        }
        // The head may be closed: whether the open heads still list it decides.
        KopfNachlesen(
            AResult, dakId, dabId, beleg,
            [](Table &AKopf) {
                // No value stands for a head that is no longer among the open ones; for one still
                // listed, its dak_import decides.
                return AbschliessenNachgelesen(
                    AKopf.isEmpty() ? std::nullopt : std::optional(AKopf.field(QStringLiteral("dak_import"))->asString()));
            },
            [handler](TNachgelesen AErgebnis, std::optional<QString>) {
                // Success is reported only when the closing is confirmed; an outcome that stays
                // unknown counts as a failure for the caller.
                if (handler)
                    handler(AErgebnis == TNachgelesen::ngAusgefuehrt);
            });
    });
}
