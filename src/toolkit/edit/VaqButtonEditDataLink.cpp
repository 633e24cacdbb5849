#include "VaqButtonEditDataLink.h"

#include "table/Table.h"

VaqButtonEditDataLink::VaqButtonEditDataLink(QObject *parent) : QObject(parent) {}

void VaqButtonEditDataLink::setDataSource(Table *table)
{
    if (table == m_table)
        return;
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (table) {
        connect(table, &Table::structureReset, this, &VaqButtonEditDataLink::notifyData);
        connect(table, &Table::currentRowChanged, this, &VaqButtonEditDataLink::notifyData);
        connect(table, &Table::rowChanged, this, &VaqButtonEditDataLink::rowTouched);
        connect(table, &Table::stateChanged, this, &VaqButtonEditDataLink::tableStateChanged);
        connect(table, &QObject::destroyed, this, &VaqButtonEditDataLink::tableStateChanged);
    }
    tableStateChanged();
}

void VaqButtonEditDataLink::setDataField(const QString &name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    m_wasActive = !active(); // always report the new binding
    tableStateChanged();
}

bool VaqButtonEditDataLink::active() const
{
    return m_table && m_table->isActive();
}

TableField *VaqButtonEditDataLink::field() const
{
    if (!active() || m_fieldName.isEmpty())
        return nullptr;
    return m_table->findField(m_fieldName);
}

bool VaqButtonEditDataLink::isNumericField() const
{
    const TableField *f = field();
    if (!f)
        return false;
    switch (f->dataType()) {
    case FieldType::Smallint:
    case FieldType::Integer:
    case FieldType::Largeint:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD:
    case FieldType::FMTBcd:
        return true;
    default:
        return false;
    }
}

bool VaqButtonEditDataLink::canModify() const
{
    const TableField *f = field();
    return f && !m_readOnly && !f->isCalculated();
}

void VaqButtonEditDataLink::edit()
{
    if (m_table && m_table->state() == TableState::Browse)
        m_table->edit();
}

void VaqButtonEditDataLink::rowTouched(int index)
{
    if (m_table && index == m_table->currentIndex())
        notifyData();
}

void VaqButtonEditDataLink::tableStateChanged()
{
    const bool now = active();
    if (now != m_wasActive) {
        m_wasActive = now;
        Q_EMIT activeChanged();
    }
    notifyData();
}

void VaqButtonEditDataLink::notifyData()
{
    if (!m_blocked)
        Q_EMIT dataChanged();
}
