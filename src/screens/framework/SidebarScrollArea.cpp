#include "SidebarScrollArea.h"

#include <QEvent>
#include <QScrollBar>
#include <QScroller>

SidebarScrollArea::SidebarScrollArea(QWidget *AGroup, QWidget *AParent) : QScrollArea(AParent)
{
    setObjectName(AGroup->objectName() + QStringLiteral("Scroll"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWidgetResizable(true);
    // A tap beside a button (or on a disabled one) must not take the focus from the field
    // being typed into.
    setFocusPolicy(Qt::NoFocus);
    verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    // Transparent: the sidebar's white shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(AGroup);
    AGroup->installEventFilter(this);
    setVisible(!AGroup->isHidden());
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
}

QSize SidebarScrollArea::sizeHint() const
{
    if (!widget())
        return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return widget()->sizeHint() + QSize(frame, frame);
}

bool SidebarScrollArea::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == widget()) {
        if (AEvent->type() == QEvent::ShowToParent)
            show();
        else if (AEvent->type() == QEvent::HideToParent)
            hide();
    }
    return QScrollArea::eventFilter(AWatched, AEvent);
}
