#include "TvaqTarnDatenModel.h"

#include "TarnSharedModel.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnSettingsCache.h"
#include "core/base/TarnGuard.h"
#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnLogCore.h"

#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"
#include "types/TvaqArtikelConstTypesHelper.h"
#include "util/TvaqTypUmwandlungFunction.h"

#include <QPointer>
#include <QScopeGuard>

#include <initializer_list>
#include <iterator>
#include <utility>

namespace {

using Result = TvaqAppServerFunctions::TvaqAppServerCmdResult;

const auto S = FieldType::String;
const auto I = FieldType::Integer;
const auto D = FieldType::Float;
const auto B = FieldType::Boolean;

// Switches a table's events and controls off while it is refilled, and back on (controls
// first) however the refill ends.
class QuietLoad
{
public:
    explicit QuietLoad(Table *ATable) : FTable(ATable)
    {
        FTable->disableEvents();
        FTable->disableControls();
    }
    ~QuietLoad()
    {
        FTable->enableControls();
        FTable->enableEvents();
    }
    QuietLoad(const QuietLoad &) = delete;
    QuietLoad &operator=(const QuietLoad &) = delete;

private:
    Table *FTable;
};

} // namespace

// ---------------------------------------------------------------- filter

void TLagerplaetzeFreiFilter::Init()
{
    *this = TLagerplaetzeFreiFilter();
}

QString TLagerplaetzeFreiFilter::GetBHTFilter() const
{
    QStringList parts;
    const std::pair<const char *, double> sizes[] = {
        {" lp.lp_breite >= ", LagerplatzBreite},
        {" lp.lp_hoehe >= ", LagerplatzHoehe},
        {" lp.lp_tiefe >= ", LagerplatzTiefe},
    };
    for (const auto &[column, value] : sizes) {
        if (value > 0)
            parts << QString::fromLatin1(column) + TvaqTypUmwandlungFunction::vaqFloatToStr(value);
    }
    if (parts.isEmpty())
        return QString();
    return QStringLiteral(" ( ") + parts.join(QStringLiteral(" AND ")) + QStringLiteral(" )");
}

// ---------------------------------------------------------------- shared instance

TvaqTarnDatenModel *CreateTarnDatenModel(TvaqTarnAppl *AvaqTarnAppl)
{
    return TTarnSharedModel<TvaqTarnDatenModel>::Create(AvaqTarnAppl);
}

TvaqTarnDatenModel *GetTarnDatenModel()
{
    return TTarnSharedModel<TvaqTarnDatenModel>::Get();
}

void FreeTarnDatenModel()
{
    TTarnSharedModel<TvaqTarnDatenModel>::Free();
}

// ---------------------------------------------------------------- tables

TvaqTarnDatenModel::TvaqTarnDatenModel(QObject *AOwner, TvaqTarnAppl *AvaqTarnAppl)
    : TDatenModelBase(AOwner, AvaqTarnAppl)
    , memLagerorte(NewTable("memLagerorte"))
    , memLagerPlaetze(NewTable("memLagerPlaetze"))
    , memLagerPlaetzeINTERN(NewTable("memLagerPlaetzeINTERN"))
    , memLagerPlaetzeFrei(NewTable("memLagerPlaetzeFrei"))
    , memArtikel(NewTable("memArtikel"))
    , memEinheiten(NewTable("memEinheiten"))
    , memEinheitenPaletten(NewTable("memEinheitenPaletten"))
    , memLagerMindesBestand(NewTable("memLagerMindesBestand"))
    , memVersandartikel(NewTable("memVersandartikel"))
    , FLagerPlaetzeFreiAntwort(NewTable("memLagerPlaetzeFreiAntwort"))
{
    CreateTables();
}

TvaqTarnDatenModel::~TvaqTarnDatenModel() = default;

