#include "TableStorage.h"

#include "Table.h"

#include <QMutexLocker>

#include <algorithm>
#include <stdexcept>

TableStorage::TableStorage() = default;
TableStorage::~TableStorage() = default;

Table *TableStorage::vaqAttachTable(int index) const
{
    std::unique_ptr<QMutexLocker<QRecursiveMutex>> locker;
    if (!isStandalone())
        locker = std::make_unique<QMutexLocker<QRecursiveMutex>>(&m_lock);
    if (index < 0 || index >= m_attached.size())
        throw std::out_of_range("vaqAttachTable: index " + std::to_string(index)
                                + " out of range (" + std::to_string(m_attached.size()) + ")");
    return m_attached.at(index).data();
}

int TableStorage::attachCount() const
{
    QMutexLocker locker(&m_lock);
    return int(m_attached.size());
}

bool TableStorage::isStandalone() const
{
    // Without a lock: a storage used by one table only is never shared between threads.
    return m_attached.size() <= 1;
}

int TableStorage::attach(Table *table)
{
    QMutexLocker locker(&m_lock);
    for (int i = 0; i < m_attached.size(); ++i) {
        if (m_attached.at(i).isNull()) {
            m_attached[i] = table;
            return i;
        }
    }
    m_attached.append(QPointer<Table>(table));
    return int(m_attached.size()) - 1;
}

void TableStorage::detach(Table *table)
{
    QMutexLocker locker(&m_lock);
    for (auto &slot : m_attached) {
        if (slot.data() == table)
            slot.clear();
    }
    while (!m_attached.isEmpty() && m_attached.constLast().isNull())
        m_attached.removeLast();
}

QList<Table *> TableStorage::liveTables() const
{
    QMutexLocker locker(&m_lock);
    QList<Table *> result;
    for (const auto &slot : m_attached) {
        if (!slot.isNull())
            result.append(slot.data());
    }
    return result;
}

TableRow *TableStorage::newRow(std::vector<QVariant> values)
{
    auto row = std::make_unique<TableRow>();
    row->values = std::move(values);
    row->serial = m_nextSerial++;
    row->change = m_changeLog ? ChangeKind::Inserted : ChangeKind::Unmodified;
    TableRow *raw = row.get();
    m_rows.push_back(std::move(row));
    ++m_liveCount;
    return raw;
}

void TableStorage::clearRows()
{
    m_rows.clear();
    m_liveCount = 0;
    m_droppedCount = 0;
    m_levels.clear();
    changed(true);
}

void TableStorage::compact()
{
    if (!m_levels.empty())
        return; // before-images point at dead rows until the transactions end
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [](const std::unique_ptr<TableRow> &r) { return r->dropped; }),
                 m_rows.end());
    m_droppedCount = 0;
}

void TableStorage::touch(TableRow *row)
{
    if (m_levels.empty())
        return;
    TransactionLevel &level = m_levels.back();
    if (row->txMark == level.serial)
        return;
    BeforeImage image;
    image.row = row;
    image.existed = true;
    image.values = row->values;
    image.original = row->original;
    image.change = row->change;
    image.alive = row->alive;
    image.dropped = row->dropped;
    level.images.push_back(std::move(image));
    row->txMark = level.serial;
}

void TableStorage::created(TableRow *row)
{
    if (m_levels.empty())
        return;
    TransactionLevel &level = m_levels.back();
    BeforeImage image;
    image.row = row;
    image.existed = false;
    level.images.push_back(std::move(image));
    row->txMark = level.serial;
}

void TableStorage::endTransactions()
{
    m_levels.clear();
}

void TableStorage::changed(bool structural)
{
    ++m_valueGen;
    if (structural)
        ++m_structGen;
}
