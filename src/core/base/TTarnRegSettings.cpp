#include "TTarnRegSettings.h"

#include "TarnMainThread.h"
#include "os/TvaqRegistry.h"

TTarnRegSettings::TTarnRegSettings() : TTarnRegSettings(TvaqRegistry::CreateWithApp(QStringLiteral("vaqTarn")))
{
}

TTarnRegSettings::TTarnRegSettings(std::unique_ptr<TvaqRegistry> ARegistry) : FRegistry(std::move(ARegistry))
{
}

TTarnRegSettings::~TTarnRegSettings() = default;

int TTarnRegSettings::ReadViewInteger(TTarnViewName AViewName, const QString &AKey, int ADefalut)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    return FRegistry->vaqReadInteger(TarnViewNameIdent(AViewName), AKey, ADefalut);
}

void TTarnRegSettings::SaveViewInteger(TTarnViewName AViewName, const QString &AKey, int AValue)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    FRegistry->vaqWriteInteger(TarnViewNameIdent(AViewName), AKey, AValue);
}
