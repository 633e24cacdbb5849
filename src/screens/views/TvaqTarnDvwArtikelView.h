#pragma once

#include "screens/views/TvaqTarnDvwBaseView.h"

// The document files of an article (fnDvw4Artikel; cargo TvaqTarnCargoParamsDvwArtikel);
// articles get no new files here, so "Funktionen" stays hidden.
class TvaqTarnDvwArtikelView : public TvaqTarnDvwBaseView
{
    Q_OBJECT

public:
    TvaqTarnDvwArtikelView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

protected:
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
};
