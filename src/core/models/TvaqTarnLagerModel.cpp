/*
 * Fills the stock tables from server commands and prepares the transfer and booking-out lists for
 * row edits that go back through change-log handlers. The simple reads build a command and hand it
 * to LoadList, which sorts the table and runs the caller's handler. The transfer-list load takes a
 * longer path: build the command, open a busy phase, detach the list, ask for the rows and the
 * article side by side, then attach the list again after a good answer. Callbacks can outlive the
 * model, so they hold it through a QPointer and test that before touching it or its tables.
 */
#include "TvaqTarnLagerModel.h"

#include "TarnSharedModel.h"
#include "TvaqTarnDatenModel.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnSettingsCache.h"
#include "core/base/TarnGuard.h"
#include "core/base/TarnMainThread.h"
#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"

#include "barcode/TvaqEAN128.h"
#include "settings/TvaqXmlSettings.h"

#include <QPointer>

#include <initializer_list>
#include <memory>
#include <utility>

namespace {

using Result = TvaqAppServerFunctions::TvaqAppServerCmdResult;

const auto S = FieldType::String;
const auto I = FieldType::Integer;
const auto D = FieldType::Float;
const auto DT = FieldType::Date;

// The fields the three booking lists begin with.
const std::initializer_list<TBaseModel::TFieldSpec> BuchungListFields{
    {"vaqrowid", I},       {"lew_idnr", I},  {"lew_artnr", S},      {"lew_charge", S}, {"lew_datum", DT},
    {"lew_snr", S},        {"lo_kz", S},     {"lo_bezeichnung", S}, {"lp_kz", S},      {"lp_bezeichnung", S},
    {"menge_buchen", D},   {"lbs_menge", D}, {"lo_idnr", I},        {"lp_idnr", I},    {"lbs_id", I},
    {"lo_umbuchen", I},    {"lp_umbuchen", I},
};

const QString cLadeTitle = QStringLiteral("TvaqTarnLagerModel.UmbuchungListLadeAsync");

} // namespace

const QString TvaqTarnLagerModel::BestandListSort = QStringLiteral("lo_kz;lp_kz;lew_datum;lbs_lzr_idnr");
const QString TvaqTarnLagerModel::BuchungListSort = QStringLiteral("lo_kz;lp_kz;lew_datum;vaqrowid");

// ---------------------------------------------------------------- shared instance

TvaqTarnLagerModel *CreateTarnLagerModel(TvaqTarnAppl *AvaqTarnAppl)
{
    return TTarnSharedModel<TvaqTarnLagerModel>::Create(AvaqTarnAppl);
}

TvaqTarnLagerModel *GetTarnLagerModel()
{
    return TTarnSharedModel<TvaqTarnLagerModel>::Get();
}

void FreeTarnLagerModel()
{
    TTarnSharedModel<TvaqTarnLagerModel>::Free();
}

// ---------------------------------------------------------------- transfer-list load

// One transfer-list load: the list answer and the article look-up each count once; after
// the last one the busy phase ends and the caller's handler gets the list's row count.
class TvaqTarnLagerModel::TUmbuchungListLoad
{
public:
    // Bit values, so a set of awaited answers fits in one int: 1 | 2 = 3 waits for both, 2 for the
    // article look-up alone.
    enum TAnswer { aList = 1, aArtikel = 2 };

    TUmbuchungListLoad(TvaqTarnLagerModel *AModel, int AAwaited, TMengeFinishedHandler AFinishedHandler)
        : FModel(AModel), FAwaited(AAwaited), FFinishedHandler(std::move(AFinishedHandler))
    {
    }

