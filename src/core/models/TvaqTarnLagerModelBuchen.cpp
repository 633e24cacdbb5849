// The changing half of the stock model: booking out for a picking position (with the
// check-and-post of a scanned storage receipt), booking in for a goods-receipt position, and
// transfers to another storage place.
#include "TvaqTarnLagerModel.h"

#include "TvaqTarnDatenModel.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnSettingsCache.h"
#include "core/base/TarnGuard.h"
#include "core/base/TarnMainThread.h"
#include "core/base/TarnUnknownOutcome.h"
#include "core/base/TvaqTarnLogCore.h"

#include "appserver/TvaqAppServerHelper.h"
#include "settings/TvaqXmlSettings.h"
#include "util/TDateTime.h"
#include "util/VaqExceptionGuard.h"

#include <QPointer>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

using Result = TvaqAppServerFunctions::TvaqAppServerCmdResult;

// Key under which a server answer carries the position's booked total; mengeGesamt is where the
// answers of loads, posts, adds and deletes are searched for it.
const QString cMengeGesamt = QStringLiteral("MengeGesamt");
const QString cAbgangTitle = QStringLiteral("TvaqTarnLagerModel.LbsAbgangList");
const QString cZugangTitle = QStringLiteral("TvaqTarnLagerModel.LbsZugangList");
const QString cUmbuchungTitle = QStringLiteral("TvaqTarnLagerModel.UmbuchungListPost");
// A booking-in change onto a list that was not read for its position.
const QString cLbsZugangNichtGelesen =
    QStringLiteral("Die Buchungen der Position konnten nicht vom Server gelesen werden: nichts geändert");
// A delete of a booking the list read for the position does not hold.
const QString cLbsZugangNichtGelistet =
    QStringLiteral("Die Buchung ist nicht in der Buchungsliste der Position: nichts geändert");
// A booking out from rows that were not read for its position.
const QString cLbsAbgangNichtGelesen =
    QStringLiteral("Die Bestandsliste der Position wurde nicht vom Server gelesen: nichts gebucht");

// Ends the transaction an edit opened; nothing when none is open (a load ends them all).
void endEditLevel(Table *ATable, bool ACommit)
{
    // The level check lets this be called on paths where the transaction may already be gone, for
    // instance after the rows were replaced. Commit and rollback concern the local table only; the
    // server has its own outcome.
    if (ATable->transactionLevel() == 0)
        return;
    if (ACommit)
        ATable->commit();
    else
        ATable->rollback();
}

// The position's booked total of a good answer; none when the answer carries no readable one.
std::optional<double> mengeGesamt(const Result &AResult)
{
    // A failed answer gives no total even if it carries the parameter, so a caller that gets a
    // value knows that the command succeeded.
    if (!AResult.FSuccess)
        return std::nullopt;
    // NaN as the default keeps a missing total apart from a real one of 0. A position with nothing
    // booked gives 0, which callers may calculate with; a missing parameter gives nullopt, after
    // which no quantity is corrected.
    const double menge = AResult.FContentParamList.ValueAsDouble(cMengeGesamt, std::nan(""));
    if (std::isnan(menge))
        return std::nullopt;
    return menge;
}

// For answers whose outcome is known. An answer flagged with FOutcomeUnknown must be sent through
// the read-back first, because here its missing success would be taken for "not carried out".
TNachgelesen ausgang(bool ASuccess)
{
    return ASuccess ? TNachgelesen::ngAusgefuehrt : TNachgelesen::ngNichtAusgefuehrt;
}

// Decides whether a scanned receipt can be booked without asking. With one row of stock 10, wanted
// 4 and open 6 the result is cpsGebucht. Stock 3, open 3, a wanted quantity of 0 or a second row
// each lead to cpsAuswahl instead, so the user chooses.
TLbsCheckAndPostStatus checkAndPostStatus(int ARows, double ALbsMenge, double AMenge, double AOffen)
{
    if (ARows == 0)
        return TLbsCheckAndPostStatus::cpsKeineBestaende;
    if (ARows == 1 && AMenge > 0 && ALbsMenge >= AMenge && AOffen >= AMenge)
        return TLbsCheckAndPostStatus::cpsGebucht;
    return TLbsCheckAndPostStatus::cpsAuswahl;
}

} // namespace

// Connects the table events with the booking steps. A booking starts with a plain post() on the
// table: the after-post hook builds the parameters and sends them. Code that posts these tables
// while their events are enabled therefore triggers a server command.
void TvaqTarnLagerModel::SetUpBuchungen()
{
    // The booking-out hooks are in force from here on, and its after-post hook itself refuses rows
    // that were not read for the position. The transfer list gets just its edit and cancel hooks
    // here, while its post hooks are only kept in members.
    TableEvents &abgang = memLbsAbgangList->events();
    abgang.beforeEdit = [this](Table &ADataSet) { memLbsAbgangListBeforeEdit(ADataSet); };
    abgang.afterPost = [this](Table &ADataSet) { memLbsAbgangListAfterPost(ADataSet); };
    abgang.afterCancel = [this](Table &ADataSet) { memLbsAbgangListAfterCancel(ADataSet); };
    TableEvents &umbuchung = memUmbuchungList->events();
    umbuchung.beforeEdit = [this](Table &ADataSet) { memUmbuchungListBeforeEdit(ADataSet); };
    umbuchung.afterCancel = [this](Table &ADataSet) { memUmbuchungListAfterCancel(ADataSet); };
    // Switched on by each good transfer-list load.
    FUmbuchungListBeforePost = [this](Table &ADataSet) { memUmbuchungListBeforePost(ADataSet); };
    FUmbuchungListAfterPost = [this](Table &ADataSet) { memUmbuchungListAfterPost(ADataSet); };
}

// The busy phase of the post stays open until the rows read back have decided.
void TvaqTarnLagerModel::PostAusgangUnbekannt(Table *AList, const QString &ATitle, const Result &AResult,
                                              TNachlesen ANachlesen, TNachgelesenHandler AFertig)
{
    // The local edit is rolled back first, because nobody knows yet whether the server booked it,
    // and the read-back will replace the rows anyway. Only the table's transaction ends here; the
    // caller's AFertig has to end the busy phase.
    vaqTarnGuard(ATitle, [&] { endEditLevel(AList, false); },
                 [this](const QString &text) { LogCore()->LogFehler(text, QString()); });
    AusgangUnbekanntNachlesen(AResult, std::move(ANachlesen), std::move(AFertig));
}

// Hands the model's own comparison of quantities to the read-back checks, so they judge equality
// as the model does and not by exact floating-point comparison. The function holds this and may be
// called only while the model lives.
TvaqTarnLagerNachlesen::TMengeGleich TvaqTarnLagerModel::MengeGleich() const
{
    return [this](double A, double B) { return GleicheMenge(A, B); };
}

