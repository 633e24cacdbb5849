#include "TDatenModelBase.h"

#include "core/base/TvaqTarnLogCore.h"

void TDatenModelBase::InitAsync(TInitFinishedHandler AFinishedHandler)
{
    LogCore()->LogInfo(QStringLiteral("Init Stammdaten"), QString());
    DoInitAsync(std::move(AFinishedHandler));
}

void TDatenModelBase::DoInitAsyncFinished(bool ASuccess, const TInitFinishedHandler &AFinishedHandler)
{
    if (ASuccess)
        LogCore()->LogInfo(QString(), QString());
    else
        LogCore()->LogFehler(QStringLiteral("Fehler bei Init Stammdaten"), QString());
    if (AFinishedHandler)
        AFinishedHandler(ASuccess);
}
