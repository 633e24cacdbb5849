/*
 * Reads back what a grid paints, as texts with their positions, and compares it with the values
 * its model holds. A widget is rendered onto a paint device whose engine records the text calls;
 * shownCells hands those texts to cells by position, and cutCells turns the differences into
 * readable lines. The checks on buttons and fixed bands paint nothing and work from cell
 * rectangles alone, sharing one walk over the rows in view. Cell and button rectangles are in the
 * coordinates of the grid's own viewport, also for cells shown by a fixed side.
 */
#include "VaqGridText.h"

#include "toolkit/grid/GridDelegate.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"

#include <QGuiApplication>
#include <QPaintEngine>
#include <QScreen>
#include <QTreeView>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <functional>

namespace {

// Keeps the texts drawn and draws nothing.
class TextEngine : public QPaintEngine
{
public:
    // Claims every feature so that QPainter passes text and transforms on as they are, instead of
    // emulating them with paths or pixmaps in which the characters would be lost.
    TextEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QList<vaqtest::PaintedText> texts;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &AState) override
    {
        // A transform is only announced when it changes, so it is kept for the text calls that
        // follow.
        if (AState.state() & QPaintEngine::DirtyTransform)
            m_transform = AState.transform();
    }
    void drawTextItem(const QPointF &APos, const QTextItem &AItem) override
    {
        // The position is the start of the baseline, so the top lies one ascent above it: a text
        // at (10, 20), 40 wide, with ascent 12 and descent 3, gives the rectangle (10, 8) of size
        // 40 x 15. Mapping it afterwards turns painter coordinates into those of the device.
        const QRectF rect(APos.x(), APos.y() - AItem.ascent(), AItem.width(), AItem.ascent() + AItem.descent());
        texts.append({AItem.text(), m_transform.mapRect(rect)});
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform m_transform;
};

// A surface of the widget's size with the screen's resolution, so that fonts are measured much as
// on screen, while the drawing goes to the recording engine.
class TextDevice : public QPaintDevice
{
public:
    explicit TextDevice(QSize ASize) : m_size(ASize) {}
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<vaqtest::PaintedText> texts() const { return m_engine.texts; }

protected:
    int metric(PaintDeviceMetric AMetric) const override
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        const int dpi = screen ? qRound(screen->logicalDotsPerInch()) : 96;
        switch (AMetric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // An inch is 25.4 mm, written as 254 / 10 to stay with integers: 960 pixels at 96 dpi
            // give 960 * 254 / 960 = 254 mm.
            return m_size.width() * 254 / (dpi * 10);
        case PdmHeightMM:
            return m_size.height() * 254 / (dpi * 10);
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(AMetric);
        }
    }

private:
    QSize m_size;
    // Mutable because QPaintDevice declares paintEngine() const, yet the engine it returns has to
    // collect texts.
    mutable TextEngine m_engine;
};

} // namespace

