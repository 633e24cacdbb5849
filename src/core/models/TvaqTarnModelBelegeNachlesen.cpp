/*
 * Compares what was read back after a doubtful save with the state before it and the state sent.
 * Both position functions go through PosWerteGleich, so quantities are judged at one rounding,
 * while the head functions compare texts. Nothing is read or kept here, so an answer depends on
 * the arguments alone.
 */
#include "TvaqTarnModelBelegeNachlesen.h"

#include "TvaqTarnModelBelege.h"

bool PosWerteGleich(const TPosWerte &A, const TPosWerte &B, int ANachkomma)
{
    return TBaseModel::GleicheMenge(A.MengeKs, B.MengeKs, ANachkomma)
           && TBaseModel::GleicheMenge(A.GewichtKs, B.GewichtKs, ANachkomma) && A.Fertig == B.Fertig
           && A.AnzScann == B.AnzScann;
}

TNachgelesen PosAenderungNachgelesen(const TPosWerte &AVorher, const TPosWerte &AGesendet,
                                     const std::optional<TPosWerte> &AGelesen, int ANachkomma)
{
    if (!AGelesen)
        return TNachgelesen::ngUnbekannt;
    // Checked first: a save that changed nothing was carried out.
    if (PosWerteGleich(*AGelesen, AGesendet, ANachkomma))
        return TNachgelesen::ngAusgefuehrt;
    // With 5 before and 7 sent, reading 7 is carried out, 5 is not carried out, and 6 stays
    // unknown.
    if (PosWerteGleich(*AGelesen, AVorher, ANachkomma))
        return TNachgelesen::ngNichtAusgefuehrt;
    return TNachgelesen::ngUnbekannt;
}

TNachgelesen PosNeuNachgelesen(const std::optional<QStringList> &AVorher, const TPosZeile &AGesendet,
                               const QList<TPosZeile> &AGelesen, int ANachkomma, QString *AGuid)
{
    // An empty list is still an answer: every row read back then counts as new. Only a missing
    // list stops the decision.
    if (!AVorher)
        return TNachgelesen::ngUnbekannt;
    QList<const TPosZeile *> neu;
    for (const TPosZeile &zeile : AGelesen)
        if (!AVorher->contains(zeile.Guid))
            neu << &zeile;
    if (neu.isEmpty())
        return TNachgelesen::ngNichtAusgefuehrt;
    const TPosZeile &z = *neu.first();
    if (neu.size() > 1 || z.Guid.isEmpty() || z.ArtNr != AGesendet.ArtNr || z.Sort != AGesendet.Sort
        || z.SpId != AGesendet.SpId || !TBaseModel::GleicheMenge(z.Menge, AGesendet.Menge, ANachkomma)
        || !PosWerteGleich(z.Werte, AGesendet.Werte, ANachkomma))
        return TNachgelesen::ngUnbekannt;
    // Written only on this path, so the caller's string is unchanged for the other outcomes.
    if (AGuid)
        *AGuid = z.Guid;
    return TNachgelesen::ngAusgefuehrt;
}

TNachgelesen KopfTextNachgelesen(const QString &AVorher, const QString &AGesendet,
                                 const std::optional<QString> &AGelesen)
{
    if (!AGelesen)
        return TNachgelesen::ngUnbekannt;
    if (TvaqTarnModelBelege::GleicherText(*AGelesen, AGesendet))
        return TNachgelesen::ngAusgefuehrt;
    if (TvaqTarnModelBelege::GleicherText(*AGelesen, AVorher))
        return TNachgelesen::ngNichtAusgefuehrt;
    return TNachgelesen::ngUnbekannt;
}

TNachgelesen AbschliessenNachgelesen(const std::optional<QString> &AImport)
{
    // Unlike in the other functions, none means success here, so a failed read must not be passed
    // as none.
    if (!AImport || *AImport == u"J")
        return TNachgelesen::ngAusgefuehrt;
    return TNachgelesen::ngNichtAusgefuehrt;
}
