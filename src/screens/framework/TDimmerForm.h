#pragma once

// Translucent overlays that the main form lays over its view container: the dimmer while
// work is in progress and, derived from it, the error overlay.
//
// An overlay is a child widget of its owner, outside the owner's layout, kept to the
// owner's size. It takes every mouse, wheel and touch input on its area (a touch falls back
// to mouse events, which it swallows), so nothing under it can be clicked or tapped; its own
// buttons still work. Overlays of a higher level stay above lower ones whichever shows last.

#include <QPointer>
#include <QWidget>

#include <functional>

class TDimmerForm : public QWidget
{
    Q_OBJECT

public:
    // Called with true before the overlay shows and with false after it was closed.
    using TDisplayHandler = std::function<void(bool AShowing)>;

    // Parented into AOwner, hidden.
    explicit TDimmerForm(QWidget *AOwner);

    // Only used when the owner is a top-level window: the overlay leaves this many pixels
    // free at its top.
    int MarginTop() const { return FMarginTop; }
    void setMarginTop(int AValue) { FMarginTop = AValue; }
    // Of 255: 180 for the dimmer.
    int Opacity() const { return FOpacity; }

    // Showing: ADisplayHandler(true), show above the owner's content, fit (DoResize).
    // Hiding: close, then ADisplayHandler(false). Both run also when nothing changes.
    virtual void Display(bool AShowDimmerForm, const TDisplayHandler &ADisplayHandler = {});
    // Fits the overlay to its owner; only while visible (also run on every resize of the owner).
    void DoResize();
    // A text shown in the middle of the overlay, line by line ("" shows none).
    QString Text() const { return FText; }
    void SetText(const QString &AText);

protected:
    // Overlays of a higher level stay on top.
    virtual int OverlayLevel() const { return 0; }
    void setOpacity(int AValue) { FOpacity = AValue; }

    bool event(QEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    void RaiseOverlays();

    QPointer<QWidget> FOwner;
    int FMarginTop = 0;
    int FOpacity = 180;
    QString FText;
};
