#pragma once

#include "TvaqCustomSettings.h"
#include "appserver/TvaqAppServerFunctions.h"

#include <functional>

// The settings store whose configuration table comes from the application server:
// one command "GetConfig" for the application returns the whole table.
class TvaqXmlSettings : public TvaqCustomSettings
{
    Q_OBJECT
public:
    using TCmdParams = TvaqAppServerFunctions::TvaqAppServerCmdParams;
    using TCmdResult = TvaqAppServerFunctions::TvaqAppServerCmdResult;
    // Runs a command and hands its result and the answer's table (nullptr on failure) to
    // the handler on the main thread; the table lives until the handler returns.
    using TCmdToDataSetAsync =
        std::function<void(const TCmdParams &, Table *target, std::function<void(const TCmdResult &, Table *)>)>;
    // Runs a command and loads the answer's table into the target.
    using TCmdToDataSet = std::function<TCmdResult(const TCmdParams &, Table *target)>;

    TvaqXmlSettings(QObject *owner, const QString &AXmlServerAdresse, const QString &AApplicationName);

    QString XmlServerAdresse() const { return FXmlServerAdresse; }
    TvaqSystemTyp AppServerSystemTyp() const { return FAppServerSystemTyp; }
    void setAppServerSystemTyp(TvaqSystemTyp value) { FAppServerSystemTyp = value; }

    // Replaces the client's command functions that the loads run (tests).
    void setCommandFunctions(TCmdToDataSetAsync cmdToDataSetAsync, TCmdToDataSet cmdToDataSet);

    // The "GetConfig" command of both loads.
    TCmdParams GetConfigParams() const;

protected:
    void DoInitAsync(TFinishedHandler finishedHandler) override;
    // Raises EvaqConfigFehler with "code - text" when the command fails.
    void DoInit() override;

private:
    QString FXmlServerAdresse;
    TvaqSystemTyp FAppServerSystemTyp = stIndy;
    TCmdToDataSetAsync m_cmdToDataSetAsync;
    TCmdToDataSet m_cmdToDataSet;
};
