#include "GridModel.h"

#include "GridView.h"

#include <QFont>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>

namespace {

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

bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The values of one ordering column for every source row, read once.
struct SortKey
{
    enum Kind { Number, Text, Other } kind = Other;
    bool descending = false;
    std::vector<double> numbers;
    std::vector<QString> texts;
    std::vector<QVariant> others;
    std::vector<char> nulls;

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
                    kind = Text;
            }
        }
        nulls.assign(size_t(rows), 0);
        for (int r = 0; r < rows; ++r)
            nulls[size_t(r)] = isNullValue(values[size_t(r)]) ? 1 : 0;
        if (kind == Number) {
            numbers.resize(size_t(rows));
            for (int r = 0; r < rows; ++r)
                numbers[size_t(r)] = values[size_t(r)].toDouble();
        } else if (kind == Text) {
            texts.resize(size_t(rows));
            for (int r = 0; r < rows; ++r)
                texts[size_t(r)] = values[size_t(r)].toString().toCaseFolded();
        } else {
            others = std::move(values);
        }
    }

    int compare(int a, int b) const
    {
        const bool na = nulls[size_t(a)], nb = nulls[size_t(b)];
        int c = 0;
        if (na || nb) {
            c = na == nb ? 0 : (na ? -1 : 1);
        } else if (kind == Number) {
            const double x = numbers[size_t(a)], y = numbers[size_t(b)];
            c = x < y ? -1 : (y < x ? 1 : 0);
        } else if (kind == Text) {
            c = texts[size_t(a)].compare(texts[size_t(b)]);
            c = c < 0 ? -1 : (c > 0 ? 1 : 0);
        } else {
            const QPartialOrdering o = QVariant::compare(others[size_t(a)], others[size_t(b)]);
            if (o == QPartialOrdering::Less)
                c = -1;
            else if (o == QPartialOrdering::Greater)
                c = 1;
            else if (o == QPartialOrdering::Unordered)
                c = QString::compare(others[size_t(a)].toString(), others[size_t(b)].toString());
        }
        return descending ? -c : c;
    }
};

// Row order of one view's table: group columns first, then the sort columns.
std::vector<int> orderedRows(const GridView *view, QAbstractItemModel *model, int rows,
                             std::vector<SortKey> &keys, int &groupKeyCount,
                             std::vector<int> *keyColumns)
{
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    keys.clear();
    groupKeyCount = 0;
    QList<GridColumn *> groupCols = view->groupColumns();
    QList<GridColumn *> sortCols = view->sortColumns();
    auto addKey = [&](GridColumn *column, bool descending) {
        const int col = column->sourceColumn();
        if (col < 0)
            return false;
        SortKey key;
        key.descending = descending;
        key.load(model, col, rows);
        keys.push_back(std::move(key));
        if (keyColumns)
            keyColumns->push_back(col);
        return true;
    };
    for (GridColumn *c : groupCols) {
        if (addKey(c, c->sortOrder() == GridSortOrder::Descending))
            ++groupKeyCount;
    }
    for (GridColumn *c : sortCols) {
        if (!groupCols.contains(c))
            addKey(c, c->sortOrder() == GridSortOrder::Descending);
    }
    if (!keys.empty()) {
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            for (const SortKey &k : keys) {
                const int c = k.compare(a, b);
                if (c != 0)
                    return c < 0;
            }
            return false;
        });
    }
    return order;
}

QString keyText(const QVariant &v)
{
    if (isNullValue(v))
        return QString();
    return v.toString();
}

} // namespace

GridModel::GridModel(GridView *view) : QAbstractItemModel(view), m_view(view)
{
    m_nodes.push_back(Node{});
}

void GridModel::setSourceModel(QAbstractItemModel *model)
{
    for (const auto &c : std::as_const(m_conns))
        disconnect(c);
    m_conns.clear();
    m_source = model;
    if (model) {
        auto inv = [this] { invalidate(); };
        m_conns << connect(model, &QAbstractItemModel::modelReset, this, inv)
                << connect(model, &QAbstractItemModel::layoutChanged, this, inv)
                << connect(model, &QAbstractItemModel::rowsInserted, this, inv)
                << connect(model, &QAbstractItemModel::rowsRemoved, this, inv)
                << connect(model, &QAbstractItemModel::rowsMoved, this, inv)
                << connect(model, &QAbstractItemModel::columnsInserted, this, inv)
                << connect(model, &QAbstractItemModel::columnsRemoved, this, inv)
                << connect(model, &QAbstractItemModel::dataChanged, this,
                           &GridModel::sourceDataChanged);
    }
    invalidate();
}

