#pragma once

#include "appserver/TvaqAppServerFunctions.h"
#include "table/Table.h"
#include "table/TableChange.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>


// Kind of the changed row a hook handled last.
enum TvaqResolveMode { rmDelete, rmInsert, rmModify, rmUnmodified };

// Fills in the parameters every command starts from (server, fresh token, command type).
using TGetDefaultCmdParamsCallBack = std::function<void(TvaqAppServerFunctions::TvaqAppServerCmdParams &)>;

// Turns the pending changes of a table into application-server commands: one command per
// inserted, modified or deleted row, named per kind, with the row's fields as parameters
// (named after the fields, in field order, NULL as empty text). An empty command name means
// that rows of this kind are not sent.
//
// Resolve() sends each command at once and keeps the first failure in LastCmdResult().
// ResolveAsync() sends the commands as a batch with at most 3 requests in flight and reports
// once, after every answer has arrived. ResolveAsyncSingle() sends every command at once and
// reports after the last answer. Both report on the main thread, once (a command that cannot
// be sent counts as a failed answer; what the handler throws goes to the error reporter);
// neither sets a checkpoint in the table (the caller does that after a successful save).
//
// Main thread only. While an asynchronous resolve runs (IsResolving()), another resolve of
// the same handler is refused: ResolveAsync reports false, ResolveAsyncSingle a failure with
// the code "???", Resolve leaves a failure in LastCmdResult(); nothing is collected or sent.
//
// Queued commands get a new token when they are sent, signed for the user of the token
// they were queued with, so a long batch never sends an expired token.
class TvaqXmlDeltaHandlerBase : public QObject, public TableDeltaHandler
{
    Q_OBJECT
public:
    using TvaqAppServerCmdParams = TvaqAppServerFunctions::TvaqAppServerCmdParams;
    using TvaqAppServerCmdResult = TvaqAppServerFunctions::TvaqAppServerCmdResult;
    using TResolveAsyncFinishedHandler = std::function<void(bool)>;
    using TResolveAsyncSingleFinishedHandler = std::function<void(const TvaqAppServerCmdResult &, TvaqResolveMode)>;

    // At most this many requests of one batch are in flight.
    static constexpr int MaxRequestsInFlight = 3;

    explicit TvaqXmlDeltaHandlerBase(QObject *AOwner = nullptr);
    ~TvaqXmlDeltaHandlerBase() override;

    // The table whose changes are resolved; the handler becomes its delta handler.
    Table *DataSet() const { return FDataSet.data(); }
    void SetDataSet(Table *ADataSet);

    void AddFixedResolveFields(const QString &AFieldName);
    void ClearFixedREsoveFields();

    // A copy of the default parameters, updated first by the callback when one is set.
    TvaqAppServerCmdParams DefaultCmdParams();
    void SetDefaultCmdParams(const TvaqAppServerCmdParams &AValue) { FDefaultCmdParams = AValue; }
    TGetDefaultCmdParamsCallBack GetDefaultCmdParamsCallBack() const { return FGetDefaultCmdParamsCallBack; }
    void SetGetDefaultCmdParamsCallBack(TGetDefaultCmdParamsCallBack AValue)
    {
        FGetDefaultCmdParamsCallBack = std::move(AValue);
    }

    bool PostOnlyChangedValue() const { return FPostOnlyChangedValues; }
    void SetPostOnlyChangedValue(bool AValue) { FPostOnlyChangedValues = AValue; }

    QString XmlCmdNameInsert() const { return FXmlCmdNameInsert; }
    void SetXmlCmdNameInsert(const QString &AValue) { FXmlCmdNameInsert = AValue; }
    QString XmlCmdNameDelete() const { return FXmlCmdNameDelete; }
    void SetXmlCmdNameDelete(const QString &AValue) { FXmlCmdNameDelete = AValue; }
    QString XmlCmdNameModify() const { return FXmlCmdNameModify; }
    void SetXmlCmdNameModify(const QString &AValue) { FXmlCmdNameModify = AValue; }

    // Appended to every modify command, in list order; the owner fills it.
    TvaqCmdParamList &XmlZusatzParams() { return FXmlZusatzParams; }

    TvaqResolveMode LastResolveMode() const { return FLastResolveMode; }
    // Outcome of the last Resolve(): success until the first failure.
    const TvaqAppServerCmdResult &LastCmdResult() const { return FLastCmdResult; }
    bool IsResolving() const { return FResolving; }

    void Resolve();
    void ResolveAsync(TResolveAsyncFinishedHandler AFinishedHandler);
    void ResolveAsyncSingle(TResolveAsyncSingleFinishedHandler AFinishedHandler);

    // TableDeltaHandler: one call per changed row.
    void insertRecord(const TableChange &change) override;
    void modifyRecord(const TableChange &change) override;
    void deleteRecord(const TableChange &change) override;

private:
    // A queued command and the user its token is made for when it is sent.
    struct TQueuedCmd
    {
        TvaqAppServerCmdParams Params;
        bool Resign = false;
        int UserId = 0;
        QString Mandant;
        QString AppName;
    };

    void handleRecord(TvaqResolveMode AMode, const QString &ACmdName, const TableChange &AChange);
    bool postField(const TableChange &AChange, int AIndex) const;
    void addFields(TvaqAppServerCmdParams &ACmd, const TableChange &AChange, bool AChangedOnly) const;
    // Collects the pending changes into the queue; false (queue empty, async mode off) when
    // a hook raised, with the reason in AError.
    bool collect(QString &AError);
    void endAsync();
    void sendQueued(size_t AIndex, std::function<void(const TvaqAppServerCmdResult &)> ACompletion);
    void sendNextOfBatch();
    void batchAnswer(bool ASuccess);
    void finishBatch();

    bool FAsyncMode = false;
    std::vector<TQueuedCmd> FAsyncCmdList;
    TvaqAppServerCmdParams FDefaultCmdParams;
    TGetDefaultCmdParamsCallBack FGetDefaultCmdParamsCallBack;
    TvaqResolveMode FLastResolveMode = rmUnmodified;
    TvaqAppServerCmdResult FLastCmdResult;
    bool FPostOnlyChangedValues = false;
    QStringList FPostFieldsAlways;
    QString FXmlCmdNameInsert;
    QString FXmlCmdNameDelete;
    QString FXmlCmdNameModify;
    TvaqCmdParamList FXmlZusatzParams;

    QPointer<Table> FDataSet;
    bool FResolving = false;
    // Batch state: next command to send, requests in flight, success so far.
    size_t FBatchNext = 0;
    int FBatchOutstanding = 0;
    bool FBatchSuccess = true;
    TResolveAsyncFinishedHandler FBatchFinishedHandler;
    // Single mode: answers still awaited and the result reported.
    int FSingleRemaining = 0;
    bool FSingleFailed = false;
    TvaqAppServerCmdResult FSingleResult;
};
