#pragma once

#include "TableTypes.h"

#include <QList>
#include <QPointer>
#include <QRecursiveMutex>
#include <QVariant>

#include <memory>
#include <vector>

class Table;

// One row of a storage. Rows never move in memory, so views hold plain pointers.
struct TableRow
{
    std::vector<QVariant> values;
    std::vector<QVariant> original; // values at the last checkpoint (modified and deleted rows)
    quint64 serial = 0;
    quint64 txMark = 0;       // transaction level that holds the row's before-image
    ChangeKind change = ChangeKind::Unmodified;
    bool alive = true;        // false: deleted; kept while the change log needs it
    bool dropped = false;     // gone for good; removed at the next compaction
};

// The rows, structure, change log and transactions of one table and of every
// table attached to it. Tables reach it through shared ownership.
class TableStorage
{
public:
    TableStorage();
    ~TableStorage();
    TableStorage(const TableStorage &) = delete;
    TableStorage &operator=(const TableStorage &) = delete;

    // The table in slot index of the attached-table list (slot 0 is the table that owns
    // the storage); nullptr for an emptied slot. Throws std::out_of_range at or beyond
    // attachCount(). Reads the list under the storage's lock unless the storage is standalone.
    Table *vaqAttachTable(int index) const;
    // Length of the attached-table list, emptied slots included.
    int attachCount() const;
    bool isStandalone() const;
    QRecursiveMutex &lock() const { return m_lock; }

private:
    friend class Table;
    friend class TableField;

    struct BeforeImage
    {
        TableRow *row = nullptr;
        bool existed = true;
        std::vector<QVariant> values;
        std::vector<QVariant> original;
        ChangeKind change = ChangeKind::Unmodified;
        bool alive = true;
        bool dropped = false;
    };
    struct TransactionLevel
    {
        quint64 serial = 0;
        std::vector<BeforeImage> images;
    };

    int attach(Table *table);
    void detach(Table *table);
    QList<Table *> liveTables() const;

    TableRow *newRow(std::vector<QVariant> values);
    void clearRows();
    void compact();
    void touch(TableRow *row);   // before a row changes: keep its before-image
    void created(TableRow *row); // after a row was created
    void endTransactions();

    void changed(bool structural);

    QList<FieldDef> m_columns;
    bool m_hasStructure = false;
    std::vector<std::unique_ptr<TableRow>> m_rows; // physical order, dead rows included
    qint64 m_liveCount = 0;
    qint64 m_droppedCount = 0;
    quint64 m_nextSerial = 1;
    quint64 m_structGen = 1;
    quint64 m_valueGen = 1;
    bool m_changeLog = false;
    std::vector<TransactionLevel> m_levels;
    quint64 m_nextTxSerial = 1;

    QList<QPointer<Table>> m_attached;
    mutable QRecursiveMutex m_lock;
};