// Replaces the rows of a list with those of a post's answer and returns whether that worked. If
// the answer cannot be read, the list stays empty and the result is false; callers keep this as
// their "read" flag.
bool TvaqTarnLagerModel::LoadListFromAnswer(Table *AList, TvaqXmlDeltaHandlerBase *AHandler, const Result &AResult)
{
    AList->disableControls();
    AList->disableEvents();
    // The guard switches events and controls on again on every way out, also when something below
    // throws. Events have to be off meanwhile, since the edit and post hooks of these lists open
    // transactions and send commands.
    const auto restore = qScopeGuard([AList] {
        AList->enableEvents();
        AList->enableControls();
    });
    // Without a data set the handler does not take the emptying and refilling as changes made by
    // the user, which a later resolve would otherwise send to the server.
    AHandler->SetDataSet(nullptr);
    AList->emptyTable();
    // The scratch table takes the fields of each answer anew; it is left empty and closed, as
    // a closed table keeps its rows for the next answer of the same fields.
    const QString title = QStringLiteral("TvaqTarnLagerModel.LoadListFromAnswer");
    bool geladen = false;
    vaqTry(title, [&] {
        if (TvaqAppServerHelper::XMLToDataSet(AResult.FData, FmemUmbuchungListTemp, true)) {
            AList->loadFromTable(*FmemUmbuchungListTemp);
            // Set only after the rows are in the list, so an exception in the parsing or the
            // copying leaves it false.
            geladen = true;
        }
    });
    // Guarded separately, so that the scratch table is cleaned up even after a failed parse, and a
    // failure in the cleanup does not alter the result.
    vaqTry(title, [this] {
        if (FmemUmbuchungListTemp->isActive())
            FmemUmbuchungListTemp->emptyTable();
        FmemUmbuchungListTemp->close();
    });
    AList->setSortFields(BuchungListSort);
    // The handler is attached before the check point, so that tracking starts from the rows just
    // loaded. first() comes after the sort fields are set and thus stands on the first row in sort
    // order.
    AHandler->SetDataSet(AList);
    AList->checkPoint();
    AList->first();
    return geladen;
}

// ---------------------------------------------------------------- booking out

void TvaqTarnLagerModel::LbsAbgangListLadeAsync(TvaqLbPosTyp APosTyp, const QString &APosGuid, const QString &AArtNr,
                                                int ALzrIdNr, double ABestellt, double AOffen,
                                                TMengeGesamtHandler AFinishedHandler)
{
    // The request is kept as one value because it is needed again later: to check that a post
    // belongs to the loaded position, and to ask for the same list when an outcome is unknown.
    const TLbsAbgangLaden laden{APosTyp, APosGuid, AArtNr, ALzrIdNr, ABestellt, AOffen};
    LbsAbgangListGet(laden, false, [handler = std::move(AFinishedHandler)](const Result &,
                                                                         std::optional<double> AMengeGesamt) {
        if (handler)
            handler(AMengeGesamt);
    });
    // Stored after the request has been handed over, so an exception while the command is built
    // leaves the data of the earlier request in place.
    FLbsAbgangListLaden = laden;
}

// The setting and the command are made before the change-log handler is detached.
void TvaqTarnLagerModel::LbsAbgangListGet(const TLbsAbgangLaden &ALaden, bool ANachlesen,
                                          std::function<void(const Result &AResult,
                                                             std::optional<double> AMengeGesamt)> ADone)
{
    // The list, its handler and the members around them are used without locks, so loads have to
    // be started on the main thread.
    VAQ_TARN_ASSERT_MAIN_THREAD();
    const bool nurFreiVerwendbar = AppServerCore()->Settings()->ReadBoolean(QStringLiteral("Kommissionieren"),
                                                                           QStringLiteral("NurFreiVerwendbareLBS"));
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("LbsAbgangListeGefall"), ceChangesNothing);
    TvaqCmdParamList &p = params.ParamList;
    p.Add(QStringLiteral("Mode"), QStringLiteral("Get"), TvaqCmdParam::ftString);
    p.Add(QStringLiteral("Guid"), ALaden.PosGuid, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("PosTyp"), int(ALaden.PosTyp));
    p.Add(QStringLiteral("ArtNr"), ALaden.ArtNr, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("LbsArt"), nurFreiVerwendbar ? 1 : 0);
    // The number narrows the list to one receipt. Zero or a negative number means no such
    // restriction, and the parameter is then left out rather than sent as 0.
    if (ALaden.LzrIdNr > 0)
        p.Add(QStringLiteral("LzrIdnr"), ALaden.LzrIdNr);
    p.Add(QStringLiteral("Bestellt"), ALaden.Bestellt);
    p.Add(QStringLiteral("Offen"), ALaden.Offen);
    p.Add(QStringLiteral("Bestandsgenau"), AppServerCore()->SettingsCache().LagerBestandsgenau());

    // Detached for the time of the load and attached again in LbsAbgangListLoaded, which runs for
    // failed answers too. Between the two, changes to the list are not recorded.
    FLbsAbgangListDeltaHandler->SetDataSet(nullptr);
    auto loaded = [self = QPointer<TvaqTarnLagerModel>(this), ANachlesen,
                   done = std::move(ADone)](const Result &AResult) {
            // A read-back is answered also when the model is gone: it ends the busy phase.
            if (!self) {
                // The caller of a read-back waits for this answer to close its busy phase, so it
                // gets an empty result and no total. An ordinary load has nobody left to tell and
                // ends silently.
                if (ANachlesen && done)
                    done(Result(), std::nullopt);
                return;
            }
            const std::optional<double> total = mengeGesamt(AResult);
            // The list is set up before done is called, so the continuation finds the rows sorted,
            // the handler attached and the total stored. done stands outside the guard, so an
            // error logged there does not keep the caller from its answer.
            vaqTarnGuard(cAbgangTitle, [&] { self->LbsAbgangListLoaded(AResult.FSuccess, total); },
                         [&](const QString &text) { self->LogCore()->LogFehler(text, QString()); });
            if (done)
                done(AResult, total);
        };
    if (ANachlesen)
        AppServerCore()->CMDToDataSetAsyncNachlesen(std::move(params), memLbsAbgangList, std::move(loaded));
    else
        AppServerCore()->CMDToDataSetAsync(std::move(params), memLbsAbgangList, std::move(loaded));
}

// Takes over the state after a load, good or bad. A failed load also clears the total, sorts the
// list and attaches the handler again, so the list stays usable for the next request.
void TvaqTarnLagerModel::LbsAbgangListLoaded(bool ASuccess, std::optional<double> AMengeGesamt)
{
    if (ASuccess)
        LogCore()->LogInfo(QString(), QString());
    // memLbsAbgangListAfterPost asks for this flag. After a failed load it is false, and a post is
    // refused until a load has succeeded.
    FLbsAbgangListGelesen = ASuccess;
    FLbsAbgangListMengeGesamt = AMengeGesamt;
    memLbsAbgangList->setSortFields(BuchungListSort);
    FLbsAbgangListDeltaHandler->SetDataSet(memLbsAbgangList);
    memLbsAbgangList->checkPoint();
    memLbsAbgangList->first();
}

