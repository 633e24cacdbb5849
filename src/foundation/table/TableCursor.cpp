#include "Table.h"

#include <algorithm>

// Moving the cursor over the visible rows; every move posts or cancels a pending edit first.

void Table::checkActive() const
{
    if (!m_active)
        throw TableError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

TableRow *Table::currentRow() const
{
    ensureView();
    if (m_pos < 0 || m_pos >= int(m_view.size()))
        return nullptr;
    return m_view[size_t(m_pos)];
}

void Table::moveTo(int pos)
{
    fire(m_events.beforeScroll);
    setPos(pos);
    m_bof = m_eof = false;
    cursorMoved(true);
}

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
    if (m_pos >= 0 && m_pos + 1 < int(m_view.size()))
        moveTo(m_pos + 1);
    else
        m_eof = true;
}

void Table::prior()
{
    checkActive();
    checkBrowseMode();
    ensureView();
    if (m_pos > 0)
        moveTo(m_pos - 1);
    else
        m_bof = true;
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
    if (pos != m_pos)
        moveTo(pos);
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
    moveTo(found);
    return true;
}

