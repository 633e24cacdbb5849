// The save cycle of the documents model: the table handlers of the two position tables (the
// completion code in BeforePost, the save in AfterPost), the answers of the saves, and the
// operations that edit, save, cancel, add and split rows.
#include "TvaqTarnModelBelege.h"
#include "TvaqTarnPositionFertig.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnSettingsCache.h"
#include "core/base/TarnMainThread.h"
#include "core/base/TarnUnknownOutcome.h"
#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"

#include "log/VaqLog.h"
#include "util/DisplayFormat.h"
#include "table/Table.h"
#include "util/DisplayFormat.h"
#include "util/VaqExceptionGuard.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

using Kind = TvaqLbPosTyp;

// Insert counts as well as Edit, because both leave a row open that a post would save and a cancel
// would drop.
bool editing(const Table *ATable)
{
    return ATable->state() == TableState::Edit || ATable->state() == TableState::Insert;
}

} // namespace

// Slot number for the arrays kept per table (FPosSave, FPosGelesen, FPosGelesenDakId): 0 for
// ptGfPosition, 1 for any other kind.
int TvaqTarnModelBelege::PosIndex(TvaqLbPosTyp APosTyp)
{
    PosPrefix(APosTyp);
    return APosTyp == Kind::ptGfPosition ? 0 : 1;
}

QString TvaqTarnModelBelege::GuidField(TvaqLbPosTyp APosTyp)
{
    return PosIndex(APosTyp) == 0 ? QStringLiteral("dap_faguid") : QStringLiteral("das_fsguid");
}

TXMLDaPosDeltaHandler *TvaqTarnModelBelege::DeltaHandler(TvaqLbPosTyp APosTyp) const
{
    return PosIndex(APosTyp) == 0 ? FDeltaHandlerDaPos.get() : FDeltaHandlerDaPosSub.get();
}

void TvaqTarnModelBelege::RaisePosPostResult(TPosPostResultTyp AResult)
{
    if (FOnPosPostResult)
        Guarded(QStringLiteral("OnPosPostResult"), [&] { FOnPosPostResult(AResult); });
}

// ---------------------------------------------------------------- table handlers

void TvaqTarnModelBelege::DefineEingabeEvents()
{
    // Both tables run through the same four handlers. The kind is captured by value because the
    // lambdas outlive the loop.
    for (const Kind kind : {Kind::ptGfPosition, Kind::ptGfPositionSub}) {
        TableEvents &events = PosTable(kind)->events();
        events.beforeEdit = [this, kind](Table &) { PosBeforeEdit(kind); };
        events.beforePost = [this, kind](Table &) { PosBeforePost(kind); };
        events.afterPost = [this, kind](Table &) { PosAfterPost(kind); };
        events.afterCancel = [this, kind](Table &) { PosAfterCancel(kind); };
    }
    // The sub-position table gets no BeforeInsert handler, as PositionSplitten refuses to insert
    // there. Its transaction is opened through PosBeforeEdit, which calls PosBeforeInsert itself.
    memDaPos->events().beforeInsert = [this](Table &) { PosBeforeInsert(Kind::ptGfPosition); };
    memDaPos->events().afterEdit = [this](Table &) { PosAfterEdit(); };
}

// Opens the transaction level that lets a single row be undone. EditLevel records that the level
// still belongs to the entry: PosAfterCancel then rolls it back, while PosAfterPost clears the
// flag and leaves the level to the answer of the save.
void TvaqTarnModelBelege::PosBeforeInsert(TvaqLbPosTyp APosTyp)
{
    // While FResolveDaPosPause is set, rows are written by a batch or by PosNeuUebernehmen, so no
    // level of their own is opened and PosAfterPost starts no save.
    if (FResolveDaPosPause)
        return;
    PosTable(APosTyp)->startTransaction();
    FPosSave[size_t(PosIndex(APosTyp))].EditLevel = true;
}

void TvaqTarnModelBelege::PosBeforeEdit(TvaqLbPosTyp APosTyp)
{
    if (FResolveDaPosPause) {
        // Rows edited by a batch join its transaction; the sub-position view still enables.
        if (APosTyp == Kind::ptGfPositionSub)
            RaisePosPostResult(TPosPostResultTyp::pprEnable);
        return;
    }
    PosBeforeInsert(APosTyp);
    // What the server held: a save whose outcome is unknown is not carried out when it reads so.
    FPosSave[size_t(PosIndex(APosTyp))].Vorher = PosWerteAktuell(APosTyp);
    RaisePosPostResult(TPosPostResultTyp::pprEnable);
}

// Reads the current row of the table. The values before an edit and the rows read back after an
// unknown outcome are both taken here, so the two can be compared field by field.
TPosWerte TvaqTarnModelBelege::PosWerteAktuell(TvaqLbPosTyp APosTyp) const
{
    Table *table = PosTable(APosTyp);
    const QString p = PosPrefix(APosTyp);
    const auto field = [&](const char *AName) { return table->field(p + QLatin1String(AName)); };
    return TPosWerte{field("mengeks")->asFloat(), field("gewichtks")->asFloat(), field("fertig")->asString(),
                     field("anzscann")->asInteger()};
}

