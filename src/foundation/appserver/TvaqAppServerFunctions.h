#pragma once

#include "TvaqAppServerTypes.h"
#include "TvaqCmdParamList.h"

#include <QString>

namespace pugi {
class xml_document;
}

// Holder of the application-server client's command records (and, later, its
// command functions).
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

        void SetSuccess();
        void SetError(const QString &AErrorCode, const QString &AErrorText);
        // AData is an answer that passed the answer check; its simple values
        // (text-only children of Result) go into FContentParamList.
        void SetData(const QString &AData);
        bool SaveToXML(pugi::xml_document *AXML) const;
        bool LoadFromXML(const pugi::xml_document *AXML);
        // "code - text", the form in which failures are shown and logged.
        QString ErrorCodeText() const;
    };
};
