#include "TDimmerForm.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

TDimmerForm::TDimmerForm(QWidget *AOwner)
    : QWidget(AOwner)
    , FOwner(AOwner)
{
    setObjectName(QStringLiteral("DimmerForm"));
    hide();
    if (AOwner)
        AOwner->installEventFilter(this);
}

void TDimmerForm::Display(bool AShowDimmerForm, const TDisplayHandler &ADisplayHandler)
{
    if (AShowDimmerForm) {
        if (ADisplayHandler)
            ADisplayHandler(true);
        show();
        RaiseOverlays();
        DoResize();
    } else {
        close();
        if (ADisplayHandler)
            ADisplayHandler(false);
    }
}

void TDimmerForm::SetText(const QString &AText)
{
    if (FText == AText)
        return;
    FText = AText;
    update();
}

void TDimmerForm::DoResize()
{
    if (!isVisible() || !FOwner)
        return;
    if (FOwner->isWindow())
        setGeometry(0, FMarginTop, FOwner->width(), FOwner->height() - FMarginTop);
    else
        resize(FOwner->size());
}

void TDimmerForm::RaiseOverlays()
{
    raise();
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    QList<TDimmerForm *> above;
    for (QObject *child : parent->children()) {
        auto *overlay = qobject_cast<TDimmerForm *>(child);
        if (overlay && overlay != this && overlay->OverlayLevel() > OverlayLevel())
            above.append(overlay);
    }
    std::stable_sort(above.begin(), above.end(),
                     [](const TDimmerForm *a, const TDimmerForm *b) { return a->OverlayLevel() < b->OverlayLevel(); });
    for (TDimmerForm *overlay : above)
        overlay->raise();
}

bool TDimmerForm::event(QEvent *AEvent)
{
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        AEvent->accept();
        return true;
    default:
        return QWidget::event(AEvent);
    }
}

bool TDimmerForm::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FOwner && AEvent->type() == QEvent::Resize)
        DoResize();
    return QWidget::eventFilter(AWatched, AEvent);
}

void TDimmerForm::paintEvent(QPaintEvent *)
{
    QColor colour = palette().color(QPalette::Window);
    colour.setAlpha(FOpacity);
    QPainter painter(this);
    painter.fillRect(rect(), colour);
    if (FText.isEmpty())
        return;
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, FText);
}
