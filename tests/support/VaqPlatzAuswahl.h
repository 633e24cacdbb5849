#pragma once

#include <QString>

class TFrameLagerAuswahl;

namespace vaqtest {

// Whether the storage chooser and the master data agree on the storage place APlatz: the
// master data's current place is APlatz, the chooser's location list shows its location, the
// free places listed are that location's, and where they list APlatz (they must with
// AGelistet; a size filter may leave it out) it is their current row. Empty when they all do;
// else what differs, one item per line.
QString platzAuswahlAbweichung(TFrameLagerAuswahl *AChooser, int APlatz, bool AGelistet);

} // namespace vaqtest
