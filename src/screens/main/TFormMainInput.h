#pragma once

#include <QObject>
#include <QPointer>
#include <Qt>

#include <deque>
#include <functional>
#include <memory>

class QEvent;
class QKeyEvent;
class QTimer;
class QWidget;

// The main form's input rules, as one application event filter:
//
// - Key preview: a key press aimed at the form (its focused control, or the form when nothing
//   has the focus) goes to OnKeyPreview first; a key it takes (AKey := 0) stops there, any
//   other reaches the focused control once.
// - Busy: mouse, touch and wheel input to the view container is swallowed; the focus stays
//   where it is. Key events aimed at the form, shortcuts included, are held in order, each with
//   the widget that had the focus when it was typed. When the busy phase has ended they are
//   handed on from the event loop (after the completion that ended it), through the key
//   preview, as long as no new busy phase began (then they stay held), in order to where they
//   would have gone without the busy phase: the widget they were typed into, or where a
//   replayed key (Enter, Tab) moved the focus from there. A key whose widget no longer has the
//   focus because the program moved it (an answer focused the quantity, another view came) is
//   dropped, so a scan never lands in a field the answer chose. A held Enter into a line edit
//   the program emptied meanwhile does nothing. Dropped keys are reported (OnKeysDropped).
// - Error shown: all input to the views is dropped, held keys included, and reported when the
//   error overlay closes; the error overlay's own button still works.
// - Scans: a key a scanner types (IsScanKey) aimed at anything but a text field (a grid, a
//   button, a check box, the form) goes, with "ScannModus" on, to the view's scan field: the
//   field is focused with its text selected and the key replaces that text; the keys after it
//   and the Enter that ends them follow the focus. Arrows, paging keys, Space and shortcuts
//   stay where they are. Where the scan field takes no text (a grid) or no focus (disabled,
//   hidden), these keys and the Enter that ends them reach no input: they are dropped and
//   reported with their text on screen (OnKeysDropped), once the Enter came or the typing
//   paused. A grid that is the scan field drops them also without "ScannModus". Held keys pass
//   this rule when they are handed on, so a key is moved once.
//
// - User input: a key typed for the form (held keys when they are typed, never when they are
//   replayed) and the end of a click or tap in any window of the program are reported
//   (OnUserInput) before they are delivered.
//
// No key text is ever logged (it may be a password).
class TFormMainInput : public QObject
{
    Q_OBJECT

public:
    using TKeyPreview = std::function<bool(int &AKey, Qt::KeyboardModifiers AShift)>;
    using TKeysDropped = std::function<void(const QString &AShort, const QString &ALong)>;
    using TUserInput = std::function<void()>;
    // The current view's scan field (none: no view, or it has none) and its "ScannModus".
    struct TScanField
    {
        QWidget *Field = nullptr;
        bool ScannModus = false;
    };
    using TScanFieldQuery = std::function<TScanField()>;
    using TFocusScanField = std::function<void()>;

    // Installed as an application event filter until destroyed.
    TFormMainInput(QWidget *AForm, QWidget *AViewContainer, QWidget *AErrorOverlay);
    ~TFormMainInput() override;

    // True when the key was taken.
    TKeyPreview OnKeyPreview;
    // Typed keys were dropped: their count, the reason.
    TKeysDropped OnKeysDropped;
    // The user typed a key or ended a click or tap.
    TUserInput OnUserInput;
    // Where scans go, and how that field is focused (with its text selected).
    TScanFieldQuery OnScanField;
    TFocusScanField OnFocusScanField;

    // A printable character other than Space, without Ctrl, Alt or Meta.
    static bool IsScanKey(const QKeyEvent *AEvent);
    // An enabled, writable line edit, spin box, editable combo box or text edit.
    static bool TakesText(const QWidget *AWidget);

    bool Busy() const { return FBusy; }
    void SetBusy(bool ABusy);
    bool ErrorShown() const { return FErrorShown; }
    void SetErrorShown(bool AShown);
    int HeldCount() const { return int(FHeld.size()); }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    struct THeld
    {
        std::unique_ptr<QEvent> Event;
        QPointer<QObject> Receiver;
        QPointer<QWidget> Focus; // had the focus when the key was typed
        bool FocusHadText = false; // that focus was a line edit with text
    };

    // The widget key events of the form go to first: its focused control, else the form.
    QWidget *FocusNow() const;
    bool IsKeyForForm(QObject *AWatched, QEvent *AEvent) const;
    bool IsPointerForViews(QObject *AWatched) const;
    bool KeyPreview(QEvent *AEvent);
    // A scanner's key moved to the scan field, or dropped where it reaches no input; true when
    // it was taken.
    bool ScanKey(QEvent *AEvent);
    void ReportNoInput();
    // Where a held key typed into AFocus goes now.
    QWidget *ReplayTarget(QWidget *AFocus) const;
    void ReleaseHeld();
    void DropHeld();
    // AKeys (the dropped text) is shown, never logged.
    void ReportDropped(int ACount, const QString &AReason, const QString &AKeys = QString());
    void ReportUserInput();

    QPointer<QWidget> FForm;
    QPointer<QWidget> FViewContainer;
    QPointer<QWidget> FErrorOverlay;
    bool FBusy = false;
    bool FErrorShown = false;
    bool FReleaseQueued = false;
    bool FReplaying = false;
    int FDroppedUnderError = 0;
    std::deque<THeld> FHeld;
    // A replayed key moved the focus from FReplayFrom to FReplayTo: the keys typed into
    // FReplayFrom follow it.
    QPointer<QWidget> FReplayFrom;
    QPointer<QWidget> FReplayTo;
    // The scan field a key is being moved to: it passes there without a second preview.
    QPointer<QWidget> FMovedTo;
    // Keys of a scan that reached no input, reported together.
    int FNoInputCount = 0;
    QString FNoInputKeys;
    QTimer *FNoInputTimer = nullptr;
};
