#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <functional>
#include <utility>

class QTcpServer;

namespace vaqtest {

// A small HTTP/1.1 server on a free loopback port, plain or TLS with a self-signed
// certificate for 127.0.0.1 and localhost. It runs on a thread of its own, so a test
// may block its main thread on a synchronous request.
class LocalHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path;  // as sent, with the query
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int connection = 0; // the connection that carried it, counted from 1 in order of acceptance

        // First header of that name (names ignore case); null when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray reason = "OK";
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        bool stall = false;  // never answer; the connection stays open
        int delayMs = 0;     // answer after this long
        int trickleMs = 0;   // the body goes in eight parts this far apart (the head with the first)
        bool drop = false;   // the connection closes without an answer
        int closeAfterMs = -1; // >= 0: the connection closes this long after the answer (an idle close)
    };

    // Called on the server's thread for every request.
    using Handler = std::function<Reply(const Request &)>;

    explicit LocalHttpServer(bool tls = true);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    void setHandler(Handler handler);
    quint16 port() const { return m_port; }
    // "https://127.0.0.1:<port>" (or http)
    QString url() const;
    QList<Request> requests() const;
    void clearRequests();
    // Connections accepted so far.
    int connectionCount() const;
    // Whether connection number AConnection (as in Request::connection) is still open.
    bool connectionOpen(int AConnection) const;

    // PEM file of the server's certificate (it is its own CA). Made once per process
    // with the openssl command; empty when that failed.
    static QString certificateFile();
    static QString keyFile();

    // A loopback port on which nothing listens.
    static quint16 closedPort();

private:
    friend class LocalHttpServerWorker;
    bool m_tls;
    quint16 m_port = 0;
    QThread m_thread;
    QTcpServer *m_server = nullptr;
    mutable QMutex m_mutex;
    Handler m_handler;
    QList<Request> m_requests;
    int m_connections = 0;
    QList<int> m_closed; // connections that closed, by their number
};

} // namespace vaqtest
