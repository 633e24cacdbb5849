#include "TBaseModel.h"

#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/base/TarnMainThread.h"
#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnLogCore.h"

#include "appserver/TvaqAppServerTypes.h"
#include "table/Table.h"

TBaseModel::TBaseModel(QObject *AOwner, TvaqTarnAppl *AvaqTarnAppl) : QObject(AOwner), FvaqTarnAppl(AvaqTarnAppl)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    AutomatikModus = asamAuto;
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

void TBaseModel::AusgangUnbekanntMelden(const QString &ALong) const
{
    LogCore()->LogWarnung(cTarnAusgangUnbekannt, ALong);
}

void TBaseModel::NachgelesenMelden(TNachgelesen ANachgelesen, const QString &ALong) const
{
    if (ANachgelesen == TNachgelesen::ngNichtAusgefuehrt)
        LogCore()->LogFehler(cTarnNichtAusgefuehrt, ALong);
    else if (ANachgelesen == TNachgelesen::ngUnbekannt)
        LogCore()->LogFehler(cTarnStandUnbekannt, ALong);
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