// Proposes the planned weight when none has been entered: with dap_gewicht 12.5 and dap_gewichtks
// 0 the row opens with 12.5, while an entered 11.9 stays. It runs after PosBeforeEdit, so Vorher
// still holds the 0 that came from the server.
void TvaqTarnModelBelege::PosAfterEdit()
{
    TableField *gewichtKs = memDaPos->field(QStringLiteral("dap_gewichtks"));
    const double gewicht = memDaPos->field(QStringLiteral("dap_gewicht"))->asFloat();
    if (gewicht > 0 && gewichtKs->asFloat() == 0)
        gewichtKs->setAsFloat(gewicht);
}

// The completion step: the entered quantity rounded to the quantity decimals, then the code.
void TvaqTarnModelBelege::PosBeforePost(TvaqLbPosTyp APosTyp)
{
    Table *table = PosTable(APosTyp);
    const QString p = PosPrefix(APosTyp);
    const auto field = [&](const char *AName) { return table->field(p + QLatin1String(AName)); };
    LogCore()->LogInfo(QStringLiteral("Speichere Position..."), QString());

    const QString guid = table->field(GuidField(APosTyp))->asString();
    // Has to be worked out before the fertig field is overwritten below, since the old code is one
    // of its inputs.
    const int art = PositionFertigArt(field("spid")->asInteger(), guid, field("fertig")->asString());
    // The rounded value is both judged for completion and stored, so code and quantity cannot
    // disagree. With one decimal, 2.25 becomes 2.3 and -2.25 becomes -2.3.
    const double mengeKs =
        RoundHalfAwayFromZero(field("mengeks")->asFloat(), AppServerCore()->SettingsCache().MengeNachkomma());
    field("mengeks")->setAsFloat(mengeKs);
    // FPositionTempFertigStatus is set by Speichern just before the post and cleared again by
    // SpeichernBeendet, so a request to mark one row as done does not carry over to the next post.
    const int index = PositionFertigIndex(field("menge")->asFloat(), mengeKs, art, FPositionTempFertigStatus,
                                          FiFertigProzUeberbucht, FiFertigProzUnterbucht);
    // Index 0 also resets the scan count. This comes before the snapshot below, which must hold
    // the count that is saved.
    if (index == 0)
        field("anzscann")->setAsInteger(0);
    const QString fertig = PositionFertigKz(index);
    field("fertig")->setAsString(fertig);

    // Snapshot of the row for the answer, which arrives later when the cursor may stand elsewhere.
    // The members are set one by one because Vorher and EditLevel were filled in when the edit
    // began and must survive.
    TPosSaveRow &row = FPosSave[size_t(PosIndex(APosTyp))];
    row.Guid = guid;
    row.RecNo = table->recNo();
    // The state tells a new row from a changed one only until the post is through, so it is kept
    // here for the answer.
    row.Insert = table->state() == TableState::Insert;
    row.MengeKs = mengeKs;
    row.Fertig = fertig;
    row.GewichtKs = field("gewichtks")->asFloat();
    row.AnzScann = field("anzscann")->asInteger();
    row.ArtNr = field("artnr")->asString();
    row.Sort = field("sort")->asInteger();
    row.SpId = field("spid")->asInteger();
    row.Menge = field("menge")->asFloat();
    // For a sub-position the id is taken from the current head record instead of from the row.
    row.DakId = APosTyp == Kind::ptGfPosition ? field("dakid")->asInteger()
                                              : memDaKopf->field(QStringLiteral("dak_id"))->asInteger();
    row.Beleg = TextAuftrag();
    row.Position = QStringLiteral("%1 / %2 %3 %4")
                       .arg(field("sort")->asString(), row.ArtNr, field("bez1")->asString(), field("bez2")->asString())
                       .trimmed();
}

void TvaqTarnModelBelege::PosAfterPost(TvaqLbPosTyp APosTyp)
{
    // Rows posted during the pause are not sent one by one, and their EditLevel is left alone.
    if (FResolveDaPosPause)
        return;
    // The open level now belongs to the save: its answer commits or rolls it back.
    FPosSave[size_t(PosIndex(APosTyp))].EditLevel = false;
    // Every route the answer can take has to end in PosSpeichernBeendet, which holds the matching
    // BusyEnd. A route that skips it leaves the model busy and the caller's handler uncalled.
    BusyStart();
    DeltaHandler(APosTyp)->ResolveAsyncSingle(
        [this, self = QPointer<TvaqTarnModelBelege>(this), APosTyp](const TvaqAppServerCmdResult &AResult,
                                                                     TvaqResolveMode AMode) {
            // The answer may come after the model has been destroyed. Nothing of it may be touched
            // before this check.
            if (!self)
                return;
            if (APosTyp == Kind::ptGfPosition)
                DaPosResolveFinished(AResult, AMode);
            else
                DaPosSubResolveFinished(AResult, AMode);
        });
}

