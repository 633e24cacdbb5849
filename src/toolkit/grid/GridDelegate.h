#pragma once

#include <QStyledItemDelegate>

class GridColumn;
class GridView;

// Paints a record's section line by line (text, number, image and button columns) and turns
// a click on a row's button into the column's action.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(GridView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

    int lineHeight(const GridView *view) const;
    // Where a column's line of a cell lies.
    QRect lineRect(const QRect &cell, const GridView *view, const GridColumn *column) const;

private:
    GridView *m_view;
};