void TvaqTarnDatenModel::CreateTables()
{
    AddFields(memLagerorte, {{"lo_idnr", I}, {"lo_kz", S}, {"lo_m_kz", S}, {"lo_bezeichnung", S}});
    AddFields(memLagerPlaetze, {{"lp_idnr", I}, {"lp_kz", S}, {"lp_bezeichnung", S}, {"lp_lo_idnr", I},
                                {"lp_breite", D}, {"lp_tiefe", D}, {"lp_hoehe", D}, {"lp_fix_artnr", S},
                                {"IsFixerLP", B}});
    AddFields(memLagerPlaetzeFrei, {{"lp_idnr", I}, {"lp_kz", S}, {"lp_bezeichnung", S}, {"lp_lo_idnr", I},
                                    {"lp_breite", D}, {"lp_tiefe", D}, {"lp_hoehe", D}, {"lp_regal_zeile", I},
                                    {"lp_regal_lp", I}, {"lp_regal_hp", I}, {"lp_regal_pp", I}, {"Belegt", B},
                                    {"Bestand4Artikel", D}, {"lp_fix_artnr", S}, {"IsFixerLP", B}});
    AddFields(memArtikel, {{"art_nr", S}, {"art_bez1", S}, {"art_bez2", S}, {"art_einh", S}, {"al_bestnr", S},
                           {"al_einh", S}, {"al_bests", D}, {"al_uevp1_einh", S}, {"al_uevp1_hoehe", D},
                           {"Custom1", S}, {"Custom2", S}, {"Custom3", S}, {"al_uevp1_menge", D},
                           {"art_vk_einh", S}, {"art_vk_menge", D}, {"art_ean", S}, {"al_art", S}});
    for (Table *units : {memEinheiten, memEinheitenPaletten})
        AddFields(units, {{"tab_kz", S}, {"tab_code", S}, {"tab_bezeichnung", S}, {"tab_cvar1", S},
                          {"tab_nvar1", D}, {"tab_nvar2", D}});
    AddFields(memLagerMindesBestand, {{"lmb_idnr", I}, {"lo_kz", S}, {"lmb_menge", D}, {"lmb_menge_max", D},
                                      {"lmb_stueckelung", D}, {"Lagerbestand", D}});
    AddFields(memVersandartikel, {{"art_nr", S}, {"art_bez1", S}, {"art_bez2", S}, {"art_einh", S},
                                  {"gruppe", S}, {"gruppebez", S}});

    memLagerorte->open();
    memLagerPlaetze->addIndex(QStringLiteral("idxLoIdNr"), QStringLiteral("lp_lo_idnr"));
    memLagerPlaetze->setIndexName(QStringLiteral("idxLoIdNr"));
    memLagerPlaetze->setMasterSource(memLagerorte, QStringLiteral("lo_idnr"), QStringLiteral("lp_lo_idnr"));
    memLagerPlaetze->open();
    memLagerPlaetzeINTERN->attachTo(memLagerPlaetze);
    memLagerPlaetzeINTERN->open();
    for (Table *table : {memLagerPlaetzeFrei, memArtikel, memEinheiten, memEinheitenPaletten, memLagerMindesBestand,
                         memVersandartikel})
        table->open();
    FLagerPlaetzeFreiAntwort->createTableAs(*memLagerPlaetzeFrei);
    FLagerPlaetzeFreiAntwort->open();

    memLagerorte->events().afterScroll = [this](Table &) { LagerorteAfterScroll(); };
    memEinheitenPaletten->events().afterScroll = [this](Table &) { EinheitenPalettenAfterScroll(); };
    memLagerPlaetzeFrei->events().afterScroll = [this](Table &) { LagerPlaetzeFreiAfterScroll(); };
}

// ---------------------------------------------------------------- initialisation

void TvaqTarnDatenModel::DoInitAsync(TInitFinishedHandler AFinishedHandler)
{
    FLagerPlaetzeFreiAutoRefresh = false;
    LagerPlaetzeFreiFilter.Init();
    FLagerPlaetzeFreiOrt = 0;
    FGewaehlterPlatz = {};
    RunInitStep(0, true, std::move(AFinishedHandler));
}

