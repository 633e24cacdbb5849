#include "Table.h"

#include "TableEvalScope.h"

// Structure, open and close, attached tables, field access and the notifications of
// observers. The view and the cursor are in TableView.cpp and TableCursor.cpp, the edit
// buffer in TableEdit.cpp, loading in TableLoad.cpp, the change log in TableChangeLog.cpp.

// ---------------------------------------------------------------- construction

Table::Table(QObject *parent)
    : QObject(parent)
    , m_storage(std::make_shared<TableStorage>())
{
    m_storage->attach(this);
}

Table::~Table()
{
    if (m_master)
        m_master->m_details.removeAll(QPointer<Table>(this));
    m_storage->detach(this);
    if (m_storage->liveTables().isEmpty())
        m_storage->clearRows();
}

// ---------------------------------------------------------------- structure

void Table::clearFields()
{
    if (m_active)
        throw TableError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_defs.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_persistentFields = false;
}

void Table::addFieldDef(const QString &name, FieldType type, int size, bool required,
                        FieldKind kind)
{
    if (m_active)
        throw TableError(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (m_attachedTo)
        throw TableError(QStringLiteral("An attached table takes its fields from its storage"));
    if (name.trimmed().isEmpty() || type == FieldType::Unknown)
        throw TableError(QStringLiteral("Invalid field definition '%1'").arg(name));
    for (const FieldDef &d : std::as_const(m_defs)) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            throw TableError(QStringLiteral("Duplicate field name '%1'").arg(name));
    }
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = TableTypes::isStringType(type) && type != FieldType::Memo ? size : 0;
    def.required = required;
    def.kind = kind;
    m_defs.append(def);
}

TableField *Table::addField(const QString &name, FieldType type, int size, FieldKind kind)
{
    if (!m_fields.empty() && !m_persistentFields)
        m_fields.clear();
    addFieldDef(name, type, size, false, kind);
    const FieldDef &def = m_defs.constLast();
    m_fields.push_back(std::make_unique<TableField>(this, def, int(m_fields.size())));
    m_persistentFields = true;
    rebuildFieldIndex();
    return m_fields.back().get();
}

void Table::buildFieldsFromDefs(const QList<FieldDef> &defs, bool persistent)
{
    m_fields.clear();
    for (const FieldDef &def : defs)
        m_fields.push_back(std::make_unique<TableField>(this, def, int(m_fields.size())));
    m_persistentFields = persistent;
    rebuildFieldIndex();
}

void Table::rebuildFieldIndex()
{
    m_fieldIndex.clear();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i]->m_column = int(i);
        m_fieldIndex.insert(m_fields[i]->fieldName().toLower(), int(i));
    }
}

void Table::createTableAs(const Table &source)
{
    close();
    clearFields();
    QList<FieldDef> defs;
    if (source.hasFieldObjects()) {
        for (const auto &f : source.m_fields)
            defs.append(f->def());
    } else {
        defs = source.m_defs;
    }
    m_defs = defs;
    if (source.hasPersistentFields())
        buildFieldsFromDefs(defs, true);
}

TableField *Table::fieldAt(int index) const
{
    if (index < 0 || index >= int(m_fields.size()))
        throw TableError(QStringLiteral("Field index %1 out of range").arg(index));
    return m_fields[size_t(index)].get();
}

TableField *Table::findField(const QString &name) const
{
    const auto it = m_fieldIndex.constFind(name.toLower());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[size_t(it.value())].get();
}

TableField *Table::field(const QString &name) const
{
    TableField *f = findField(name);
    if (!f)
        throw TableError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

QStringList Table::fieldNames() const
{
    QStringList names;
    for (const auto &f : m_fields)
        names.append(f->fieldName());
    return names;
}

// ---------------------------------------------------------------- open and close

static bool sameStructure(const QList<FieldDef> &a, const QList<FieldDef> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].name.compare(b[i].name, Qt::CaseInsensitive) != 0 || a[i].type != b[i].type
            || a[i].size != b[i].size || a[i].kind != b[i].kind)
            return false;
    }
    return true;
}

