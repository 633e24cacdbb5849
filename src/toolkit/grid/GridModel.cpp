/*
 * Turns one or two flat source tables into the tree a grid view shows: group rows, data rows and,
 * below data rows, the detail rows with a matching link key. The tree lives in m_nodes, where a
 * node's slot number serves as the internal id of its model indexes and slot 0 is the root.
 * build() makes the tree anew within a model reset; the row handlers patch it node by node, using
 * the ordering keys build() left in m_master and m_detail. While the view is updating, m_dirty is
 * set instead and flush() rebuilds later.
 */
#include "GridModel.h"

#include "GridView.h"

#include "util/TextCollation.h"

#include <QFont>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

// Decides which values are compared as doubles. Bool is among them, so false (0) sorts before true
// (1), and an int column can be compared with a double one.
bool isNumeric(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// An empty string is a value here, not a null: in Qt 6 isNull() looks at the variant itself and
// not at the string inside. Empty texts therefore sort after the nulls.
bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Gives exactly -1, 0 or 1 using operator< alone, so callers may negate the result for a
// descending order.
template<typename T>
int three(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Orders values that are neither both numbers nor both texts, such as two dates. Pairs that
// QVariant cannot order, for example of unrelated types, fall back to their text, so they still
// get a definite order.
int compareOthers(const QVariant &a, const QVariant &b)
{
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Unordered)
        return three(QString::compare(a.toString(), b.toString()), 0);
    return 0;
}

// The grid's order of two values: NULL first, numbers by value, texts in German order
// ignoring case. SortColumn orders whole columns the same way.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool na = isNullValue(a), nb = isNullValue(b);
    // Two nulls are equal, which puts the rows without a value into one group; a single null is
    // the smaller side.
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    if (isNumeric(a) && isNumeric(b))
        return three(a.toDouble(), b.toDouble());
    // The type check makes the casts of constData() valid: they read the strings in place, without
    // the copies toString() would hand out during a binary search.
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
        return TextCollation::compare(*static_cast<const QString *>(a.constData()),
                                      *static_cast<const QString *>(b.constData()), true);
    return compareOthers(a, b);
}

// Text form of a value for use as a lookup key. Values of different types match when their texts
// do: the integer 5 and the text "5" give the same key. A null gives the same key as an empty
// text.
QString keyText(const QVariant &v)
{
    if (isNullValue(v))
        return QString();
    return v.toString();
}

} // namespace

// The values of one ordering column for every source row, read once; texts become ranks.
struct GridModel::SortColumn
{
    // Tells which of the three vectors below load() filled. The other two stay empty, so compare()
    // must branch on kind before it indexes one.
    enum Kind { Number, Rank, Other } kind = Other;
    bool descending = false;
    std::vector<double> numbers;
    std::vector<qint64> ranks;
    std::vector<QVariant> others;
    // One flag per row, whatever the kind. compare() tests it first, because a null row still has
    // a placeholder entry in numbers or ranks that must not take part in the order.
    std::vector<char> nulls;

    // Reads the column once so that sorting needs no further model calls. The first value that is
    // not null settles the kind for the whole column; a column of nulls stays Other, and its rows
    // are settled by the null flags alone.
    void load(QAbstractItemModel *model, int column, int rows)
    {
        std::vector<QVariant> values(static_cast<size_t>(rows));
        kind = Other;
        bool decided = false;
        for (int r = 0; r < rows; ++r) {
            values[size_t(r)] = model->data(model->index(r, column), GridModel::ValueRole);
            const QVariant &v = values[size_t(r)];
            if (!decided && !isNullValue(v)) {
                decided = true;
                if (isNumeric(v))
                    kind = Number;
                else if (v.metaType().id() == QMetaType::QString)
                    kind = Rank;
            }
        }
        nulls.assign(size_t(rows), 0);
        for (int r = 0; r < rows; ++r)
            nulls[size_t(r)] = isNullValue(values[size_t(r)]) ? 1 : 0;
        if (kind == Number) {
            numbers.resize(size_t(rows));
            for (int r = 0; r < rows; ++r)
                numbers[size_t(r)] = values[size_t(r)].toDouble();
        } else if (kind == Rank) {
            // The views point into texts, so texts gets its full size before the first view is
            // taken and has to live until the ranks are computed. Afterwards comparing two texts
            // is one integer comparison instead of a collation.
            std::vector<QString> texts(static_cast<size_t>(rows));
            std::vector<QStringView> views(static_cast<size_t>(rows));
            for (int r = 0; r < rows; ++r) {
                texts[size_t(r)] = values[size_t(r)].toString();
                views[size_t(r)] = texts[size_t(r)];
            }
            ranks = TextCollation::ranks(views, true);
        } else {
            others = std::move(values);
        }
    }

    // Takes two source row numbers. Descending negates the whole result, nulls included: the
    // values NULL, 3, 5 come out as 5, 3, NULL.
    int compare(int a, int b) const
    {
        const bool na = nulls[size_t(a)], nb = nulls[size_t(b)];
        int c = 0;
        if (na || nb)
            c = na == nb ? 0 : (na ? -1 : 1);
        else if (kind == Number)
            c = three(numbers[size_t(a)], numbers[size_t(b)]);
        else if (kind == Rank)
            c = three(ranks[size_t(a)], ranks[size_t(b)]);
        else
            c = compareOthers(others[size_t(a)], others[size_t(b)]);
        return descending ? -c : c;
    }
};

// The root node has to exist from the start, since rowCount() and index() read slot 0 even before
// a source is set.
GridModel::GridModel(GridView *view) : QAbstractItemModel(view), m_view(view)
{
    m_nodes.push_back(Node{});
}

// Replacing the source drops the old connections first, so that the former model can no longer
// reach the handlers. Passing nullptr is allowed and leaves a tree with no rows.
void GridModel::setSourceModel(QAbstractItemModel *model)
{
    for (const auto &c : std::as_const(m_conns))
        disconnect(c);
    m_conns.clear();
    m_source = model;
    // The swap itself counts as a change too, so a reader comparing counter values notices a new
    // source even if that source never emits a signal.
    ++m_sourceChanges;
    if (model) {
        // Resets, layout changes and changed columns can alter every row or the meaning of the
        // column numbers, so they rebuild. Inserted, removed, moved and edited rows go to handlers
        // that try to patch the tree.
        auto inv = [this] { invalidate(); };
        // Has to come before the connections below: Qt calls slots in the order they were
        // connected, so the counter is already advanced when a handler runs.
        countChanges(model, m_conns, m_sourceChanges);
        m_conns << connect(model, &QAbstractItemModel::modelReset, this, inv)
                << connect(model, &QAbstractItemModel::layoutChanged, this, inv)
                << connect(model, &QAbstractItemModel::rowsInserted, this, &GridModel::sourceRowsInserted)
                << connect(model, &QAbstractItemModel::rowsRemoved, this, &GridModel::sourceRowsRemoved)
                << connect(model, &QAbstractItemModel::rowsMoved, this, &GridModel::sourceRowsMoved)
                << connect(model, &QAbstractItemModel::columnsInserted, this, inv)
                << connect(model, &QAbstractItemModel::columnsRemoved, this, inv)
                << connect(model, &QAbstractItemModel::dataChanged, this,
                           &GridModel::sourceDataChanged);
    }
    invalidate();
}