namespace vaqtest {

QList<PaintedText> paintedTexts(QWidget *AWidget)
{
    TextDevice device(AWidget->size());
    // The empty region stands for the whole widget, and DrawChildren without DrawWindowBackground
    // leaves the background out.
    AWidget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.texts();
}

QList<GridCellText> shownCells(GridView *AView, const QStringList &AFields)
{
    QList<GridCellText> cells;
    const GridModel *m = AView->gridModel();
    const QRect area = AView->viewport()->rect();
    // What the user sees: the grid's own texts in the part that scrolls, and the fixed bands'
    // sections where their sides show them (in the grid's viewport coordinates).
    const QRect scrolling = AView->scrollingRect();
    QList<PaintedText> texts;
    // The centre decides, so a text partly under a fixed side is kept while its middle is in the
    // scrolling part. Whether its cell counts as cut is settled later, from the cell's box.
    for (const PaintedText &t : paintedTexts(AView->viewport())) {
        if (scrolling.contains(t.rect.center().toPoint()))
            texts << t;
    }
    QList<QRect> sides;
    for (GridBandFixed which : {GridBandFixed::Left, GridBandFixed::Right}) {
        if (QTreeView *side = AView->fixedSide(which)) {
            // Both origins are taken in the view's coordinates, and their difference moves a point
            // of the side into the grid's viewport: with the side's viewport at x = 1 and the
            // grid's own at x = 81, the offset is -80.
            const QPoint offset = side->viewport()->mapTo(AView, QPoint()) - AView->viewport()->mapTo(AView, QPoint());
            for (PaintedText t : paintedTexts(side->viewport())) {
                t.rect.translate(offset);
                texts << t;
            }
            sides << side->viewport()->rect().translated(offset);
        }
    }
    // The part of the viewport where the cell's section shows.
    const auto shownIn = [&](const QRect &box) {
        // Fixed sides are asked first; a box whose centre is on none of them is measured against
        // the scrolling part, even when it is scrolled out of it.
        for (const QRect &side : std::as_const(sides)) {
            if (side.contains(box.center()))
                return side;
        }
        return scrolling;
    };
    const auto cellsOfRow = [&](const QModelIndex &row) {
        for (int section = 0; section < m->columnCount(); ++section) {
            const QModelIndex cell = row.siblingAtColumn(section);
            const auto *columns = m->columnsAt(cell);
            if (!columns)
                continue;
            // The view is asked for per cell, because a detail row can belong to another view than
            // the grid's main one, with its own formatting.
            const GridView *view = m->viewAt(cell);
            for (const GridColumn *column : *columns) {
                if (!AFields.contains(column->fieldName(), Qt::CaseInsensitive))
                    continue;
                GridCellText c;
                c.column = column;
                c.index = cell;
                c.box = AView->gridDelegate()->lineRect(AView->shownRect(cell), view, column);
                // The value is broken into lines the way the grid does it and joined with line
                // feeds, as the painted texts are below, so that the two strings can be compared
                // directly.
                c.value = GridDelegate::textLines(view->displayText(const_cast<GridColumn *>(column), m->value(cell, column)),
                                                  column->lineCount())
                              .join(u'\n');
                // A text belongs to the cell where it starts: at its right end when right-aligned.
                QList<PaintedText> inCell;
                for (const PaintedText &t : texts) {
                    const Qt::Alignment a = column->alignment();
                    // The half pixel moves the test point inside the text, so that one ending
                    // exactly on a cell border isn't also found in the neighbour. A right-aligned
                    // text from 100 to 140 is tested at 139.5, a left-aligned one at 100.5. A text
                    // too long for its cell still counts as that cell's.
                    const qreal x = a & Qt::AlignRight     ? t.rect.right() - 0.5
                                    : a & Qt::AlignHCenter ? t.rect.center().x()
                                                           : t.rect.left() + 0.5;
                    if (QRectF(c.box).contains(x, t.rect.center().y()))
                        inCell << t;
                }
                // Paint order need not be line order, so the lines are put in order by their top
                // edges before they are joined.
                std::sort(inCell.begin(), inCell.end(),
                          [](const PaintedText &l, const PaintedText &r) { return l.rect.top() < r.rect.top(); });
                QStringList lines;
                for (const PaintedText &t : std::as_const(inCell)) {
                    lines << t.text;
                    // QRect::right() is the last pixel inside, one less than the edge. A box from
                    // 100 with width 50 has right() 149, so texts may reach from 99 to 151, one
                    // pixel of tolerance on either side.
                    c.whole = c.whole && t.rect.left() >= c.box.left() - 1 && t.rect.right() <= c.box.right() + 2;
                }
                c.shown = lines.join(u'\n');
                const QRect part = shownIn(c.box);
                // Only the left and right edges are compared, so a box that reaches below the
                // viewport is not marked as clipped by this step.
                c.whole = c.whole && c.box.left() >= part.left() && c.box.right() <= part.right();
                cells << c;
            }
        }
    };
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex row = m->index(r, 0, parent);
            const GridModel::NodeKind kind = m->kind(row);
            // A row partly in view is enough. Rows of other kinds give no cells themselves but are
            // still searched for children.
            if ((kind == GridModel::NodeKind::Data || kind == GridModel::NodeKind::Detail)
                && AView->visualRect(row).intersects(area))
                cellsOfRow(row);
            // Done even when the row itself is out of view, since its children may reach into the
            // viewport.
            if (m->rowCount(row) > 0 && AView->isExpanded(row))
                walk(row);
        }
    };
    walk(QModelIndex());
    return cells;
}

