#include "TvaqArtikelConstTypesHelper.h"

TvaqArtLiefBezugsart TvaqArtikelConstTypesHelper::StringToArtliefBezugsart(const QString &AValue)
{
    const QString value = AValue.toUpper();
    for (std::size_t i = 0; i < cArtLiefBezugsart.size(); ++i)
        if (cArtLiefBezugsart[i] == value)
            return static_cast<TvaqArtLiefBezugsart>(i);
    return TvaqArtLiefBezugsart::albUnknown;
}