// Gives the total only for the position last asked for; type and Guid must both match, so a caller
// that has moved on to another position gets none instead of a foreign total. None also means that
// the server sent no total.
std::optional<double> TvaqTarnLagerModel::LbsAbgangListMengeGesamt(TvaqLbPosTyp APosTyp, const QString &APosGuid) const
{
    if (FLbsAbgangListLaden.PosTyp != APosTyp || FLbsAbgangListLaden.PosGuid != APosGuid)
        return std::nullopt;
    return FLbsAbgangListMengeGesamt;
}

// An empty list is left alone, as there is no row to reserve from. A running edit is not started
// again, so the before-edit hook opens one transaction per edit.
void TvaqTarnLagerModel::LbsAbgangListEdit()
{
    if (!memLbsAbgangList->isEmpty() && !memLbsAbgangList->isEditing())
        memLbsAbgangList->edit();
}

// Books the edited row for the given position. Without a running edit nothing happens: no command
// is sent and the post event does not fire, so a caller must not wait for it then.
void TvaqTarnLagerModel::LbsAbgangListPost(TvaqLbPosTyp APosTyp, const QString &APosGuid, double ABestellt,
                                           double AOffen, bool APosErledigt)
{
    if (!memLbsAbgangList->isEditing())
        return;
    // The after-post hook receives nothing but the table, so the position values travel through
    // these members. They have to be set before post(), which fires the hook.
    FLbsAbgangListPosGuid = APosGuid;
    FLbsAbgangListPosTyp = APosTyp;
    FLbsAbgangListMengeBestellt = ABestellt;
    FlbsAbgangListMengeOffen = AOffen;
    FlbsAbgangListPosErledigt = APosErledigt;
    memLbsAbgangList->post();
}

// The cancel hook ends the transaction that the edit opened; cancelling without an edit does
// nothing.
void TvaqTarnLagerModel::LbsAbgangListCancel()
{
    if (memLbsAbgangList->isEditing())
        memLbsAbgangList->cancel();
}

// Loads the stock of a scanned receipt, optionally brings the position's quantities into line with
// the server's total, and then books at once or leaves the choice to the user. The handler hears
// the status, with the receipt's number or -1 when there is no stock, the load failed or the
// quantities could not be agreed.
void TvaqTarnLagerModel::LbsAbgangListCheckAndPost(TvaqLbPosTyp APosTyp, const QString &APosGuid,
                                                   const QString &AArtNr, int ALzrIdNr, double AMenge,
                                                   double ABestellt, double AOffen,
                                                   TLbsCheckAndPostFinishedHandler AFinishedHandler,
                                                   TLbsAbgleich AAbgleich)
{
    const TLbsAbgangLaden laden{APosTyp, APosGuid, AArtNr, ALzrIdNr, ABestellt, AOffen};
    const auto melden = [handler = std::move(AFinishedHandler)](TLbsCheckAndPostStatus AStatus, int ALzrIdNr) {
        if (handler)
            handler(AStatus, ALzrIdNr);
    };
    // Runs only while the model lives (the load's and the agreement's continuations check it),
    // on the rows of the last load.
    const auto entscheiden = [this, laden, AMenge, melden](double ABestellt, double AOffen) {
        // Both quantities come in as parameters that hide the outer ones, because the agreement
        // may have changed them since the load. The wanted quantity AMenge stays as it was.
        const int rows = memLbsAbgangList->recordCount();
        // Only a single row has a stock that can be judged. With several rows 0 is passed, which
        // does no harm because the row count alone leads to cpsAuswahl.
        const double lbsMenge = rows == 1 ? memLbsAbgangList->fieldByName(QStringLiteral("lbs_menge"))->asFloat() : 0;
        const TLbsCheckAndPostStatus status = checkAndPostStatus(rows, lbsMenge, AMenge, AOffen);
        switch (status) {
        case TLbsCheckAndPostStatus::cpsKeineBestaende:
            LogCore()->LogWarnung(QStringLiteral("Keine Bestände für LZR-IdNr ") + QString::number(laden.LzrIdNr)
                                      + QStringLiteral(" gefunden!"),
                                  QString());
            break;
        case TLbsCheckAndPostStatus::cpsGebucht:
            LbsAbgangListEdit();
            // menge_buchen is the position's whole reservation on this row, not the addition. With
            // 2 already reserved in menge_kom_a and 4 scanned, 6 is written; writing 4 would lower
            // the reservation's growth to 2.
            memLbsAbgangList->fieldByName(QStringLiteral("menge_buchen"))
                ->setAsFloat(memLbsAbgangList->fieldByName(QStringLiteral("menge_kom_a"))->asFloat() + AMenge);
            // The post only starts the command. Whether the server carried it out is told later by
            // the post event, and a scanned receipt does not mark the position as done.
            LbsAbgangListPost(laden.PosTyp, laden.PosGuid, ABestellt, AOffen, false);
            break;
        default:
            break;
        }
        // cpsGebucht is reported as soon as the post has been started, before the server has
        // answered. A receiver that needs the real outcome has to use the post event.
        melden(status, status == TLbsCheckAndPostStatus::cpsKeineBestaende ? -1 : laden.LzrIdNr);
    };
    LbsAbgangListGet(laden, false, [this, self = QPointer<TvaqTarnLagerModel>(this), laden, entscheiden, melden,
                             abgleich = std::move(AAbgleich)](const Result &AResult,
                                                              std::optional<double> AMengeGesamt) {
        // The core has told the user; an emptied list says nothing about the stock.
        if (!AResult.FSuccess) {
            // Decided before the rows are counted. Otherwise the list emptied by a failed load
            // would be reported as "no stock" for the receipt.
            melden(TLbsCheckAndPostStatus::cpsNichtGelesen, -1);
            return;
        }
        // Without a total from the server nothing is corrected: the position's quantities decide.
        if (!AMengeGesamt || !abgleich) {
            entscheiden(laden.Bestellt, laden.Offen);
            return;
        }
        // Lets the agreement read the list again, for instance after it has changed something, and
        // gives it the new total. The request is the first one unchanged, and its rows replace the
        // earlier ones, so the decision then rests on the latest rows.
        const TMengeGesamtLaden neuLaden = [this, self, laden](std::function<void(std::optional<double>)> AFertig) {
            if (!self) {
                AFertig(std::nullopt);
                return;
            }
            LbsAbgangListGet(laden, false, [AFertig](const Result &, std::optional<double> ANeu) { AFertig(ANeu); });
        };
        // The agreement may answer much later, so the model is checked again before any member is
        // touched. An answer without quantities ends in cpsNichtAbgeglichen and nothing is booked.
        abgleich(*AMengeGesamt, neuLaden,
                 [this, self, entscheiden, melden](const std::optional<TLbsPosMengen> &AMengen) {
            if (!self)
                return;
            if (!AMengen) {
                melden(TLbsCheckAndPostStatus::cpsNichtAbgeglichen, -1);
                return;
            }
            // A read-back of this list asks with the quantities that now hold.
            FLbsAbgangListLaden.Bestellt = AMengen->Bestellt;
            FLbsAbgangListLaden.Offen = AMengen->Offen;
            // Decides with the agreed quantities. If the position came with 6 open but 3 are open
            // after the agreement, a scanned 4 leads to the user's choice instead of a booking.
            entscheiden(AMengen->Bestellt, AMengen->Offen);
        });
    });
    // Needed for the post that may follow: the after-post hook compares this position with the one
    // being posted and refuses the booking when they differ.
    FLbsAbgangListLaden = laden;
}

