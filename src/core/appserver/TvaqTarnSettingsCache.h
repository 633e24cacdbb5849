#pragma once

#include "core/base/TarnConstTypes.h"

#include <QString>

class TvaqCustomSettings;

// The server settings that models and screens read often, read once after the configuration
// has loaded and then kept as plain values. Empty (0, false, "") until Init; never refreshed.
class TvaqTarnSettingsCache
{
public:
    // Reads every value through the store's typed reads (section and key, no suffix). A
    // missing setting raises the store's EvaqConfigFehler; values read before it stay set.
    void Init(TvaqCustomSettings &ASettings);
    // Back to the empty state.
    void Clear() { *this = TvaqTarnSettingsCache(); }

    double KommissionierenMengePositionNeu() const { return FKommissionierenMengePositionNeu; }
    double WareneingangMengePositionNeu() const { return FWareneingangMengePositionNeu; }
    bool LagerBestandsgenau() const { return FLagerBestandsgenau; }
    // Whatever integer the server holds, also one outside the members.
    TTarnMengenEingabeType MengenEingabeTypeAbgang() const { return FMengenEingabeTypeAbgang; }
    TTarnMengenEingabeType MengenEingabeTypeZugang() const { return FMengenEingabeTypeZugang; }
    TTarnMengenEingabeTypeUmbuchen MengenEingabeTypeUmbuchen() const { return FMengenEingabeTypeUmbuchen; }
    // Display mask of quantities: thousands separators and MengeNachkomma decimals (",0.00").
    QString MengeFormat() const { return FMengeFormat; }
    int MengeNachkomma() const { return FMengeNachkomma; }
    bool UmbuchenLagerplatzScann() const { return FUmbuchenLagerplatzScann; }

private:
    double FKommissionierenMengePositionNeu = 0;
    double FWareneingangMengePositionNeu = 0;
    bool FLagerBestandsgenau = false;
    TTarnMengenEingabeType FMengenEingabeTypeAbgang = TTarnMengenEingabeType::ometAuto;
    TTarnMengenEingabeType FMengenEingabeTypeZugang = TTarnMengenEingabeType::ometAuto;
    TTarnMengenEingabeTypeUmbuchen FMengenEingabeTypeUmbuchen = TTarnMengenEingabeTypeUmbuchen::ometuAbgang;
    QString FMengeFormat;
    int FMengeNachkomma = 0;
    bool FUmbuchenLagerplatzScann = false;
};
