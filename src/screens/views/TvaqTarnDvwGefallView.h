#pragma once

#include "screens/views/TvaqTarnDvwBaseView.h"

// The document files of a business case (fnDvw4Gf; cargo TvaqTarnCargoParamsDvwGefall). It
// leaves its cargo behind, so a return (from the camera, say) shows the same business case
// and loads its list again.
class TvaqTarnDvwGefallView : public TvaqTarnDvwBaseView
{
    Q_OBJECT

public:
    TvaqTarnDvwGefallView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

protected:
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams) override;
};
