#include "FakeTarnView.h"

FakeTarnView::FakeTarnView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui)
    : TvaqTarnBaseView(AOwner, AvaqTarnApplGui)
{
}

TvaqTarnViewClass FakeTarnView::Class(const QString &AName, const std::function<void(FakeTarnView *)> &ASetUp)
{
    return [AName, ASetUp](TvaqTarnApplGui *AvaqTarnApplGui) -> TvaqTarnBaseView * {
        auto *view = new FakeTarnView(nullptr, AvaqTarnApplGui);
        view->setObjectName(AName);
        if (ASetUp)
            ASetUp(view);
        return view;
    };
}

void FakeTarnView::OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify)
{
    Shows.append({ACargoParams, ACargoParams ? ACargoParams->NavigationZurueck : false});
    FTempCargoParams = ACargoParams;
    AAutoNotify = AutoNotify;
    if (OnShow)
        OnShow(this);
}

void FakeTarnView::GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams)
{
    ++Closes;
    if (KeepCargo)
        ACargoParams = FTempCargoParams;
}