    // Clears the answer's bit and finishes when none is left. With both awaited, the list answer
    // turns 3 into 2 and returns; the article answer turns 2 into 0 and ends the load. The order
    // of the two answers does not matter.
    void Answered(TAnswer AAnswer)
    {
        // An answer that is not awaited, or was already counted, is ignored. This keeps BusyEnd
        // and the handler from running twice for one load.
        if (!(FAwaited & AAnswer))
            return;
        FAwaited &= ~AAnswer;
        // The pointer is null once the model is destroyed; neither the busy count nor the list may
        // be touched then.
        if (FAwaited || !FModel)
            return;
        TvaqTarnLagerModel *model = FModel;
        // Pairs with the BusyStart in UmbuchungListLadeAsync. It comes before the handler, so a
        // handler that raises cannot leave the busy phase open.
        model->BusyEnd();
        if (FFinishedHandler)
            vaqTarnGuard(cLadeTitle, [&] { FFinishedHandler(double(model->memUmbuchungList->recordCount())); },
                         [model](const QString &text) { model->LogCore()->LogFehler(text, QString()); });
    }

private:
    QPointer<TvaqTarnLagerModel> FModel;
    // The bits of the answers still outstanding; 0 means the load is finished.
    int FAwaited;
    TMengeFinishedHandler FFinishedHandler;
};

// ---------------------------------------------------------------- tables

TvaqTarnLagerModel::TvaqTarnLagerModel(QObject *AOwner, TvaqTarnAppl *AvaqTarnAppl)
    : TBaseModel(AOwner, AvaqTarnAppl)
    , memArtikelLagerbestandList(NewTable("memArtikelLagerbestandList"))
    , memLagerOrtBestandList(NewTable("memLagerOrtBestandList"))
    , memUmbuchungList(NewTable("memUmbuchungList"))
    , memLbsAbgangList(NewTable("memLbsAbgangList"))
    , memLbsZugangList(NewTable("memLbsZugangList"))
    , memNachmagazinierung(NewTable("memNachmagazinierung"))
    , FLbsAbgangListDeltaHandler(new TXmlLbsAbgangListDeltaHandler(this))
    , FmemUmbuchungListTemp(NewTable("memUmbuchungListTemp"))
    , FUmbuchungListDeltaHandler(new TXmlUmbuchungListDeltaHandler(this))
{
    // The tables have their fields and are open before SetUpBuchungen works on them.
    CreateTables();
    // Both change-log handlers get their default command parameters from this one callback, which
    // asks the model each time it is called.
    const TGetDefaultCmdParamsCallBack defaults = [this](TvaqAppServerCmdParams &AParams) {
        GetDefaultCmdParams(AParams);
    };
    FUmbuchungListDeltaHandler->SetXmlCmdNameModify(QStringLiteral("MakeArtikelUmbuchung"));
    FUmbuchungListDeltaHandler->SetGetDefaultCmdParamsCallBack(defaults);
    FLbsAbgangListDeltaHandler->SetXmlCmdNameModify(QStringLiteral("LbsAbgangListeGefall"));
    FLbsAbgangListDeltaHandler->SetGetDefaultCmdParamsCallBack(defaults);
    SetUpBuchungen();
}

// A transfer-list load or a post still waiting for its answer ends its busy phase with the
// base; its handler or event is not called.
TvaqTarnLagerModel::~TvaqTarnLagerModel() = default;

