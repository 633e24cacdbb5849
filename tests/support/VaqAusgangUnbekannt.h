#pragma once

#include <QString>

class TestAppServer;

namespace vaqtest {

// The answer of a changing command goes missing, one way per kind:
// "dropafter": the server carries the command out, then closes the connection;
// "timeout":   it carries it out and answers after the transport's time-out (lowered for
//              the lifetime of this object);
// "drop":      it closes the connection without carrying it out;
// "nachlesen": as "dropafter", and the next request of ANachlesen (the read-back) is refused;
// "gateway":   a gateway answers HTTP 502 without passing the command on.
// The fault hits the next request of the command only.
//
//     vaqtest::AusgangUnbekannt fault(server, QStringLiteral("MakeArtikelUmbuchung"), kind,
//                                     QStringLiteral("GetArtikelUmbuchungList"));
class AusgangUnbekannt
{
public:
    AusgangUnbekannt(TestAppServer &AServer, const QString &ACommand, const QString &AArt,
                     const QString &ANachlesen = QString());
    ~AusgangUnbekannt();
    AusgangUnbekannt(const AusgangUnbekannt &) = delete;
    AusgangUnbekannt &operator=(const AusgangUnbekannt &) = delete;

    // Whether the kind carries the command out.
    static bool Ausgefuehrt(const QString &AArt);
    // A part of the text the client's transport gives the kind's failure (for
    // ErgebnisSpy::Fehler: it must reach no error message).
    static QString TransportText(const QString &AArt);

private:
    int FTimeout = 0;
};

} // namespace vaqtest
