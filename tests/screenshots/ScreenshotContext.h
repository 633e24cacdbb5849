#pragma once

#include "core/base/TarnConstTypes.h"
#include "screens/framework/TvaqTarnBaseView.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/main/TFormMain.h"

#include <QString>
#include <QWidget>

#include <functional>

class QScrollBar;
class TestAppServer;
class TvaqTarnApplGui;

// What a screenshot state's steps work with: the main form just shown and the test server
// (its faults are cleared after each state), and helpers that wait and type as a user does.
class ScreenshotContext
{
public:
    ScreenshotContext(TFormMain &AForm, TestAppServer &AServer);

    TFormMain &Form;
    TestAppServer &Server;
    // Why the state was not reached; set by the helpers, may be set by the steps.
    QString Error;

    TvaqTarnApplGui *Appl() const;
    TvaqTarnBaseView *CurrentView() const { return Form.ViewManager()->Currentview(); }
    template<class T>
    T *Find(const QString &AName) const
    {
        return CurrentView() ? CurrentView()->findChild<T *>(AName) : nullptr;
    }

    // Waits up to ATimeoutMs for ACondition; false with AWhat in Error when it did not come.
    bool WaitFor(const std::function<bool()> &ACondition, const QString &AWhat, int ATimeoutMs = 15000);
    // AView is current, its show has finished and no work is running; then the screen settles.
    bool WaitForView(TTarnViewName AView, int ATimeoutMs = 15000);
    // A busy phase runs (dimmer and indicator on screen).
    bool WaitBusy(int ATimeoutMs = 15000);
    // The error overlay shows.
    bool WaitError(int ATimeoutMs = 15000);
    // Lets pending paints and queued calls run.
    void Settle(int AMs = 200);

    // Typed into whatever has the focus, key by key, as a keyboard-wedge scanner does.
    void Type(const QString &AText);
    void Press(Qt::Key AKey);
    // A finger tap on the middle of the widget.
    void Tap(QWidget *AWidget);
    // The scroll bar's handle dragged with the mouse to the end of its range (right or bottom),
    // or back to its start; false with the reason in Error when the bar did not get there.
    bool DragScrollBar(QScrollBar *ABar, bool AToEnd = true);

    // User name, Enter, password, Enter, as typed into the login view on screen.
    bool TypeLogin(const QString &AUser, const QString &APassword);
    // From the start through the login view to the main menu with that user.
    bool LogIn(const QString &AUser, const QString &APassword);
    // Logged in as LAGER1, the main-menu tile ATile (its object name) tapped, AView shown.
    bool OpenTile(const QString &ATile, TTarnViewName AView);
};
