// The command functions of the application-server client.

#include "TvaqAppServerFunctions.h"

#include "TvaqAppServerHelper.h"
#include "log/VaqLog.h"
#include "table/Table.h"
#include "util/VaqExceptionGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <memory>

using CmdParams = TvaqAppServerFunctions::TvaqAppServerCmdParams;
using CmdResult = TvaqAppServerFunctions::TvaqAppServerCmdResult;

namespace {

const QString kConversionFailed = QStringLiteral("Fehler beim Umwandeln XML zu Dataset");

// Cmd and ParamList are not carried over; the caller puts them to use by filling Content for a
// POST or Resource for a GET.
TvaqRequestParams requestOf(const CmdParams &AParams)
{
    TvaqRequestParams request;
    request.Init();
    request.Host = AParams.Host;
    request.Authentication = AParams.Authentication;
    request.Encoding = ecUtf8;
    request.Timeout = AParams.Timeout;
    request.Effect = AParams.Effect;
    request.Token = AParams.Token;
    return request;
}

// Judges in two stages: a failed transport passes on its own code and text, while a delivered
// answer must still be parsed, because the server can report an error inside it. An answer that
// cannot be read counts as unknown outcome, since the command may have been carried out.
CmdResult checkAnswer(const TvaqRequestResult &answer)
{
    CmdResult result;
    if (!answer.Success) {
        if (answer.OutcomeUnknown)
            result.SetUnknownOutcome(answer.ErrorCode, answer.ErrorText);
        else
            result.SetError(answer.ErrorCode, answer.ErrorText);
        return result;
    }
    const TvaqAppServerHelper::TvaqParseCommandResult check = TvaqAppServerHelper::ParseCommandResult(answer.Content);
    if (check.Success)
        result.SetData(answer.Content);
    else if (check.Unreadable)
        result.SetUnknownOutcome(check.ErrorCode, check.ErrorText);
    else
        result.SetError(check.ErrorCode, check.ErrorText);
    return result;
}

// The answer check; one that throws is a failed command.
CmdResult judge(const TvaqRequestResult &answer)
{
    CmdResult result;
    QString error;
    // An exception here says nothing about what the server did, so the outcome is unknown rather
    // than a plain failure.
    if (!vaqTry(QStringLiteral("vaqAppServerCmd answer"), [&] { result = checkAnswer(answer); }, &error))
        result.SetUnknownOutcome(QStringLiteral("???"), error);
    return result;
}

CmdResult unsentType(TvaqASCmdType type)
{
    CmdResult result;
    // A plain error, not an unknown outcome: nothing was sent, so the server cannot have acted.
    result.SetError(QStringLiteral("???"), type == ctJSON ? QStringLiteral("not implemented")
                                                          : QStringLiteral("unknown command type"));
    return result;
}

bool onMainThread()
{
    // Also false when there is no application object.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs f later, guarded: on the main thread, or on a pool thread.
void later(const QString &where, std::function<void()> f, bool mainThread)
{
    // An exception escaping from the event loop or a pool thread would end the program, so the
    // wrapper catches it.
    auto guarded = vaqGuarded(where, std::move(f));
    // Queued even when the caller is already on the main thread, so f runs only after the caller
    // has returned to the event loop.
    if (mainThread)
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(guarded), Qt::QueuedConnection);
    else
        QThreadPool::globalInstance()->start(std::move(guarded));
}

} // namespace

CmdResult TvaqAppServerFunctions::vaqAppServerCMD(const TvaqAppServerCmdParams &AParams)
{
    // Checked before any request is built, so an unsupported type never reaches the transport.
    if (AParams.CmdType != ctXml)
        return unsentType(AParams.CmdType);
    TvaqRequestParams request = requestOf(AParams);
    request.Content = TvaqAppServerHelper::MakeRequestXmlString(AParams);
    return judge(vaqHTTP_Post(request));
}

QString TvaqAppServerFunctions::vaqAppServerCmdAsync(const TvaqAppServerCmdParams &AParams,
                                                     TCmdFinishedHandler AFinishedHandler, bool ASyncWithMainThread)
{
    // The result is computed while the lambda is created, so the delayed call does not depend on
    // AParams still existing.
    if (AParams.CmdType != ctXml) {
        // Nothing is sent; the handler still hears of it once.
        if (AFinishedHandler)
            later(QStringLiteral("vaqAppServerCmdAsync"),
                  [handler = std::move(AFinishedHandler), result = unsentType(AParams.CmdType)] { handler(result); },
                  ASyncWithMainThread);
        return QString();
    }
    TvaqRequestParams request = requestOf(AParams);
    request.Content = TvaqAppServerHelper::MakeRequestXmlString(AParams);
    return vaqHTTP_PostAsync(
        request,
        [handler = std::move(AFinishedHandler)](const TvaqRequestResult &answer) {
            // judge turns its own exceptions into a failed result, so the handler is called once
            // even when the answer cannot be checked.
            if (handler)
                handler(judge(answer));
        },
        ASyncWithMainThread);
}

