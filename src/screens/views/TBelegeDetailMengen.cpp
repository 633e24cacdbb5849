#include "TBelegeDetailMengen.h"

#include <QLatin1Char>

QString FormatMenge8(double AValue, int ANachkomma)
{
    QString text = QString::number(AValue, 'f', qMax(0, ANachkomma));
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text.rightJustified(8, QLatin1Char(' '));
}

TDetailMengenTexte DetailMengenTexte(const TDetailMengen &AMengen, int ANachkomma)
{
    const bool zweiEinheiten = !AMengen.VkEinheit.isEmpty() && AMengen.VkEinheit != AMengen.Einheit
                               && AMengen.VkFaktor != 0;
    const auto text = [&](const QString &ALabel, double AMenge) {
        QString result = ALabel + FormatMenge8(AMenge, ANachkomma) + QLatin1Char(' ') + AMengen.Einheit;
        if (zweiEinheiten)
            result += QStringLiteral(" / ") + FormatMenge8(AMenge / AMengen.VkFaktor, ANachkomma)
                      + QLatin1Char(' ') + AMengen.VkEinheit;
        return result;
    };
    return {text(QStringLiteral("Bestellt: "), AMengen.Bestellt),
            text(QStringLiteral("Kommissioniert: "), AMengen.Kommissioniert),
            text(QStringLiteral("Noch offen: "), AMengen.Bestellt - AMengen.Kommissioniert)};
}
