#include "VaqTestServer.h"

#include "appserver/TvaqAppServerAuth.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QTimer>

namespace vaqtest {

QByteArray randomJwtKey()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray key;
    for (int i = 0; i < 12; ++i)
        key += alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))];
    return key;
}

bool writeClientIni(const QString &path, const QUrl &serverUrl, const QByteArray &key, const QString &caFile)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray text = "[Allgemein]\nXmlServer=" + serverUrl.toString().toUtf8() + "\nJwtKey=" + key + "\n";
    if (!caFile.isEmpty())
        text += "CaFile=" + caFile.toUtf8() + "\n";
    return file.write(text) == text.size();
}

TvaqAppServerFunctions::TvaqAppServerCmdResult askCommand(const TestAppServer &server, int userId,
                                                          const QString &mandant, const QString &command,
                                                          const QList<QPair<QString, QString>> &params,
                                                          Table &table)
{
    return TvaqAppServerFunctions::vaqAppServerCMDToDataSet(userCommand(server, command, params, userId, mandant),
                                                            &table);
}

TestServerFixture::TestServerFixture(bool tls) : m_key(randomJwtKey())
{
    TestAppServer::Options options;
    options.key = m_key;
    options.tls = tls;
    options.certificateDirectory = m_dir.path();
    m_server = std::make_unique<TestAppServer>(options);
}

TestServerFixture::~TestServerFixture()
{
    m_server->stop();
    TvaqAppServerAuth::ClearSigningKey();
}

bool TestServerFixture::start()
{
    if (m_server->start() == 0)
        return false;
    TvaqAppServerAuth::SetSigningKey(m_key);
    return writeClientIni(iniPath(), m_server->url(), m_key, m_server->certificatePath());
}

QString TestServerFixture::iniPath() const
{
    return m_dir.filePath(QStringLiteral("vaqTarn.ini"));
}

TvaqAppServerFunctions::TvaqAppServerCmdParams userCommand(const TestAppServer &server, const QString &command,
                                                          const QList<QPair<QString, QString>> &params, int userId,
                                                          const QString &mandant)
{
    TvaqAppServerFunctions::TvaqAppServerCmdParams p;
    p.InitVaqUserMode();
    p.Host = server.url().toString();
    p.Cmd = command;
    p.Token = TvaqAppServerAuth::MakeVaqUserToken(userId, mandant, QStringLiteral("vaqTarn"));
    for (const auto &[name, value] : params)
        p.ParamList.Add(name, value, TvaqCmdParam::ftString);
    return p;
}

QString dokumentGuid(int dvId)
{
    return QStringLiteral("{C0000000-0000-4000-8000-%1}").arg(dvId, 12, 10, QLatin1Char('0'));
}

QNetworkRequest serverRequest(const TestAppServer &server, const QString &path, const QString &authorization)
{
    QUrl url = server.url();
    url.setPath(path);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain; charset=UTF-8"));
    request.setRawHeader("vaqUserAgent", "PELMO");
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization.toUtf8());
    if (url.scheme() == u"https") {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates({server.certificate()});
        request.setSslConfiguration(tls);
    }
    return request;
}

namespace {

HttpReply exchange(const TestAppServer &server, const QByteArray &method, const QString &path,
                   const QByteArray &body, const QString &authorization, int timeoutMs)
{
    QNetworkAccessManager manager;
    const QNetworkRequest request = serverRequest(server, path, authorization);
    QNetworkReply *reply = method == "GET" ? manager.get(request) : manager.post(request, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();

    HttpReply out;
    if (!reply->isFinished()) {
        reply->abort();
        out.networkError = QStringLiteral("timeout");
    } else {
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        out.error = reply->error();
        if (reply->error() != QNetworkReply::NoError && out.status == 0)
            out.networkError = reply->errorString();
    }
    delete reply;
    return out;
}

} // namespace

HttpReply httpPost(const TestAppServer &server, const QByteArray &body, const QString &authorization, int timeoutMs)
{
    return exchange(server, "POST", QStringLiteral("/"), body, authorization, timeoutMs);
}

HttpReply httpGet(const TestAppServer &server, const QString &path, const QString &authorization, int timeoutMs)
{
    return exchange(server, "GET", path, {}, authorization, timeoutMs);
}

} // namespace vaqtest