void TvaqTarnLagerModel::CreateTables()
{
    AddFields(memArtikelLagerbestandList,
              {{"idnr", I}, {"lo_kz", S}, {"lp_kz", S}, {"lbs_lzr_idnr", I}, {"menge_lbs_fv", D},
               {"menge_lbs_qs", D}, {"menge_res", D}, {"menge_bes", D}, {"lew_datum", DT}, {"lew_charge", S},
               {"lbsidnr", I}, {"lew_artnr", S}, {"BelegNr", S}, {"menge_kom", D}});
    AddFields(memLagerOrtBestandList,
              {{"idnr", I}, {"artnr", S}, {"lo_kz", S}, {"lp_kz", S}, {"art_bez1", S}, {"art_bez2", S},
               {"menge_lbs_fv", D}, {"menge_lbs_qs", D}, {"menge_res", D}, {"menge_bes", D}, {"lbs_lzr_idnr", I},
               {"lew_charge", S}, {"lew_datum", DT}, {"lbsidnr", I}, {"BelegNr", S}, {"menge_kom", D}});
    // The 17 shared fields go in first and the lists' own fields follow, which makes 19 for
    // transfers, 21 for booking out and 23 for booking in.
    for (Table *list : {memUmbuchungList, memLbsAbgangList, memLbsZugangList})
        AddFields(list, BuchungListFields);
    // Here lbs_art stands before lzr_id, while the other two booking lists have them the other way
    // round. The field order reaches the server with the modify command, so do not align the lists
    // for looks.
    AddFields(memUmbuchungList, {{"lbs_art", I}, {"lzr_id", I}});
    AddFields(memLbsAbgangList, {{"menge_kom", D}, {"menge_kom_a", D}, {"lzr_id", I}, {"lbs_art", I}});
    AddFields(memLbsZugangList, {{"lzr_id", I}, {"lbs_art", I}, {"menge_res", D}, {"menge_wa", D},
                                 {"menge_buchen_leh", D}, {"lbm_guid", S}});
    AddFields(memNachmagazinierung,
              {{"artnr", S}, {"art_bez1", S}, {"art_bez2", S}, {"art_einh", S}, {"mindestbestand_lo", D},
               {"maximalbestand_lo", D}, {"stueckelung_lo", D}, {"lagerstand_lo", D}, {"LoIdNr", I}, {"LoKz", S},
               {"VonLoIdNr", I}, {"VonLoKz", S}, {"VonLoMenge", D}, {"VorschlagMenge", D}, {"ZuLpIdNr", I},
               {"ZuLpKz", S}, {"VonLpKz", S}});
    // Fields are added before a table is opened. The scratch table FmemUmbuchungListTemp is not in
    // this list and gets no fields here.
    for (Table *table : {memArtikelLagerbestandList, memLagerOrtBestandList, memUmbuchungList, memLbsAbgangList,
                         memLbsZugangList, memNachmagazinierung})
        table->open();
    // Only the two lists edited row by row keep a change log, from which their handlers take what
    // to send. Bookings in go out as commands of their own, so memLbsZugangList needs none.
    memUmbuchungList->setChangeLogEnabled(true);
    memLbsAbgangList->setChangeLogEnabled(true);
}

// ---------------------------------------------------------------- reads

void TvaqTarnLagerModel::LoadList(TvaqAppServerCmdParams AParams, Table *ATable, const QString &ASort,
                                  TFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    // The result is not looked at: the continuation runs after a failure too, so a caller's
    // handler must cope with an empty table.
    AppServerCore()->CMDToDataSetAsync(
        std::move(AParams), ATable,
        [self = QPointer<TvaqTarnLagerModel>(this), ATable, ASort,
         handler = std::move(AFinishedHandler)](const Result &) {
            // The table belongs to the model, so this test also guards ATable, which is captured
            // as a plain pointer.
            if (!self)
                return;
            // An empty sort order leaves both the row order and the current row as the answer left
            // them.
            if (!ASort.isEmpty()) {
                ATable->setSortFields(ASort);
                // Moves only after sorting, so that the current row is the first of the sorted
                // order.
                ATable->first();
            }
            if (handler)
                handler();
        });
}

void TvaqTarnLagerModel::ArtikelLagerOrtBestandListLadeAsync(const QString &AArtikelnummer, const QString &AEan,
                                                             int ALzrIdNr, int ANoLortIdNr,
                                                             TFinishedHandler AFinishedHandler)
{
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetLagerbestandDetail"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("ArtNr"), AArtikelnummer, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Ean"), AEan, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("LzrIdnr"), ALzrIdNr);
    // Leaves one storage location out of the result: 7 sends "lo_idnr <> 7". With 0 or a negative
    // number the parameter is not sent at all and no location is excluded.
    if (ANoLortIdNr > 0)
        params.ParamList.Add(QStringLiteral("Restriction"),
                             QStringLiteral("lo_idnr <> ") + QString::number(ANoLortIdNr), TvaqCmdParam::ftString);
    LoadList(std::move(params), memArtikelLagerbestandList, BestandListSort, std::move(AFinishedHandler));
}