void Table::open()
{
    if (m_active)
        return;
    TableStorage &st = *m_storage;
    if (m_attachedTo) {
        if (!m_attachedTo->isActive())
            m_attachedTo->open();
        buildFieldsFromDefs(st.m_columns, false);
        m_defs = st.m_columns;
    } else {
        if (m_fields.empty())
            buildFieldsFromDefs(m_defs, false);
        QList<FieldDef> columns;
        for (const auto &f : m_fields)
            columns.append(f->def());
        if (!st.m_hasStructure || !sameStructure(st.m_columns, columns)) {
            // A new structure: tables still open on the old one must be attached again.
            for (Table *t : st.liveTables()) {
                if (t != this && t->isActive())
                    t->close();
            }
            st.m_columns = columns;
            st.clearRows();
            st.m_hasStructure = true;
        }
    }
    m_active = true;
    m_state = TableState::Browse;
    try {
        compileFilter();
        compileSort();
        compileMaster();
    } catch (...) {
        m_active = false;
        m_state = TableState::Inactive;
        throw;
    }
    m_pos = -1;
    Q_EMIT stateChanged(m_state);
    refreshView(CursorAfterRefresh::First, false);
}

void Table::close()
{
    if (!m_active)
        return;
    cancelSilently();
    m_active = false;
    m_state = TableState::Inactive;
    m_view.clear();
    m_pos = -1;
    m_curSerial = 0;
    m_bof = m_eof = true;
    bool othersOpen = false;
    for (Table *t : m_storage->liveTables()) {
        if (t != this && t->isActive())
            othersOpen = true;
    }
    if (!othersOpen) {
        m_storage->clearRows();
        m_storage->m_hasStructure = false;
    }
    if (!m_persistentFields) {
        m_fields.clear();
        m_fieldIndex.clear();
    }
    if (m_attachedTo)
        m_defs.clear();
    m_filterExpr.reset();
    emitReset();
    Q_EMIT stateChanged(m_state);
    notifyDetails();
}

// ---------------------------------------------------------------- attached tables

void Table::attachTo(Table *master)
{
    if (master == this)
        throw TableError(QStringLiteral("A table cannot be attached to itself"));
    close();
    m_storage->detach(this);
    if (m_storage->liveTables().isEmpty())
        m_storage->clearRows();
    m_fields.clear();
    m_fieldIndex.clear();
    m_defs.clear();
    m_persistentFields = false;
    if (master) {
        m_storage = master->m_storage;
        m_attachedTo = master;
    } else {
        m_storage = std::make_shared<TableStorage>();
        m_attachedTo = nullptr;
    }
    m_storage->attach(this);
}

// ---------------------------------------------------------------- field access

QVariant Table::readValue(const TableField *field) const
{
    checkActive();
    const size_t col = size_t(field->m_column);
    if (m_evalValues)
        return (*m_evalValues)[col];
    if (m_state == TableState::Edit || m_state == TableState::Insert)
        return m_buffer[col];
    TableRow *row = currentRow();
    return row ? row->values[col] : QVariant();
}

void Table::writeValue(TableField *field, const QVariant &value)
{
    checkActive();
    const size_t col = size_t(field->m_column);
    if (field->isCalculated() && m_calcValues) {
        (*m_calcValues)[col] = TableTypes::convert(value, field->dataType(), field->size());
        return;
    }
    checkEditing();
    m_buffer[col] = TableTypes::convert(value, field->dataType(), field->size());
    m_modified = true;
}

// Calculated values are part of the row, not an event: they are filled also while the
// events are off (a load with events off must not leave them empty).
void Table::computeCalc(TableRow *row)
{
    if (!m_events.onCalcFields)
        return;
    bool hasCalc = false;
    for (const auto &f : m_fields)
        hasCalc = hasCalc || f->isCalculated();
    if (!hasCalc)
        return;
    EvalScope scope(this, &row->values, &row->values);
    m_events.onCalcFields(*this);
}

