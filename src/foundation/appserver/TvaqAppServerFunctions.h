#pragma once

#include "AppServerTransport.h"
#include "TvaqAppServerTypes.h"
#include "TvaqCmdParamList.h"

#include <QString>

#include <functional>

class Table;

namespace pugi {
class xml_document;
}

// The application-server client: its command records, the HTTP transport with its
// request pool, and the command functions built on them.
class TvaqAppServerFunctions
{
public:
    // One command for the application server.
    struct TvaqAppServerCmdParams
    {
        TvaqAuthentication Authentication = atIntVaqAppServerToken;
        QString Cmd;
        TvaqASCmdType CmdType = ctXml;
        QString Host;
        TvaqAppServerLogging Logging = aslServer;
        TvaqCmdParamList ParamList;
        int Timeout = 0;
        QString Token;
        // Set where the command is made; ceChanges unless it is known to change nothing.
        TvaqCmdEffect Effect = ceChanges;

        // Resets everything but ParamList.
        void Init();
        // Init, then the caller's Token is sent as it is.
        void InitVaqUserMode();
    };

    // Outcome of one command.
    struct TvaqAppServerCmdResult
    {
        bool FSuccess = false;
        QString FErrorText;
        QString FData;
        QString FErrorCode;
        TvaqCmdParamList FContentParamList;
        // A failure after which the server may still have carried the command out (no HTTP
        // status after the request was sent, or an answer that could not be read). A changing
        // command's caller reads the affected rows back before anything can be retried.
        bool FOutcomeUnknown = false;

        void SetSuccess();
        void SetError(const QString &AErrorCode, const QString &AErrorText);
        // SetError, marked as of unknown outcome.
        void SetUnknownOutcome(const QString &AErrorCode, const QString &AErrorText);
        // AData is an answer that passed the answer check; its simple values
        // (text-only children of Result) go into FContentParamList.
        void SetData(const QString &AData);
        bool SaveToXML(pugi::xml_document *AXML) const;
        bool LoadFromXML(const pugi::xml_document *AXML);
        // "code - text", the form in which failures are shown and logged.
        QString ErrorCodeText() const;
    };

    // Every asynchronous call runs its handler exactly once, also when one of its own steps
    // fails (the handler hears of it as a failure); what a handler throws goes to the error
    // reporter (util/VaqExceptionGuard.h).
    using TRestInstances = ::TRestInstances;
    using TRequestFinishedHandler = std::function<void(const TvaqRequestResult &)>;
    using TCmdFinishedHandler = std::function<void(const TvaqAppServerCmdResult &)>;
    // The table is a temporary one, freed after the handler returns (nullptr on failure).
    using TCmdToDataSetFinishedHandler = std::function<void(const TvaqAppServerCmdResult &, Table *)>;

    // --- transport ---

    // Synchronous POST under the transport lock. Never throws.
    static TvaqRequestResult vaqHTTP_Post(const TvaqRequestParams &AParams);
    // Asynchronous POST from the pool; returns the body text that is sent. The handler runs
    // exactly once, after this call returned: on the main thread when ASyncWithMainThread,
    // else on the request's own thread.
    static QString vaqHTTP_PostAsync(const TvaqRequestParams &AParams, TRequestFinishedHandler AFinishedHandler,
                                     bool ASyncWithMainThread);
    // Asynchronous GET of Resource below Host; a link to another origin is refused
    // (reported to the handler as a failure, nothing is sent).
    static void vaqHTTP_GetAsync(const TvaqRequestParams &AParam, TRequestFinishedHandler AFinishedHandler,
                                 bool ASyncWithMainThread);
    // One (name, text) entry per child element of the answer's Result element.
    static void GetResultParamList(TvaqRequestResult &ARequestResult);
    static TRestInstances &RestInstances() { return AppServerTransport::instances(); }
    // Waits a bounded time for running requests, then aborts the rest. Call before the
    // application object goes.
    static void Finalize() { AppServerTransport::shutdown(); }

    // --- command functions ---

    static TvaqAppServerCmdResult vaqAppServerCMD(const TvaqAppServerCmdParams &AParams);
    // Returns the request document's text (empty for a command type that is not sent).
    static QString vaqAppServerCmdAsync(const TvaqAppServerCmdParams &AParams, TCmdFinishedHandler AFinishedHandler,
                                        bool ASyncWithMainThread);
    // Throws EvaqAppServerFehler "Fehler bei XmlToDataSet" when the answer's table does not load.
    static TvaqAppServerCmdResult vaqAppServerCMDToDataSet(const TvaqAppServerCmdParams &AParams, Table *ADataSet);
    // The handler gets a temporary table of the target's structure (or, for a target without
    // fields, the answer's); it runs on the main thread. The target is never touched.
    static void vaqAppServerCmdToDataSetAsync(const TvaqAppServerCmdParams &AParams, Table *ADataSet,
                                              TCmdToDataSetFinishedHandler AFinishedHandler,
                                              bool ASyncWithMainThread);
    // GETs the resource Cmd below Host into AFileName (created or overwritten); success adds
    // the content value "FileName".
    static void vaqAppServerDownloadFileAsync(const TvaqAppServerCmdParams &AParams, const QString &AFileName,
                                              TCmdFinishedHandler AFinishedHandler, bool ASyncWithMainThread);
};