// Undoes the entry and resets the input. A level already handed to a running save has EditLevel
// false and is left for its answer, so cancelling cannot take away what the save still needs.
void TvaqTarnModelBelege::PosAfterCancel(TvaqLbPosTyp APosTyp)
{
    Table *table = PosTable(APosTyp);
    TPosSaveRow &row = FPosSave[size_t(PosIndex(APosTyp))];
    if (row.EditLevel) {
        row.EditLevel = false;
        if (table->transactionLevel() > 0)
            table->rollback();
    }
    // Counterpart of PosBeforeEdit: the sub-position input is enabled even during the pause, so it
    // has to be reset then too.
    if (APosTyp == Kind::ptGfPositionSub || !FResolveDaPosPause)
        RaisePosPostResult(TPosPostResultTyp::pprDisableAndReset);
}

// ---------------------------------------------------------------- answers of a save

void TvaqTarnModelBelege::DaPosResolveFinished(const TvaqAppServerCmdResult &AResult, TvaqResolveMode AMode)
{
    PosResolveFinished(Kind::ptGfPosition, AResult, AMode);
}

void TvaqTarnModelBelege::DaPosSubResolveFinished(const TvaqAppServerCmdResult &AResult, TvaqResolveMode AMode)
{
    PosResolveFinished(Kind::ptGfPositionSub, AResult, AMode);
}

// Takes one of three routes. An unknown outcome is settled by reading the rows again, a success
// commits the open level, and a refusal rolls it back and reopens a changed row.
void TvaqTarnModelBelege::PosResolveFinished(TvaqLbPosTyp APosTyp, const TvaqAppServerCmdResult &AResult,
                                             TvaqResolveMode AMode)
{
    if (!AResult.FSuccess && AResult.FOutcomeUnknown) {
        PosZuruecklesen(APosTyp, AResult, AMode);
        return;
    }
    Table *table = PosTable(APosTyp);
    // A copy, not a reference: the edit() further down runs PosBeforeEdit, which writes to the
    // same slot, and a handler may start the next save.
    const TPosSaveRow row = FPosSave[size_t(PosIndex(APosTyp))];
    if (AResult.FSuccess) {
        Guarded(QStringLiteral("PositionSpeichern"), [&] {
            if (table->transactionLevel() > 0)
                table->commit();
            // A row without a GUID was created here, so its id and GUID have to be taken from the
            // answer. A changed row already has both.
            if (row.Guid.isEmpty() && AMode == rmInsert)
                PosNeuUebernehmen(APosTyp, AResult);
        });
        // A save without change has no answer: the head keeps its code then.
        const QString kopfFertig = QStringLiteral("dak_fertig");
        std::optional<QString> kopf;
        if (AResult.FContentParamList.Find(kopfFertig))
            kopf = AResult.FContentParamList.ValueAsString(kopfFertig);
        // The server has stored the row by now, so success is reported even if the block above was
        // broken off.
        PosGespeichert(APosTyp, row, kopf, true);
        return;
    }
    TPosPostResultTyp postResult = TPosPostResultTyp::pprDisableAndReset;
    Guarded(QStringLiteral("PositionSpeichern"), [&] {
        LogCore()->LogFehler(cFehlerSpeichern,
                             PosFehlerText(row, AppServerCore()->SettingsCache().MengeNachkomma(), AResult.FErrorText));
        // The rollback has to come before edit(), because edit() opens a new level through
        // PosBeforeEdit and a rollback after it would close that one instead.
        if (table->transactionLevel() > 0)
            table->rollback();
        // A new row is gone; a changed one has its earlier values and goes back into edit.
        if (AMode != rmInsert && !row.Insert && PosZurueck(APosTyp, row)) {
            table->edit();
            // PosBeforeEdit has already enabled the input, but PosSpeichernBeendet raises a result
            // once more. Left at pprDisableAndReset, it would close the input of a row that is in
            // edit.
            postResult = TPosPostResultTyp::pprEnable;
        }
    });
    PosSpeichernBeendet(postResult, false);
}

// Common end of a successful save, whether the server answered directly or the rows read back
// proved it. Without AKopfFertig the head keeps its code. AMelden is false after reading back, so
// the info line is not written there.
void TvaqTarnModelBelege::PosGespeichert(TvaqLbPosTyp APosTyp, const TPosSaveRow &ARow,
                                         const std::optional<QString> &AKopfFertig, bool AMelden)
{
    Guarded(QStringLiteral("PositionSpeichern"), [&] {
        // Only the head of the row takes its code; the head table may have moved on meanwhile.
        if (APosTyp == Kind::ptGfPosition && AKopfFertig && !memDaKopf->isEmpty()
            && memDaKopf->field(QStringLiteral("dak_id"))->asInteger() == ARow.DakId) {
            memDaKopf->edit();
            memDaKopf->field(QStringLiteral("dak_fertig"))->setAsString(*AKopfFertig);
            memDaKopf->post();
        }
        if (AMelden)
            LogCore()->LogInfoFormat(QStringLiteral("Position mit Menge %*.*n gespeichert"),
                                     {8, AppServerCore()->SettingsCache().MengeNachkomma(), ARow.MengeKs}, QString());
    });
    PosSpeichernBeendet(TPosPostResultTyp::pprDisableAndReset, true);
}

