#pragma once

#include "GridBand.h"
#include "GridColumn.h"
#include "GridTypes.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTreeView>

#include <memory>
#include <vector>

class GridDataController;
class GridDelegate;
class GridFixedView;
class GridHeader;
class GridSizing;
class GridLockOverlay;
class GridModel;
class GridStoredProperties;
class QAbstractItemModel;
class QMenu;
#include "table/Table.h"

// Stores and restores a view's layout stream. The layout layer implements it and installs
// one instance with GridView::setLayoutStreamer; the view only delegates.
class GridLayoutStreamer
{
public:
    virtual ~GridLayoutStreamer() = default;
    virtual bool storeView(const GridView &view, QByteArray &stream,
                           GridStoredProperties *properties) = 0;
    // A foreign or damaged stream: false, the view unchanged.
    virtual bool restoreView(GridView &view, const QByteArray &stream,
                             GridStoredProperties *properties) = 0;
};

// Custom stored properties of views and columns, supplied while a layout is streamed.
class GridStoredProperties
{
public:
    virtual ~GridStoredProperties() = default;
    virtual QStringList viewProperties(const GridView &view) const = 0;
    virtual QVariant viewProperty(const GridView &view, const QString &name) const = 0;
    virtual void setViewProperty(GridView &view, const QString &name, const QVariant &value) = 0;
    virtual QStringList columnProperties(const GridColumn &column) const = 0;
    virtual QVariant columnProperty(const GridColumn &column, const QString &name) const = 0;
    virtual void setColumnProperty(GridColumn &column, const QString &name,
                                   const QVariant &value) = 0;
};

// A grid view over a table: named columns bound to fields, sorting on several columns,
// grouping, bands, button/image/number columns, master rows with detail rows cloned from a
// pattern view, a locked state while data load and a header menu.
//
//     GridView view(GridViewKind::Table);
//     view.setObjectName("tvLagerorte");
//     view.setDataSource(&table, tableModel);
//     view.addColumn("tvLagerorte_lo_kz", "lo_kz")->setCaption("Lagerort");
class GridView : public QTreeView
{
    Q_OBJECT
public:
    explicit GridView(GridViewKind kind = GridViewKind::Table, QWidget *parent = nullptr);
    ~GridView() override;

    GridViewKind kind() const { return m_kind; }

    // ---- data: the table and its item model (the model's columns are the table's fields)
    void setDataSource(Table *table, QAbstractItemModel *tableModel);
    Table *table() const { return m_table.data(); }
    QAbstractItemModel *tableModel() const { return m_tableModel.data(); }
    bool isDataBound() const; // a table that is open
    int sourceColumnOf(const QString &fieldName) const;
    QString fieldDisplayLabel(const QString &fieldName) const; // the model's header text
    QVariant sourceValue(int sourceRow, const QString &fieldName) const;
    GridDataController *dataController() const { return m_dataController; }
    QString keyFieldNames() const { return m_keyFieldNames; }
    void setKeyFieldNames(const QString &names) { m_keyFieldNames = names; }

    // ---- columns
    GridColumn *addColumn(const QString &name, const QString &fieldName = QString());
    void removeColumn(GridColumn *column);
    QList<GridColumn *> columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    GridColumn *columnAt(int index) const;
    GridColumn *column(const QString &name) const; // by component name, ignoring case
    GridColumn *columnByFieldName(const QString &fieldName) const;
    // Every column bound to one of the fields (ignoring case) shows its texts whole.
    void setWholeTextFields(const QStringList &fieldNames);
    void moveColumn(GridColumn *column, int index);
    // A component name not yet used in the owner: the view's name and the field name.
    QString uniqueColumnName(const QString &fieldName) const;
    void setOwner(QObject *owner) { m_owner = owner; }
    QObject *owner() const;
    // Class name of the form or frame that holds the view, as stored layouts key it.
    QString ownerClassName() const { return m_ownerClassName; }
    void setOwnerClassName(const QString &name) { m_ownerClassName = name; }

    // ---- bands (banded views)
    GridBand *addBand(const QString &caption, GridBandFixed fixed = GridBandFixed::None);
    int bandCount() const { return int(m_bands.size()); }
    GridBand *band(int index) const;
    // Order of the bands as shown; fixed bands stay at their side.
    QList<int> bandOrder() const { return m_bandOrder; }
    bool moveBand(int band, int position);
    bool bandHeaderVisible() const { return m_bandHeaderVisible; }
    void setBandHeaderVisible(bool visible);

