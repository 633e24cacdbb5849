#include "TFormMainInput.h"

#include "log/VaqLog.h"
#include "util/VaqExceptionGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextEdit>
#include <QTimer>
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

bool IsTapEnd(QEvent::Type AType)
{
    return AType == QEvent::MouseButtonRelease || AType == QEvent::TouchEnd;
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

bool IsEnter(const QEvent *AEvent)
{
    if (AEvent->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(AEvent)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsLineEditWithText(const QWidget *AWidget)
{
    const auto *edit = qobject_cast<const QLineEdit *>(AWidget);
    return edit && !edit->text().isEmpty();
}

const QString cGrundFokus = QStringLiteral("das Feld, in das sie getippt wurden, hat den Fokus nicht mehr");
const QString cGrundFehler = QStringLiteral("eine Fehlermeldung wurde gezeigt");
const QString cGrundKeinFeld = QStringLiteral("kein Eingabefeld nimmt sie an");

// A scanner types faster than this; a pause ends the keys that reached no input.
constexpr int cScanPauseMs = 300;

} // namespace

TFormMainInput::TFormMainInput(QWidget *AForm, QWidget *AViewContainer, QWidget *AErrorOverlay)
    : QObject(AForm)
    , FForm(AForm)
    , FViewContainer(AViewContainer)
    , FErrorOverlay(AErrorOverlay)
{
    FNoInputTimer = new QTimer(this);
    FNoInputTimer->setSingleShot(true);
    FNoInputTimer->setInterval(cScanPauseMs);
    connect(FNoInputTimer, &QTimer::timeout, this,
            [this] { vaqGuard(QStringLiteral("TFormMain.KeysNoInput"), [this] { ReportNoInput(); }); });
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
        // Reported when the overlay closes: its text stays in the status line meanwhile.
        DropHeld();
    } else if (FDroppedUnderError > 0) {
        const int dropped = FDroppedUnderError;
        FDroppedUnderError = 0;
        ReportDropped(dropped, cGrundFehler);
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
    if (IsPointerEvent(type)) {
        if (IsTapEnd(type) && AWatched->isWidgetType())
            ReportUserInput();
        return (FBusy || FErrorShown) && IsPointerForViews(AWatched);
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::Shortcut)
        return false;
    if (FMovedTo && AWatched == FMovedTo)
        return false;
    if (!IsKeyForForm(AWatched, AEvent))
        return false;
    if (type == QEvent::KeyPress && !FReplaying)
        ReportUserInput();
    if (FErrorShown) {
        if (IsTypedKey(AEvent))
            ++FDroppedUnderError;
        return true;
    }
    if (FBusy) {
        QWidget *focus = FocusNow();
        FHeld.push_back({std::unique_ptr<QEvent>(AEvent->clone()), AWatched, focus, IsLineEditWithText(focus)});
        return true;
    }
    return type == QEvent::KeyPress && (KeyPreview(AEvent) || ScanKey(AEvent));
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

bool TFormMainInput::IsScanKey(const QKeyEvent *AEvent)
{
    if (AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = AEvent->text();
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isPrint() || c.isSpace())
            return false;
    return true;
}

bool TFormMainInput::TakesText(const QWidget *AWidget)
{
    if (!AWidget || !AWidget->isEnabled())
        return false;
    if (const auto *edit = qobject_cast<const QLineEdit *>(AWidget))
        return !edit->isReadOnly();
    if (const auto *spinBox = qobject_cast<const QAbstractSpinBox *>(AWidget))
        return !spinBox->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(AWidget))
        return combo->isEditable();
    if (const auto *text = qobject_cast<const QTextEdit *>(AWidget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(AWidget))
        return !plain->isReadOnly();
    return false;
}

bool TFormMainInput::ScanKey(QEvent *AEvent)
{
    const auto *event = static_cast<const QKeyEvent *>(AEvent);
    QWidget *focus = FocusNow();
    if (TakesText(focus))
        return false;
    if (IsEnter(AEvent)) {
        // The Enter that ends keys which reached no input goes with them.
        if (FNoInputCount == 0)
            return false;
        ++FNoInputCount;
        ReportNoInput();
        return true;
    }
    if (!IsScanKey(event) || !OnScanField)
        return false;
    TScanField scan;
    vaqGuard(QStringLiteral("TFormMain.ScanField"), [&] { scan = OnScanField(); });
    QWidget *field = scan.Field;
    const bool onField = field && IsWithin(focus, field);
    if (!field || (!scan.ScannModus && !onField))
        return false;
    if (!onField && TakesText(field)) {
        if (const TFocusScanField focusField = OnFocusScanField)
            vaqGuard(QStringLiteral("TFormMain.FocusScanField"), focusField);
        if (FocusNow() == field) {
            const std::unique_ptr<QEvent> moved(AEvent->clone());
            const QScopedValueRollback<QPointer<QWidget>> movedTo(FMovedTo, field);
            QCoreApplication::sendEvent(field, moved.get());
            return true;
        }
    }
    ++FNoInputCount;
    FNoInputKeys += event->text();
    FNoInputTimer->start();
    return true;
}

void TFormMainInput::ReportNoInput()
{
    FNoInputTimer->stop();
    const int count = std::exchange(FNoInputCount, 0);
    const QString keys = std::exchange(FNoInputKeys, QString());
    if (count > 0)
        ReportDropped(count, cGrundKeinFeld, keys);
}

QWidget *TFormMainInput::ReplayTarget(QWidget *AFocus) const
{
    return AFocus && AFocus == FReplayFrom ? FReplayTo.data() : AFocus;
}

void TFormMainInput::ReleaseHeld()
{
    FReleaseQueued = false;
    int dropped = 0;
    QWidget *typedInto = nullptr; // the target of the last key of this run
    // A key that starts a new busy phase keeps the rest held; one that brings up an error
    // drops them (SetErrorShown).
    while (!FHeld.empty() && !FBusy && !FErrorShown) {
        THeld held = std::move(FHeld.front());
        FHeld.pop_front();
        const bool typed = IsTypedKey(held.Event.get());
        const bool shortcut = held.Event->type() == QEvent::Shortcut;
        QWidget *target = ReplayTarget(held.Focus);
        if ((shortcut && !held.Receiver) || !target || target != FocusNow()) {
            if (typed)
                ++dropped;
            continue;
        }
        // A second Enter after a scan, into the field its answer emptied: not a new input.
        if (IsEnter(held.Event.get()) && held.Focus == target && held.FocusHadText && typedInto != target
            && !IsLineEditWithText(target) && qobject_cast<QLineEdit *>(target)) {
            siMain().logMessage(QStringLiteral("Enter verworfen: das Feld wurde inzwischen geleert"));
            continue;
        }
        QObject *receiver = shortcut ? held.Receiver.data() : target;
        {
            const QScopedValueRollback<bool> replaying(FReplaying, true);
            QCoreApplication::sendEvent(receiver, held.Event.get());
        }
        if (typed)
            typedInto = target;
        FReplayFrom = held.Focus;
        FReplayTo = FocusNow();
    }
    if (FHeld.empty()) {
        FReplayFrom = nullptr;
        FReplayTo = nullptr;
    }
    if (dropped > 0)
        ReportDropped(dropped, cGrundFokus);
}

void TFormMainInput::DropHeld()
{
    for (const THeld &held : FHeld)
        if (IsTypedKey(held.Event.get()))
            ++FDroppedUnderError;
    FHeld.clear();
    FReplayFrom = nullptr;
    FReplayTo = nullptr;
}

void TFormMainInput::ReportUserInput()
{
    if (const TUserInput handler = OnUserInput)
        vaqGuard(QStringLiteral("TFormMain.UserInput"), [&] { handler(); });
}

void TFormMainInput::ReportDropped(int ACount, const QString &AReason, const QString &AKeys)
{
    const QString kurz =
        ACount == 1 ? QStringLiteral("1 Taste verworfen:") : QStringLiteral("%1 Tasten verworfen:").arg(ACount);
    siMain().logWarning(kurz + QLatin1Char(' ') + AReason);
    const QString lang = AKeys.isEmpty() ? AReason : AReason + QStringLiteral(" (") + AKeys + QLatin1Char(')');
    if (const TKeysDropped handler = OnKeysDropped)
        vaqGuard(QStringLiteral("TFormMain.KeysDropped"), [&] { handler(kurz, lang); });
}
