#pragma once

#include "lib/TestAppServer.h"

#include "appserver/TvaqAppServerFunctions.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace vaqtest {

// A random signing key of 12 letters and digits, new for every call.
QByteArray randomJwtKey();

// Writes a client ini: section Allgemein with XmlServer, JwtKey and (when given) CaFile.
bool writeClientIni(const QString &path, const QUrl &serverUrl, const QByteArray &key, const QString &caFile);

// The test application server started in-process on a free loopback port with a random key,
// which is also made the client's signing key, and a client ini in a temporary folder.
class TestServerFixture
{
public:
    explicit TestServerFixture(bool tls = true);
    ~TestServerFixture();

    // False (with the reason in the server's errorString) when the server does not start.
    bool start();

    TestAppServer &server() { return *m_server; }
    const TestAppServer &server() const { return *m_server; }
    QUrl url() const { return m_server->url(); }
    QByteArray key() const { return m_key; }
    QString iniPath() const; // the client ini written by start()

private:
    QByteArray m_key;
    QTemporaryDir m_dir;
    std::unique_ptr<TestAppServer> m_server;
};

// One command as the client's synchronous call sends it, with a token of the user for the
// client and the parameters as text; the answer's table goes into table.
TvaqAppServerFunctions::TvaqAppServerCmdResult askCommand(const TestAppServer &server, int userId,
                                                          const QString &mandant, const QString &command,
                                                          const QList<QPair<QString, QString>> &params,
                                                          Table &table);
// A command to the server as a user of a client sends it, every parameter as text.
TvaqAppServerFunctions::TvaqAppServerCmdParams userCommand(const TestAppServer &server, const QString &command,
                                                          const QList<QPair<QString, QString>> &params,
                                                          int userId = 11, const QString &mandant = QStringLiteral("01"));

// The vaqGuid of the sample document file with this dv_id.
QString dokumentGuid(int dvId);

// The outcome of one plain HTTP exchange.
struct HttpReply
{
    int status = 0;            // 0 when no HTTP answer arrived
    QByteArray body;
    QString networkError;      // empty when the exchange completed
    QByteArray contentType;
    QNetworkReply::NetworkError error = QNetworkReply::NoError; // also when a status came
};

// A request to the server as the client sends it (TLS trusting the server's certificate only).
QNetworkRequest serverRequest(const TestAppServer &server, const QString &path, const QString &authorization);

// One blocking exchange with the server (a local event loop; the server runs on its own
// thread). authorization goes into the Authorization header as it is, when not empty.
// TLS trusts the server's certificate only.
HttpReply httpPost(const TestAppServer &server, const QByteArray &body, const QString &authorization,
                   int timeoutMs = 10000);
HttpReply httpGet(const TestAppServer &server, const QString &path, const QString &authorization,
                  int timeoutMs = 10000);

} // namespace vaqtest