void Table::refreshCalcFields()
{
    checkActive();
    for (const auto &r : m_storage->m_rows) {
        if (r->alive)
            computeCalc(r.get());
    }
    emitReset();
}

void Table::fire(const TableEvents::Handler &handler)
{
    if (handler && eventsEnabled())
        handler(*this);
}

// ---------------------------------------------------------------- notifications

bool Table::controlsLive()
{
    if (m_controlsDisabled > 0) {
        m_pendingReset = true;
        return false;
    }
    return true;
}

void Table::emitReset()
{
    if (controlsLive())
        Q_EMIT structureReset();
}

void Table::emitRowChanged(int index)
{
    if (controlsLive())
        Q_EMIT rowChanged(index);
}

void Table::emitRowInserted(int index)
{
    if (controlsLive())
        Q_EMIT rowInserted(index);
}

void Table::emitRowRemoved(int index)
{
    if (controlsLive())
        Q_EMIT rowRemoved(index);
}

void Table::emitRowMoved(int from, int to)
{
    if (controlsLive())
        Q_EMIT rowMoved(from, to);
}

void Table::emitCurrent()
{
    if (controlsLive())
        Q_EMIT currentRowChanged(m_pos);
}

void Table::enableControls()
{
    if (m_controlsDisabled == 0)
        return;
    if (--m_controlsDisabled > 0)
        return;
    if (m_pendingReset) {
        m_pendingReset = false;
        ensureView();
        Q_EMIT structureReset();
        Q_EMIT currentRowChanged(m_pos);
    }
    if (m_pendingDetails) {
        m_pendingDetails = false;
        notifyDetails();
    }
}

void Table::enableEvents()
{
    if (m_eventsDisabled > 0)
        --m_eventsDisabled;
}

void Table::notifyDetails()
{
    if (m_details.isEmpty())
        return;
    if (m_controlsDisabled > 0) {
        m_pendingDetails = true;
        return;
    }
    const QList<QPointer<Table>> details = m_details;
    for (const auto &d : details) {
        if (d && d->m_master == this)
            d->masterChanged();
    }
}

QList<Table *> Table::detailTables() const
{
    QList<Table *> result;
    for (const auto &d : m_details)
        result.append(d.data());
    return result;
}

void Table::cursorMoved(bool scrollEvent)
{
    emitCurrent();
    notifyDetails();
    if (scrollEvent)
        fire(m_events.afterScroll);
}

void Table::notifyOthers()
{
    for (Table *t : m_storage->liveTables()) {
        if (t != this && t->isActive()) {
            t->emitReset();
            t->notifyDetails();
        }
    }
}

void Table::resetAfterStorageChange()
{
    for (Table *t : m_storage->liveTables()) {
        if (t->isActive())
            t->refreshView(CursorAfterRefresh::Keep, false);
    }
}

// ---------------------------------------------------------------- raw reads and log

QVariant Table::valueAt(int row, int fieldIndex) const
{
    if (!m_active)
        return QVariant();
    ensureView();
    if (row < 0 || row >= int(m_view.size()) || fieldIndex < 0 || fieldIndex >= fieldCount())
        return QVariant();
    const TableField *f = m_fields[size_t(fieldIndex)].get();
    if (row == m_pos && m_state == TableState::Edit)
        return m_buffer[size_t(f->m_column)];
    return m_view[size_t(row)]->values[size_t(f->m_column)];
}

int Table::logColumnCount() const
{
    return m_active ? fieldCount() : 0;
}

QString Table::logColumnName(int column) const
{
    return column >= 0 && column < fieldCount() ? m_fields[size_t(column)]->fieldName() : QString();
}

int Table::logRowCount() const
{
    return recordCount();
}

QString Table::logValue(int row, int column) const
{
    if (column < 0 || column >= fieldCount())
        return QString();
    return TableTypes::toText(valueAt(row, column), m_fields[size_t(column)]->dataType());
}
