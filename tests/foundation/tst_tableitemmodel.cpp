#include "VaqTestMain.h"

#include "ReportSpy.h"

#include "foundation/table/Table.h"
#include "foundation/table/TableItemModel.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>

#include <memory>

namespace {

std::unique_ptr<Table> fixture(int rows)
{
    auto t = std::make_unique<Table>();
    t->addField(QStringLiteral("id"), FieldType::Integer);
    t->addField(QStringLiteral("name"), FieldType::String, 10);
    t->addField(QStringLiteral("calc"), FieldType::Integer, 0, FieldKind::Calculated);
    t->events().onCalcFields = [](Table &table) {
        table.field(QStringLiteral("calc"))->setValue(table.field(QStringLiteral("id"))->asInteger() * 2);
    };
    t->open();
    for (int i = 1; i <= rows; ++i) {
        t->append();
        t->field(QStringLiteral("id"))->setValue(i);
        t->field(QStringLiteral("name"))->setValue(QStringLiteral("r%1").arg(i));
        t->post();
    }
    t->first();
    return t;
}

} // namespace

class TestTableItemModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void passesTheModelTester();
    void columnsRolesAndEditing();
    void rowChangesReachViewsAsRowChanges_data();
    void rowChangesReachViewsAsRowChanges();
    void cursorAndSelectionFollowEachOther();
    void failedPostIsReported_data();
    void failedPostIsReported();
    void disabledControlsGiveOneReset();
};

void TestTableItemModel::passesTheModelTester()
{
    auto t = fixture(5);
    TableItemModel model(t.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Every kind of change the table reports.
    t->edit();
    t->field(QStringLiteral("name"))->setValue("x");
    t->post();
    t->append();
    t->field(QStringLiteral("id"))->setValue(6);
    t->post();
    t->deleteRecord();
    t->setRecNo(3);
    t->insert();
    t->field(QStringLiteral("id"))->setValue(7);
    t->post();
    t->setSortFields(QStringLiteral("id"));
    t->first();
    t->edit();
    t->field(QStringLiteral("id"))->setValue(8); // moves to the end
    t->post();
    t->edit();
    t->field(QStringLiteral("id"))->setValue(0); // and back to the top
    t->post();
    t->setFilterText(QStringLiteral("id > 1"));
    t->setFiltered(true);
    t->edit();
    t->field(QStringLiteral("id"))->setValue(-1); // leaves the filter
    t->post();
    t->setFiltered(false);
    t->setSortFields(QStringLiteral("name"));
    t->setFilterText(QStringLiteral("id > 2"));
    t->setFiltered(true);
    QCOMPARE(model.rowCount(), 4);
    t->startTransaction();
    t->emptyTable();
    QCOMPARE(model.rowCount(), 0);
    t->close();
    QCOMPARE(model.columnCount(), 0);
    t->open();
    QCOMPARE(model.columnCount(), 3);
}

void TestTableItemModel::columnsRolesAndEditing()
{
    auto t = fixture(3);
    t->edit();
    t->field(QStringLiteral("name"))->clear();
    t->post();
    TableItemModel model(t.get());
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("name"));
    t->field(QStringLiteral("name"))->setDisplayLabel(QStringLiteral("Bezeichnung"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Bezeichnung"));
    QCOMPARE(model.data(model.index(1, 0)).toInt(), 2);
    QCOMPARE(model.data(model.index(1, 0), Qt::EditRole).typeId(), QMetaType::Int);
    QVERIFY(!model.data(model.index(0, 1)).isValid()); // NULL
    QCOMPARE(model.data(model.index(2, 2)).toInt(), 6);
    QVERIFY(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    QVERIFY(!model.flags(model.index(0, 2)).testFlag(Qt::ItemIsEditable));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(2, 1), QStringLiteral("neu")));
    QCOMPARE(t->recNo(), 3);
    QCOMPARE(t->field(QStringLiteral("name"))->asString(), QStringLiteral("neu"));
    QCOMPARE(changed.count(), 1);
    QVERIFY(!model.setData(model.index(2, 0), QStringLiteral("keine Zahl")));
    QCOMPARE(t->state(), TableState::Browse);
    QCOMPARE(model.data(model.index(2, 0)).toInt(), 3);
}

void TestTableItemModel::rowChangesReachViewsAsRowChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected"); // what the model sends: "+row", "-row", "from>to", "~row"
    QTest::addColumn<QList<int>>("ids");  // the rows the model shows afterwards
    QTest::newRow("append") << "append" << "+4" << QList<int>{1, 2, 3, 4, 9};
    QTest::newRow("insert before the current row") << "insert" << "+2" << QList<int>{1, 2, 9, 3, 4};
    QTest::newRow("delete") << "delete" << "-2" << QList<int>{1, 2, 4};
    QTest::newRow("edit in place") << "edit" << "~2" << QList<int>{1, 2, 9, 4};
    QTest::newRow("edit that moves the row") << "sorted edit" << "2>3 ~3" << QList<int>{1, 2, 4, 9};
    QTest::newRow("edit that leaves the filter") << "filtered edit" << "-2" << QList<int>{1, 2, 4};
}

