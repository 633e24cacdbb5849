// The transport on loopback TLS: time per request for reads, which share a kept-alive
// connection, and for changes, each of which opens a connection of its own (TCP and TLS
// handshake, and the end of the manager's HTTP thread afterwards), on both paths.

#include "LocalHttpServer.h"

#include "appserver/AppServerTransport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

// Both the number of requests in a series and the divisor for the time per request.
constexpr int kAnfragen = 200;

HttpRequest anfrage(const QString &AUrl, bool AAendert)
{
    HttpRequest request;
    request.url = QUrl(AUrl);
    request.contentType = "application/xml";
    request.body = QByteArray(600, 'x');
    // The only difference between a read and a change here; address, body and content type are the
    // same, so the two series can be compared.
    request.changesNothing = !AAendert;
    return request;
}

bool senden(const HttpRequest &ARequest, bool ASynchron)
{
    if (ASynchron)
        return AppServerTransport::execute(ARequest).status == 200;
    // Stays -1 if no response arrives, so running into the timeout counts as a failed request.
    int status = -1;
    QEventLoop loop;
    AppServerTransport::start(
        ARequest,
        [&status, &loop](const HttpResponse &r) {
            status = r.status;
            loop.quit();
        },
        true);
    // Bounds the wait at 20 seconds. The loop is the timer's context object, so once a response
    // has ended the wait and the loop is destroyed, the pending timeout no longer fires.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return status == 200;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (vaqtest::LocalHttpServer::certificateFile().isEmpty()) {
        std::fprintf(stderr, "no test certificate (openssl)\n");
        return 1;
    }
    // Set before the first request, so that the TLS handshake can verify the server's test
    // certificate.
    AppServerTransport::setCaFile(vaqtest::LocalHttpServer::certificateFile());
    vaqtest::LocalHttpServer server;
    const QByteArray antwort(4000, 'a');
    server.setHandler([antwort](const vaqtest::LocalHttpServer::Request &) {
        return vaqtest::LocalHttpServer::Reply{200, "OK", {}, antwort};
    });

    // Shared by all four series: after one failed request the later series send only their
    // warm-up, and the program returns 2.
    bool ok = true;
    for (const bool synchron : {true, false}) {
        for (const bool aendert : {false, true}) {
            // Sent before the connection count is read, so a connection that this request opens
            // and the reads then reuse is not counted as new.
            senden(anfrage(server.url(), aendert), synchron);  // warm-up
            const int vorher = server.connectionCount();
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < kAnfragen && ok; ++i)
                ok = senden(anfrage(server.url(), aendert), synchron);
            // Nanoseconds to milliseconds, then per request: 400,000,000 ns for 200 requests give
            // 2.00 ms.
            const double ms = double(timer.nsecsElapsed()) / 1e6 / kAnfragen;
            std::printf("%-13s %-8s %6.2f ms per request, %3d new connections for %d requests\n",
                        synchron ? "synchronous" : "asynchronous", aendert ? "changes" : "reads", ms,
                        server.connectionCount() - vorher, kAnfragen);
        }
    }
    AppServerTransport::shutdown();
    return ok ? 0 : 2;
}
