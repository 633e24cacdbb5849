#include "TvaqTarnLogCore.h"

#include "TarnMainThread.h"
#include "util/DisplayFormat.h"

bool TvaqTarnLogCore::WasLogTypeLogged(TvaqProtocolType)
{
    return false;
}

void TvaqTarnLogCore::LogMsg(TvaqProtocolType AType, const QString &AShort, const QString &ALong)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (FOnLog)
        FOnLog(AType, AShort, ALong);
}

void TvaqTarnLogCore::LogInfo(const QString &ASort, const QString &ALong)
{
    LogMsg(TvaqProtocolType::ptInfo, ASort, ALong);
}

void TvaqTarnLogCore::LogWarnung(const QString &ASort, const QString &ALong)
{
    LogMsg(TvaqProtocolType::ptWarnung, ASort, ALong);
}

void TvaqTarnLogCore::LogFehler(const QString &ASort, const QString &ALong)
{
    LogMsg(TvaqProtocolType::ptFehler, ASort, ALong);
}

void TvaqTarnLogCore::LogInfoBleibend(const QString &AShort, const QString &ALong)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (const TvaqTarnLogBleibendEvent handler = FOnLogBleibend)
        handler(AShort, ALong);
    else
        LogMsg(TvaqProtocolType::ptInfo, AShort, ALong);
}

void TvaqTarnLogCore::LogInfoFormat(const QString &AShort, const QVariantList &AShortArgs, const QString &ALong)
{
    LogInfo(DisplayFormat::format(AShort, AShortArgs), ALong);
}

void TvaqTarnLogCore::LogWarnungFormat(const QString &AShort, const QVariantList &AShortArgs, const QString &ALong)
{
    LogWarnung(DisplayFormat::format(AShort, AShortArgs), ALong);
}

void TvaqTarnLogCore::LogFehlerFormat(const QString &AShort, const QVariantList &AShortArgs, const QString &ALong)
{
    LogFehler(DisplayFormat::format(AShort, AShortArgs), ALong);
}