void TestTableItemModel::rowChangesReachViewsAsRowChanges()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);
    QFETCH(QList<int>, ids);
    auto t = fixture(4);
    if (change == QLatin1String("sorted edit"))
        t->setSortFields(QStringLiteral("id"));
    if (change == QLatin1String("filtered edit")) {
        t->setFilterText(QStringLiteral("id < 5"));
        t->setFiltered(true);
    }
    t->setRecNo(3);
    TableItemModel model(t.get());
    QItemSelectionModel selection(&model);
    model.setSelectionModel(&selection);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList heard;
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { heard << "reset"; });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first) { heard << QStringLiteral("+%1").arg(first); });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex &, int first) { heard << QStringLiteral("-%1").arg(first); });
    connect(&model, &QAbstractItemModel::rowsMoved, this,
            [&](const QModelIndex &, int from, int, const QModelIndex &, int to) {
                heard << QStringLiteral("%1>%2").arg(from).arg(to > from ? to - 1 : to);
            });
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &topLeft) { heard << QStringLiteral("~%1").arg(topLeft.row()); });

    if (change == QLatin1String("append") || change == QLatin1String("insert")) {
        change == QLatin1String("append") ? t->append() : t->insert();
        t->field(QStringLiteral("id"))->setValue(9);
        t->post();
    } else if (change == QLatin1String("delete")) {
        t->deleteRecord();
    } else {
        t->edit();
        t->field(QStringLiteral("id"))->setValue(9);
        t->post();
    }
    QCOMPARE(heard.join(QLatin1Char(' ')), expected);
    QList<int> shown;
    for (int r = 0; r < model.rowCount(); ++r)
        shown << model.data(model.index(r, 0)).toInt();
    QCOMPARE(shown, ids);
    // The view's current row is the table's, which did not move for the selection's sake.
    QCOMPARE(selection.currentIndex().row(), t->currentIndex());
    QCOMPARE(t->field(QStringLiteral("id"))->asInteger(), change == QLatin1String("delete") ? 4
                                                        : change == QLatin1String("filtered edit") ? 4 : 9);
}

void TestTableItemModel::cursorAndSelectionFollowEachOther()
{
    auto t = fixture(4);
    TableItemModel model(t.get());
    QItemSelectionModel selection(&model);
    model.setSelectionModel(&selection);
    QCOMPARE(selection.currentIndex().row(), 0);

    t->setRecNo(3); // table -> view
    QCOMPARE(selection.currentIndex().row(), 2);
    QVERIFY(selection.isRowSelected(2));

    selection.setCurrentIndex(model.index(1, 1), QItemSelectionModel::ClearAndSelect); // view -> table
    QCOMPARE(t->recNo(), 2);
    QCOMPARE(selection.currentIndex().column(), 1);

    t->last();
    t->deleteRecord(); // the table moves to the row before: so does the view
    QCOMPARE(selection.currentIndex().row(), 2);
    QCOMPARE(t->recNo(), 3);

    t->setSortFields(QStringLiteral("id"), SortOption::Descending); // the row moves to the top
    QCOMPARE(t->recNo(), 1);
    QCOMPARE(selection.currentIndex().row(), 0);

    // A table that cannot leave its row (a failing post) pulls the view back.
    t->events().beforePost = [](Table &) { throw TableError(QStringLiteral("nein")); };
    t->edit();
    t->field(QStringLiteral("name"))->setValue("z");
    selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(t->recNo(), 1);
    QCOMPARE(selection.currentIndex().row(), 0);
}

void TestTableItemModel::failedPostIsReported_data()
{
    QTest::addColumn<bool>("tableError"); // else any other exception of a hook
    QTest::newRow("table error") << true;
    QTest::newRow("other exception") << false;
}

// A post that fails on a move through the view or on an edit in a cell: the row stays, the
// reporter hears why, nothing reaches the view's own code.
void TestTableItemModel::failedPostIsReported()
{
    QFETCH(bool, tableError);
    vaqtest::ReportSpy spy;
    auto t = fixture(3);
    TableItemModel model(t.get());
    QItemSelectionModel selection(&model);
    model.setSelectionModel(&selection);
    t->events().beforePost = [tableError](Table &) {
        if (tableError)
            throw TableError(QStringLiteral("nein"));
        throw std::logic_error("nein");
    };
    t->edit();
    t->field(QStringLiteral("name"))->setValue("z");
    selection.setCurrentIndex(model.index(2, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(t->recNo(), 1);
    QCOMPARE(selection.currentIndex().row(), 0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.lastMessage(), QStringLiteral("nein"));

    t->cancel();
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("neu")));
    QCOMPARE(t->state(), TableState::Browse);
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("r2"));
    QCOMPARE(spy.count(), 2);
}

void TestTableItemModel::disabledControlsGiveOneReset()
{
    auto t = fixture(2);
    TableItemModel model(t.get());
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    t->disableControls();
    for (int i = 0; i < 100; ++i) {
        t->append();
        t->field(QStringLiteral("id"))->setValue(100 + i);
        t->post();
        t->edit();
        t->field(QStringLiteral("name"))->setValue("e");
        t->post();
    }
    t->first();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(model.rowCount(), 2); // the view still sees the old rows
    t->enableControls();
    QCOMPARE(resets.count(), 1);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.rowCount(), 102);
}

VAQ_TEST_MAIN(TestTableItemModel)
#include "tst_tableitemmodel.moc"