void TvaqTarnLagerModel::memLbsAbgangListBeforeEdit(Table &ADataSet)
{
    // The transaction outlives the post: it is ended by a cancel or when the server's answer is
    // handled. Until then the edited row can be taken back if the server refuses it.
    ADataSet.startTransaction();
}

void TvaqTarnLagerModel::memLbsAbgangListAfterCancel(Table &ADataSet)
{
    endEditLevel(&ADataSet, false);
}

// The command is complete before the busy phase opens; the completion reports the position
// values of this post to the receiver of this post, whatever later posts keep or assign.
void TvaqTarnLagerModel::memLbsAbgangListAfterPost(Table &ADataSet)
{
    // The state before the post comes only from rows read for this position.
    if (!FLbsAbgangListGelesen || FLbsAbgangListLaden.PosGuid != FLbsAbgangListPosGuid
        || FLbsAbgangListLaden.PosTyp != FLbsAbgangListPosTyp) {
        LogCore()->LogFehler(cLbsAbgangNichtGelesen, QString());
        // The row is already posted in the local table, so it is rolled back here; otherwise the
        // list would show a reservation that was never sent.
        endEditLevel(&ADataSet, false);
        TLbsAbgangPost post;
        post.Liste.PosTyp = FLbsAbgangListPosTyp;
        post.Liste.PosGuid = FLbsAbgangListPosGuid;
        post.PosErledigt = FlbsAbgangListPosErledigt;
        post.Event = FOnLbsAbgangListPostFinihsed;
        // LbsAbgangListPostFertig ends a busy phase each time it runs, so one is opened even for
        // this refusal. Without it the count of starts and ends would no longer match.
        BusyStart();
        LbsAbgangListPostFertig(TNachgelesen::ngNichtAusgefuehrt, post, std::nullopt);
        return;
    }
    // The handler keeps its additional parameters between posts. They are cleared first, so that
    // no value of an earlier position goes out with this one.
    TvaqCmdParamList &zusatz = FLbsAbgangListDeltaHandler->XmlZusatzParams();
    zusatz.Clear();
    zusatz.Add(QStringLiteral("Mode"), QStringLiteral("Update"), TvaqCmdParam::ftString);
    zusatz.Add(QStringLiteral("Guid"), FLbsAbgangListPosGuid, TvaqCmdParam::ftString);
    zusatz.Add(QStringLiteral("PosTyp"), int(FLbsAbgangListPosTyp));
    zusatz.Add(QStringLiteral("ArtNr"), ADataSet.fieldByName(QStringLiteral("lew_artnr"))->asString(),
               TvaqCmdParam::ftString);
    zusatz.Add(QStringLiteral("Bestellt"), FLbsAbgangListMengeBestellt);
    zusatz.Add(QStringLiteral("Offen"), FlbsAbgangListMengeOffen);
    zusatz.Add(QStringLiteral("LbsArt"), 1);
    zusatz.Add(QStringLiteral("Bestandsgenau"), AppServerCore()->SettingsCache().LagerBestandsgenau());
    // Everything the completion needs is copied now. When the answer comes, the list may hold
    // other rows and the members other values. Position and quantities are those of this post,
    // while article and receipt number are those of the load, so a read-back gets the same
    // selection of rows.
    TLbsAbgangPost post;
    post.Liste = {FLbsAbgangListPosTyp,        FLbsAbgangListPosGuid,       FLbsAbgangListLaden.ArtNr,
                  FLbsAbgangListLaden.LzrIdNr, FLbsAbgangListMengeBestellt, FlbsAbgangListMengeOffen};
    post.PosErledigt = FlbsAbgangListPosErledigt;
    post.LbsId = ADataSet.fieldByName(QStringLiteral("lbs_id"))->asInteger();
    // The reservation before the post and the one sent are the two values that a read-back
    // compares with. With 2 before and 6 sent, reading 2 speaks against the booking and 6 for it.
    post.MengeKomAVorher = ADataSet.fieldByName(QStringLiteral("menge_kom_a"))->asFloat();
    post.MengeBuchen = ADataSet.fieldByName(QStringLiteral("menge_buchen"))->asFloat();
    post.Was = QStringLiteral("Reservierung von %1, Artikel %2, Lagerplatz %3")
                   .arg(MengeText(post.MengeBuchen), ADataSet.fieldByName(QStringLiteral("lew_artnr"))->asString(),
                        ADataSet.fieldByName(QStringLiteral("lp_kz"))->asString());
    post.Event = FOnLbsAbgangListPostFinihsed;
    BusyStart();
    // The answer comes later and is dropped when the model no longer exists. The closure owns its
    // copy of the post's data and does not rely on the current row.
    FLbsAbgangListDeltaHandler->ResolveAsyncSingle(
        [self = QPointer<TvaqTarnLagerModel>(this), post](const Result &AResult, TvaqResolveMode AMode) {
            if (self)
                self->LbsAbgangListPosted(AResult, AMode, post);
        });
}

// Handles the server's answer to a booking out in three ways: an unknown outcome goes to the
// read-back, a refusal is logged and rolled back, and a success is committed and the list refilled
// from the answer. The last two end in LbsAbgangListPostFertig here, the first one later.
void TvaqTarnLagerModel::LbsAbgangListPosted(const Result &AResult, TvaqResolveMode AMode,
                                             const TLbsAbgangPost &APost)
{
    if (!AResult.FSuccess && AResult.FOutcomeUnknown) {
        // Nothing is reported and the busy phase stays open. LbsAbgangListNachlesen brings about
        // the one call of LbsAbgangListPostFertig that belongs to this post.
        LbsAbgangListNachlesen(AResult, APost);
        return;
    }
    const auto logFehler = [this](const QString &text) { LogCore()->LogFehler(text, QString()); };
    vaqTarnGuard(cAbgangTitle, [&] {
        if (!AResult.FSuccess) {
            LogCore()->LogFehler(FehlerText(AResult), QString());
            endEditLevel(memLbsAbgangList, false);
            return;
        }
        // Committed before the rows are replaced, so that the edit is closed in order and does not
        // depend on the emptying of the list to end it.
        endEditLevel(memLbsAbgangList, true);
        // With an unmodified row the answer is not loaded: rows, flag and total stay as they were,
        // and the post still counts as carried out.
        if (AMode == rmUnmodified)
            return;
        // If the answer cannot be read, the flag becomes false although the booking succeeded. The
        // list is empty then, and the next post is refused until the list has been loaded again.
        FLbsAbgangListGelesen = LoadListFromAnswer(memLbsAbgangList, FLbsAbgangListDeltaHandler, AResult);
        FLbsAbgangListMengeGesamt = mengeGesamt(AResult);
        LogCore()->LogInfo(QStringLiteral("Reservierung erfolgreich"), QString());
    }, logFehler);
    // Called outside the guard, so the busy phase ends and the receiver is told even if refilling
    // the list failed. The stored total may be an older one after a refusal;
    // LbsAbgangListPostFertig does not pass it on in that case.
    LbsAbgangListPostFertig(ausgang(AResult.FSuccess), APost, FLbsAbgangListMengeGesamt);
}

