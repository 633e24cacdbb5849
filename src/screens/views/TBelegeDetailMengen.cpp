/*
 * Builds the three quantity lines from one set of figures with a single formatting lambda, so the
 * choice between one and two units holds for all three alike.
 */
#include "TBelegeDetailMengen.h"

#include "util/DisplayFormat.h"

TDetailMengenTexte DetailMengenTexte(const TDetailMengen &AMengen, int ANachkomma)
{
    // The factor test also keeps the division below from dividing by zero. 24 position units at a
    // factor of 12 show as 24 and 2.
    const bool zweiEinheiten = !AMengen.VkEinheit.isEmpty() && AMengen.VkEinheit != AMengen.Einheit
                               && AMengen.VkFaktor != 0;
    const auto text = [&](const QString &ALabel, double AMenge) {
        if (zweiEinheiten)
            return DisplayFormat::format(ALabel + QStringLiteral(" %8.*f %s / %8.*f %s"),
                                         {ANachkomma, AMenge, AMengen.Einheit, ANachkomma,
                                          AMenge / AMengen.VkFaktor, AMengen.VkEinheit});
        return DisplayFormat::format(ALabel + QStringLiteral(" %8.*f %s"), {ANachkomma, AMenge, AMengen.Einheit});
    };
    // More picked than ordered gives a negative open quantity: 10 ordered and 12 picked show -2.
    return {text(QStringLiteral("Bestellt:"), AMengen.Bestellt),
            text(QStringLiteral("Kommissioniert:"), AMengen.Kommissioniert),
            text(QStringLiteral("Noch offen:"), AMengen.Bestellt - AMengen.Kommissioniert)};
}
