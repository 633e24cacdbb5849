/*
 * Turns lists of columns and bands into header sections, shows them over a table or item model,
 * and keeps widths, current row and table record in step. A change of structure marks the sections
 * dirty; they are rebuilt at once or by the outermost endUpdate, and the model is then
 * invalidated. After the model has been built again, modelRebuilt sets up header and widths and
 * finds the table's record. A pattern view is hidden and its rows appear in its master, so its
 * changes are passed on to that master. Sections of fixed bands are shown by extra views laid over
 * the sides, which are placed again whenever widths or geometry change.
 */
#include "GridView.h"

#include "GridDataController.h"
#include "GridDelegate.h"
#include "GridFixedView.h"
#include "GridHeader.h"
#include "GridModel.h"
#include "GridSizing.h"

#include "table/Table.h"
#include "table/TableItemModel.h"
#include "util/DisplayFormat.h"
#include "util/VaqExceptionGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <utility>

// Dark veil with a text over a view whose data are loading.
class GridLockOverlay : public QWidget
{
public:
    // Hidden explicitly, since a child widget would otherwise appear together with its parent;
    // applyLock decides when it shows.
    explicit GridLockOverlay(QWidget *parent) : QWidget(parent) { hide(); }
    QString text;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The black has an alpha of 110 out of 255, so the rows stay visible through the veil. The
        // text is bold and 1.4 times the widget's font: 10 points become 14.
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 110));
        QFont f = font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.4);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, text);
    }
};

namespace {
// Shared by the grid views of the process. While it is null, storing and restoring a layout return
// false.
GridLayoutStreamer *g_streamer = nullptr;
} // namespace

GridView::GridView(GridViewKind kind, QWidget *parent)
    : QTreeView(parent), m_kind(kind)
{
    m_header = new GridHeader(this);
    setHeader(m_header);
    m_model = new GridModel(this);
    setModel(m_model);
    m_delegate = new GridDelegate(this);
    setItemDelegate(m_delegate);
    // Must exist before the connections below can fire: their slots, applyWidths and
    // contentChanged use it without a null test.
    m_sizing = std::make_unique<GridSizing>(this);
    // New or changed rows may need wider sections.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        // The header is touched only when some section needs more room; rows that fit cost just
        // their own measuring.
        if (m_sizing->rowsChanged(parent, first, last))
            applyWidths();
    });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        // Both corners of a change share one parent, so the parent of the first one stands for the
        // whole range.
        if (m_sizing->rowsChanged(from.parent(), from.row(), to.row()))
            applyWidths();
    });
    m_dataController = new GridDataController(this);
    m_overlay = new GridLockOverlay(this);
    m_headerMenu = new QMenu(this);

    // Qt then takes one row's height for all rows, which keeps the layout of many rows cheap. A
    // change of font therefore needs a new layout, see setContentStyle.
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
    setExpandsOnDoubleClick(false);

    // A press on a scroll bar scrolls; it leaves the focus where it was (a scan field), although
    // Qt hands the click's focus on to the grid. Known only while that press is delivered.
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        // Without an old widget the focus did not come from another widget of this application,
        // and there is nothing to give back.
        if (now != this || !old)
            return;
        m_focusBeforeClick = old;
        // Queued, so it runs once control is back in the event loop: eventFilter can still use the
        // widget during the same press, while a later press finds null.
        QMetaObject::invokeMethod(this, [this] { m_focusBeforeClick = nullptr; }, Qt::QueuedConnection);
    });

    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, &GridView::showHeaderMenu);
    connect(m_header, &QHeaderView::sectionMoved, this, &GridView::headerSectionMoved);
    connect(m_header, &QHeaderView::sectionResized, this, &GridView::headerSectionResized);
}

GridView::~GridView()
{
    // The side views work on this grid, so they go while its members still exist.
    delete m_fixedLeft;
    delete m_fixedRight;
    // Master and pattern point at each other and may be destroyed in either order; whichever goes
    // first clears the other's pointer.
    if (m_pattern && m_pattern->m_master == this)
        m_pattern->m_master = nullptr;
    // Through setDetail the master also drops the key fields and the detail source model, not just
    // the pointer.
    if (m_master && m_master->m_pattern == this)
        m_master->setDetail(nullptr, QString(), QString());
    // The bands were created by addBand and belong to this view.
    qDeleteAll(m_bands);
    delete m_dataController;
}

// ---- data

void GridView::setDataSource(Table *table, QAbstractItemModel *tableModel)
{
    // Cut before m_table changes, so that a former table can no longer move this view's current
    // row.
    disconnect(m_tableConn);
    m_table = table;
    if (!table) {
        // A caller may pass just the model: a TableItemModel names its table, and the view then
        // follows that table's current row. With another kind of model m_table stays null and
        // fields are found by header data.
        if (auto *tm = qobject_cast<TableItemModel *>(tableModel))
            m_table = tm->table();
    }
    m_tableModel = tableModel;
    if (m_table)
        m_tableConn = connect(m_table, &Table::currentRowChanged, this, &GridView::syncFromTable);
    m_model->setSourceModel(tableModel);
    // This view's rows are detail rows of the master, whose model has to read them from the new
    // source. With the same step in setDetail, the source and the link can be set in either order.
    if (m_master)
        m_master->m_model->setDetailSourceModel(tableModel);
}

bool GridView::isDataBound() const
{
    // A table counts as bound only while it is active; a plain model counts as soon as it is set.
    if (m_table)
        return m_table->isActive();
    return m_tableModel != nullptr;
}

// Gives the source model's column, or -1 for an empty or unknown name. With a table the field's
// index is taken as the model's column, so the two must number their fields alike. Without one,
// the header's EditRole text is compared, ignoring case, and the first match wins.
int GridView::sourceColumnOf(const QString &fieldName) const
{
    if (fieldName.isEmpty())
        return -1;
    if (m_table) {
        const TableField *f = m_table->findField(fieldName);
        return f ? f->index() : -1;
    }
    if (!m_tableModel)
        return -1;
    const int n = m_tableModel->columnCount();
    for (int c = 0; c < n; ++c) {
        if (m_tableModel->headerData(c, Qt::Horizontal, Qt::EditRole)
                .toString()
                .compare(fieldName, Qt::CaseInsensitive)
            == 0)
            return c;
    }
    return -1;
}