// Works as setSourceModel() does, for the table behind the detail rows. Its rows show only if the
// view also has a pattern view and both link columns can be resolved; build() decides that.
void GridModel::setDetailSourceModel(QAbstractItemModel *model)
{
    for (const auto &c : std::as_const(m_detailConns))
        disconnect(c);
    m_detailConns.clear();
    m_detailSource = model;
    ++m_detailChanges;
    if (model) {
        auto inv = [this] { invalidate(); };
        countChanges(model, m_detailConns, m_detailChanges);
        m_detailConns << connect(model, &QAbstractItemModel::modelReset, this, inv)
                      << connect(model, &QAbstractItemModel::layoutChanged, this, inv)
                      << connect(model, &QAbstractItemModel::rowsInserted, this, &GridModel::detailRowsInserted)
                      << connect(model, &QAbstractItemModel::rowsRemoved, this, &GridModel::detailRowsRemoved)
                      << connect(model, &QAbstractItemModel::rowsMoved, this, &GridModel::detailRowsMoved)
                      << connect(model, &QAbstractItemModel::dataChanged, this,
                                 &GridModel::detailDataChanged);
    }
    invalidate();
}

// Counts every change of the model's rows before the handlers connected later hear of it.
void GridModel::countChanges(QAbstractItemModel *model, QList<QMetaObject::Connection> &connections, quint64 &count)
{
    // The lambda refers to the counter member handed in by the caller, not to a copy. Using this
    // as the connection context ends the connections together with the model that owns the
    // counter.
    auto changed = [&count] { ++count; };
    connections << connect(model, &QAbstractItemModel::modelReset, this, changed)
                << connect(model, &QAbstractItemModel::layoutChanged, this, changed)
                << connect(model, &QAbstractItemModel::rowsInserted, this, changed)
                << connect(model, &QAbstractItemModel::rowsRemoved, this, changed)
                << connect(model, &QAbstractItemModel::rowsMoved, this, changed)
                << connect(model, &QAbstractItemModel::columnsInserted, this, changed)
                << connect(model, &QAbstractItemModel::columnsRemoved, this, changed)
                << connect(model, &QAbstractItemModel::columnsMoved, this, changed)
                << connect(model, &QAbstractItemModel::dataChanged, this, changed);
}

// Requests a rebuild. Outside a view update it happens before this returns, so callers must not go
// on using node ids or indexes from before the call.
void GridModel::invalidate()
{
    m_dirty = true;
    if (!m_view->isUpdating())
        flush();
}

// Does the pending rebuild, if there is one. Calling it repeatedly costs nothing, since rebuild()
// clears m_dirty.
void GridModel::flush()
{
    if (m_dirty)
        rebuild();
}

// Node ids do not survive build(), so expansion is remembered by expansionKey(), which is made
// from values. The state has to be collected before beginResetModel(), while the view still knows
// the old indexes, and put back after endResetModel(), when the new ones are valid.
void GridModel::rebuild()
{
    // Keep what is expanded across the rebuild.
    QSet<QString> expanded;
    for (size_t n = 1; n < m_nodes.size(); ++n) {
        if (m_nodes[n].alive && !m_nodes[n].children.empty() && m_view->isExpanded(indexOfNode(int(n), 0)))
            expanded.insert(expansionKey(int(n)));
    }
    beginResetModel();
    build();
    // Cleared before endResetModel() emits its signal, so that a listener calling flush() does not
    // start a second rebuild inside this one.
    m_dirty = false;
    endResetModel();
    ++m_resetCount;
    if (!expanded.isEmpty()) {
        // No alive test is needed here, unlike above: build() has just filled the vector from
        // scratch and left no freed slots.
        for (size_t n = 1; n < m_nodes.size(); ++n) {
            if (!m_nodes[n].children.empty() && expanded.contains(expansionKey(int(n))))
                m_view->setExpanded(indexOfNode(int(n), 0), true);
        }
    }
    m_view->modelRebuilt();
}

// Creates a node that is not yet in the tree, reusing a freed slot where possible. Live nodes keep
// their slots, because model indexes carry them as ids. The push_back may reallocate m_nodes, so
// references to nodes or to their children must not be held across this call.
int GridModel::makeNode(NodeKind kind, int source)
{
    Node node;
    node.kind = kind;
    node.source = source;
    if (!m_freeNodes.empty()) {
        const int id = m_freeNodes.back();
        m_freeNodes.pop_back();
        m_nodes[size_t(id)] = std::move(node);
        return id;
    }
    m_nodes.push_back(std::move(node));
    return int(m_nodes.size()) - 1;
}

// Appends a child without telling the view. That is allowed only inside a model reset or below a
// node not yet inserted; rows already on display change through insertNode().
int GridModel::addNode(int parent, NodeKind kind, int source)
{
    const int id = makeNode(kind, source);
    m_nodes[size_t(id)].parent = parent;
    m_nodes[size_t(id)].row = int(m_nodes[size_t(parent)].children.size());
    m_nodes[size_t(parent)].children.push_back(id);
    return id;
}

