#pragma once

#include "screens/framework/TvaqTarnBaseView.h"

#include <QList>
#include <QString>

#include <functional>

// A view for screen tests: records every show and can be told how to behave. Register it
// under any view name with FakeTarnView::Class (into the global registry or a test's own).
//
//     QWidget container;                       // shown: views get their ready call only on screen
//     TvaqTarnViewRegistry registry;
//     registry.RegisterView(TTarnViewName::fnHauptmenue, FakeTarnView::Class(QStringLiteral("menu")));
//     TvaqTarnViewManager manager;
//     manager.setViewRegistry(&registry);
//     manager.setViewContainer(&container);
//     container.show();
//     manager.ShowView(TTarnViewName::fnHauptmenue, false, nullptr);
//     auto *menu = qobject_cast<FakeTarnView *>(manager.Currentview());
//     QTRY_COMPARE(menu->AfterShowFinishedCount, 1);   // shown and reported finished
//     menu->DoFinish(TTarnViewName::fnBelegeUebersichtKommissionieren, cargo);
class FakeTarnView : public TvaqTarnBaseView
{
    Q_OBJECT

public:
    FakeTarnView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

    struct TShow
    {
        TvaqTarnCargoParmsPtr Cargo;
        bool NavigationZurueck = false; // as it was when the view was shown
    };
    QList<TShow> Shows;                 // one entry per OnViewShow
    int AfterShowFinishedCount = 0;
    int Closes = 0;                     // GetCargoParams4LastView calls (one per close)
    bool AutoNotify = true;             // what OnViewShow leaves in AAutoNotify
    bool KeepCargo = false;             // leave the shown cargo behind for a return
    QString SubHeader;                  // GetMainSubHeaderText
    std::function<void(FakeTarnView *)> OnShow; // runs inside OnViewShow

    // Makes FakeTarnViews with the object name AName, each passed to ASetUp first.
    static TvaqTarnViewClass Class(const QString &AName, const std::function<void(FakeTarnView *)> &ASetUp = {});

protected:
    void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify) override;
    void AfterViewShowFinished() override { ++AfterShowFinishedCount; }
    QString GetMainSubHeaderText() const override { return SubHeader; }
    void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams) override;
};
