#pragma once

#include <QByteArray>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>

#include <functional>

class QTcpSocket;

// Limits of one server's connections.
struct ConnectionLimits
{
    qint64 maxBodyBytes = 0;  // a request body above this is answered with 413
    int idleTimeoutMs = 0;    // a connection that moves no byte this long is closed
};

// Watches one connection ahead of the HTTP layer: closes it when nothing moves for the idle
// time (also during a TLS handshake that never completes), while no answer is being made; reads
// each request's head and answers 413 (body above the limit), 411 (chunked body) or 431 (head
// above 64 KiB) and closes, before the HTTP layer buffers the body.
class ConnectionGuard : public QObject
{
    Q_OBJECT

public:
    // Called with the method, path and status of a request refused here.
    using Refused = std::function<void(const QByteArray &method, const QByteArray &path, int status)>;

    ConnectionGuard(QTcpSocket *socket, const ConnectionLimits &limits, Refused refused);

    static ConnectionGuard *of(QTcpSocket *socket);
    // A request reached the server, or its answer went out; the idle clock waits meanwhile.
    void requestStarted();
    void requestAnswered();

private:
    void onReadyRead();
    void feed(QByteArray data);
    bool readHead();
    void refuse(int status, const QByteArray &reason);
    void onIdle();
    void restartIdle();

    QTcpSocket *m_socket;
    ConnectionLimits m_limits;
    Refused m_refused;
    QTimer m_idle;
    int m_open = 0;
    bool m_closing = false;
    QByteArray m_head;     // the head read so far
    qint64 m_bodyLeft = 0; // bytes of the current body still to come
    QByteArray m_method;
    QByteArray m_path;
};

// Accepts connections (TLS when a configuration is given) and puts a guard on each before the
// HTTP layer takes it.
class GuardedTcpServer : public QTcpServer
{
public:
    GuardedTcpServer(bool tls, const QSslConfiguration &configuration, const ConnectionLimits &limits,
                     ConnectionGuard::Refused refused, QObject *parent = nullptr);
    // Called for every connection accepted, before the HTTP layer takes it.
    void setOnAccepted(std::function<void(QTcpSocket *)> accepted) { m_accepted = std::move(accepted); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    bool m_tls;
    QSslConfiguration m_configuration;
    ConnectionLimits m_limits;
    ConnectionGuard::Refused m_refused;
    std::function<void(QTcpSocket *)> m_accepted;
};