// Closes what PosAfterPost opened. The caller's handler comes last, so it finds the model no
// longer busy and the view informed, and may start the next save.
void TvaqTarnModelBelege::PosSpeichernBeendet(TPosPostResultTyp AResult, bool ASuccess)
{
    BusyEnd();
    RaisePosPostResult(AResult);
    SpeichernBeendet(ASuccess);
}

// The save's busy bracket stays open until the rows read back have decided.
void TvaqTarnModelBelege::PosZuruecklesen(TvaqLbPosTyp APosTyp, const TvaqAppServerCmdResult &AResult,
                                          TvaqResolveMode AMode)
{
    // Settles a save of unknown outcome: undo the local change, read the table from the server,
    // let PosNachgelesen compare, then finish as saved, refused or undecided.
    Table *table = PosTable(APosTyp);
    const TPosSaveRow row = FPosSave[size_t(PosIndex(APosTyp))];
    const bool neu = AMode == rmInsert || row.Insert;
    // The rows listed before a new one; none when that list was not read from the server.
    std::optional<QStringList> vorher;
    Guarded(QStringLiteral("PositionSpeichern"), [&] {
        // Must precede PosGuids. Before the rollback the unsaved new row is still in the table and
        // would be counted among the earlier ones.
        if (table->transactionLevel() > 0)
            table->rollback();
        // With A and B listed before and A, B and C read back, C can be recognised as the new row.
        // Without a list read from the server there is no such basis, and vorher stays empty.
        if (neu && FPosGelesen[size_t(PosIndex(APosTyp))])
            vorher = PosGuids(APosTyp);
    });
    // Carries the GUID from the comparison to the final step. Both lambdas run after this method
    // has returned, so a local variable would be gone by then.
    auto guid = std::make_shared<QString>();
    TNachlesen nachlesen;
    nachlesen.Was = APosTyp == Kind::ptGfPosition ? QStringLiteral("die Position") : QStringLiteral("die Unterposition");
    nachlesen.Detail = PosFehlerText(row, AppServerCore()->SettingsCache().MengeNachkomma(), QString());
    // A failed read leaves the table empty: nothing can be booked again from stale rows.
    nachlesen.Lesen = [this, APosTyp](std::function<void(bool)> ADone) {
        LadeDaPos(APosTyp, [ADone](TvaqLbPosTyp, bool ASuccess) { ADone(ASuccess); }, true);
    };
    Entscheiden(nachlesen, [this, APosTyp, row, neu, vorher, guid] {
        return PosNachgelesen(APosTyp, row, neu, vorher, guid.get());
    });
    AusgangUnbekanntNachlesen(AResult, std::move(nachlesen), [this, APosTyp, row, neu, guid](TNachgelesen AErgebnis) {
        if (AErgebnis != TNachgelesen::ngAusgefuehrt) {
            TPosPostResultTyp postResult = TPosPostResultTyp::pprDisableAndReset;
            // Not carried out: as after a refusal, a changed row goes back into edit, now with
            // the server's values. Undecided: the server's rows stay as read, nothing in edit.
            Guarded(QStringLiteral("PositionSpeichern"), [&] {
                // The order of the conditions matters. PosZurueck comes before the test of the
                // outcome so that the cursor returns to a changed row in the undecided case too,
                // although only a save not carried out reopens it.
                if (!neu && PosZurueck(APosTyp, row) && AErgebnis == TNachgelesen::ngNichtAusgefuehrt) {
                    PosTable(APosTyp)->edit();
                    postResult = TPosPostResultTyp::pprEnable;
                }
            });
            PosSpeichernBeendet(postResult, false);
            return;
        }
        // PosZeilen has walked the table to its end, so the saved row has to be looked up again.
        // For a new row the GUID is the one the comparison found.
        Guarded(QStringLiteral("PositionSpeichern"), [&] { PosTable(APosTyp)->locate(GuidField(APosTyp), *guid); });
        const bool kopfAktuell = APosTyp == Kind::ptGfPosition && !memDaKopf->isEmpty()
                                 && memDaKopf->field(QStringLiteral("dak_id"))->asInteger() == row.DakId;
        // The head code is fetched only for a main position whose head is still the current one.
        // Otherwise PosGespeichert would have no record to put it in.
        if (!kopfAktuell) {
            PosGespeichert(APosTyp, row, std::nullopt, false);
            return;
        }
        KopfLesen(row.DakId, memDaKopf->field(QStringLiteral("dak_dabid"))->asInteger(),
                  [this, APosTyp, row](Table *AKopf) {
                      // If the head cannot be read, the code stays empty and the head record is
                      // left unchanged. The position still counts as saved.
                      std::optional<QString> kopfFertig;
                      if (AKopf && !AKopf->isEmpty())
                          kopfFertig = AKopf->field(QStringLiteral("dak_fertig"))->asString();
                      PosGespeichert(APosTyp, row, kopfFertig, false);
                  });
    });
}