// Row order of one view's table: group columns first, then the sort columns.
std::vector<int> GridModel::orderedRows(const GridView *view, QAbstractItemModel *model, Side &side,
                                        std::vector<SortColumn> &columns) const
{
    const int rows = model->rowCount();
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    columns.clear();
    // The keys are kept in side after the build, because the row handlers compare single rows by
    // them. The loaded columns serve the current sort only.
    side.keys.clear();
    side.groupKeys = 0;
    const QList<GridColumn *> groupCols = view->groupColumns();
    // Adds one ordering key to side.keys and to columns, which therefore run in parallel. A column
    // without a source column adds nothing and does not count as a group key.
    auto addKey = [&](GridColumn *column) {
        const int col = column->sourceColumn();
        if (col < 0)
            return false;
        const bool descending = column->sortOrder() == GridSortOrder::Descending;
        side.keys.push_back({col, descending});
        SortColumn key;
        key.descending = descending;
        key.load(model, col, rows);
        columns.push_back(std::move(key));
        return true;
    };
    for (GridColumn *c : groupCols) {
        if (addKey(c))
            ++side.groupKeys;
    }
    // A sort column that is also a group column is skipped: it is a key already, and rows equal on
    // it gain no order from comparing it again.
    for (GridColumn *c : view->sortColumns()) {
        if (!groupCols.contains(c))
            addKey(c);
    }
    if (!columns.empty()) {
        // The sort must be stable, so that rows with equal keys keep the table's order.
        // compareRows() reaches the same result by comparing row numbers last, and the two have to
        // agree for sortedPosition() to find the right place.
        std::stable_sort(order.begin(), order.end(), [&columns](int a, int b) {
            for (const SortColumn &k : columns) {
                const int c = k.compare(a, b);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    return order;
}

// Fills the tree from nothing and must run between beginResetModel() and endResetModel(). Leaving
// early is normal: without a source just the root remains, and without usable details
// m_detailsShown stays false, which turns the detail handlers off.
void GridModel::build()
{
    m_nodes.clear();
    m_nodes.push_back(Node{});
    m_freeNodes.clear();
    m_master = Side();
    m_detail = Side();
    m_detailsShown = false;
    m_mastersByKey.clear();
    m_detailKeys.clear();
    // Taken over once per build, so that the column count reported to the view changes only within
    // a reset.
    m_sectionCount = int(m_view->sections().size());
    const int rows = m_source ? m_source->rowCount() : 0;
    m_nodeOfSource.assign(size_t(rows), -1);
    if (!m_source)
        return;
    // Room for the root and the data rows. Group and detail nodes may exceed it, so the code below
    // still addresses nodes by number rather than by reference.
    m_nodes.reserve(size_t(rows) + 1);

    std::vector<SortColumn> keys;
    const std::vector<int> order = orderedRows(m_view, m_source, m_master, keys);
    const int groupKeys = m_master.groupKeys;

    // Group rows: a new group wherever a group value differs from the previous row's.
    std::vector<int> open(size_t(groupKeys), -1);
    int previous = -1;
    for (int r : order) {
        int parent = 0;
        // Once a level differs, the levels below it open new groups as well. With the group keys
        // (A, 1), (A, 2), (B, 2) the third row changes at level 0 and gets a new group for 2 under
        // B, although its second value equals the previous one.
        bool changed = previous < 0;
        for (int level = 0; level < groupKeys; ++level) {
            if (!changed && keys[size_t(level)].compare(previous, r) != 0)
                changed = true;
            if (changed) {
                const int g = addNode(parent, NodeKind::Group, r);
                m_nodes[size_t(g)].level = level;
                open[size_t(level)] = g;
            }
            parent = open[size_t(level)];
        }
        m_nodeOfSource[size_t(r)] = addNode(parent, NodeKind::Data, r);
        previous = r;
    }
    // Until here a group's source held its first row. Now it is used to fetch the group's value
    // and then cleared, since a group stands for no single row. Of texts differing in case alone,
    // the group shows the first row's spelling.
    for (Node &n : m_nodes) {
        if (n.kind == NodeKind::Group) {
            n.groupValue = sourceValue(m_source, n.source, m_master.keys[size_t(n.level)].column);
            n.source = -1;
        }
    }

    // Detail rows, bucketed by their key, in the pattern's order.
    GridView *pattern = m_view->patternView();
    if (!pattern || !m_detailSource)
        return;
    // The link columns may come from different tables with different value types; linkKey()
    // compares them as texts.
    m_master.linkColumn = m_view->sourceColumnOf(m_view->masterKeyField());
    m_detail.linkColumn = pattern->sourceColumnOf(m_view->detailKeyField());
    if (m_master.linkColumn < 0 || m_detail.linkColumn < 0)
        return;
    m_detailsShown = true;
    std::vector<SortColumn> detailKeys;
    const std::vector<int> detailOrder = orderedRows(pattern, m_detailSource, m_detail, detailKeys);
    m_detailKeys.resize(detailOrder.size());
    QHash<QString, std::vector<int>> buckets;
    // Filling the buckets in sorted order leaves each of them sorted, so the details need no sort
    // per master.
    for (int d : detailOrder) {
        m_detailKeys[size_t(d)] = linkKey(m_detailSource, d, m_detail.linkColumn);
        buckets[m_detailKeys[size_t(d)]].push_back(d);
    }
    const bool header = pattern->columnHeaderVisible();
    // The count is fixed before the loop because addNode() appends detail nodes to the same
    // vector, and these must not be visited as masters.
    const size_t masters = m_nodes.size();
    for (size_t n = 1; n < masters; ++n) {
        if (m_nodes[n].kind != NodeKind::Data)
            continue;
        const QString key = linkKey(m_source, m_nodes[n].source, m_master.linkColumn);
        m_nodes[n].linkKey = key;
        m_mastersByKey[key].push_back(int(n));
        // A master without details gets no header node either, so it has no children and shows as
        // not expandable. The upkeep handlers keep to the same rule.
        const auto it = buckets.constFind(key);
        if (it == buckets.constEnd())
            continue;
        if (header)
            addNode(int(n), NodeKind::DetailHeader, -1);
        for (int d : it.value())
            addNode(int(n), NodeKind::Detail, d);
    }
}

// ---------------------------------------------------------------- row by row upkeep

bool GridModel::updatesInPlace()
{
    if (m_dirty || !m_source)
        return false; // a rebuild is due anyway
    if (m_view->isUpdating()) {
        invalidate(); // many changes inside one update: one rebuild at its end
        return false;
    }
    return true;
}

QVariant GridModel::sourceValue(QAbstractItemModel *model, int row, int column) const
{
    return model->data(model->index(row, column), ValueRole);
}

QString GridModel::linkKey(QAbstractItemModel *model, int row, int column) const
{
    return keyText(sourceValue(model, row, column));
}

// Orders two source rows as orderedRows() does, but reads the values from the model. Passing
// groupKeys as firstKey skips the group columns, on which rows within one group are equal. Because
// of the final comparison by row number, two different rows never compare as equal.
int GridModel::compareRows(QAbstractItemModel *model, const Side &side, int firstKey, int a, int b) const
{
    for (size_t k = size_t(firstKey); k < side.keys.size(); ++k) {
        const int column = side.keys[k].column;
        int c = compareValues(sourceValue(model, a, column), sourceValue(model, b, column));
        if (side.keys[k].descending)
            c = -c;
        if (c != 0)
            return c;
    }
    return three(a, b); // ties keep the table's order
}

// The group a source row belongs in, made when create is set; 0 (the root) without groups.
int GridModel::groupFor(int sourceRow, bool create)
{
    int parent = 0;
    for (int level = 0; level < m_master.groupKeys; ++level) {
        const OrderKey &key = m_master.keys[size_t(level)];
        const QVariant value = sourceValue(m_source, sourceRow, key.column);
        // Compares a group with the wanted value in the direction of the level's sort, so that the
        // children count as ascending for the search below.
        auto order = [&](int child) {
            const int c = compareValues(m_nodes[size_t(child)].groupValue, value);
            return key.descending ? -c : c;
        };
        // Groups under one parent are kept sorted by value, which the binary search relies on.
        // With the groups 10, 20, 40 and the value 30 it stops at position 2, finds 40 there, and
        // a new group goes in between.
        const std::vector<int> &groups = m_nodes[size_t(parent)].children;
        const auto it = std::partition_point(groups.begin(), groups.end(),
                                             [&](int child) { return order(child) < 0; });
        // Kept as a number, because makeNode() below may reallocate m_nodes and leave the
        // reference groups dangling.
        const int pos = int(it - groups.begin());
        if (it != groups.end() && order(*it) == 0) {
            parent = *it;
            continue;
        }
        if (!create)
            return -1;
        const int g = makeNode(NodeKind::Group, -1);
        m_nodes[size_t(g)].level = level;
        m_nodes[size_t(g)].groupValue = value;
        // The new group is shown while still empty; the caller then puts a row into it. Groups
        // left empty in the opposite case are taken away by dropEmptyGroups().
        insertNode(parent, pos, g);
        m_view->setRootIsDecorated(true);
        parent = g;
    }
    return parent;
}

// Where a row of model goes among the children of parent from first on, which side orders
// from key firstKey on, as a row number for an insert or move; skipRow is the row's own
// place when it is there already (-1: it is not).
int GridModel::sortedPosition(int parent, int first, int skipRow, QAbstractItemModel *model,
                              const Side &side, int firstKey, int sourceRow) const
{
    const std::vector<int> &children = m_nodes[size_t(parent)].children;
    // The search runs over the children as if the row at skipRow were gone, hence one place fewer.
    // That matters because the row's values may have changed, so its present place says nothing
    // about the order.
    int lo = first, hi = int(children.size()) - (skipRow >= 0 ? 1 : 0);
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int child = children[size_t(skipRow >= 0 && mid >= skipRow ? mid + 1 : mid)];
        if (compareRows(model, side, firstKey, m_nodes[size_t(child)].source, sourceRow) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    // Converts back to numbering that still counts the skipped row. With children A, B, C, D and B
    // (skipRow 1) belonging after C, the search over A, C, D yields 2 and the result is 3, the row
    // before which beginMoveRows() expects B to go.
    return skipRow >= 0 && lo >= skipRow ? lo + 1 : lo;
}

// Starts at the keys after the group columns: the row is already known to belong to parent.
int GridModel::dataPosition(int parent, int sourceRow, int skipRow) const
{
    return sortedPosition(parent, 0, skipRow, m_source, m_master, m_master.groupKeys, sourceRow);
}

// A header, where there is one, is the first child and has no source row, so the searches for a
// detail's place must start behind it.
int GridModel::firstDetailChild(int master) const
{
    const std::vector<int> &children = m_nodes[size_t(master)].children;
    return !children.empty() && m_nodes[size_t(children.front())].kind == NodeKind::DetailHeader ? 1 : 0;
}

int GridModel::detailPosition(int master, int detailRow, int skipRow) const
{
    return sortedPosition(master, firstDetailChild(master), skipRow, m_detailSource, m_detail, 0, detailRow);
}

// Puts a finished node, with whatever children it has, into the visible tree. For the root
// indexOfNode() gives an invalid index, which is how Qt names the top level. The following
// siblings are renumbered before endInsertRows(), since the view asks for indexes as soon as that
// is emitted.
void GridModel::insertNode(int parent, int row, int node)
{
    beginInsertRows(indexOfNode(parent, 0), row, row);
    std::vector<int> &children = m_nodes[size_t(parent)].children;
    children.insert(children.begin() + row, node);
    m_nodes[size_t(node)].parent = parent;
    for (size_t i = size_t(row); i < children.size(); ++i)
        m_nodes[size_t(children[i])].row = int(i);
    endInsertRows();
}

void GridModel::removeNode(int node)
{
    // Parent and row are read first because freeSubtree() resets the node.
    const int parent = m_nodes[size_t(node)].parent;
    const int row = m_nodes[size_t(node)].row;
    beginRemoveRows(indexOfNode(parent, 0), row, row);
    std::vector<int> &children = m_nodes[size_t(parent)].children;
    children.erase(children.begin() + row);
    for (size_t i = size_t(row); i < children.size(); ++i)
        m_nodes[size_t(children[i])].row = int(i);
    freeSubtree(node);
    endRemoveRows();
}

// newRow counts the rows of newParent before the move, as beginMoveRows does.
void GridModel::moveNode(int node, int newParent, int newRow)
{
    const int oldParent = m_nodes[size_t(node)].parent;
    const int oldRow = m_nodes[size_t(node)].row;
    // Both targets mean staying in place, the second because newRow still counts the node itself.
    // beginMoveRows() refuses such a move.
    if (newParent == oldParent && (newRow == oldRow || newRow == oldRow + 1))
        return;
    if (!beginMoveRows(indexOfNode(oldParent, 0), oldRow, oldRow, indexOfNode(newParent, 0), newRow))
        return;
    std::vector<int> &from = m_nodes[size_t(oldParent)].children;
    from.erase(from.begin() + oldRow);
    for (size_t i = size_t(oldRow); i < from.size(); ++i)
        m_nodes[size_t(from[i])].row = int(i);
    // Taking the node out shifts the later rows up by one. Moving from row 1 to before row 3 under
    // the same parent therefore inserts at 2.
    const int at = newParent == oldParent && newRow > oldRow ? newRow - 1 : newRow;
    std::vector<int> &to = m_nodes[size_t(newParent)].children;
    to.insert(to.begin() + at, node);
    m_nodes[size_t(node)].parent = newParent;
    // Under one parent the rows between the old and new place change as well, so numbering starts
    // at the smaller of the two; under another parent it starts at the insertion point.
    for (size_t i = size_t(std::min(at, newParent == oldParent ? oldRow : at)); i < to.size(); ++i)
        m_nodes[size_t(to[i])].row = int(i);
    endMoveRows();
}

// Returns a node and its descendants to the free list and removes them from the lookup tables. The
// node must already be detached from its parent's children. A list of pending nodes replaces
// recursion.
void GridModel::freeSubtree(int node)
{
    std::vector<int> todo{node};
    while (!todo.empty()) {
        const int n = todo.back();
        todo.pop_back();
        Node &x = m_nodes[size_t(n)];
        todo.insert(todo.end(), x.children.begin(), x.children.end());
        if (x.kind == NodeKind::Data) {
            // The row number may meanwhile belong to another node, so the entry is cleared only if
            // it still points here. Rows already gone from the source carry -1 and skip this.
            if (x.source >= 0 && x.source < int(m_nodeOfSource.size()) && m_nodeOfSource[size_t(x.source)] == n)
                m_nodeOfSource[size_t(x.source)] = -1;
            const auto it = m_mastersByKey.find(x.linkKey);
            if (it != m_mastersByKey.end()) {
                std::erase(it.value(), n);
                if (it.value().empty())
                    m_mastersByKey.erase(it);
            }
        }
        // Resets the slot but marks it as not alive, so that loops over m_nodes can pass over it
        // until makeNode() hands it out again.
        x = Node();
        x.alive = false;
        m_freeNodes.push_back(n);
    }
}

// Works upwards: when the last row leaves an inner group, that group goes, and then its parent if
// it has become empty too. It ends at the root or at a group that still has children.
void GridModel::dropEmptyGroups(int group)
{
    while (group > 0 && m_nodes[size_t(group)].kind == NodeKind::Group
           && m_nodes[size_t(group)].children.empty()) {
        const int parent = m_nodes[size_t(group)].parent;
        removeNode(group);
        group = parent;
    }
}

// Adds a node for a source row that has none. The row's entry in m_nodeOfSource must exist
// already, and the later rows must be renumbered, because finding the place reads other rows
// through their source numbers.
void GridModel::placeSourceRow(int sourceRow)
{
    const int parent = groupFor(sourceRow, true);
    const int node = makeNode(NodeKind::Data, sourceRow);
    m_nodeOfSource[size_t(sourceRow)] = node;
    if (m_detailsShown) {
        const QString key = linkKey(m_source, sourceRow, m_master.linkColumn);
        m_nodes[size_t(node)].linkKey = key;
        m_mastersByKey[key].push_back(node);
        attachDetails(node); // before the row shows: one insert for the row and its details
    }
    insertNode(parent, dataPosition(parent, sourceRow, -1), node);
}

// Brings a node to the place its current values call for. The new group is looked up or made
// before the old one is dropped, so the node has a parent throughout.
void GridModel::replaceSourceRow(int sourceRow)
{
    const int node = m_nodeOfSource[size_t(sourceRow)];
    if (node < 0)
        return;
    const int oldParent = m_nodes[size_t(node)].parent;
    const int parent = groupFor(sourceRow, true);
    if (parent == oldParent) {
        // The node's own row is skipped in the search because it still sits among the children
        // compared; in a different group it is not there yet, hence -1 below.
        moveNode(node, parent, dataPosition(parent, sourceRow, m_nodes[size_t(node)].row));
    } else {
        moveNode(node, parent, dataPosition(parent, sourceRow, -1));
        dropEmptyGroups(oldParent);
    }
    // Needed even when the node stayed where it was: a move that does not happen signals nothing,
    // yet the cell values may be new.
    emitRowChanged(node);
}

// Gives a master that is not yet shown its details, using addNode() without signals. It scans the
// keys of the whole detail table, so the cost per call grows with that table.
void GridModel::attachDetails(int master)
{
    const QString key = m_nodes[size_t(master)].linkKey;
    std::vector<int> rows;
    for (size_t d = 0; d < m_detailKeys.size(); ++d) {
        if (m_detailKeys[d] == key)
            rows.push_back(int(d));
    }
    if (rows.empty())
        return;
    std::sort(rows.begin(), rows.end(),
              [this](int a, int b) { return compareRows(m_detailSource, m_detail, 0, a, b) < 0; });
    if (m_view->patternView()->columnHeaderVisible())
        addNode(master, NodeKind::DetailHeader, -1);
    for (int d : rows)
        addNode(master, NodeKind::Detail, d);
}

// Adds one detail below a master that is already shown. The first detail brings the header with
// it, and it has to go in first, since detailPosition() looks for it at the front.
void GridModel::placeDetailRow(int master, int detailRow)
{
    const std::vector<int> &children = m_nodes[size_t(master)].children;
    if (children.empty() && m_view->patternView()->columnHeaderVisible())
        insertNode(master, 0, makeNode(NodeKind::DetailHeader, -1));
    insertNode(master, detailPosition(master, detailRow, -1), makeNode(NodeKind::Detail, detailRow));
}

// A detail row appears once under each master with its key, so one source row can have several
// nodes. Going through m_mastersByKey limits the search to those masters.
std::vector<int> GridModel::detailNodesOf(int detailRow) const
{
    std::vector<int> nodes;
    if (detailRow < 0 || detailRow >= int(m_detailKeys.size()))
        return nodes;
    const auto it = m_mastersByKey.constFind(m_detailKeys[size_t(detailRow)]);
    if (it == m_mastersByKey.constEnd())
        return nodes;
    for (int master : it.value()) {
        for (int child : m_nodes[size_t(master)].children) {
            if (m_nodes[size_t(child)].kind == NodeKind::Detail && m_nodes[size_t(child)].source == detailRow)
                nodes.push_back(child);
        }
    }
    return nodes;
}

void GridModel::emitRowChanged(int node)
{
    // The largest column is at least 0, so that the range stays valid when the view has no
    // sections.
    Q_EMIT dataChanged(indexOfNode(node, 0), indexOfNode(node, std::max(0, m_sectionCount - 1)));
}

void GridModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_dirty)
        return;
    // The range is cut to the rows known to the tree, which guards the lookups below against rows
    // outside it.
    const int first = std::max(0, topLeft.row());
    const int last = std::min(bottomRight.row(), int(m_nodeOfSource.size()) - 1);
    if (m_detailsShown && m_master.linksBy(topLeft.column(), bottomRight.column())) {
        // Another key takes other details: rare enough to rebuild.
        for (int r = first; r <= last; ++r) {
            const int node = m_nodeOfSource[size_t(r)];
            // Rewriting a key with the same text is no reason to rebuild; the comparison with the
            // key remembered in the node tells the two apart.
            if (node >= 0 && m_nodes[size_t(node)].linkKey != linkKey(m_source, r, m_master.linkColumn)) {
                invalidate();
                return;
            }
        }
    }
    // If the ordering is not touched, no node moves and a plain change signal is enough, even
    // during a view update.
    const bool ordered = m_master.ordersBy(topLeft.column(), bottomRight.column());
    if (ordered && !updatesInPlace())
        return;
    // The view follows the table, not its own clicks, while rows move.
    const QScopedValueRollback<bool> quiet(m_view->m_syncing, true);
    for (int r = first; r <= last; ++r) {
        if (m_nodeOfSource[size_t(r)] < 0)
            continue;
        if (ordered)
            replaceSourceRow(r);
        else
            emitRowChanged(m_nodeOfSource[size_t(r)]);
    }
}

void GridModel::sourceRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || !updatesInPlace())
        return;
    // The known rows plus the new ones must give the source's present count. With 10 rows known
    // and rows 3 to 4 inserted, the source has to report 12; otherwise the numbers cannot be
    // matched and the tree is rebuilt.
    if (first > int(m_nodeOfSource.size())
        || int(m_nodeOfSource.size()) + last - first + 1 != m_source->rowCount()) {
        invalidate();
        return;
    }
    // First the rows after the gap get their new numbers, then the new rows are placed. In the
    // other order the position search would read values of the wrong rows.
    m_nodeOfSource.insert(m_nodeOfSource.begin() + first, size_t(last - first + 1), -1);
    for (size_t r = size_t(last) + 1; r < m_nodeOfSource.size(); ++r) {
        if (m_nodeOfSource[r] >= 0)
            m_nodes[size_t(m_nodeOfSource[r])].source = int(r);
    }
    const QScopedValueRollback<bool> quiet(m_view->m_syncing, true);
    for (int r = first; r <= last; ++r)
        placeSourceRow(r);
}

void GridModel::sourceRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || !updatesInPlace())
        return;
    // The reverse of the check for inserts: the known rows less the removed ones must equal what
    // the source holds now.
    if (last >= int(m_nodeOfSource.size())
        || int(m_nodeOfSource.size()) - (last - first + 1) != m_source->rowCount()) {
        invalidate();
        return;
    }
    // Renumber first, so that rows still shown read their own values meanwhile.
    const std::vector<int> gone(m_nodeOfSource.begin() + first, m_nodeOfSource.begin() + last + 1);
    for (int n : gone) {
        if (n >= 0)
            m_nodes[size_t(n)].source = -1;
    }
    m_nodeOfSource.erase(m_nodeOfSource.begin() + first, m_nodeOfSource.begin() + last + 1);
    for (size_t r = size_t(first); r < m_nodeOfSource.size(); ++r) {
        if (m_nodeOfSource[r] >= 0)
            m_nodes[size_t(m_nodeOfSource[r])].source = int(r);
    }
    const QScopedValueRollback<bool> quiet(m_view->m_syncing, true);
    for (int n : gone) {
        if (n < 0 || !m_nodes[size_t(n)].alive)
            continue;
        // Read before removeNode(), which resets the node and with it the parent.
        const int group = m_nodes[size_t(n)].parent;
        removeNode(n);
        dropEmptyGroups(group);
    }
}

