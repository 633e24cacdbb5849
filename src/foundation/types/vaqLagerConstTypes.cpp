#include "vaqLagerConstTypes.h"

void TLagerBestandEingenschaftParam::Init()
{
    Menge = 0;
    ArtikelNr.clear();
    LagerPlatzId = 0;
    LagerOrtId = 0;
    Charge.clear();
    ChargeDatum = 0;
    SerienNr.clear();
    Groesse.clear();
    Farbe.clear();
    CVar1.clear();
    IVar1 = 0;
    IVar2 = 0;
    IVar3 = 0;
    Bestandsart = TvaqLbBestandsArt::baFreiVerwendbar;
}

void TvaqLagerArtikelEigenschaft::Init()
{
    Lagerbuchen = false;
    Charge = false;
    ChargenDatum = false;
    SerienNr = false;
    Groesse = false;
    Farbe = false;
    CVar1 = false;
    IVar1 = false;
    IVar2 = false;
    IVar3 = false;
    LBF_ProBuchung = false;
    Strategie = TvaqLbStartegie::lbsNone;
    Stueckelung = 0;
    BuchArtikelNr.clear();
    BuchArtikelUrf = 0;
    QS = false;
    ZusatzEigenschaften = false;
    ShowBestandsgenau = TvaqLbShowBestandsgenau::sbgStandard;
}