void TvaqTarnDatenModel::RunInitStep(int AIndex, bool ASuccess, TInitFinishedHandler AFinishedHandler)
{
    static const TInitStep steps[] = {&TvaqTarnDatenModel::LadeLagerPlaetze, &TvaqTarnDatenModel::LadeLagerorte,
                                      &TvaqTarnDatenModel::LadeEinheiten, &TvaqTarnDatenModel::LadeEinheitenPaletten,
                                      &TvaqTarnDatenModel::LadeVersandartikel};
    if (AIndex == int(std::size(steps))) {
        DoInitAsyncFinished(ASuccess, AFinishedHandler);
        return;
    }
    (this->*steps[AIndex])([this, AIndex, ASuccess, AFinishedHandler](bool AStepSuccess) {
        RunInitStep(AIndex + 1, ASuccess && AStepSuccess, AFinishedHandler);
    });
}

void TvaqTarnDatenModel::LoadTable(TvaqAppServerCmdParams AParams, Table *ATable, const TStepFinished &ANext)
{
    AppServerCore()->CMDToDataSetAsync(std::move(AParams), ATable,
                                       [self = QPointer<TvaqTarnDatenModel>(this), ANext](const Result &AResult) {
                                           if (self)
                                               ANext(AResult.FSuccess);
                                       });
}

void TvaqTarnDatenModel::LadeLagerPlaetze(const TStepFinished &ANext)
{
    LoadTable(AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetLagerPlaetzeList"), ceChangesNothing), memLagerPlaetze, ANext);
}

void TvaqTarnDatenModel::LadeLagerorte(const TStepFinished &ANext)
{
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetLagerOrteList"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("LagerplatzAktiv"), true);
    LoadTable(std::move(params), memLagerorte, ANext);
}

void TvaqTarnDatenModel::LadeEinheiten(const TStepFinished &ANext)
{
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetDataInfos"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("Key"), QStringLiteral("E"), TvaqCmdParam::ftString);
    LoadTable(std::move(params), memEinheiten, ANext);
}

// A successful load ends on an added row "Keine": the choice of no pallet.
void TvaqTarnDatenModel::LadeEinheitenPaletten(const TStepFinished &ANext)
{
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetDataInfos"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("Key"), QStringLiteral("E"), TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Restriction"), QStringLiteral("tab_cvar1='PAL'"), TvaqCmdParam::ftString);
    LoadTable(std::move(params), memEinheitenPaletten, [this, ANext](bool ASuccess) {
        if (ASuccess) {
            Table &t = *memEinheitenPaletten;
            t.append();
            t.fieldByName(QStringLiteral("tab_kz"))->setAsString(QStringLiteral("E"));
            t.fieldByName(QStringLiteral("tab_code"))->setAsString(QStringLiteral(""));
            t.fieldByName(QStringLiteral("tab_bezeichnung"))->setAsString(QStringLiteral("Keine"));
            t.fieldByName(QStringLiteral("tab_cvar1"))->setAsString(QStringLiteral("PAL"));
            t.post();
        }
        ANext(ASuccess);
    });
}

void TvaqTarnDatenModel::LadeVersandartikel(const TStepFinished &ANext)
{
    QString restriction;
    QString fields;
    const bool read = ReadSettings(QStringLiteral("TvaqTarnDatenModel.LadeVersandartikel"), [&] {
        TvaqXmlSettings *settings = AppServerCore()->Settings();
        const QString section = QStringLiteral("Kommissionieren");
        restriction = settings->ReadString(section, QStringLiteral("VersandartikelBedingung"));
        fields = settings->ReadMemo(section, QStringLiteral("VersandartikelGruppierung"));
    });
    if (!read) {
        ANext(false);
        return;
    }
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetArtikelInfos"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("Restriction"), restriction, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("ZusatzFields"), fields, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Orderby"), QStringLiteral("gruppe, art_nr"), TvaqCmdParam::ftString);
    LoadTable(std::move(params), memVersandartikel, ANext);
}

bool TvaqTarnDatenModel::ReadSettings(const QString &ATitle, const std::function<void()> &AStep)
{
    return vaqTarnGuard(ATitle, AStep, [this](const QString &AMessage) { LogCore()->LogFehler(AMessage, QString()); });
}

// ---------------------------------------------------------------- look-ups

