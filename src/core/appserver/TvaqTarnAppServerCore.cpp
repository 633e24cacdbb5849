/*
 * Sends commands to the application server and carries their answers back into tables, the
 * settings cache or a downloaded file. Each operation opens a busy bracket on the async core,
 * starts the request and returns; the rest happens in a completion. That completion first tests a
 * weak reference to FAlive, then handles the result, closes the bracket and calls the caller's
 * handler last, if there is one. Steps that may throw run inside guards, so that the bracket is
 * closed even when one of them fails. Printing chains two requests under a single bracket, which
 * the second one takes over.
 */
#include "TvaqTarnAppServerCore.h"

#include "TvaqTarnSettingsCache.h"
#include "core/base/TarnGuard.h"
#include "core/base/TarnMainThread.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/base/TvaqTarnUserInfo.h"

#include "appserver/TvaqAppServerAuth.h"
#include "appserver/TvaqJwtKey.h"
#include "os/TvaqFileFunctions.h"
#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"
#include "util/VaqExceptionGuard.h"

#include <QPointer>

namespace {

using F = TvaqAppServerFunctions;

const QString cAppName = QStringLiteral("vaqTarn");
// The code given to a result when the answer arrived but its rows could not be loaded into the
// table.
const QString cUnknownCode = QStringLiteral("???");

} // namespace

const QString TvaqTarnAppServerCore::DefaultAppServerUrl = QStringLiteral("https://localhost:8001");

TvaqTarnAppServerCore::TvaqTarnAppServerCore(TvaqTarnAsyncCore *AAsyncCore, TvaqTarnLogCore *ALogCore,
                                             TvaqTarnUserInfo *AUserInfo, const QString &AIniPath)
    : TvaqTarnBaseCore(AAsyncCore, ALogCore), FUserInfo(AUserInfo)
{
    const QString iniPath = AIniPath.isEmpty() ? vaqDefaultIniPath() : AIniPath;
    // Trimmed before the test for empty, so a value of blanks alone also falls back to the default
    // URL.
    FvaqAppServerUrl = vaqReadIniValue(iniPath, QStringLiteral("Allgemein"), QStringLiteral("XmlServer")).trimmed();
    if (FvaqAppServerUrl.isEmpty())
        FvaqAppServerUrl = DefaultAppServerUrl;
    FSettings = std::make_unique<TvaqXmlSettings>(nullptr, FvaqAppServerUrl, cAppName);
    FSettingsCache = std::make_unique<TvaqTarnSettingsCache>();
}

TvaqTarnAppServerCore::~TvaqTarnAppServerCore()
{
    // Goes first, so that a completion triggered while the members below are being torn down
    // already finds the core expired and touches none of them.
    FAlive.reset();
    FSettingsCache.reset();
    FSettings.reset();
}

TvaqTarnAppServerCore::TvaqAppServerCmdParams TvaqTarnAppServerCore::MakeDefaultCmdParams(const QString &ACmd, TvaqCmdEffect AEffect) const
{
    TvaqAppServerCmdParams params;
    params.InitVaqUserMode();
    params.Effect = AEffect;
    params.Host = FvaqAppServerUrl;
    params.Cmd = ACmd;
    params.CmdType = ctXml;
    // The user is read for each command and not kept from construction, so a login or a change of
    // user takes effect with the next parameters made. Parameters that are kept and sent later
    // still carry the earlier user's token.
    const TvaqTarnUserInfoRec &user = FUserInfo->UserInfoRec();
    params.Token = TvaqAppServerAuth::MakeVaqUserToken(user.UserId, user.Mandant, cAppName);
    return params;
}

void TvaqTarnAppServerCore::ReportError(const QString &AText)
{
    FLogCore->LogFehler(AText, QString());
}

// The caller's handler is the last step of a completion: code the core does not own, so what
// it throws goes to the shared error reporter (the program reports it and shows it).
void TvaqTarnAppServerCore::CallHandler(const QString &ATitle, const std::function<void()> &ACall)
{
    vaqGuard(ATitle, ACall);
}

void TvaqTarnAppServerCore::CmdAsync(TvaqAppServerCmdParams ACmdParams, TCmdFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    FAsynccore->NotifyAsyncWorkStart();
    // Only the weak reference may be used until it has been tested, because this can dangle by the
    // time the answer arrives. The effect and the handler are captured by value, since the
    // completion outlives this call.
    F::vaqAppServerCmdAsync(
        ACmdParams,
        [this, alive = std::weak_ptr<bool>(FAlive), effect = ACmdParams.Effect, handler = std::move(AFinishedHandler)](
            const TvaqAppServerCmdResult &AResult) {
            if (alive.expired())
                return;
            // Guarded on its own: an exception while logging must not skip the end of the busy
            // bracket below.
            if (Melden(effect, AResult))
                vaqTarnGuard(QStringLiteral("TvaqTarnAppServerCore.CmdAsync"), [&] { ReportError(AResult.FErrorText); });
            // Closed before the handler runs, so a handler that starts another command opens a
            // fresh bracket, and one that throws cannot leave this one open.
            FAsynccore->NotifyAsyncWorkEnd();
            if (handler)
                CallHandler(QStringLiteral("TvaqTarnAppServerCore.CmdAsync"), [&] { handler(AResult); });
        },
        true);
}

