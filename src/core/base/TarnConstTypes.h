#pragma once

// View names, quantity-entry kinds and the exception of the application layer.
// The completion codes of positions are the foundation's cFertigKz (vaqGefallConstTypes.h).

#include <QByteArray>

#include <QString>
#include <QStringView>

#include <array>
#include <exception>

// The views of the application. The identifiers ("fnBelegeUebersichtKommissionieren", ...)
// are stored format: they name the per-view registry keys.
enum class TTarnViewName {
    fnUnknown,
    fnInit,
    fnLogin,
    fnEinstellungen,
    fnHauptmenue,
    fnBelegeUebersichtKommissionieren,
    fnBelegePositionSubKommissionieren,
    fnBelegePositionenKommissionieren,
    fnBelegePositionenKommissionierenDetail,
    fnBelegeUebersichtWareneingang,
    fnBelegePositionenWareneingang,
    fnBelegePositionenWareneingangDetail,
    fnBelegeKopfDaten,
    fnBelegeVersandartikel,
    fnLagerUmbuchen,
    fnLagerUmbuchenDetail,
    fnLagerUebersicht,
    fnNachmagazinierung,
    fnDvw4Gf,
    fnDvw4Artikel,
    fnDvwCamera,
};

inline constexpr int cTarnViewNameCount = 21;

// Identifier of each view name, indexed by its ordinal.
inline constexpr std::array<QStringView, cTarnViewNameCount> cTarnViewNameIdent{
    u"fnUnknown",
    u"fnInit",
    u"fnLogin",
    u"fnEinstellungen",
    u"fnHauptmenue",
    u"fnBelegeUebersichtKommissionieren",
    u"fnBelegePositionSubKommissionieren",
    u"fnBelegePositionenKommissionieren",
    u"fnBelegePositionenKommissionierenDetail",
    u"fnBelegeUebersichtWareneingang",
    u"fnBelegePositionenWareneingang",
    u"fnBelegePositionenWareneingangDetail",
    u"fnBelegeKopfDaten",
    u"fnBelegeVersandartikel",
    u"fnLagerUmbuchen",
    u"fnLagerUmbuchenDetail",
    u"fnLagerUebersicht",
    u"fnNachmagazinierung",
    u"fnDvw4Gf",
    u"fnDvw4Artikel",
    u"fnDvwCamera",
};

// Header text of a view that has none of its own, indexed by the view name's ordinal.
inline constexpr std::array<QStringView, cTarnViewNameCount> cTarnViewNameCaption{
    u"unbekannt",
    u"Initialisierung",
    u"Login",
    u"Einstellungen",
    u"Hauptmenü",
    u"Kommissionieren",
    u"Kommissionieren",
    u"Kommissionieren",
    u"Kommissionieren-Detail",
    u"Wareneingang",
    u"Wareneingang",
    u"Wareneingang-Detail",
    u"Beleg-Details",
    u"Versandartikel",
    u"Umbuchen",
    u"UmbuchenDetail",
    u"Lagerübersicht",
    u"Nachmagazinierung",
    u"Dokumentenverwaltung",
    u"Dokumentenverwaltung",
    u"Kamera",
};

// The identifier text of a view name ("fnLogin"); "" for a value outside the enumeration.
QString TarnViewNameIdent(TTarnViewName AViewName);
// The caption of a view name ("Login"); "" for a value outside the enumeration.
QString TarnViewNameCaption(TTarnViewName AViewName);

// How a quantity is entered: decided per article, always two fields, always one field.
// Holds whatever ordinal the server configuration sends, also one outside the members.
enum class TTarnMengenEingabeType : int { ometAuto = 0, ometImmer2MengenFelder = 1, ometImmer1MengenFeld = 2 };

// Which rule of quantity entry applies to transfers (booking out or booking in).
enum class TTarnMengenEingabeTypeUmbuchen : int { ometuAbgang = 0, ometuZugang = 1 };

// The exception of the application layer; raised for programming errors only.
class TTarnException : public std::exception
{
public:
    explicit TTarnException(const QString &AMessage);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};