QString TvaqTarnDatenModel::MakeArtikelCustomFields(const QString &AField1, const QString &AField2,
                                                    const QString &AField3)
{
    QStringList parts;
    const QString fields[] = {AField1, AField2, AField3};
    for (int i = 0; i < 3; ++i) {
        if (!fields[i].trimmed().isEmpty())
            parts << fields[i] + QStringLiteral(" AS Custom%1").arg(i + 1);
    }
    parts << QStringLiteral("al_art");
    return parts.join(QStringLiteral(" , "));
}

// Built on the first look-up and kept; a missing setting is reported and tried again next time.
bool TvaqTarnDatenModel::ArtikelCustomFields(QString &AFields)
{
    if (!FArtikelCustomFieldsBuilt) {
        const bool read = ReadSettings(QStringLiteral("TvaqTarnDatenModel.ArtikelCustomFields"), [this] {
            TvaqXmlSettings *settings = AppServerCore()->Settings();
            const QString section = QStringLiteral("Allgemein");
            const QString field1 = settings->ReadString(section, QStringLiteral("ArtikelCustomField1"));
            const QString field2 = settings->ReadString(section, QStringLiteral("ArtikelCustomField2"));
            const QString field3 = settings->ReadString(section, QStringLiteral("ArtikelCustomField3"));
            FArtikelCustomFields = MakeArtikelCustomFields(field1, field2, field3);
        });
        if (!read)
            return false;
        FArtikelCustomFieldsBuilt = true;
    }
    AFields = FArtikelCustomFields;
    return true;
}

void TvaqTarnDatenModel::DoRefreshArtikelInfos(const QString &AArtNr, const QString &AEan, int ALzrIdnr,
                                               TFinishedHandler AFinishedHandler)
{
    DoRefreshArtikelInfosInt(AArtNr, AEan, ALzrIdnr, QString(), false, std::move(AFinishedHandler));
}

void TvaqTarnDatenModel::DoRefreshArtikelInfosWithCheck(const QString &AArtNr, const QString &AEan, int ALzrIdnr,
                                                        const QString &ARestriction, TFinishedHandler AFinishedHandler)
{
    DoRefreshArtikelInfosInt(AArtNr, AEan, ALzrIdnr, ARestriction, true, std::move(AFinishedHandler));
}

void TvaqTarnDatenModel::DoRefreshArtikelInfosInt(const QString &AArtNr, const QString &AEan, int ALzrIdnr,
                                                  const QString &ARestriction, bool AOneRow,
                                                  TFinishedHandler AFinishedHandler)
{
    QString fields;
    if (AArtNr.isEmpty() || !ArtikelCustomFields(fields)) {
        if (AFinishedHandler)
            AFinishedHandler(false);
        return;
    }
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetArtikelInfos"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("ArtNr"), AArtNr, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Ean"), AEan, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("LzrIdnr"), ALzrIdnr);
    params.ParamList.Add(QStringLiteral("ZusatzFields"), fields, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Restriction"), ARestriction, TvaqCmdParam::ftString);
    AppServerCore()->CMDToDataSetAsync(
        std::move(params), memArtikel,
        [self = QPointer<TvaqTarnDatenModel>(this), AOneRow, handler = std::move(AFinishedHandler)](
            const Result &AResult) {
            if (!self)
                return;
            if (AResult.FSuccess) {
                // An article without a pallet unit finds the row "Keine".
                const QString pallet = self->memArtikel->fieldByName(QStringLiteral("al_uevp1_einh"))->asString();
                self->memEinheitenPaletten->locate(QStringLiteral("tab_code"), pallet);
            } else if (!AResult.FErrorText.isEmpty()) {
                self->LogCore()->LogWarnung(AResult.ErrorCodeText(), QString());
            }
            if (handler)
                handler(AResult.FSuccess && (!AOneRow || self->memArtikel->recordCount() == 1));
        });
}

void TvaqTarnDatenModel::DoRefreshArtikelMinBst(const QString &AArtNr, int ALoIdNr, TFinishedHandler AFinishedHandler)
{
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetArtikelMinBstInfos"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("ArtNr"), AArtNr, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("LoIdNr"), ALoIdNr);
    LoadTable(std::move(params), memLagerMindesBestand, [handler = std::move(AFinishedHandler)](bool ASuccess) {
        if (handler)
            handler(ASuccess);
    });
}

