#include "Table.h"

// Rows in bulk: appending many rows in one step, loading from another table, copying rows.

bool Table::canAppendRows() const
{
    if (!m_active || m_state != TableState::Browse || selective())
        return false;
    if (eventsEnabled()) {
        const TableEvents &e = m_events;
        if (e.beforeInsert || e.afterInsert || e.beforePost || e.afterPost || e.beforeScroll || e.afterScroll
            || e.onNewRecord || e.onCalcFields)
            return false;
    }
    if (m_fields.size() != std::size_t(m_storage->m_columns.size()))
        return false;
    for (const auto &f : m_fields) {
        if (f->isRequired() || f->isCalculated())
            return false;
    }
    return true;
}

void Table::appendRows(std::vector<std::vector<QVariant>> rows)
{
    if (!canAppendRows())
        throw TableError(QStringLiteral("Rows cannot be appended in one step here"));
    TableStorage &st = *m_storage;
    const size_t width = st.m_columns.size();
    for (const auto &values : rows) {
        if (values.size() != width)
            throw TableError(QStringLiteral("A row has %1 values for %2 fields").arg(values.size()).arg(width));
    }
    if (rows.empty())
        return;
    const bool wasFresh = viewFresh();
    st.m_rows.reserve(st.m_rows.size() + rows.size());
    if (wasFresh)
        m_view.reserve(m_view.size() + rows.size());
    TableRow *last = nullptr;
    for (auto &values : rows) {
        last = st.newRow(std::move(values));
        st.created(last);
        if (wasFresh)
            m_view.push_back(last);
    }
    rows.clear();
    st.changed(true);
    if (wasFresh) {
        setPos(int(m_view.size()) - 1);
        m_viewStruct = st.m_structGen;
        m_viewValue = st.m_valueGen;
    } else {
        m_curSerial = last->serial;
        ensureView();
    }
    m_bof = m_eof = false;
    emitReset();
    notifyOthers();
    emitCurrent();
    notifyDetails();
}

void Table::loadFromTable(Table &source, LoadOptions options)
{
    if (options.testFlag(LoadOption::CopyStructure)) {
        createTableAs(source);
        open();
    } else if (!m_active) {
        open();
    }
    source.checkActive();
    checkBrowseMode();
    source.ensureView();

    // Own data column -> source column, by name.
    std::vector<std::pair<int, int>> map;
    for (const auto &f : m_fields) {
        if (f->isCalculated())
            continue;
        const TableField *sf = source.findField(f->fieldName());
        if (sf)
            map.emplace_back(f->m_column, sf->m_column);
    }
    TableStorage &st = *m_storage;
    const QList<FieldDef> &columns = st.m_columns;
    const size_t width = size_t(columns.size());
    // Values first: the source may share this storage, whose rows are cleared below.
    std::vector<std::vector<QVariant>> incoming;
    incoming.reserve(source.m_view.size());
    for (const TableRow *src : source.m_view) {
        std::vector<QVariant> values(width);
        for (const auto &[own, theirs] : map) {
            const FieldDef &def = columns[own];
            values[size_t(own)] = TableTypes::convert(src->values[size_t(theirs)], def.type, def.size);
        }
        incoming.push_back(std::move(values));
    }
    if (!options.testFlag(LoadOption::Append)) {
        dropEditOf(nullptr);
        st.clearRows();
    }
    st.m_rows.reserve(st.m_rows.size() + incoming.size());
    for (auto &values : incoming) {
        TableRow *row = st.newRow(std::move(values));
        st.created(row);
        computeCalc(row);
    }
    st.changed(true);
    for (Table *t : st.liveTables()) {
        if (t != this && t->isActive())
            t->refreshView(CursorAfterRefresh::Keep, false);
    }
    refreshView(CursorAfterRefresh::First, true);
}

int Table::copyRecords(Table *source, Table *destination, qint64 count, bool ignoreErrors)
{
    if (!source || !destination)
        throw TableError(QStringLiteral("Record copy needs a source and a destination"));
    source->checkActive();
    destination->checkActive();
    int copied = 0;
    const bool single = m_doNotPostInCopyRecords && count == 1;
    while (!source->eof() && (count < 0 || copied < count)) {
        if (destination->state() == TableState::Browse)
            destination->append();
        for (const auto &f : destination->m_fields) {
            if (f->isCalculated())
                continue;
            const TableField *sf = source->findField(f->fieldName());
            if (!sf)
                continue;
            try {
                f->setValue(sf->value());
            } catch (const TableError &) {
                if (!ignoreErrors)
                    throw;
            }
        }
        ++copied;
        if (single)
            break;
        try {
            destination->post();
        } catch (const TableError &) {
            if (!ignoreErrors)
                throw;
            destination->cancel();
        }
        source->next();
    }
    return copied;
}

void Table::vaqCopyRecordWithoutPost(Table *source, Table *destination)
{
    m_doNotPostInCopyRecords = true;
    try {
        copyRecords(source, destination, 1, true);
    } catch (...) {
        m_doNotPostInCopyRecords = false;
        throw;
    }
    m_doNotPostInCopyRecords = false;
}
