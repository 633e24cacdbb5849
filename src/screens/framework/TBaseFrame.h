#pragma once

// The base of every frame a view embeds (article and stock information, bookings, storage
// chooser, camera, number pad).
//
// Writing a frame: derive, build the content inside pBaseFrameContainer (it has no layout
// of its own), override OnInit for a start-up. The host view calls InitAsync when it shows
// the frame. A frame whose OnInit starts asynchronous work sets AAutoNotify false and calls
// DoNotifyFrameInitFinished when done; otherwise that happens before InitAsync returns.

#include "core/base/TarnConstTypes.h"
#include "screens/framework/TvaqTarnCargoParms.h"
#include "toolkit/actions/TvaqcxGroupBox.h"

#include <QString>
#include <QWidget>

#include <functional>

class QObject;
class TvaqTarnApplGui;

// The frame asks its host view to navigate.
using TTarnFrameFinishedEvent = std::function<void(QObject *Sender, TTarnViewName AShowNextView,
                                                   const TvaqTarnCargoParmsPtr &ACargoParams)>;
using TvaqTarnFrameInitFinishedEvent = std::function<void()>;

class TBaseFrame : public QWidget
{
    Q_OBJECT

public:
    explicit TBaseFrame(QWidget *AOwner = nullptr);

    TvaqPanel *pBaseFrameContainer = nullptr;

    // Given to InitAsync; not owned.
    TvaqTarnApplGui *vaqTarnApplGui() const { return FvaqTarnApplGui; }
    // False until the first initialization finished.
    bool InitDone() const { return FInitDone; }
    QString MainSubHeaderText() const { return GetMainSubHeaderText(); }

    TTarnFrameFinishedEvent OnFrameFinished;
    TvaqTarnFrameInitFinishedEvent OnFrameInitfinished;

    // Keeps the handler (until the next InitAsync) and the application object, then runs
    // OnInit; with AAutoNotify still true DoNotifyFrameInitFinished follows at once.
    void InitAsync(TvaqTarnApplGui *AvaqTarnApplGui, const std::function<void()> &AFinishedHandler);
    // InitDone := true, the kept handler, then OnFrameInitfinished. The handler stays: a
    // frame that notifies again calls it again.
    void DoNotifyFrameInitFinished();
    // Lets the frame lay itself out again (a resize event of its current size).
    void DoResize();
    // Raises OnFrameFinished(this, AShowNextView, ACargoParams).
    void DoFrameFinished(TTarnViewName AShowNextView, const TvaqTarnCargoParmsPtr &ACargoParams);

    // The field the next scan belongs in for the frame's state; none in the base. A host
    // view returns it from its GetScanField.
    virtual QWidget *ScanField() const { return nullptr; }
    // Raised after each of the frame's steps (a booking, a deletion, a place chosen); the
    // host focuses its scan field.
    std::function<void()> OnStepDone;

protected:
    // Raises OnStepDone.
    void DoStepDone();
    // Empty in the base.
    virtual QString GetMainSubHeaderText() const { return QString(); }
    // Empty in the base.
    virtual void OnInit(bool &AAutoNotify);

    TvaqTarnApplGui *FvaqTarnApplGui = nullptr;
    bool FInitDone = false;
    std::function<void()> FpFrameinitFinishedHandler;
};

// A frame with a sidebar on the right (185 px) ending in the group box "Funktionen"
// (vertical layout); pBaseFrameContainer takes the remaining width.
class TBaseFrameWithSidebar : public TBaseFrame
{
    Q_OBJECT

public:
    explicit TBaseFrameWithSidebar(QWidget *AOwner = nullptr);

    TvaqPanel *pnlFaremSidebar = nullptr;
    TvaqcxGroupBox *gbSidebarFunktionen = nullptr;
};