QString GridView::fieldDisplayLabel(const QString &fieldName) const
{
    const int c = sourceColumnOf(fieldName);
    if (c < 0 || !m_tableModel)
        return fieldName;
    const QString label = m_tableModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    // Falls back to the field name when the model has no caption, so a header is not left blank
    // for a known field.
    return label.isEmpty() ? fieldName : label;
}

QVariant GridView::sourceValue(int sourceRow, const QString &fieldName) const
{
    const int c = sourceColumnOf(fieldName);
    // An unknown field gives an invalid QVariant, which displayText turns into an empty string.
    if (c < 0 || !m_tableModel)
        return QVariant();
    return m_tableModel->data(m_tableModel->index(sourceRow, c), GridModel::ValueRole);
}

// ---- columns

GridColumn *GridView::addColumn(const QString &name, const QString &fieldName)
{
    auto *c = new GridColumn(this, name);
    // Set directly instead of through a setter, so that adding a column announces one change, with
    // the column already in the list.
    c->m_fieldName = fieldName;
    m_columns.append(c);
    columnChanged(c, true);
    return c;
}

void GridView::removeColumn(GridColumn *column)
{
    if (!m_columns.removeOne(column))
        return;
    // The object lives on until the event loop deletes it; without a view it can no longer report
    // changes to this one.
    column->m_view = nullptr;
    column->deleteLater();
    columnChanged(nullptr, true);
}

GridColumn *GridView::columnAt(int index) const
{
    // The index counts m_columns, hidden columns included, and is not a header section. Out of
    // range gives null.
    return m_columns.value(index);
}