// The list as the post's load asked for it; the posted row's reservation by the position as
// before the post, or as sent. A new entry after it starts on that row.
void TvaqTarnLagerModel::LbsAbgangListNachlesen(const Result &AResult, const TLbsAbgangPost &APost)
{
    // Shared between two closures that run one after the other: the reading step writes the total,
    // the completion reads it. A plain local variable would be gone by the time the answer
    // arrives.
    const auto total = std::make_shared<std::optional<double>>();
    TNachlesen nachlesen;
    nachlesen.Was = QStringLiteral("die Bestandsliste der Position");
    nachlesen.Detail = APost.Was;
    nachlesen.Lesen = [this, APost, total](std::function<void(bool)> ADone) {
        // Asks with the request of this post, not with the members, which may by then describe
        // another position. The flag true makes sure of an answer even when the model is gone.
        LbsAbgangListGet(APost.Liste, true, [ADone, total](const Result &AGelesen, std::optional<double> AMengeGesamt) {
            *total = AMengeGesamt;
            ADone(AGelesen.FSuccess);
        });
    };
    nachlesen.Vergleich = [this, APost] {
        return TvaqTarnLagerNachlesen::Abgang(*memLbsAbgangList, APost.LbsId, APost.MengeKomAVorher,
                                              APost.MengeBuchen, MengeGleich());
    };
    PostAusgangUnbekannt(memLbsAbgangList, cAbgangTitle, AResult, std::move(nachlesen),
                         [this, APost, total](TNachgelesen AAusgang) {
                             // Only rows that were really read are searched. After a failed
                             // read-back the list is left where the load put it.
                             if (FLbsAbgangListGelesen)
                                 memLbsAbgangList->locate(QStringLiteral("lbs_id"), APost.LbsId);
                             LbsAbgangListPostFertig(AAusgang, APost, *total);
                         });
}

void TvaqTarnLagerModel::LbsAbgangListPostFertig(TNachgelesen AAusgang, const TLbsAbgangPost &APost,
                                                 std::optional<double> AMengeGesamt)
{
    // The busy phase ends and the outcome is stored before the event fires, so a receiver may
    // start the next booking or ask for the outcome from within its handler.
    BusyEnd();
    FLbsAbgangListAusgang = AAusgang;
    const bool success = AAusgang == TNachgelesen::ngAusgefuehrt;
    // The event is the copy taken at the post, so a receiver assigned since then does not hear of
    // a booking it did not start. Success means ngAusgefuehrt alone: a refused and an undecided
    // booking both report false, without a total.
    if (APost.Event)
        vaqTarnGuard(cAbgangTitle, [&] {
            APost.Event(success, APost.Liste.PosTyp, APost.Liste.PosGuid,
                        success ? AMengeGesamt : std::nullopt, APost.PosErledigt);
        }, [this](const QString &text) { LogCore()->LogFehler(text, QString()); });
}

// ---------------------------------------------------------------- booking in

// "Get" changes nothing, "Add" and "Delete" do.
TvaqTarnLagerModel::TvaqAppServerCmdParams TvaqTarnLagerModel::LbsZugangCmd(const QString &AMode,
                                                                          const TvaqLbsZugangParams &AParams) const
{
    // A change ("Add", "Delete") unless it is the list's load.
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(
        QStringLiteral("LbsZugangListeGefall"), AMode == QLatin1String("Get") ? ceChangesNothing : ceChanges);
    // These parameters name the goods-receipt position and are common to all three modes. The
    // callers append what their mode needs, so the returned command is not yet complete for a
    // load, an add or a delete.
    TvaqCmdParamList &p = params.ParamList;
    p.Add(QStringLiteral("Mode"), AMode, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("GuidKopf"), AParams.KopfGuid, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("GuidPos"), AParams.PosGuid, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("Nakurz"), AParams.Nakurz, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("ArtNr"), AParams.ArtNr, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("Einheit"), AParams.Einheit, TvaqCmdParam::ftString);
    return params;
}

void TvaqTarnLagerModel::LbsZugangListLadeAsync(const TvaqLbsZugangParams &ALbsZugangParams,
                                                TLbsZugangFinishedHandler AFinishedHandler)
{
    // The handler's third value is the standard storage place, read only from a load's answer,
    // with 0 when the server names none. Adds and deletes report -1 there.
    LbsZugangSenden(LbsZugangGetCmd(ALbsZugangParams), ALbsZugangParams, true, false,
                    [handler = std::move(AFinishedHandler)](const Result &AResult) {
                        if (handler)
                            handler(AResult.FSuccess, mengeGesamt(AResult),
                                    AResult.FContentParamList.ValueAsInteger(QStringLiteral("LagerplatzIdStd"), 0));
                    });
}

// Used by both the load and the read-back, so that the list read after an unknown outcome is the
// same selection as the one the state before was taken from.
TvaqTarnLagerModel::TvaqAppServerCmdParams TvaqTarnLagerModel::LbsZugangGetCmd(const TvaqLbsZugangParams &AParams) const
{
    TvaqAppServerCmdParams params = LbsZugangCmd(QStringLiteral("Get"), AParams);
    params.ParamList.Add(QStringLiteral("Offen"), AParams.Offen);
    return params;
}

