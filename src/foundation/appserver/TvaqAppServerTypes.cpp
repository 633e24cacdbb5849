/*
 * Turns command types and automatic modes into text and supplies the reset, address and error-text
 * logic of the request and result records. UseSSL, HostName and HostPort work from the Host text
 * on every call and store nothing, so a changed Host takes effect at once. Both Init methods
 * prepare a record for reuse. Failure texts are cut into code and text by vaqSplitErrorCodeText,
 * and FullErrorString joins the two parts again.
 */
#include "TvaqAppServerTypes.h"

#include "types/EvaqFehler.h"

#include <exception>

QString vaqASCmdTypeText(TvaqASCmdType type)
{
    // There is no default label, so a compiler can warn when a new enumerator is not handled here.
    switch (type) {
    case ctXml:
        return QStringLiteral("XML");
    case ctJSON:
        return QStringLiteral("JSON");
    case ctRestJSON:
        return QStringLiteral("RESTJSON");
    case ctRestXml:
        return QStringLiteral("RESTXML");
    case ctUnknown:
        break;
    }
    return QStringLiteral("???");
}

QString vaqASAutmatikModusText(TvaqASAutmatikModus mode)
{
    switch (mode) {
    case asamAuto:
        return QStringLiteral("AUTO");
    case asamForce:
        return QStringLiteral("FORCE");
    case asamNone:
        break;
    }
    return QString();
}

void vaqSplitErrorCodeText(const QString &AErrorCodeText, QString &AErrorCode, QString &AErrorText)
{
    const qsizetype bar = AErrorCodeText.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        AErrorCode = QStringLiteral("???");
        AErrorText = AErrorCodeText;
        return;
    }
    // AErrorCode is written before the input is read again, so the two must not be the same string
    // object.
    AErrorCode = AErrorCodeText.left(bar);
    const qsizetype second = AErrorCodeText.indexOf(QLatin1Char('|'), bar + 1);
    // "E1|No access|42" has its bars at 2 and 12, so 9 characters from position 3 give "No
    // access".
    AErrorText = second < 0 ? AErrorCodeText.mid(bar + 1) : AErrorCodeText.mid(bar + 1, second - bar - 1);
}

void TvaqRequestParams::Init()
{
    // A ceChangesNothing mark is lost here, so it has to be set after Init. The values must stay
    // in step with the member defaults in the header.
    Effect = ceChanges;
    Accept.clear();
    ContentType.clear();
    ForIP.clear();
    Username.clear();
    Password.clear();
    ProxyServer.clear();
    ProxyUser.clear();
    ProxyPassword.clear();
    Token.clear();
    Content.clear();
    Resource.clear();
    Headers.clear();
    ProxyPort = 0;
    Timeout = 0;
    SSLMethod = sslTLS12;
    Authentication = atAppServerToken;
    Encoding = ecUtf8;
    HttpSetOptions = false;
    Http_EnableRedirections = false;
}

bool TvaqRequestParams::UseSSL() const
{
    return Host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString TvaqRequestParams::HostName() const
{
    const QString rest = Host.mid(UseSSL() ? 8 : 7);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    return colon < 0 ? rest : rest.left(colon);
}

int TvaqRequestParams::HostPort() const
{
    QString port;
    try {
        // From the 8th character on: for https that starts at the second slash.
        const QStringList parts = Host.mid(7).split(QLatin1Char(':'));
        if (parts.size() > 1) {
            port = parts.at(1);
            const qsizetype slash = port.indexOf(QLatin1Char('/'));
            if (slash >= 0)
                port.truncate(slash);
        }
    } catch (const std::exception &e) {
        throw EvaqAppServerFehler(QStringLiteral("Fehler bei HostPort: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    if (port.isEmpty())
        return UseSSL() ? 443 : 80;
    bool ok = false;
    const int value = port.toInt(&ok, 10);
    return ok ? value : -1;
}

void TvaqRequestResult::Init()
{
    Success = false;
    OutcomeUnknown = false;
    ErrorCode.clear();
    ErrorText.clear();
    Content.clear();
    ResultParamList.clear();
    RawBytes.clear();
}

void TvaqRequestResult::ErrorCodeTextToRecord(const QString &AErrorCodeText)
{
    vaqSplitErrorCodeText(AErrorCodeText, ErrorCode, ErrorText);
}

QString TvaqRequestResult::FullErrorString() const
{
    return ErrorCode + QStringLiteral(": ") + ErrorText;
}