QStringList cutCells(const QList<GridCellText> &ACells)
{
    QStringList cut;
    for (const GridCellText &c : ACells) {
        // Both tests are needed: a painted text can equal the value and still be cut off at the
        // cell's edge. The last three texts go in with a single arg() call, so that a cell text
        // such as "%5" is not taken for a placeholder.
        if (c.shown != c.value || !c.whole)
            cut << QStringLiteral("%1 row %2: shown \"%3\"%4, value \"%5\"")
                       .arg(c.column->fieldName())
                       .arg(c.index.row())
                       .arg(c.shown, c.whole ? QString() : QStringLiteral(" (clipped)"), c.value);
    }
    return cut;
}

} // namespace vaqtest

namespace {

// The data and detail rows the view shows in its viewport, top to bottom.
QList<QModelIndex> shownRows(GridView *AView)
{
    QList<QModelIndex> rows;
    const GridModel *m = AView->gridModel();
    const QRect area = AView->viewport()->rect();
    // Depth first, a row before its children, which gives the order on screen. It is a
    // std::function because the lambda has to call itself.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex row = m->index(r, 0, parent);
            const GridModel::NodeKind kind = m->kind(row);
            if ((kind == GridModel::NodeKind::Data || kind == GridModel::NodeKind::Detail)
                && AView->visualRect(row).intersects(area))
                rows << row;
            if (m->rowCount(row) > 0 && AView->isExpanded(row))
                walk(row);
        }
    };
    walk(QModelIndex());
    return rows;
}

// The part of the widget its parents up to the window leave in view, in its coordinates.
QRect seenRect(const QWidget *AWidget)
{
    QRect r = AWidget->rect();
    const QWidget *w = AWidget;
    QPoint at;
    for (; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
        at += w->pos();
        // The position sums up the way to each parent, whose rectangle is then moved into the
        // widget's coordinates. A widget 200 wide at x = 150 in a parent 300 wide sees that parent
        // from -150 to 149 and keeps 0 to 149 of itself.
        r = r.intersected(w->parentWidget()->rect().translated(-at));
    }
    return r;
}

} // namespace

namespace vaqtest {

QList<GridButtonShown> shownButtons(GridView *AView)
{
    QList<GridButtonShown> buttons;
    const GridModel *m = AView->gridModel();
    for (const QModelIndex &row : shownRows(AView)) {
        // The sections are counted for the row's own parent, since a detail level may have a
        // different number than the top level.
        for (int section = 0; section < m->columnCount(row.parent()); ++section) {
            const QModelIndex cell = row.siblingAtColumn(section);
            const auto *columns = m->columnsAt(cell);
            if (!columns)
                continue;
            for (const GridColumn *column : *columns) {
                if (column->properties() != GridProperties::ButtonEdit)
                    continue;
                const QRect line = AView->gridDelegate()->lineRect(AView->shownRect(cell), m->viewAt(cell), column);
                // The rectangle is not compared with the viewport, so a button scrolled out to the
                // side is listed too.
                buttons << GridButtonShown{column, cell, GridDelegate::buttonRect(line)};
            }
        }
    }
    return buttons;
}

QStringList fixedCellsOutOfView(GridView *AView)
{
    QStringList out;
    const GridModel *m = AView->gridModel();
    const QRect seen = seenRect(AView->viewport());
    for (const QModelIndex &row : shownRows(AView)) {
        for (int section = 0; section < m->columnCount(row.parent()); ++section) {
            const GridBand *band = AView->band(AView->sectionBand(section));
            if (!band || band->fixed() == GridBandFixed::None)
                continue;
            const QModelIndex cell = row.siblingAtColumn(section);
            const QRect r = AView->shownRect(cell);
            // Only the horizontal extent counts; a row cut at the top or bottom edge is not
            // reported for that.
            if (r.left() < seen.left() || r.right() > seen.right()) {
                const auto *columns = m->columnsAt(cell);
                // A section without columns is still reported, with an empty name in place of the
                // column's.
                out << QStringLiteral("%1 %2 row %3")
                           .arg(band->caption(), columns && !columns->empty() ? columns->front()->objectName() : QString())
                           .arg(row.row());
            }
        }
    }
    return out;
}

} // namespace vaqtest
