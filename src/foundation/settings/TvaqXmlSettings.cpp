#include "TvaqXmlSettings.h"

#include "table/Table.h"
#include "types/EvaqFehler.h"
#include "util/VaqExceptionGuard.h"

#include <QPointer>

TvaqXmlSettings::TvaqXmlSettings(QObject *owner, const QString &AXmlServerAdresse,
                                 const QString &AApplicationName)
    : TvaqCustomSettings(owner, AApplicationName)
    , FXmlServerAdresse(AXmlServerAdresse)
    , FAppServerSystemTyp(stIndy)
{
    m_cmdToDataSetAsync = [](const TCmdParams &params, Table *target,
                             std::function<void(const TCmdResult &, Table *)> done) {
        TvaqAppServerFunctions::vaqAppServerCmdToDataSetAsync(params, target, std::move(done), true);
    };
    m_cmdToDataSet = [](const TCmdParams &params, Table *target) {
        return TvaqAppServerFunctions::vaqAppServerCMDToDataSet(params, target);
    };
}

void TvaqXmlSettings::setCommandFunctions(TCmdToDataSetAsync cmdToDataSetAsync, TCmdToDataSet cmdToDataSet)
{
    m_cmdToDataSetAsync = std::move(cmdToDataSetAsync);
    m_cmdToDataSet = std::move(cmdToDataSet);
}

TvaqXmlSettings::TCmdParams TvaqXmlSettings::GetConfigParams() const
{
    TCmdParams params;
    params.Init();
    params.Host = FXmlServerAdresse;
    params.CmdType = ctXml;
    params.Cmd = QStringLiteral("GetConfig");
    params.Effect = ceChangesNothing;
    params.Authentication = atIntVaqAppServerToken;
    params.ParamList.Add(QStringLiteral("Application"), ApplicationName(), TvaqCmdParam::ftString);
    return params;
}

void TvaqXmlSettings::DoInitAsync(TFinishedHandler finishedHandler)
{
    QPointer<TvaqXmlSettings> self(this);
    m_cmdToDataSetAsync(GetConfigParams(), memConfig(),
                        [self, finishedHandler](const TCmdResult &result, Table *answer) {
                            if (!self)
                                return; // the store went while the command ran
                            if (result.FSuccess && answer) {
                                // A failed load must not leave the completion: the handler hears of it.
                                QString error;
                                const bool loaded = vaqTry(QStringLiteral("TvaqXmlSettings.InitAsync"), [&] {
                                    self->memConfig()->loadFromTable(*answer, LoadOption::CopyStructure);
                                }, &error);
                                if (finishedHandler)
                                    finishedHandler(loaded, error);
                            } else if (finishedHandler) {
                                finishedHandler(false, result.ErrorCodeText());
                            }
                        });
}

void TvaqXmlSettings::DoInit()
{
    const TCmdResult result = m_cmdToDataSet(GetConfigParams(), memConfig());
    if (!result.FSuccess)
        throw EvaqConfigFehler(result.ErrorCodeText());
}
