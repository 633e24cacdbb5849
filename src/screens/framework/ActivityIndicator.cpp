#include "ActivityIndicator.h"

#include <QPainter>
#include <QTimerEvent>

ActivityIndicator::ActivityIndicator(QWidget *AParent)
    : QWidget(AParent)
{
    setObjectName(QStringLiteral("ActivityIndicator"));
}

void ActivityIndicator::start()
{
    if (!FTimer.isActive())
        FTimer.start(IntervalMs, this);
}

void ActivityIndicator::stop()
{
    FTimer.stop();
    FCurrent = 0;
    update();
}

void ActivityIndicator::timerEvent(QTimerEvent *AEvent)
{
    if (AEvent->timerId() != FTimer.timerId()) {
        QWidget::timerEvent(AEvent);
        return;
    }
    FCurrent = (FCurrent + 1) % DotCount;
    update();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal step = qreal(width()) / DotCount;
    const qreal radius = qMin(step, qreal(height())) / 4;
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor dim = palette().color(QPalette::Mid);
    for (int dot = 0; dot < DotCount; ++dot) {
        painter.setBrush(isActive() && dot == FCurrent ? highlight : dim);
        painter.drawEllipse(QPointF(step * (dot + 0.5), height() / 2.0), radius, radius);
    }
}
