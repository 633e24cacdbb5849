#include "VaqTestMain.h"

#include "foundation/table/Table.h"

#include <memory>

namespace {

// id (Integer), name (String); rows 1 a, 2 b, 3 c; change log on, checkpoint set.
std::unique_ptr<Table> fixture()
{
    auto t = std::make_unique<Table>();
    t->addField(QStringLiteral("id"), FieldType::Integer);
    t->addField(QStringLiteral("name"), FieldType::String, 10);
    t->open();
    t->setChangeLogEnabled(true);
    const QStringList names{"a", "b", "c"};
    for (int i = 0; i < names.size(); ++i) {
        t->append();
        t->field(QStringLiteral("id"))->setValue(i + 1);
        t->field(QStringLiteral("name"))->setValue(names.at(i));
        t->post();
    }
    t->checkPoint();
    return t;
}

// Runs "e1=x" (edit row 1), "i4=n" (append), "d2" (delete), "c" (checkpoint),
// "s" (start), "k" (commit), "r" (rollback), "o" (change log off), separated by ";".
void run(Table &t, const QString &script)
{
    for (const QString &op : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QChar kind = op.at(0);
        const QString rest = op.mid(1);
        const int id = rest.section(QLatin1Char('='), 0, 0).toInt();
        const QString name = rest.section(QLatin1Char('='), 1);
        if (kind == QLatin1Char('e')) {
            QVERIFY(t.locate(QStringLiteral("id"), id));
            t.edit();
            t.field(QStringLiteral("name"))->setValue(name);
            t.post();
        } else if (kind == QLatin1Char('i')) {
            t.append();
            t.field(QStringLiteral("id"))->setValue(id);
            t.field(QStringLiteral("name"))->setValue(name);
            t.post();
        } else if (kind == QLatin1Char('d')) {
            QVERIFY(t.locate(QStringLiteral("id"), id));
            t.deleteRecord();
        } else if (kind == QLatin1Char('c')) {
            t.checkPoint();
        } else if (kind == QLatin1Char('s')) {
            t.startTransaction();
        } else if (kind == QLatin1Char('k')) {
            t.commit();
        } else if (kind == QLatin1Char('r')) {
            t.rollback();
        } else if (kind == QLatin1Char('o')) {
            t.setChangeLogEnabled(false);
        }
    }
}

// "I4:n M1:x<a D2:b<b": kind, id, current name, "<" original name.
QString changeSummary(const Table &t)
{
    QStringList parts;
    for (const TableChange &c : t.changes()) {
        QString s;
        switch (c.kind) {
        case ChangeKind::Inserted: s = QStringLiteral("I"); break;
        case ChangeKind::Modified: s = QStringLiteral("M"); break;
        case ChangeKind::Deleted: s = QStringLiteral("D"); break;
        case ChangeKind::Unmodified: s = QStringLiteral("?"); break;
        }
        s += c.value(QStringLiteral("ID")).toString() + QLatin1Char(':')
            + c.value(QStringLiteral("name")).toString();
        if (c.kind != ChangeKind::Inserted)
            s += QLatin1Char('<') + c.originalValue(QStringLiteral("name")).toString();
        parts << s;
    }
    return parts.join(QLatin1Char(' '));
}

// Visible rows and pending changes.
QString snapshot(Table &t)
{
    QStringList rows;
    const int n = t.recordCount();
    for (int r = 0; r < n; ++r)
        rows << t.valueAt(r, 0).toString() + QLatin1Char(':') + t.valueAt(r, 1).toString();
    return rows.join(QLatin1Char(',')) + QStringLiteral(" | ") + changeSummary(t);
}

class RecordingHandler : public TableDeltaHandler
{
public:
    QStringList calls;
    void insertRecord(const TableChange &c) override { calls << "insert " + names(c); }
    void modifyRecord(const TableChange &c) override { calls << "modify " + names(c); }
    void deleteRecord(const TableChange &c) override { calls << "delete " + names(c); }

private:
    static QString names(const TableChange &c)
    {
        QStringList n;
        for (int i = 0; i < c.fieldCount(); ++i)
            n << c.fieldName(i) + QLatin1Char('=') + c.values.at(i).toString();
        return n.join(QLatin1Char(','));
    }
};

} // namespace

