#pragma once

#include "vaqSharedTypes.h"

#include <QString>
#include <QVariantList>

#include <memory>

// The status and log channel. Held through IvaqProtocolPtr (shared ownership).
class IvaqProtocol
{
public:
    virtual ~IvaqProtocol() = default;

    virtual bool WasLogTypeLogged(TvaqProtocolType AType) = 0;
    virtual void LogMsg(TvaqProtocolType AType, const QString &AShort, const QString &ALong) = 0;
    virtual void ShowRunningLogFile() = 0;
    virtual void ShowLogFile() = 0;
    virtual void CloseLogFile() = 0;
    virtual void LogInfo(const QString &ASort, const QString &ALong) = 0;
    // AShort is a format text with "%s", "%d", ... filled from AShortArgs; ALong is passed on as is.
    virtual void LogInfoFormat(const QString &AShort, const QVariantList &AShortArgs, const QString &ALong) = 0;
    virtual void LogWarnung(const QString &ASort, const QString &ALong) = 0;
    virtual void LogWarnungFormat(const QString &AShort, const QVariantList &AShortArgs, const QString &ALong) = 0;
    virtual void LogFehler(const QString &ASort, const QString &ALong) = 0;
    virtual void LogFehlerFormat(const QString &AShort, const QVariantList &AShortArgs, const QString &ALong) = 0;
    virtual void LogStart(const QString &ASort, const QString &ALong) = 0;
    virtual void LogEnde(const QString &ASort, const QString &ALong) = 0;
    virtual void LogProgress1(int APosition, int AMax) = 0;
    virtual void LogProgress2(int APosition, int AMax) = 0;
    virtual void DBLog(bool AEnable, TvaqLogKeyArt ALogKeyArt) = 0;
    virtual QString GetLogFileName() const = 0;
    virtual void SetLogFileName(const QString &AValue) = 0;
};

using IvaqProtocolPtr = std::shared_ptr<IvaqProtocol>;