// The second "ArtNr" is the article of the booking; LagerOrtId, CVar1 and IVar1..3 are not sent.
void TvaqTarnLagerModel::LbsZugangListAddAsync(const TvaqLbsZugangParams &ALbsZugangParams,
                                               const TLagerBestandEingenschaftParam &AAddParams,
                                               TLbsZugangFinishedHandler AFinishedHandler)
{
    TvaqAppServerCmdParams params = LbsZugangCmd(QStringLiteral("Add"), ALbsZugangParams);
    TvaqCmdParamList &p = params.ParamList;
    p.Add(QStringLiteral("ArtNr"), AAddParams.ArtikelNr, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("Menge"), AAddParams.Menge);
    p.Add(QStringLiteral("LpIdNr"), AAddParams.LagerPlatzId);
    p.Add(QStringLiteral("Charge"), AAddParams.Charge, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("Datum"), DateTimeValue::toQDateTime(AAddParams.ChargeDatum));
    p.Add(QStringLiteral("SerienNr"), AAddParams.SerienNr, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("Groesse"), AAddParams.Groesse, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("Farbe"), AAddParams.Farbe, TvaqCmdParam::ftString);
    p.Add(QStringLiteral("Bestandsart"), int(AAddParams.Bestandsart));
    // The bookings listed now are the state before (the list was read: see LbsZugangAendern).
    const QSet<QString> vorher = TvaqTarnLagerNachlesen::Zugaenge(*memLbsZugangList);
    // Copied into locals because the check below runs after the answer, when the caller's
    // parameters may no longer exist.
    const double menge = AAddParams.Menge;
    const int platz = AAddParams.LagerPlatzId;
    const QString was = QStringLiteral("Zugang von %1, Artikel %2, Lagerplatz %3")
                            .arg(MengeText(menge), AAddParams.ArtikelNr, PlatzText(platz));
    // The check is handed over with the booking but used only if the outcome is unknown. The Guids
    // listed before, the quantity and the place let it tell the new booking from the old ones:
    // with A and B listed before, a C read back with this quantity and place is a candidate.
    LbsZugangAendern(std::move(params), ALbsZugangParams, was,
                     [vorher, menge, platz, gleich = MengeGleich()](const Table &AList) {
                         return TvaqTarnLagerNachlesen::ZugangAdd(
                             TvaqTarnLagerNachlesen::NeueZugaenge(AList, vorher, menge, platz, gleich));
                     },
                     std::move(AFinishedHandler));
}

void TvaqTarnLagerModel::LbsZugangListDeleteAsync(const TvaqLbsZugangParams &ALbsZugangParams,
                                                  const QString &ALbmGuid, TLbsZugangFinishedHandler AFinishedHandler)
{
    TvaqAppServerCmdParams params = LbsZugangCmd(QStringLiteral("Delete"), ALbsZugangParams);
    params.ParamList.Add(QStringLiteral("Guid"), ALbmGuid, TvaqCmdParam::ftString);
    // The booking as listed: the state before (none listed: nothing is sent).
    QString was;
    // The search goes by row index and does not move the list's current row, so the user's
    // selection stays where it is.
    const Table &liste = *memLbsZugangList;
    const int guidFeld = liste.field(QStringLiteral("lbm_guid"))->index();
    for (int row = 0; row < liste.recordCount(); ++row) {
        if (liste.valueAt(row, guidFeld).toString() != ALbmGuid)
            continue;
        const auto wert = [&](const char *AField) {
            return liste.valueAt(row, liste.field(QString::fromLatin1(AField))->index());
        };
        was = QStringLiteral("Zugang von %1, Artikel %2, Lagerplatz %3 gelöscht")
                  .arg(MengeText(wert("menge_buchen").toDouble()), wert("lew_artnr").toString(),
                       wert("lp_kz").toString());
        // The text is filled only when the booking was found. An empty text is the sign for
        // LbsZugangAendern to refuse the delete without sending anything.
        break;
    }
    LbsZugangAendern(std::move(params), ALbsZugangParams, was, [ALbmGuid](const Table &AList) {
        return TvaqTarnLagerNachlesen::ZugangDelete(AList, ALbmGuid);
    }, std::move(AFinishedHandler));
}

// The list counts as read only for the exact pair of receipt head and position. After a change to
// another position it is treated as unread until that one has been loaded.
bool TvaqTarnLagerModel::LbsZugangListGelesen(const TvaqLbsZugangParams &APos) const
{
    return FLbsZugangListGelesen && APos.KopfGuid == FLbsZugangListKopfGuid && APos.PosGuid == FLbsZugangListPosGuid;
}

std::optional<double> TvaqTarnLagerModel::LbsZugangListMengeGesamt(const TvaqLbsZugangParams &APos) const
{
    return LbsZugangListGelesen(APos) ? FLbsZugangListMengeGesamt : std::nullopt;
}

// A load empties the list on failure and reads the article's properties; an add or delete
// keeps the rows on failure. Either replaces them with a good answer: the list is read then.
void TvaqTarnLagerModel::LbsZugangSenden(TvaqAppServerCmdParams AParams, const TvaqLbsZugangParams &APos,
                                         bool ALaden, bool ANachlesen, std::function<void(const Result &AResult)> ADone)
{
    // As with the booking-out list, table and members have no locks, so both loads and changes
    // start on the main thread.
    VAQ_TARN_ASSERT_MAIN_THREAD();
    auto done = [self = QPointer<TvaqTarnLagerModel>(this), APos, ALaden, ANachlesen,
                 weiter = std::move(ADone)](const Result &AResult) {
        // A read-back is answered also when the model is gone: it ends the busy phase.
        if (!self) {
            if (ANachlesen && weiter)
                weiter(Result());
            return;
        }
        const TvaqCmdParamList &values = AResult.FContentParamList;
        // A failed add or delete leaves flag, total and position untouched, because the rows on
        // display are still those of the last good answer. A failed load has emptied the list, so
        // it must no longer count as read.
        if (ALaden || AResult.FSuccess) {
            self->FLbsZugangListGelesen = AResult.FSuccess;
            self->FLbsZugangListMengeGesamt = mengeGesamt(AResult);
            self->FLbsZugangListKopfGuid = APos.KopfGuid;
            self->FLbsZugangListPosGuid = APos.PosGuid;
        }
        vaqTarnGuard(cZugangTitle, [&] {
            if (ALaden) {
                TvaqLagerArtikelEigenschaft &eigenschaft = self->FlbsZugangListArtikelEigenschaft;
                // Reset first, so that after a failed load the properties of the previous article
                // do not stay in force for this position.
                eigenschaft.Init();
                if (AResult.FSuccess) {
                    eigenschaft.Lagerbuchen = values.ValueAsBoolean(QStringLiteral("Lagerbuchen"), false);
                    eigenschaft.Charge = values.ValueAsBoolean(QStringLiteral("Charge"), false);
                    eigenschaft.ChargenDatum = values.ValueAsBoolean(QStringLiteral("Datum"), false);
                    eigenschaft.SerienNr = values.ValueAsBoolean(QStringLiteral("SerienNr"), false);
                    eigenschaft.Groesse = values.ValueAsBoolean(QStringLiteral("Groesse"), false);
                    eigenschaft.Farbe = values.ValueAsBoolean(QStringLiteral("Farbe"), false);
                }
            }
            if (AResult.FSuccess)
                self->LogCore()->LogInfo(QString(), QString());
            self->memLbsZugangList->setSortFields(BuchungListSort);
        }, [&](const QString &text) { self->LogCore()->LogFehler(text, QString()); });
        // Called last and outside the guard, when flag, total and position are already up to date.
        // The continuation may therefore query the list or send the next command.
        if (weiter)
            weiter(AResult);
    };
    // The three calls differ in what happens to the rows: a read-back and a load replace or empty
    // them, a change sent by the last call keeps them when it fails. ANachlesen is tested first
    // because a read-back also has ALaden set.
    if (ANachlesen)
        AppServerCore()->CMDToDataSetAsyncNachlesen(std::move(AParams), memLbsZugangList, std::move(done));
    else if (ALaden)
        AppServerCore()->CMDToDataSetAsync(std::move(AParams), memLbsZugangList, std::move(done));
    else
        AppServerCore()->CMDToDataSetAsyncNotEmpty(std::move(AParams), memLbsZugangList, std::move(done));
}

