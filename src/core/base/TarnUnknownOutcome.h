#pragma once

// What the user is told when a changing command's outcome is unknown (the connection broke,
// no answer came in time, or the answer could not be read after the request was sent), and
// how the rows read back decide.

#include <QString>

// The rows read back show that the server did not carry the change out.
inline const QString cTarnNichtAusgefuehrt =
    QStringLiteral("Die Änderung wurde vom Server nicht ausgeführt");
// The rows could not be read back, or show neither the state before nor the one after the
// change: nothing may be retried on the old rows.
inline const QString cTarnStandUnbekannt =
    QStringLiteral("Ergebnis unbekannt: der Stand konnte nicht vom Server gelesen werden");
// The rows read back show the change: only its answer was lost (a lasting info).
inline const QString cTarnDochAusgefuehrt =
    QStringLiteral("Die Änderung wurde vom Server ausgeführt, nur die Antwort ging verloren");

// The busy text while the rows are read back: "Ergebnis unbekannt: <AWas> wird vom Server
// gelesen" and, on a second line when given, the cause (the transport's text).
inline QString TarnNachlesenText(const QString &AWas, const QString &AUrsache)
{
    QString text = QStringLiteral("Ergebnis unbekannt: %1 wird vom Server gelesen").arg(AWas);
    if (!AUrsache.isEmpty())
        text += QLatin1Char('\n') + AUrsache;
    return text;
}

// What the rows read back after an unknown outcome showed.
enum class TNachgelesen { ngAusgefuehrt, ngNichtAusgefuehrt, ngUnbekannt };

// The decision on the rows read back: a failed read decides nothing; rows as after the change
// mean carried out (also when before and after are the same); rows as before mean not carried
// out; anything else cannot be decided.
constexpr TNachgelesen NachgelesenEntscheiden(bool AGelesen, bool AWieNachher, bool AWieVorher)
{
    if (!AGelesen)
        return TNachgelesen::ngUnbekannt;
    if (AWieNachher)
        return TNachgelesen::ngAusgefuehrt;
    if (AWieVorher)
        return TNachgelesen::ngNichtAusgefuehrt;
    return TNachgelesen::ngUnbekannt;
}
