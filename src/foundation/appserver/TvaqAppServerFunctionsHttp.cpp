// The HTTP transport of the application-server client.

#include "TvaqAppServerFunctions.h"

#include "appserver/TvaqAppServerAuth.h"
#include "log/VaqLog.h"
#include "util/VaqExceptionGuard.h"

#include <QStringDecoder>
#include <QUrlQuery>

#include <pugixml.hpp>

namespace {

// Selects the body and header rules in makeRequest: Sync sends the caller's Accept and
// ContentType, while Async ignores both and labels the body of a non-GET as text/plain.
enum class Path { Sync, Async };

// Host and Resource joined as the REST client joins them. A Resource that names a scheme
// or a host must stay on the server's origin and below its path: the request carries the
// user's token. False with the reason when it leaves.
bool requestUrl(const QString &host, const QString &resource, QUrl &url, QString &refusal)
{
    const QUrl base(host);
    // An empty Resource leaves the host address itself as the target, so there is nothing to check
    // against the base.
    url = base;
    if (resource.isEmpty())
        return true;
    const QUrl link(resource);
    QString basePath = base.path();
    // The trailing slash makes the prefix test below compare whole segments: for a base of /app,
    // the path /apple does not start with /app/ and is refused.
    if (!basePath.endsWith(u'/'))
        basePath += u'/';
    // A link that brings its own scheme or host is resolved by the usual URL rules; the origin
    // test below then decides whether it may be used.
    if (!link.scheme().isEmpty() || !link.authority().isEmpty() || resource.startsWith(QLatin1String("//"))) {
        url = base.resolved(link);
    } else {
        QString path = resource;
        QString query;
        const qsizetype mark = path.indexOf(u'?');
        if (mark >= 0) {
            query = path.mid(mark + 1);
            path.truncate(mark);
        }
        while (path.startsWith(u'/'))
            path.remove(0, 1);
        url.setPath(basePath + path);
        // A null string removes the query altogether, including one that url took over from the
        // base; an empty query would leave a bare question mark.
        url.setQuery(query.isEmpty() ? QString() : query);
    }
    // Dot segments must be collapsed before the check. Under /app, "../x" first gives /app/../x,
    // which starts with /app/, and only after normalizing shows itself as /x.
    url = url.adjusted(QUrl::NormalizePathSegments);
    const bool sameOrigin = url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0
        && url.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && url.port(base.scheme() == QLatin1String("https") ? 443 : 80)
            == base.port(base.scheme() == QLatin1String("https") ? 443 : 80);
    // The second comparison admits the base path written without its final slash, such as /app for
    // /app/.
    const bool below = url.path().startsWith(basePath) || url.path() + u'/' == basePath;
    if (sameOrigin && below)
        return true;
    refusal = QStringLiteral("Link außerhalb der Serveradresse abgelehnt: %1").arg(resource);
    return false;
}

// A type that mentions xml is reduced to application/xml, so parameters such as a charset are
// dropped: "text/xml; charset=utf-8" goes out as application/xml. Other types pass unchanged.
QByteArray contentTypeOfSyncPath(const QString &contentType)
{
    if (contentType.toLower().contains(QLatin1String("xml")))
        return "application/xml";
    if (contentType.isEmpty())
        return "text/plain";
    return contentType.toUtf8();
}

// "a=1&b=2" as form parameters.
QByteArray formBody(const QString &content)
{
    // Names and values are expected unencoded, because everything is percent-encoded here: "%20"
    // would go out as "%2520". Empty pairs are skipped, so "a=1&&b=2" gives two parameters.
    QByteArray body;
    const QStringList pairs = content.split(u'&', Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        // Only the first equals sign separates, so "a=b=c" becomes a=b%3Dc; a name without one is
        // sent with an empty value, "a" as "a=".
        const qsizetype eq = pair.indexOf(u'=');
        const QString name = eq < 0 ? pair : pair.left(eq);
        const QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// Builds the request for both the blocking and the asynchronous calls. A refused URL or a failed
// token does not stop the building; the reason travels in request.failure.
HttpRequest makeRequest(const TvaqRequestParams &p, const QByteArray &method, Path path)
{
    HttpRequest request;
    const auto header = [&request](const QByteArray &name, const QByteArray &value) {
        request.headers.append(std::make_pair(name, value));
    };
    request.method = method;
    QString refusal;
    if (!requestUrl(p.Host, p.Resource, request.url, refusal))
        request.failure = refusal;

    for (const QString &line : p.Headers) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            header(line.trimmed().toUtf8(), QByteArray());
        else
            header(line.left(colon).trimmed().toUtf8(), line.mid(colon + 1).trimmed().toUtf8());
    }
    if (path == Path::Sync && !p.Accept.isEmpty())
        header("Accept", p.Accept.toUtf8());
    header("vaqUserAgent", "PELMO");

    // The Token is sent bare for atAppServerToken, while the bearer and JWT cases put their scheme
    // word before it. Basic encodes user and password as UTF-8 before Base64, so u and p give
    // "Basic dTpw".
    switch (p.Authentication) {
    case atNone:
        break;
    case atBasic:
        header("Authorization", "Basic " + (p.Username + u':' + p.Password).toUtf8().toBase64());
        break;
    case atAppServerToken:
        header("Authorization", p.Token.toUtf8());
        break;
    case atIntVaqAppServerToken:
        // Creating the token may throw. The message is kept as the failure, replacing a URL
        // refusal noted earlier, and no Authorization header is added.
        try {
            header("Authorization", TvaqAppServerAuth::MakeVaqIntToken().toUtf8());
        } catch (const std::exception &e) {
            request.failure = QString::fromUtf8(e.what());
        }
        break;
    case atBearerToken:
        header("Authorization", "Bearer " + p.Token.toUtf8());
        break;
    case atJwtToken:
        header("Authorization", "JWT " + p.Token.toUtf8());
        break;
    }

    if (path == Path::Sync) {
        // Only this content type has its Content taken apart and encoded as parameters; for other
        // types the text goes out as UTF-8 just as the caller wrote it.
        if (p.ContentType.compare(QLatin1String("application/x-www-form-urlencoded"), Qt::CaseInsensitive) == 0) {
            request.contentType = "application/x-www-form-urlencoded";
            request.body = formBody(p.Content);
        } else {
            request.contentType = contentTypeOfSyncPath(p.ContentType);
            request.body = p.Content.toUtf8();
        }
    } else if (method != "GET") {
        request.contentType = "text/plain";
        request.body = p.Content.toUtf8();
    }
    // A GET fetches a file; anything unmarked is a change.
    request.changesNothing = p.Effect == ceChangesNothing || method == "GET";
    request.timeoutMs = p.Timeout;
    request.followRedirects = p.Http_EnableRedirections;
    request.proxyServer = p.ProxyServer;
    request.proxyPort = p.ProxyPort;
    request.proxyUser = p.ProxyUser;
    request.proxyPassword = p.ProxyPassword;
    return request;
}

// Decodes by the charset named in the Content-Type header and falls back to UTF-8 when none is
// given or Qt has no decoder for it.
QString decodeBody(const HttpResponse &response)
{
    QByteArray charset;
    for (const auto &[name, value] : response.headers) {
        if (name.compare("content-type", Qt::CaseInsensitive) != 0)
            continue;
        // The search runs on a lower-case copy, whose offsets also hold for the original. From
        // 'text/xml; Charset="ISO-8859-1"; a=b' the result is ISO-8859-1, without quotes or later
        // parameters.
        const qsizetype at = value.toLower().indexOf("charset=");
        if (at >= 0)
            charset = value.mid(at + 8).split(';').first().trimmed().replace('"', "");
    }
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(response.body);
    }
    return QString::fromUtf8(response.body);
}

TvaqRequestResult judge(const HttpResponse &response)
{
    TvaqRequestResult result;
    result.Init();
    if (!response.hasStatus()) {
        result.ErrorCode = QStringLiteral("???");
        result.ErrorText = response.errorText;
        result.OutcomeUnknown = response.outcomeUnknown;
        return result;
    }
    // The body is stored before the status is judged, so callers can also read what the server
    // sent along with an error.
    result.Content = decodeBody(response);
    result.RawBytes = response.body;
    // Redirect statuses count as errors here: a 302 that reaches this point gives the ErrorCode
    // "302".
    if (response.status < 300) {
        result.Success = true;
        return result;
    }
    result.ErrorCode = QString::number(response.status);
    if (response.outcomeUnknown) {
        // A gateway that gave up (502, 504): the server behind it may have carried the change out.
        result.OutcomeUnknown = true;
        result.ErrorText = QStringLiteral("Das Gateway meldet HTTP %1 (%2): ob der Server die Änderung ausgeführt hat, ist unbekannt")
                               .arg(response.status)
                               .arg(response.status == 504 ? QStringLiteral("Zeitüberschreitung am Gateway")
                                                           : QStringLiteral("Fehlerhaftes Gateway"));
        return result;
    }
    // The error text is the reason phrase followed by one line per response header, for example
    // "Not Found", then "Content-Type: text/html".
    QString text = QString::fromUtf8(response.reason) + QStringLiteral("\r\n");
    QStringList headers;
    for (const auto &[name, value] : response.headers)
        headers.append(QString::fromUtf8(name) + QStringLiteral(": ") + QString::fromUtf8(value));
    result.ErrorText = text + headers.join(QStringLiteral("\r\n"));
    return result;
}

void startAsync(const TvaqRequestParams &params, const QByteArray &method,
                TvaqAppServerFunctions::TRequestFinishedHandler handler, bool mainThread)
{
    auto trace = siMain().trackMethod(QStringLiteral("vaqHTTP_RequestPelmoAsync"));
    const HttpRequest request = makeRequest(params, method, Path::Async);
    AppServerTransport::start(
        request,
        [handler = std::move(handler), change = !request.changesNothing](const HttpResponse &response) {
            TvaqRequestResult result;
            QString error;
            // If judging fails, the half-filled result is reset before the error is entered. A
            // change that did receive a status is then reported as unknown in outcome, since the
            // server had answered but the answer could not be evaluated.
            if (!vaqTry(QStringLiteral("vaqHTTP_RequestPelmoAsync"), [&] { result = judge(response); }, &error)) {
                result.Init();
                result.ErrorCode = QStringLiteral("???");
                result.ErrorText = error;
                result.OutcomeUnknown = response.outcomeUnknown || (change && response.hasStatus());
            }
            if (!result.Success)
                siMain().logError(result.ErrorCode + QStringLiteral(" - ") + result.ErrorText);
            if (handler)
                handler(result);
        },
        mainThread);
}

} // namespace

