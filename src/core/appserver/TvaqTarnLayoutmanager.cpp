#include "TvaqTarnLayoutmanager.h"

#include "TvaqTarnAppServerCore.h"
#include "core/base/TarnConstTypes.h"
#include "core/base/TarnGuard.h"
#include "core/base/TarnMainThread.h"
#include "core/base/TvaqTarnAsyncCore.h"

#include "toolkit/grid/GridView.h"
#include "toolkit/gridutils/TvaqcxUtilsXml.h"
#include "toolkit/layout/TvaqLayoutmanagerXml.h"

#include <QPointer>

TvaqTarnLayoutmanager::TvaqTarnLayoutmanager(TvaqTarnAsyncCore *AAsyncCore, TvaqTarnLogCore *ALogCore,
                                             TvaqTarnBaseCore *AAppServerCore)
    : TvaqTarnBaseCore(AAsyncCore, ALogCore)
{
    auto *core = dynamic_cast<TvaqTarnAppServerCore *>(AAppServerCore);
    if (!core)
        throw TTarnException(QStringLiteral("AppServerCore is not TvaqTarnAppServerCore"));
    FcxUtils = std::make_unique<TvaqcxUtilsXml>(core->AppServerUrl());
    const auto noText = [] { return QString(); };
    FLayoutmanager = std::make_unique<TvaqLayoutmanagerXml>(core->AppServerUrl(), noText, noText);
    FLayoutmanager->SetOnGetDefaultCmdParams([core] { return core->MakeDefaultCmdParams(QString()); });
}

TvaqTarnLayoutmanager::~TvaqTarnLayoutmanager()
{
    FAlive.reset();
    std::unique_ptr<TvaqcxUtilsXml> utils = std::move(FcxUtils);
    utils.reset();
    std::unique_ptr<TvaqLayoutmanagerXml> manager = std::move(FLayoutmanager);
    manager.reset();
}

void TvaqTarnLayoutmanager::InitAsync(TInitFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    const QString title = QStringLiteral("TvaqTarnLayoutmanager.InitAsync");
    FAsynccore->NotifyAsyncWorkStart();
    // Shared by the completion and a start that throws, so that the end steps run once.
    auto pending = std::make_shared<bool>(true);
    auto finish = [this, alive = std::weak_ptr<bool>(FAlive), title, pending,
                   handler = std::move(AFinishedHandler)](bool) {
        if (alive.expired() || !std::exchange(*pending, false))
            return;
        FAsynccore->NotifyAsyncWorkEnd();
        if (handler)
            vaqTarnGuard(title, handler);
    };
    if (!vaqTarnGuard(title, [&] { FcxUtils->InitAsync(finish); }))
        finish(false);
}

QList<GridView *> TvaqTarnLayoutmanager::GridChildViews(GridView *AView)
{
    if (!AView)
        return {};
    GridView *top = AView;
    while (top->masterView())
        top = top->masterView();
    if (GridView *pattern = top->patternView())
        return {pattern};
    return {};
}

void TvaqTarnLayoutmanager::LoadGridDataAsync(GridView *AcxTableView, bool AUseBeginEndUpdate,
                                              TLoadFinishedHandler AFinishedHandler)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    const QString title = QStringLiteral("TvaqTarnLayoutmanager.LoadGridDataAsync");
    FAsynccore->NotifyAsyncWorkStart();
    const QPointer<GridView> view(AcxTableView);
    const bool begun = AUseBeginEndUpdate && view;
    if (begun)
        view->beginUpdate(true);
    auto pending = std::make_shared<bool>(true);
    auto finish = [this, alive = std::weak_ptr<bool>(FAlive), view, begun, title, pending,
                   handler = std::move(AFinishedHandler)](bool ASuccess) {
        if (alive.expired() || !std::exchange(*pending, false))
            return;
        if (view) {
            for (GridView *child : GridChildViews(view))
                vaqTarnGuard(title, [&] { FLayoutmanager->LoadLayout(child); });
        }
        if (begun && view)
            vaqTarnGuard(title, [&] { view->endUpdate(); });
        FAsynccore->NotifyAsyncWorkEnd();
        if (handler)
            vaqTarnGuard(title, [&] { handler(ASuccess); });
    };
    if (!vaqTarnGuard(title, [&] { FLayoutmanager->LoadLayoutAsync(AcxTableView, finish); }))
        finish(false);
}

void TvaqTarnLayoutmanager::LoadGridData(GridView *AcxTableView)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    if (!AcxTableView)
        return;
    AcxTableView->beginUpdate(true);
    vaqTarnGuard(QStringLiteral("TvaqTarnLayoutmanager.LoadGridData"),
                 [&] { FLayoutmanager->LoadLayout(AcxTableView); });
    AcxTableView->endUpdate();
}

bool TvaqTarnLayoutmanager::SaveGridDataAsync(GridView *AcxTableView)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    TvaqLayoutManagerSaveParams params;
    params.Init();
    params.Component = AcxTableView;
    params.EingabeDefault = true;
    params.UpdateData = true;
    bool saved = false;
    vaqTarnGuard(QStringLiteral("TvaqTarnLayoutmanager.SaveGridDataAsync"),
                 [&] { saved = FLayoutmanager->SaveLayout(params); });
    return saved;
}