void GridModel::setDetailSourceModel(QAbstractItemModel *model)
{
    for (const auto &c : std::as_const(m_detailConns))
        disconnect(c);
    m_detailConns.clear();
    m_detailSource = model;
    if (model) {
        auto inv = [this] { invalidate(); };
        m_detailConns << connect(model, &QAbstractItemModel::modelReset, this, inv)
                      << connect(model, &QAbstractItemModel::layoutChanged, this, inv)
                      << connect(model, &QAbstractItemModel::rowsInserted, this, inv)
                      << connect(model, &QAbstractItemModel::rowsRemoved, this, inv)
                      << connect(model, &QAbstractItemModel::rowsMoved, this, inv)
                      << connect(model, &QAbstractItemModel::dataChanged, this,
                                 &GridModel::detailDataChanged);
    }
    invalidate();
}

void GridModel::invalidate()
{
    m_dirty = true;
    if (!m_view->isUpdating())
        flush();
}

void GridModel::flush()
{
    if (m_dirty)
        rebuild();
}

void GridModel::rebuild()
{
    // Keep what is expanded across the rebuild.
    QSet<QString> expanded;
    for (size_t n = 1; n < m_nodes.size(); ++n) {
        if (!m_nodes[n].children.empty() && m_view->isExpanded(indexOfNode(int(n), 0)))
            expanded.insert(expansionKey(int(n)));
    }
    beginResetModel();
    build();
    m_dirty = false;
    endResetModel();
    ++m_resetCount;
    if (!expanded.isEmpty()) {
        for (size_t n = 1; n < m_nodes.size(); ++n) {
            if (!m_nodes[n].children.empty() && expanded.contains(expansionKey(int(n))))
                m_view->setExpanded(indexOfNode(int(n), 0), true);
        }
    }
    m_view->modelRebuilt();
}

int GridModel::addNode(int parent, NodeKind kind, int source)
{
    Node node;
    node.parent = parent;
    node.kind = kind;
    node.source = source;
    node.row = int(m_nodes[size_t(parent)].children.size());
    m_nodes.push_back(std::move(node));
    const int id = int(m_nodes.size()) - 1;
    m_nodes[size_t(parent)].children.push_back(id);
    return id;
}

void GridModel::build()
{
    m_nodes.clear();
    m_nodes.push_back(Node{});
    m_keyColumns.clear();
    m_sectionCount = int(m_view->sections().size());
    const int rows = m_source ? m_source->rowCount() : 0;
    m_nodeOfSource.assign(size_t(rows), -1);
    m_nodeOfDetailSource.clear();
    if (!m_source || rows == 0)
        return;
    m_nodes.reserve(size_t(rows) + 1);

    std::vector<SortKey> keys;
    int groupKeys = 0;
    const std::vector<int> order = orderedRows(m_view, m_source, rows, keys, groupKeys, &m_keyColumns);

    // Group rows: a new group wherever a group value differs from the previous row's.
    std::vector<int> open(size_t(groupKeys), -1);
    int previous = -1;
    for (int r : order) {
        int parent = 0;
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
    const QList<GridColumn *> groupCols = m_view->groupColumns();
    for (Node &n : m_nodes) {
        if (n.kind == NodeKind::Group) {
            const GridColumn *c = groupCols.value(n.level);
            if (c)
                n.groupValue = m_source->data(m_source->index(n.source, c->sourceColumn()), ValueRole);
        }
    }

    // Detail rows, bucketed by their key, in the pattern's order.
    GridView *pattern = m_view->patternView();
    if (!pattern || !m_detailSource)
        return;
    const int masterKey = m_view->sourceColumnOf(m_view->masterKeyField());
    const int detailKey = pattern->sourceColumnOf(m_view->detailKeyField());
    if (masterKey < 0 || detailKey < 0)
        return;
    const int detailRows = m_detailSource->rowCount();
    m_nodeOfDetailSource.assign(size_t(detailRows), -1);
    std::vector<SortKey> detailKeys;
    int unused = 0;
    const std::vector<int> detailOrder =
        orderedRows(pattern, m_detailSource, detailRows, detailKeys, unused, nullptr);
    QHash<QString, std::vector<int>> buckets;
    for (int d : detailOrder)
        buckets[keyText(m_detailSource->data(m_detailSource->index(d, detailKey), ValueRole))].push_back(d);
    const bool header = pattern->columnHeaderVisible();
    const size_t masters = m_nodes.size();
    for (size_t n = 1; n < masters; ++n) {
        if (m_nodes[n].kind != NodeKind::Data)
            continue;
        const auto it = buckets.constFind(
            keyText(m_source->data(m_source->index(m_nodes[n].source, masterKey), ValueRole)));
        if (it == buckets.constEnd())
            continue;
        if (header)
            addNode(int(n), NodeKind::DetailHeader, -1);
        for (int d : it.value())
            m_nodeOfDetailSource[size_t(d)] = addNode(int(n), NodeKind::Detail, d);
    }
}

void GridModel::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_dirty)
        return;
    for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
        if (std::find(m_keyColumns.begin(), m_keyColumns.end(), c) != m_keyColumns.end()
            || (m_view->patternView() && c == m_view->sourceColumnOf(m_view->masterKeyField()))) {
            invalidate();
            return;
        }
    }
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        if (r < 0 || r >= int(m_nodeOfSource.size()) || m_nodeOfSource[size_t(r)] < 0)
            continue;
        const int node = m_nodeOfSource[size_t(r)];
        Q_EMIT dataChanged(indexOfNode(node, 0), indexOfNode(node, std::max(0, m_sectionCount - 1)));
    }
}

