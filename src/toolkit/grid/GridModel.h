#pragma once

#include <QAbstractItemModel>
#include <QPointer>

#include <vector>

class GridColumn;
class GridView;

// The rows a grid view shows, over the table's item model: group rows, data rows in the
// view's sort order and, below each master row, detail rows read from the pattern view's
// table. Sections are the view's column slots. Rebuilt as a whole on every change of rows,
// order or columns (sorting is n log n; nothing is quadratic).
class GridModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum class NodeKind { Root, Group, Data, Detail, DetailHeader };
    // Role under which the table's model gives a field's stored value.
    static constexpr int ValueRole = Qt::EditRole;

    explicit GridModel(GridView *view);

    void setSourceModel(QAbstractItemModel *model);
    void setDetailSourceModel(QAbstractItemModel *model);
    QAbstractItemModel *sourceModel() const { return m_source.data(); }

    // Rebuilds now, or at the view's last endUpdate while it is updating.
    void invalidate();
    void flush(); // a pending rebuild now
    bool isDirty() const { return m_dirty; }
    int resetCount() const { return m_resetCount; }

    NodeKind kind(const QModelIndex &index) const;
    int sourceRow(const QModelIndex &index) const; // table row of a data or detail row; -1 else
    GridView *viewAt(const QModelIndex &index) const; // the pattern for detail rows
    const std::vector<GridColumn *> *columnsAt(const QModelIndex &index) const;
    QVariant value(const QModelIndex &index, const GridColumn *column) const;
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    QModelIndex indexOfDetail(int masterSourceRow, int detailRow, int column = 0) const;
    int detailCount(int masterSourceRow) const;
    int groupLevel(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Node
    {
        int parent = -1;
        int row = 0;
        NodeKind kind = NodeKind::Root;
        int source = -1;
        int level = -1; // group level
        QVariant groupValue;
        std::vector<int> children;
    };

    void rebuild();
    void build();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void detailDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    int addNode(int parent, NodeKind kind, int source);
    QModelIndex indexOfNode(int node, int column) const;
    QString expansionKey(int node) const;
    const GridView *nodeView(int node) const;

    GridView *m_view;
    QPointer<QAbstractItemModel> m_source;
    QPointer<QAbstractItemModel> m_detailSource;
    QList<QMetaObject::Connection> m_conns;
    QList<QMetaObject::Connection> m_detailConns;
    std::vector<Node> m_nodes;
    std::vector<int> m_nodeOfSource;
    std::vector<int> m_nodeOfDetailSource;
    std::vector<int> m_keyColumns; // source columns that order or group the rows
    int m_sectionCount = 0;
    bool m_dirty = false;
    int m_resetCount = 0;
};
