#include "TvaqTarnDvwGefallView.h"

#include "core/models/TvaqTarnDvwModel.h"
#include "toolkit/grid/GridView.h"

TvaqTarnDvwGefallView::TvaqTarnDvwGefallView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnDvwBaseView(AOwner, AvaqTarnApplGui)
{
    setObjectName(QStringLiteral("TvaqTarnDvwGefallView"));
    tvDvw->setOwnerClassName(QStringLiteral("TvaqTarnDvwGefallView"));
}

void TvaqTarnDvwGefallView::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    TvaqTarnDvwBaseView::OnViewShow(ACargoParams, AAutoNotify);
    TvaqTarnDvwModel *model = Model();
    if (const auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParamsDvwGefall>(ACargoParams); cargo && model) {
        FTempCargoParams = ACargoParams;
        model->SetDvwDatenTyp(TDvwDatenTyp::dtDvw4Gf);
        model->DvwCurrentDaten.Init();
        model->DvwCurrentDaten.GfKreis = cargo->GfKreis;
        model->DvwCurrentDaten.GfNr = cargo->GfNr;
        model->DvwCurrentDaten.DakId = cargo->DakId;
    }
    LadeListe(AAutoNotify);
}

void TvaqTarnDvwGefallView::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams)
{
    ACargoParams = FTempCargoParams;
    TvaqTarnDvwBaseView::GetCargoParams4LastView(ACargoParams);
}