void GridModel::sourceRowsMoved(const QModelIndex &parent, int first, int last,
                                const QModelIndex &destination, int row)
{
    if (parent.isValid() || destination.isValid() || !updatesInPlace())
        return;
    const int count = last - first + 1;
    if (last >= int(m_nodeOfSource.size()) || row > int(m_nodeOfSource.size())) {
        invalidate();
        return;
    }
    // Qt gives the target as a row number before the move. Moving rows 2 and 3 to before row 6
    // makes to 4: the old rows 4 and 5 become 2 and 3, and the moved ones become 4 and 5. For a
    // move upwards row is already right.
    const int to = row > first ? row - count : row;
    const std::vector<int> moved(m_nodeOfSource.begin() + first, m_nodeOfSource.begin() + last + 1);
    m_nodeOfSource.erase(m_nodeOfSource.begin() + first, m_nodeOfSource.begin() + last + 1);
    m_nodeOfSource.insert(m_nodeOfSource.begin() + to, moved.begin(), moved.end());
    // Covers the old and the new range, the only stretch in which row numbers change; in the
    // example above, rows 2 to 5.
    for (int r = std::min(first, to); r <= std::max(last, to + count - 1); ++r) {
        if (m_nodeOfSource[size_t(r)] >= 0)
            m_nodes[size_t(m_nodeOfSource[size_t(r)])].source = r;
    }
    // Rows between keep their order among themselves and with the rest: only the moved
    // rows may need another place.
    const QScopedValueRollback<bool> quiet(m_view->m_syncing, true);
    // Even with unchanged values a moved row may have to go elsewhere, since rows with equal keys
    // stand in table order.
    for (int r = to; r < to + count; ++r)
        replaceSourceRow(r);
}

