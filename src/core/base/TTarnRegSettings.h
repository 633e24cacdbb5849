#pragma once

#include "TarnConstTypes.h"

#include <QString>

#include <memory>

class TvaqRegistry;

// Small per-view integers (pane widths) in the current user's registry, below the
// application's root, under a key named by the view's identifier, e.g.
// "fnBelegeUebersichtWareneingang\BereichWidth". Main thread only.
class TTarnRegSettings
{
public:
    // The registry root of the application "vaqTarn".
    TTarnRegSettings();
    // Over a given registry object (tests use one over a temporary store).
    explicit TTarnRegSettings(std::unique_ptr<TvaqRegistry> ARegistry);
    ~TTarnRegSettings();
    TTarnRegSettings(const TTarnRegSettings &) = delete;
    TTarnRegSettings &operator=(const TTarnRegSettings &) = delete;

    // The registry object itself; the form base keeps window placements in it.
    TvaqRegistry *Registry() const { return FRegistry.get(); }

    // ADefalut when the key or the value is missing; creates nothing.
    int ReadViewInteger(TTarnViewName AViewName, const QString &AKey, int ADefalut);
    // Creates the view's key when missing.
    void SaveViewInteger(TTarnViewName AViewName, const QString &AKey, int AValue);

private:
    std::unique_ptr<TvaqRegistry> FRegistry;
};
