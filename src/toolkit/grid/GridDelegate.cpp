/*
 * Draws a record's section as a stack of columns, each in the lines its row index and line count
 * give it, and hands clicks on button columns to the view. Painting and hit testing both take
 * their rectangles from lineRect, so a button answers where it is drawn. The model tells which
 * kind of row an index is, which columns the section holds and which view they belong to. Row
 * heights come from rowHeight, which allows for the font and for buttons.
 */
#include "GridDelegate.h"

#include "GridModel.h"
#include "GridView.h"

#include "toolkit/os/TvaqGuiFunctions.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

GridDelegate::GridDelegate(GridView *view) : QStyledItemDelegate(view), m_view(view) {}

QStringList GridDelegate::textLines(const QString &text, int lineCount)
{
    QString t = text;
    // The pair has to be replaced before the single carriage return, or one Windows line break
    // would turn into two and leave an empty line between.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    if (lineCount <= 1)
        return {t.replace(u'\n', u' ')};
    return t.split(u'\n');
}

QString GridDelegate::fittedText(const QString &text, int lineCount, const QFontMetrics &metrics,
                                 const QSize &box)
{
    static const QString mark(u'\u2026');
    QStringList lines = textLines(text, lineCount);
    // At least one line is kept, even in a box lower than a line, so lines.last() below has
    // something to refer to. A box 40 high with a line spacing of 15 holds 2 lines.
    const int fit = std::max(1, box.height() / std::max(1, metrics.lineSpacing()));
    const bool dropped = lines.size() > fit;
    if (dropped)
        lines = lines.mid(0, fit);
    for (QString &line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, box.width());
    // A last line that was elided for its width already ends with the mark and gets no second one.
    // Otherwise characters are taken off its end until text and mark fit the width together.
    if (dropped && !lines.last().endsWith(mark)) {
        QString &last = lines.last();
        while (!last.isEmpty() && metrics.horizontalAdvance(last + mark) > box.width())
            last.chop(1);
        last += mark;
    }
    return lines.join(u'\n');
}

int GridDelegate::lineHeight(const GridView *view) const
{
    QFont f = view->font();
    if (view->contentStyle() && view->contentStyle()->font)
        f = *view->contentStyle()->font;
    // The font of the view's content style goes before the widget's own font. The 10 pixels are
    // room above and below the text.
    return QFontMetrics(f).height() + 10;
}

