#include "TableItemModel.h"

#include "Table.h"
#include "util/VaqExceptionGuard.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>

TableItemModel::TableItemModel(Table *table, QObject *parent)
    : QAbstractTableModel(parent)
    , m_table(table)
{
    if (table) {
        connect(table, &Table::structureReset, this, &TableItemModel::tableReset);
        connect(table, &Table::rowChanged, this, &TableItemModel::tableRowChanged);
        connect(table, &Table::rowInserted, this, &TableItemModel::tableRowInserted);
        connect(table, &Table::rowRemoved, this, &TableItemModel::tableRowRemoved);
        connect(table, &Table::rowMoved, this, &TableItemModel::tableRowMoved);
        connect(table, &Table::currentRowChanged, this, &TableItemModel::tableCurrentChanged);
        m_rows = table->recordCount();
        m_columns = table->isActive() ? table->fieldCount() : 0;
    }
}

int TableItemModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TableItemModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TableItemModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const int row = tableRow(index.row());
    return row < 0 ? QVariant() : m_table->valueAt(row, index.column());
}

int TableItemModel::tableRow(int modelRow) const
{
    const int f = m_pending.from;
    const int t = m_pending.to;
    switch (m_pending.kind) {
    case Pending::Kind::None:
        break;
    case Pending::Kind::Inserted:
        return modelRow < f ? modelRow : modelRow + 1;
    case Pending::Kind::Removed:
        return modelRow < f ? modelRow : (modelRow == f ? -1 : modelRow - 1);
    case Pending::Kind::Moved:
        if (modelRow == f)
            return t;
        if (f < t && modelRow > f && modelRow <= t)
            return modelRow - 1;
        if (t < f && modelRow >= t && modelRow < f)
            return modelRow + 1;
        break;
    }
    return modelRow;
}

bool TableItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || role != Qt::EditRole || !index.isValid() || index.row() >= m_rows
        || index.column() >= m_columns)
        return false;
    TableField *field = m_table->fieldAt(index.column());
    if (field->isCalculated())
        return false;
    const QString where = QStringLiteral("TableItemModel");
    if (vaqGuard(where, [&] {
            m_table->setRecNo(index.row() + 1);
            m_table->edit();
            field->setValue(value);
            m_table->post();
        }))
        return true;
    vaqTry(where, [&] {
        if (m_table->isEditing())
            m_table->cancel();
    });
    return false;
}

QVariant TableItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_table)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < m_columns ? m_table->fieldAt(section)->displayLabel()
                                                   : QVariant();
    return section + 1;
}

Qt::ItemFlags TableItemModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || !m_table)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() < m_columns && !m_table->fieldAt(index.column())->isCalculated())
        f |= Qt::ItemIsEditable;
    return f;
}

void TableItemModel::setSelectionModel(QItemSelectionModel *selection)
{
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    if (selection) {
        connect(selection, &QItemSelectionModel::currentRowChanged, this,
                &TableItemModel::selectionCurrentChanged);
        if (m_table)
            tableCurrentChanged(m_table->currentIndex());
    }
}

void TableItemModel::tableReset()
{
    // The table has changed already; views ask for nothing between the two calls.
    beginResetModel();
    m_rows = m_table ? m_table->recordCount() : 0;
    m_columns = m_table && m_table->isActive() ? m_table->fieldCount() : 0;
    endResetModel();
    if (m_table)
        tableCurrentChanged(m_table->currentIndex());
}

void TableItemModel::tableRowChanged(int row)
{
    if (row < 0 || row >= m_rows || m_columns == 0)
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
}

void TableItemModel::tableRowInserted(int row)
{
    if (!m_table || row < 0 || row > m_rows || m_table->recordCount() != m_rows + 1) {
        tableReset();
        return;
    }
    // The selection must not pull the table's cursor while the rows shift.
    const QScopedValueRollback<bool> quiet(m_syncing, true);
    m_pending = {Pending::Kind::Inserted, row, row};
    beginInsertRows(QModelIndex(), row, row);
    m_pending = {};
    ++m_rows;
    endInsertRows();
}

void TableItemModel::tableRowRemoved(int row)
{
    if (!m_table || row < 0 || row >= m_rows || m_table->recordCount() != m_rows - 1) {
        tableReset();
        return;
    }
    const QScopedValueRollback<bool> quiet(m_syncing, true);
    m_pending = {Pending::Kind::Removed, row, row};
    beginRemoveRows(QModelIndex(), row, row);
    m_pending = {};
    --m_rows;
    endRemoveRows();
}

void TableItemModel::tableRowMoved(int from, int to)
{
    if (!m_table || from < 0 || to < 0 || from >= m_rows || to >= m_rows
        || m_table->recordCount() != m_rows) {
        tableReset();
        return;
    }
    if (from != to) {
        const QScopedValueRollback<bool> quiet(m_syncing, true);
        m_pending = {Pending::Kind::Moved, from, to};
        const bool moving = beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
        m_pending = {};
        if (moving)
            endMoveRows();
    }
    tableRowChanged(to);
}

void TableItemModel::tableCurrentChanged(int row)
{
    if (!m_selection || m_syncing)
        return;
    m_syncing = true;
    if (row >= 0 && row < m_rows && m_columns > 0) {
        const int column = m_selection->currentIndex().isValid()
            ? m_selection->currentIndex().column() : 0;
        m_selection->setCurrentIndex(index(row, column),
                                     QItemSelectionModel::ClearAndSelect
                                         | QItemSelectionModel::Rows);
    } else {
        m_selection->clearCurrentIndex();
    }
    m_syncing = false;
}

void TableItemModel::selectionCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    if (m_syncing || !m_table || !current.isValid() || !m_table->isActive())
        return;
    if (current.row() == m_table->currentIndex())
        return;
    {
        // A row that cannot be posted keeps the cursor where it is; the reporter hears why.
        const QScopedValueRollback<bool> syncing(m_syncing, true);
        vaqGuard(QStringLiteral("TableItemModel"), [&] { m_table->setRecNo(current.row() + 1); });
    }
    if (m_table->currentIndex() != current.row())
        tableCurrentChanged(m_table->currentIndex());
}
