#include "Table.h"

// The change log (one pending change per row, shared by attached tables) and nested
// transactions over the storage.

// ---------------------------------------------------------------- TableChange

int TableChange::indexOf(const QString &name) const
{
    if (!names)
        return -1;
    for (int i = 0; i < names->size(); ++i) {
        if (names->at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant TableChange::value(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? QVariant() : values.value(i);
}

QVariant TableChange::originalValue(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? QVariant() : originals.value(i);
}

// ---------------------------------------------------------------- change log

void Table::setChangeLogEnabled(bool enabled)
{
    if (!enabled && m_storage->m_changeLog && m_active)
        checkPoint();
    m_storage->m_changeLog = enabled;
}

ChangeKind Table::currentChangeKind() const
{
    if (!m_active)
        return ChangeKind::Unmodified;
    const TableRow *row = currentRow();
    return row ? row->change : ChangeKind::Unmodified;
}

QList<TableChange> Table::changes() const
{
    QList<TableChange> result;
    if (!m_active)
        return result;
    auto names = std::make_shared<QStringList>();
    std::vector<int> cols;
    for (const auto &f : m_fields) {
        if (f->isCalculated())
            continue;
        names->append(f->fieldName());
        cols.push_back(f->m_column);
    }
    std::shared_ptr<const QStringList> shared = names;
    for (const auto &r : m_storage->m_rows) {
        if (r->dropped || r->change == ChangeKind::Unmodified)
            continue;
        TableChange c;
        c.kind = r->change;
        c.names = shared;
        c.values.reserve(qsizetype(cols.size()));
        c.originals.reserve(qsizetype(cols.size()));
        for (int col : cols) {
            c.values.append(r->values[size_t(col)]);
            c.originals.append(r->original.empty() ? QVariant() : r->original[size_t(col)]);
        }
        result.append(c);
    }
    return result;
}

int Table::changeCount() const
{
    int n = 0;
    for (const auto &r : m_storage->m_rows) {
        if (!r->dropped && r->change != ChangeKind::Unmodified)
            ++n;
    }
    return n;
}

void Table::checkPoint()
{
    checkActive();
    TableStorage &st = *m_storage;
    st.endTransactions();
    for (const auto &r : st.m_rows) {
        if (!r->alive)
            r->dropped = true;
        r->change = ChangeKind::Unmodified;
        r->original.clear();
        r->original.shrink_to_fit();
        r->txMark = 0;
    }
    st.compact();
    st.changed(true);
    for (Table *t : st.liveTables()) {
        if (t->isActive())
            t->ensureView();
    }
}

void Table::resolve()
{
    if (!m_deltaHandler)
        return;
    const QList<TableChange> list = changes();
    for (const TableChange &c : list) {
        switch (c.kind) {
        case ChangeKind::Inserted:
            m_deltaHandler->insertRecord(c);
            break;
        case ChangeKind::Modified:
            m_deltaHandler->modifyRecord(c);
            break;
        case ChangeKind::Deleted:
            m_deltaHandler->deleteRecord(c);
            break;
        case ChangeKind::Unmodified:
            break;
        }
    }
}

// ---------------------------------------------------------------- transactions

void Table::startTransaction()
{
    checkActive();
    TableStorage &st = *m_storage;
    TableStorage::TransactionLevel level;
    level.serial = st.m_nextTxSerial++;
    st.m_levels.push_back(std::move(level));
}

void Table::commit()
{
    checkActive();
    TableStorage &st = *m_storage;
    if (st.m_levels.empty())
        throw TableError(QStringLiteral("No transaction is active"));
    TableStorage::TransactionLevel level = std::move(st.m_levels.back());
    st.m_levels.pop_back();
    // The level's changes have been sent: they leave the change log. An enclosing
    // transaction keeps the before-images, so its rollback still restores them.
    for (const auto &image : level.images) {
        TableRow *r = image.row;
        if (!r->alive && !r->dropped) {
            r->dropped = true;
            ++st.m_droppedCount;
        }
        r->change = ChangeKind::Unmodified;
        r->original.clear();
    }
    if (!st.m_levels.empty()) {
        auto &parent = st.m_levels.back().images;
        parent.insert(parent.end(), std::make_move_iterator(level.images.begin()),
                      std::make_move_iterator(level.images.end()));
    } else {
        st.compact();
    }
    st.changed(true);
    for (Table *t : st.liveTables()) {
        if (t->isActive())
            t->ensureView();
    }
}

void Table::rollback()
{
    checkActive();
    TableStorage &st = *m_storage;
    if (st.m_levels.empty())
        throw TableError(QStringLiteral("No transaction is active"));
    cancelSilently();
    dropEditOf(nullptr);
    TableStorage::TransactionLevel level = std::move(st.m_levels.back());
    st.m_levels.pop_back();
    auto setFlags = [&st](TableRow *r, bool alive, bool dropped) {
        if (r->alive != alive)
            st.m_liveCount += alive ? 1 : -1;
        if (r->dropped != dropped)
            st.m_droppedCount += dropped ? 1 : -1;
        r->alive = alive;
        r->dropped = dropped;
    };
    for (auto it = level.images.rbegin(); it != level.images.rend(); ++it) {
        TableRow *r = it->row;
        if (!it->existed) {
            setFlags(r, false, true);
            r->change = ChangeKind::Unmodified;
            r->original.clear();
        } else {
            r->values = std::move(it->values);
            r->original = std::move(it->original);
            r->change = it->change;
            setFlags(r, it->alive, it->dropped);
        }
        r->txMark = 0;
    }
    st.changed(true);
    resetAfterStorageChange();
}
