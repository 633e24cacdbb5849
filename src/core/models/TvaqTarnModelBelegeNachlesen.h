#pragma once

// How the documents model decides a change whose outcome is unknown from what it reads back:
// the state before the change gives "not carried out", the state the change makes gives
// "carried out" (also when both are the same), anything else "cannot be decided". Pure
// functions; the caller reads, and a read that failed is "cannot be decided" without them.
//
//     const TNachgelesen n = PosAenderungNachgelesen(vorher, gesendet, gelesen, nachkomma);

#include "core/base/TarnUnknownOutcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a save of a position or sub-position changes in its row.
struct TPosWerte
{
    double MengeKs = 0;
    double GewichtKs = 0;
    QString Fertig;
    int AnzScann = 0;
};

// A row of a position table as far as a new row is told from the others by it.
struct TPosZeile
{
    QString Guid;
    QString ArtNr;
    int Sort = 0;
    int SpId = 0;
    double Menge = 0;
    TPosWerte Werte;
};

// Whether the values are the same, quantities after rounding to ANachkomma decimals.
bool PosWerteGleich(const TPosWerte &A, const TPosWerte &B, int ANachkomma);

// A changed row ("DaPosUpdate", "DaPosSubUpdate"): AGelesen is the row of the same GUID read
// back, none when it is not listed.
TNachgelesen PosAenderungNachgelesen(const TPosWerte &AVorher, const TPosWerte &AGesendet,
                                     const std::optional<TPosWerte> &AGelesen, int ANachkomma);

// A new row ("DaPosInsert"): AVorher holds the GUIDs listed before (none when that list was
// not read), AGelesen every row read back. No row beyond AVorher: not carried out; exactly
// one, and it is the row sent: carried out (its GUID goes to AGuid); anything else cannot be
// decided. A row listed before never counts, however like the sent one it is.
TNachgelesen PosNeuNachgelesen(const std::optional<QStringList> &AVorher, const TPosZeile &AGesendet,
                               const QList<TPosZeile> &AGelesen, int ANachkomma, QString *AGuid = nullptr);

// The head's third info text ("DaKopfUpdate" with dak_info3); AGelesen is the text of the
// head read back, none when it is not listed. Line ends do not count.
TNachgelesen KopfTextNachgelesen(const QString &AVorher, const QString &AGesendet,
                                 const std::optional<QString> &AGelesen);

// Closing a head ("DaKopfUpdate" with Import): AImport is dak_import of the head read back,
// none when the open heads no longer list it. Listed and not imported ("J"): not carried
// out; gone from the list or imported: carried out.
TNachgelesen AbschliessenNachgelesen(const std::optional<QString> &AImport);