// Follows sourceDataChanged(), but a row can have several nodes here, and each is moved within its
// own master.
void GridModel::detailDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_dirty || !m_detailsShown)
        return;
    const int first = std::max(0, topLeft.row());
    const int last = std::min(bottomRight.row(), int(m_detailKeys.size()) - 1);
    if (m_detail.linksBy(topLeft.column(), bottomRight.column())) {
        for (int d = first; d <= last; ++d) {
            // m_detailKeys still holds the key from before the change, which shows whether the row
            // really goes to another master.
            if (m_detailKeys[size_t(d)] != linkKey(m_detailSource, d, m_detail.linkColumn)) {
                invalidate(); // to another master: rare enough to rebuild
                return;
            }
        }
    }
    const bool ordered = m_detail.ordersBy(topLeft.column(), bottomRight.column());
    if (ordered && !updatesInPlace())
        return;
    const QScopedValueRollback<bool> quiet(m_view->m_syncing, true);
    for (int d = first; d <= last; ++d) {
        for (int node : detailNodesOf(d)) {
            if (ordered) {
                const int master = m_nodes[size_t(node)].parent;
                moveNode(node, master, detailPosition(master, d, m_nodes[size_t(node)].row));
            }
            emitRowChanged(node);
        }
    }
}

void GridModel::detailRowsInserted(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || !m_detailsShown || !updatesInPlace())
        return;
    const int count = last - first + 1;
    if (first > int(m_detailKeys.size())) {
        invalidate();
        return;
    }
    // There is no table from detail rows to nodes, as one row can have several, so the nodes
    // themselves are gone through to shift their row numbers. This has to precede the placing of
    // new rows, whose search compares by these numbers.
    for (Node &n : m_nodes) {
        if (n.alive && n.kind == NodeKind::Detail && n.source >= first)
            n.source += count;
    }
    m_detailKeys.insert(m_detailKeys.begin() + first, size_t(count), QString());
    for (int d = first; d <= last; ++d)
        m_detailKeys[size_t(d)] = linkKey(m_detailSource, d, m_detail.linkColumn);
    const QScopedValueRollback<bool> quiet(m_view->m_syncing, true);
    for (int d = first; d <= last; ++d) {
        // A key without masters gives an empty list: the row is recorded in m_detailKeys but not
        // shown until a matching master arrives and attachDetails() picks it up.
        const std::vector<int> masters = m_mastersByKey.value(m_detailKeys[size_t(d)]);
        for (int master : masters)
            placeDetailRow(master, d);
    }
}

