#pragma once

// Business-case constant types.

#include <QStringView>

#include <array>

// Area type of the data-exchange areas.
enum class TvaqDaBereichTyp { dbtUnknown, dbtKommissionieren, dbtWareneingang, dbtWebApp };
inline constexpr std::array<QStringView, 4> cDaBereichTyp{u"", u"Kommissionieren", u"Wareneingang", u"Webapp"};

// Completion codes of a document position; the last entry "N" is the one compared before saving.
inline constexpr std::array<QStringView, 5> cFertigKz{u"", u"J", u"T", u"C", u"N"};

// Transfer states of a data-exchange document.
inline constexpr std::array<QStringView, 5> cDaUebertragungsStatus{
    u"", u"Zum Übetragen", u"In vaqTARN/WebApp", u"In vaqERP", u"Aktualisieren"};

// Document kinds and their names.
inline constexpr std::array<QStringView, 6> cBelegArt{u"", u"AN", u"AB", u"RE", u"LI", u"WE"};
inline constexpr std::array<QStringView, 6> cBelegArtNamen{
    u"", u"Angebot", u"Auftrag", u"Rechnung", u"Lieferschein", u"Wareneingang"};
