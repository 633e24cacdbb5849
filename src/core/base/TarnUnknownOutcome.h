#pragma once

// What the user is told when a changing command's outcome is unknown (the connection broke,
// no answer came in time, or the answer could not be read after the request was sent), and
// how the rows read back decide.

#include <QString>

// The rows read back show that the server did not carry the change out.
inline const QString cTarnNichtAusgefuehrt =
    QStringLiteral("Die Änderung wurde vom Server nicht ausgeführt");
// The rows could not be read back: nothing may be retried on the old rows.
inline const QString cTarnStandUnbekannt =
    QStringLiteral("Ergebnis unbekannt: der Stand konnte nicht vom Server gelesen werden");
// The rows were read back but show neither the state before nor the one after the change: the
// view shows them now, nothing may be retried on the old rows.
inline const QString cTarnStandWederNoch = QStringLiteral(
    "Ergebnis unbekannt: der Stand auf dem Server ist weder der vor noch der nach der Änderung. "
    "Angezeigt wird jetzt der Stand des Servers; bitte prüfen, bevor erneut gebucht wird");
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

// How the rows read back compare with the change: as before it, as after it (also when the
// change had nothing to change), or neither.
enum class TZeilenVergleich { zvWieVorher, zvWieNachher, zvWederNoch };

// As after wins over as before: a change that had nothing to change was carried out.
constexpr TZeilenVergleich ZeilenVergleich(bool AWieNachher, bool AWieVorher)
{
    if (AWieNachher)
        return TZeilenVergleich::zvWieNachher;
    return AWieVorher ? TZeilenVergleich::zvWieVorher : TZeilenVergleich::zvWederNoch;
}

// The decision on the rows read back: a failed read decides nothing; rows as after the change
// mean carried out; rows as before mean not carried out; anything else cannot be decided.
constexpr TNachgelesen NachgelesenEntscheiden(bool AGelesen, TZeilenVergleich AVergleich)
{
    if (!AGelesen)
        return TNachgelesen::ngUnbekannt;
    switch (AVergleich) {
    case TZeilenVergleich::zvWieNachher:
        return TNachgelesen::ngAusgefuehrt;
    case TZeilenVergleich::zvWieVorher:
        return TNachgelesen::ngNichtAusgefuehrt;
    case TZeilenVergleich::zvWederNoch:
        break;
    }
    return TNachgelesen::ngUnbekannt;
}

// The comparison a decision stands for (a decision made elsewhere handed to the read-back).
constexpr TZeilenVergleich ZeilenVergleich(TNachgelesen AEntschieden)
{
    switch (AEntschieden) {
    case TNachgelesen::ngAusgefuehrt:
        return TZeilenVergleich::zvWieNachher;
    case TNachgelesen::ngNichtAusgefuehrt:
        return TZeilenVergleich::zvWieVorher;
    case TNachgelesen::ngUnbekannt:
        break;
    }
    return TZeilenVergleich::zvWederNoch;
}
