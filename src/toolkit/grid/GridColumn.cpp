#include "GridColumn.h"

#include "GridView.h"

QVariant GridRow::value(const QString &fieldName) const
{
    return m_view ? m_view->sourceValue(m_sourceRow, fieldName) : QVariant();
}

GridColumn::GridColumn(GridView *view, const QString &name) : QObject(view), m_view(view)
{
    setObjectName(name);
}

void GridColumn::changed(bool structure)
{
    if (m_view)
        m_view->columnChanged(this, structure);
}

void GridColumn::setFieldName(const QString &fieldName)
{
    if (m_fieldName == fieldName)
        return;
    m_fieldName = fieldName;
    changed(true);
}

void GridColumn::setCaption(const QString &caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    changed(false);
}

QString GridColumn::displayCaption() const
{
    if (!m_caption.isEmpty() || m_fieldName.isEmpty() || !m_view)
        return m_caption;
    return m_view->fieldDisplayLabel(m_fieldName);
}

void GridColumn::setHeaderImageIndex(int index)
{
    m_headerImageIndex = index;
    changed(false);
}

void GridColumn::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    changed(true);
}

void GridColumn::setWidth(int width)
{
    if (m_width == width || width < 0)
        return;
    m_width = width;
    changed(false);
}

int GridColumn::index() const
{
    return m_view ? int(m_view->columns().indexOf(const_cast<GridColumn *>(this))) : -1;
}

void GridColumn::setIndex(int index)
{
    if (m_view)
        m_view->moveColumn(this, index);
}

void GridColumn::setBandIndex(int band)
{
    if (m_bandIndex == band)
        return;
    m_bandIndex = band;
    changed(true);
}

void GridColumn::setColIndex(int col)
{
    if (m_colIndex == col)
        return;
    m_colIndex = col;
    changed(true);
}

void GridColumn::setRowIndex(int row)
{
    if (m_rowIndex == row)
        return;
    m_rowIndex = std::max(0, row);
    changed(true);
}

void GridColumn::setLineCount(int lines)
{
    if (m_lineCount == lines)
        return;
    m_lineCount = std::max(1, lines);
    changed(true);
}

void GridColumn::setPosition(int band, int col, int row, int lines)
{
    m_bandIndex = band;
    m_colIndex = col;
    m_rowIndex = std::max(0, row);
    m_lineCount = std::max(1, lines);
    changed(true);
}

void GridColumn::setWholeText(bool on)
{
    if (m_wholeText == on)
        return;
    m_wholeText = on;
    changed(false);
}

void GridColumn::setSortOrder(GridSortOrder order)
{
    if (m_sortOrder == order)
        return;
    m_sortOrder = order;
    if (order == GridSortOrder::None)
        m_sortIndex = -1;
    else if (m_sortIndex < 0 && m_view)
        m_sortIndex = int(m_view->sortColumns().size()) - 1;
    changed(true);
}

void GridColumn::setSortIndex(int index)
{
    if (m_sortIndex == index)
        return;
    m_sortIndex = index;
    changed(true);
}

void GridColumn::setGroupIndex(int index)
{
    if (m_groupIndex == index)
        return;
    m_groupIndex = index;
    changed(true);
}

void GridColumn::setProperties(GridProperties properties)
{
    if (m_properties == properties)
        return;
    m_properties = properties;
    changed(false);
}

void GridColumn::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment & Qt::AlignHorizontal_Mask;
    changed(false);
}

void GridColumn::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    changed(false);
}

void GridColumn::setDecimalPlaces(int places)
{
    m_decimalPlaces = std::max(0, places);
    changed(false);
}

void GridColumn::setImageMap(const QHash<QString, int> &map)
{
    m_imageMap = map;
    changed(false);
}

void GridColumn::setAction(QAction *action)
{
    m_action = action;
    changed(false);
}

void GridColumn::setButtonsOnly(bool on)
{
    m_buttonsOnly = on;
    changed(false);
}

void GridColumn::setButtonEnabled(std::function<bool(const GridRow &)> enabled)
{
    m_buttonEnabled = std::move(enabled);
    changed(false);
}

void GridColumn::setButtonImage(std::function<int(const GridRow &)> image)
{
    m_buttonImage = std::move(image);
    changed(false);
}

bool GridColumn::buttonEnabled(const GridRow &row) const
{
    if (m_buttonEnabled)
        return m_buttonEnabled(row);
    return !m_action || m_action->isEnabled();
}

int GridColumn::buttonImage(const GridRow &row) const
{
    return m_buttonImage ? m_buttonImage(row) : -1;
}

void GridColumn::setContentStyle(const std::optional<GridStyle> &style)
{
    m_contentStyle = style;
    changed(false);
}

int GridColumn::sourceColumn() const
{
    return m_view && !m_fieldName.isEmpty() ? m_view->sourceColumnOf(m_fieldName) : -1;
}
