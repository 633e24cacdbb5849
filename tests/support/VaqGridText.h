#pragma once

#include <QList>
#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QStringList>

class GridColumn;
class GridView;
class QWidget;

namespace vaqtest {

// A text a widget painted: its characters and where they lie, in the widget's coordinates.
struct PaintedText
{
    QString text;
    QRectF rect;
};

// The texts the widget and its children paint, read from the paint calls (not from pixels).
QList<PaintedText> paintedTexts(QWidget *AWidget);

// One text cell of a grid as the user sees it: what its column's line of the row shows and
// what the row's value reads as, formatted by the grid.
struct GridCellText
{
    const GridColumn *column = nullptr;
    QModelIndex index;
    // The column's line of the cell, in the viewport; a fixed band's cell where its side shows it.
    QRect box;
    QString shown; // the texts painted there
    QString value;
    // The box lies across the part of the viewport that shows its section (a fixed side, or
    // the part between them) and every text painted there inside the box: nothing clipped,
    // nothing scrolled out to the side or under a fixed side.
    bool whole = true;
};

// The cells of the columns bound to AFields in every data and detail row the view shows in its
// viewport, top to bottom; detail rows take the pattern view's columns.
QList<GridCellText> shownCells(GridView *AView, const QStringList &AFields);

// "field row: shown [value]" for every cell that does not show its value whole; empty when all do.
QStringList cutCells(const QList<GridCellText> &ACells);

} // namespace vaqtest

namespace vaqtest {

// A row's button as the user sees it, in the grid's viewport coordinates.
struct GridButtonShown
{
    const GridColumn *column = nullptr;
    QModelIndex index;
    QRect rect;
};

// The buttons of every data and detail row the view shows in its viewport.
QList<GridButtonShown> shownButtons(GridView *AView);

// "band column row N" for every cell of a fixed band's section, in the rows the view shows, that
// does not lie wholly across the part of the window where the view is seen; empty when all do.
QStringList fixedCellsOutOfView(GridView *AView);

} // namespace vaqtest
