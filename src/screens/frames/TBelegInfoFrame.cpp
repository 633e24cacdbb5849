/*
 * Shows up to three plain texts in panes placed next to each other by hand. InitWithCustomValues
 * fills the panes and calls FrameResize, which decides from their text which are visible, places
 * them and records whether there are any. Resizes of the frame and of its container run the same
 * layout again.
 */
#include "TBelegInfoFrame.h"

#include "toolkit/edit/TvaqcxRichEdit.h"

#include <QEvent>
#include <QResizeEvent>

#include <array>

namespace {

TvaqcxRichEdit *infoEdit(const char *AName, QWidget *AParent)
{
    auto *edit = new TvaqcxRichEdit(AParent);
    edit->setObjectName(QString::fromLatin1(AName));
    edit->setReadOnly(true);
    edit->setAcceptRichText(false);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    return edit;
}

} // namespace

TBelegInfoFrame::TBelegInfoFrame(QWidget *AOwner)
    : TBaseFrame(AOwner)
{
    setObjectName(QStringLiteral("BelegInfoFrame"));
    // The panes are placed by FrameResize, not by a layout.
    reLinks = infoEdit("reLinks", pBaseFrameContainer);
    reMitte = infoEdit("reMitte", pBaseFrameContainer);
    reRechts = infoEdit("reRechts", pBaseFrameContainer);
    // The panes must exist before the filter is installed, because a resize of the container leads
    // to FrameResize, which uses all three.
    pBaseFrameContainer->installEventFilter(this);
    FAlwaysShowEdits = false;
}

void TBelegInfoFrame::InitWithCustomValues(const QString &ACustom1, const QString &ACustom2, const QString &Acustom3)
{
    FCustom1 = ACustom1;
    FCustom2 = ACustom2;
    FCustom3 = Acustom3;
    reLinks->setPlainText(FCustom1);
    reMitte->setPlainText(FCustom2);
    reRechts->setPlainText(FCustom3);
    FrameResize();
}

void TBelegInfoFrame::FrameResize()
{
    const std::array<TvaqcxRichEdit *, 3> edits{reLinks, reMitte, reRechts};
    std::array<bool, 3> shown{};
    int visible = 0;
    for (size_t i = 0; i < edits.size(); ++i) {
        shown[i] = FAlwaysShowEdits || !edits[i]->toPlainText().isEmpty();
        edits[i]->setVisible(shown[i]);
        visible += shown[i] ? 1 : 0;
    }
    // Also keeps the division below from dividing by zero.
    if (visible > 0) {
        const QRect area = pBaseFrameContainer->rect();
        // Three panes in a width of 1000 get 333 each at the sides, the right one starting at 667,
        // and the middle takes the remaining 334. A middle pane alone gets the full 1000.
        const int width = area.width() / visible;
        const int left = shown[0] ? width : 0;
        const int right = shown[2] ? width : 0;
        reLinks->setGeometry(area.left(), area.top(), width, area.height());
        reRechts->setGeometry(area.left() + area.width() - width, area.top(), width, area.height());
        // The middle pane fills what the side panes leave.
        reMitte->setGeometry(area.left() + left, area.top(), shown[1] ? area.width() - left - right : width,
                             area.height());
    }
    FHasValues = visible > 0;
}

bool TBelegInfoFrame::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == pBaseFrameContainer && AEvent->type() == QEvent::Resize)
        FrameResize();
    // The resize is only observed; the event still goes on to the container.
    return TBaseFrame::eventFilter(AWatched, AEvent);
}

void TBelegInfoFrame::resizeEvent(QResizeEvent *AEvent)
{
    TBaseFrame::resizeEvent(AEvent);
    FrameResize();
}
