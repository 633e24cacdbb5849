#include "Table.h"

#include "TableEvalScope.h"
#include "TableFilter.h"
#include "util/VaqExceptionGuard.h"

#include <algorithm>

// The view: which rows of the storage this table shows (filter, master link) and in
// which order (sort, index). Built lazily and kept in step row by row where it can be.

bool Table::selective() const
{
    return (m_filtered && (m_filterExpr || m_filterPredicate)) || !m_order.isEmpty()
        || !m_master.isNull();
}

bool Table::viewFresh() const
{
    return m_viewStruct == m_storage->m_structGen
        && (!selective() || m_viewValue == m_storage->m_valueGen);
}

void Table::ensureView() const
{
    if (!m_active) {
        m_view.clear();
        m_pos = -1;
        return;
    }
    if (!viewFresh())
        rebuildView();
}

bool Table::masterLinkValues(std::vector<QVariant> &values) const
{
    Table *master = m_master.data();
    if (!master || !master->isActive() || m_masterCols.empty())
        return false; // an unresolved link shows no rows
    TableRow *row = master->currentRow();
    if (!row)
        return false;
    values.clear();
    for (size_t i = 0; i < m_masterCols.size(); ++i) {
        const QVariant &v = row->values[size_t(m_masterCols[i])];
        const FieldDef &def = m_storage->m_columns[m_detailCols[i]];
        try {
            values.push_back(TableTypes::convert(v, def.type, 0));
        } catch (const TableError &) {
            return false;
        }
    }
    return true;
}

bool Table::accepts(TableRow *row, const std::vector<QVariant> *masterValues) const
{
    if (!m_master.isNull()) {
        if (!masterValues)
            return false;
        for (size_t i = 0; i < m_detailCols.size(); ++i) {
            const int col = m_detailCols[i];
            const QVariant &v = row->values[size_t(col)];
            const QVariant &m = (*masterValues)[i];
            if (!v.isValid() || !m.isValid())
                return false;
            if (TableTypes::compare(v, m, m_storage->m_columns[col].type) != 0)
                return false;
        }
    }
    if (m_filtered) {
        if (m_filterExpr && !m_filterExpr->matches(row->values))
            return false;
        if (m_filterPredicate) {
            EvalScope scope(this, &row->values);
            if (!m_filterPredicate(const_cast<Table &>(*this)))
                return false;
        }
    }
    return true;
}

void Table::rebuildView() const
{
    const TableStorage &st = *m_storage;
    const quint64 keep = m_curSerial;
    const int oldPos = m_pos;
    std::vector<QVariant> masterValues;
    const bool haveMaster = !m_master.isNull() && masterLinkValues(masterValues);
    const std::vector<QVariant> *mv = haveMaster ? &masterValues : nullptr;
    const bool filterRows = selective();

    m_view.clear();
    m_view.reserve(size_t(st.m_liveCount));
    for (const auto &r : st.m_rows) {
        if (!r->alive)
            continue;
        if (filterRows && !accepts(r.get(), mv))
            continue;
        m_view.push_back(r.get());
    }
    m_order.sort(m_view);
    m_viewStruct = st.m_structGen;
    m_viewValue = st.m_valueGen;

    int pos = -1;
    if (keep != 0) {
        for (size_t i = 0; i < m_view.size(); ++i) {
            if (m_view[i]->serial == keep) {
                pos = int(i);
                break;
            }
        }
    }
    if (pos < 0 && !m_view.empty())
        pos = std::clamp(oldPos, 0, int(m_view.size()) - 1);
    setPos(pos);
    if (m_view.empty())
        m_bof = m_eof = true;
}

void Table::setPos(int pos) const
{
    m_pos = pos;
    m_curSerial = (pos >= 0 && pos < int(m_view.size())) ? m_view[size_t(pos)]->serial : 0;
}

void Table::refreshView(CursorAfterRefresh cursor, bool scrollEvent)
{
    m_viewStruct = 0;
    if (cursor == CursorAfterRefresh::First)
        m_curSerial = 0;
    ensureView();
    if (cursor == CursorAfterRefresh::First) {
        setPos(m_view.empty() ? -1 : 0);
        m_bof = true;
        m_eof = m_view.empty();
    }
    emitReset();
    cursorMoved(scrollEvent);
}

bool Table::acceptsNow(TableRow *row) const
{
    if (!selective())
        return true;
    std::vector<QVariant> mv;
    const bool haveMaster = !m_master.isNull() && masterLinkValues(mv);
    return accepts(row, haveMaster ? &mv : nullptr);
}

std::vector<TableRow *>::iterator Table::sortedPlace(TableRow *row)
{
    return std::upper_bound(m_view.begin(), m_view.end(), row,
                            [this](const TableRow *a, const TableRow *b) { return m_order.less(a, b); });
}

// ---------------------------------------------------------------- filter, sort, master

void Table::compileFilter()
{
    m_filterExpr.reset();
    if (!m_active || m_filterText.trimmed().isEmpty())
        return;
    m_filterExpr = TableFilterExpression::compile(m_filterText, m_storage->m_columns,
                                                  m_filterOptions);
}

void Table::setFilterText(const QString &text, FilterOptions options)
{
    if (m_active && !text.trimmed().isEmpty())
        TableFilterExpression::compile(text, m_storage->m_columns, options); // throws on errors
    if (m_active)
        checkBrowseMode();
    m_filterText = text;
    m_filterOptions = options;
    compileFilter();
    if (m_active)
        refreshView(CursorAfterRefresh::Keep, false);
}

void Table::setFilterPredicate(std::function<bool(Table &)> predicate)
{
    if (m_active)
        checkBrowseMode();
    m_filterPredicate = std::move(predicate);
    if (m_active)
        refreshView(CursorAfterRefresh::Keep, false);
}

