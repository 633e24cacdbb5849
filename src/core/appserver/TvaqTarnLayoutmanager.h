#pragma once

#include "core/base/TvaqTarnBaseCore.h"

#include <QList>

#include <functional>
#include <memory>

class GridView;
class TvaqcxUtilsXml;
class TvaqLayoutmanagerXml;

// The application's entry point to grid layouts and field definitions: a server-backed
// layout manager and server-backed grid utilities, bound to the server through the
// application-server core, with asynchronous work bracketed by the busy notifier.
// Main thread only; completions run on the main thread, and one that arrives after the
// facade is gone does nothing.
class TvaqTarnLayoutmanager : public TvaqTarnBaseCore
{
public:
    using TInitFinishedHandler = std::function<void()>;
    using TLoadFinishedHandler = std::function<void(bool ASuccess)>;

    // AAppServerCore must be a TvaqTarnAppServerCore that outlives the facade; anything else
    // raises TTarnException "AppServerCore is not TvaqTarnAppServerCore".
    TvaqTarnLayoutmanager(TvaqTarnAsyncCore *AAsyncCore, TvaqTarnLogCore *ALogCore, TvaqTarnBaseCore *AAppServerCore);
    ~TvaqTarnLayoutmanager() override;

    TvaqLayoutmanagerXml *Layoutmanager() const { return FLayoutmanager.get(); }
    TvaqcxUtilsXml *cxUtils() const { return FcxUtils.get(); }

    // Loads the field definitions ("GetTabdefDaten"). The handler runs once when the load has
    // ended, successfully or not; a failed load keeps the definitions loaded before.
    void InitAsync(TInitFinishedHandler AFinishedHandler);
    // Loads and applies the stored layout of the view, then, one blocking load after another,
    // of its grid's child views (GridChildViews). With AUseBeginEndUpdate the view shows its
    // locked state until then. The handler gets the success of the view's own load and runs
    // once, after the view is unlocked and the busy bracket has ended. A view freed meanwhile
    // is skipped.
    void LoadGridDataAsync(GridView *AcxTableView, bool AUseBeginEndUpdate, TLoadFinishedHandler AFinishedHandler);
    // The view's own layout, synchronously, the view locked meanwhile; no busy bracket.
    void LoadGridData(GridView *AcxTableView);
    // Stores the view's current layout (an update of the row loaded last, else a new default
    // layout "Layout " + view name) and its filter. Synchronous despite its name; no busy
    // bracket and nothing shown to the user. True when every store succeeded.
    bool SaveGridDataAsync(GridView *AcxTableView);

    // The child views of the grid that holds AView: the detail pattern of the top view of its
    // master/detail chain (none or one).
    static QList<GridView *> GridChildViews(GridView *AView);

private:
    std::unique_ptr<TvaqLayoutmanagerXml> FLayoutmanager;
    std::unique_ptr<TvaqcxUtilsXml> FcxUtils;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
