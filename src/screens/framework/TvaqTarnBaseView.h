#pragma once

// The base of every screen ("view") and its protocol with the view manager and the main form.
//
// Writing a view:
// - Derive from TvaqTarnBaseView (or TvaqTarnBaseViewWithSidebar) with the constructor
//   (QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui); build the content inside
//   pBaseViewContainer (it has no layout of its own: give it one).
// - Register the class under its view name at start-up: RegisterTarnView<TMyView>(name).
// - OnViewShow(cargo, AAutoNotify) starts the view's work for this show. Leave AAutoNotify
//   true when the work is done when it returns: the show is then reported as finished one
//   event-loop turn later. For asynchronous work set it false and call DoViewShowFinished
//   from the completion of the last step (success or failure alike).
// - To leave, call DoFinish(next view, cargo) or DoFinishBack(); a view never shows another
//   view itself.
// - GetCargoParams4LastView: the cargo the back stack keeps for a return (FTempCargoParams
//   for a view that must come back in the same state); also the place to detach from
//   shared models.
// - GetScanField: the field a scan belongs in, by the view's state (none by default). The
//   framework focuses it with its text selected, so the next scan replaces the text: after
//   OnViewShow, when the show has finished, when an error message was closed and when a
//   question (TarnFrage) was answered. A view calls FocusScanField at the end of its own steps
//   (a scan, a search, an area tapped). A scan typed while a grid, a button or a box has the
//   focus is moved there by the main form; where the field is a grid or disabled, it is
//   reported as dropped.
//
// Every show runs: ready (after the view is shown and painted) -> DoViewShow -> OnViewShow
// -> show finished (DoViewShowFinished: OnViewShowFinished, AfterViewShowFinished,
// FInitDone := true) -> closed when another view is shown.

#include "core/base/TarnConstTypes.h"
#include "screens/framework/TvaqTarnCargoParms.h"
#include "toolkit/forms/TvaqIndividualForm.h"
#include "toolkit/actions/TvaqcxGroupBox.h"

#include <QString>

#include <functional>

class TvaqTarnApplGui;
class TvaqTarnBaseView;

// What a view reports when it is done.
struct TvaqTarnViewFinishedResult
{
    TTarnViewName ShowNextView = TTarnViewName::fnUnknown; // fnUnknown when going back
    bool Zurueck = false;                                   // go back instead
    TvaqTarnCargoParmsPtr CargoParams;                      // cargo for the next view, or none
};

// Handlers; each event has one assignee (the view manager or the main form).
using TvaqTarnViewFinishedEvent = std::function<void(const TvaqTarnViewFinishedResult &AViewResult)>;
using TvaqTarnViewReady = std::function<void()>;
using TvaqTarnViewShowFinishedEvent = std::function<void(TvaqTarnBaseView *ACurrentView)>;
using TvaqTarnOnSetMainHeaderText = std::function<void(const QString &AText)>;
// The form's key-down event, called by the main form's key preview before the focused
// control sees the key; setting AKey to 0 takes the key.
using TvaqTarnViewKeyDownEvent = std::function<void(int &AKey, Qt::KeyboardModifiers AShift)>;

// Makes a view with no owner for the given application object ("class reference").
using TvaqTarnViewClass = std::function<TvaqTarnBaseView *(TvaqTarnApplGui *AvaqTarnApplGui)>;

class TvaqTarnBaseView : public TvaqIndividualForm
{
    Q_OBJECT

public:
    // The application object is kept, not owned (may be null in tests).
    TvaqTarnBaseView(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);
    ~TvaqTarnBaseView() override;

    // Enters a view class into the view-class registry (the last registration of a name wins).
    static void RegisterTarnView(TTarnViewName AvaqTarnFrame, const TvaqTarnViewClass &AClass);
    template <class TView>
    static void RegisterTarnView(TTarnViewName AvaqTarnFrame)
    {
        RegisterTarnView(AvaqTarnFrame, ViewClassOf<TView>());
    }
    template <class TView>
    static TvaqTarnViewClass ViewClassOf()
    {
        return [](TvaqTarnApplGui *AvaqTarnApplGui) -> TvaqTarnBaseView * {
            return new TView(nullptr, AvaqTarnApplGui);
        };
    }

    TvaqPanel *pBaseViewContainer = nullptr; // white, fills the view

    TvaqTarnApplGui *vaqTarnApplGui() const { return FvaqTarnApplGui; }
    // False until the first show of this instance has finished.
    bool InitDone() const { return FInitDone; }