void Table::setFiltered(bool filtered)
{
    if (m_active)
        checkBrowseMode();
    m_filtered = filtered;
    if (m_active)
        refreshView(CursorAfterRefresh::Keep, false);
}

int Table::hiddenRowCount() const
{
    if (!m_active || !m_filtered)
        return 0;
    // Rows the filter hides among those the master link shows.
    std::vector<QVariant> mv;
    const bool haveMaster = !m_master.isNull() && masterLinkValues(mv);
    qint64 linked = 0;
    if (m_master.isNull()) {
        linked = m_storage->m_liveCount;
    } else if (haveMaster) {
        for (const auto &r : m_storage->m_rows) {
            if (!r->alive)
                continue;
            bool match = true;
            for (size_t i = 0; i < m_detailCols.size() && match; ++i) {
                const QVariant &v = r->values[size_t(m_detailCols[i])];
                match = v.isValid() && mv[i].isValid()
                    && TableTypes::compare(v, mv[i], m_storage->m_columns[m_detailCols[i]].type) == 0;
            }
            linked += match ? 1 : 0;
        }
    }
    return int(linked) - recordCount();
}

void Table::compileSort()
{
    m_order.setKeys({});
    if (!m_active)
        return;
    QString names = m_sortFieldNames;
    SortOptions options = m_sortOptions;
    if (!m_indexName.isEmpty()) {
        for (const IndexDef &idx : std::as_const(m_indexes)) {
            if (idx.name.compare(m_indexName, Qt::CaseInsensitive) == 0) {
                names = idx.fields;
                options = idx.options;
            }
        }
    }
    std::vector<TableRowOrder::Key> keys;
    for (const QString &name : TableTypes::splitFieldNames(names)) {
        const TableField *f = field(name);
        keys.push_back({f->m_column, f->dataType(), options.testFlag(SortOption::CaseInsensitive),
                        options.testFlag(SortOption::Descending)});
    }
    m_order.setKeys(std::move(keys));
}

void Table::setSortFields(const QString &fieldNames, SortOptions options)
{
    if (m_active) {
        for (const QString &name : TableTypes::splitFieldNames(fieldNames))
            field(name); // throws for an unknown field
        checkBrowseMode();
    }
    m_sortFieldNames = fieldNames;
    m_sortOptions = options;
    m_indexName.clear();
    compileSort();
    if (m_active)
        refreshView(CursorAfterRefresh::Keep, false);
}

void Table::addIndex(const QString &name, const QString &fieldNames, SortOptions options)
{
    if (name.trimmed().isEmpty())
        throw TableError(QStringLiteral("An index needs a name"));
    for (IndexDef &idx : m_indexes) {
        if (idx.name.compare(name, Qt::CaseInsensitive) == 0)
            throw TableError(QStringLiteral("Duplicate index name '%1'").arg(name));
    }
    m_indexes.append({name, fieldNames, options});
}

void Table::setIndexName(const QString &name)
{
    if (!name.isEmpty()) {
        bool known = false;
        for (const IndexDef &idx : std::as_const(m_indexes))
            known = known || idx.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!known)
            throw TableError(QStringLiteral("Index '%1' not found").arg(name));
    }
    if (m_active)
        checkBrowseMode();
    m_indexName = name;
    m_sortFieldNames.clear();
    m_sortOptions = {};
    compileSort();
    if (m_active)
        refreshView(CursorAfterRefresh::Keep, false);
}

QStringList Table::indexNames() const
{
    QStringList names;
    for (const IndexDef &idx : m_indexes)
        names.append(idx.name);
    return names;
}

void Table::compileMaster()
{
    m_masterCols.clear();
    m_detailCols.clear();
    if (!m_active || m_master.isNull())
        return;
    if (!m_master->isActive())
        return; // resolved when the master opens (masterChanged)
    for (int i = 0; i < m_masterFieldNames.size(); ++i) {
        m_masterCols.push_back(m_master->field(m_masterFieldNames.at(i))->m_column);
        m_detailCols.push_back(field(m_detailFieldNames.at(i))->m_column);
    }
}

void Table::setMasterSource(Table *master, const QString &masterFields,
                            const QString &detailFields)
{
    if (master == this)
        throw TableError(QStringLiteral("A table cannot be its own master"));
    const QStringList mf = TableTypes::splitFieldNames(masterFields);
    const QStringList df = TableTypes::splitFieldNames(detailFields);
    if (master && (mf.isEmpty() || mf.size() != df.size()))
        throw TableError(QStringLiteral("Master and detail fields do not pair up"));
    if (m_master)
        m_master->m_details.removeAll(QPointer<Table>(this));
    m_master = master;
    m_masterFieldNames = master ? mf : QStringList();
    m_detailFieldNames = master ? df : QStringList();
    if (master)
        master->m_details.append(QPointer<Table>(this));
    compileMaster();
    if (m_active)
        masterChanged();
}


void Table::masterChanged()
{
    if (!m_active)
        return;
    postBeforeMasterMove();
    // The master may have opened (or changed its structure) since the link was resolved.
    try {
        compileMaster();
    } catch (const TableError &) {
        m_masterCols.clear();
        m_detailCols.clear();
    }
    refreshView(CursorAfterRefresh::First, true);
}

void Table::postBeforeMasterMove()
{
    if (m_state != TableState::Edit && m_state != TableState::Insert)
        return;
    // The master has moved already, so a failure cannot stop it: the pending row is
    // given up and the error goes to the reporter.
    if (!vaqGuard(QStringLiteral("Table.masterChanged ") + objectName(), [this] { checkBrowseMode(); }))
        cancelAfterFailedPost();
}