void GridModel::detailDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (m_dirty)
        return;
    GridView *pattern = m_view->patternView();
    const int detailKey = pattern ? pattern->sourceColumnOf(m_view->detailKeyField()) : -1;
    if (detailKey >= topLeft.column() && detailKey <= bottomRight.column()) {
        invalidate();
        return;
    }
    for (int r = topLeft.row(); r <= bottomRight.row(); ++r) {
        if (r < 0 || r >= int(m_nodeOfDetailSource.size()) || m_nodeOfDetailSource[size_t(r)] < 0)
            continue;
        const int node = m_nodeOfDetailSource[size_t(r)];
        Q_EMIT dataChanged(indexOfNode(node, 0), indexOfNode(node, std::max(0, m_sectionCount - 1)));
    }
}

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

const GridView *GridModel::nodeView(int node) const
{
    const NodeKind k = m_nodes[size_t(node)].kind;
    if ((k == NodeKind::Detail || k == NodeKind::DetailHeader) && m_view->patternView())
        return m_view->patternView();
    return m_view;
}

QModelIndex GridModel::indexOfNode(int node, int column) const
{
    if (node <= 0 || node >= int(m_nodes.size()))
        return QModelIndex();
    return createIndex(m_nodes[size_t(node)].row, column, quintptr(node));
}

GridModel::NodeKind GridModel::kind(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return NodeKind::Root;
    return m_nodes[size_t(index.internalId())].kind;
}

int GridModel::sourceRow(const QModelIndex &index) const
{
    const NodeKind k = kind(index);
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
    if (parent.isValid() && parent.column() != 0)
        return QModelIndex();
    const auto &children = m_nodes[size_t(p)].children;
    if (row < 0 || row >= int(children.size()) || column < 0 || column >= m_sectionCount)
        return QModelIndex();
    return createIndex(row, column, quintptr(children[size_t(row)]));
}

QModelIndex GridModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    return indexOfNode(m_nodes[size_t(child.internalId())].parent, 0);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const int p = parent.isValid() ? int(parent.internalId()) : 0;
    return int(m_nodes[size_t(p)].children.size());
}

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
        if (index.column() != 0)
            return QVariant();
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
        QStringList parts;
        for (GridColumn *c : *cols) {
            if (c->properties() == GridProperties::ButtonEdit
                || c->properties() == GridProperties::ImageComboBox)
                continue;
            parts << v->displayText(c, value(index, c));
        }
        return parts.join(QLatin1Char('\n'));
    }
    case Qt::TextAlignmentRole:
        if (cols && !cols->empty())
            return QVariant::fromValue(cols->front()->alignment() | Qt::AlignVCenter);
        return QVariant();
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        std::optional<GridStyle> style;
        if (cols && !cols->empty())
            style = cols->front()->contentStyle();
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
        const std::optional<GridStyle> rowStyle = (node.row % 2) ? v->evenStyle() : v->oddStyle();
        for (const std::optional<GridStyle> &s : {style, rowStyle, v->contentStyle()}) {
            if (!pick(s))
                continue;
            if (role == Qt::BackgroundRole)
                return *s->background;
            if (role == Qt::ForegroundRole)
                return *s->textColor;
            return *s->font;
        }
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    const auto &sections = m_view->sections();
    if (section < 0 || section >= int(sections.size()))
        return QVariant();
    QStringList parts;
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