GridColumn *GridView::column(const QString &name) const
{
    // The column's name is its object name. Case is ignored, and uniqueColumnName relies on that
    // to avoid names differing in case alone.
    for (GridColumn *c : m_columns) {
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

GridColumn *GridView::columnByFieldName(const QString &fieldName) const
{
    // Columns without a field have an empty name too; an empty search must not find one of them.
    if (fieldName.isEmpty())
        return nullptr;
    // Several columns may show the same field; the first in column order is returned.
    for (GridColumn *c : m_columns) {
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

void GridView::setWholeTextFields(const QStringList &fieldNames)
{
    for (GridColumn *c : std::as_const(m_columns)) {
        // Only switches whole texts on: columns that are not named keep the setting they have.
        if (fieldNames.contains(c->fieldName(), Qt::CaseInsensitive))
            c->setWholeText(true);
    }
}

void GridView::moveColumn(GridColumn *column, int index)
{
    const int from = int(m_columns.indexOf(column));
    if (from < 0)
        return;
    // The index is the place in m_columns after the move, hidden columns counted. With 4 columns
    // an index of 9 becomes 3. The list cannot be empty here, since the column was found in it.
    index = std::clamp(index, 0, int(m_columns.size()) - 1);
    if (from == index)
        return;
    m_columns.move(from, index);
    columnChanged(column, true);
}

QObject *GridView::owner() const
{
    if (m_owner)
        return m_owner.data();
    // Without an owner the top-level window takes its place, so names are checked against the
    // objects of the whole window.
    return window();
}

// Joins the view's name and the field name without its special characters, then appends 1, 2 and
// so on until the name is free. View "Grid1" and field "Order No." give "Grid1OrderNo", or
// "Grid1OrderNo1" when that is taken. A leading digit or an empty result gets an underscore in
// front.
QString GridView::uniqueColumnName(const QString &fieldName) const
{
    static const QRegularExpression invalid(QStringLiteral("[^A-Za-z0-9_]"));
    QString base = objectName() + QString(fieldName).remove(invalid);
    if (base.isEmpty() || base.front().isDigit())
        base.prepend(QLatin1Char('_'));
    const QObject *o = owner();
    auto taken = [&](const QString &name) {
        // A name is taken when a column of this view, the owner itself or an object anywhere below
        // the owner has it. The first two ignore case; findChild compares exactly.
        if (column(name))
            return true;
        if (!o)
            return false;
        return o->objectName().compare(name, Qt::CaseInsensitive) == 0
               || o->findChild<QObject *>(name) != nullptr;
    };
    if (!taken(base))
        return base;
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (!taken(name))
            return name;
    }
}

// ---- bands

GridBand *GridView::addBand(const QString &caption, GridBandFixed fixed)
{
    auto *b = new GridBand;
    b->setCaption(caption);
    b->setFixed(fixed);
    m_bands.push_back(b);
    // The id is the band's place in m_bands, which moving does not change, so the columns'
    // bandIndex stays valid. The order shown is kept apart in m_bandOrder.
    const int id = int(m_bands.size()) - 1;
    // Left-fixed bands before the others, right-fixed after them.
    int pos = int(m_bandOrder.size());
    // In an order of left-fixed, free, right-fixed, a new left band goes to position 1, behind the
    // left one; a new free band goes to position 2, before the right one; a new right band goes to
    // the end.
    if (fixed == GridBandFixed::Left) {
        pos = 0;
        while (pos < m_bandOrder.size() && m_bands[size_t(m_bandOrder[pos])]->fixed() == GridBandFixed::Left)
            ++pos;
    } else if (fixed == GridBandFixed::None) {
        while (pos > 0 && m_bands[size_t(m_bandOrder[pos - 1])]->fixed() == GridBandFixed::Right)
            --pos;
    }
    m_bandOrder.insert(pos, id);
    columnChanged(nullptr, true);
    return b;
}

GridBand *GridView::band(int index) const
{
    // Null outside the range is relied on: sectionBand gives -1 for sections without a band, and
    // callers pass that straight in.
    return index >= 0 && index < int(m_bands.size()) ? m_bands[size_t(index)] : nullptr;
}

bool GridView::moveBand(int bandIndex, int position)
{
    GridBand *b = band(bandIndex);
    // Fixed bands stay at their side, so only free bands can be moved, and of those the ones
    // marked movable.
    if (!b || b->fixed() != GridBandFixed::None || !b->isMovable())
        return false;
    int left = 0, right = 0;
    for (int id : std::as_const(m_bandOrder)) {
        left += m_bands[size_t(id)]->fixed() == GridBandFixed::Left ? 1 : 0;
        right += m_bands[size_t(id)]->fixed() == GridBandFixed::Right ? 1 : 0;
    }
    // The position counts all bands, and the free ones stay between the fixed groups. With 5
    // bands, one fixed at the left and one at the right, it is held between 1 and 3.
    position = std::clamp(position, left, int(m_bandOrder.size()) - right - 1);
    m_bandOrder.move(m_bandOrder.indexOf(bandIndex), position);
    columnChanged(nullptr, true);
    return true;
}

void GridView::setBandHeaderVisible(bool visible)
{
    m_bandHeaderVisible = visible;
    applyHeader();
}

// ---- options

void GridView::setColumnHeaderVisible(bool visible)
{
    m_columnHeaderVisible = visible;
    applyHeader();
    // In the master, the captions of the detail rows are rows of its model (DetailHeader), so
    // showing or hiding them changes its rows.
    if (m_master)
        m_master->m_model->invalidate();
}

void GridView::setColumnAutoWidth(bool on)
{
    m_columnAutoWidth = on;
    applyWidths();
}

void GridView::setShowEditButtons(GridEditButtons mode)
{
    m_showEditButtons = mode;
    viewport()->update();
}

void GridView::setExpandButtonsForEmptyDetails(bool on)
{
    m_expandEmptyDetails = on;
}

void GridView::setCustomization(const GridCustomization &options)
{
    m_customization = options;
    // Moving and sizing are settings of the header and must be handed to it now; the sorting
    // option is looked up when sortByColumn runs.
    applyHeader();
}

void GridView::setContentStyle(const std::optional<GridStyle> &style)
{
    m_contentStyle = style;
    contentChanged();
    // The font decides the rows' height: lay them out again.
    if (m_master)
        m_master->scheduleDelayedItemsLayout();
    scheduleDelayedItemsLayout();
}

void GridView::setOddEvenStyles(const std::optional<GridStyle> &odd, const std::optional<GridStyle> &even)
{
    m_oddStyle = odd;
    m_evenStyle = even;
    // A style may bring a font of its own, so the texts have to be measured again and not just
    // repainted.
    contentChanged();
    viewport()->update();
}

void GridView::setImages(const QList<QIcon> &images)
{
    m_images = images;
    viewport()->update();
}

QIcon GridView::image(int index) const
{
    // A pattern view can use its master's image list: an index outside its own list is passed up,
    // and at the top it ends in an empty icon.
    if (index < 0 || index >= m_images.size())
        return m_master ? m_master->image(index) : QIcon();
    return m_images.at(index);
}

int GridView::lineCount() const
{
    int lines = 1;
    for (const auto &section : m_sections) {
        for (GridColumn *c : section)
            lines = std::max(lines, c->rowIndex() + c->lineCount());
    }
    return lines;
}

// ---- updates and lock

void GridView::beginUpdate(bool showLockedState)
{
    ++m_updateCount;
    const bool lock = showLockedState && m_lockedEnabled;
    // Each call's choice is remembered, as calls nest and the setting may change in between; the
    // matching endUpdate then takes back exactly the lock this call added.
    m_lockStack.push_back(lock);
    if (lock) {
        ++m_lockCount;
        applyLock();
    }
}

void GridView::endUpdate()
{
    // An endUpdate without its beginUpdate is ignored, so the count cannot fall below zero.
    if (m_updateCount == 0)
        return;
    auto &stack = m_lockStack;
    const bool lock = !stack.empty() && stack.back();
    if (!stack.empty())
        stack.pop_back();
    if (lock) {
        --m_lockCount;
        applyLock();
    }
    // Inner calls stop here; the postponed work is done once, by the outermost call.
    if (--m_updateCount > 0)
        return;
    // The sections come first: rebuilding them invalidates the model, and the flush below then
    // covers that as well.
    if (m_sectionsDirty)
        rebuildSections();
    m_model->flush();
    // Changes in a pattern also invalidated the master's model. A master inside an update of its
    // own flushes when that ends.
    if (m_master && !m_master->isUpdating())
        m_master->m_model->flush();
}

void GridView::setLockedStateImage(bool enabled, const QString &text)
{
    // Decides about later beginUpdate calls; locks already counted stay until their endUpdate. The
    // new text shows at once if the view is locked.
    m_lockedEnabled = enabled;
    m_lockedText = text;
    applyLock();
}

bool GridView::isLocked() const
{
    return m_lockCount > 0;
}

void GridView::applyLock()
{
    m_overlay->text = m_lockedText;
    // The veil is in no layout, so its size is set here and again in resizeEvent.
    m_overlay->setGeometry(rect());
    m_overlay->setVisible(isLocked());
    if (isLocked())
        m_overlay->raise();
}

// ---- master and detail

void GridView::setDetail(GridView *pattern, const QString &masterKeyField, const QString &detailKeyField)
{
    // A former pattern must not go on reporting its changes to this view.
    if (m_pattern && m_pattern != pattern)
        m_pattern->m_master = nullptr;
    m_pattern = pattern;
    m_masterKeyField = masterKeyField;
    m_detailKeyField = detailKeyField;
    if (pattern) {
        pattern->m_master = this;
        // The pattern serves as a description of columns and styles; its rows are drawn inside
        // this tree, not in a widget of their own.
        pattern->hide();
    }
    m_model->setDetailSourceModel(pattern ? pattern->tableModel() : nullptr);
}

bool GridView::hasDetails(int sourceRow) const
{
    return m_model->detailCount(sourceRow) > 0;
}

void GridView::setDetailExpanded(int sourceRow, bool expanded)
{
    const QModelIndex idx = m_model->indexOfSourceRow(sourceRow);
    // A record that is not among the rows gives an invalid index and is passed over, as is one
    // without children.
    if (idx.isValid() && m_model->hasChildren(idx))
        setExpanded(idx, expanded);
}

bool GridView::isDetailExpanded(int sourceRow) const
{
    const QModelIndex idx = m_model->indexOfSourceRow(sourceRow);
    return idx.isValid() && isExpanded(idx);
}

void GridView::expandAllGroups()
{
    // Walks the groups with a list of its own instead of recursion, starting from the invalid
    // index, which is the root. Records end the walk, so their details stay as they are; in a view
    // without groups the first row already ends it.
    std::vector<QModelIndex> todo{QModelIndex()};
    while (!todo.empty()) {
        const QModelIndex parent = todo.back();
        todo.pop_back();
        const int rows = m_model->rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex child = m_model->index(r, 0, parent);
            if (m_model->kind(child) != GridModel::NodeKind::Group)
                break; // a group holds either groups or records
            setExpanded(child, true);
            todo.push_back(child);
        }
    }
}

void GridView::expandAllRows()
{
    // Set for the length of the call and restored on leaving, whichever way it is left.
    const QScopedValueRollback<bool> all(m_expandingAll, true);
    expandAll();
    // The side views are trees with an expanded state of their own. Hidden ones are skipped here;
    // placeFixedSides calls followGrid when it shows them again.
    for (GridFixedView *side : {m_fixedLeft, m_fixedRight})
        if (side && !side->isHidden())
            side->expandAll();
}

void GridView::collapseAllRows()
{
    const QScopedValueRollback<bool> all(m_expandingAll, true);
    collapseAll();
    for (GridFixedView *side : {m_fixedLeft, m_fixedRight})
        if (side && !side->isHidden())
            side->collapseAll();
}

// ---- focus

void GridView::focusRecord(int recordIndex)
{
    if (recordIndex < 0)
        return;
    // Postponed model changes are carried out first, otherwise the index found could belong to
    // rows about to be replaced.
    m_model->flush();
    // Keeps the current column, so the horizontal position does not jump. Without a current index
    // the column is -1, hence the lower limit of 0.
    const QModelIndex idx = m_model->indexOfSourceRow(recordIndex, std::max(0, currentIndex().column()));
    if (!idx.isValid())
        return;
    // Opens every level above the record, since a row inside a closed parent cannot be scrolled
    // to.
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        setExpanded(p, true);
    setCurrentIndex(idx);
    scrollTo(idx);
}

int GridView::focusedRecordIndex() const
{
    // The result is a row of the source, not a place on the screen. A detail row or its captions
    // count as the master record above them; a group row or no current row gives -1.
    const QModelIndex cur = currentIndex();
    switch (m_model->kind(cur)) {
    case GridModel::NodeKind::Data:
        return m_model->sourceRow(cur);
    case GridModel::NodeKind::Detail:
    case GridModel::NodeKind::DetailHeader:
        return m_model->sourceRow(cur.parent());
    default:
        return -1;
    }
}

int GridView::focusedRowIndex() const
{
    QModelIndex cur = currentIndex();
    if (!cur.isValid())
        return -1;
    // Counts the visible rows above, group, caption and detail rows included: the second record
    // under a group at the top gives 2. The walk goes up row by row, so it takes longer the
    // further down the focus is.
    int n = 0;
    while ((cur = indexAbove(cur)).isValid())
        ++n;
    return n;
}

GridView *GridView::focusedView() const
{
    const GridModel::NodeKind k = m_model->kind(currentIndex());
    // Detail rows belong to the pattern, although the focus itself is in this tree.
    if ((k == GridModel::NodeKind::Detail || k == GridModel::NodeKind::DetailHeader) && m_pattern)
        return m_pattern;
    return const_cast<GridView *>(this);
}

int GridView::focusedDetailRowIndex() const
{
    const QModelIndex cur = currentIndex();
    if (m_model->kind(cur) != GridModel::NodeKind::Detail)
        return -1;
    // Caption rows are siblings of the detail rows and must not be counted: with captions in row
    // 0, the detail in row 2 has index 1.
    int n = 0;
    for (int r = 0; r < cur.row(); ++r)
        n += m_model->kind(m_model->index(r, 0, cur.parent())) == GridModel::NodeKind::Detail ? 1 : 0;
    return n;
}

void GridView::focusDetailRow(int masterRecordIndex, int detailRow)
{
    m_model->flush();
    const QModelIndex idx = m_model->indexOfDetail(masterRecordIndex, detailRow);
    if (!idx.isValid())
        return;
    // The parents here are the master record itself and any groups around it.
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        setExpanded(p, true);
    setCurrentIndex(idx);
    scrollTo(idx);
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    // The call comes from the setCurrentIndex that restores the old row below; neither the tables
    // nor the listeners may hear of it.
    if (m_refusing)
        return;
    // Looked up before the tables move, because moving them can change the rows that previous
    // refers to.
    const GridView *before = m_model->viewAt(previous);
    const GridModel::NodeKind kind = m_model->kind(current);
    // While m_syncing is set, the table caused the change and is already on its record, so it is
    // not moved again.
    if (!m_syncing && !moveTablesTo(current)) {
        // The tables stay where they are, and so does the current row.
        QModelIndex back = previous;
        // With no previous row to return to, the table's own record is taken. recNo counts from 1
        // and source rows from 0.
        if (!back.isValid() && m_table && m_table->recNo() > 0)
            back = m_model->indexOfSourceRow(m_table->recNo() - 1, std::max(0, current.column()));
        const QScopedValueRollback<bool> refusing(m_refusing, true);
        setCurrentIndex(back);
        return;
    }
    if (kind == GridModel::NodeKind::Data)
        Q_EMIT focusedRecordChanged(m_model->sourceRow(current));
    // Detail rows and the master's rows belong to different views; moving between them is what is
    // reported. The first row to get the focus has no previous one and sends nothing.
    if (previous.isValid() && before != m_model->viewAt(current))
        Q_EMIT focusedViewChanged(focusedView());
}

bool GridView::moveTablesTo(const QModelIndex &index)
{
    // The tables answer with currentRowChanged; the flag keeps followTable from moving the focus
    // in return.
    const QScopedValueRollback<bool> syncing(m_syncing, true);
    // The result tells currentChanged whether the tables moved; on false it puts the old row back.
    // Group rows move no table and so count as success.
    return vaqGuard(QStringLiteral("GridView"), [&] {
        switch (m_model->kind(index)) {
        case GridModel::NodeKind::Data:
            if (m_table)
                m_table->setRecNo(m_model->sourceRow(index) + 1);
            break;
        case GridModel::NodeKind::Detail:
        case GridModel::NodeKind::DetailHeader:
            // A detail row moves the master table to its parent record before the detail table
            // goes to its own. Source row 4 is record number 5.
            if (m_table)
                m_table->setRecNo(m_model->sourceRow(index.parent()) + 1);
            if (m_model->kind(index) == GridModel::NodeKind::Detail && m_pattern && m_pattern->table())
                m_pattern->table()->setRecNo(m_model->sourceRow(index) + 1);
            break;
        default:
            break;
        }
    });
}

void GridView::syncFromTable(int index)
{
    // When the table itself moves, its record has to become visible, so closed groups are opened;
    // modelRebuilt leaves them closed.
    followTable(index, true);
}

void GridView::followTable(int index, bool expand)
{
    // Either the move came from this view, or the model waits to be built again and its indexes
    // are out of date; modelRebuilt catches up afterwards.
    if (m_syncing || m_model->isDirty())
        return;
    const QModelIndex cur = currentIndex();
    const GridModel::NodeKind k = m_model->kind(cur);
    if (k == GridModel::NodeKind::Data && m_model->sourceRow(cur) == index)
        return;
    // The focus may stay in the details of the record the table is on, otherwise choosing a detail
    // row would throw it back to the master row.
    if ((k == GridModel::NodeKind::Detail || k == GridModel::NodeKind::DetailHeader)
        && m_model->sourceRow(cur.parent()) == index)
        return;
    QModelIndex idx = m_model->indexOfSourceRow(index, std::max(0, cur.column()));
    // Makes currentChanged leave the tables alone while the current row is set from the table.
    m_syncing = true;
    if (idx.isValid()) {
        // Without expanding, a record in a collapsed group focuses the outermost closed group.
        QModelIndex shown = idx;
        for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent()) {
            if (expand)
                setExpanded(p, true);
            else if (!isExpanded(p))
                shown = p;
        }
        setCurrentIndex(shown);
        scrollTo(shown);
    } else {
        // The record is not among the rows, so no row may pass for the table's current one.
        setCurrentIndex(QModelIndex());
    }
    m_syncing = false;
}

// ---- model and header upkeep

void GridView::columnChanged(GridColumn *column, bool structure)
{
    Q_UNUSED(column);
    // A change of structure alters which sections there are; anything else alters just texts,
    // fonts or widths. Inside an update the first kind is only noted, and endUpdate rebuilds the
    // sections once.
    if (structure) {
        m_sectionsDirty = true;
        if (!isUpdating())
            rebuildSections();
        if (m_master)
            m_master->m_model->invalidate();
    } else {
        m_sizing->invalidate();
        // A pattern measures nothing itself: the master has to measure the detail rows again.
        if (m_master)
            m_master->contentChanged();
        // Column changes made while widths are being applied must not start another round of
        // applying them.
        if (!m_applyingWidths)
            applyWidths();
        m_header->viewport()->update();
        viewport()->update();
        if (m_master)
            m_master->viewport()->update();
    }
    Q_EMIT layoutChanged();
}

// A table gets one section per visible column. In a banded view the columns of a band that share a
// colIndex are stacked in one section, ordered by rowIndex: colIndex 0, 0 and 1 make two sections.
// m_sectionBand is filled in parallel, with -1 for tables.
void GridView::rebuildSections()
{
    m_sections.clear();
    m_sectionBand.clear();
    if (m_kind == GridViewKind::Table) {
        for (GridColumn *c : std::as_const(m_columns)) {
            if (c->isVisible()) {
                m_sections.push_back({c});
                m_sectionBand.push_back(-1);
            }
        }
    } else {
        for (int b : std::as_const(m_bandOrder)) {
            if (!m_bands[size_t(b)]->isVisible())
                continue;
            std::vector<GridColumn *> cols;
            for (GridColumn *c : std::as_const(m_columns)) {
                if (c->isVisible() && c->bandIndex() == b)
                    cols.push_back(c);
            }
            // Columns equal in both indexes keep the order of m_columns, so the result does not
            // change from one rebuild to the next.
            std::stable_sort(cols.begin(), cols.end(), [](GridColumn *x, GridColumn *y) {
                if (x->colIndex() != y->colIndex())
                    return x->colIndex() < y->colIndex();
                return x->rowIndex() < y->rowIndex();
            });
            for (size_t i = 0; i < cols.size(); ++i) {
                // Works because the columns are sorted: those of one colIndex lie next to each
                // other, and a new value begins a new section.
                if (i == 0 || cols[i]->colIndex() != cols[i - 1]->colIndex()) {
                    m_sections.push_back({});
                    m_sectionBand.push_back(b);
                }
                m_sections.back().push_back(cols[i]);
            }
        }
    }
    m_sectionsDirty = false;
    // The model's columns are these sections, so it has to be built again for them.
    m_model->invalidate();
}

int GridView::sectionBand(int section) const
{
    return section >= 0 && section < int(m_sectionBand.size()) ? m_sectionBand[size_t(section)] : -1;
}

void GridView::modelRebuilt()
{
    // One look at the first row is enough, because a level holds either groups or records.
    const bool grouped = m_model->rowCount() > 0
                         && m_model->kind(m_model->index(0, 0)) == GridModel::NodeKind::Group;
    setRootIsDecorated(grouped || m_pattern != nullptr);
    // Unlike invalidate, this keeps the widths already measured for cells whose values are
    // unchanged.
    m_sizing->rebuilt();
    applyHeader();
    // A rebuild must not open groups the user has closed, so the record is followed without
    // expanding.
    if (m_table && m_table->recNo() > 0)
        followTable(m_table->recNo() - 1, false);
}

void GridView::drawRow(QPainter *painter, const QStyleOptionViewItem &options, const QModelIndex &index) const
{
    QTreeView::drawRow(painter, options, index);
    if (m_model->kind(index) != GridModel::NodeKind::Group)
        return;
    // A group row's text runs across the whole row, over its cells (drawn without text).
    // Spanned first columns would do the same, but make every layout of the tree slow.
    QRect r = visualRect(index.siblingAtColumn(0));
    if (const int fixedLeft = fixedWidth(GridBandFixed::Left); fixedLeft > 0)
        r.setLeft(std::max(r.left(), fixedLeft)); // not under the left side
    r.setRight(options.rect.right());
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    painter->save();
    painter->setFont(m_model->data(index, Qt::FontRole).value<QFont>());
    painter->setPen(palette().color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(r.adjusted(4, 0, -4, 0), int(Qt::AlignLeft | Qt::AlignVCenter),
                      m_model->data(index, Qt::DisplayRole).toString());
    painter->restore();
}

void GridView::applyHeader()
{
    // Makes headerSectionMoved and headerSectionResized ignore the signals caused here; they would
    // take them for the user's dragging.
    m_applyingWidths = true;
    const int n = m_header->count();
    for (int i = 0; i < n; ++i) {
        // After a drag the new order is in the columns and the sections have been rebuilt from it.
        // The header's own displacement has to go, or the move would count twice.
        if (m_header->visualIndex(i) != i)
            m_header->moveSection(m_header->visualIndex(i), i);
    }
    m_header->setSectionsMovable(m_customization.columnMoving);
    m_header->setSectionsClickable(true);
    for (int i = 0; i < n && i < int(m_sections.size()); ++i) {
        // A section can be sized by the user only if the customization, every column in it and its
        // band, where it has one, allow it.
        bool sizable = m_customization.columnHorzSizing;
        for (GridColumn *c : m_sections[size_t(i)])
            sizable = sizable && c->horzSizing();
        if (const GridBand *b = band(sectionBand(i)))
            sizable = sizable && b->isSizable() && m_customization.bandSizing;
        m_header->setSectionResizeMode(i, sizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    }
    m_applyingWidths = false;
    setHeaderHidden(!m_columnHeaderVisible
                    && !(m_kind == GridViewKind::Banded && m_bandHeaderVisible));
    m_header->updateGeometry();
    applyWidths();
    // Brings scroll bars and viewport in line with the header's new height and widths.
    updateGeometries();
    m_header->viewport()->update();
}

void GridView::applyWidths()
{
    // The header takes its count from the model, which may lag behind m_sections until it is
    // rebuilt; only sections known to both are touched.
    const int n = std::min(m_header->count(), int(m_sections.size()));
    if (n == 0)
        return;
    const std::vector<int> widths = m_sizing->widths(n);
    m_applyingWidths = true;
    // No section gets narrower than 8 pixels, the same limit headerSectionResized stores.
    for (int i = 0; i < n; ++i)
        m_header->resizeSection(i, std::max(8, widths[size_t(i)]));
    m_applyingWidths = false;
    // The sides are as wide as the sections they show, so they follow every change of widths.
    placeFixedSides();
}

void GridView::contentChanged()
{
    m_sizing->invalidate();
    applyWidths();
    if (m_master)
        m_master->contentChanged(); // its detail rows are this view's rows
}

int GridView::sectionNeed(int section) const
{
    return m_sizing->need(section);
}

// Auto width shares the view's width among the sections; a section keeps its width only when
// a column or the band of its own says so. What the user may drag (the customization) does not
// matter here: a view whose user may not size columns still fills its width.
bool GridView::sectionHoldsWidth(int section) const
{
    // One column that may not be sized is enough to hold a whole stacked section.
    for (GridColumn *c : m_sections[size_t(section)])
        if (!c->horzSizing())
            return true;
    const GridBand *b = band(sectionBand(section));
    return b && !b->isSizable();
}

void GridView::headerSectionResized(int logical, int, int newSize)
{
    // Sizes set by applyWidths are results, not wishes of the user, and must not overwrite the
    // stored widths.
    if (m_applyingWidths || logical < 0 || logical >= int(m_sections.size()))
        return;
    m_applyingWidths = true;
    int scaled = newSize;
    if (m_columnAutoWidth) {
        // Auto width scales the stored widths to the view; store the unscaled width.
        qint64 stored = 0, shown = 0;
        for (int i = 0; i < int(m_sections.size()) && i < m_header->count(); ++i) {
            // Sections that hold their width are not scaled and would distort the ratio; the
            // dragged one already has its new size.
            if (i == logical || sectionHoldsWidth(i))
                continue;
            stored += m_sections[size_t(i)].front()->width();
            shown += m_header->sectionSize(i);
        }
        // If the other sections store 200 in total and show 300, a drag to 150 stores 100. With no
        // other section to compare with, the new size is stored as it is. The product is formed in
        // 64 bits.
        if (stored > 0 && shown > 0)
            scaled = int(qint64(newSize) * stored / shown);
    }
    // Stacked columns share one width. It is written directly, so that no columnChanged lays the
    // sections out again in the middle of the drag.
    for (GridColumn *c : m_sections[size_t(logical)])
        c->m_width = std::max(8, scaled);
    m_applyingWidths = false;
    Q_EMIT layoutChanged();
}

void GridView::headerSectionMoved(int logical, int oldVisual, int newVisual)
{
    if (m_applyingWidths || logical < 0 || logical >= int(m_sections.size()))
        return;
    bool ok = true;
    // A stacked section moves as a whole, so a single column that may not move holds it.
    for (GridColumn *c : m_sections[size_t(logical)])
        ok = ok && c->moving();
    if (ok && m_kind == GridViewKind::Banded) {
        // Each band keeps its sections together and the bands keep their order.
        int lastPos = -1;
        for (int v = 0; v < m_header->count() && ok; ++v) {
            // Read from left to right, the bands' positions must not decrease: 0, 0, 1 is
            // accepted, while 0, 1, 0 would tear the first band apart.
            const int pos = int(m_bandOrder.indexOf(sectionBand(m_header->logicalIndex(v))));
            ok = pos >= lastPos;
            lastPos = pos;
        }
    }
    if (!ok) {
        m_applyingWidths = true;
        // Undoing the move sends sectionMoved again, which the flag keeps from being handled as
        // another drag.
        m_header->moveSection(newVisual, oldVisual);
        m_applyingWidths = false;
        return;
    }
    // Take the new order into the columns, then rebuild the sections from it.
    if (m_kind == GridViewKind::Table) {
        QList<GridColumn *> visible;
        for (int v = 0; v < m_header->count(); ++v)
            visible.append(m_sections[size_t(m_header->logicalIndex(v))].front());
        // Visible columns are put in the new order into the places of visible ones, so hidden
        // columns stay put. From A, h, B, C with h hidden, the order C, A, B on screen gives C, h,
        // A, B.
        int k = 0;
        for (GridColumn *&c : m_columns) {
            if (c->isVisible() && k < visible.size())
                c = visible[k++];
        }
    } else {
        QHash<int, int> rank;
        for (int v = 0; v < m_header->count(); ++v) {
            const int l = m_header->logicalIndex(v);
            // Numbers the sections of each band from 0 in the order shown. The columns of a
            // stacked section get the same number, so they stay together; their rowIndex is
            // untouched.
            const int col = rank[sectionBand(l)]++;
            for (GridColumn *c : m_sections[size_t(l)])
                c->m_colIndex = col;
        }
    }
    m_sectionsDirty = true;
    // Queued, because the header is still in the middle of its move and must finish before its
    // sections are replaced.
    QMetaObject::invokeMethod(this, vaqGuarded(QStringLiteral("GridView.layoutChanged"), [this] {
        // The sections may have been rebuilt in the meantime, or an update may be open whose end
        // will do it.
        if (m_sectionsDirty && !isUpdating())
            rebuildSections();
        Q_EMIT layoutChanged();
    }), Qt::QueuedConnection);
}

void GridView::showHeaderMenu(const QPoint &pos)
{
    if (m_headerMenu->actions().isEmpty())
        return;
    m_headerMenu->popup(m_header->mapToGlobal(pos));
}

// ---- sorting and grouping

QList<GridColumn *> GridView::sortColumns() const
{
    QList<GridColumn *> list;
    for (GridColumn *c : m_columns) {
        if (c->sortOrder() != GridSortOrder::None)
            list.append(c);
    }
    // sortIndex sets which column is compared first; columns with equal indexes keep their column
    // order.
    std::stable_sort(list.begin(), list.end(),
                     [](GridColumn *a, GridColumn *b) { return a->sortIndex() < b->sortIndex(); });
    return list;
}

QList<GridColumn *> GridView::groupColumns() const
{
    QList<GridColumn *> list;
    // A negative groupIndex means not grouped; the others run from the outermost group inwards.
    for (GridColumn *c : m_columns) {
        if (c->groupIndex() >= 0)
            list.append(c);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](GridColumn *a, GridColumn *b) { return a->groupIndex() < b->groupIndex(); });
    return list;
}

void GridView::sortByColumn(GridColumn *column, bool add)
{
    // Stops the user's wish only; code can still sort by calling setSortOrder on the column.
    if (!m_customization.columnSorting || !column->sorting())
        return;
    // Several columns may change below; within one update the rows are sorted again once, and
    // without showing the veil.
    beginUpdate(false);
    const QList<GridColumn *> sorted = sortColumns();
    const bool only = sorted.size() == 1 && sorted.front() == column;
    auto flip = [](GridSortOrder o) {
        return o == GridSortOrder::Ascending ? GridSortOrder::Descending : GridSortOrder::Ascending;
    };
    // Adding to the sort, or choosing the one column that is sorted already, leaves the other
    // columns alone: a sorted column changes direction, a new one goes behind the rest, with index
    // 2 after two others.
    if (add || only) {
        if (column->sortOrder() != GridSortOrder::None) {
            column->setSortOrder(flip(column->sortOrder()));
        } else {
            column->m_sortIndex = int(sorted.size());
            column->setSortOrder(GridSortOrder::Ascending);
        }
    } else {
        // Otherwise the column replaces the whole sort. It starts ascending, unless it already was
        // ascending as one of several; then it becomes descending.
        for (GridColumn *c : sorted) {
            if (c != column)
                c->setSortOrder(GridSortOrder::None);
        }
        column->m_sortIndex = 0;
        column->setSortOrder(column->sortOrder() == GridSortOrder::Ascending
                                 ? GridSortOrder::Descending
                                 : GridSortOrder::Ascending);
    }
    endUpdate();
}

// ---- buttons and text

void GridView::clickButton(const QModelIndex &index, GridColumn *column)
{
    const int row = m_model->sourceRow(index);
    // In a detail row this is the pattern, and the row number counts in the pattern's table, so
    // both go together into GridRow.
    const GridView *owner = m_model->viewAt(index);
    if (row < 0 || !column->buttonEnabled(GridRow(owner, row)))
        return;
    // Comes before the signal, so that the tables are moved to the clicked record before handlers
    // read from them.
    setCurrentIndex(index);
    Q_EMIT buttonClicked(column, row);
    if (column->action() && column->action()->isEnabled())
        column->action()->trigger();
}

QString GridView::displayText(GridColumn *column, const QVariant &value) const
{
    // A missing value shows as an empty cell, not as a zero.
    if (!value.isValid() || value.isNull())
        return QString();
    const int type = value.metaType().id();
    const bool number = type == QMetaType::Double || type == QMetaType::Float
                        || type == QMetaType::Int || type == QMetaType::LongLong
                        || type == QMetaType::UInt || type == QMetaType::ULongLong
                        || type == QMetaType::Short;
    // The currency format applies to numeric types alone; other values in such a column, and calls
    // without a column, get the general text below.
    if (number && column && column->properties() == GridProperties::Currency) {
        const QString format = column->displayFormat();
        // A display format of the column takes precedence over its number of decimal places.
        if (!format.isEmpty())
            return DisplayFormat::formatFloat(format, value.toDouble());
        return DisplayFormat::formatFixed(value.toDouble(), column->decimalPlaces(), true);
    }
    return TableTypes::displayText(value);
}

// ---- layout stream

void GridView::setLayoutStreamer(GridLayoutStreamer *streamer)
{
    // The pointer is kept as given and is not deleted here, so the streamer must stay alive until
    // another one or null is set.
    g_streamer = streamer;
}

GridLayoutStreamer *GridView::layoutStreamer()
{
    return g_streamer;
}

bool GridView::storeToStream(QByteArray &stream, GridStoredProperties *properties) const
{
    return g_streamer && g_streamer->storeView(*this, stream, properties);
}

bool GridView::restoreFromStream(const QByteArray &stream, GridStoredProperties *properties)
{
    if (!g_streamer)
        return false;
    // Everything the streamer changes is gathered in one update, so the sections and rows are
    // rebuilt once at its end, also when restoring reports false.
    beginUpdate(false);
    const bool ok = g_streamer->restoreView(*this, stream, properties);
    endUpdate();
    return ok;
}

// ---- fixed bands

GridFixedView *GridView::fixedView(GridBandFixed side) const
{
    GridFixedView *view = side == GridBandFixed::Left    ? m_fixedLeft
                          : side == GridBandFixed::Right ? m_fixedRight
                                                         : nullptr;
    // A side view is kept after its first use and merely hidden, so a hidden one has to count as
    // none; otherwise fixedWidth would reserve room for it.
    return view && !view->isHidden() ? view : nullptr;
}

QTreeView *GridView::fixedSide(GridBandFixed side) const
{
    return fixedView(side);
}

int GridView::fixedWidth(GridBandFixed side) const
{
    const GridFixedView *view = fixedView(side);
    return view ? view->width() : 0;
}

QRect GridView::scrollingRect() const
{
    // The part not covered by the sides: a viewport of 800 with sides of 120 and 80 leaves 600
    // pixels starting at x 120.
    return viewport()->rect().adjusted(fixedWidth(GridBandFixed::Left), 0, -fixedWidth(GridBandFixed::Right), 0);
}

QRect GridView::shownRect(const QModelIndex &index) const
{
    for (const GridFixedView *side : {fixedView(GridBandFixed::Left), fixedView(GridBandFixed::Right)}) {
        // A cell in a fixed section is seen in the side view, not where this tree has its own
        // copy. The side's coordinates are converted by way of the grid to those of this viewport.
        if (side && index.isValid() && side->showsSection(index.column()))
            return side->visualRect(index).translated(side->pos() + side->viewport()->pos() - viewport()->pos());
    }
    return visualRect(index);
}

// The sections of fixed bands get a view over their side while all sections are wider than
// the viewport and the fixed ones leave room for the others. Under the right side the grid's
// own copies of those sections lie at the end of its scroll range, under the left side at its
// start, so that every other section can be scrolled into the free part between them.
void GridView::placeFixedSides()
{
    // Showing or resizing a side can lead to updateGeometries, which calls this method again.
    if (m_placingSides)
        return;
    const QScopedValueRollback<bool> placing(m_placingSides, true);
    const int n = std::min(m_header->count(), int(m_sections.size()));
    std::vector<bool> left(size_t(std::max(n, 0)), false), right(left);
    int leftWidth = 0, rightWidth = 0;
    for (int i = 0; i < n; ++i) {
        const GridBand *b = band(sectionBand(i));
        if (!b || m_header->isSectionHidden(i))
            continue;
        if (b->fixed() == GridBandFixed::Left) {
            left[size_t(i)] = true;
            leftWidth += m_header->sectionSize(i);
        } else if (b->fixed() == GridBandFixed::Right) {
            right[size_t(i)] = true;
            rightWidth += m_header->sectionSize(i);
        }
    }
    const QRect vp = viewport()->geometry();
    // With sections of 1200 in a viewport of 800, fixed ones of 200 get their sides, while fixed
    // ones of 900 would cover everything and scroll with the rest. When all sections fit, no sides
    // are needed.
    const bool scrolls = m_header->length() > vp.width() && leftWidth + rightWidth < vp.width();
    const int top = isHeaderHidden() ? vp.top() : m_header->geometry().top();
    const auto place = [&](GridFixedView *&side, GridBandFixed which, const std::vector<bool> &shown, int width) {
        if (!scrolls || width == 0) {
            // Hidden rather than deleted, so it can be used again when the view gets narrow.
            if (side)
                side->hide();
            return;
        }
        if (!side) {
            side = new GridFixedView(this, which);
            // The veil of a locked view has to cover the sides too.
            side->stackUnder(m_overlay);
        }
        side->showSections(shown);
        // QRect::right() is the last pixel inside, so 1 is added to reach the edge itself.
        const int x = which == GridBandFixed::Left ? vp.left() : vp.right() + 1 - width;
        side->setGeometry(x, top, width, vp.bottom() + 1 - top);
        // Shown last, when sections and geometry are final, and then brought in line with the grid
        // it missed while hidden.
        if (side->isHidden()) {
            side->show();
            side->followGrid();
        }
    };
    place(m_fixedLeft, GridBandFixed::Left, left, leftWidth);
    place(m_fixedRight, GridBandFixed::Right, right, rightWidth);
}

void GridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    const GridFixedView *left = fixedView(GridBandFixed::Left);
    const GridFixedView *right = fixedView(GridBandFixed::Right);
    if (!index.isValid() || (!left && !right)) {
        QTreeView::scrollTo(index, hint);
        return;
    }
    QScrollBar *bar = horizontalScrollBar();
    // The base class scrolls both ways and knows nothing of the sides; the old value is needed to
    // take back its horizontal part.
    const int before = bar->value();
    QTreeView::scrollTo(index, hint);
    const int section = index.column();
    if ((left && left->showsSection(section)) || (right && right->showsSection(section))) {
        bar->setValue(before); // shown at its side wherever the others are scrolled
        return;
    }
    // Not under a fixed side: its left edge first when it is wider than the free part.
    const QRect free = scrollingRect();
    const int x = columnViewportPosition(section);
    const int end = x + columnWidth(section);
    // With a free part from 120 to 719, a section at 700 of width 100 ends 80 pixels too far
    // right, and the bar moves by 80. A section at 200 of width 700 moves by 80 instead of 180, so
    // that its left edge stays in sight.
    if (end > free.right() + 1)
        bar->setValue(bar->value() + std::min(end - free.right() - 1, x - free.left()));
    else if (x < free.left())
        bar->setValue(bar->value() - (free.left() - x));
}

void GridView::doItemsLayout()
{
    QTreeView::doItemsLayout();
    // Comes after the grid's own layout, which the sides take as their model. Hidden sides are
    // told as well.
    for (GridFixedView *side : {m_fixedLeft, m_fixedRight})
        if (side)
            side->gridLaidOut();
}

void GridView::updateGeometries()
{
    QTreeView::updateGeometries();
    placeFixedSides();
}

// ---- events

void GridView::resizeEvent(QResizeEvent *event)
{
    // Auto widths for the new width first: the fixed sides are placed for them, not for the
    // old ones (a side shown for a moment lays out all rows).
    if (m_columnAutoWidth)
        applyWidths();
    QTreeView::resizeEvent(event);
    m_overlay->setGeometry(rect());
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    if (isLocked()) {
        // An ignored key goes on to the parent widget, so the window's own keys still work while
        // data are loading.
        event->ignore();
        return;
    }
    QTreeView::keyPressEvent(event);
}

bool GridView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::TouchBegin)
        && (watched == horizontalScrollBar() || watched == verticalScrollBar()) && hasFocus()) {
        // Taken and cleared in one step, so one press gives the focus back once. The QPointer
        // turns null if the widget is deleted in between.
        const QPointer<QWidget> back = std::exchange(m_focusBeforeClick, nullptr);
        if (back && back->isVisible() && back->isEnabled())
            back->setFocus(Qt::OtherFocusReason);
    }
    // The press is not swallowed: the scroll bar still gets it and scrolls.
    return QTreeView::eventFilter(watched, event);
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    // The press is dropped before the tree can change the current row and, with it, the tables.
    if (isLocked())
        return;
    QTreeView::mousePressEvent(event);
}
