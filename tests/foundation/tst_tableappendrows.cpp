#include "VaqTestMain.h"

#include "foundation/table/Table.h"

#include <functional>

namespace {

std::vector<std::vector<QVariant>> someRows(int count, int first = 1)
{
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({QVariant(first + i), QVariant(QStringLiteral("n%1").arg(first + i))});
    return rows;
}

void addColumns(Table &t)
{
    t.addField(QStringLiteral("id"), FieldType::Integer);
    t.addField(QStringLiteral("name"), FieldType::String, 10);
}

} // namespace

Q_DECLARE_METATYPE(std::function<void(Table &)>)

class TestTableAppendRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Rows land after the existing ones, the cursor on the last; observers of a table
    // with disabled controls hear of it once.
    void appendsAtTheEnd()
    {
        Table t;
        addColumns(t);
        t.open();
        t.appendRows(someRows(2));
        Table other;
        other.attachTo(&t);
        other.open();
        int resets = 0;
        int otherResets = 0;
        connect(&t, &Table::structureReset, this, [&] { ++resets; });
        connect(&other, &Table::structureReset, this, [&] { ++otherResets; });
        t.first();

        t.disableControls();
        t.appendRows(someRows(3, 10));
        QCOMPARE(resets, 0);
        t.enableControls();
        QCOMPARE(resets, 1);
        QCOMPARE(otherResets, 1);

        QCOMPARE(t.recordCount(), 5);
        QCOMPARE(t.recNo(), 5);
        QVERIFY(!t.eof());
        QCOMPARE(t.field("id")->asInteger(), 12);
        QCOMPARE(t.valueAt(2, 1), QVariant(QStringLiteral("n10")));
        QCOMPARE(other.recordCount(), 5);
        t.appendRows({});
        QCOMPARE(t.recordCount(), 5);
    }

    // Appended rows are inserts to the change log and to an open transaction.
    void changeLogAndTransactions()
    {
        Table t;
        addColumns(t);
        t.open();
        t.setChangeLogEnabled(true);
        t.appendRows(someRows(2));
        QCOMPARE(t.changeCount(), 2);
        t.first();
        QCOMPARE(t.currentChangeKind(), ChangeKind::Inserted);
        t.checkPoint();
        t.startTransaction();
        t.appendRows(someRows(3, 5));
        QCOMPARE(t.recordCount(), 5);
        t.rollback();
        QCOMPARE(t.recordCount(), 2);
        QCOMPARE(t.changeCount(), 0);
    }

    // Whatever would see single rows rules the one-step append out.
    void refusedWhereRowsMatter_data()
    {
        QTest::addColumn<std::function<void(Table &)>>("setUp");
        QTest::addColumn<bool>("allowed");
        using SetUp = std::function<void(Table &)>;
        QTest::newRow("plain") << SetUp([](Table &) {}) << true;
        QTest::newRow("after-post handler") << SetUp([](Table &t) { t.events().afterPost = [](Table &) {}; }) << false;
        QTest::newRow("new-record handler") << SetUp([](Table &t) { t.events().onNewRecord = [](Table &) {}; })
                                            << false;
        QTest::newRow("handler, events off") << SetUp([](Table &t) {
            t.events().beforePost = [](Table &) {};
            t.disableEvents();
        }) << true;
        QTest::newRow("filter") << SetUp([](Table &t) {
            t.setFilterText(QStringLiteral("id > 2"));
            t.setFiltered(true);
        }) << false;
        QTest::newRow("filter switched off") << SetUp([](Table &t) { t.setFilterText(QStringLiteral("id > 2")); })
                                             << true;
        QTest::newRow("sort") << SetUp([](Table &t) { t.setSortFields(QStringLiteral("id")); }) << false;
        QTest::newRow("editing") << SetUp([](Table &t) { t.append(); }) << false;
        QTest::newRow("closed") << SetUp([](Table &t) { t.close(); }) << false;
    }
    void refusedWhereRowsMatter()
    {
        QFETCH(std::function<void(Table &)>, setUp);
        QFETCH(bool, allowed);
        Table t;
        addColumns(t);
        t.open();
        setUp(t);
        QCOMPARE(t.canAppendRows(), allowed);
        if (allowed) {
            t.appendRows(someRows(1));
            QCOMPARE(t.recordCount(), 1);
        } else {
            QVERIFY_THROWS_EXCEPTION(TableError, t.appendRows(someRows(1)));
        }
    }

    void refusedForRequiredOrCalculatedFields()
    {
        Table required;
        required.addFieldDef(QStringLiteral("id"), FieldType::Integer, 0, true);
        required.open();
        QVERIFY(!required.canAppendRows());

        Table calculated;
        addColumns(calculated);
        calculated.addField(QStringLiteral("calc"), FieldType::Integer, 0, FieldKind::Calculated);
        calculated.open();
        QVERIFY(!calculated.canAppendRows());
    }

    void wrongRowWidthChangesNothing()
    {
        Table t;
        addColumns(t);
        t.open();
        std::vector<std::vector<QVariant>> rows = someRows(2);
        rows.push_back({QVariant(1)});
        QVERIFY_THROWS_EXCEPTION(TableError, t.appendRows(std::move(rows)));
        QCOMPARE(t.recordCount(), 0);
    }
};

VAQ_TEST_MAIN(TestTableAppendRows)
#include "tst_tableappendrows.moc"