class TestTableChangeLog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changeStates_data();
    void changeStates();
    void deltaHandlerGetsEveryFieldInTableOrder();
    void tableWithoutChangeLogRecordsNothing();
    void rollbackRestoresEachLevel();
    void innerCommitThenOuterRollback();
    void commitAcceptsItsLevelOnly();
    void saveCycleNeverSendsARowTwice();
    void transactionMisuse();
    void attachedTableSeesRollback();
};

void TestTableChangeLog::changeStates_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("changes");
    QTest::newRow("nothing") << "" << "";
    QTest::newRow("edit") << "e1=x" << "M1:x<a";
    QTest::newRow("edit twice keeps the first original") << "e1=x;e1=y" << "M1:y<a";
    QTest::newRow("edit back to the original stays modified") << "e1=x;e1=a" << "M1:a<a";
    QTest::newRow("post without a change") << "e2=b" << "";
    QTest::newRow("insert") << "i4=n" << "I4:n";
    QTest::newRow("insert then edit stays one insert") << "i4=n;e4=m" << "I4:m";
    QTest::newRow("insert then delete disappears") << "i4=n;d4" << "";
    QTest::newRow("modify then delete counts as deleted") << "e2=x;d2" << "D2:x<b";
    QTest::newRow("delete") << "d3" << "D3:c<c";
    QTest::newRow("table order") << "i4=n;e3=z;d1" << "D1:a<a M3:z<c I4:n";
    QTest::newRow("checkpoint clears") << "e1=x;d2;i4=n;c" << "";
    QTest::newRow("changes after a checkpoint") << "e1=x;c;e1=y" << "M1:y<x";
    QTest::newRow("switching the log off checkpoints") << "e1=x;d2;i4=n;s;e3=z;o" << "";
}

void TestTableChangeLog::changeStates()
{
    QFETCH(QString, script);
    QFETCH(QString, changes);
    auto t = fixture();
    run(*t, script);
    QCOMPARE(changeSummary(*t), changes);
    QCOMPARE(t->changeCount(), changes.isEmpty() ? 0 : int(changes.count(QLatin1Char(' ')) + 1));
}

void TestTableChangeLog::deltaHandlerGetsEveryFieldInTableOrder()
{
    auto t = fixture();
    run(*t, QStringLiteral("e2=x;i4=n;d1"));
    RecordingHandler handler;
    t->setDeltaHandler(&handler);
    t->resolve();
    QCOMPARE(handler.calls, (QStringList{"delete id=1,name=a", "modify id=2,name=x",
                                         "insert id=4,name=n"}));
    QCOMPARE(t->changeCount(), 3); // resolving is no checkpoint
    t->setDeltaHandler(nullptr);
    t->resolve(); // detached: nothing to call
    QCOMPARE(handler.calls.size(), 3);
}

void TestTableChangeLog::tableWithoutChangeLogRecordsNothing()
{
    auto t = fixture();
    t->setChangeLogEnabled(false);
    run(*t, QStringLiteral("e1=x;i4=n;d2"));
    QCOMPARE(t->changeCount(), 0);
    QCOMPARE(snapshot(*t), QStringLiteral("1:x,3:c,4:n | "));
    // Transactions still work without a change log.
    run(*t, QStringLiteral("s;e3=q;d1;r"));
    QCOMPARE(snapshot(*t), QStringLiteral("1:x,3:c,4:n | "));
}

void TestTableChangeLog::rollbackRestoresEachLevel()
{
    auto t = fixture();
    run(*t, QStringLiteral("e1=x")); // modified before any transaction
    const QString level0 = snapshot(*t);
    run(*t, QStringLiteral("s;e2=y;i4=n;d3"));
    QCOMPARE(t->transactionLevel(), 1);
    const QString level1 = snapshot(*t);
    run(*t, QStringLiteral("s;e1=z;e4=m;d2;i5=o;s;e5=p;d1"));
    QCOMPARE(t->transactionLevel(), 3);
    QCOMPARE(snapshot(*t), QStringLiteral("4:m,5:p | D1:z<a D2:y<b D3:c<c I4:m I5:p"));

    t->rollback(); // level 3 (nothing but e5, d1)
    QCOMPARE(snapshot(*t), QStringLiteral("1:z,4:m,5:o | M1:z<a D2:y<b D3:c<c I4:m I5:o"));
    t->rollback();
    QCOMPARE(snapshot(*t), level1);
    QCOMPARE(level1, QStringLiteral("1:x,2:y,4:n | M1:x<a M2:y<b D3:c<c I4:n"));
    t->rollback();
    QCOMPARE(snapshot(*t), level0);
    QCOMPARE(level0, QStringLiteral("1:x,2:b,3:c | M1:x<a"));
    QCOMPARE(t->transactionLevel(), 0);
}

