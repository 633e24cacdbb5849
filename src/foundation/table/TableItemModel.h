#pragma once

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QPointer>

class Table;

// An item model over a table: one column per field, one row per visible row. Display and
// edit roles give the typed value (NULL: an invalid QVariant); editing posts the row.
// The table's current row and the selection model's current row follow each other.
// A change of one row reaches views as that row inserted, removed, moved or changed.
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
    // A row change the table has made already while views hear of it (between the begin and
    // the end call): model rows keep the numbers they had before it.
    struct Pending
    {
        enum class Kind { None, Inserted, Removed, Moved };
        Kind kind = Kind::None;
        int from = -1;
        int to = -1;
    };

    void tableReset();
    void tableRowChanged(int row);
    void tableRowInserted(int row);
    void tableRowRemoved(int row);
    void tableRowMoved(int from, int to);
    void tableCurrentChanged(int row);
    void selectionCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    int tableRow(int modelRow) const; // -1: a row the table no longer has

    QPointer<Table> m_table;
    QPointer<QItemSelectionModel> m_selection;
    int m_rows = 0;
    int m_columns = 0;
    bool m_syncing = false;
    Pending m_pending;
};