TvaqRequestResult TvaqAppServerFunctions::vaqHTTP_Post(const TvaqRequestParams &AParams)
{
    LogSession &log = siMain();
    auto trace = log.trackMethod(QStringLiteral("vaqHTTP_Post"));
    // Held until the function returns, hence also during the network exchange: callers of this
    // method wait for one another.
    QMutexLocker locker(&AppServerTransport::lock());
    TvaqRequestResult result;
    result.Init();
    bool usable = false;
    // An exception while the host is taken apart counts the same as an empty host name or a port
    // of -1; the call then ends before a request is built.
    try {
        usable = !AParams.Host.isEmpty() && !AParams.HostName().isEmpty() && AParams.HostPort() != -1;
    } catch (const std::exception &) {
        usable = false;
    }
    if (!usable) {
        result.ErrorCodeTextToRecord(QStringLiteral("E01|Invalid Host Port"));
        log.logError(result.ErrorCode + QStringLiteral(" - ") + result.ErrorText);
        return result;
    }

    auto exchange = log.trackMethod(QStringLiteral("vaqHTTP_PostPelmo"));
    const HttpRequest request = makeRequest(AParams, "POST", Path::Sync);
    // The body is not logged: it may carry the login password.
    log.logString(QStringLiteral("Url"), AParams.Host);
    log.logString(QStringLiteral("Resource"), AParams.Resource);
    result = judge(AppServerTransport::execute(request));
    // judge gives this code when no HTTP status arrived, which is logged as an exception. HTTP
    // errors take the other branch, where the body is logged.
    if (result.ErrorCode == QLatin1String("???"))
        log.logException(QStringLiteral("Exception"), result.ErrorText, QStringLiteral("vaqHTTP_PostPelmo"));
    else
        log.logString(QStringLiteral("Result content"), result.Content);
    return result;
}

