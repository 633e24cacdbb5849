/*
 * Compares rows read back from the stock lists with the quantities known before a change and with
 * those the change would leave. The overloads taking a Table look up the row or booking and hand
 * plain values to the overloads that do the comparing. For a booking in, the set from Zugaenge of
 * the earlier list goes into NeueZugaenge with the list read afterwards, and ZugangAdd judges the
 * count.
 */
#include "TvaqTarnLagerModelNachlesen.h"

#include "table/Table.h"

#include <optional>

namespace TvaqTarnLagerNachlesen {

namespace {

// AField of the row whose lbs_id is ALbsId, read without moving the list; none when not listed.
std::optional<double> mengeDerZeile(const Table &AList, int ALbsId, const QString &AField)
{
    const int id = AList.field(QStringLiteral("lbs_id"))->index();
    const int menge = AList.field(AField)->index();
    // The first row with the id wins; a later one with the same id is not looked at.
    for (int row = 0; row < AList.recordCount(); ++row)
        if (AList.valueAt(row, id).toInt() == ALbsId)
            return AList.valueAt(row, menge).toDouble();
    return std::nullopt;
}

} // namespace

TZeilenVergleich Umbuchung(bool AZeileDa, double ALbsMenge, double AVorher, double AMenge,
                           const TMengeGleich &AGleich)
{
    // With 10 before and 4 moved, rest is 6: a row reading 6 looks like after, 10 like before, 8
    // like neither. A row that is gone fits only when rest equals 0.
    const double rest = AVorher - AMenge;
    if (!AZeileDa)
        return ZeilenVergleich(AGleich(rest, 0), false);
    return ZeilenVergleich(AGleich(ALbsMenge, rest), AGleich(ALbsMenge, AVorher));
}

TZeilenVergleich Umbuchung(const Table &AList, int ALbsId, double AVorher, double AMenge,
                           const TMengeGleich &AGleich)
{
    const std::optional<double> menge = mengeDerZeile(AList, ALbsId, QStringLiteral("lbs_menge"));
    // The 0 for an unlisted row is never compared, as the overload above returns on AZeileDa
    // first.
    return Umbuchung(menge.has_value(), menge.value_or(0), AVorher, AMenge, AGleich);
}

TZeilenVergleich Abgang(bool AZeileDa, double AMengeKomA, double AVorher, double AGesendet,
                        const TMengeGleich &AGleich)
{
    if (!AZeileDa)
        return TZeilenVergleich::zvWederNoch;
    return ZeilenVergleich(AGleich(AMengeKomA, AGesendet), AGleich(AMengeKomA, AVorher));
}

TZeilenVergleich Abgang(const Table &AList, int ALbsId, double AVorher, double AGesendet,
                        const TMengeGleich &AGleich)
{
    const std::optional<double> menge = mengeDerZeile(AList, ALbsId, QStringLiteral("menge_kom_a"));
    return Abgang(menge.has_value(), menge.value_or(0), AVorher, AGesendet, AGleich);
}

TZeilenVergleich ZugangAdd(int ANeu)
{
    return ZeilenVergleich(ANeu == 1, ANeu == 0);
}

int NeueZugaenge(const Table &AList, const QSet<QString> &AVorher, double AMenge, int ALagerplatz,
                 const TMengeGleich &AGleich)
{
    const int guid = AList.field(QStringLiteral("lbm_guid"))->index();
    const int menge = AList.field(QStringLiteral("menge_buchen"))->index();
    const int platz = AList.field(QStringLiteral("lp_idnr"))->index();
    int neu = 0;
    // The guid test keeps an older booking with the same quantity and place from passing for the
    // new one.
    for (int row = 0; row < AList.recordCount(); ++row)
        if (!AVorher.contains(AList.valueAt(row, guid).toString())
            && AGleich(AList.valueAt(row, menge).toDouble(), AMenge) && AList.valueAt(row, platz).toInt() == ALagerplatz)
            ++neu;
    return neu;
}

QSet<QString> Zugaenge(const Table &AList)
{
    const int guid = AList.field(QStringLiteral("lbm_guid"))->index();
    QSet<QString> guids;
    for (int row = 0; row < AList.recordCount(); ++row)
        guids << AList.valueAt(row, guid).toString();
    return guids;
}

TZeilenVergleich ZugangDelete(bool AZeileDa)
{
    return ZeilenVergleich(!AZeileDa, AZeileDa);
}

TZeilenVergleich ZugangDelete(const Table &AList, const QString &ALbmGuid)
{
    return ZugangDelete(Zugaenge(AList).contains(ALbmGuid));
}

} // namespace TvaqTarnLagerNachlesen
