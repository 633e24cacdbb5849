#pragma once

#include "core/base/TvaqTarnBaseCore.h"

#include "appserver/TvaqAppServerFunctions.h"

#include <QString>

#include <functional>
#include <memory>

class Table;
class TvaqTarnSettingsCache;
class TvaqTarnUserInfo;
class TvaqXmlSettings;

// The application's one gateway to the application server: the server URL from the ini
// file, the server-backed settings store and its cache, the default parameters of every
// command (with a user token made at that moment), and the asynchronous commands of the
// models, each bracketed by the busy notifier and reporting failures on the status channel.
// Main thread only; every completion runs on the main thread. A completion that arrives
// after the core is gone does nothing.
//
//     auto p = core.MakeDefaultCmdParams(QStringLiteral("DaKopfGet"), ceChangesNothing);
//     p.ParamList.Add(QStringLiteral("DabId"), dabId);
//     core.CMDToDataSetAsync(p, memDaKopf, [](const auto &result) { ... });
class TvaqTarnAppServerCore : public TvaqTarnBaseCore
{
public:
    using TvaqAppServerCmdParams = TvaqAppServerFunctions::TvaqAppServerCmdParams;
    using TvaqAppServerCmdResult = TvaqAppServerFunctions::TvaqAppServerCmdResult;
    using TCmdFinishedHandler = std::function<void(const TvaqAppServerCmdResult &AResult)>;
    using TInitFinishedHandler = std::function<void(bool ASuccess)>;

    // Used when the ini file or its key "Allgemein"/"XmlServer" is missing.
    static const QString DefaultAppServerUrl;

    // Reads the server URL once from AIniPath (default: the ini beside the executable).
    // The references are not owned and must outlive the core.
    TvaqTarnAppServerCore(TvaqTarnAsyncCore *AAsyncCore, TvaqTarnLogCore *ALogCore, TvaqTarnUserInfo *AUserInfo,
                          const QString &AIniPath = QString());
    ~TvaqTarnAppServerCore() override;

    QString AppServerUrl() const { return FvaqAppServerUrl; }
    TvaqXmlSettings *Settings() const { return FSettings.get(); }
    const TvaqTarnSettingsCache &SettingsCache() const { return *FSettingsCache; }
    TvaqTarnUserInfo *UserInfo() const { return FUserInfo; }

    // Host = AppServerUrl, Cmd = ACmd (a command name or a resource path), XML, and a fresh
    // user token of the current user (before a login: user -1, no client). The caller adds
    // the parameters. AEffect says whether the command changes anything; a read says so here.
    TvaqAppServerCmdParams MakeDefaultCmdParams(const QString &ACmd, TvaqCmdEffect AEffect = ceChanges) const;

    // The command; a failure is reported as an error (its ErrorText); busy end; AFinishedHandler.
    // A change (Effect ceChanges) whose outcome is unknown is not reported: its model reads
    // the rows back and tells the user (TBaseModel::AusgangUnbekanntNachlesen). The same holds
    // for the table loads below.
    void CmdAsync(TvaqAppServerCmdParams ACmdParams, TCmdFinishedHandler AFinishedHandler);
    // The answer's table replaces AmemTable's rows (structure kept); on failure AmemTable is
    // emptied. While the command runs AmemTable keeps its rows and raises no events, and its
    // controls show no change. Without a table nothing happens (no command, no handler).
    void CMDToDataSetAsync(TvaqAppServerCmdParams ACmdParams, Table *AmemTable, TCmdFinishedHandler AFinishedHandler);
    // The same, but a failure leaves AmemTable's rows as they were.
    void CMDToDataSetAsyncNotEmpty(TvaqAppServerCmdParams ACmdParams, Table *AmemTable,
                                   TCmdFinishedHandler AFinishedHandler);
    // As CMDToDataSetAsync, but a failure is not reported: the read-back of an unknown outcome
    // (TBaseModel::AusgangUnbekanntNachlesen) tells the user once what it found.
    void CMDToDataSetAsyncNachlesen(TvaqAppServerCmdParams ACmdParams, Table *AmemTable,
                                    TCmdFinishedHandler AFinishedHandler);

    // Loads the server configuration ("GetConfig") and fills the settings cache. The handler
    // gets false when the load fails or a cached setting is missing (its message is then
    // reported and the cache stays empty).
    void InitAsync(TInitFinishedHandler AFinishedHandler);

    // The server prints the business case; the file it names is downloaded into the private
    // temporary folder and opened. Reports its progress and failures on the status channel.
    void PrintGefallAndOpenFile(const QString &AGfKreis, const QString &AGfNr, const QString &ADruckArt);

private:
    void CMDToDataSetAsyncInt(TvaqAppServerCmdParams ACmdParams, Table *AmemTable, bool EmptyOnError,
                              TCmdFinishedHandler AFinishedHandler, bool AReport = true);
    // Whether a failure is reported: not for a change whose outcome is unknown.
    static bool Melden(TvaqCmdEffect AEffect, const TvaqAppServerCmdResult &AResult);
    void DownloadAndOpen(const QString &AFileLink, const QString &AGfKreis, const QString &AGfNr);
    void ReportError(const QString &AText);
    void CallHandler(const QString &ATitle, const std::function<void()> &ACall);

    QString FvaqAppServerUrl;
    std::unique_ptr<TvaqXmlSettings> FSettings;
    std::unique_ptr<TvaqTarnSettingsCache> FSettingsCache;
    TvaqTarnUserInfo *FUserInfo;
    // Expires with the core; completions hold a weak reference.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