void TestTableChangeLog::innerCommitThenOuterRollback()
{
    auto t = fixture();
    const QString before = snapshot(*t);
    run(*t, QStringLiteral("s;e1=x;s;e2=y;i4=n;d3;k"));
    QCOMPARE(t->transactionLevel(), 1);
    QCOMPARE(snapshot(*t), QStringLiteral("1:x,2:y,4:n | M1:x<a"));
    t->rollback();
    QCOMPARE(snapshot(*t), before);
}

void TestTableChangeLog::commitAcceptsItsLevelOnly()
{
    auto t = fixture();
    run(*t, QStringLiteral("e3=w;s;e1=x;i4=n;d2;k"));
    QCOMPARE(t->transactionLevel(), 0);
    // Changed before the transaction: still pending; the committed level's rows are done.
    QCOMPARE(snapshot(*t), QStringLiteral("1:x,3:w,4:n | M3:w<c"));
}

void TestTableChangeLog::saveCycleNeverSendsARowTwice()
{
    // A save cycle: the edit opens a transaction, the post resolves, the answer commits.
    // An outer level left open (a cancelled edit) must not make a row go out again.
    auto t = fixture();
    RecordingHandler handler;
    t->setDeltaHandler(&handler);
    t->events().beforeEdit = [](Table &table) { table.startTransaction(); };

    t->edit(); // cancelled: its level stays open
    t->cancel();
    QVERIFY(t->locate(QStringLiteral("id"), 1));
    t->edit();
    t->field(QStringLiteral("name"))->setValue("x");
    t->post();
    t->resolve();
    t->commit();

    QVERIFY(t->locate(QStringLiteral("id"), 2));
    t->edit();
    t->field(QStringLiteral("name"))->setValue("y");
    t->post();
    t->resolve();
    t->commit();
    QCOMPARE(handler.calls, (QStringList{"modify id=1,name=x", "modify id=2,name=y"}));

    // A failed save rolls back: the row has its earlier values and no pending change.
    QVERIFY(t->locate(QStringLiteral("id"), 3));
    t->edit();
    t->field(QStringLiteral("name"))->setValue("z");
    t->post();
    t->rollback();
    QCOMPARE(t->field(QStringLiteral("name"))->asString(), QStringLiteral("c"));
    QCOMPARE(t->currentChangeKind(), ChangeKind::Unmodified);
    QCOMPARE(t->transactionLevel(), 1); // the cancelled edit's level
    t->checkPoint();                     // ends it
    QCOMPARE(t->transactionLevel(), 0);
}

void TestTableChangeLog::transactionMisuse()
{
    auto t = fixture();
    QVERIFY_THROWS_EXCEPTION(TableError, t->commit());
    QVERIFY_THROWS_EXCEPTION(TableError, t->rollback());
    t->startTransaction();
    t->emptyTable();
    QCOMPARE(t->transactionLevel(), 0);
    QCOMPARE(t->changeCount(), 0);

    // A rollback cancels a pending edit first.
    auto u = fixture();
    u->startTransaction();
    u->edit();
    u->field(QStringLiteral("name"))->setValue("x");
    u->rollback();
    QCOMPARE(u->state(), TableState::Browse);
    QCOMPARE(u->field(QStringLiteral("name"))->asString(), QStringLiteral("c"));
    QCOMPARE(u->changeCount(), 0);
}

void TestTableChangeLog::attachedTableSeesRollback()
{
    auto t = fixture();
    Table other;
    other.attachTo(t.get());
    other.open();
    other.last();
    t->startTransaction();
    run(*t, QStringLiteral("d3;i4=n"));
    QCOMPARE(other.recordCount(), 3);
    t->rollback();
    QCOMPARE(other.recordCount(), 3);
    other.last();
    QCOMPARE(other.field(QStringLiteral("name"))->asString(), QStringLiteral("c"));
    QCOMPARE(other.changeCount(), 0); // one change log for both
}

VAQ_TEST_MAIN(TestTableChangeLog)
#include "tst_tablechangelog.moc"