void TvaqTarnAppServerCore::CMDToDataSetAsync(TvaqAppServerCmdParams ACmdParams, Table *AmemTable,
                                              TCmdFinishedHandler AFinishedHandler)
{
    CMDToDataSetAsyncInt(std::move(ACmdParams), AmemTable, true, std::move(AFinishedHandler));
}

void TvaqTarnAppServerCore::CMDToDataSetAsyncNachlesen(TvaqAppServerCmdParams ACmdParams, Table *AmemTable,
                                                       TCmdFinishedHandler AFinishedHandler)
{
    // Still empties the table on failure; only the report is switched off.
    CMDToDataSetAsyncInt(std::move(ACmdParams), AmemTable, true, std::move(AFinishedHandler), false);
}

void TvaqTarnAppServerCore::CMDToDataSetAsyncNotEmpty(TvaqAppServerCmdParams ACmdParams, Table *AmemTable,
                                                      TCmdFinishedHandler AFinishedHandler)
{
    CMDToDataSetAsyncInt(std::move(ACmdParams), AmemTable, false, std::move(AFinishedHandler));
}

void TvaqTarnAppServerCore::CMDToDataSetAsyncInt(TvaqAppServerCmdParams ACmdParams, Table *AmemTable,
                                                 bool EmptyOnError, TCmdFinishedHandler AFinishedHandler,
                                                 bool AReport)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    // Tested before the bracket is opened, as no completion would follow to close it.
    if (!AmemTable)
        return;
    FAsynccore->NotifyAsyncWorkStart();
    // Both calls are undone in the completion, in reverse order. They span the whole request, not
    // just the load, so each path through a living core has to reach the matching enable calls.
    AmemTable->disableEvents();
    AmemTable->disableControls();
    const QString title = QStringLiteral("TvaqTarnAppServerCore.CMDToDataSetAsyncInt");
    // The answer arrives in a temporary table and is copied over only in the completion, which is
    // why the target keeps its rows until then. The QPointer turns null if the target is deleted
    // meanwhile; the rows are then dropped, but reporting, the end of the bracket and the handler
    // still take place.
    F::vaqAppServerCmdToDataSetAsync(
        ACmdParams, AmemTable,
        [this, alive = std::weak_ptr<bool>(FAlive), target = QPointer<Table>(AmemTable), EmptyOnError, title,
         AReport, effect = ACmdParams.Effect, handler = std::move(AFinishedHandler)](const TvaqAppServerCmdResult &AResult, Table *ATemp) {
            if (alive.expired())
                return;
            // A copy, because a failed takeover rewrites the outcome; the report and the handler
            // must both see the rewritten result and not the server's original one.
            TvaqAppServerCmdResult result = AResult;
            // The server carried the command out, but its rows could not be taken over.
            const auto fail = [&](const QString &text) { result.SetUnknownOutcome(cUnknownCode, text); };
            if (target) {
                if (result.FSuccess && ATemp)
                    vaqTarnGuard(title, [&] { target->loadFromTable(*ATemp); }, fail);
                // Tested after the load and not as its else branch, so that it also sees a result
                // that fail has just changed.
                if (!result.FSuccess && EmptyOnError)
                    vaqTarnGuard(title, [&] { target->emptyTable(); });
            }
            if (AReport && Melden(effect, result))
                vaqTarnGuard(title, [&] { ReportError(result.FErrorText); });
            if (target) {
                // Two separate guards: if enabling the controls throws, the events are still
                // enabled. Both come before the handler, which therefore finds the table in its
                // normal state.
                vaqTarnGuard(title, [&] { target->enableControls(); });
                vaqTarnGuard(title, [&] { target->enableEvents(); });
            }
            FAsynccore->NotifyAsyncWorkEnd();
            if (handler)
                CallHandler(title, [&] { handler(result); });
        },
        true);
}

bool TvaqTarnAppServerCore::Melden(TvaqCmdEffect AEffect, const TvaqAppServerCmdResult &AResult)
{
    // Four cases: a success is not reported; a failed read is, even with an unknown outcome; a
    // failed change is when the outcome is known, and is not when it is unknown.
    return !AResult.FSuccess && !(AEffect == ceChanges && AResult.FOutcomeUnknown);
}