// Runs the command synchronously, then loads the answer into ADataSet. When the command itself
// failed, the table is not touched.
CmdResult TvaqAppServerFunctions::vaqAppServerCMDToDataSet(const TvaqAppServerCmdParams &AParams, Table *ADataSet)
{
    CmdResult result = vaqAppServerCMD(AParams);
    if (!result.FSuccess)
        return result;
    const QString answer = result.FData;
    // At this point the server has already reported success, so a table that cannot be filled
    // leaves the outcome unknown instead of suggesting that the command may simply be repeated.
    if (TvaqAppServerHelper::XMLToDataSet(answer, ADataSet, true))
        result.SetData(answer);
    else
        result.SetUnknownOutcome(QString(), kConversionFailed);
    return result;
}

// Works in three steps: the command is sent, its completion moves to the main thread if it is not
// there yet, and there a temporary table is prepared and filled asynchronously before the handler
// gets it.
void TvaqAppServerFunctions::vaqAppServerCmdToDataSetAsync(const TvaqAppServerCmdParams &AParams, Table *ADataSet,
                                                           TCmdToDataSetFinishedHandler AFinishedHandler,
                                                           bool ASyncWithMainThread)
{
    auto trace = siAppServerUtils().trackMethod(QStringLiteral("vaqAppServerCmdToDataSetAsync - %1").arg(AParams.Cmd));
    // Turns null when the table is destroyed while the request is running, where a plain pointer
    // would dangle.
    const QPointer<Table> target(ADataSet);
    // Copied because the lambdas run after this call has returned, when AParams may be gone.
    const QString cmd = AParams.Cmd;
    auto completion = [target, cmd, handler = std::move(AFinishedHandler)](const CmdResult &commandResult) {
        if (!handler)
            return;
        if (!commandResult.FSuccess) {
            // A failed command needs no table, so the handler is called directly, without the
            // detour through the main thread.
            handler(commandResult, nullptr);
            return;
        }
        // The temporary table and its fill belong to the main thread.
        auto convert = [target, cmd, handler, commandResult] {
            const QString where = QStringLiteral("vaqAppServerCmdToDataSetAsync");
            // Shared ownership, because the fill finishes later: the callback below holds a copy,
            // which keeps the table alive until the handler has returned.
            std::shared_ptr<Table> temporary;
            const bool prepared = vaqTry(where, [&] {
                if (!target)
                    return;
                temporary = std::make_shared<Table>();
                // A target without fields leaves the temporary table closed and undefined, so that
                // the answer supplies the structure.
                if (target->fieldDefCount() > 0) {
                    // Opened, so the answer's own field definitions do not replace the target's.
                    temporary->createTableAs(*target);
                    temporary->open();
                }
            });
            if (!prepared) {
                // The captured result is const inside the lambda, so the failure is recorded in a
                // copy.
                CmdResult failed = commandResult;
                failed.SetUnknownOutcome(QString(), kConversionFailed);
                handler(failed, nullptr);
                return;
            }
            siAppServerUtils().logString(QStringLiteral("Command"), cmd);
            // The fill gets only a raw pointer; the shared pointer captured by its callback is
            // what owns the table meanwhile.
            TvaqAppServerHelper::XMLToDataSetAsync(
                commandResult.FData, temporary.get(), true, [where, temporary, handler, commandResult](bool filled) {
                    CmdResult result = commandResult;
                    // Puts the table on its first record for the handler. After a failed fill this
                    // step is skipped, and an exception from it counts as a failed conversion.
                    if (!filled || !vaqTry(where, [&] { temporary->first(); }))
                        result.SetUnknownOutcome(QString(), kConversionFailed);
                    handler(result, temporary.get());
                });
        };
        // convert runs at once when already on the main thread; otherwise it is queued there,
        // guarded because nobody up the event loop would catch an exception.
        if (onMainThread())
            convert();
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(),
                                      vaqGuarded(QStringLiteral("vaqAppServerCmdToDataSetAsync"), convert),
                                      Qt::QueuedConnection);
    };
    vaqAppServerCmdAsync(AParams, std::move(completion), ASyncWithMainThread);
}

void TvaqAppServerFunctions::vaqAppServerDownloadFileAsync(const TvaqAppServerCmdParams &AParams,
                                                           const QString &AFileName,
                                                           TCmdFinishedHandler AFinishedHandler,
                                                           bool ASyncWithMainThread)
{
    TvaqRequestParams request = requestOf(AParams);
    // For a download Cmd is the path of the resource, not a command name, and no request document
    // is built.
    request.Resource = AParams.Cmd;
    vaqHTTP_GetAsync(
        request,
        [AFileName, handler = std::move(AFinishedHandler)](const TvaqRequestResult &answer) {
            if (!handler)
                return;
            // judge is not used here: the body is the file itself, not an answer document with a
            // Result element.
            CmdResult result;
            if (!answer.Success) {
                result.SetError(answer.ErrorCode, answer.ErrorText);
            } else {
                // Opened only after a successful answer, so a failed request leaves an existing
                // file as it was.
                QFile file(AFileName);
                // write may only fill a buffer, so the flush is checked too; a full disk can show
                // up there first. A short write counts as failure as well.
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    || file.write(answer.RawBytes) != answer.RawBytes.size() || !file.flush()) {
                    // The error text has to be read while file still exists, as it ends with this
                    // block.
                    result.SetError(QStringLiteral("D01"), file.errorString());
                } else {
                    result.SetSuccess();
                    result.FContentParamList.Add(QStringLiteral("FileName"), AFileName, TvaqCmdParam::ftString);
                }
            }
            // The file object is gone by now and the file closed, so the handler can open it right
            // away.
            handler(result);
        },
        ASyncWithMainThread);
}
