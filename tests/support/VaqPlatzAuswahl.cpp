/*
 * Compares the storage chooser's two lists with the current records of the master data tables for
 * one storage place. The place's location is looked up in the table of all places and then serves
 * as the measure for the other tables and for the focused rows. Differences are collected, so one
 * call reports them together; only missing master data or an unknown place ends the comparison at
 * once.
 */
#include "VaqPlatzAuswahl.h"

#include "VaqTestGui.h"

#include "core/models/TvaqTarnDatenModel.h"
#include "screens/frames/TFrameLagerAuswahl.h"
#include "table/Table.h"
#include "toolkit/grid/GridView.h"

#include <QStringList>

namespace vaqtest {

QString platzAuswahlAbweichung(TFrameLagerAuswahl *AChooser, int APlatz, bool AGelistet)
{
    const TvaqTarnDatenModel *daten = GetTarnDatenModel();
    if (!daten)
        return QStringLiteral("keine Stammdaten");
    // Reads from the table's current record, so these comparisons are about the cursor and not
    // about whether a row exists.
    const auto wert = [](Table *ATable, const char *AField) {
        return ATable->field(QString::fromLatin1(AField))->asInteger();
    };
    Table *alle = daten->memLagerPlaetzeINTERN;
    const int zeile = tableRowOf(alle, QStringLiteral("lp_idnr"), APlatz);
    if (zeile < 0)
        return QStringLiteral("Platz %1 unbekannt").arg(APlatz);
    // Read by row number, so the answer does not depend on which record of this table is current.
    const int ort = alle->valueAt(zeile, alle->field(QStringLiteral("lp_lo_idnr"))->index()).toInt();

    QStringList abweichung;
    const auto pruefe = [&abweichung](bool AGleich, const QString &AWas, const QVariant &AIst) {
        if (!AGleich)
            abweichung << AWas + QStringLiteral(": ") + AIst.toString();
    };
    Table *orte = daten->memLagerorte;
    Table *frei = daten->memLagerPlaetzeFrei;
    pruefe(wert(daten->memLagerPlaetze, "lp_idnr") == APlatz, QStringLiteral("aktueller Platz"),
           wert(daten->memLagerPlaetze, "lp_idnr"));
    pruefe(wert(orte, "lo_idnr") == ort, QStringLiteral("aktueller Lagerort"), wert(orte, "lo_idnr"));
    pruefe(AChooser->tvLagerorte->focusedRecordIndex() == tableRowOf(orte, QStringLiteral("lo_idnr"), ort),
           QStringLiteral("Zeile der Lagerorte"), AChooser->tvLagerorte->focusedRecordIndex());
    const int ortFeld = frei->field(QStringLiteral("lp_lo_idnr"))->index();
    // With no free places the loop adds nothing; an empty list passes here and is judged by the
    // next check.
    for (int row = 0; row < frei->recordCount(); ++row)
        pruefe(frei->valueAt(row, ortFeld).toInt() == ort, QStringLiteral("Lagerort des freien Platzes %1").arg(row),
               frei->valueAt(row, ortFeld));
    const int zeileFrei = tableRowOf(frei, QStringLiteral("lp_idnr"), APlatz);
    // A missing place is an error only with AGelistet. Without it, a place left out of the list
    // ends the comparison below, as there is no row that could be current.
    pruefe(zeileFrei >= 0 || !AGelistet, QStringLiteral("nicht unter den freien Plätzen"), APlatz);
    if (zeileFrei < 0)
        return abweichung.join(u'\n');
    pruefe(wert(frei, "lp_idnr") == APlatz, QStringLiteral("aktueller freier Platz"), wert(frei, "lp_idnr"));
    pruefe(AChooser->tvLagerplaetze->focusedRecordIndex() == zeileFrei, QStringLiteral("Zeile der freien Plätze"),
           AChooser->tvLagerplaetze->focusedRecordIndex());
    return abweichung.join(u'\n');
}

} // namespace vaqtest
