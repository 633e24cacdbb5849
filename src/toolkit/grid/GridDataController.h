#pragma once

#include <QString>

class GridColumn;
class GridView;

// Creates a view's columns from the fields of its table, the way the grid does when a view
// is completed from its data set.
class GridDataController
{
public:
    explicit GridDataController(GridView *view) : m_view(view) {}

    // One column per field, in field order; with missingItemsOnly only for fields that no
    // column is bound to yet. Afterwards a view without a visible column shows its first
    // column, or its second when the first is bound to "vaqGuid".
    void createAllItems(bool missingItemsOnly);
    // A hidden column bound to the field, captioned with its display label; nullptr for a
    // field whose label begins with "{x}".
    GridColumn *createItemByField(const QString &fieldName);

private:
    GridView *m_view;
};