void GridModel::detailRowsRemoved(const QModelIndex &parent, int first, int last)
{
    if (parent.isValid() || !m_detailsShown || !updatesInPlace())
        return;
    const int count = last - first + 1;
    if (last >= int(m_detailKeys.size())) {
        invalidate();
        return;
    }
    m_detailKeys.erase(m_detailKeys.begin() + first, m_detailKeys.begin() + last + 1);
    std::vector<int> gone;
    // Collects the nodes first and removes them afterwards, so that the remaining ones are
    // renumbered before the view is told of a removal.
    for (size_t i = 1; i < m_nodes.size(); ++i) {
        Node &n = m_nodes[i];
        if (!n.alive || n.kind != NodeKind::Detail || n.source < first)
            continue;
        if (n.source <= last) {
            n.source = -1;
            gone.push_back(int(i));
        } else {
            n.source -= count;
        }
    }
    const QScopedValueRollback<bool> quiet(m_view->m_syncing, true);
    for (int node : gone) {
        const int master = m_nodes[size_t(node)].parent;
        removeNode(node);
        const std::vector<int> &rest = m_nodes[size_t(master)].children;
        // When the last detail is gone, the header left alone goes as well, so that the master has
        // no children and placeDetailRow() can later start afresh with a new header.
        if (rest.size() == 1 && m_nodes[size_t(rest.front())].kind == NodeKind::DetailHeader)
            removeNode(rest.front());
    }
}