// The handler hears of an unknown outcome only when the list read back has decided. The
// state before is only known from a list read for the position: without one nothing is sent.
void TvaqTarnLagerModel::LbsZugangAendern(TvaqAppServerCmdParams AParams, const TvaqLbsZugangParams &APos,
                                          const QString &AWas, TZugangGeprueft AGeprueft,
                                          TLbsZugangFinishedHandler AFinishedHandler)
{
    // The single way in which an add or delete reports back. It stores the outcome before it calls
    // the handler and passes a total only for a booking that was carried out.
    const auto melden = [self = QPointer<TvaqTarnLagerModel>(this), handler = std::move(AFinishedHandler)](
                            TNachgelesen AAusgang, const Result &AResult) {
        self->FLbsZugangListAusgang = AAusgang;
        const bool success = AAusgang == TNachgelesen::ngAusgefuehrt;
        if (handler)
            handler(success, success ? mengeGesamt(AResult) : std::nullopt, -1);
    };
    // A delete names a booking listed there (AWas empty: none is).
    if (!LbsZugangListGelesen(APos) || AWas.isEmpty()) {
        // The unread list is the first thing to be named: as long as the position has not been
        // read, a missing booking says nothing about whether it exists.
        LogCore()->LogFehler(LbsZugangListGelesen(APos) ? cLbsZugangNichtGelistet : cLbsZugangNichtGelesen, QString());
        // The refusal is reported at once, within the caller's own call. Callers must be ready for
        // their handler to run before LbsZugangListAddAsync or LbsZugangListDeleteAsync returns.
        melden(TNachgelesen::ngNichtAusgefuehrt, Result());
        return;
    }
    LbsZugangSenden(std::move(AParams), APos, false, false,
                    [self = QPointer<TvaqTarnLagerModel>(this), APos, AWas, geprueft = std::move(AGeprueft),
                     melden](const Result &AResult) {
                        if (!AResult.FOutcomeUnknown) {
                            melden(ausgang(AResult.FSuccess), AResult);
                            return;
                        }
                        // Holds the answer of the read-back for the completion, because the first
                        // answer, with its outcome unknown, has no total to offer.
                        const auto gelesen = std::make_shared<Result>();
                        TNachlesen nachlesen;
                        nachlesen.Was = QStringLiteral("die Buchungsliste der Position");
                        nachlesen.Detail = AWas;
                        // Read as a load, so a failure empties the list and marks it as unread,
                        // and the article's properties are fetched anew. The second true asks for
                        // the read-back call.
                        nachlesen.Lesen = [self, APos, gelesen](std::function<void(bool)> ADone) {
                            self->LbsZugangSenden(self->LbsZugangGetCmd(APos), APos, true, true,
                                                  [ADone, gelesen](const Result &AGelesen) {
                                                      *gelesen = AGelesen;
                                                      ADone(AGelesen.FSuccess);
                                                  });
                        };
                        // Runs on the rows just read and decides between carried out, not carried
                        // out and undecided; the rule itself comes from the add or the delete.
                        nachlesen.Vergleich = [self, geprueft] { return geprueft(*self->memLbsZugangList); };
                        self->AusgangUnbekanntNachlesen(AResult, std::move(nachlesen),
                                                        [self, melden, gelesen](TNachgelesen AAusgang) {
                                                            self->memLbsZugangList->first();
                                                            melden(AAusgang, *gelesen);
                                                        });
                    });
}

// ---------------------------------------------------------------- transfer

void TvaqTarnLagerModel::UmbuchungListEdit()
{
    // Proposes the whole stock of the current row: with 10 in lbs_menge, 10 is entered as the
    // quantity to move. An empty list has no row to read from.
    if (!memUmbuchungList->isEmpty())
        UmbuchungListEdit4Menge(memUmbuchungList->fieldByName(QStringLiteral("lbs_menge"))->asFloat());
}

void TvaqTarnLagerModel::UmbuchungListEdit4Menge(double AMenge)
{
    if (memUmbuchungList->isEmpty())
        return;
    // An edit that is already open is continued, so the quantity can be entered repeatedly within
    // one transaction; after 3 and then 5 the row holds 5. Nothing is sent before
    // UmbuchungListPost.
    if (!memUmbuchungList->isEditing())
        memUmbuchungList->edit();
    memUmbuchungList->fieldByName(QStringLiteral("menge_buchen"))->setAsFloat(AMenge);
}

void TvaqTarnLagerModel::UmbuchungListPost()
{
    // Without a running edit nothing is posted. Otherwise the hooks put in place by a good load
    // set the target place and send the command.
    if (memUmbuchungList->isEditing())
        memUmbuchungList->post();
}

void TvaqTarnLagerModel::UmbuchungListCancel()
{
    if (memUmbuchungList->isEditing())
        memUmbuchungList->cancel();
}

void TvaqTarnLagerModel::memUmbuchungListBeforeEdit(Table &ADataSet)
{
    // Stays open until the edit is cancelled or the server has answered the post, so that a
    // refused transfer can be taken back locally.
    ADataSet.startTransaction();
}

// A cancelled edit changed nothing.
void TvaqTarnLagerModel::memUmbuchungListAfterCancel(Table &ADataSet)
{
    endEditLevel(&ADataSet, true);
}

// The target is whatever location and place are current in the master data now.
void TvaqTarnLagerModel::memUmbuchungListBeforePost(Table &ADataSet)
{
    TvaqTarnDatenModel *daten = GetTarnDatenModel();
    // Without the master data there is no current place to take, and the target fields keep the
    // values they have.
    if (!daten)
        return;
    // Written before the post is completed, so the target belongs to the row's changes that the
    // handler sends. The after-post hook also reads lp_umbuchen again for its text.
    ADataSet.fieldByName(QStringLiteral("lo_umbuchen"))
        ->setValue(daten->memLagerorte->fieldByName(QStringLiteral("lo_idnr"))->value());
    ADataSet.fieldByName(QStringLiteral("lp_umbuchen"))
        ->setValue(daten->memLagerPlaetze->fieldByName(QStringLiteral("lp_idnr"))->value());
}

