#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <vector>

class GridColumn;
class GridView;

// The rows a grid view shows, over the table's item model: group rows, data rows in the
// view's sort order and, below each master row, detail rows read from the pattern view's
// table. Sections are the view's column slots. A row inserted, removed, moved or changed in
// either table updates the rows it touches in place (views keep scroll position, selection
// and expanded rows); a reset of a table, a new order, grouping or set of columns rebuilds
// it as a whole (sorting is n log n; nothing is quadratic).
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
    QAbstractItemModel *detailSourceModel() const { return m_detailSource.data(); }
    // Counts of the changes the source and the detail source model have signalled (rows,
    // values, columns, resets), a new model included.
    quint64 sourceChanges() const { return m_sourceChanges; }
    quint64 detailChanges() const { return m_detailChanges; }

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
    // Background, text colour or font of a data or detail row's cell of v's section, the row
    // being the row-th of its parent: the section's style, then the odd or even rows' style,
    // then the view's content style; invalid when none sets it.
    static QVariant cellStyle(const GridView *v, int section, int row, int role);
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
        QString linkKey; // data rows with details: the key their details carry
        std::vector<int> children;
        bool alive = true;
    };
    struct SortColumn;
    struct OrderKey
    {
        int column;
        bool descending;
    };
    // One table's side of the tree: its model, the columns that order its rows, the key
    // that links details to masters.
    struct Side
    {
        std::vector<OrderKey> keys; // group keys first, then the sort keys
        int groupKeys = 0;
        int linkColumn = -1;

        bool ordersBy(int firstColumn, int lastColumn) const
        {
            return std::any_of(keys.begin(), keys.end(), [&](const OrderKey &k) {
                return k.column >= firstColumn && k.column <= lastColumn;
            });
        }
        bool linksBy(int firstColumn, int lastColumn) const
        {
            return linkColumn >= firstColumn && linkColumn <= lastColumn;
        }
    };

    void countChanges(QAbstractItemModel *model, QList<QMetaObject::Connection> &connections, quint64 &count);
    void rebuild();
    void build();
    std::vector<int> orderedRows(const GridView *view, QAbstractItemModel *model, Side &side,
                                 std::vector<SortColumn> &columns) const;
    int makeNode(NodeKind kind, int source);
    int addNode(int parent, NodeKind kind, int source);
    QModelIndex indexOfNode(int node, int column) const;
    QString expansionKey(int node) const;
    const GridView *nodeView(int node) const;

    // Row by row upkeep
    bool updatesInPlace();
    QVariant sourceValue(QAbstractItemModel *model, int row, int column) const;
    QString linkKey(QAbstractItemModel *model, int row, int column) const;
    int compareRows(QAbstractItemModel *model, const Side &side, int firstKey, int a, int b) const;
    int groupFor(int sourceRow, bool create);
    int sortedPosition(int parent, int first, int skipRow, QAbstractItemModel *model,
                       const Side &side, int firstKey, int sourceRow) const;
    int dataPosition(int parent, int sourceRow, int skipRow) const;
    int detailPosition(int master, int detailRow, int skipRow) const;
    int firstDetailChild(int master) const;
    void insertNode(int parent, int row, int node);
    void removeNode(int node);
    void moveNode(int node, int newParent, int newRow);
    void freeSubtree(int node);
    void dropEmptyGroups(int group);
    void placeSourceRow(int sourceRow);
    void replaceSourceRow(int sourceRow);
    void attachDetails(int master);
    void placeDetailRow(int master, int detailRow);
    std::vector<int> detailNodesOf(int detailRow) const;
    void emitRowChanged(int node);

    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void sourceRowsInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &parent, int first, int last);
    void sourceRowsMoved(const QModelIndex &parent, int first, int last,
                         const QModelIndex &destination, int row);
    void detailDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void detailRowsInserted(const QModelIndex &parent, int first, int last);
    void detailRowsRemoved(const QModelIndex &parent, int first, int last);
    void detailRowsMoved(const QModelIndex &parent, int first, int last,
                         const QModelIndex &destination, int row);

    GridView *m_view;
    QPointer<QAbstractItemModel> m_source;
    QPointer<QAbstractItemModel> m_detailSource;
    QList<QMetaObject::Connection> m_conns;
    QList<QMetaObject::Connection> m_detailConns;
    std::vector<Node> m_nodes;
    std::vector<int> m_freeNodes;
    std::vector<int> m_nodeOfSource;
    Side m_master;
    Side m_detail;
    bool m_detailsShown = false; // a pattern with both link columns: masters have detail rows
    QHash<QString, std::vector<int>> m_mastersByKey; // link key -> data nodes
    std::vector<QString> m_detailKeys;               // link key of each detail row
    int m_sectionCount = 0;
    bool m_dirty = false;
    int m_resetCount = 0;
    quint64 m_sourceChanges = 0;
    quint64 m_detailChanges = 0;
};