QRect GridDelegate::lineRect(const QRect &cell, const GridView *view, const GridColumn *column) const
{
    const int lines = std::max(1, m_view->lineCount());
    // The division drops the remainder: a cell 50 high with 3 lines gives 16 per line and leaves 2
    // pixels unused at the bottom. A column at row 2 spanning 2 lines is cut to the one line that
    // is left, so its rectangle stays inside the cell.
    const int lh = cell.height() / lines;
    Q_UNUSED(view);
    const int first = std::min(column->rowIndex(), lines - 1);
    const int count = std::min(column->lineCount(), lines - first);
    return QRect(cell.left(), cell.top() + first * lh, cell.width(), count * lh);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    const GridModel *model = m_view->gridModel();
    const GridModel::NodeKind kind = model->kind(index);
    if (kind == GridModel::NodeKind::DetailHeader) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // With the text emptied, the style draws just the background, selection and focus; the
    // columns' contents are painted over that below.
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    if (kind != GridModel::NodeKind::Data && kind != GridModel::NodeKind::Detail)
        return; // a group row: the view writes its text across the row

    const auto *cols = model->columnsAt(index);
    if (!cols)
        return;
    const GridView *view = model->viewAt(index);
    // One row object serves the enabled and image callbacks of all button columns in this section.
    const GridRow row(view, model->sourceRow(index));
    painter->save();
    painter->setFont(opt.font);
    const bool selected = opt.state & QStyle::State_Selected;
    // Naming the Normal group keeps the text colour the same when the window is inactive or the
    // widget disabled.
    painter->setPen(opt.palette.color(QPalette::Normal,
                                      selected ? QPalette::HighlightedText : QPalette::Text));
    for (GridColumn *c : *cols) {
        const QRect r = lineRect(opt.rect, view, c);
        const QVariant value = model->value(index, c);
        switch (c->properties()) {
        case GridProperties::ImageComboBox: {
            const QString key = value.isValid() && !value.isNull() ? value.toString() : QString();
            // A value missing from the map yields -1, and the column's lines stay empty.
            const int image = c->imageMap().value(key, -1);
            if (image >= 0) {
                const QIcon icon = view->image(image);
                const int side = std::min(r.height() - 4, 32);
                icon.paint(painter, QRect(r.center().x() - side / 2, r.center().y() - side / 2, side, side));
            }
            break;
        }
        case GridProperties::ButtonEdit: {
            QStyleOptionButton button;
            button.rect = buttonRect(r);
            button.state = QStyle::State_Raised;
            if (c->buttonEnabled(row))
                button.state |= QStyle::State_Enabled;
            const int image = c->buttonImage(row);
            // A negative index from the column means it has no image for this row, so the action's
            // icon is used, or none without an action.
            button.icon = image >= 0 ? view->image(image)
                                     : (c->action() ? c->action()->icon() : QIcon());
            button.iconSize = QSize(std::min(r.height() - 8, 32), std::min(r.height() - 8, 32));
            if (!c->buttonsOnly())
                button.text = c->action() ? c->action()->text().remove(QLatin1Char('&')) : QString();
            style->drawControl(QStyle::CE_PushButton, &button, painter, opt.widget);
            break;
        }
        default: {
            const QRect textRect = r.adjusted(cTextMargin, 0, -cTextMargin, 0);
            const QString text = fittedText(view->displayText(c, value), c->lineCount(),
                                            painter->fontMetrics(), textRect.size());
            painter->drawText(textRect, int(c->alignment() | Qt::AlignVCenter), text);
            break;
        }
        }
    }
    painter->restore();
}

int GridDelegate::rowHeight() const
{
    const int lines = std::max(1, m_view->lineCount());
    int line = lineHeight(m_view);
    // The pattern view's buttons count as well, so one height suits the rows of both views.
    for (const GridView *v : {m_view, m_view->patternView()}) {
        if (!v)
            continue;
        for (const auto &section : v->sections()) {
            for (const GridColumn *c : section) {
                if (c->properties() != GridProperties::ButtonEdit)
                    continue;
                // The lines the button spans, as lineRect gives them.
                const int first = std::min(c->rowIndex(), lines - 1);
                const int count = std::max(1, std::min(c->lineCount(), lines - first));
                // The division rounds up, so the spanned lines together are never lower than the
                // button with its margins. If that sum were 45 over 2 lines, each line would get
                // 23, which makes 46.
                line = std::max(line, (cTouchHoehe + 2 * cButtonMargin + count - 1) / count);
            }
        }
    }
    return line * lines;
}

QSize GridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // One height for all sections of a row, whichever of them a view shows.
    const int sections = index.model() ? index.model()->columnCount(index.parent()) : 0;
    for (int c = 0; c < sections; ++c) {
        if (c != index.column())
            s.setHeight(std::max(s.height(), QStyledItemDelegate::sizeHint(option, index.siblingAtColumn(c)).height()));
    }
    // The base hints know nothing of stacked lines or buttons, so rowHeight sets the lower limit.
    s.setHeight(std::max(s.height(), rowHeight()));
    return s;
}

bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                               const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const GridModel *grid = m_view->gridModel();
    const auto *cols = grid->columnsAt(index);
    // Without columns or a source row there is no record a button could act on.
    if (!cols || grid->sourceRow(index) < 0)
        return false;
    const GridView *view = grid->viewAt(index);
    for (GridColumn *c : *cols) {
        if (c->properties() != GridProperties::ButtonEdit)
            continue;
        // The whole line area of the column takes the click, including the margin that buttonRect
        // leaves around the painted button.
        if (lineRect(option.rect, view, c).contains(mouse->position().toPoint())) {
            m_view->clickButton(index, c);
            return true;
        }
    }
    return false;
}