void GridModel::detailRowsMoved(const QModelIndex &parent, int first, int last,
                                const QModelIndex &destination, int row)
{
    if (parent.isValid() || destination.isValid() || !m_detailsShown || !updatesInPlace())
        return;
    const int count = last - first + 1;
    const int to = row > first ? row - count : row;
    if (last >= int(m_detailKeys.size()) || row > int(m_detailKeys.size())) {
        invalidate();
        return;
    }
    const std::vector<QString> keys(m_detailKeys.begin() + first, m_detailKeys.begin() + last + 1);
    m_detailKeys.erase(m_detailKeys.begin() + first, m_detailKeys.begin() + last + 1);
    m_detailKeys.insert(m_detailKeys.begin() + to, keys.begin(), keys.end());
    // Maps an old row number to the new one. With first 2, last 3 and to 4: 2 becomes 4, 4 becomes
    // 2, 5 becomes 3, and 6 stays. With rows 4 and 5 moving up to 1: 4 becomes 1, 1 becomes 3, 3
    // becomes 5.
    auto moved = [&](int r) {
        if (r >= first && r <= last)
            return r - first + to;
        if (to < first && r >= to && r < first)
            return r + count;
        if (to > first && r > last && r < to + count)
            return r - count;
        return r;
    };
    for (Node &n : m_nodes) {
        if (n.alive && n.kind == NodeKind::Detail)
            n.source = moved(n.source);
    }
    const QScopedValueRollback<bool> quiet(m_view->m_syncing, true);
    // Row numbers break ties between equal details, so the moved rows are placed again under each
    // of their masters.
    for (int d = to; d < to + count; ++d) {
        for (int node : detailNodesOf(d)) {
            const int master = m_nodes[size_t(node)].parent;
            moveNode(node, master, detailPosition(master, d, m_nodes[size_t(node)].row));
        }
    }
}

// Names an expandable node by its values, so that it can be recognised after a rebuild. A group
// includes the path of its parents, such as "0:Berlin", the separator character and "1:2020",
// which keeps equal values under different parents apart. Masters with the same key value share
// one name and thus one expanded state.
QString GridModel::expansionKey(int node) const
{
    const Node &n = m_nodes[size_t(node)];
    if (n.kind == NodeKind::Group) {
        QString key = QString::number(n.level) + QLatin1Char(':') + keyText(n.groupValue);
        return n.parent > 0 ? expansionKey(n.parent) + QChar(0x1f) + key : key;
    }
    if (n.kind == NodeKind::Data && m_source)
        return QStringLiteral("m:")
               + keyText(m_source->data(
                   m_source->index(n.source, m_view->sourceColumnOf(m_view->masterKeyField())),
                   ValueRole));
    return QString();
}

// Detail rows and their headers take columns, fonts and styles from the pattern view, the other
// rows from the grid's own view.
const GridView *GridModel::nodeView(int node) const
{
    const NodeKind k = m_nodes[size_t(node)].kind;
    if ((k == NodeKind::Detail || k == NodeKind::DetailHeader) && m_view->patternView())
        return m_view->patternView();
    return m_view;
}

QModelIndex GridModel::indexOfNode(int node, int column) const
{
    // The root has no index of its own, so 0 gives an invalid one, as does the -1 that
    // m_nodeOfSource holds for a row without a node.
    if (node <= 0 || node >= int(m_nodes.size()))
        return QModelIndex();
    return createIndex(m_nodes[size_t(node)].row, column, quintptr(node));
}

GridModel::NodeKind GridModel::kind(const QModelIndex &index) const
{
    // Indexes of other models are treated as the root, because their internal ids mean nothing in
    // m_nodes.
    if (!index.isValid() || index.model() != this)
        return NodeKind::Root;
    return m_nodes[size_t(index.internalId())].kind;
}

int GridModel::sourceRow(const QModelIndex &index) const
{
    const NodeKind k = kind(index);
    // Groups and detail headers have no source row and yield -1. For a detail the number refers to
    // the detail source, so callers must look at kind() before using it.
    if (k != NodeKind::Data && k != NodeKind::Detail)
        return -1;
    return m_nodes[size_t(index.internalId())].source;
}

int GridModel::groupLevel(const QModelIndex &index) const
{
    if (kind(index) != NodeKind::Group)
        return -1;
    return m_nodes[size_t(index.internalId())].level;
}

GridView *GridModel::viewAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return m_view;
    return const_cast<GridView *>(nodeView(int(index.internalId())));
}

const std::vector<GridColumn *> *GridModel::columnsAt(const QModelIndex &index) const
{
    const GridView *v = viewAt(index);
    const auto &sections = v->sections();
    // The view may have other sections than when the index was made, and a pattern view may have
    // fewer than the master, so the column is checked here and callers must expect nullptr.
    if (index.column() < 0 || index.column() >= int(sections.size()))
        return nullptr;
    return &sections[size_t(index.column())];
}

