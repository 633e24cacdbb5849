/*
 * Turns the shared document overview into two concrete views, one for picking and one for goods
 * receipt. They differ in object name, view name, area type and the positions view they lead to;
 * all other behaviour comes from the base class.
 */
#include "TViewBelegeUebersicht.h"

TViewBelegeUebersichtKommissionieren::TViewBelegeUebersichtKommissionieren(QWidget *AOwner,
                                                                           TvaqTarnApplGui *AvaqTarnApplGui)
    : TBaseViewBelegeUebersicht(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("ViewBelegeUebersichtKommissionieren"));
    setViewName(TTarnViewName::fnBelegeUebersichtKommissionieren);
}

TTarnViewName TViewBelegeUebersichtKommissionieren::GetPositionenViewName() const
{
    return TTarnViewName::fnBelegePositionenKommissionieren;
}

void TViewBelegeUebersichtKommissionieren::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    // The area type must be in the model before the base show runs, since that would otherwise
    // work with the type set earlier. It is set again on each show, not once in the constructor.
    FBelegModel->SetBereichTyp(TvaqDaBereichTyp::dbtKommissionieren);
    TBaseViewBelegeUebersicht::OnViewShow(ACargoParams, AAutoNotify);
}

TViewBelegeUebersichtWareneingang::TViewBelegeUebersichtWareneingang(QWidget *AOwner,
                                                                     TvaqTarnApplGui *AvaqTarnApplGui)
    : TBaseViewBelegeUebersicht(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("ViewBelegeUebersichtWareneingang"));
    setViewName(TTarnViewName::fnBelegeUebersichtWareneingang);
}

TTarnViewName TViewBelegeUebersichtWareneingang::GetPositionenViewName() const
{
    return TTarnViewName::fnBelegePositionenWareneingang;
}

void TViewBelegeUebersichtWareneingang::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    FBelegModel->SetBereichTyp(TvaqDaBereichTyp::dbtWareneingang);
    TBaseViewBelegeUebersicht::OnViewShow(ACargoParams, AAutoNotify);
}
