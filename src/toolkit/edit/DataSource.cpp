#include "DataSource.h"

#include "table/Table.h"

DataSource::DataSource(QObject *parent) : QObject(parent) {}

Table *DataSource::dataSet() const
{
    return m_table;
}

void DataSource::setDataSet(Table *table)
{
    if (m_table == table)
        return;
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (table) {
        connect(table, &Table::structureReset, this, &DataSource::dataChanged);
        connect(table, &Table::currentRowChanged, this, &DataSource::dataChanged);
        connect(table, &Table::rowChanged, this, [this](int index) {
            if (m_table && index == m_table->currentIndex())
                Q_EMIT dataChanged();
        });
        connect(table, &Table::stateChanged, this, [this] {
            Q_EMIT stateChanged();
            Q_EMIT dataChanged(); // a cancel brings the old values back
        });
    }
    Q_EMIT stateChanged();
    Q_EMIT dataChanged();
}

TableState DataSource::state() const
{
    return m_table ? m_table->state() : TableState::Inactive;
}
