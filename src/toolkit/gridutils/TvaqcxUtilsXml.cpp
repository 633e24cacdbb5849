#include "TvaqcxUtilsXml.h"

#include "appserver/TvaqAppServerFunctions.h"
#include "log/VaqLog.h"
#include "table/Table.h"
#include "util/VaqExceptionGuard.h"

#include <QPointer>

namespace {

TvaqAppServerFunctions::TvaqAppServerCmdParams tabdefParams(const QString &host)
{
    TvaqAppServerFunctions::TvaqAppServerCmdParams params;
    params.Init();
    params.Cmd = QStringLiteral("GetTabdefDaten");
    params.Effect = ceChangesNothing;
    params.Host = host;
    return params;
}

} // namespace

TvaqcxUtilsXml::TvaqcxUtilsXml(const QString &AXmlServerAdresse) : FXmlServerAdresse(AXmlServerAdresse) {}

bool TvaqcxUtilsXml::LoadDaten()
{
    try {
        return TvaqAppServerFunctions::vaqAppServerCMDToDataSet(tabdefParams(FXmlServerAdresse),
                                                                FmemFieldDefDaten.get())
            .FSuccess;
    } catch (const std::exception &e) {
        // An answer table that does not load is a failed load like any other.
        siAppServerUtils().logException(e, QStringLiteral("TvaqcxUtilsXml.LoadDaten"));
        return false;
    }
}

void TvaqcxUtilsXml::LoadDatenAsync(TFinishedHandler AFinishedHandler)
{
    const QPointer<Table> target(FmemFieldDefDaten.get());
    TvaqAppServerFunctions::vaqAppServerCmdToDataSetAsync(
        tabdefParams(FXmlServerAdresse), FmemFieldDefDaten.get(),
        [target, handler = std::move(AFinishedHandler)](const TvaqAppServerFunctions::TvaqAppServerCmdResult &result,
                                                        Table *answer) {
            if (!handler)
                return;
            if (!result.FSuccess || !answer || !target) {
                handler(false);
                return;
            }
            handler(vaqTry(QStringLiteral("TvaqcxUtilsXml.LoadDatenAsync"),
                           [&] { target->loadFromTable(*answer, LoadOption::CopyStructure); }));
        },
        true);
}
