#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

class Table;

// An item model over a table: one column per field, one row per visible row. Display and
// edit roles give the typed value (NULL: an invalid QVariant); editing posts the row.
// The table's current row and the selection model's current row follow each other.
class TableItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TableItemModel(Table *table, QObject *parent = nullptr);

    Table *table() const { return m_table.data(); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Binds a view's selection model; nullptr unbinds.
    void setSelectionModel(QItemSelectionModel *selection);
    QItemSelectionModel *selectionModel() const { return m_selection.data(); }

private:
    void tableReset();
    void tableRowChanged(int row);
    void tableCurrentChanged(int row);
    void selectionCurrentChanged(const QModelIndex &current, const QModelIndex &previous);

    QPointer<Table> m_table;
    QPointer<QItemSelectionModel> m_selection;
    int m_rows = 0;
    int m_columns = 0;
    bool m_syncing = false;
};
