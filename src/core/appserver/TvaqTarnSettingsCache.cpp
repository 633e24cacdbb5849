#include "TvaqTarnSettingsCache.h"

#include "settings/TvaqCustomSettings.h"
#include "util/TvaqTypUmwandlungFunction.h"

void TvaqTarnSettingsCache::Init(TvaqCustomSettings &ASettings)
{
    FKommissionierenMengePositionNeu =
        ASettings.ReadFloat(QStringLiteral("Kommissionieren"), QStringLiteral("MengePositionNeu"));
    FLagerBestandsgenau = ASettings.ReadBoolean(QStringLiteral("Lager"), QStringLiteral("Bestandsgenau"));
    FWareneingangMengePositionNeu =
        ASettings.ReadFloat(QStringLiteral("Wareneingang"), QStringLiteral("MengePositionNeu"));
    FMengeNachkomma = ASettings.ReadInteger(QStringLiteral("Allgemein"), QStringLiteral("AnzahlKommaMenge"));
    FMengeFormat = TvaqTypUmwandlungFunction::MakeNumericFormat(FMengeNachkomma, true);
    FUmbuchenLagerplatzScann = ASettings.ReadBoolean(QStringLiteral("Umbuchen"), QStringLiteral("LagerplatzScann"));
    FMengenEingabeTypeUmbuchen = ASettings.ReadBoolean(QStringLiteral("Umbuchen"), QStringLiteral("MengenEingabeType"))
                                     ? TTarnMengenEingabeTypeUmbuchen::ometuZugang
                                     : TTarnMengenEingabeTypeUmbuchen::ometuAbgang;
    FMengenEingabeTypeAbgang = TTarnMengenEingabeType(
        ASettings.ReadInteger(QStringLiteral("Lager"), QStringLiteral("AbgangBuchenMengeneingabe")));
    FMengenEingabeTypeZugang = TTarnMengenEingabeType(
        ASettings.ReadInteger(QStringLiteral("Lager"), QStringLiteral("ZugangBuchenMengeneingabe")));
}