// Compares the rows now in the table with what was to be saved. AGuid receives the GUID of the
// row, which the caller then uses to find it.
TNachgelesen TvaqTarnModelBelege::PosNachgelesen(TvaqLbPosTyp APosTyp, const TPosSaveRow &ARow, bool ANeu,
                                                 const std::optional<QStringList> &AVorher, QString *AGuid)
{
    const int nachkomma = AppServerCore()->SettingsCache().MengeNachkomma();
    const QList<TPosZeile> zeilen = PosZeilen(APosTyp);
    if (ANeu)
        return PosNeuNachgelesen(AVorher, ARow.Zeile(), zeilen, nachkomma, AGuid);
    // Stays empty when no row has the GUID any more, which keeps a missing row apart from one that
    // holds zeros.
    std::optional<TPosWerte> gelesen;
    for (const TPosZeile &zeile : zeilen)
        if (zeile.Guid == ARow.Guid)
            gelesen = zeile.Werte;
    if (AGuid)
        *AGuid = ARow.Guid;
    // With 3 before the edit and 5 sent, reading 3 means that the save was not carried out. The
    // decimals are passed along because the quantity was rounded to them before it was sent.
    return PosAenderungNachgelesen(ARow.Vorher, ARow.Werte(), gelesen, nachkomma);
}

// Collects the rows of the table regardless of the filter, whose state is put back afterwards. The
// cursor is not put back, so a caller that needs a certain row has to locate it again.
QList<TPosZeile> TvaqTarnModelBelege::PosZeilen(TvaqLbPosTyp APosTyp)
{
    Table *table = PosTable(APosTyp);
    const QString p = PosPrefix(APosTyp);
    const QString guidField = GuidField(APosTyp);
    const auto field = [&](const char *AName) { return table->field(p + QLatin1String(AName)); };
    // Hidden rows count too: a saved row may now be one the filter hides.
    const bool gefiltert = table->isFiltered();
    table->setFiltered(false);
    QList<TPosZeile> zeilen;
    for (table->first(); !table->eof(); table->next())
        zeilen << TPosZeile{table->field(guidField)->asString(), field("artnr")->asString(), field("sort")->asInteger(),
                            field("spid")->asInteger(), field("menge")->asFloat(), PosWerteAktuell(APosTyp)};
    table->setFiltered(gefiltert);
    return zeilen;
}

// True only if the rows were read from the server and belong to the head that is current now. Rows
// read for head 7 do not count once the head table stands on 8.
bool TvaqTarnModelBelege::PosGelesenFuerKopf(TvaqLbPosTyp APosTyp) const
{
    const size_t index = size_t(PosIndex(APosTyp));
    return FPosGelesen[index] && !memDaKopf->isEmpty()
           && memDaKopf->field(QStringLiteral("dak_id"))->asInteger() == FPosGelesenDakId[index];
}

QStringList TvaqTarnModelBelege::PosGuids(TvaqLbPosTyp APosTyp)
{
    QStringList guids;
    for (const TPosZeile &zeile : PosZeilen(APosTyp))
        guids << zeile.Guid;
    return guids;
}

// Names the document, position and quantity concerned, so that the entry can be found and made
// again. An error text, if there is one, goes on the line above.
QString TvaqTarnModelBelege::PosFehlerText(const TPosSaveRow &ARow, int ANachkomma, const QString &AFehler)
{
    const QString was = QStringLiteral("Beleg %1, Position %2, Menge %3")
                            .arg(ARow.Beleg.trimmed(), ARow.Position,
                                 DisplayFormat::format(QStringLiteral("%.*n"), {ANachkomma, ARow.MengeKs}));
    return AFehler.isEmpty() ? was : AFehler + u'\n' + was;
}

// Writes the id and GUID given by the server into the new row, which until then has neither.
// Without a GUID in the answer the row is left as it is.
void TvaqTarnModelBelege::PosNeuUebernehmen(TvaqLbPosTyp APosTyp, const TvaqAppServerCmdResult &AResult)
{
    Table *table = PosTable(APosTyp);
    const QString p = PosPrefix(APosTyp);
    const QString guidField = GuidField(APosTyp);
    const TvaqCmdParamList &answer = AResult.FContentParamList;
    const QString guid = answer.ValueAsString(guidField);
    if (guid.isEmpty())
        return;
    // The edit and post below only copy the server's data. Without the pause and the disabled
    // events they would open another transaction level and send the row a second time.
    FResolveDaPosPause = true;
    // The guard also lifts the pause when a field access throws. A pause left standing would keep
    // later posts from being saved.
    const auto resume = qScopeGuard([this] { FResolveDaPosPause = false; });
    {
        table->disableEvents();
        const auto enable = qScopeGuard([table] { table->enableEvents(); });
        table->edit();
        table->field(p + QStringLiteral("id"))->setAsInteger(answer.ValueAsInteger(p + QStringLiteral("id"), 0));
        table->field(guidField)->setAsString(guid);
        table->field(p + QStringLiteral("lb_inaktiv"))
            ->setAsBoolean(answer.ValueAsBoolean(p + QStringLiteral("lb_inaktiv"), false));
        table->post();
    }
    table->checkPoint();
    table->locate(guidField, guid);
}

