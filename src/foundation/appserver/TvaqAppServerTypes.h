#pragma once

#include "TvaqCmdParamList.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>

// Format of a command.
enum TvaqASCmdType { ctUnknown, ctXml, ctJSON, ctRestJSON, ctRestXml };

// Automatic mode written into every request.
enum TvaqASAutmatikModus { asamNone, asamAuto, asamForce };

// How the server logs a command; sent as the ordinal.
enum TvaqAppServerLogging { aslServer, aslAll, aslNoDataFields, aslNoContent, aslNone };

// How a request is authorized.
enum TvaqAuthentication {
    atNone,
    atBasic,
    atAppServerToken,
    atIntVaqAppServerToken,
    atBearerToken,
    atJwtToken
};

enum TvaqSSLMethod { sslTLS1, sslTLS11, sslTLS12 };
enum TvaqEncoding { ecNone, ecUtf8 };
enum TvaqSystemTyp { stIndy, stPelmoRest };
// Whether a command changes anything on the server. Unmarked commands count as changes, so a
// forgotten mark never lets a change be treated like a read (repeated, or its outcome guessed).
enum TvaqCmdEffect { ceChanges, ceChangesNothing };

// "???", "XML", "JSON", "RESTJSON", "RESTXML"
QString vaqASCmdTypeText(TvaqASCmdType type);
// "", "AUTO", "FORCE"
QString vaqASAutmatikModusText(TvaqASAutmatikModus mode);

// The client's automatic mode: empty until the first data model exists, then "AUTO".
// Written once on the main thread, read by whichever thread builds a request.
inline std::atomic<TvaqASAutmatikModus> AutomatikModus{asamNone};

// Parameters of one HTTP request.
struct TvaqRequestParams
{
    TvaqAuthentication Authentication = atAppServerToken;
    QString Accept;
    QString Content;
    QString ContentType;
    TvaqEncoding Encoding = ecUtf8;
    QString ForIP;
    QStringList Headers; // "Name: value" per entry; empty = none
    QString Host;
    QString Resource;
    QString Password;
    int ProxyPort = 0;
    QString ProxyServer;
    QString ProxyUser;
    QString ProxyPassword;
    TvaqSSLMethod SSLMethod = sslTLS12;
    int Timeout = 0;
    QString Token;
    QString Username;
    bool HttpSetOptions = false;
    bool Http_EnableRedirections = false;
    TvaqCmdEffect Effect = ceChanges;

    // Resets everything but Host.
    void Init();
    bool UseSSL() const;
    QString HostName() const;
    // 443/80 when the address has no port, -1 when the port is no number.
    int HostPort() const;
};

// Outcome of one HTTP request.
struct TvaqRequestResult
{
    bool Success = false;
    QString ErrorCode;
    QString ErrorText;
    QString Content;
    QByteArray RawBytes;
    TvaqCmdParamArr ResultParamList;
    // The request may have reached the server, and no answer says what became of it.
    bool OutcomeUnknown = false;

    void Init();
    // "code|text" -> code and text; without a bar the code is "???".
    void ErrorCodeTextToRecord(const QString &AErrorCodeText);
    int ResultParamCount() const { return int(ResultParamList.size()); }
    QString FullErrorString() const;
    QByteArray ContentUtf8() const { return Content.toUtf8(); }
};

// Splits a built-in failure of code, bar and text; anything after a second bar is dropped.
void vaqSplitErrorCodeText(const QString &AErrorCodeText, QString &AErrorCode, QString &AErrorText);
