#pragma once

#include "TableChange.h"
#include "TableField.h"
#include "TableRowOrder.h"
#include "TableStorage.h"
#include "TableTypes.h"
#include "../log/LogSession.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class Table;
class TableFilterExpression;

// Event hooks of a table; each is optional. Save and restore one by copying it.
struct TableEvents
{
    using Handler = std::function<void(Table &)>;
    Handler beforeInsert, afterInsert;
    Handler beforeEdit, afterEdit;
    Handler beforePost, afterPost;
    Handler beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete;
    Handler beforeScroll, afterScroll;
    Handler onNewRecord;  // a new row in insert state, before the caller fills it
    Handler onCalcFields; // fills the calculated fields of the row being calculated
};

enum class LoadOption {
    CopyStructure = 0x1, // take the source's structure first
    Append = 0x2,        // keep the own rows
};
Q_DECLARE_FLAGS(LoadOptions, LoadOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LoadOptions)

// An in-memory table: field definitions and field objects, a cursor over the visible rows
// (filter, sort, master link), browse/edit/insert states with events, a change log with
// checkpoints and nested transactions. Several tables can share one storage (attachTo),
// each with its own cursor, filter and sort. Main thread only, except
// TableStorage::vaqAttachTable.
//
//     t.first();
//     while (!t.eof()) { total += t.field("menge")->asFloat(); t.next(); }
class Table : public QObject, public LogTableSource
{
    Q_OBJECT
public:
    explicit Table(QObject *parent = nullptr);
    ~Table() override;

    // ---- structure (definitions change only while the table is closed)
    void clearFields(); // definitions and field objects
    void addFieldDef(const QString &name, FieldType type, int size = 0, bool required = false,
                     FieldKind kind = FieldKind::Data);
    // A definition and its field object at once (a persistent field).
    TableField *addField(const QString &name, FieldType type, int size = 0,
                         FieldKind kind = FieldKind::Data);
    QList<FieldDef> fieldDefs() const { return m_defs; }
    int fieldDefCount() const { return int(m_defs.size()); }
    bool hasFieldObjects() const { return !m_fields.empty(); }
    bool hasPersistentFields() const { return m_persistentFields; }
    // Structure copy: definitions from the source; field objects at once only when the source's
    // fields are persistent, else when the table is opened. Closes the table first.
    void createTableAs(const Table &source);

    int fieldCount() const { return int(m_fields.size()); }
    TableField *fieldAt(int index) const;
    TableField *findField(const QString &name) const; // case-insensitive; nullptr when none
    TableField *field(const QString &name) const;     // case-insensitive; throws when none
    TableField *fieldByName(const QString &name) const { return field(name); }
    QStringList fieldNames() const;

    // ---- open and close
    void open();
    void close();
    bool isActive() const { return m_active; }
    TableState state() const { return m_state; }
    // An edit or insert is pending.
    bool isEditing() const { return m_state == TableState::Edit || m_state == TableState::Insert; }

    // ---- attached tables: share the rows of another table, with an own cursor
    void attachTo(Table *master); // nullptr detaches; closes this table first
    void detach() { attachTo(nullptr); }
    Table *attachedTo() const { return m_attachedTo.data(); }
    TableStorage *storage() const { return m_storage.get(); }

    // ---- cursor over the visible rows
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    int recNo() const; // 1-based; 0 when there is no row
    void setRecNo(int recNo);
    int recordCount() const; // visible rows
    bool isEmpty() const { return recordCount() == 0; }
    // Moves to the first visible row whose fields ("a;b") hold the values; NULL matches NULL only.
    bool locate(const QString &fieldNames, const QVariant &value, LocateOptions options = {});
    bool locate(const QString &fieldNames, const QVariantList &values,
                LocateOptions options = {});
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // ---- states
    void edit();   // on an empty table: starts an insert
    void insert(); // a new row before the current one
    void append(); // a new row at the end
    void post();   // throws TableError in browse state
    void cancel(); // nothing in browse state
    void deleteRecord();
    void duplicateRecord(); // a new row in insert state with the current row's values
    void emptyTable();      // every row gone, change log and transactions included
    void checkBrowseMode(); // posts a modified row, cancels an unmodified one
    bool isModified() const { return m_modified; }