void TvaqTarnLagerModel::memUmbuchungListAfterPost(Table &ADataSet)
{
    TvaqCmdParamList &zusatz = FUmbuchungListDeltaHandler->XmlZusatzParams();
    zusatz.Clear();
    // As the parameters were just cleared, a number of 0 or less means that the transfer is sent
    // without a receipt restriction.
    if (FiLzrIdNr > 0)
        zusatz.Add(QStringLiteral("LzrIdnr"), FiLzrIdNr);
    // Stock and quantity are taken from the row now, because the answer may replace the rows. They
    // are what a read-back needs to judge whether the stock was moved.
    TUmbuchungPost post{ADataSet.fieldByName(QStringLiteral("lbs_id"))->asInteger(),
                        ADataSet.fieldByName(QStringLiteral("lbs_menge"))->asFloat(),
                        ADataSet.fieldByName(QStringLiteral("menge_buchen"))->asFloat(), QString()};
    post.Was = QStringLiteral("Umbuchung von %1, Artikel %2, Lagerplatz %3 nach %4")
                   .arg(MengeText(post.MengeBuchen), ADataSet.fieldByName(QStringLiteral("lew_artnr"))->asString(),
                        ADataSet.fieldByName(QStringLiteral("lp_kz"))->asString(),
                        PlatzText(ADataSet.fieldByName(QStringLiteral("lp_umbuchen"))->asInteger()));
    // Ended in UmbuchungListPostFertig, after the direct answer or, with an unknown outcome, after
    // the read-back.
    BusyStart();
    FUmbuchungListDeltaHandler->ResolveAsyncSingle(
        [self = QPointer<TvaqTarnLagerModel>(this), post](const Result &AResult, TvaqResolveMode AMode) {
            if (self)
                self->UmbuchungListPosted(AResult, AMode, post);
        });
}

void TvaqTarnLagerModel::UmbuchungListPosted(const Result &AResult, TvaqResolveMode AMode, const TUmbuchungPost &APost)
{
    if (!AResult.FSuccess && AResult.FOutcomeUnknown) {
        TNachlesen nachlesen;
        nachlesen.Was = QStringLiteral("der Bestand");
        nachlesen.Detail = APost.Was;
        nachlesen.Lesen = [this](std::function<void(bool)> ADone) { UmbuchungListNachlesen(std::move(ADone)); };
        // An example with 10 in stock and 4 sent: 6 read back means moved, 10 means not moved, and
        // 7 leaves it undecided. If all 10 were sent, the missing row means moved.
        nachlesen.Vergleich = [this, APost] {
            return TvaqTarnLagerNachlesen::Umbuchung(*memUmbuchungList, APost.LbsId, APost.LbsMenge,
                                                     APost.MengeBuchen, MengeGleich());
        };
        PostAusgangUnbekannt(memUmbuchungList, cUmbuchungTitle, AResult, std::move(nachlesen),
                             [this, APost](TNachgelesen AAusgang) {
                                 // The user is put back on the source row if it still exists in
                                 // the list; without freshly read rows there is nothing to look
                                 // for.
                                 if (FUmbuchungListGelesen)
                                     memUmbuchungList->locate(QStringLiteral("lbs_id"), APost.LbsId);
                                 UmbuchungListPostFertig(AAusgang);
                             });
        return;
    }
    const auto logFehler = [this](const QString &text) { LogCore()->LogFehler(text, QString()); };
    vaqTarnGuard(cUmbuchungTitle, [&] {
        if (!AResult.FSuccess) {
            endEditLevel(memUmbuchungList, false);
            LogCore()->LogFehler(FehlerText(AResult), QString());
            return;
        }
        endEditLevel(memUmbuchungList, true);
        // An unmodified row brings no new list to load. The rows stay as they are, no success text
        // is logged, and the transfer is still reported as carried out.
        if (AMode == rmUnmodified)
            return;
        FUmbuchungListGelesen = LoadListFromAnswer(memUmbuchungList, FUmbuchungListDeltaHandler, AResult);
        LogCore()->LogInfo(QStringLiteral("Umbuchung erfolgreich"), QString());
    }, logFehler);
    // Stands outside the guard, so the busy phase also ends when committing or refilling the list
    // has failed. The result follows the server's answer, not the refilling.
    UmbuchungListPostFertig(ausgang(AResult.FSuccess));
}

// The list as the last load with input asked for it (its hooks off meanwhile, on again only
// with good rows). The source row holds its stock as loaded (not moved), or that less the
// quantity sent, or is gone when nothing is left (moved); another stock means someone else
// changed the row meanwhile: undecided, never "not carried out".
void TvaqTarnLagerModel::UmbuchungListNachlesen(std::function<void(bool AGelesen)> ADone)
{
    // The command builder hands these two back; the read-back has no use for them, and the model's
    // own FiLzrIdNr is left unchanged.
    int lzrIdNr = 0;
    QString ean;
    // Built before the list is detached, so an exception here does not leave the list without its
    // handler and hooks.
    TvaqAppServerCmdParams params = UmbuchungListCmd(FUmbuchungListEingabe, FUmbuchungListLbsIdnr, lzrIdNr, ean);
    DetachUmbuchungList();
    AppServerCore()->CMDToDataSetAsyncNachlesen(
        std::move(params), memUmbuchungList,
        [self = QPointer<TvaqTarnLagerModel>(this), done = std::move(ADone)](const Result &AGelesen) {
            // Becomes true only after the list has been set up without an exception. done is
            // called in every case, also when the model is gone, because the waiting read-back has
            // to come to its end.
            bool gelesen = false;
            if (self)
                vaqTarnGuard(cUmbuchungTitle, [&] {
                    self->UmbuchungListLoaded(AGelesen.FSuccess);
                    gelesen = AGelesen.FSuccess;
                }, [&](const QString &text) { self->LogCore()->LogFehler(text, QString()); });
            done(gelesen);
        });
}

void TvaqTarnLagerModel::UmbuchungListPostFertig(TNachgelesen AAusgang)
{
    BusyEnd();
    FUmbuchungListAusgang = AAusgang;
    // A copy is called, so the receiver may assign or clear the event from within its handler
    // without destroying the function that is running.
    const TPostFinishedEvent event = FOnUmbuchungListPostFinished;
    if (event)
        vaqTarnGuard(cUmbuchungTitle, [&] { event(AAusgang == TNachgelesen::ngAusgefuehrt); },
                     [this](const QString &text) { LogCore()->LogFehler(text, QString()); });
}

QString TvaqTarnLagerModel::PlatzText(int AId) const
{
    // Turns a place's number into its short text for messages. The rows are read by index on
    // purpose: moving the current row of the places would change the target of the next transfer,
    // which is taken from that row.
    if (const TvaqTarnDatenModel *daten = GetTarnDatenModel()) {
        const Table &plaetze = *daten->memLagerPlaetze;
        const int id = plaetze.field(QStringLiteral("lp_idnr"))->index();
        const int kz = plaetze.field(QStringLiteral("lp_kz"))->index();
        for (int row = 0; row < plaetze.recordCount(); ++row)
            if (plaetze.valueAt(row, id).toInt() == AId)
                return plaetze.valueAt(row, kz).toString();
    }
    // Without master data, or for a place that is not listed, the number itself is shown; place 7
    // then appears as "7".
    return QString::number(AId);
}