// Puts the cursor back on a saved row and tells whether it is there. The GUID is used if there is
// one; otherwise the record number from the post, which counts from 1 and must still exist: number
// 5 in a table of 4 rows gives false.
bool TvaqTarnModelBelege::PosZurueck(TvaqLbPosTyp APosTyp, const TPosSaveRow &ARow)
{
    Table *table = PosTable(APosTyp);
    if (!ARow.Guid.isEmpty())
        return table->locate(GuidField(APosTyp), ARow.Guid);
    if (ARow.RecNo < 1 || ARow.RecNo > table->recordCount())
        return false;
    table->setRecNo(ARow.RecNo);
    return true;
}

// ---------------------------------------------------------------- operations

void TvaqTarnModelBelege::Speichern(TvaqLbPosTyp APosTyp, bool APosErledigt, TFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    Table *table = PosTable(APosTyp);
    // Both members must be set before the post, since PosBeforePost reads the flag and the answer
    // of the save calls the handler.
    FPositionTempFertigStatus = APosErledigt;
    FPositionSpeichernFinishedHandler = std::move(AFinishedHandler);
    // Once AfterPost has run the save's answer owns the handler; before that nothing was saved.
    if (!editing(table) || !Guarded(QStringLiteral("PositionSpeichern"), [table] { table->post(); }))
        SpeichernBeendet(false);
}

void TvaqTarnModelBelege::SpeichernBeendet(bool ASuccess)
{
    // The handler is taken out and the members are cleared before it is called. It may start
    // another save, whose own handler and flag would otherwise be wiped afterwards.
    TFinishedHandler handler = std::move(FPositionSpeichernFinishedHandler);
    FPositionSpeichernFinishedHandler = nullptr;
    FPositionTempFertigStatus = false;
    if (handler)
        vaqGuard(QStringLiteral("TvaqTarnModelBelege.PositionSpeichern"), [&] { handler(ASuccess); });
}

void TvaqTarnModelBelege::PositionSpeichern(bool APosErledigt, TFinishedHandler AFinishedHandler)
{
    Speichern(Kind::ptGfPosition, APosErledigt, std::move(AFinishedHandler));
}

void TvaqTarnModelBelege::SubPositionSpeichern(bool APosErledigt, TFinishedHandler AFinishedHandler)
{
    Speichern(Kind::ptGfPositionSub, APosErledigt, std::move(AFinishedHandler));
}

void TvaqTarnModelBelege::PositionAbbrechen()
{
    // The cancel runs PosAfterCancel, which rolls back the level and resets the input.
    memDaPos->cancel();
}

void TvaqTarnModelBelege::SubPositionAbbrechen()
{
    memDaPosSub->cancel();
}

void TvaqTarnModelBelege::SubPositionEingabeClear()
{
    // Only a row being changed is dropped; one in insert stays open.
    if (memDaPosSub->state() == TableState::Edit)
        memDaPosSub->cancel();
}

void TvaqTarnModelBelege::PositionUpdateMengeKs(TvaqLbPosTyp APosTyp, double AMengeKS, bool APosErledigt,
                                                TMengeKsHandler AFinishedHandler)
{
    if (APosTyp != Kind::ptGfPosition && APosTyp != Kind::ptGfPositionSub)
        return;
    Table *table = PosTable(APosTyp);
    const QString fertig = PosPrefix(APosTyp) + QStringLiteral("fertig");
    // Opens the transaction and notes the earlier values through PosBeforeEdit, so the new
    // quantity can be undone if the server refuses it.
    table->edit();
    table->field(PosPrefix(APosTyp) + QStringLiteral("mengeks"))->setAsFloat(AMengeKS);
    Speichern(APosTyp, APosErledigt, [this, APosTyp, table, fertig, handler = std::move(AFinishedHandler)](bool ok) {
        if (!handler)
            return;
        // A saved "J" row may have left the filtered view: its code is the one it was saved with.
        const QString code = ok ? FPosSave[size_t(PosIndex(APosTyp))].Fertig : table->field(fertig)->asString();
        handler(ok, code == u"J");
    });
}

void TvaqTarnModelBelege::PositionAddNew(const QString &AArtNr, const QString &AEan, const QString &ABez1,
                                         const QString &ABez2, const QString &AEinheit, double AMenge,
                                         double AMengeKS, double AGewicht, double AGewichtKS,
                                         TFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    // A new row is told apart by the rows listed before it: only the head's, read from the server.
    if (!PosGelesenFuerKopf(Kind::ptGfPosition)) {
        LogCore()->LogFehler(cPositionenNichtGeladen, QString());
        if (AFinishedHandler)
            AFinishedHandler(false);
        return;
    }
    const int dakId = memDaKopf->field(QStringLiteral("dak_id"))->asInteger();
    const bool appended = Guarded(QStringLiteral("PositionAddNew"), [&] {
        memDaPos->append();
        const auto set = [this](const char *AName, const QVariant &AValue) {
            memDaPos->field(QString::fromLatin1(AName))->setValue(AValue);
        };
        set("dap_dakid", dakId);
        set("dap_artnr", AArtNr);
        set("dap_bez1", ABez1);
        set("dap_bez2", ABez2);
        set("dap_menge", AMenge);
        set("dap_mengeks", AMengeKS);
        set("dap_gewicht", AGewicht);
        set("dap_gewichtks", AGewichtKS);
        set("dap_ktyp", 1);
        set("dap_ean", AEan);
        set("dap_einh", AEinheit);
        set("dap_sort", 99998);
    });
    // A failed assignment can leave the row half filled and in insert. The cancel removes it and,
    // through PosAfterCancel, rolls back its transaction level.
    if (!appended) {
        memDaPos->cancel();
        if (AFinishedHandler)
            AFinishedHandler(false);
        return;
    }
    // With false the completion code follows from the quantities alone. The handler now belongs to
    // the save and is not called here.
    PositionSpeichern(false, std::move(AFinishedHandler));
}

