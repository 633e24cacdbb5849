#pragma once

// Stock constant types and the parameter records of a stock booking.

#include <QString>
#include <QStringView>

#include <array>

// Kind of position a stock booking belongs to; its ordinal goes on the wire.
enum class TvaqLbPosTyp { ptNone, ptGfPosition, ptGfPositionSub, ptPaKopf, ptPaPos, ptLaPos };

enum class TvaqLbBestandsArt { baNone, baFreiVerwendbar, baQualitaet, baGesperrt };
inline constexpr std::array<QStringView, 4> cLbBestandsArt{u"?", u"F", u"QS", u"SP"};

enum class TvaqLbShowBestandsgenau { sbgStandard, sbgImmer };
inline constexpr std::array<QStringView, 2> cLbShowBestandsgenau{u"Standard", u"Immer"};

// Picking strategy: none, FEFO, FIFO, LIFO, HIFO, LOFO.
enum class TvaqLbStartegie { lbsNone, lbsFeFo, lbsFiFo, lbsLiFo, lbsHiFo, lbsLoFo };

// Names of the four piece-size conditions.
inline constexpr std::array<QStringView, 4> cLbStueckelungBedingung{
    u"Keine Bedinung", u"Bestand unter Stückelung", u"Bestand vielfaches von Stückelung",
    u"Bestand vielfaches und unter Stückelung"};

// Properties of one stock booking.
struct TLagerBestandEingenschaftParam
{
    double Menge = 0;
    QString ArtikelNr;
    int LagerPlatzId = 0;
    int LagerOrtId = 0;
    QString Charge;
    double ChargeDatum = 0; // days since 1899-12-30; 0 means no date
    QString SerienNr;
    QString Groesse;
    QString Farbe;
    QString CVar1;
    int IVar1 = 0;
    int IVar2 = 0;
    int IVar3 = 0;
    TvaqLbBestandsArt Bestandsart = TvaqLbBestandsArt::baFreiVerwendbar;

    // Numbers and the date 0, texts empty, Bestandsart freely usable.
    void Init();
};

// Which stock properties an article carries when it is booked.
struct TvaqLagerArtikelEigenschaft
{
    bool Lagerbuchen = false;
    bool Charge = false;
    bool ChargenDatum = false;
    bool SerienNr = false;
    bool Groesse = false;
    bool Farbe = false;
    bool CVar1 = false;
    QString CVar1Bez;
    bool IVar1 = false;
    QString IVar1Bez;
    bool IVar2 = false;
    QString IVar2Bez;
    bool IVar3 = false;
    QString IVar3Bez;
    bool LBF_ProBuchung = false;
    TvaqLbStartegie Strategie = TvaqLbStartegie::lbsNone;
    double Stueckelung = 0;
    QString BuchArtikelNr;
    double BuchArtikelUrf = 0;
    bool QS = false;
    bool ZusatzEigenschaften = false;
    TvaqLbShowBestandsgenau ShowBestandsgenau = TvaqLbShowBestandsgenau::sbgStandard;

    // Every flag false, no strategy, standard display, numbers 0, BuchArtikelNr empty;
    // the four label texts keep their values.
    void Init();
};