    // Set by the view manager before every show.
    TTarnViewName ViewName() const { return FViewName; }
    void setViewName(TTarnViewName AViewName) { FViewName = AViewName; }

    QString MainHeaderText() const { return GetMainHeaderText(); }
    // Reads what GetMainSubHeaderText computes; writing stores nothing, it only raises
    // OnSetMainSubHeaderText (the main form puts the text into the second header line).
    QString MainSubHeaderText() const { return GetMainSubHeaderText(); }
    void SetMainSubHeaderText(const QString &AText);

    // Bound by the main form.
    TvaqTarnOnSetMainHeaderText OnSetMainSubHeaderText;
    // Bound by the view manager (rebound on every show).
    TvaqTarnViewShowFinishedEvent OnViewShowFinished;
    TvaqTarnViewFinishedEvent OnViewFinished;
    TvaqTarnViewReady OnViewReady;
    // The view's own key handling, when it has any (see TvaqTarnViewKeyDownEvent).
    TvaqTarnViewKeyDownEvent OnKeyDown;

    // Called by the view manager when the view is ready: OnViewShow, the scan field focused,
    // then, with AAutoNotify still true, DoViewShowFinished queued for one event-loop turn
    // later. A queued report is dropped once the view was closed or shown again meanwhile.
    void DoViewShow(const TvaqTarnCargoParmsPtr &ACargoParams);
    // Reports that showing has finished: OnViewShowFinished, AfterViewShowFinished, then
    // FInitDone := true and the scan field focused. May be called again later; each call
    // repeats these steps.
    void DoViewShowFinished();

    // Focuses GetScanField with its whole text selected. Nothing while the view is not on
    // screen or the field is hidden or disabled.
    void FocusScanField();
    // The field a scan belongs in now (GetScanField), or none.
    QWidget *ScanField() const { return GetScanField(); }
    // "Allgemein"/"ScannModus": scans come from a scanner, so they go to the scan field
    // whatever has the focus. False while the settings cannot be read.
    bool ScannModus() const;

    // Results: next view with cargo, or back. Nothing happens while OnViewFinished is unbound.
    void DoFinish(TTarnViewName AShowNextView, const TvaqTarnCargoParmsPtr &ACargoParams);
    void DoFinishBack();
    void DoFinishInt(const TvaqTarnViewFinishedResult &AViewResult);

    // Called by the view manager before it closes the view: the cargo the view leaves
    // behind for a return (GetCargoParams4LastView), or none.
    TvaqTarnCargoParmsPtr DoNotifyViewClose();

protected:
    // Empty; called by DoViewShowFinished.
    virtual void AfterViewShowFinished() {}
    // The caption of ViewName.
    virtual QString GetMainHeaderText() const;
    // Empty.
    virtual QString GetMainSubHeaderText() const { return QString(); }
    // Empty; views with a start-up of their own override it (see the header comment).
    virtual void OnViewShow(const TvaqTarnCargoParmsPtr &ACargoParams, bool &AAutoNotify);
    // Leaves the argument unchanged (the caller passes none).
    virtual void GetCargoParams4LastView(TvaqTarnCargoParmsPtr &ACargoParams);
    // The field a scan belongs in now (an edit, or a grid where a Part focuses one); none.
    virtual QWidget *GetScanField() const { return nullptr; }

    // Raises OnViewReady: once per show, after the view has been painted.
    void OnFormReady() override;

    TvaqTarnApplGui *const FvaqTarnApplGui;
    bool FInitDone = false;
    // The cargo of the current show, for views that want to be re-shown with it.
    TvaqTarnCargoParmsPtr FTempCargoParams;

private:
    void QueuedShowFinished(quint64 AShowGeneration);

    TTarnViewName FViewName = TTarnViewName::fnUnknown;
    // Counts shows and closes; a queued show-finished of an older generation is dropped.
    quint64 FShowGeneration = 0;
};

// A view with a function sidebar on the right (185 px, white) holding the group boxes
// "Funktionen" at its top and at its bottom; pBaseViewContainer takes the remaining width.
// Both group boxes have a vertical layout for the view's buttons. The upper group scrolls
// where the sidebar is too short for all of it (SidebarScrollArea).
class TvaqTarnBaseViewWithSidebar : public TvaqTarnBaseView
{
    Q_OBJECT

public:
    TvaqTarnBaseViewWithSidebar(QWidget *AOwner, TvaqTarnApplGui *AvaqTarnApplGui);

    TvaqPanel *pnlSidebar = nullptr;
    TvaqcxGroupBox *gbFunktionenOben = nullptr;
    TvaqcxGroupBox *gbFunktionenUnten = nullptr;
};
