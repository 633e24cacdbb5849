/*
 * Shows some of the grid's sections in a second tree view that shares the grid's model, selection
 * model and delegate. Signal connections carry expansion and scrolling both ways and section
 * widths from the grid to here, while showSections and followGrid copy the whole state at once.
 * The grid's m_expandingAll flag suspends the row-by-row following in both directions. A hidden
 * view skips that following, so it needs followGrid to catch up on expanded rows.
 */
#include "GridFixedView.h"

#include "GridDelegate.h"
#include "GridHeader.h"
#include "GridModel.h"
#include "GridView.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QScroller>
#include <QWheelEvent>

#include <functional>

namespace {
qint64 g_rowLayouts = 0;
} // namespace

GridFixedView::GridFixedView(GridView *grid, GridBandFixed side)
    : QTreeView(grid), m_grid(grid), m_side(side)
{
    setObjectName(grid->objectName() + (side == GridBandFixed::Left ? QStringLiteral("_FixedLeft")
                                                                    : QStringLiteral("_FixedRight")));
    auto *header = new GridHeader(grid, this);
    setHeader(header);
    setModel(grid->model());
    // This has to come after setModel, which gives the view a fresh selection model of its own.
    setSelectionModel(grid->selectionModel());
    setItemDelegate(grid->itemDelegate());
    header->setSectionsMovable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click is translated through global coordinates into those of the grid's own header, so
    // showHeaderMenu gets the same kind of position from either header.
    connect(header, &QWidget::customContextMenuRequested, grid, [grid, header](const QPoint &pos) {
        grid->showHeaderMenu(grid->gridHeader()->mapFromGlobal(header->mapToGlobal(pos)));
    });

    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformRowHeights(grid->uniformRowHeights());
    setSelectionBehavior(grid->selectionBehavior());
    setSelectionMode(grid->selectionMode());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setExpandsOnDoubleClick(false);
    // Keys and the focus stay with the grid: a tap here gives the grid the focus as a tap on
    // its own rows does, and Tab never stops here.
    setFocusPolicy(Qt::NoFocus);
    if (QScroller::hasScroller(grid->viewport()))
        QScroller::grabGesture(viewport(), QScroller::TouchGesture);

    // Clicks on these rows are clicks on the grid's rows.
    connect(this, &QAbstractItemView::clicked, grid, &QAbstractItemView::clicked);
    connect(this, &QAbstractItemView::doubleClicked, grid, &QAbstractItemView::doubleClicked);
    connect(this, &QAbstractItemView::pressed, grid, &QAbstractItemView::pressed);
    connect(this, &QAbstractItemView::activated, grid, &QAbstractItemView::activated);

    // Rows expanded, collapsed and scrolled on either side follow on the other. A hidden side
    // follows when it is shown again; all rows at once are done on each side by itself.
    connect(grid, &QTreeView::expanded, this, [this](const QModelIndex &index) { follow(index, true); });
    connect(grid, &QTreeView::collapsed, this, [this](const QModelIndex &index) { follow(index, false); });
    // The two directions do not chase each other endlessly: setting a row to the state it already
    // has emits nothing further.
    connect(this, &QTreeView::expanded, grid, [this](const QModelIndex &index) {
        if (!m_grid->m_expandingAll)
            m_grid->setExpanded(index, true);
    });
    connect(this, &QTreeView::collapsed, grid, [this](const QModelIndex &index) {
        if (!m_grid->m_expandingAll)
            m_grid->setExpanded(index, false);
    });
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { verticalScrollBar()->setValue(value); });
    // A value set before the rows are laid out is clamped to the old range. Once the range
    // changes, the grid's value is applied again.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value()); });
    // A value clamped while this view lays out its rows again is not the user's scroll.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, grid, [this](int value) {
        // Differing maxima mean that one side is still being laid out. If the grid stands at 480
        // of 500 and this view is clamped to a maximum of 300, the grid keeps its 480 instead of
        // jumping to 300.
        if (verticalScrollBar()->maximum() == m_grid->verticalScrollBar()->maximum())
            m_grid->verticalScrollBar()->setValue(value);
    });
    connect(grid->gridHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { sectionResized(section, size); });
}

void GridFixedView::showSections(const std::vector<bool> &shown)
{
    m_shown = shown;
    QHeaderView *h = header();
    const QHeaderView *gridHeader = m_grid->gridHeader();
    const int n = h->count();
    for (int i = 0; i < n; ++i) {
        const bool show = showsSection(i);
        if (h->isSectionHidden(i) == show)
            h->setSectionHidden(i, !show);
        // A hidden section reports size 0, so the widths are compared only after the section has
        // been unhidden above.
        if (show && h->sectionSize(i) != gridHeader->sectionSize(i))
            h->resizeSection(i, gridHeader->sectionSize(i));
        if (h->visualIndex(i) != gridHeader->visualIndex(i))
            h->moveSection(h->visualIndex(i), gridHeader->visualIndex(i));
    }
    setRootIsDecorated(m_grid->rootIsDecorated());
    setIndentation(m_grid->indentation());
    setVerticalScrollMode(m_grid->verticalScrollMode());
    setHeaderHidden(m_grid->isHeaderHidden());
}

bool GridFixedView::showsSection(int section) const
{
    // Sections beyond the stored marks count as not shown, which covers all of them until
    // showSections is first called.
    return section >= 0 && section < int(m_shown.size()) && m_shown[size_t(section)];
}

void GridFixedView::sectionResized(int section, int size)
{
    // Widths of sections not shown here are ignored; showSections takes over the current width
    // when it shows them.
    if (showsSection(section) && section < header()->count())
        header()->resizeSection(section, size);
}

void GridFixedView::follow(const QModelIndex &index, bool expanded)
{
    if (!isHidden() && !m_grid->m_expandingAll)
        setExpanded(index, expanded);
}

void GridFixedView::followGrid()
{
    // Laid out once afterwards, not row by row as rows expand.
    scheduleDelayedItemsLayout();
    const QAbstractItemModel *m = model();
    // The walk also goes below collapsed rows, so inner rows already have the right state when
    // their parent is opened later. Rows that agree are left alone, which saves needless signals.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int rows = m->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            // The tree keeps the expanded state on the index in column 0, so that column is the
            // one asked and set.
            const QModelIndex row = m->index(r, 0, parent);
            const bool open = m_grid->isExpanded(row);
            if (isExpanded(row) != open)
                setExpanded(row, open);
            if (m->hasChildren(row))
                walk(row);
        }
    };
    walk(QModelIndex());
    verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
}

void GridFixedView::gridLaidOut()
{
    if (!isHidden())
        scheduleDelayedItemsLayout();
}

qint64 GridFixedView::rowLayouts()
{
    return g_rowLayouts;
}

void GridFixedView::doItemsLayout()
{
    ++g_rowLayouts;
    QTreeView::doItemsLayout();
}

void GridFixedView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // isVisible is also false while a parent widget is hidden. Skipping the base call loses no
    // state, since the current row is kept in the shared selection model.
    if (isVisible())
        QTreeView::currentChanged(current, previous);
}

void GridFixedView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (isVisible())
        QTreeView::selectionChanged(selected, deselected);
}

// The base class is not called, so the wheel moves this view only through the grid's scroll bar.
void GridFixedView::wheelEvent(QWheelEvent *event)
{
    // The grid scrolls; this view follows it.
    QCoreApplication::sendEvent(m_grid->viewport(), event);
}