// The return value is the content that was sent, available at once; the server's answer reaches
// the caller only through the handler.
QString TvaqAppServerFunctions::vaqHTTP_PostAsync(const TvaqRequestParams &AParams,
                                                  TRequestFinishedHandler AFinishedHandler, bool ASyncWithMainThread)
{
    startAsync(AParams, "POST", std::move(AFinishedHandler), ASyncWithMainThread);
    return AParams.Content;
}

// The fixed GET method means that Content is not sent and that the request counts as changing
// nothing, whatever Effect says.
void TvaqAppServerFunctions::vaqHTTP_GetAsync(const TvaqRequestParams &AParam, TRequestFinishedHandler AFinishedHandler,
                                              bool ASyncWithMainThread)
{
    startAsync(AParam, "GET", std::move(AFinishedHandler), ASyncWithMainThread);
}

void TvaqAppServerFunctions::GetResultParamList(TvaqRequestResult &ARequestResult)
{
    // Cleared first, so that content that cannot be parsed leaves an empty list instead of entries
    // from an earlier call.
    ARequestResult.ResultParamList.clear();
    pugi::xml_document doc;
    const QByteArray text = ARequestResult.Content.toUtf8();
    if (!doc.load_buffer(text.constData(), size_t(text.size())))
        return;
    // Missing nodes yield empty pugixml handles without children, so the loop simply does not run.
    // An element <Id>7</Id> below Result becomes Name "Id" with Value "7"; repeated names give
    // repeated entries in document order.
    for (pugi::xml_node child : doc.child("vaqDaten").child("Result").children()) {
        if (child.type() != pugi::node_element)
            continue;
        TvaqCmdParam param;
        param.Name = QString::fromUtf8(child.name());
        param.Value = QString::fromUtf8(child.text().as_string());
        ARequestResult.ResultParamList.push_back(param);
    }
}
