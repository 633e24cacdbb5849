#pragma once

#include "TableStorage.h"
#include "TableTypes.h"

#include <vector>

// The sort order of a table's view: keys over storage columns, NULL first, texts in German
// order (see TextCollation), ties in the given order of the rows.
class TableRowOrder
{
public:
    struct Key
    {
        int column;
        FieldType type;
        bool caseInsensitive;
        bool descending;
    };

    void setKeys(std::vector<Key> keys) { m_keys = std::move(keys); }
    bool isEmpty() const { return m_keys.empty(); }

    // Sorts the rows, keeping the order of rows whose keys are equal.
    void sort(std::vector<TableRow *> &rows) const;
    // True when row a sorts before row b; equal keys give false.
    bool less(const TableRow *a, const TableRow *b) const;

private:
    std::vector<Key> m_keys;
};
