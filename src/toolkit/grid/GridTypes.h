#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class GridView;

enum class GridViewKind {
    Table,  // one header line, one line per record
    Banded, // bands over their columns, records of several lines
};

enum class GridSortOrder { None, Ascending, Descending };

// What a column's cells are edited and shown with.
enum class GridProperties {
    None,          // text as the value gives it
    Default,       // the field type's default properties (numbers right-aligned)
    Currency,      // number with display format and decimal places
    ImageComboBox, // value mapped to an image of the view's image list
    ButtonEdit,    // a button in every row
};

enum class GridBandFixed { None, Left, Right };

enum class GridEditButtons { Never, Focused, Always };

// Options the screens switch by user level; a switched-off option blocks the user, never code.
struct GridCustomization
{
    bool columnMoving = true;
    bool columnHorzSizing = true;
    bool columnFiltering = true;
    bool columnGrouping = true;
    bool columnSorting = true;
    bool bandMoving = true;
    bool bandSizing = true;
    bool bandHiding = true;
    bool columnVertSizing = true;
};

// Colours and font of cells; an unset part keeps the view's palette and font.
struct GridStyle
{
    QString name;
    std::optional<QColor> background;
    std::optional<QColor> textColor;
    std::optional<QFont> font;
};

// One record of a view's data, read without moving the table's cursor.
class GridRow
{
public:
    GridRow(const GridView *view, int sourceRow) : m_view(view), m_sourceRow(sourceRow) {}
    const GridView *view() const { return m_view; }
    int sourceRow() const { return m_sourceRow; } // row of the view's table (0-based, visible rows)
    QVariant value(const QString &fieldName) const;

private:
    const GridView *m_view;
    int m_sourceRow;
};
