#pragma once

// Article constant types.

#include <QString>
#include <QStringView>

#include <array>

enum class TvaqArtLiefBezugsart { albUnknown, albEinkauf, albProduktion, albFremdfertigung };

// Codes of TvaqArtLiefBezugsart, by ordinal.
inline constexpr std::array<QStringView, 4> cArtLiefBezugsart{u"", u"E", u"P", u"F"};

class TvaqArtikelConstTypesHelper
{
public:
    // Upper-cases AValue and returns the member whose code equals it as a whole;
    // albUnknown when none does (also for an empty text).
    static TvaqArtLiefBezugsart StringToArtliefBezugsart(const QString &AValue);
};