    // ---- options
    bool columnHeaderVisible() const { return m_columnHeaderVisible; }
    void setColumnHeaderVisible(bool visible);
    bool columnAutoWidth() const { return m_columnAutoWidth; }
    void setColumnAutoWidth(bool on);
    GridEditButtons showEditButtons() const { return m_showEditButtons; }
    void setShowEditButtons(GridEditButtons mode);
    bool groupByBoxVisible() const { return m_groupByBox; }
    void setGroupByBoxVisible(bool visible) { m_groupByBox = visible; }
    int groupRowStyle() const { return m_groupRowStyle; }
    void setGroupRowStyle(int style) { m_groupRowStyle = style; }
    int groupSummaryLayout() const { return m_groupSummaryLayout; }
    void setGroupSummaryLayout(int layout) { m_groupSummaryLayout = layout; }
    int findPanelDisplayMode() const { return m_findPanelDisplayMode; }
    void setFindPanelDisplayMode(int mode) { m_findPanelDisplayMode = mode; }
    bool filterRowVisible() const { return m_filterRowVisible; }
    void setFilterRowVisible(bool visible) { m_filterRowVisible = visible; }
    bool dataEditing() const { return m_dataEditing; }
    void setDataEditing(bool on) { m_dataEditing = on; }
    bool expandButtonsForEmptyDetails() const { return m_expandEmptyDetails; }
    void setExpandButtonsForEmptyDetails(bool on);
    GridCustomization customization() const { return m_customization; }
    void setCustomization(const GridCustomization &options);
    std::optional<GridStyle> contentStyle() const { return m_contentStyle; }
    void setContentStyle(const std::optional<GridStyle> &style);
    std::optional<GridStyle> oddStyle() const { return m_oddStyle; }
    std::optional<GridStyle> evenStyle() const { return m_evenStyle; }
    void setOddEvenStyles(const std::optional<GridStyle> &odd, const std::optional<GridStyle> &even);
    void setImages(const QList<QIcon> &images);
    QIcon image(int index) const;
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    int lineCount() const; // lines of one record

    // Flags of the program's grid additions.
    bool vaqCaptionUpdate_Done = false;
    bool vaqCreateAllItems_Done = false;
    bool vaqMultiSelect = false;

    // ---- updates: changes are applied once, at the last endUpdate
    void beginUpdate(bool showLockedState = true);
    void endUpdate();
    bool isUpdating() const { return m_updateCount > 0; }
    bool lockedStateEnabled() const { return m_lockedEnabled; }
    QString lockedStateText() const { return m_lockedText; }
    void setLockedStateImage(bool enabled, const QString &text);
    bool isLocked() const;

    // ---- master and detail: detail rows of every master are clones of the pattern view
    void setDetail(GridView *pattern, const QString &masterKeyField, const QString &detailKeyField);
    GridView *patternView() const { return m_pattern.data(); }
    GridView *masterView() const { return m_master.data(); }
    QString masterKeyField() const { return m_masterKeyField; }
    QString detailKeyField() const { return m_detailKeyField; }
    bool hasDetails(int sourceRow) const;
    void setDetailExpanded(int sourceRow, bool expanded);
    bool isDetailExpanded(int sourceRow) const;
    void expandAllGroups();  // groups only
    void expandAllRows();    // groups and details
    void collapseAllRows();

    // ---- focus
    // Focuses the record (0-based row of the table's visible rows) through grouping and
    // sorting, expands its group and scrolls it into view; a negative index does nothing.
    void focusRecord(int recordIndex);
    int focusedRecordIndex() const;   // -1: none or not a data row of this view
    int focusedRowIndex() const;      // position among the view's rows as shown; -1: none
    GridView *focusedView() const;    // the pattern while a detail row has the focus
    int focusedDetailRowIndex() const; // position of the focused detail row in its master
    void focusDetailRow(int masterRecordIndex, int detailRow);

    // ---- header menu: other code appends its items; an empty menu does not pop up
    QMenu *headerMenu() const { return m_headerMenu; }

    // ---- layout stream
    static void setLayoutStreamer(GridLayoutStreamer *streamer);
    static GridLayoutStreamer *layoutStreamer();
    bool storeToStream(QByteArray &stream, GridStoredProperties *properties = nullptr) const;
    bool restoreFromStream(const QByteArray &stream, GridStoredProperties *properties = nullptr);

    // ---- internals shared with the model, header and delegate
    GridModel *gridModel() const { return m_model; }
    GridHeader *gridHeader() const { return m_header; }
    GridDelegate *gridDelegate() const { return m_delegate; }
    // What a section needs at least: see GridSizing.
    int sectionNeed(int section) const;
    // Columns shown per section: bands in order, slots in a band, lines in a slot.
    const std::vector<std::vector<GridColumn *>> &sections() const { return m_sections; }
    int sectionBand(int section) const;
    void columnChanged(GridColumn *column, bool structure);
    void sortByColumn(GridColumn *column, bool add);
    QList<GridColumn *> sortColumns() const;  // by sort index
    QList<GridColumn *> groupColumns() const; // by group index
    void clickButton(const QModelIndex &index, GridColumn *column);
    QString displayText(GridColumn *column, const QVariant &value) const;

