#include "TvaqXmlDeltaHandlerBase.h"

#include "appserver/TvaqAppServerAuth.h"
#include "log/VaqLog.h"
#include "table/Table.h"
#include "util/VaqExceptionGuard.h"

#include <QMetaObject>

using CmdParams = TvaqXmlDeltaHandlerBase::TvaqAppServerCmdParams;
using CmdResult = TvaqXmlDeltaHandlerBase::TvaqAppServerCmdResult;

namespace {

const QString kUnknownError = QStringLiteral("???");

CmdResult successResult()
{
    CmdResult result;
    result.SetSuccess();
    return result;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

// The wire form of a field value; NULL goes as empty text.
void addValue(TvaqCmdParamList &AList, const QString &AName, const QVariant &AValue)
{
    if (AValue.isNull())
        AList.Add(AName, QString(), TvaqCmdParam::ftString);
    else
        AList.Add(AName, AValue);
}

} // namespace

TvaqXmlDeltaHandlerBase::TvaqXmlDeltaHandlerBase(QObject *AOwner) : QObject(AOwner)
{
    FLastCmdResult.SetSuccess();
}

TvaqXmlDeltaHandlerBase::~TvaqXmlDeltaHandlerBase()
{
    SetDataSet(nullptr);
}

void TvaqXmlDeltaHandlerBase::SetDataSet(Table *ADataSet)
{
    if (FDataSet && FDataSet->deltaHandler() == this)
        FDataSet->setDeltaHandler(nullptr);
    FDataSet = ADataSet;
    if (ADataSet)
        ADataSet->setDeltaHandler(this);
}

void TvaqXmlDeltaHandlerBase::AddFixedResolveFields(const QString &AFieldName)
{
    FPostFieldsAlways.append(AFieldName);
}

void TvaqXmlDeltaHandlerBase::ClearFixedREsoveFields()
{
    FPostFieldsAlways.clear();
}

CmdParams TvaqXmlDeltaHandlerBase::DefaultCmdParams()
{
    if (FGetDefaultCmdParamsCallBack)
        FGetDefaultCmdParamsCallBack(FDefaultCmdParams);
    return FDefaultCmdParams;
}

// ---------------------------------------------------------------- hooks

void TvaqXmlDeltaHandlerBase::insertRecord(const TableChange &change)
{
    handleRecord(rmInsert, FXmlCmdNameInsert, change);
}

void TvaqXmlDeltaHandlerBase::modifyRecord(const TableChange &change)
{
    handleRecord(rmModify, FXmlCmdNameModify, change);
}

void TvaqXmlDeltaHandlerBase::deleteRecord(const TableChange &change)
{
    handleRecord(rmDelete, FXmlCmdNameDelete, change);
}

bool TvaqXmlDeltaHandlerBase::postField(const TableChange &AChange, int AIndex) const
{
    if (!FPostOnlyChangedValues || FPostFieldsAlways.contains(AChange.fieldName(AIndex), Qt::CaseInsensitive))
        return true;
    return !sameValue(AChange.values.at(AIndex), AChange.originals.at(AIndex));
}

void TvaqXmlDeltaHandlerBase::addFields(CmdParams &ACmd, const TableChange &AChange, bool AChangedOnly) const
{
    for (int i = 0; i < AChange.fieldCount(); ++i) {
        const bool post = AChangedOnly ? !sameValue(AChange.values.at(i), AChange.originals.at(i))
                                       : postField(AChange, i);
        if (post)
            addValue(ACmd.ParamList, AChange.fieldName(i), AChange.values.at(i));
    }
}

void TvaqXmlDeltaHandlerBase::handleRecord(TvaqResolveMode AMode, const QString &ACmdName, const TableChange &AChange)
{
    FLastResolveMode = AMode;
    CmdParams cmd = DefaultCmdParams();
    if (ACmdName.isEmpty()) {
        if (!FAsyncMode && FLastCmdResult.FSuccess)
            FLastCmdResult.SetError(kUnknownError, QString());
        return;
    }
    cmd.Cmd = ACmdName;
    // Inserts, updates and deletes change the server's rows, whatever the defaults say.
    cmd.Effect = ceChanges;
    switch (AMode) {
    case rmInsert:
        addFields(cmd, AChange, false);
        break;
    case rmModify:
        addFields(cmd, AChange, false);
        for (const TvaqCmdParam &p : FXmlZusatzParams.FList)
            cmd.ParamList.Add(p.Name, p.Value, TvaqCmdParam::ftString);
        break;
    case rmDelete:
        addFields(cmd, AChange, FPostOnlyChangedValues);
        break;
    case rmUnmodified:
        return;
    }

    if (!FAsyncMode) {
        const CmdResult result = TvaqAppServerFunctions::vaqAppServerCMD(cmd);
        if (FLastCmdResult.FSuccess)
            FLastCmdResult = result;
        return;
    }

    TQueuedCmd queued;
    queued.Params = std::move(cmd);
    // The user of the token, so that the token can be made again when the command is sent.
    if (!queued.Params.Token.isEmpty() && queued.Params.Authentication != atIntVaqAppServerToken
        && queued.Params.Authentication != atBasic && queued.Params.Authentication != atNone) {
        const TvaqAppServerAuth::TCheckTokenResult user = TvaqAppServerAuth::CheckToken(queued.Params.Token);
        if (user.Valid && user.TokenTyp == TvaqAppServerAuth::TTokenTyp::ttvaq
            && user.Guid == TvaqAppServerAuth::VaqGuid) {
            queued.Resign = true;
            queued.UserId = user.UserId;
            queued.Mandant = user.Mandant;
            queued.AppName = user.AppName;
        }
    }
    FAsyncCmdList.push_back(std::move(queued));
}

// ---------------------------------------------------------------- resolves

void TvaqXmlDeltaHandlerBase::Resolve()
{
    if (FResolving) {
        siAppServerUtils().logError(QStringLiteral("Resolve refused: an asynchronous resolve is running"));
        FLastCmdResult.SetError(kUnknownError, QString());
        return;
    }
    FLastCmdResult.SetSuccess();
    if (FDataSet)
        FDataSet->resolve();
}

bool TvaqXmlDeltaHandlerBase::collect(QString &AError)
{
    FAsyncMode = true;
    FAsyncCmdList.clear();
    if (vaqTry(QStringLiteral("TvaqXmlDeltaHandlerBase.collect"), [this] { Resolve(); }, &AError))
        return true;
    endAsync();
    return false;
}

void TvaqXmlDeltaHandlerBase::endAsync()
{
    FAsyncMode = false;
    FAsyncCmdList.clear();
}

void TvaqXmlDeltaHandlerBase::sendQueued(size_t AIndex,
                                         std::function<void(const TvaqAppServerCmdResult &)> ACompletion)
{
    const QString where = QStringLiteral("TvaqXmlDeltaHandlerBase.sendQueued");
    QPointer<TvaqXmlDeltaHandlerBase> self(this);
    QString error;
    const bool sent = vaqTry(where, [&] {
        const TQueuedCmd &queued = FAsyncCmdList.at(AIndex);
        CmdParams cmd = queued.Params;
        if (queued.Resign)
            cmd.Token = TvaqAppServerAuth::MakeVaqUserToken(queued.UserId, queued.Mandant, queued.AppName);
        TvaqAppServerFunctions::vaqAppServerCmdAsync(
            cmd,
            [self, completion = ACompletion](const CmdResult &result) {
                if (self)
                    completion(result);
            },
            true);
    }, &error);
    if (sent)
        return;
    // A command that cannot be sent is reported like an answer, after this call returned.
    CmdResult failed;
    failed.SetError(kUnknownError, error);
    QMetaObject::invokeMethod(
        this, vaqGuarded(where, [completion = std::move(ACompletion), failed] { completion(failed); }),
        Qt::QueuedConnection);
}

void TvaqXmlDeltaHandlerBase::ResolveAsync(TResolveAsyncFinishedHandler AFinishedHandler)
{
    auto trace = siAppServerUtils().trackMethod(QStringLiteral("TvaqXmlDeltaHandlerBase.ResolveAsync"));
    if (FResolving) {
        siAppServerUtils().logError(QStringLiteral("ResolveAsync refused: a resolve is running"));
        if (AFinishedHandler)
            AFinishedHandler(false);
        return;
    }
    QString error;
    const bool collected = collect(error);
    FResolving = true;
    FBatchFinishedHandler = std::move(AFinishedHandler);
    FBatchNext = 0;
    FBatchOutstanding = 0;
    FBatchSuccess = collected;
    siAppServerUtils().logInteger(QStringLiteral("Commands"), qint64(FAsyncCmdList.size()));
    if (FAsyncCmdList.empty()) {
        // Reported on the main thread after this call returned, as with commands.
        QMetaObject::invokeMethod(
            this, vaqGuarded(QStringLiteral("TvaqXmlDeltaHandlerBase.ResolveAsync"), [this] { finishBatch(); }),
            Qt::QueuedConnection);
        return;
    }
    sendNextOfBatch();
}

void TvaqXmlDeltaHandlerBase::sendNextOfBatch()
{
    while (FBatchOutstanding < MaxRequestsInFlight && FBatchNext < FAsyncCmdList.size()) {
        ++FBatchOutstanding;
        sendQueued(FBatchNext++, [this](const CmdResult &result) { batchAnswer(result.FSuccess); });
    }
}

void TvaqXmlDeltaHandlerBase::batchAnswer(bool ASuccess)
{
    --FBatchOutstanding;
    FBatchSuccess = FBatchSuccess && ASuccess;
    if (FBatchNext < FAsyncCmdList.size())
        sendNextOfBatch();
    else if (FBatchOutstanding == 0)
        finishBatch();
}

void TvaqXmlDeltaHandlerBase::finishBatch()
{
    endAsync();
    FResolving = false;
    const bool success = FBatchSuccess;
    TResolveAsyncFinishedHandler handler = std::move(FBatchFinishedHandler);
    FBatchFinishedHandler = nullptr;
    if (!success)
        siAppServerUtils().logError(QStringLiteral("ResolveAsync: at least one command failed"));
    if (handler)
        handler(success);
}

void TvaqXmlDeltaHandlerBase::ResolveAsyncSingle(TResolveAsyncSingleFinishedHandler AFinishedHandler)
{
    auto trace = siAppServerUtils().trackMethod(QStringLiteral("TvaqXmlDeltaHandlerBase.ResolveAsyncSingle"));
    if (FResolving) {
        siAppServerUtils().logError(QStringLiteral("ResolveAsyncSingle refused: a resolve is running"));
        CmdResult refused;
        refused.SetError(kUnknownError, QString());
        if (AFinishedHandler)
            AFinishedHandler(refused, rmUnmodified);
        return;
    }
    FLastResolveMode = rmUnmodified;
    QString error;
    if (!collect(error)) {
        CmdResult failed;
        failed.SetError(kUnknownError, error);
        if (AFinishedHandler)
            AFinishedHandler(failed, FLastResolveMode);
        return;
    }
    if (FAsyncCmdList.empty()) {
        endAsync();
        if (AFinishedHandler)
            AFinishedHandler(successResult(), rmUnmodified);
        return;
    }

    FResolving = true;
    FSingleRemaining = int(FAsyncCmdList.size());
    FSingleFailed = false;
    FSingleResult = CmdResult();
    auto handler = std::make_shared<TResolveAsyncSingleFinishedHandler>(std::move(AFinishedHandler));
    for (size_t i = 0; i < FAsyncCmdList.size(); ++i) {
        sendQueued(i, [this, handler](const CmdResult &result) {
            // The last answer is reported, unless an earlier one failed: then the first failure.
            if (!FSingleFailed)
                FSingleResult = result;
            FSingleFailed = FSingleFailed || !result.FSuccess;
            if (--FSingleRemaining > 0)
                return;
            endAsync();
            FResolving = false;
            const CmdResult reported = FSingleResult;
            FSingleResult = CmdResult();
            if (*handler)
                (*handler)(reported, FLastResolveMode);
        });
    }
}
