#include "Table.h"

#include "TableFilter.h"

#include <algorithm>

namespace {

QString notEditing()
{
    return QStringLiteral("Dataset not in edit or insert mode");
}

} // namespace

// Makes field reads (and calculated-field writes) go to one row for a while.
class Table::EvalScope
{
public:
    EvalScope(const Table *table, const std::vector<QVariant> *values,
              std::vector<QVariant> *calc = nullptr)
        : m_table(const_cast<Table *>(table))
        , m_oldEval(table->m_evalValues)
        , m_oldCalc(table->m_calcValues)
    {
        m_table->m_evalValues = values;
        m_table->m_calcValues = calc;
    }
    ~EvalScope()
    {
        m_table->m_evalValues = m_oldEval;
        m_table->m_calcValues = m_oldCalc;
    }
    EvalScope(const EvalScope &) = delete;
    EvalScope &operator=(const EvalScope &) = delete;

private:
    Table *m_table;
    const std::vector<QVariant> *m_oldEval;
    std::vector<QVariant> *m_oldCalc;
};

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

// ---------------------------------------------------------------- construction

Table::Table(QObject *parent)
    : QObject(parent)
    , m_storage(std::make_shared<TableStorage>())
{
    m_storage->attach(this);
}

Table::~Table()
{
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
    m_viewStruct = 0;
    m_curSerial = 0;
    m_pos = -1;
    ensureView();
    setPos(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
    emitReset();
    Q_EMIT stateChanged(m_state);
    cursorMoved(false);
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

// ---------------------------------------------------------------- view

void Table::checkActive() const
{
    if (!m_active)
        throw TableError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Table::checkEditing() const
{
    if (m_state != TableState::Edit && m_state != TableState::Insert)
        throw TableError(notEditing());
}

bool Table::selective() const
{
    return (m_filtered && (m_filterExpr || m_filterPredicate)) || !m_sortKeys.empty()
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

bool Table::rowLess(const TableRow *a, const TableRow *b) const
{
    for (const SortKey &k : m_sortKeys) {
        int c = TableTypes::compare(a->values[size_t(k.column)], b->values[size_t(k.column)],
                                    k.type, k.caseInsensitive);
        if (k.descending)
            c = -c;
        if (c != 0)
            return c < 0;
    }
    return false;
}

namespace {

// Sort keys of all rows in contiguous arrays, so that sorting many rows does not chase
// pointers into every row for every comparison.
struct KeyColumn
{
    enum class Kind { Integer, Float, Text, Other };
    Kind kind = Kind::Other;
    bool caseInsensitive = false;
    bool descending = false;
    FieldType type = FieldType::String;
    std::vector<char> isNull;
    std::vector<qint64> integers;
    std::vector<double> floats;
    std::vector<qsizetype> offsets; // Text: start in chars, end = offsets[i + 1]
    QString chars;
    std::vector<const QVariant *> others;

    // Replaces the texts by their rank among the distinct texts, so that the row sort
    // compares integers; equal texts (under the key's case rule) get equal ranks.
    void rankTexts(size_t n)
    {
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        auto text = [this](size_t i) {
            return QStringView(chars).mid(offsets[i], offsets[i + 1] - offsets[i]);
        };
        std::vector<quint32> byText;
        byText.reserve(n);
        for (size_t i = 0; i < n; ++i)
            if (!isNull[i])
                byText.push_back(quint32(i));
        std::sort(byText.begin(), byText.end(), [&](quint32 a, quint32 b) {
            return QtPrivate::compareStrings(text(a), text(b), cs) < 0;
        });
        integers.assign(n, 0);
        qint64 rank = 0;
        for (size_t k = 0; k < byText.size(); ++k) {
            if (k > 0 && QtPrivate::compareStrings(text(byText[k - 1]), text(byText[k]), cs) != 0)
                ++rank;
            integers[byText[k]] = rank;
        }
        kind = Kind::Integer;
    }

    int compare(size_t a, size_t b) const
    {
        const bool an = isNull[a];
        const bool bn = isNull[b];
        int c = 0;
        if (an || bn) {
            c = an == bn ? 0 : (an ? -1 : 1);
        } else {
            switch (kind) {
            case Kind::Integer:
                c = integers[a] < integers[b] ? -1 : (integers[b] < integers[a] ? 1 : 0);
                break;
            case Kind::Float:
                c = floats[a] < floats[b] ? -1 : (floats[b] < floats[a] ? 1 : 0);
                break;
            case Kind::Text: {
                const QStringView sa = QStringView(chars).mid(offsets[a], offsets[a + 1] - offsets[a]);
                const QStringView sb = QStringView(chars).mid(offsets[b], offsets[b + 1] - offsets[b]);
                c = QtPrivate::compareStrings(sa, sb, caseInsensitive ? Qt::CaseInsensitive
                                                                      : Qt::CaseSensitive);
                c = c < 0 ? -1 : (c > 0 ? 1 : 0);
                break;
            }
            case Kind::Other:
                c = TableTypes::compare(*others[a], *others[b], type, caseInsensitive);
                break;
            }
        }
        return descending ? -c : c;
    }
};

} // namespace

void Table::sortView() const
{
    const size_t n = m_view.size();
    if (n < 2)
        return;
    std::vector<KeyColumn> keys(m_sortKeys.size());
    for (size_t k = 0; k < m_sortKeys.size(); ++k) {
        const SortKey &sk = m_sortKeys[k];
        KeyColumn &kc = keys[k];
        kc.caseInsensitive = sk.caseInsensitive;
        kc.descending = sk.descending;
        kc.type = sk.type;
        if (TableTypes::isIntegerType(sk.type) || sk.type == FieldType::Boolean
            || sk.type == FieldType::Date || sk.type == FieldType::Time)
            kc.kind = KeyColumn::Kind::Integer;
        else if (TableTypes::isFloatType(sk.type))
            kc.kind = KeyColumn::Kind::Float;
        else if (TableTypes::isStringType(sk.type))
            kc.kind = KeyColumn::Kind::Text;
        kc.isNull.resize(n);
        switch (kc.kind) {
        case KeyColumn::Kind::Integer: kc.integers.resize(n); break;
        case KeyColumn::Kind::Float: kc.floats.resize(n); break;
        case KeyColumn::Kind::Text: kc.offsets.resize(n + 1); break;
        case KeyColumn::Kind::Other: kc.others.resize(n); break;
        }
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = m_view[i]->values[size_t(sk.column)];
            kc.isNull[i] = !v.isValid();
            switch (kc.kind) {
            case KeyColumn::Kind::Integer:
                if (!v.isValid())
                    break;
                if (sk.type == FieldType::Date)
                    kc.integers[i] = v.toDate().toJulianDay();
                else if (sk.type == FieldType::Time)
                    kc.integers[i] = v.toTime().msecsSinceStartOfDay();
                else if (sk.type == FieldType::Boolean)
                    kc.integers[i] = v.toBool() ? 1 : 0;
                else
                    kc.integers[i] = v.toLongLong();
                break;
            case KeyColumn::Kind::Float:
                kc.floats[i] = v.isValid() ? v.toDouble() : 0.0;
                break;
            case KeyColumn::Kind::Text:
                kc.offsets[i] = kc.chars.size();
                if (v.isValid())
                    kc.chars += v.typeId() == QMetaType::QString
                        ? *static_cast<const QString *>(v.constData()) : v.toString();
                break;
            case KeyColumn::Kind::Other:
                kc.others[i] = &v;
                break;
            }
        }
        if (kc.kind == KeyColumn::Kind::Text) {
            kc.offsets[n] = kc.chars.size();
            kc.rankTexts(n);
        }
    }
    std::vector<quint32> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = quint32(i);
    // Ties fall back to the physical position, which keeps the sort stable.
    std::sort(order.begin(), order.end(), [&keys](quint32 a, quint32 b) {
        for (const KeyColumn &kc : keys) {
            const int c = kc.compare(a, b);
            if (c != 0)
                return c < 0;
        }
        return a < b;
    });
    std::vector<TableRow *> sorted(n);
    for (size_t i = 0; i < n; ++i)
        sorted[i] = m_view[order[i]];
    m_view.swap(sorted);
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
    if (!m_sortKeys.empty())
        sortView();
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

TableRow *Table::currentRow() const
{
    ensureView();
    if (m_pos < 0 || m_pos >= int(m_view.size()))
        return nullptr;
    return m_view[size_t(m_pos)];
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

void Table::computeCalc(TableRow *row)
{
    if (!m_events.onCalcFields || !eventsEnabled())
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

void Table::emitReset()
{
    if (m_controlsDisabled > 0) {
        m_pendingReset = true;
        return;
    }
    Q_EMIT structureReset();
}

void Table::emitRowChanged(int index)
{
    if (m_controlsDisabled > 0) {
        m_pendingReset = true;
        return;
    }
    Q_EMIT rowChanged(index);
}

void Table::emitCurrent()
{
    if (m_controlsDisabled > 0) {
        m_pendingReset = true;
        return;
    }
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

void Table::masterChanged()
{
    if (!m_active)
        return;
    // The master may have opened (or changed its structure) since the link was resolved.
    try {
        compileMaster();
    } catch (const TableError &) {
        m_masterCols.clear();
        m_detailCols.clear();
    }
    m_viewStruct = 0; // the link values changed: rebuild
    m_curSerial = 0;
    ensureView();
    setPos(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
    emitReset();
    cursorMoved(true);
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

void Table::dropEditOf(TableRow *row)
{
    for (Table *t : m_storage->liveTables()) {
        if (t != this && t->m_state == TableState::Edit && (!row || t->m_editRow == row))
            t->cancelSilently();
    }
}

void Table::resetAfterStorageChange()
{
    for (Table *t : m_storage->liveTables()) {
        if (!t->isActive())
            continue;
        t->ensureView();
        t->emitReset();
        t->cursorMoved(false);
    }
}

// ---------------------------------------------------------------- cursor

void Table::first()
{
    checkActive();
    checkBrowseMode();
    fire(m_events.beforeScroll);
    ensureView();
    setPos(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
    cursorMoved(true);
}

void Table::last()
{
    checkActive();
    checkBrowseMode();
    fire(m_events.beforeScroll);
    ensureView();
    setPos(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
    cursorMoved(true);
}

void Table::next()
{
    checkActive();
    checkBrowseMode();
    ensureView();
    if (m_pos >= 0 && m_pos + 1 < int(m_view.size())) {
        fire(m_events.beforeScroll);
        setPos(m_pos + 1);
        m_bof = m_eof = false;
        cursorMoved(true);
    } else {
        m_eof = true;
    }
}

void Table::prior()
{
    checkActive();
    checkBrowseMode();
    ensureView();
    if (m_pos > 0) {
        fire(m_events.beforeScroll);
        setPos(m_pos - 1);
        m_bof = m_eof = false;
        cursorMoved(true);
    } else {
        m_bof = true;
    }
}

bool Table::eof() const
{
    if (!m_active)
        return true;
    ensureView();
    return m_eof || m_view.empty();
}

bool Table::bof() const
{
    if (!m_active)
        return true;
    ensureView();
    return m_bof || m_view.empty();
}

int Table::recNo() const
{
    if (!m_active)
        return 0;
    ensureView();
    return m_pos + 1;
}

void Table::setRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    ensureView();
    if (m_view.empty())
        return;
    const int pos = std::clamp(recNo, 1, int(m_view.size())) - 1;
    if (pos == m_pos)
        return;
    fire(m_events.beforeScroll);
    setPos(pos);
    m_bof = m_eof = false;
    cursorMoved(true);
}

int Table::recordCount() const
{
    if (!m_active)
        return 0;
    ensureView();
    return int(m_view.size());
}

bool Table::locate(const QString &fieldNames, const QVariant &value, LocateOptions options)
{
    if (value.typeId() == QMetaType::QVariantList)
        return locate(fieldNames, value.toList(), options);
    return locate(fieldNames, QVariantList{value}, options);
}

bool Table::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    checkActive();
    const QStringList names = TableTypes::splitFieldNames(fieldNames);
    if (names.isEmpty() || names.size() != values.size())
        throw TableError(QStringLiteral("Locate needs one value per field (%1)").arg(fieldNames));
    struct Key
    {
        int column;
        FieldType type;
        QVariant value;
        bool text;
    };
    std::vector<Key> keys;
    for (int i = 0; i < names.size(); ++i) {
        const TableField *f = field(names.at(i));
        Key k{f->m_column, f->dataType(), QVariant(), TableTypes::isStringType(f->dataType())};
        try {
            k.value = TableTypes::convert(values.at(i), f->dataType(), 0);
        } catch (const TableError &) {
            return false; // a value the field cannot hold matches no row
        }
        keys.push_back(k);
    }
    checkBrowseMode();
    ensureView();
    const bool ci = options.testFlag(LocateOption::CaseInsensitive);
    const bool partial = options.testFlag(LocateOption::PartialKey);
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int found = -1;
    for (size_t i = 0; i < m_view.size() && found < 0; ++i) {
        const TableRow *row = m_view[i];
        bool match = true;
        for (const Key &k : keys) {
            const QVariant &v = row->values[size_t(k.column)];
            if (!k.value.isValid() || !v.isValid()) {
                match = !k.value.isValid() && !v.isValid();
            } else if (k.text) {
                match = partial ? v.toString().startsWith(k.value.toString(), cs)
                                : v.toString().compare(k.value.toString(), cs) == 0;
            } else {
                match = TableTypes::compare(v, k.value, k.type) == 0;
            }
            if (!match)
                break;
        }
        if (match)
            found = int(i);
    }
    if (found < 0)
        return false;
    fire(m_events.beforeScroll);
    setPos(found);
    m_bof = m_eof = false;
    cursorMoved(true);
    return true;
}

// ---------------------------------------------------------------- states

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
    TableStorage &st = *m_storage;
    const bool wasFresh = viewFresh();

    if (m_state == TableState::Edit) {
        TableRow *row = m_editRow;
        bool differs = false;
        for (const auto &f : m_fields) {
            if (f->isCalculated())
                continue;
            const size_t c = size_t(f->m_column);
            if (!(row->values[c] == m_buffer[c])
                || row->values[c].isValid() != m_buffer[c].isValid()) {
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

        bool reordered = false;
        if (differs && wasFresh && selective()) {
            // Put the row where filter and sort want it now.
            std::vector<QVariant> mv;
            const bool haveMaster = !m_master.isNull() && masterLinkValues(mv);
            m_view.erase(m_view.begin() + m_pos);
            if (accepts(row, haveMaster ? &mv : nullptr)) {
                auto it = m_sortKeys.empty()
                    ? m_view.begin() + m_pos
                    : std::upper_bound(m_view.begin(), m_view.end(), row,
                                       [this](const TableRow *a, const TableRow *b) {
                                           return rowLess(a, b);
                                       });
                const int newPos = int(it - m_view.begin());
                m_view.insert(it, row);
                reordered = newPos != m_pos;
                setPos(newPos);
            } else {
                reordered = true;
                setPos(m_view.empty() ? -1 : std::min(m_pos, int(m_view.size()) - 1));
            }
            m_viewValue = st.m_valueGen;
        } else if (wasFresh) {
            m_viewValue = st.m_valueGen;
        } else {
            ensureView();
            reordered = true;
        }
        Q_EMIT stateChanged(m_state);
        if (reordered)
            emitReset();
        else
            emitRowChanged(m_pos);
        if (differs)
            notifyOthers();
        if (reordered)
            emitCurrent();
        notifyDetails();
        fire(m_events.afterPost);
        return;
    }

    // Insert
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

    if (wasFresh) {
        std::vector<QVariant> mv;
        const bool haveMaster = !m_master.isNull() && masterLinkValues(mv);
        if (!selective() || accepts(row, haveMaster ? &mv : nullptr)) {
            std::vector<TableRow *>::iterator it;
            if (!m_sortKeys.empty())
                it = std::upper_bound(m_view.begin(), m_view.end(), row,
                                      [this](const TableRow *a, const TableRow *b) {
                                          return rowLess(a, b);
                                      });
            else if (m_appending || m_pos < 0)
                it = m_view.end();
            else
                it = m_view.begin() + m_pos;
            const int newPos = int(it - m_view.begin());
            m_view.insert(it, row);
            setPos(newPos);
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
    emitReset();
    notifyOthers();
    emitCurrent();
    notifyDetails();
    fire(m_events.afterPost);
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
    if (m_active) {
        m_viewStruct = 0;
        ensureView();
        emitReset();
        cursorMoved(false);
    }
}

void Table::setFilterPredicate(std::function<bool(Table &)> predicate)
{
    if (m_active)
        checkBrowseMode();
    m_filterPredicate = std::move(predicate);
    if (m_active) {
        m_viewStruct = 0;
        ensureView();
        emitReset();
        cursorMoved(false);
    }
}

void Table::setFiltered(bool filtered)
{
    if (m_active)
        checkBrowseMode();
    m_filtered = filtered;
    if (m_active) {
        m_viewStruct = 0;
        ensureView();
        emitReset();
        cursorMoved(false);
    }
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
    m_sortKeys.clear();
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
    for (const QString &name : TableTypes::splitFieldNames(names)) {
        const TableField *f = field(name);
        m_sortKeys.push_back({f->m_column, f->dataType(),
                              options.testFlag(SortOption::CaseInsensitive),
                              options.testFlag(SortOption::Descending)});
    }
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
    if (m_active) {
        m_viewStruct = 0;
        ensureView();
        emitReset();
        cursorMoved(false);
    }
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
    if (m_active) {
        m_viewStruct = 0;
        ensureView();
        emitReset();
        cursorMoved(false);
    }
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

// ---------------------------------------------------------------- loading and copying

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
    m_curSerial = 0;
    m_pos = -1;
    ensureView();
    setPos(m_view.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.empty();
    for (Table *t : st.liveTables()) {
        if (t != this && t->isActive()) {
            t->ensureView();
            t->emitReset();
            t->cursorMoved(false);
        }
    }
    emitReset();
    cursorMoved(true);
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
