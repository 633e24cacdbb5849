#include "Table.h"

#include <algorithm>

// The edit buffer: browse, edit and insert states, posting a row into the storage and the
// view, cancelling and deleting. Observers hear of one row where the view kept in step.

namespace {

QString notEditing()
{
    return QStringLiteral("Dataset not in edit or insert mode");
}

} // namespace

void Table::checkEditing() const
{
    if (m_state != TableState::Edit && m_state != TableState::Insert)
        throw TableError(notEditing());
}

void Table::checkBrowseMode()
{
    checkActive();
    if (m_state == TableState::Edit || m_state == TableState::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void Table::edit()
{
    checkActive();
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        return;
    TableRow *row = currentRow();
    if (!row) {
        append();
        return;
    }
    fire(m_events.beforeEdit);
    row = currentRow(); // the hook may have moved the cursor
    if (!row) {
        append();
        return;
    }
    m_buffer = row->values;
    m_editRow = row;
    m_modified = false;
    m_state = TableState::Edit;
    Q_EMIT stateChanged(m_state);
    fire(m_events.afterEdit);
}

void Table::insert()
{
    checkActive();
    checkBrowseMode();
    fire(m_events.beforeInsert);
    fire(m_events.beforeScroll);
    TableRow *row = currentRow();
    m_insertBefore = row ? row->serial : 0;
    m_appending = false;
    m_buffer.assign(m_storage->m_columns.size(), QVariant());
    std::vector<QVariant> mv;
    if (!m_master.isNull() && masterLinkValues(mv)) {
        for (size_t i = 0; i < m_detailCols.size(); ++i)
            m_buffer[size_t(m_detailCols[i])] = mv[i];
    }
    m_editRow = nullptr;
    m_modified = false;
    m_state = TableState::Insert;
    Q_EMIT stateChanged(m_state);
    fire(m_events.onNewRecord);
    fire(m_events.afterInsert);
    fire(m_events.afterScroll);
}

void Table::append()
{
    insert();
    m_appending = true;
    m_insertBefore = 0;
}

void Table::duplicateRecord()
{
    checkActive();
    checkBrowseMode();
    TableRow *row = currentRow();
    if (!row)
        throw TableError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    const std::vector<QVariant> values = row->values;
    append();
    for (const auto &f : m_fields) {
        if (!f->isCalculated())
            m_buffer[size_t(f->m_column)] = values[size_t(f->m_column)];
    }
    m_modified = true;
}

void Table::post()
{
    checkActive();
    checkEditing();
    fire(m_events.beforePost);
    checkEditing(); // the hook may have cancelled
    for (const auto &f : m_fields) {
        if (f->isRequired() && !m_buffer[size_t(f->m_column)].isValid())
            throw TableError(QStringLiteral("Field '%1' must have a value").arg(f->fieldName()));
    }
    if (m_state == TableState::Edit)
        postEdit();
    else
        postInsert();
    fire(m_events.afterPost);
}

void Table::postEdit()
{
    TableStorage &st = *m_storage;
    const bool wasFresh = viewFresh();
    TableRow *row = m_editRow;
    bool differs = false;
    for (const auto &f : m_fields) {
        if (f->isCalculated())
            continue;
        const size_t c = size_t(f->m_column);
        if (!(row->values[c] == m_buffer[c]) || row->values[c].isValid() != m_buffer[c].isValid()) {
            differs = true;
            break;
        }
    }
    if (differs) {
        st.touch(row);
        if (st.m_changeLog && row->change == ChangeKind::Unmodified) {
            row->original = row->values;
            row->change = ChangeKind::Modified;
        }
        row->values = std::move(m_buffer);
        st.changed(false);
    }
    m_buffer.clear();
    m_editRow = nullptr;
    m_modified = false;
    m_state = TableState::Browse;
    computeCalc(row);

    // Where the row is in the view before and after; -1 after: it left the view.
    int from = -1;
    if (wasFresh) {
        const auto it = m_pos >= 0 && m_pos < int(m_view.size()) && m_view[size_t(m_pos)] == row
            ? m_view.begin() + m_pos : std::find(m_view.begin(), m_view.end(), row);
        from = it == m_view.end() ? -1 : int(it - m_view.begin());
    }
    int to = from;
    if (from < 0) {
        ensureView();
    } else {
        if (differs && selective()) {
            // Put the row where filter and sort want it now.
            m_view.erase(m_view.begin() + from);
            if (acceptsNow(row)) {
                const auto it = m_order.isEmpty() ? m_view.begin() + from : sortedPlace(row);
                to = int(it - m_view.begin());
                m_view.insert(it, row);
                setPos(to);
            } else {
                to = -1;
                setPos(m_view.empty() ? -1 : std::min(from, int(m_view.size()) - 1));
            }
        }
        m_viewValue = st.m_valueGen;
    }

    Q_EMIT stateChanged(m_state);
    if (from < 0)
        emitReset();
    else if (to < 0)
        emitRowRemoved(from);
    else if (to != from)
        emitRowMoved(from, to);
    else
        emitRowChanged(to);
    if (differs)
        notifyOthers();
    if (to != from)
        emitCurrent();
    notifyDetails();
}

void Table::postInsert()
{
    TableStorage &st = *m_storage;
    const bool wasFresh = viewFresh();
    TableRow *row = st.newRow(std::move(m_buffer));
    if (!m_appending && m_insertBefore != 0) {
        auto target = std::find_if(st.m_rows.begin(), st.m_rows.end(),
                                   [this](const std::unique_ptr<TableRow> &r) {
                                       return r->serial == m_insertBefore;
                                   });
        if (target != st.m_rows.end())
            std::rotate(target, st.m_rows.end() - 1, st.m_rows.end());
    }
    st.created(row);
    st.changed(true);
    m_buffer.clear();
    m_modified = false;
    m_state = TableState::Browse;
    computeCalc(row);

    int inserted = -1;
    if (wasFresh) {
        if (acceptsNow(row)) {
            std::vector<TableRow *>::iterator it;
            if (!m_order.isEmpty())
                it = sortedPlace(row);
            else if (m_appending || m_pos < 0)
                it = m_view.end();
            else
                it = m_view.begin() + m_pos;
            inserted = int(it - m_view.begin());
            m_view.insert(it, row);
            setPos(inserted);
        }
        m_viewStruct = st.m_structGen;
        m_viewValue = st.m_valueGen;
    } else {
        m_curSerial = row->serial;
        ensureView();
    }
    m_bof = m_eof = false;
    m_appending = false;
    m_insertBefore = 0;
    Q_EMIT stateChanged(m_state);
    if (!wasFresh)
        emitReset();
    else if (inserted >= 0)
        emitRowInserted(inserted);
    notifyOthers();
    emitCurrent();
    notifyDetails();
}

void Table::cancel()
{
    checkActive();
    if (m_state != TableState::Edit && m_state != TableState::Insert)
        return;
    fire(m_events.beforeCancel);
    const bool wasInsert = m_state == TableState::Insert;
    cancelSilently();
    m_appending = false;
    m_insertBefore = 0;
    if (wasInsert)
        emitCurrent();
    fire(m_events.afterCancel);
}

void Table::cancelSilently()
{
    if (m_state == TableState::Edit || m_state == TableState::Insert) {
        m_state = TableState::Browse;
        m_buffer.clear();
        m_editRow = nullptr;
        m_modified = false;
        Q_EMIT stateChanged(m_state);
    }
}

void Table::cancelAfterFailedPost() noexcept
{
    try {
        cancel();
    } catch (...) {
        // A cancel hook that fails as well: the row is dropped without it.
    }
    m_appending = false;
    m_insertBefore = 0;
    try {
        cancelSilently();
    } catch (...) {
    }
}

void Table::dropEditOf(TableRow *row)
{
    for (Table *t : m_storage->liveTables()) {
        if (t != this && t->m_state == TableState::Edit && (!row || t->m_editRow == row))
            t->cancelSilently();
    }
}

void Table::deleteRecord()
{
    checkActive();
    if (m_state == TableState::Insert) {
        cancel();
        return;
    }
    cancelSilently();
    TableRow *row = currentRow();
    if (!row)
        throw TableError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    fire(m_events.beforeDelete);
    row = currentRow();
    if (!row)
        return;
    TableStorage &st = *m_storage;
    const bool wasFresh = viewFresh();
    st.touch(row);
    if (st.m_changeLog && row->change != ChangeKind::Inserted) {
        if (row->change == ChangeKind::Unmodified)
            row->original = row->values;
        row->change = ChangeKind::Deleted;
    } else {
        row->change = ChangeKind::Unmodified;
        row->dropped = true;
        ++st.m_droppedCount;
    }
    row->alive = false;
    --st.m_liveCount;
    st.changed(true);
    dropEditOf(row);

    const int from = m_pos;
    const bool wasLast = m_pos == int(m_view.size()) - 1;
    if (wasFresh) {
        m_view.erase(m_view.begin() + m_pos);
        setPos(m_view.empty() ? -1 : std::min(m_pos, int(m_view.size()) - 1));
        m_viewStruct = st.m_structGen;
        m_viewValue = st.m_valueGen;
    } else {
        m_curSerial = 0;
        ensureView();
    }
    m_eof = wasLast || m_view.empty();
    m_bof = m_view.empty();
    if (st.m_levels.empty() && st.m_droppedCount > 1024
        && st.m_droppedCount * 2 > qint64(st.m_rows.size()))
        st.compact();
    if (wasFresh)
        emitRowRemoved(from);
    else
        emitReset();
    notifyOthers();
    fire(m_events.afterDelete);
    cursorMoved(true);
}

void Table::emptyTable()
{
    checkActive();
    cancelSilently();
    dropEditOf(nullptr);
    m_storage->clearRows();
    resetAfterStorageChange();
}
