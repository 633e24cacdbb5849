#include "TvaqTarnViewManager.h"

#include "log/VaqLog.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "util/VaqExceptionGuard.h"

#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

std::unique_ptr<TvaqTarnViewRegistry> &globalRegistry()
{
    static std::unique_ptr<TvaqTarnViewRegistry> registry;
    return registry;
}

// The path kept in the back stack starts after these.
bool NeverPushed(TTarnViewName AViewName)
{
    return AViewName == TTarnViewName::fnUnknown || AViewName == TTarnViewName::fnInit
        || AViewName == TTarnViewName::fnLogin || AViewName == TTarnViewName::fnHauptmenue;
}

void LogDropped(const QString &AWhat, const TvaqTarnBaseView *AView)
{
    siMain().logWarning(QStringLiteral("%1 von %2 verworfen: die Ansicht wird nicht gerade gezeigt")
                            .arg(AWhat, TarnViewNameIdent(AView->ViewName())));
}

} // namespace

void TvaqTarnViewRegistry::RegisterView(TTarnViewName AViewName, const TvaqTarnViewClass &AClass)
{
    FClasses[AViewName] = AClass;
}

TvaqTarnViewClass TvaqTarnViewRegistry::ViewClass(TTarnViewName AViewName) const
{
    const auto found = FClasses.find(AViewName);
    return found == FClasses.end() ? TvaqTarnViewClass() : found->second;
}

TvaqTarnViewRegistry &TvaqTarnViewRegistry::Global()
{
    CreateGlobal();
    return *globalRegistry();
}

void TvaqTarnViewRegistry::CreateGlobal()
{
    if (!globalRegistry())
        globalRegistry() = std::make_unique<TvaqTarnViewRegistry>();
}

void TvaqTarnViewRegistry::FreeGlobal()
{
    globalRegistry().reset();
}

TvaqTarnViewManager::TvaqTarnViewManager()
{
    FPages = new QStackedWidget;
    FPages->setObjectName(QStringLiteral("ViewPages"));
    // A blank first page: every view added later starts hidden and is shown only by ShowView.
    FPages->addWidget(new QWidget);
}

TvaqTarnViewManager::~TvaqTarnViewManager()
{
    FCurrentView = nullptr;
    for (auto it = FAllViewInstances.rbegin(); it != FAllViewInstances.rend(); ++it) {
        if (TvaqTarnBaseView *view = it->second) {
            view->OnViewShowFinished = nullptr;
            view->OnViewFinished = nullptr;
            view->OnViewReady = nullptr;
            delete view;
        }
    }
    delete FPages.data();
}

void TvaqTarnViewManager::RegisterView(TTarnViewName AViewName, const TvaqTarnViewClass &AClass)
{
    TvaqTarnViewRegistry::Global().RegisterView(AViewName, AClass);
}

