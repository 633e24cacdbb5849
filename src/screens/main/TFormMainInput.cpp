#include "TFormMainInput.h"

#include "log/VaqLog.h"
#include "util/VaqExceptionGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

bool IsPointerEvent(QEvent::Type AType)
{
    switch (AType) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

bool IsWithin(const QWidget *AWidget, const QWidget *AArea)
{
    return AArea && (AWidget == AArea || AArea->isAncestorOf(AWidget));
}

// Key presses and shortcuts count as typed keys; releases do not.
bool IsTypedKey(const QEvent *AEvent)
{
    return AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::Shortcut;
}

} // namespace

TFormMainInput::TFormMainInput(QWidget *AForm, QWidget *AViewContainer, QWidget *AErrorOverlay)
    : QObject(AForm)
    , FForm(AForm)
    , FViewContainer(AViewContainer)
    , FErrorOverlay(AErrorOverlay)
{
    qApp->installEventFilter(this);
}

TFormMainInput::~TFormMainInput()
{
    qApp->removeEventFilter(this);
}

void TFormMainInput::SetBusy(bool ABusy)
{
    FBusy = ABusy;
    if (FBusy || FHeld.empty() || FReleaseQueued)
        return;
    // From the event loop: the completion that ended the busy phase runs first.
    FReleaseQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { vaqGuard(QStringLiteral("TFormMain.ReleaseHeldKeys"), [this] { ReleaseHeld(); }); },
        Qt::QueuedConnection);
}

void TFormMainInput::SetErrorShown(bool AShown)
{
    FErrorShown = AShown;
    if (AShown) {
        DropHeld(QStringLiteral("eine Fehlermeldung wird gezeigt"));
    } else if (FDroppedUnderError > 0) {
        siMain().logWarning(QStringLiteral("%1 Tasten verworfen: sie kamen, während eine Fehlermeldung gezeigt wurde")
                                .arg(FDroppedUnderError));
        FDroppedUnderError = 0;
    }
}

QWidget *TFormMainInput::FocusNow() const
{
    if (!FForm)
        return nullptr;
    QWidget *focus = FForm->focusWidget();
    return focus ? focus : FForm.data();
}

bool TFormMainInput::IsKeyForForm(QObject *AWatched, QEvent *AEvent) const
{
    if (!FForm)
        return false;
    if (AEvent->type() == QEvent::Shortcut) {
        const QWidget *focus = QApplication::focusWidget();
        return (focus ? focus->window() : QApplication::activeWindow()) == FForm;
    }
    // Only the first delivery: an event the control leaves to its parents comes back here
    // with each parent.
    return AWatched->isWidgetType() && AWatched == FocusNow()
           && static_cast<QWidget *>(AWatched)->window() == FForm;
}

bool TFormMainInput::IsPointerForViews(QObject *AWatched) const
{
    if (!AWatched->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(AWatched);
    return IsWithin(widget, FViewContainer) && !IsWithin(widget, FErrorOverlay);
}

bool TFormMainInput::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    const QEvent::Type type = AEvent->type();
    if (IsPointerEvent(type))
        return (FBusy || FErrorShown) && IsPointerForViews(AWatched);
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::Shortcut)
        return false;
    if (!IsKeyForForm(AWatched, AEvent))
        return false;
    if (FErrorShown) {
        if (IsTypedKey(AEvent))
            ++FDroppedUnderError;
        return true;
    }
    if (FBusy) {
        FHeld.push_back({std::unique_ptr<QEvent>(AEvent->clone()), AWatched, FocusNow()});
        return true;
    }
    return type == QEvent::KeyPress && KeyPreview(AEvent);
}

bool TFormMainInput::KeyPreview(QEvent *AEvent)
{
    const TKeyPreview handler = OnKeyPreview;
    if (!handler)
        return false;
    const auto *event = static_cast<QKeyEvent *>(AEvent);
    int key = event->key();
    bool taken = false;
    vaqGuard(QStringLiteral("TFormMain.FormKeyDown"), [&] { taken = handler(key, event->modifiers()); });
    return taken;
}

void TFormMainInput::ReleaseHeld()
{
    FReleaseQueued = false;
    int dropped = 0;
    // A key that starts a new busy phase keeps the rest held; one that brings up an error
    // drops them (SetErrorShown).
    while (!FHeld.empty() && !FBusy && !FErrorShown) {
        THeld held = std::move(FHeld.front());
        FHeld.pop_front();
        if (!held.Receiver || !held.Focus || held.Focus != FocusNow()) {
            if (IsTypedKey(held.Event.get()))
                ++dropped;
            continue;
        }
        QCoreApplication::sendEvent(held.Receiver, held.Event.get());
    }
    if (dropped > 0)
        siMain().logWarning(
            QStringLiteral("%1 Tasten verworfen: das Feld, in das sie getippt wurden, hat den Fokus nicht mehr").arg(dropped));
}

void TFormMainInput::DropHeld(const QString &AReason)
{
    int dropped = 0;
    for (const THeld &held : FHeld)
        if (IsTypedKey(held.Event.get()))
            ++dropped;
    FHeld.clear();
    if (dropped > 0)
        siMain().logWarning(QStringLiteral("%1 Tasten verworfen: %2").arg(dropped).arg(AReason));
}
