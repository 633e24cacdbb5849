#pragma once

#include "core/base/TarnUnknownOutcome.h"

#include <QSet>
#include <QString>

#include <functional>

class Table;

// How the stock lists read back after a change of unknown outcome compare with it: like the
// state before the change, like the state the change makes (also when it had nothing to
// change), or like neither (someone else changed the rows meanwhile). Pure: the rows decide,
// through NachgelesenEntscheiden (core/base/TarnUnknownOutcome.h).

namespace TvaqTarnLagerNachlesen {

// Whether two quantities are the same for the user (the model base's GleicheMenge).
using TMengeGleich = std::function<bool(double A, double B)>;

// Transfer of AMenge from a source row that held AVorher when the list was loaded: the row
// read back (AZeileDa) with ALbsMenge. After: AVorher less AMenge, or the row gone when that
// leaves none.
TZeilenVergleich Umbuchung(bool AZeileDa, double ALbsMenge, double AVorher, double AMenge,
                           const TMengeGleich &AGleich);
TZeilenVergleich Umbuchung(const Table &AList, int ALbsId, double AVorher, double AMenge,
                           const TMengeGleich &AGleich);

// Booking out: the posted row's menge_kom_a read back against its value before the post and
// the quantity sent. A row not read back looks like neither.
TZeilenVergleich Abgang(bool AZeileDa, double AMengeKomA, double AVorher, double AGesendet,
                        const TMengeGleich &AGleich);
TZeilenVergleich Abgang(const Table &AList, int ALbsId, double AVorher, double AGesendet,
                        const TMengeGleich &AGleich);

// Booking in: ANeu bookings matching the one sent that were not listed before. None: as
// before; one: as after; more: neither.
TZeilenVergleich ZugangAdd(int ANeu);
// The bookings of AList (lbm_guid) not in AVorher with the quantity AMenge on the place
// ALagerplatz. A booking listed before never counts, whatever it holds.
int NeueZugaenge(const Table &AList, const QSet<QString> &AVorher, double AMenge, int ALagerplatz,
                 const TMengeGleich &AGleich);
// The lbm_guid of every booking of AList.
QSet<QString> Zugaenge(const Table &AList);

// Deleting a booking: still listed: as before; gone: as after.
TZeilenVergleich ZugangDelete(bool AZeileDa);
TZeilenVergleich ZugangDelete(const Table &AList, const QString &ALbmGuid);

} // namespace TvaqTarnLagerNachlesen
