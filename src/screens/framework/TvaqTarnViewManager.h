#pragma once

// The navigator: makes views on demand from the view-class registry (one instance per view
// name), shows one view at a time inside the main form's view container, keeps the back
// stack of (view name, cargo) and acts on the results the views report.

#include "core/base/TarnConstTypes.h"
#include "screens/framework/TvaqTarnBaseView.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QStackedWidget;
class QWidget;

// View name -> view class. RegisterView adds or replaces; nothing removes entries.
//
// The process-wide registry (Global) is made at start-up before the views register and
// freed at shut-down. Tests either give a view manager a registry of their own
// (setViewRegistry) or register fake views into the global one (the last registration of
// a name wins; copy the registry first and assign it back to restore it).
class TvaqTarnViewRegistry
{
public:
    void RegisterView(TTarnViewName AViewName, const TvaqTarnViewClass &AClass);
    // Empty when no class is registered under the name.
    TvaqTarnViewClass ViewClass(TTarnViewName AViewName) const;

    // Made on first use when start-up did not make it.
    static TvaqTarnViewRegistry &Global();
    static void CreateGlobal();
    static void FreeGlobal();

private:
    std::map<TTarnViewName, TvaqTarnViewClass> FClasses;
};

class TvaqTarnViewManager
{
public:
    struct TViewStackItem
    {
        TTarnViewName ViewName = TTarnViewName::fnUnknown;
        TvaqTarnCargoParmsPtr CargoParams; // may be none
    };

    using TvaqTarnDoViewShowEvent = std::function<void(TvaqTarnBaseView *ACurrentView)>;

    // Views are made with the global GUI application object (GetTarnApplGui; none in tests
    // that make none).
    TvaqTarnViewManager();
    // Frees every view it made, the last made first (a view may use models of earlier ones).
    ~TvaqTarnViewManager();
    TvaqTarnViewManager(const TvaqTarnViewManager &) = delete;
    TvaqTarnViewManager &operator=(const TvaqTarnViewManager &) = delete;

    // Adds or replaces a class in the global registry.
    static void RegisterView(TTarnViewName AViewName, const TvaqTarnViewClass &AClass);
    // The registry this manager makes its views from; null (default): the global one.
    void setViewRegistry(const TvaqTarnViewRegistry *ARegistry) { FRegistry = ARegistry; }

    // Not owned. The views lie on one page stack of the manager's that fills the container
    // (a container without a layout gets a margin-free one); overlays over the container
    // stay above it.
    QWidget *ViewContainer() const { return FViewContainer; }
    void setViewContainer(QWidget *AContainer);

    TvaqTarnBaseView *Currentview() const { return FCurrentView.data(); }
    TvaqTarnCargoParmsPtr CurrentViewCargoParams() const { return FCurrentViewCargoParams; }
    const std::vector<TViewStackItem> &ViewStack() const { return FViewStack; }
    // The instance made for a name, or null.
    TvaqTarnBaseView *ViewInstance(TTarnViewName AViewName) const;

    // Raised after the current view's OnViewShow ran (still current).
    TvaqTarnDoViewShowEvent OnDoViewShow;
    // Raised when the current view reports its show finished; a report from inside its
    // OnViewShow is raised after OnDoViewShow.
    TvaqTarnViewShowFinishedEvent OnDoViewShowFinished;

    // fnInit, forward, no cargo.
    void ShowInitView();
    // Back navigation: the top of the back stack; on an empty stack the main menu (fnInit
    // when leaving fnEinstellungen). A back navigation never pushes.
    void ShowLastView();
    // Shows a view; a name without a registered class throws TTarnException
    // "Keine registrierte Klasse für FrameName gefunden" before anything changes, and so
    // does a failing view constructor. The view's start-up follows from the event loop.
    void ShowView(TTarnViewName AViewName, bool AZurueck, TvaqTarnCargoParmsPtr ACargoParams);
    // The current view's scan field focused with its text selected (after an error message),
    // once the view's show has begun.
    void FocusScanField();
    // The current view, once its show has begun; none before.
    TvaqTarnBaseView *ShowingView() const { return IsShowing(FCurrentView) ? FCurrentView.data() : nullptr; }

private:
    TvaqTarnBaseView *InstanceFor(TTarnViewName AViewName);
    void BindView(TvaqTarnBaseView *AView);
    bool IsShowing(const TvaqTarnBaseView *AView) const;
    void OnViewReadyInt(TvaqTarnBaseView *AView);
    void OnViewShowFinishedInt(TvaqTarnBaseView *AView);
    void OnViewFinishedInt(TvaqTarnBaseView *AView, const TvaqTarnViewFinishedResult &AViewResult);

    const TvaqTarnViewRegistry *FRegistry = nullptr;
    // Every view made so far, in the order made; owned.
    std::vector<std::pair<TTarnViewName, QPointer<TvaqTarnBaseView>>> FAllViewInstances;
    QPointer<TvaqTarnBaseView> FCurrentView;
    TvaqTarnCargoParmsPtr FCurrentViewCargoParams;
    QPointer<QWidget> FViewContainer;
    QPointer<QStackedWidget> FPages;
    std::vector<TViewStackItem> FViewStack;
    // Counts ShowView calls; a step of an older show is stale.
    quint64 FShowCount = 0;
    // The current view was shown and its ready has not arrived yet.
    bool FReadyPending = false;
    // The view whose OnViewShow runs, and whether it reported its show finished inside it.
    TvaqTarnBaseView *FInViewShow = nullptr;
    bool FShowFinishedInViewShow = false;
};
