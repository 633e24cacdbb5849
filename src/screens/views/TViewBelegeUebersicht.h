#pragma once

#include "screens/views/TBaseViewBelegeUebersicht.h"

// The picking overview: areas of the picking type; opens the picking positions view.
class TViewBelegeUebersichtKommissionieren : public TBaseViewBelegeUebersicht
{
    Q_OBJECT

public:
    TViewBelegeUebersichtKommissionieren(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
    TTarnViewName GetPositionenViewName() const override;

protected:
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
};

// The goods-receipt overview: areas of the goods-receipt type; opens the goods-receipt
// positions view.
class TViewBelegeUebersichtWareneingang : public TBaseViewBelegeUebersicht
{
    Q_OBJECT

public:
    TViewBelegeUebersichtWareneingang(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
    TTarnViewName GetPositionenViewName() const override;

protected:
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
};