void TvaqTarnModelBelege::PositionSplitten(TvaqLbPosTyp APosTyp)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    Table *table = PosTable(APosTyp);
    if (APosTyp == Kind::ptGfPositionSub) {
        siMain().logWarning(QStringLiteral("PositionSplitten: sub-positions have no insert command; nothing split"));
        return;
    }
    if (!PosGelesenFuerKopf(APosTyp)) {
        LogCore()->LogFehler(cPositionenNichtGeladen, QString());
        return;
    }
    const QString p = PosPrefix(APosTyp);
    const auto field = [&](const char *AName) { return table->field(p + QLatin1String(AName)); };
    table->setTag(table->recNo());
    if (table->isEmpty())
        return;
    // Read before duplicating, because from then on the fields belong to the copy.
    const int id = field("id")->asInteger();
    const int sort = field("sort")->asInteger();
    // BeforeInsert opens the transaction of the new row.
    table->duplicateRecord();
    // The copy points to its source and sorts right behind it: splitting the row with id 40 and
    // sort 3 gives a row with spid 40 and sort 4.
    field("spid")->setAsInteger(id);
    field("sort")->setAsInteger(sort + 1);
    // The copy is a row of its own: the insert answer gives it its id and GUID.
    field("id")->clear();
    // The empty GUID is also what makes PosResolveFinished treat the row as new and fetch its
    // keys. With the copied GUID the source row would be found in its place.
    table->field(GuidField(APosTyp))->clear();
    table->post();
}

// ---------------------------------------------------------------- agreement with the stock bookings

bool TvaqTarnModelBelege::PosFinden(TvaqLbPosTyp APosTyp, const QString &AGuid, bool &AGefiltert)
{
    // Looks at the current row first, then among the visible rows, and lifts the filter only if
    // both fail. AGefiltert tells the caller that the filter is now off and has to be set again,
    // even if the row was not found.
    Table *table = PosTable(APosTyp);
    const QString guidField = GuidField(APosTyp);
    AGefiltert = false;
    if (AGuid.isEmpty())
        return false;
    if (!table->isEmpty() && table->field(guidField)->asString() == AGuid)
        return true;
    if (table->locate(guidField, AGuid))
        return true;
    if (!table->isFiltered())
        return false;
    table->setFiltered(false);
    AGefiltert = true;
    return table->locate(guidField, AGuid);
}

// The row in memory decides whether the rows are read again; the row read then and the total
// loaded after it decide the save.
void TvaqTarnModelBelege::PositionMengeAbgleichen(TvaqLbPosTyp APosTyp, const QString &AGuid, double AMengeGesamt,
                                                  TMengeGesamtLaden ANeuLaden, TAbgleichHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    const QString p = PosPrefix(APosTyp);
    Table *table = PosTable(APosTyp);
    // Captures nothing of the model, so the result can still be delivered after the model is gone.
    const auto melden = [](const TAbgleichHandler &AHandler, const TPosMengenAbgleich &AResult) {
        if (AHandler)
            vaqGuard(QStringLiteral("TvaqTarnModelBelege.PositionMengeAbgleichen"), [&] { AHandler(AResult); });
    };
    TPosMengenAbgleich result;
    bool gefiltert = false;
    bool lesen = false;
    const bool ok = Guarded(QStringLiteral("PositionMengeAbgleichen"), [&] {
        if (!PosFinden(APosTyp, AGuid, gefiltert))
            return;
        // Success here means that the row was found. If its quantity already agrees, this result
        // goes back as it is and nothing is read or saved.
        result.Success = true;
        result.Menge = table->field(p + QStringLiteral("menge"))->asFloat();
        result.MengeKs = table->field(p + QStringLiteral("mengeks"))->asFloat();
        // Inactive rows and rows with sub-positions are not corrected, so reading again would be
        // pointless. For the rest a difference is needed: 5 in the row and 5 in total ends here, 5
        // and 7 goes on.
        lesen = !table->field(p + QStringLiteral("lb_inaktiv"))->asBoolean() && !HasSubPos(APosTyp)
                && !GleicheMenge(result.MengeKs, AMengeGesamt);
    });
    if (gefiltert)
        Guarded(QStringLiteral("PositionMengeAbgleichen"), [this] { SetPosFilter(TPosFilterMode::pfmRefresh); });
    if (!ok || !lesen) {
        melden(AFinishedHandler, ok ? result : TPosMengenAbgleich());
        return;
    }
    // Another terminal may book between the list load and the row read: the total written is
    // one loaded after the row was read.
    LadeDaPosAsync(APosTyp, [self = QPointer<TvaqTarnModelBelege>(this), AGuid, melden,
                             neuLaden = std::move(ANeuLaden),
                             handler = std::move(AFinishedHandler)](TvaqLbPosTyp AKind, bool ASuccess) {
        // Without fresh rows, or without a way to load the total after them, nothing is corrected
        // and an empty result is reported.
        if (!ASuccess || !neuLaden) {
            melden(handler, TPosMengenAbgleich());
            return;
        }
        const bool gestartet = vaqGuard(QStringLiteral("TvaqTarnModelBelege.PositionMengeAbgleichen"), [&] {
            neuLaden([self, AKind, AGuid, melden, handler](std::optional<double> AMengeGesamt) {
                if (!self || !AMengeGesamt) {
                    melden(handler, TPosMengenAbgleich());
                    return;
                }
                self->PositionMengeAbgleichenGelesen(
                    AKind, AGuid, *AMengeGesamt,
                    [melden, handler](const TPosMengenAbgleich &AResult) { melden(handler, AResult); });
            });
        });
        // If starting the loader fails, its callback cannot be counted on, so the handler is
        // answered from here.
        if (!gestartet)
            melden(handler, TPosMengenAbgleich());
    });
}

