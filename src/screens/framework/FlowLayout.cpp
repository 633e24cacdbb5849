#include "FlowLayout.h"

#include <QWidget>

FlowLayout::FlowLayout(QWidget *AParent, int AHorizontalSpacing, int AVerticalSpacing)
    : QLayout(AParent)
    , FHorizontalSpacing(AHorizontalSpacing)
    , FVerticalSpacing(AVerticalSpacing)
{
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

int FlowLayout::horizontalSpacing() const
{
    return spacingOf(QStyle::PM_LayoutHorizontalSpacing, FHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return spacingOf(QStyle::PM_LayoutVerticalSpacing, FVerticalSpacing);
}

int FlowLayout::spacingOf(QStyle::PixelMetric AMetric, int AOwn) const
{
    if (AOwn >= 0)
        return AOwn;
    QObject *parentObject = parent();
    if (!parentObject)
        return 0;
    if (parentObject->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(parentObject);
        return widget->style()->pixelMetric(AMetric, nullptr, widget);
    }
    return static_cast<QLayout *>(parentObject)->spacing();
}

void FlowLayout::addItem(QLayoutItem *AItem)
{
    FItems.append(AItem);
}

int FlowLayout::count() const
{
    return int(FItems.size());
}

QLayoutItem *FlowLayout::itemAt(int AIndex) const
{
    return AIndex >= 0 && AIndex < FItems.size() ? FItems.at(AIndex) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int AIndex)
{
    return AIndex >= 0 && AIndex < FItems.size() ? FItems.takeAt(AIndex) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

int FlowLayout::heightForWidth(int AWidth) const
{
    return doLayout(QRect(0, 0, AWidth, 0), true);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem *item : FItems)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

void FlowLayout::setGeometry(const QRect &ARect)
{
    QLayout::setGeometry(ARect);
    doLayout(ARect, false);
}

int FlowLayout::doLayout(const QRect &ARect, bool AMeasureOnly) const
{
    const QRect area = ARect.marginsRemoved(contentsMargins());
    const int hSpace = horizontalSpacing();
    const int vSpace = verticalSpacing();
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : FItems) {
        if (item->isEmpty())
            continue; // hidden: no place, no gap
        const QSize hint = item->sizeHint();
        // Wrap unless the item is the first of its row.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + vSpace;
            rowHeight = 0;
        }
        if (!AMeasureOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + hSpace;
        rowHeight = qMax(rowHeight, hint.height());
    }
    const QMargins margins = contentsMargins();
    return y + rowHeight - ARect.y() + margins.bottom();
}