void TvaqTarnLagerModel::LagerOrtBestandListLadeAsync(int ALagerortIdNr, int ALagerplatzIdNr,
                                                      TFinishedHandler AFinishedHandler)
{
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetLagerOrtBestandList"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("LoIdNr"), ALagerortIdNr);
    // Both numbers are sent as given, a place of 0 included; there is no optional parameter here.
    params.ParamList.Add(QStringLiteral("LpIdNr"), ALagerplatzIdNr);
    LoadList(std::move(params), memLagerOrtBestandList, BestandListSort, std::move(AFinishedHandler));
}

void TvaqTarnLagerModel::NachmagazinierungListLadeAsync(const QString &AArtikelFilter,
                                                        TFinishedHandler AFinishedHandler)
{
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("Nachmagazinierung"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("ArtNr"), AArtikelFilter, TvaqCmdParam::ftString);
    // No sort order is passed, so the proposals stay in the order of the answer.
    LoadList(std::move(params), memNachmagazinierung, QString(), std::move(AFinishedHandler));
}

// The setting and the command are made before the busy phase opens, so that a missing
// setting (or any failure to make the command) leaves neither a busy phase nor a detached
// list behind.
void TvaqTarnLagerModel::UmbuchungListLadeAsync(const QString &AInputString, int ALbsIdnr,
                                                TMengeFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    // Decides both whether a list command is sent and which answers the load waits for.
    const bool withList = !AInputString.isEmpty();
    QString ean;
    TvaqAppServerCmdParams params;
    if (withList) {
        // Decoded into a local first. If making the command raises, LzrIdNr() and the two kept
        // inputs still describe the previous load.
        int lzrIdNr = 0;
        params = UmbuchungListCmd(AInputString, ALbsIdnr, lzrIdNr, ean);
        FiLzrIdNr = lzrIdNr;
        // The input, the stock row and FiLzrIdNr change together, because the read-back after an
        // unknown outcome repeats the load from them.
        FUmbuchungListEingabe = AInputString;
        FUmbuchungListLbsIdnr = ALbsIdnr;
    }

    BusyStart();
    // Must precede the request: rows arriving with the handler and hooks attached would be treated
    // like a user's edits.
    DetachUmbuchungList();
    // Both answers are counted before either is asked for: the look-up of an empty input
    // answers before its call returns.
    const auto load = std::make_shared<TUmbuchungListLoad>(
        this, withList ? TUmbuchungListLoad::aList | TUmbuchungListLoad::aArtikel : TUmbuchungListLoad::aArtikel,
        std::move(AFinishedHandler));
    if (withList) {
        AppServerCore()->CMDToDataSetAsync(
            std::move(params), memUmbuchungList,
            [self = QPointer<TvaqTarnLagerModel>(this), load](const Result &AResult) {
                // Guarded so that an exception while sorting or attaching is logged and the answer
                // below still counts; otherwise the busy phase would never end.
                if (self)
                    vaqTarnGuard(cLadeTitle, [&] { self->UmbuchungListLoaded(AResult.FSuccess); },
                                 [&](const QString &text) { self->LogCore()->LogFehler(text, QString()); });
                // Counted after the list is sorted and attached, so the caller's handler finds it
                // ready for editing.
                load->Answered(TUmbuchungListLoad::aList);
            });
    }
    TvaqTarnDatenModel *daten = GetTarnDatenModel();
    // False when there is no master-data model or when the call raised; no answer can be relied on
    // then.
    const bool asked = daten
        && vaqTarnGuard(
               cLadeTitle,
               [&] {
                   // With an empty input, ean is empty and FiLzrIdNr is still the reference of the
                   // last load with an input. The look-up's success flag is ignored, since a
                   // failed look-up must end the wait as well.
                   daten->DoRefreshArtikelInfos(AInputString, ean, FiLzrIdNr,
                                                [load](bool) { load->Answered(TUmbuchungListLoad::aArtikel); });
               },
               [this](const QString &text) { LogCore()->LogFehler(text, QString()); });
    // Stands in for the missing answer. If the look-up answered before it raised, its bit is
    // already cleared and this call does nothing.
    if (!asked)
        load->Answered(TUmbuchungListLoad::aArtikel);
}