    // ---- bulk loading
    // True when appending rows in one step ends as append(), setting values and post()
    // row by row would: an open table in browse state without insert, post, scroll or
    // calc-field handlers (or with events off), without required or calculated fields,
    // filter, sort or master link.
    bool canAppendRows() const;
    // Appends rows at the end as that row-by-row loop would; the cursor ends on the last
    // new row. Each row holds one value per field, in field order, as stored values
    // (what TableTypes::convert gives; an invalid QVariant is NULL). Observers hear of
    // it once. Throws TableError unless canAppendRows() or when a row has the wrong size.
    void appendRows(std::vector<std::vector<QVariant>> rows);

    // ---- events and controls
    TableEvents &events() { return m_events; }
    void disableEvents() { ++m_eventsDisabled; }
    void enableEvents();
    bool eventsEnabled() const { return m_eventsDisabled == 0; }
    // Observers (item model, detail tables) see one reset when the last enableControls() runs.
    void disableControls() { ++m_controlsDisabled; }
    void enableControls();
    bool controlsDisabled() const { return m_controlsDisabled > 0; }
    void refreshCalcFields(); // recalculates every row

    // ---- filter
    // Throws TableError when the text does not parse; the old filter then stays.
    void setFilterText(const QString &text, FilterOptions options = {});
    QString filterText() const { return m_filterText; }
    FilterOptions filterOptions() const { return m_filterOptions; }
    // Reads the row under test through the table's fields.
    void setFilterPredicate(std::function<bool(Table &)> predicate);
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }
    int hiddenRowCount() const; // rows the filter hides

    // ---- sort and indexes: stable, ascending, NULL first, case-sensitive unless asked
    void setSortFields(const QString &fieldNames, SortOptions options = {});
    QString sortFields() const { return m_sortFieldNames; }
    void addIndex(const QString &name, const QString &fieldNames, SortOptions options = {});
    void vaqAddIndex(const QString &name, const QString &fieldNames) { addIndex(name, fieldNames); }
    void setIndexName(const QString &name); // empty: physical order
    QString indexName() const { return m_indexName; }
    QStringList indexNames() const;

    // ---- master-detail: only rows whose detail fields equal the master's current row
    void setMasterSource(Table *master, const QString &masterFields, const QString &detailFields);
    void clearMasterSource() { setMasterSource(nullptr, QString(), QString()); }
    Table *masterSource() const { return m_master.data(); }
    QList<Table *> detailTables() const; // the tables linked to this one as their master

    // ---- loading and copying
    // Rows of the source's visible rows, by field name (case-insensitive); source columns the
    // table does not declare are dropped. Replaces the own rows unless Append.
    void loadFromTable(Table &source, LoadOptions options = {});
    // Copies count rows (all when < 0) from the source's current row on into the destination,
    // by field name. Posts each row, except one row while vaqDoNotPostInCopyRecords is set.
    int copyRecords(Table *source, Table *destination, qint64 count, bool ignoreErrors);
    void vaqCopyRecordWithoutPost(Table *source, Table *destination);
    bool vaqDoNotPostInCopyRecords() const { return m_doNotPostInCopyRecords; }

    // ---- change log (shared by attached tables) and transactions
    void setChangeLogEnabled(bool enabled);
    bool changeLogEnabled() const { return m_storage->m_changeLog; }
    ChangeKind currentChangeKind() const;
    QList<TableChange> changes() const; // table order; deleted rows included
    int changeCount() const;
    // Every pending change counts as done: deleted rows go, originals are dropped,
    // open transactions end.
    void checkPoint();
    void setDeltaHandler(TableDeltaHandler *handler) { m_deltaHandler = handler; }
    TableDeltaHandler *deltaHandler() const { return m_deltaHandler; }
    void resolve(); // hands each pending change to the delta handler

    // Nested transactions over the storage. A rollback returns every row and its change-log
    // state to the start of the innermost transaction. A commit accepts the changes made in
    // its level (the save flows commit after the server took them): those rows count as
    // unmodified and its deleted rows go, so no change is sent twice even when an outer
    // level stays open; an enclosing transaction can still roll them back. checkPoint(),
    // emptyTable(), loading without Append and closing end every open level. commit() and
    // rollback() without an open transaction throw TableError.
    void startTransaction();
    void commit();
    void rollback();
    int transactionLevel() const { return int(m_storage->m_levels.size()); }

    // ---- raw reads for observers, without moving the cursor
    QVariant valueAt(int row, int fieldIndex) const; // row 0-based among the visible rows
    int currentIndex() const { return recNo() - 1; }

    // LogTableSource
    int logColumnCount() const override;
    QString logColumnName(int column) const override;
    int logRowCount() const override;
    QString logValue(int row, int column) const override;

