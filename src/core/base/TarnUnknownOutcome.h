#pragma once

// What the user is told when a changing command's outcome is unknown (the connection broke
// or no readable answer came after the request was sent), and how the rows read back decided.

#include <QString>

// Shown (as a warning) while the affected rows are read back from the server.
inline const QString cTarnAusgangUnbekannt =
    QStringLiteral("Ergebnis unbekannt (Verbindung unterbrochen): die Daten werden vom Server neu gelesen");
// The rows read back show that the server did not carry the change out.
inline const QString cTarnNichtAusgefuehrt =
    QStringLiteral("Die Änderung wurde vom Server nicht ausgeführt");
// The rows could not be read back either: nothing may be retried on the old rows.
inline const QString cTarnStandUnbekannt =
    QStringLiteral("Ergebnis unbekannt: der Stand konnte nicht vom Server gelesen werden");

// What the rows read back after an unknown outcome showed.
enum class TNachgelesen { ngAusgefuehrt, ngNichtAusgefuehrt, ngUnbekannt };
