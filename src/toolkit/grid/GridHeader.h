#pragma once

#include <QHeaderView>

class GridColumn;
class GridView;

// Column header of a grid view: for banded views a band strip over the columns, and per
// section the captions of its columns, one line each.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(GridView *view, QWidget *parent = nullptr);

    int bandStripHeight() const;
    int lineHeight() const;
    // The column of a section under a header position; nullptr outside the column part.
    GridColumn *columnAt(int logical, int y) const;
    // The band under a header position, -1 outside the band strip.
    int bandAt(const QPoint &pos) const;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void sectionClickedAt(int logical);

    GridView *m_view;
    QPoint m_pressPos;
};