// Changes no member: the reference and the EAN go back through the out parameters, and the caller
// decides when to keep them.
TvaqTarnLagerModel::TvaqAppServerCmdParams TvaqTarnLagerModel::UmbuchungListCmd(const QString &AInputString,
                                                                                int ALbsIdnr, int &ALzrIdNr,
                                                                                QString &AEan) const
{
    const bool nurFreiVerwendbar =
        AppServerCore()->Settings()->ReadBoolean(QStringLiteral("Umbuchen"), QStringLiteral("NurFreiVerwendbareLBS"));
    const TvaqEAN128::TDecodeResult128 decoded = TvaqEAN128::Decode128LzrOrEan(AInputString);
    // Both are reset first, so an input that does not decode returns 0 and an empty EAN instead of
    // the caller's old values.
    ALzrIdNr = 0;
    AEan.clear();
    if (decoded.Success) {
        // A storage-receipt reference wins over an EAN, so at most one of the two is set.
        if (decoded.LzrIdNr > 0)
            ALzrIdNr = decoded.LzrIdNr;
        else
            AEan = decoded.EAN;
    }
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetArtikelUmbuchungList"), ceChangesNothing);
    // Exactly one search key is sent. A scan with reference 4711 sends "LzrIdnr" 4711 and no
    // "ArtikelNr"; a scan with only an EAN sends that EAN; typed text that does not decode goes
    // out as typed.
    if (ALzrIdNr > 0)
        params.ParamList.Add(QStringLiteral("LzrIdnr"), ALzrIdNr);
    else
        params.ParamList.Add(QStringLiteral("ArtikelNr"), AEan.isEmpty() ? AInputString : AEan,
                             TvaqCmdParam::ftString);
    // Without a particular stock row the cached setting decides on "Bestandsgenau"; with one, say
    // 55, it is true whatever the setting says.
    if (ALbsIdnr <= 0) {
        params.ParamList.Add(QStringLiteral("Bestandsgenau"), AppServerCore()->SettingsCache().LagerBestandsgenau());
    } else {
        params.ParamList.Add(QStringLiteral("LbsIdnr"), ALbsIdnr);
        params.ParamList.Add(QStringLiteral("Bestandsgenau"), true);
    }
    params.ParamList.Add(QStringLiteral("LbsArt"), nurFreiVerwendbar ? 1 : 0);
    return params;
}

void TvaqTarnLagerModel::UmbuchungListLoaded(bool ASuccess)
{
    // Set on failure as well, so an earlier good load cannot make an emptied list look as if it
    // had been read.
    FUmbuchungListGelesen = ASuccess;
    if (ASuccess) {
        // Sorted while still detached, before the checkpoint and the hooks come back.
        memUmbuchungList->setSortFields(BuchungListSort);
        AttachUmbuchungList();
        LogCore()->LogInfo(QString(), QString());
    }
    // Runs in both cases; after a failure the list has no rows to move to.
    memUmbuchungList->first();
}

void TvaqTarnLagerModel::DetachUmbuchungList()
{
    // Takes the list away from its change-log handler; the two hooks below are cleared separately.
    // Other events of the table are not touched here.
    FUmbuchungListDeltaHandler->SetDataSet(nullptr);
    memUmbuchungList->events().beforePost = nullptr;
    memUmbuchungList->events().afterPost = nullptr;
}

// The loaded rows count as unchanged.
void TvaqTarnLagerModel::AttachUmbuchungList()
{
    FUmbuchungListDeltaHandler->SetDataSet(memUmbuchungList);
    // Comes before the hooks are restored, so the first post afterwards carries only the user's
    // own change and none of the loaded rows.
    memUmbuchungList->checkPoint();
    // The hooks are restored from the members that keep them, since DetachUmbuchungList overwrote
    // the table's own copies.
    memUmbuchungList->events().beforePost = FUmbuchungListBeforePost;
    memUmbuchungList->events().afterPost = FUmbuchungListAfterPost;
}