void TvaqTarnViewManager::setViewContainer(QWidget *AContainer)
{
    FViewContainer = AContainer;
    if (!FPages)
        return;
    if (!AContainer) {
        FPages->setParent(nullptr);
        return;
    }
    QLayout *layout = AContainer->layout();
    if (!layout) {
        layout = new QVBoxLayout(AContainer);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(FPages);
    FPages->lower(); // overlays over the container stay on top
    FPages->show();
}

TvaqTarnBaseView *TvaqTarnViewManager::ViewInstance(TTarnViewName AViewName) const
{
    for (const auto &[name, view] : FAllViewInstances)
        if (name == AViewName && view)
            return view;
    return nullptr;
}

TvaqTarnBaseView *TvaqTarnViewManager::InstanceFor(TTarnViewName AViewName)
{
    if (TvaqTarnBaseView *view = ViewInstance(AViewName))
        return view;
    const TvaqTarnViewRegistry &registry = FRegistry ? *FRegistry : TvaqTarnViewRegistry::Global();
    const TvaqTarnViewClass viewClass = registry.ViewClass(AViewName);
    if (!viewClass)
        throw TTarnException(QStringLiteral("Keine registrierte Klasse für FrameName gefunden"));
    TvaqTarnBaseView *view = viewClass(GetTarnApplGui()); // a throwing constructor leaves nothing
    FPages->addWidget(view);
    FAllViewInstances.emplace_back(AViewName, view);
    return view;
}

void TvaqTarnViewManager::BindView(TvaqTarnBaseView *AView)
{
    AView->OnViewShowFinished = [this](TvaqTarnBaseView *ACurrentView) { OnViewShowFinishedInt(ACurrentView); };
    AView->OnViewFinished = [this, AView](const TvaqTarnViewFinishedResult &AViewResult) {
        OnViewFinishedInt(AView, AViewResult);
    };
    AView->OnViewReady = [this, AView] { OnViewReadyInt(AView); };
}

void TvaqTarnViewManager::ShowInitView()
{
    ShowView(TTarnViewName::fnInit, false, nullptr);
}

void TvaqTarnViewManager::ShowLastView()
{
    TTarnViewName target = TTarnViewName::fnHauptmenue;
    TvaqTarnCargoParmsPtr cargo;
    if (FViewStack.empty()) {
        if (FCurrentView && FCurrentView->ViewName() == TTarnViewName::fnEinstellungen)
            target = TTarnViewName::fnInit;
    } else {
        target = FViewStack.back().ViewName;
        cargo = FViewStack.back().CargoParams;
        FViewStack.pop_back();
    }
    ShowView(target, true, cargo);
}

void TvaqTarnViewManager::ShowView(TTarnViewName AViewName, bool AZurueck, TvaqTarnCargoParmsPtr ACargoParams)
{
    TvaqTarnBaseView *view = InstanceFor(AViewName);
    ++FShowCount;
    view->setViewName(AViewName);
    BindView(view);

    if (!ACargoParams)
        ACargoParams = std::make_shared<TvaqTarnCargoParms>();
    FCurrentViewCargoParams = ACargoParams;
    FCurrentViewCargoParams->NavigationZurueck = AZurueck;

    if (TvaqTarnBaseView *leaving = FCurrentView) {
        TvaqTarnCargoParmsPtr kept = leaving->DoNotifyViewClose();
        if (!AZurueck && !NeverPushed(leaving->ViewName()))
            FViewStack.push_back({leaving->ViewName(), kept});
        leaving->close();
    }

    FCurrentView = view;
    FReadyPending = true;
    // The page stack ignores its current page; a view shown again (a retry) was closed
    // above, so show() gives it a new show and with it a new ready call.
    FPages->setCurrentWidget(view);
    view->show();
}

void TvaqTarnViewManager::FocusScanField()
{
    if (TvaqTarnBaseView *view = FCurrentView; view && IsShowing(view))
        view->FocusScanField();
}

bool TvaqTarnViewManager::IsShowing(const TvaqTarnBaseView *AView) const
{
    return AView == FCurrentView && !FReadyPending;
}

void TvaqTarnViewManager::OnViewReadyInt(TvaqTarnBaseView *AView)
{
    if (AView != FCurrentView || !FReadyPending)
        return; // an older show's ready, or a show event that is no navigation
    FReadyPending = false;
    const quint64 show = FShowCount;
    {
        FInViewShow = AView;
        FShowFinishedInViewShow = false;
        const auto done = qScopeGuard([this] { FInViewShow = nullptr; });
        AView->DoViewShow(FCurrentViewCargoParams);
    }
    if (show != FShowCount)
        return; // the view navigated away inside OnViewShow
    if (const auto handler = OnDoViewShow)
        handler(AView);
    // The main form takes the first header line before the view's full header.
    if (std::exchange(FShowFinishedInViewShow, false))
        OnViewShowFinishedInt(AView);
}

void TvaqTarnViewManager::OnViewShowFinishedInt(TvaqTarnBaseView *AView)
{
    // A view left during its load must not put its header over the next view.
    if (!IsShowing(AView)) {
        LogDropped(QStringLiteral("Anzeige fertig"), AView);
        return;
    }
    if (AView == FInViewShow) {
        FShowFinishedInViewShow = true;
        return;
    }
    if (const auto handler = OnDoViewShowFinished)
        handler(AView);
}

void TvaqTarnViewManager::OnViewFinishedInt(TvaqTarnBaseView *AView, const TvaqTarnViewFinishedResult &AViewResult)
{
    // A late completion of a view left, or a second tap before the new show began.
    if (!IsShowing(AView)) {
        LogDropped(QStringLiteral("Ergebnis"), AView);
        return;
    }
    vaqGuard(QStringLiteral("TvaqTarnViewManager.OnViewFinished"), [this, &AViewResult] {
        if (AViewResult.Zurueck)
            ShowLastView();
        else
            ShowView(AViewResult.ShowNextView, false, AViewResult.CargoParams);
    });
}
