#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QStringList>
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

    // Space left and right of a cell's text.
    static constexpr int cTextMargin = 4;
    // Space around a button in its line of the cell.
    static constexpr int cButtonMargin = 2;
    static QRect buttonRect(const QRect &line)
    {
        return line.adjusted(cButtonMargin, cButtonMargin, -cButtonMargin, -cButtonMargin);
    }
    // The lines of a text cell: a cell of one line shows line breaks as blanks.
    static QStringList textLines(const QString &text, int lineCount);
    // What a text cell of the box shows: every line that is too wide cut and ended with "…", and
    // when not all lines fit, the last one shown ended with "…". A number is never cut unmarked.
    static QString fittedText(const QString &text, int lineCount, const QFontMetrics &metrics,
                              const QSize &box);

    int lineHeight(const GridView *view) const;
    // The least height of the view's rows: their lines, and a finger's height for every button.
    int rowHeight() const;
    // Where a column's line of a cell lies.
    QRect lineRect(const QRect &cell, const GridView *view, const GridColumn *column) const;

private:
    GridView *m_view;
};