    // ---- fixed bands: while the sections are wider than the view, the sections of bands fixed
    // left or right stay at their side (shown by a view laid over it) and the others scroll.
    // That view while it shows, else nullptr.
    QTreeView *fixedSide(GridBandFixed side) const;
    // Where a cell is shown, in the viewport's coordinates: a fixed band's cell where its side
    // shows it.
    QRect shownRect(const QModelIndex &index) const;
    // The part of the viewport where the sections of the other bands show.
    QRect scrollingRect() const;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    // No type-ahead search: typed characters are a scan, not a jump to a row.
    void keyboardSearch(const QString &) override {}
    void doItemsLayout() override;

Q_SIGNALS:
    void buttonClicked(GridColumn *column, int sourceRow);
    void focusedRecordChanged(int recordIndex);
    void focusedViewChanged(GridView *view);
    void layoutChanged(); // columns, bands, sorting or grouping changed

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &options,
                 const QModelIndex &index) const override;
    void updateGeometries() override;

private:
    friend class GridColumn;
    friend class GridFixedView;
    friend class GridModel;
    friend class GridSizing;
    void rebuildSections();
    void applyHeader();
    void applyWidths();
    void contentChanged(); // texts or fonts: widths measured again
    bool sectionHoldsWidth(int section) const;
    void applyLock();
    void syncFromTable(int index);
    void followTable(int index, bool expand);
    // Moves the bound tables to the record of index; false when a table refused the move
    // (its pending edit does not post), with the table's error handed to the error reporter.
    bool moveTablesTo(const QModelIndex &index);
    void modelRebuilt();
    void headerSectionMoved(int logical, int oldVisual, int newVisual);
    void headerSectionResized(int logical, int oldSize, int newSize);
    void showHeaderMenu(const QPoint &pos);
    void placeFixedSides();
    GridFixedView *fixedView(GridBandFixed side) const;
    int fixedWidth(GridBandFixed side) const; // 0 while its side does not show

    GridViewKind m_kind;
    QPointer<Table> m_table;
    QPointer<QAbstractItemModel> m_tableModel;
    QString m_keyFieldNames;
    QList<GridColumn *> m_columns;
    std::vector<GridBand *> m_bands;
    QList<int> m_bandOrder;
    std::vector<std::vector<GridColumn *>> m_sections;
    std::vector<int> m_sectionBand;
    QPointer<QObject> m_owner;
    QString m_ownerClassName;

    bool m_bandHeaderVisible = true;
    bool m_columnHeaderVisible = true;
    bool m_columnAutoWidth = false;
    GridEditButtons m_showEditButtons = GridEditButtons::Never;
    bool m_groupByBox = true;
    int m_groupRowStyle = 0;
    int m_groupSummaryLayout = 0;
    int m_findPanelDisplayMode = 0;
    bool m_filterRowVisible = false;
    bool m_dataEditing = true;
    bool m_expandEmptyDetails = true;
    GridCustomization m_customization;
    std::optional<GridStyle> m_contentStyle;
    std::optional<GridStyle> m_oddStyle;
    std::optional<GridStyle> m_evenStyle;
    QList<QIcon> m_images;
    int m_tag = 0;

    int m_updateCount = 0;
    int m_lockCount = 0;
    std::vector<bool> m_lockStack; // per beginUpdate: did it show the locked state
    bool m_sectionsDirty = false;
    bool m_lockedEnabled = false;
    QString m_lockedText;

    // The widget that had the focus before the press being delivered gave it to the grid.
    QPointer<QWidget> m_focusBeforeClick;
    QPointer<GridView> m_pattern;
    QPointer<GridView> m_master;
    QString m_masterKeyField;
    QString m_detailKeyField;

    GridModel *m_model;
    GridHeader *m_header;
    GridDelegate *m_delegate;
    std::unique_ptr<GridSizing> m_sizing;
    GridDataController *m_dataController;
    GridLockOverlay *m_overlay;
    QMenu *m_headerMenu;
    GridFixedView *m_fixedLeft = nullptr;
    GridFixedView *m_fixedRight = nullptr;
    bool m_placingSides = false;
    bool m_expandingAll = false; // the fixed sides expand or collapse all rows themselves
    bool m_syncing = false;
    bool m_refusing = false; // putting the current row back after a refused move
    bool m_applyingWidths = false;
    QMetaObject::Connection m_tableConn;
};
