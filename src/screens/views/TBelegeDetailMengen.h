#pragma once

#include <QString>

// The three quantity texts of the detail views' article strip.

struct TDetailMengen
{
    double Bestellt = 0;
    double Kommissioniert = 0;
    QString Einheit;      // unit of the position
    QString VkEinheit;    // the article's sales unit; empty: none
    double VkFaktor = 0;  // position units per sales unit
};

struct TDetailMengenTexte
{
    QString Bestellt;
    QString Kommissioniert;
    QString Offen;
};

// "Bestellt: ...", "Kommissioniert: ...", "Noch offen: ..." in the position's unit, and in
// the sales unit as well when the article has one that differs from the position's and a
// factor that is not 0. Each number as "%8.*f" (German: decimal comma, no grouping, padded
// to eight places, longer numbers not cut).
TDetailMengenTexte DetailMengenTexte(const TDetailMengen &AMengen, int ANachkomma);
