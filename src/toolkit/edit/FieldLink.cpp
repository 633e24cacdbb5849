/*
 * Relays a source's signals to one edit and carries the edit's value back to the table. A write
 * runs from updateRecord() through edit() to canModify(), and each step can refuse it. Both table
 * calls set m_busy, which mutes sourceDataChanged() while the link itself causes the change.
 * Exceptions from the table end here: they are logged and show up as a false result.
 */
#include "FieldLink.h"

#include "DataSource.h"
#include "log/VaqLog.h"
#include "table/Table.h"

FieldLink::FieldLink(QObject *parent) : QObject(parent) {}

void FieldLink::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::dataChanged, this, &FieldLink::sourceDataChanged);
        connect(source, &DataSource::stateChanged, this, &FieldLink::stateChanged);
    }
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
}

void FieldLink::setFieldName(const QString &name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
}

void FieldLink::setReadOnly(bool value)
{
    if (m_readOnly == value)
        return;
    m_readOnly = value;
    Q_EMIT stateChanged();
}

void FieldLink::sourceDataChanged()
{
    if (!m_busy)
        Q_EMIT dataChanged();
}

TableField *FieldLink::field() const
{
    Table *table = m_source ? m_source->dataSet() : nullptr;
    if (!table || !table->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return table->findField(m_fieldName);
}

bool FieldLink::editing() const
{
    const TableState state = m_source ? m_source->state() : TableState::Inactive;
    return state == TableState::Edit || state == TableState::Insert;
}

bool FieldLink::canModify() const
{
    TableField *f = field();
    // A non-null field() implies a live m_source, so the last operand may dereference it; keep
    // this order.
    return !m_readOnly && f && !f->isCalculated() && (editing() || m_source->autoEdit());
}

bool FieldLink::edit()
{
    if (!canModify())
        return false;
    if (editing())
        return true;
    // Entering edit state may make the source signal new data, and reloading then would replace
    // what the user just typed.
    m_busy = true;
    try {
        m_source->dataSet()->edit();
    } catch (const std::exception &error) {
        siMain().logException(error, QStringLiteral("FieldLink.edit"));
    }
    m_busy = false;
    return editing();
}

bool FieldLink::updateRecord(const QVariant &value)
{
    if (!edit())
        return false;
    bool written = false;
    m_busy = true;
    try {
        field()->setValue(value);
        written = true;
    } catch (const std::exception &error) {
        siMain().logException(error, QStringLiteral("FieldLink.updateRecord"));
    }
    m_busy = false;
    // Sent after a failed write too, so the edit shows what the field really holds.
    Q_EMIT dataChanged();
    return written;
}
