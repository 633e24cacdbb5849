#pragma once

#include <QString>

// The completion code of a position or sub-position, computed on every save, and the
// rounding of the entered quantity. Pure functions.
//
//     const int art = PositionFertigArt(spid, guid, fertig);
//     const double b = RoundHalfAwayFromZero(mengeks, nachkomma);
//     const QString code = PositionFertigKz(PositionFertigIndex(menge, b, art, erledigt, ueber, unter));

// The kind of row for the code: 1 a split row (ASpId > 0), 2 a row the server has not stored
// yet (no GUID) or one already carrying "N", 0 any other row.
int PositionFertigArt(int ASpId, const QString &AGuid, const QString &AFertig);

// Index into cFertigKz ("", "J", "T", "C", "N") for the ordered quantity a, the entered
// quantity b and the kind t; the first rule that applies wins:
//   t = 1 -> 3 ("C"); t = 2 -> 4 ("N"); AErledigt -> 1 ("J");
//   U > 0 and b > a + a / 100 * U -> 2 ("T"); U < 0 and b > a -> 2;
//   b >= a -> 1; L > 0 and b >= a - a / 100 * L -> 1; b > 0 -> 2; else 0 ("").
// U and L are the over- and under-booking tolerances in percent: with U = 0 any over-booking
// is complete, with U < 0 any is partial; L <= 0 allows no under-booking.
int PositionFertigIndex(double AMenge, double AMengeKs, int AArt, bool AErledigt, int AUeberbucht,
                        int AUnterbucht);

// The code of an index (empty outside 0..4).
QString PositionFertigKz(int AIndex);

// AValue rounded to ADecimals (0..15) digits after the point, halves away from zero, on the
// value's shortest decimal form: 2.345 -> 2.35 and -2.345 -> -2.35 for two decimals (where
// round(x * 100) / 100 gives 2.34). Infinite and NaN values come back unchanged.
double RoundHalfAwayFromZero(double AValue, int ADecimals);
