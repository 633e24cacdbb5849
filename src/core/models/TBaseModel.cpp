#include "TBaseModel.h"

#include "TvaqTarnPositionFertig.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnSettingsCache.h"
#include "core/base/TarnGuard.h"
#include "core/base/TarnMainThread.h"
#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"

#include "appserver/TvaqAppServerTypes.h"
#include "table/Table.h"
#include "util/DisplayFormat.h"

#include <QPointer>

#include <memory>

TBaseModel::TBaseModel(QObject *AOwner, TvaqTarnAppl *AvaqTarnAppl) : QObject(AOwner), FvaqTarnAppl(AvaqTarnAppl)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    AutomatikModus = asamAuto;
}

TBaseModel::~TBaseModel()
{
    while (FBusyOffen > 0)
        BusyEnd();
}

void TBaseModel::BusyStart()
{
    ++FBusyOffen;
    FvaqTarnAppl->AsyncCore()->NotifyAsyncWorkStart();
}

void TBaseModel::BusyEnd()
{
    --FBusyOffen;
    FvaqTarnAppl->AsyncCore()->NotifyAsyncWorkEnd();
}

void TBaseModel::GetDefaultCmdParams(TvaqAppServerCmdParams &ADefaultCmdParams) const
{
    ADefaultCmdParams = AppServerCore()->MakeDefaultCmdParams(QString());
}

TvaqTarnAppServerCore *TBaseModel::AppServerCore() const
{
    return FvaqTarnAppl->AppServerCore();
}

TvaqTarnLogCore *TBaseModel::LogCore() const
{
    return FvaqTarnAppl->LogCore();
}

// The application object outlives its models: the bracket ends and the user is told also when
// the model was freed during the read.
void TBaseModel::AusgangUnbekanntNachlesen(const TvaqAppServerCmdResult &AResult, TNachlesen ANachlesen,
                                           TNachgelesenHandler AFertig)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    const QString title = QStringLiteral("TBaseModel.AusgangUnbekanntNachlesen");
    TvaqTarnAppl *appl = FvaqTarnAppl;
    const QString ursache = FehlerText(AResult);
    const QString busyText = TarnNachlesenText(ANachlesen.Was, ursache);
    appl->AsyncCore()->NotifyAsyncWorkStart();
    appl->AsyncCore()->AddBusyText(busyText);
    auto done = std::make_shared<bool>(false);
    auto fertig = [self = QPointer<TBaseModel>(this), appl, title, busyText, done,
                   nachlesen = std::make_shared<TNachlesen>(ANachlesen),
                   handler = std::move(AFertig)](bool AGelesen) {
        if (*done)
            return;
        *done = true;
        TNachgelesen ergebnis = TNachgelesen::ngUnbekannt;
        bool verglichen = false;
        if (self && AGelesen)
            vaqTarnGuard(title, [&] {
                const TZeilenVergleich vergleich =
                    nachlesen->Vergleich ? nachlesen->Vergleich() : TZeilenVergleich::zvWederNoch;
                verglichen = true;
                ergebnis = NachgelesenEntscheiden(true, vergleich);
            });
        TvaqTarnLogCore *log = appl->LogCore();
        vaqTarnGuard(title, [&] {
            if (ergebnis == TNachgelesen::ngAusgefuehrt)
                log->LogInfoBleibend(cTarnDochAusgefuehrt, nachlesen->Detail);
            else if (ergebnis == TNachgelesen::ngNichtAusgefuehrt)
                log->LogFehler(cTarnNichtAusgefuehrt, nachlesen->Detail);
            else
                log->LogFehler(verglichen ? cTarnStandWederNoch : cTarnStandUnbekannt, nachlesen->Detail);
        });
        appl->AsyncCore()->RemoveBusyText(busyText);
        appl->AsyncCore()->NotifyAsyncWorkEnd();
        if (self && handler)
            vaqTarnGuard(title, [&] { handler(ergebnis); });
    };
    const bool gestartet = ANachlesen.Lesen && vaqTarnGuard(title, [&] { ANachlesen.Lesen(fertig); });
    if (!gestartet)
        fertig(false);
}

std::function<void(std::function<void(bool)>)> TBaseModel::NachlesenTabelle(TvaqAppServerCmdParams AParams,
                                                                            Table *ATable) const
{
    return [core = AppServerCore(), params = std::move(AParams), table = QPointer<Table>(ATable)](
               std::function<void(bool)> ADone) {
        if (!table) {
            ADone(false);
            return;
        }
        core->CMDToDataSetAsyncNachlesen(params, table,
                                         [ADone](const TvaqAppServerCmdResult &AResult) { ADone(AResult.FSuccess); });
    };
}

QString TBaseModel::MengeText(double AMenge) const
{
    return DisplayFormat::format(QStringLiteral("%.*n"), {AppServerCore()->SettingsCache().MengeNachkomma(), AMenge});
}

QString TBaseModel::FehlerText(const TvaqAppServerCmdResult &AResult)
{
    return AResult.FErrorText.isEmpty() ? AResult.ErrorCodeText() : AResult.FErrorText;
}

bool TBaseModel::GleicheMenge(double A, double B) const
{
    return GleicheMenge(A, B, AppServerCore()->SettingsCache().MengeNachkomma());
}

bool TBaseModel::GleicheMenge(double A, double B, int ANachkomma)
{
    return RoundHalfAwayFromZero(A, ANachkomma) == RoundHalfAwayFromZero(B, ANachkomma);
}

Table *TBaseModel::NewTable(const char *AName)
{
    auto *table = new Table(this);
    table->setObjectName(QString::fromLatin1(AName));
    return table;
}

void TBaseModel::AddFields(Table *ATable, std::initializer_list<TFieldSpec> AFields)
{
    for (const TFieldSpec &f : AFields)
        ATable->addField(QString::fromLatin1(f.Name), f.Type, f.Size);
}