Q_SIGNALS:
    // What changed in the visible rows; each is sent after the change. A reset stands for
    // any change (rows, order, fields, filter); the others name one row (0-based).
    void structureReset();
    void rowChanged(int index);    // values changed, the row stayed where it was
    void rowInserted(int index);   // a new visible row; later rows moved down by one
    void rowRemoved(int index);    // the row at index left the view (deleted or filtered)
    void rowMoved(int from, int to); // the row at from is now at to; its values may differ
    void currentRowChanged(int index);
    void stateChanged(TableState state);

private:
    friend class TableField;
    struct IndexDef
    {
        QString name;
        QString fields;
        SortOptions options;
    };
    class EvalScope;
    enum class CursorAfterRefresh { Keep, First };

    // view and cursor (TableView.cpp, TableCursor.cpp)
    void checkActive() const;
    bool selective() const;
    bool viewFresh() const;
    void ensureView() const;
    void rebuildView() const;
    void refreshView(CursorAfterRefresh cursor, bool scrollEvent);
    bool accepts(TableRow *row, const std::vector<QVariant> *masterValues) const;
    bool acceptsNow(TableRow *row) const;
    bool masterLinkValues(std::vector<QVariant> &values) const;
    std::vector<TableRow *>::iterator sortedPlace(TableRow *row);
    void setPos(int pos) const;
    void moveTo(int pos);
    TableRow *currentRow() const;
    void compileFilter();
    void compileSort();
    void compileMaster();
    void masterChanged();
    void postBeforeMasterMove();

    // fields and rows (Table.cpp)
    QVariant readValue(const TableField *field) const;
    void writeValue(TableField *field, const QVariant &value);
    void buildFieldsFromDefs(const QList<FieldDef> &defs, bool persistent);
    void rebuildFieldIndex();
    void computeCalc(TableRow *row);
    void fire(const TableEvents::Handler &handler);

    // notifications (Table.cpp): observers hear nothing while controls are disabled
    bool controlsLive();
    void cursorMoved(bool scrollEvent);
    void emitReset();
    void emitRowChanged(int index);
    void emitRowInserted(int index);
    void emitRowRemoved(int index);
    void emitRowMoved(int from, int to);
    void emitCurrent();
    void notifyDetails();
    void notifyOthers();
    void resetAfterStorageChange();

    // edit buffer (TableEdit.cpp)
    void checkEditing() const;
    void postEdit();
    void postInsert();
    void dropEditOf(TableRow *row);
    void cancelSilently();
    void cancelAfterFailedPost() noexcept;

    std::shared_ptr<TableStorage> m_storage;
    QPointer<Table> m_attachedTo;
    QList<FieldDef> m_defs;
    std::vector<std::unique_ptr<TableField>> m_fields;
    QHash<QString, int> m_fieldIndex;
    bool m_persistentFields = false;
    bool m_active = false;
    TableState m_state = TableState::Inactive;

    mutable std::vector<TableRow *> m_view;
    mutable quint64 m_viewStruct = 0;
    mutable quint64 m_viewValue = 0;
    mutable int m_pos = -1;
    mutable quint64 m_curSerial = 0;
    mutable bool m_bof = true;
    mutable bool m_eof = true;

    std::vector<QVariant> m_buffer;
    TableRow *m_editRow = nullptr;
    bool m_modified = false;
    bool m_appending = false;
    quint64 m_insertBefore = 0;

    mutable const std::vector<QVariant> *m_evalValues = nullptr;
    std::vector<QVariant> *m_calcValues = nullptr;

    QString m_filterText;
    FilterOptions m_filterOptions;
    std::shared_ptr<const TableFilterExpression> m_filterExpr;
    std::function<bool(Table &)> m_filterPredicate;
    bool m_filtered = false;

    QString m_sortFieldNames;
    SortOptions m_sortOptions;
    TableRowOrder m_order;
    QList<IndexDef> m_indexes;
    QString m_indexName;

    QPointer<Table> m_master;
    QStringList m_masterFieldNames;
    QStringList m_detailFieldNames;
    std::vector<int> m_masterCols;
    std::vector<int> m_detailCols;
    QList<QPointer<Table>> m_details;

    TableEvents m_events;
    int m_eventsDisabled = 0;
    int m_controlsDisabled = 0;
    bool m_pendingReset = false;
    bool m_pendingDetails = false;
    int m_tag = -1;
    bool m_doNotPostInCopyRecords = false;
    TableDeltaHandler *m_deltaHandler = nullptr;
};
