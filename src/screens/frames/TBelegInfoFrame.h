#pragma once

#include "screens/framework/TBaseFrame.h"

#include <QString>

class TvaqcxRichEdit;

// The three info texts of a document head side by side: reLinks on the left, reMitte in the
// middle, reRechts on the right, each a read-only plain-text pane with scroll bars.
//
// Visible are all three with AlwaysShowEdits, else only the panes whose text is not empty.
// The n visible panes share the frame's width (each Trunc(width / n); the middle one takes
// what the sides leave). With no pane visible the widths stay as they were and HasValues is
// false. The frame lays itself out again on every resize.
//
//     frame->setAlwaysShowEdits(false);
//     frame->InitWithCustomValues(info, info2, info3);
//     frame->setVisible(frame->HasValues());
class TBelegInfoFrame : public TBaseFrame
{
    Q_OBJECT

public:
    // AlwaysShowEdits false.
    explicit TBelegInfoFrame(QWidget *AOwner = nullptr);

    TvaqcxRichEdit *reLinks = nullptr;
    TvaqcxRichEdit *reMitte = nullptr;
    TvaqcxRichEdit *reRechts = nullptr;

    // Keeps the three texts, shows them in reLinks, reMitte and reRechts and lays the frame out.
    void InitWithCustomValues(const QString &ACustom1, const QString &ACustom2, const QString &Acustom3);
    // Lays the frame out (see the class comment).
    void FrameResize();

    // At least one pane is visible (after the last layout).
    bool HasValues() const { return FHasValues; }
    bool AlwaysShowEdits() const { return FAlwaysShowEdits; }
    // Takes effect with the next layout.
    void setAlwaysShowEdits(bool AValue) { FAlwaysShowEdits = AValue; }

protected:
    // The container's resizes and the frame's own (DoResize) lay the frame out.
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    QString FCustom1;
    QString FCustom2;
    QString FCustom3;
    bool FHasValues = false;
    bool FAlwaysShowEdits = false;
};
