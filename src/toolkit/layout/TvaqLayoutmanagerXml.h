#pragma once

#include "TvaqLayoutmanagerCustom.h"

#include "appserver/TvaqAppServerFunctions.h"

#include <functional>

// The layout manager whose view data live on the application server: "ViewDataDatenGet"
// loads the rows of a key, "ViewDataDatenAdd" stores one row.
class TvaqLayoutmanagerXml : public TvaqLayoutmanagerCustom
{
public:
    using TCmdParams = TvaqAppServerFunctions::TvaqAppServerCmdParams;
    using TGetDefaultCmdParams = std::function<TCmdParams()>;
    using TCallBackText = std::function<QString()>;

    // The two text callbacks are kept for the caller; this transport does not consult them.
    TvaqLayoutmanagerXml(const QString &AXmlServer, TCallBackText ACallBackGetViewDataSqlWhere = {},
                         TCallBackText ACallBackGetViewDataSqlOrderBy = {});

    QString XmlServer() const { return FXmlServer; }
    // Supplies the record every command starts from (server URL, token, command type).
    TGetDefaultCmdParams OnGetDefaultCmdParams() const { return FOnGetDefaultCmdParams; }
    void SetOnGetDefaultCmdParams(TGetDefaultCmdParams AHandler) { FOnGetDefaultCmdParams = std::move(AHandler); }

protected:
    bool LoadViewDataData(const QString &AKey, const QString &AName, TvaqLayoutManagerLoadMode AMode,
                          bool AInternal) override;
    void LoadViewDataDataAsync(const QString &AKey, const QString &AName, TvaqLayoutManagerLoadMode AMode,
                               std::function<void(bool)> AFinishedHandler) override;
    bool ViewDataSave(const TvaqViewDataSaveRec &AViewDataSaveRec, const QByteArray *AStream, bool AInternal) override;

private:
    TCmdParams MakeCmdParams(const QString &ACmd) const;
    TCmdParams MakeLoadParams(const QString &AKey, const QString &AName, TvaqLayoutManagerLoadMode AMode) const;

    QString FXmlServer;
    TGetDefaultCmdParams FOnGetDefaultCmdParams;
    TCallBackText FViewDataSqlBedingung;
    TCallBackText FViewDataSqlOrderBy;
};