QVariant GridModel::value(const QModelIndex &index, const GridColumn *column) const
{
    const int row = sourceRow(index);
    if (row < 0 || !column)
        return QVariant();
    const int col = column->sourceColumn();
    // The kind of node chooses the table that its row number belongs to.
    QAbstractItemModel *src = kind(index) == NodeKind::Detail ? m_detailSource.data() : m_source.data();
    if (!src || col < 0)
        return QVariant();
    return src->data(src->index(row, col), ValueRole);
}

QModelIndex GridModel::indexOfSourceRow(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= int(m_nodeOfSource.size()))
        return QModelIndex();
    return indexOfNode(m_nodeOfSource[size_t(sourceRow)], column);
}

// Here detailRow counts the details shown under the master, from 0 and without the header; it is
// not a row of the detail source. If the children are a header and the source rows 7 and 3, then 1
// means row 3.
QModelIndex GridModel::indexOfDetail(int masterSourceRow, int detailRow, int column) const
{
    const QModelIndex master = indexOfSourceRow(masterSourceRow);
    if (!master.isValid() || detailRow < 0)
        return QModelIndex();
    int i = 0;
    for (int child : m_nodes[size_t(master.internalId())].children) {
        if (m_nodes[size_t(child)].kind != NodeKind::Detail)
            continue;
        if (i++ == detailRow)
            return indexOfNode(child, column);
    }
    return QModelIndex();
}

int GridModel::detailCount(int masterSourceRow) const
{
    const QModelIndex master = indexOfSourceRow(masterSourceRow);
    if (!master.isValid())
        return 0;
    int count = 0;
    for (int child : m_nodes[size_t(master.internalId())].children)
        count += m_nodes[size_t(child)].kind == NodeKind::Detail ? 1 : 0;
    return count;
}

QModelIndex GridModel::index(int row, int column, const QModelIndex &parent) const
{
    const int p = parent.isValid() ? int(parent.internalId()) : 0;
    // By Qt's convention for trees only column 0 has children; rowCount() follows the same rule.
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    const auto &children = m_nodes[size_t(p)].children;
    // Checked against the section count taken at the last build, so that index() and columnCount()
    // agree even while the view's sections are being changed.
    if (row < 0 || row >= int(children.size()) || column < 0 || column >= m_sectionCount)
        return QModelIndex();
    return createIndex(row, column, quintptr(children[size_t(row)]));
}

QModelIndex GridModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    // For a top-level node the parent is 0, which indexOfNode() turns into the invalid index Qt
    // expects.
    return indexOfNode(m_nodes[size_t(child.internalId())].parent, 0);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const int p = parent.isValid() ? int(parent.internalId()) : 0;
    return int(m_nodes[size_t(p)].children.size());
}

// The same count holds at each level, so detail rows have as many columns as the master view has
// sections.
int GridModel::columnCount(const QModelIndex &) const
{
    return m_sectionCount;
}

bool GridModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node &node = m_nodes[size_t(index.internalId())];
    const GridView *v = nodeView(int(index.internalId()));
    const auto *cols = columnsAt(index);

    if (node.kind == NodeKind::Group) {
        // A group's text stands in the first column alone, in the form "Caption: value".
        if (index.column() != 0)
            return QVariant();
        // value() gives nullptr for a level beyond the list, which the display branch tests for.
        const GridColumn *c = m_view->groupColumns().value(node.level);
        if (role == Qt::DisplayRole && c)
            return c->displayCaption() + QStringLiteral(": ")
                   + m_view->displayText(const_cast<GridColumn *>(c), node.groupValue);
        if (role == Qt::FontRole) {
            QFont f = m_view->font();
            f.setBold(true);
            return f;
        }
        return QVariant();
    }
    if (node.kind == NodeKind::DetailHeader) {
        if (role == Qt::DisplayRole && cols) {
            QStringList parts;
            for (GridColumn *c : *cols)
                parts << c->displayCaption();
            return parts.join(QLatin1Char('\n'));
        }
        if (role == Qt::FontRole) {
            QFont f = v->font();
            f.setBold(true);
            return f;
        }
        return QVariant();
    }

    switch (role) {
    case Qt::DisplayRole: {
        if (!cols)
            return QVariant();
        // A section can stack several columns, which become one line each, in the same order as
        // the captions in the header.
        QStringList parts;
        for (GridColumn *c : *cols) {
            // Columns with these editors contribute no text and no empty line either, so a section
            // made up of them alone displays as empty.
            if (c->properties() == GridProperties::ButtonEdit
                || c->properties() == GridProperties::ImageComboBox)
                continue;
            parts << v->displayText(c, value(index, c));
        }
        return parts.join(QLatin1Char('\n'));
    }
    case Qt::TextAlignmentRole:
        // A cell has one alignment for its lines, so the section's first column decides it.
        if (cols && !cols->empty())
            return QVariant::fromValue(cols->front()->alignment() | Qt::AlignVCenter);
        return QVariant();
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        return cellStyle(v, index.column(), node.row, role);
    default:
        return QVariant();
    }
}

// Looks for the wanted property in the column's style, then the row stripe, then the view's
// general style. The search is made per property: a column that sets just a text colour still gets
// its background from the stripe.
QVariant GridModel::cellStyle(const GridView *v, int section, int row, int role)
{
    const auto &sections = v->sections();
    std::optional<GridStyle> style;
    if (section >= 0 && section < int(sections.size()) && !sections[size_t(section)].empty())
        style = sections[size_t(section)].front()->contentStyle();
    auto pick = [&](const std::optional<GridStyle> &s) {
        if (!s)
            return false;
        if (role == Qt::BackgroundRole && s->background)
            return true;
        if (role == Qt::ForegroundRole && s->textColor)
            return true;
        if (role == Qt::FontRole && s->font)
            return true;
        return false;
    };
    // Stripes count from 1 while row counts from 0, so row 0 takes the odd style. The row is the
    // place within the parent: below a detail header the first detail is row 1 and takes the even
    // style.
    const std::optional<GridStyle> rowStyle = (row % 2) ? v->evenStyle() : v->oddStyle();
    for (const std::optional<GridStyle> &s : {style, rowStyle, v->contentStyle()}) {
        if (!pick(s))
            continue;
        // pick() has made sure that the property asked for is set, so it can be dereferenced here.
        if (role == Qt::BackgroundRole)
            return *s->background;
        if (role == Qt::ForegroundRole)
            return *s->textColor;
        return *s->font;
    }
    return QVariant();
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    const auto &sections = m_view->sections();
    if (section < 0 || section >= int(sections.size()))
        return QVariant();
    QStringList parts;
    // Captions are joined in the way data() joins cell texts, one line per stacked column.
    for (GridColumn *c : sections[size_t(section)])
        parts << c->displayCaption();
    return parts.join(QLatin1Char('\n'));
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