void TvaqTarnAppServerCore::InitAsync(TInitFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    // Has to be set before the load below is started.
    FSettings->setAppServerSystemTyp(stPelmoRest);
    FAsynccore->NotifyAsyncWorkStart();
    FSettings->InitAsync([this, alive = std::weak_ptr<bool>(FAlive),
                          handler = std::move(AFinishedHandler)](bool ASuccess, const QString &) {
        if (alive.expired())
            return;
        const QString title = QStringLiteral("TvaqTarnAppServerCore.InitAsync");
        bool success = ASuccess;
        // The cache is filled only from settings that loaded. If Init throws halfway, the cache is
        // cleared, so nobody reads a partly filled one, and the handler gets false.
        if (success)
            success = vaqTarnGuard(title, [&] { FSettingsCache->Init(*FSettings); },
                                   [this](const QString &text) {
                                       FSettingsCache->Clear();
                                       ReportError(text);
                                   });
        FAsynccore->NotifyAsyncWorkEnd();
        if (handler)
            CallHandler(title, [&] { handler(success); });
    });
}

void TvaqTarnAppServerCore::PrintGefallAndOpenFile(const QString &AGfKreis, const QString &AGfNr,
                                                   const QString &ADruckArt)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    FAsynccore->NotifyAsyncWorkStart();
    const QString title = QStringLiteral("TvaqTarnAppServerCore.PrintGefallAndOpenFile");
    TvaqAppServerCmdParams params;
    // Building the parameters may throw, and no request is under way yet that could close the
    // bracket. This path therefore closes it itself and returns.
    const bool prepared = vaqTarnGuard(
        title,
        [&] {
            FLogCore->LogInfoFormat(QStringLiteral("Drucke %s%s mit Druckart %s"), {AGfKreis, AGfNr, ADruckArt},
                                    QString());
            params = MakeDefaultCmdParams(QStringLiteral("GefallDruck"));
        },
        [this](const QString &text) { ReportError(text); });
    if (!prepared) {
        FAsynccore->NotifyAsyncWorkEnd();
        return;
    }
    params.ParamList.Add(QStringLiteral("GfKreis"), AGfKreis, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("GfNr"), AGfNr, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Druckart"), ADruckArt, TvaqCmdParam::ftString);
    F::vaqAppServerCmdAsync(
        params,
        [this, alive = std::weak_ptr<bool>(FAlive), AGfKreis, AGfNr, title](const TvaqAppServerCmdResult &AResult) {
            if (alive.expired())
                return;
            // Says who closes the bracket. It turns true only after DownloadAndOpen has returned,
            // so an error, a missing link or an exception on the way there leaves it false and the
            // bracket is closed here. Closing it in both places would unbalance the busy count.
            bool downloading = false;
            vaqTarnGuard(
                title,
                [&] {
                    // Does not go through Melden, so an unknown outcome of the print command is
                    // reported as well.
                    if (!AResult.FSuccess) {
                        ReportError(AResult.FErrorText);
                        return;
                    }
                    const QString fileLink = AResult.FContentParamList.ValueAsString(QStringLiteral("FileLink"));
                    if (fileLink.isEmpty()) {
                        FLogCore->LogFehlerFormat(QStringLiteral("Empty %s"), {QStringLiteral("FileLink")}, QString());
                        return;
                    }
                    DownloadAndOpen(fileLink, AGfKreis, AGfNr);
                    downloading = true;
                },
                [this](const QString &text) { ReportError(text); });
            if (!downloading)
                FAsynccore->NotifyAsyncWorkEnd();
        },
        true);
}

// Ends the busy bracket that the print opened, on every path of the download.
void TvaqTarnAppServerCore::DownloadAndOpen(const QString &AFileLink, const QString &AGfKreis, const QString &AGfNr)
{
    QString resource = AFileLink;
    // The link may start with a placeholder for the server address, in any letter case. Since
    // MakeDefaultCmdParams supplies the host, only the path is kept:
    // "{AppServerBaseUrl}/out/1.pdf" becomes "/out/1.pdf".
    resource.remove(QStringLiteral("{APPSERVERBASEURL}"), Qt::CaseInsensitive);
    const TvaqAppServerCmdParams params = MakeDefaultCmdParams(resource, ceChangesNothing);
    const QString localFile = TvaqFileFunctions::GetTempFileWithPrefix(AGfKreis + AGfNr, QStringLiteral("pdf"));
    F::vaqAppServerDownloadFileAsync(
        params, localFile,
        [this, alive = std::weak_ptr<bool>(FAlive), localFile](const TvaqAppServerCmdResult &AResult) {
            if (alive.expired())
                return;
            vaqTarnGuard(
                QStringLiteral("TvaqTarnAppServerCore.DownloadAndOpen"),
                [&] {
                    if (AResult.FSuccess) {
                        TvaqFileFunctions::FileShellOpen(localFile, QString(), QString(), false);
                        FLogCore->LogInfo(QStringLiteral("Fertig mit Drucken"), QString());
                    } else {
                        FLogCore->LogFehlerFormat(QStringLiteral("Fehler bei DownloadFile: %s"), {AResult.FErrorText},
                                                  QString());
                    }
                },
                [this](const QString &text) { ReportError(text); });
            // Outside the guard, so the bracket opened by the print also ends when the download
            // failed or opening the file threw.
            FAsynccore->NotifyAsyncWorkEnd();
        },
        true);
}
