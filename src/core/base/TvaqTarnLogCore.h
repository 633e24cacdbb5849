#pragma once

#include "types/IvaqProtocol.h"

#include <functional>
#include <memory>

// One status message: severity, the one-line text and an optional detail text.
using TvaqTarnLogEvent = std::function<void(TvaqProtocolType AType, const QString &AShort, const QString &ALong)>;
// One lasting info (LogInfoBleibend).
using TvaqTarnLogBleibendEvent = std::function<void(const QString &AShort, const QString &ALong)>;

// The status channel: every info, warning or error becomes one OnLog call, which the main
// form shows. No filter, buffer or log-client write; a message sent while OnLog is unassigned
// is dropped. An empty short and long text is delivered too (it clears the status line).
// Held as IvaqProtocolPtr; main thread only.
//
//     appl.LogCore()->LogFehlerFormat(QStringLiteral("Fehler %s"), {text}, QString());
class TvaqTarnLogCore : public IvaqProtocol
{
public:
    TvaqTarnLogCore() = default;

    const TvaqTarnLogEvent &OnLog() const { return FOnLog; }
    void SetOnLog(TvaqTarnLogEvent AHandler) { FOnLog = std::move(AHandler); }
    // Where lasting infos go; while unassigned they go to OnLog as infos.
    const TvaqTarnLogBleibendEvent &OnLogBleibend() const { return FOnLogBleibend; }
    void SetOnLogBleibend(TvaqTarnLogBleibendEvent AHandler) { FOnLogBleibend = std::move(AHandler); }

    // Always false: nothing is recorded.
    bool WasLogTypeLogged(TvaqProtocolType AType) override;
    void LogMsg(TvaqProtocolType AType, const QString &AShort, const QString &ALong) override;
    void LogInfo(const QString &ASort, const QString &ALong) override;
    void LogWarnung(const QString &ASort, const QString &ALong) override;
    void LogFehler(const QString &ASort, const QString &ALong) override;
    // An info the user must not miss: it stays until the user's next key or tap, and a later
    // lasting text is added to it instead of replacing it.
    void LogInfoBleibend(const QString &AShort, const QString &ALong);
    // AShort is filled from AShortArgs (DisplayFormat::format: a placeholder without its
    // argument stays as it is); ALong is passed on unformatted.
    void LogInfoFormat(const QString &AShort, const QVariantList &AShortArgs, const QString &ALong) override;
    void LogWarnungFormat(const QString &AShort, const QVariantList &AShortArgs, const QString &ALong) override;
    void LogFehlerFormat(const QString &AShort, const QVariantList &AShortArgs, const QString &ALong) override;

    // No effect.
    void ShowRunningLogFile() override {}
    void ShowLogFile() override {}
    void CloseLogFile() override {}
    void LogStart(const QString &, const QString &) override {}
    void LogEnde(const QString &, const QString &) override {}
    void LogZwischenZeit(const QString &, const QString &) {}
    void LogProgress1(int, int) override {}
    void LogProgress2(int, int) override {}
    void DBLog(bool, TvaqLogKeyArt) override {}

    // Stored only; nothing uses it.
    QString GetLogFileName() const override { return FLogFileName; }
    void SetLogFileName(const QString &AValue) override { FLogFileName = AValue; }

private:
    QString FLogFileName;
    TvaqTarnLogEvent FOnLog;
    TvaqTarnLogBleibendEvent FOnLogBleibend;
};

using TvaqTarnLogCorePtr = std::shared_ptr<TvaqTarnLogCore>;
