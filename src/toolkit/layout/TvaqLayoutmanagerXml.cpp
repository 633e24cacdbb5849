/*
 * Turns the three transport operations of the layout manager into application server commands and
 * feeds their answers back to the base class. A command record starts in MakeCmdParams, gets its
 * parameters appended and runs through TvaqAppServerFunctions. Only a successful answer reaches
 * TakeOverAnswer, so a refused command leaves the view-data tables as they were. The synchronous
 * operations report a failure as false and log exceptions thrown by the command; the asynchronous
 * one reports through its handler.
 */
#include "TvaqLayoutmanagerXml.h"

#include "log/VaqLog.h"
#include "table/Table.h"
#include "util/VaqExceptionGuard.h"

#include <QBuffer>

#include <memory>

TvaqLayoutmanagerXml::TvaqLayoutmanagerXml(const QString &AXmlServer, TCallBackText ACallBackGetViewDataSqlWhere,
                                           TCallBackText ACallBackGetViewDataSqlOrderBy)
    : FXmlServer(AXmlServer)
    , FViewDataSqlBedingung(std::move(ACallBackGetViewDataSqlWhere))
    , FViewDataSqlOrderBy(std::move(ACallBackGetViewDataSqlOrderBy))
{
}

// A record from FOnGetDefaultCmdParams replaces the prepared one as a whole, so FXmlServer serves
// as host only while no supplier is set. Cmd, Effect and ParamList are written after that and
// override what the supplier put there.
TvaqLayoutmanagerXml::TCmdParams TvaqLayoutmanagerXml::MakeCmdParams(const QString &ACmd) const
{
    TCmdParams params;
    params.Init();
    params.Host = FXmlServer;
    if (FOnGetDefaultCmdParams)
        params = FOnGetDefaultCmdParams();
    params.Cmd = ACmd;
    params.Effect = ceChanges;
    params.ParamList.Clear();
    return params;
}

TvaqLayoutmanagerXml::TCmdParams TvaqLayoutmanagerXml::MakeLoadParams(const QString &AKey, const QString &AName,
                                                                      TvaqLayoutManagerLoadMode AMode) const
{
    TCmdParams params = MakeCmdParams(QStringLiteral("ViewDataDatenGet"));
    // Replaces the ceChanges set by MakeCmdParams, since the transport treats a lost answer to a
    // read differently from one to a change.
    params.Effect = ceChangesNothing;
    params.ParamList.Add(QStringLiteral("Key"), AKey, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Name"), AName, TvaqCmdParam::ftString);
    params.ParamList.Add(QStringLiteral("Mode"), int(AMode));
    return params;
}

bool TvaqLayoutmanagerXml::LoadViewDataData(const QString &AKey, const QString &AName,
                                            TvaqLayoutManagerLoadMode AMode, bool AInternal)
{
    Table answer;
    try {
        const auto result = TvaqAppServerFunctions::vaqAppServerCMDToDataSet(MakeLoadParams(AKey, AName, AMode), &answer);
        if (!result.FSuccess)
            return false;
        TakeOverAnswer(answer, AInternal);
        return true;
    } catch (const std::exception &e) {
        siMain().logException(e, QStringLiteral("LoadViewDataData"));
    }
    return false;
}

void TvaqLayoutmanagerXml::LoadViewDataDataAsync(const QString &AKey, const QString &AName,
                                                 TvaqLayoutManagerLoadMode AMode,
                                                 std::function<void(bool)> AFinishedHandler)
{
    // Held until the answer has arrived; the command function hands over a table of its own.
    auto target = std::make_shared<Table>();
    // A weak pointer, so that the pending command does not prolong the life of the flag; the
    // captured this may be used only while it has not expired.
    const std::weak_ptr<bool> alive = FAlive;
    TvaqAppServerFunctions::vaqAppServerCmdToDataSetAsync(
        MakeLoadParams(AKey, AName, AMode), target.get(),
        [this, alive, target, handler = std::move(AFinishedHandler)](
            const TvaqAppServerFunctions::TvaqAppServerCmdResult &result, Table *answer) {
            bool success = result.FSuccess && answer;
            // For a destroyed manager the answer is dropped, yet the handler still runs and gets
            // false. A take-over that fails also ends as false.
            if (success && !alive.expired())
                success = vaqTry(QStringLiteral("LoadViewDataDataAsync"), [&] { TakeOverAnswer(*answer, false); });
            if (handler)
                handler(success && !alive.expired());
        },
        true);
}

bool TvaqLayoutmanagerXml::ViewDataSave(const TvaqViewDataSaveRec &AViewDataSaveRec, const QByteArray *AStream,
                                        bool AInternal)
{
    TCmdParams params = MakeCmdParams(QStringLiteral("ViewDataDatenAdd"));
    TvaqCmdParamList &list = params.ParamList;
    list.Add(QStringLiteral("Key"), AViewDataSaveRec.Key, TvaqCmdParam::ftString);
    list.Add(QStringLiteral("Name"), AViewDataSaveRec.Name, TvaqCmdParam::ftString);
    list.Add(QStringLiteral("NurStandard"), AViewDataSaveRec.Default);
    list.Add(QStringLiteral("UserTeam"), AViewDataSaveRec.UserTeam, TvaqCmdParam::ftString);
    list.Add(QStringLiteral("UserTeamArt"), AViewDataSaveRec.UserTeamArt, TvaqCmdParam::ftString);
    list.Add(QStringLiteral("Update"), int(AViewDataSaveRec.UpdateData));
    QByteArray bytes = AStream ? *AStream : QByteArray();
    // The list gets only a pointer to this buffer, so bytes and buffer have to live until the
    // synchronous call below returns. An empty stream still passes a buffer, while a null AStream
    // passes nullptr.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    list.Add(QStringLiteral("Data"), AStream ? static_cast<QIODevice *>(&buffer) : nullptr);

    Table answer;
    try {
        const auto result = TvaqAppServerFunctions::vaqAppServerCMDToDataSet(params, &answer);
        if (!result.FSuccess)
            return false;
        TakeOverAnswer(answer, AInternal);
        return true;
    } catch (const std::exception &e) {
        siMain().logException(e, QStringLiteral("ViewDataSave"));
    }
    return false;
}
