#pragma once

#include "TableTypes.h"

#include <QStringList>
#include <QVariantList>

#include <memory>

// One pending change of a row since the last checkpoint, with all data fields in
// field order (calculated fields are not part of it).
struct TableChange
{
    ChangeKind kind = ChangeKind::Unmodified;
    std::shared_ptr<const QStringList> names;
    QVariantList values;    // current values (a deleted row: its values when deleted)
    QVariantList originals; // values at the checkpoint; all NULL for an inserted row

    int fieldCount() const { return int(values.size()); }
    QString fieldName(int index) const { return names ? names->value(index) : QString(); }
    int indexOf(const QString &name) const; // case-insensitive; -1 when unknown
    QVariant value(const QString &name) const;
    QVariant originalValue(const QString &name) const;
};

// Receives the pending changes of a table, one call per changed row, in table order
// (see Table::resolve).
class TableDeltaHandler
{
public:
    virtual ~TableDeltaHandler() = default;
    virtual void insertRecord(const TableChange &change) = 0;
    virtual void modifyRecord(const TableChange &change) = 0;
    virtual void deleteRecord(const TableChange &change) = 0;
};
