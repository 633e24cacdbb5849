#pragma once

#include "GridTypes.h"

#include <QTreeView>

#include <vector>

class GridView;

// The sections of a grid's bands fixed at one side, laid over that side of the grid while the
// other bands scroll sideways: a view of the same rows, selection and delegate that shows only
// those sections, scrolled and expanded as the grid is. The grid places and shows it.
class GridFixedView : public QTreeView
{
    Q_OBJECT
public:
    GridFixedView(GridView *grid, GridBandFixed side);

    GridBandFixed side() const { return m_side; }
    // Shows the sections marked, with the grid's widths; the others are hidden.
    void showSections(const std::vector<bool> &shown);
    bool showsSection(int section) const;
    // Rows expanded and scrolled as the grid has them.
    void followGrid();
    // The grid laid its rows out again (their height may have changed): this view lays out its
    // own before it next shows them, once however often the grid does; a hidden view lays them
    // out when it is shown again.
    void gridLaidOut();
    // Row layouts by the fixed sides of every grid of the process.
    static qint64 rowLayouts();

    void doItemsLayout() override;

protected:
    void wheelEvent(QWheelEvent *event) override;
    // Not seen, the view repaints nothing for a new current row or selection: the rectangles
    // would lay out all its rows.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void follow(const QModelIndex &index, bool expanded);
    void sectionResized(int section, int size);

    GridView *m_grid;
    GridBandFixed m_side;
    std::vector<bool> m_shown;
};