void TvaqTarnModelBelege::PositionMengeAbgleichenGelesen(TvaqLbPosTyp APosTyp, const QString &AGuid,
                                                         double AMengeGesamt, const TAbgleichHandler &AFinishedHandler)
{
    Table *table = PosTable(APosTyp);
    const QString p = PosPrefix(APosTyp);
    const auto field = [&](const char *AName) { return table->field(p + QLatin1String(AName)); };
    TPosMengenAbgleich result;
    bool gefiltert = false;
    bool speichern = false;
    QString meldung;
    const bool ok = Guarded(QStringLiteral("PositionMengeAbgleichen"), [&] {
        // The rows were read anew, so the row has to be found again and the conditions checked
        // again on its present values.
        if (!PosFinden(APosTyp, AGuid, gefiltert))
            return;
        result.Success = true;
        result.Menge = field("menge")->asFloat();
        result.MengeKs = field("mengeks")->asFloat();
        const int nachkomma = AppServerCore()->SettingsCache().MengeNachkomma();
        if (field("lb_inaktiv")->asBoolean() || HasSubPos(APosTyp)
            || GleicheMenge(result.MengeKs, AMengeGesamt, nachkomma))
            return;
        // Built before the edit, while the old quantity is at hand, but logged only once the save
        // has succeeded. The total is rounded here as PosBeforePost will round it, so the text
        // names the stored value.
        meldung = DisplayFormat::format(
            QStringLiteral("Beleg %s, %s %s / %s %s: Menge von %.*n auf %.*n berichtigt, wie im Lager gebucht"),
            {memDaKopf->field(QStringLiteral("dak_gfnr"))->asString(),
             APosTyp == Kind::ptGfPosition ? QStringLiteral("Position") : QStringLiteral("Unterposition"),
             field("sort")->asString(), field("artnr")->asString(), field("bez1")->asString(), nachkomma,
             result.MengeKs, nachkomma, RoundHalfAwayFromZero(AMengeGesamt, nachkomma)});
        table->edit();
        field("mengeks")->setAsFloat(AMengeGesamt);
        speichern = true;
    });
    // Every way out below goes through here. The filter is set again only at the end, because a
    // refused save must still find the row to put it back into edit.
    const auto fertig = [this, gefiltert, AFinishedHandler](const TPosMengenAbgleich &AResult) {
        if (gefiltert)
            Guarded(QStringLiteral("PositionMengeAbgleichen"), [this] { SetPosFilter(TPosFilterMode::pfmRefresh); });
        AFinishedHandler(AResult);
    };
    if (!ok) {
        // The failure may have come after edit(). An open row would keep its transaction level, so
        // it is cancelled before the result is reported.
        if (editing(table))
            table->cancel();
        fertig(TPosMengenAbgleich());
        return;
    }
    if (!speichern) {
        fertig(result);
        return;
    }
    Speichern(APosTyp, false, [this, APosTyp, table, result, meldung, fertig](bool ASaved) {
        TPosMengenAbgleich gespeichert;
        if (ASaved) {
            gespeichert = result;
            // Takes the quantity from the snapshot, which holds the rounded value that was sent: a
            // total of 2.25 with one decimal is reported as 2.3.
            gespeichert.MengeKs = FPosSave[size_t(PosIndex(APosTyp))].MengeKs;
            gespeichert.Berichtigt = true;
            LogCore()->LogInfoBleibend(meldung, QString());
        } else if (editing(table)) {
            // A refused save put the row back into edit: nothing is to be entered there now.
            Guarded(QStringLiteral("PositionMengeAbgleichen"), [table] { table->cancel(); });
        }
        fertig(gespeichert);
    });
}