// The answer goes into a table of its own first, so that an answer to a superseded search
// (the user moved on to another location meanwhile) cannot show another location's places.
void TvaqTarnDatenModel::DoRefreshLagerplaetzeFrei(std::function<void()> AOnFinished)
{
    if (FOnRefreshLagerplaetzeFreiBefore)
        FOnRefreshLagerplaetzeFreiBefore();
    const int location = memLagerorte->fieldByName(QStringLiteral("lo_idnr"))->asInteger();
    QString restriction = QStringLiteral("lo.lo_idnr = ") + QString::number(location);
    const QString sizes = LagerPlaetzeFreiFilter.GetBHTFilter();
    if (!sizes.isEmpty())
        restriction += QStringLiteral(" AND ") + sizes;
    TvaqAppServerCmdParams params = AppServerCore()->MakeDefaultCmdParams(QStringLiteral("GetLagerPlaetzeList"), ceChangesNothing);
    params.ParamList.Add(QStringLiteral("Restriction"), restriction, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("NurFreie"), LagerPlaetzeFreiFilter.NurFreie);
    params.ParamList.Add(QStringLiteral("ArtNr"), LagerPlaetzeFreiFilter.FuerArtNr, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Belegung"), true);
    params.ParamList.Add(QStringLiteral("Bestand4ArtNr"), LagerPlaetzeFreiFilter.MitBestandFuerArtNr,
                         TvaqCmdParam::ftString);
    const quint64 search = ++FLagerPlaetzeFreiSuche;
    FLagerPlaetzeFreiOrt = location;
    // A place made current elsewhere is not shown among another location's places.
    if (FGewaehlterPlatz.Ort != location)
        FGewaehlterPlatz = {};
    AppServerCore()->CMDToDataSetAsync(
        std::move(params), FLagerPlaetzeFreiAntwort,
        [self = QPointer<TvaqTarnDatenModel>(this), search,
         onFinished = std::move(AOnFinished)](const Result &AResult) {
            if (self)
                self->LagerPlaetzeFreiLoaded(AResult, search, onFinished);
        });
}

void TvaqTarnDatenModel::LagerPlaetzeFreiLoaded(const Result &AResult, quint64 ASearch,
                                                const std::function<void()> &AOnFinished)
{
    if (ASearch == FLagerPlaetzeFreiSuche) {
        {
            QuietLoad quiet(memLagerPlaetzeFrei);
            if (AResult.FSuccess)
                memLagerPlaetzeFrei->loadFromTable(*FLagerPlaetzeFreiAntwort);
            else
                memLagerPlaetzeFrei->emptyTable();
        }
        if (!AResult.FSuccess)
            FLagerPlaetzeFreiOrt = 0;
        else if (FGewaehlterPlatz.Platz > 0)
            memLagerPlaetzeFrei->locate(QStringLiteral("lp_idnr"), FGewaehlterPlatz.Platz);
    }
    if (FOnRefreshLagerplaetzeFreiFinished)
        FOnRefreshLagerplaetzeFreiFinished();
    if (AOnFinished)
        AOnFinished();
}

// ---------------------------------------------------------------- cursor handling

void TvaqTarnDatenModel::SetLagerPlaetzeFreiAutoRefresh(bool AValue)
{
    FLagerPlaetzeFreiAutoRefresh = AValue;
    if (!AValue)
        return;
    memLagerorte->disableEvents();
    memLagerorte->first();
    memLagerorte->enableEvents();
    LagerorteAfterScroll();
}

bool TvaqTarnDatenModel::SetLagerplatzFromID(int ALagerplatzID)
{
    // The field, not the setter: setting the flag again must not move to the first location.
    const bool autoRefresh = std::exchange(FLagerPlaetzeFreiAutoRefresh, false);
    const auto restore = qScopeGuard([&] { FLagerPlaetzeFreiAutoRefresh = autoRefresh; });
    if (!memLagerPlaetzeINTERN->isActive())
        memLagerPlaetzeINTERN->open();
    if (!memLagerPlaetzeINTERN->locate(QStringLiteral("lp_idnr"), ALagerplatzID))
        return false;
    const int location = memLagerPlaetzeINTERN->fieldByName(QStringLiteral("lp_lo_idnr"))->asInteger();
    // A place whose location is not loaded is not current, whatever else moved.
    if (!memLagerorte->locate(QStringLiteral("lo_idnr"), location)
        || !memLagerPlaetze->locate(QStringLiteral("lp_idnr"), ALagerplatzID))
        return false;
    // Free places that follow the location follow the place too: those of its location, with
    // it as their current row. Otherwise the next switch-on of the auto refresh searches anew.
    if (autoRefresh) {
        FGewaehlterPlatz = {location, ALagerplatzID};
        if (FLagerPlaetzeFreiOrt == location)
            memLagerPlaetzeFrei->locate(QStringLiteral("lp_idnr"), ALagerplatzID);
        else
            DoRefreshLagerplaetzeFrei({});
    }
    return true;
}

void TvaqTarnDatenModel::LagerorteAfterScroll()
{
    if (!FLagerPlaetzeFreiAutoRefresh) {
        if (FOnLagerorteAfterScroll)
            FOnLagerorteAfterScroll();
        return;
    }
    DoRefreshLagerplaetzeFrei([this] {
        if (FOnLagerorteAfterScroll)
            FOnLagerorteAfterScroll();
    });
}

void TvaqTarnDatenModel::EinheitenPalettenAfterScroll()
{
    LagerPlaetzeFreiFilter.LagerplatzBreite = memEinheitenPaletten->fieldByName(QStringLiteral("tab_nvar1"))->asFloat();
    LagerPlaetzeFreiFilter.LagerplatzTiefe = memEinheitenPaletten->fieldByName(QStringLiteral("tab_nvar2"))->asFloat();
    if (FOnEinheitenPalettenAfterScroll)
        FOnEinheitenPalettenAfterScroll();
}

void TvaqTarnDatenModel::LagerPlaetzeFreiAfterScroll()
{
    const int place = memLagerPlaetzeFrei->fieldByName(QStringLiteral("lp_idnr"))->asInteger();
    if (place > 0)
        memLagerPlaetze->locate(QStringLiteral("lp_idnr"), place);
}

// ---------------------------------------------------------------- quantity entry

bool TvaqTarnDatenModel::VKRegel() const
{
    const double menge = memArtikel->fieldByName(QStringLiteral("art_vk_menge"))->asFloat();
    return menge > 0 && menge != 1;
}

bool TvaqTarnDatenModel::EKRegel() const
{
    const double menge = memArtikel->fieldByName(QStringLiteral("al_bests"))->asFloat();
    const QString art = memArtikel->fieldByName(QStringLiteral("al_art"))->asString();
    return menge > 0 && menge != 1
        && TvaqArtikelConstTypesHelper::StringToArtliefBezugsart(art) == TvaqArtLiefBezugsart::albEinkauf;
}

bool TvaqTarnDatenModel::MengenEingabe2MengenVK() const
{
    switch (AppServerCore()->SettingsCache().MengenEingabeTypeAbgang()) {
    case TTarnMengenEingabeType::ometAuto: return VKRegel();
    case TTarnMengenEingabeType::ometImmer2MengenFelder: return true;
    case TTarnMengenEingabeType::ometImmer1MengenFeld: return false;
    }
    return true;
}

bool TvaqTarnDatenModel::MengenEingabe2MengenEK() const
{
    switch (AppServerCore()->SettingsCache().MengenEingabeTypeZugang()) {
    case TTarnMengenEingabeType::ometAuto: return EKRegel();
    case TTarnMengenEingabeType::ometImmer2MengenFelder: return true;
    case TTarnMengenEingabeType::ometImmer1MengenFeld: return false;
    }
    return true;
}

bool TvaqTarnDatenModel::MengenEingabe2MengenUmbuchen() const
{
    switch (AppServerCore()->SettingsCache().MengenEingabeTypeUmbuchen()) {
    case TTarnMengenEingabeTypeUmbuchen::ometuAbgang: return MengenEingabe2MengenVK();
    case TTarnMengenEingabeTypeUmbuchen::ometuZugang: return MengenEingabe2MengenEK();
    }
    return false;
}
