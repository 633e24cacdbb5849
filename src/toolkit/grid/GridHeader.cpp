/*
 * Draws and hit tests a header whose sections can each hold several columns stacked in lines, with
 * a strip of band captions on top in banded views. bandStripHeight is the offset shared by size,
 * painting and hit testing, so these must change together. The base class paints the sections
 * through paintSection, then paintEvent adds the strip. A click sorts by the column under the
 * position that mousePressEvent stored.
 */
#include "GridHeader.h"

#include "GridView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>

// A fixed side passes itself as parent, while m_view remains the grid that owns the columns and
// bands.
GridHeader::GridHeader(GridView *view, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent ? parent : view), m_view(view)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    // The built-in indicator knows only whole sections; paintSection sets an arrow for each column
    // instead.
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QHeaderView::sectionClicked, this, &GridHeader::sectionClickedAt);
}

int GridHeader::lineHeight() const
{
    return fontMetrics().height() + 8;
}

int GridHeader::bandStripHeight() const
{
    if (m_view->kind() != GridViewKind::Banded || !m_view->bandHeaderVisible())
        return 0;
    return lineHeight();
}

QSize GridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // With a font height of 16 a line is 24 high, so two column lines under a band strip make 72.
    const int columnPart = m_view->columnHeaderVisible() ? m_view->lineCount() * lineHeight() : 0;
    s.setHeight(bandStripHeight() + columnPart);
    return s;
}

GridColumn *GridHeader::columnAt(int logical, int y) const
{
    const auto &sections = m_view->sections();
    if (logical < 0 || logical >= int(sections.size()))
        return nullptr;
    const int line = (y - bandStripHeight()) / std::max(1, lineHeight());
    if (y < bandStripHeight())
        return nullptr;
    for (GridColumn *c : sections[size_t(logical)]) {
        if (line >= c->rowIndex() && line < c->rowIndex() + c->lineCount())
            return c;
    }
    // A line that no column covers falls back to the section's first column.
    return sections[size_t(logical)].empty() ? nullptr : sections[size_t(logical)].front();
}

int GridHeader::bandAt(const QPoint &pos) const
{
    // Without a strip its height is 0, so no position inside the header belongs to a band.
    if (pos.y() >= bandStripHeight())
        return -1;
    return m_view->sectionBand(logicalIndexAt(pos.x()));
}

void GridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const auto &sections = m_view->sections();
    if (logicalIndex < 0 || logicalIndex >= int(sections.size()))
        return;
    const int top = rect.top() + bandStripHeight();
    const int lh = lineHeight();
    const int lines = m_view->lineCount();
    if (!m_view->columnHeaderVisible())
        return;
    // Lines no column covers are painted empty.
    std::vector<bool> covered(size_t(lines), false);
    auto paintPart = [&](const QRect &r, GridColumn *c) {
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = logicalIndex;
        opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (c) {
            opt.text = c->displayCaption();
            if (c->headerImageIndex() >= 0)
                opt.icon = m_view->image(c->headerImageIndex());
            if (c->sortOrder() == GridSortOrder::Ascending)
                opt.sortIndicator = QStyleOptionHeader::SortUp;
            else if (c->sortOrder() == GridSortOrder::Descending)
                opt.sortIndicator = QStyleOptionHeader::SortDown;
        }
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    };
    for (GridColumn *c : sections[size_t(logicalIndex)]) {
        // Clamped in the same way as the delegate's lineRect, so captions stand in the same lines
        // as their cells, and the covered flags stay within bounds.
        const int first = std::min(c->rowIndex(), lines - 1);
        const int count = std::min(c->lineCount(), lines - first);
        for (int l = first; l < first + count; ++l)
            covered[size_t(l)] = true;
        paintPart(QRect(rect.left(), top + first * lh, rect.width(), count * lh), c);
    }
    for (int l = 0; l < lines; ++l) {
        if (!covered[size_t(l)])
            paintPart(QRect(rect.left(), top + l * lh, rect.width(), lh), nullptr);
    }
}

void GridHeader::paintEvent(QPaintEvent *event)
{
    QHeaderView::paintEvent(event);
    const int strip = bandStripHeight();
    if (strip == 0)
        return;
    QPainter painter(viewport());
    // One caption over each band's run of visible sections.
    const int n = count();
    int v = 0;
    // Sections are taken in visual order, and v jumps to the end of each run. A band whose
    // sections are split by another band therefore gets a caption over each part.
    while (v < n) {
        const int logical = logicalIndex(v);
        const int band = m_view->sectionBand(logical);
        int left = sectionViewportPosition(logical);
        int right = left + sectionSize(logical);
        int w = v + 1;
        while (w < n && m_view->sectionBand(logicalIndex(w)) == band) {
            const int l = logicalIndex(w);
            if (!isSectionHidden(l))
                right = sectionViewportPosition(l) + sectionSize(l);
            ++w;
        }
        // When the run starts with a hidden section, the left edge comes from the first one shown.
        // If none is shown, left equals right and no caption is drawn.
        if (isSectionHidden(logical)) {
            left = right;
            for (int k = v; k < w; ++k) {
                if (!isSectionHidden(logicalIndex(k))) {
                    left = sectionViewportPosition(logicalIndex(k));
                    break;
                }
            }
        }
        // The main header's captions stay in the part its fixed sides leave free.
        if (this == m_view->gridHeader()) {
            const QRect free = m_view->scrollingRect();
            left = std::max(left, free.left());
            // QRect::right is the last pixel inside, so 1 is added to match the exclusive right
            // edge used here.
            right = std::min(right, free.right() + 1);
        }
        if (right > left && band >= 0) {
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = QRect(left, 0, right - left, strip);
            opt.text = m_view->band(band) ? m_view->band(band)->caption() : QString();
            opt.textAlignment = Qt::AlignCenter;
            style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
        }
        v = w;
    }
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // sectionClicked reports only the section; the stored height is needed to tell which of its
    // stacked columns was meant.
    m_pressPos = event->position().toPoint();
    QHeaderView::mousePressEvent(event);
}

void GridHeader::sectionClickedAt(int logical)
{
    // A press in the band strip finds no column and so sorts nothing.
    GridColumn *c = columnAt(logical, m_pressPos.y());
    if (c)
        m_view->sortByColumn(c, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
}
