#include "VaqTestMain.h"

#include "ReportSpy.h"
#include "foundation/table/Table.h"

#include <QSignalSpy>

#include <memory>

namespace {

// id (Integer), name (String 20), menge (Float); rows appended in the given order.
std::unique_ptr<Table> makeTable(const QList<std::tuple<int, QVariant, double>> &rows)
{
    auto t = std::make_unique<Table>();
    t->addField(QStringLiteral("id"), FieldType::Integer);
    t->addField(QStringLiteral("name"), FieldType::String, 20);
    t->addField(QStringLiteral("menge"), FieldType::Float);
    t->open();
    for (const auto &[id, name, menge] : rows) {
        t->append();
        t->field(QStringLiteral("id"))->setValue(id);
        t->field(QStringLiteral("name"))->setValue(name);
        t->field(QStringLiteral("menge"))->setValue(menge);
        t->post();
    }
    t->first();
    return t;
}

QList<int> ids(Table &t)
{
    QList<int> result;
    t.first();
    while (!t.eof()) {
        result.append(t.field(QStringLiteral("ID"))->asInteger());
        t.next();
    }
    return result;
}

} // namespace

class TestTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cursorAtTheEdges_data();
    void cursorAtTheEdges();
    void recNoIsOneBasedOverVisibleRows();
    void fieldsAndNull();
    void stateErrors();
    void editOnEmptyTableStartsInsert();
    void insertAppendDeleteDuplicate();
    void eventsOffAndOn();
    void controlsGiveOneResetAtTheEnd();
    void calculatedFields();
    void openTargetKeepsFieldsClosedTargetTakesDefinitions();
    void loadByFieldNameDropsUndeclaredColumns();
    void masterDetailFollowsMaster();
    void detailPostsItsEditBeforeTheMasterMoves_data();
    void detailPostsItsEditBeforeTheMasterMoves();
    void destroyedDetailsLeaveTheirMaster();
    void attachedTablesMoveIndependentlyAndShareEdits();
    void vaqAttachTableWalksTheSlots();
    void copyRecordWithoutPost();
    void copyRecordsPostsEachRow();
    void structureCopyFromAutomaticFields();
    void loadFromTableOnSharedStorage();
    void masterOpenedAfterDetail();
    void logSourceDumpsVisibleRows();
};

void TestTable::cursorAtTheEdges_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("filterAll");
    QTest::newRow("empty") << 0 << false;
    QTest::newRow("one row") << 1 << false;
    QTest::newRow("three rows") << 3 << false;
    QTest::newRow("filtered to none") << 3 << true;
}

void TestTable::cursorAtTheEdges()
{
    QFETCH(int, rows);
    QFETCH(bool, filterAll);
    QList<std::tuple<int, QVariant, double>> data;
    for (int i = 1; i <= rows; ++i)
        data.append({i, QStringLiteral("r%1").arg(i), i});
    auto t = makeTable(data);
    if (filterAll) {
        t->setFilterPredicate([](Table &) { return false; });
        t->setFiltered(true);
    }
    const int visible = filterAll ? 0 : rows;
    QCOMPARE(t->recordCount(), visible);

    t->first();
    QVERIFY(t->bof());
    QCOMPARE(t->eof(), visible == 0);
    QCOMPARE(t->recNo(), visible == 0 ? 0 : 1);

    // A full walk forwards and backwards visits every row once.
    int steps = 0;
    while (!t->eof() && steps < 10) {
        ++steps;
        t->next();
    }
    QCOMPARE(steps, visible);
    QVERIFY(t->eof());
    QCOMPARE(t->recNo(), visible);

    t->last();
    QVERIFY(t->eof());
    steps = 0;
    while (!t->bof() && steps < 10) {
        ++steps;
        t->prior();
    }
    QCOMPARE(steps, visible);
    QVERIFY(t->bof());

    t->setRecNo(visible + 5); // clamps, never leaves the rows
    QCOMPARE(t->recNo(), visible);
    if (visible == 0) {
        QVERIFY(t->field(QStringLiteral("name"))->isNull());
        QVERIFY_THROWS_EXCEPTION(TableError, t->deleteRecord());
    }
}

void TestTable::recNoIsOneBasedOverVisibleRows()
{
    auto t = makeTable({{1, "a", 1}, {2, "b", 2}, {3, "c", 3}, {4, "d", 4}});
    QCOMPARE(t->tag(), -1);
    t->setFilterText(QStringLiteral("id > 2"));
    t->setFiltered(true);
    t->first();
    QCOMPARE(t->recNo(), 1);
    QCOMPARE(t->field(QStringLiteral("id"))->asInteger(), 3);
    t->setRecNo(2);
    QCOMPARE(t->field(QStringLiteral("id"))->asInteger(), 4);
    QCOMPARE(t->hiddenRowCount(), 2);
}

void TestTable::fieldsAndNull()
{
    Table t;
    t.addField(QStringLiteral("s"), FieldType::String, 5);
    t.addField(QStringLiteral("i"), FieldType::Smallint);
    t.addField(QStringLiteral("b"), FieldType::Boolean);
    t.addField(QStringLiteral("d"), FieldType::Date);
    t.open();
    QVERIFY(t.field(QStringLiteral("S"))->isNull()); // empty table, any case
    QVERIFY(!t.findField(QStringLiteral("nope")));
    QVERIFY_THROWS_EXCEPTION(TableError, t.field(QStringLiteral("nope")));

    t.append();
    t.field(QStringLiteral("s"))->setValue(QString(""));
    t.post();
    QVERIFY(!t.field(QStringLiteral("s"))->isNull()); // empty text is not NULL
    QVERIFY(t.field(QStringLiteral("i"))->isNull());
    QCOMPARE(t.field(QStringLiteral("i"))->asInteger(), 0);
    QCOMPARE(t.field(QStringLiteral("b"))->asBoolean(), false);

    t.edit();
    t.field(QStringLiteral("s"))->setAsString(QStringLiteral("abcdefgh"));
    t.field(QStringLiteral("i"))->setAsString(QStringLiteral(" 42 "));
    t.field(QStringLiteral("b"))->setAsString(QStringLiteral("TRUE"));
    t.field(QStringLiteral("d"))->setAsString(QStringLiteral("2024-02-29"));
    QVERIFY_THROWS_EXCEPTION(TableError, t.field(QStringLiteral("i"))->setAsString("abc"));
    QVERIFY_THROWS_EXCEPTION(TableError, t.field(QStringLiteral("i"))->setValue(40000));
    QVERIFY_THROWS_EXCEPTION(TableError, t.field(QStringLiteral("d"))->setAsString("2024-02-30"));
    t.post();
    QCOMPARE(t.field(QStringLiteral("s"))->asString(), QStringLiteral("abcde")); // size 5
    QCOMPARE(t.field(QStringLiteral("i"))->asInteger(), 42);
    QCOMPARE(t.field(QStringLiteral("b"))->asString(), QStringLiteral("True"));
    QCOMPARE(t.field(QStringLiteral("d"))->asDate(), QDate(2024, 2, 29));

    t.edit();
    t.field(QStringLiteral("i"))->setAsString(QString()); // empty text on a number: NULL
    t.post();
    QVERIFY(t.field(QStringLiteral("i"))->isNull());
}

void TestTable::stateErrors()
{
    auto t = makeTable({{1, "a", 1}});
    QCOMPARE(t->state(), TableState::Browse);
    QVERIFY_THROWS_EXCEPTION(TableError, t->post());
    QVERIFY_THROWS_EXCEPTION(TableError, t->field(QStringLiteral("name"))->setValue("x"));
    QVERIFY_THROWS_EXCEPTION(TableError, t->addField(QStringLiteral("x"), FieldType::Integer));
    t->cancel(); // harmless in browse state

    Table closed;
    closed.addField(QStringLiteral("a"), FieldType::Integer);
    QVERIFY_THROWS_EXCEPTION(TableError, closed.first());
    QVERIFY_THROWS_EXCEPTION(TableError, closed.field(QStringLiteral("a"))->value());
    QVERIFY_THROWS_EXCEPTION(TableError, closed.addField(QStringLiteral("A"), FieldType::String));
    QVERIFY_THROWS_EXCEPTION(TableError, closed.commit());

    // A required field without a value stops the post; the row stays in insert.
    Table req;
    req.addFieldDef(QStringLiteral("must"), FieldType::Integer, 0, true);
    req.open();
    req.append();
    QVERIFY_THROWS_EXCEPTION(TableError, req.post());
    QCOMPARE(req.state(), TableState::Insert);
}

void TestTable::editOnEmptyTableStartsInsert()
{
    auto t = makeTable({});
    int beforeEdit = 0;
    int beforeInsert = 0;
    t->events().beforeEdit = [&](Table &) { ++beforeEdit; };
    t->events().beforeInsert = [&](Table &) { ++beforeInsert; };
    t->edit();
    QCOMPARE(t->state(), TableState::Insert);
    QCOMPARE(beforeEdit, 0);
    QCOMPARE(beforeInsert, 1);
    t->field(QStringLiteral("id"))->setValue(7);
    t->post();
    QCOMPARE(t->recordCount(), 1);
    QCOMPARE(t->field(QStringLiteral("id"))->asInteger(), 7);
}

void TestTable::insertAppendDeleteDuplicate()
{
    auto t = makeTable({{1, "a", 1}, {2, "b", 2}, {3, "c", 3}});
    t->setRecNo(2);
    t->insert(); // before the current row
    t->field(QStringLiteral("id"))->setValue(9);
    t->post();
    QCOMPARE(t->recNo(), 2);
    QCOMPARE(ids(*t), (QList<int>{1, 9, 2, 3}));

    t->setRecNo(2);
    t->deleteRecord();
    QCOMPARE(t->field(QStringLiteral("id"))->asInteger(), 2); // the next row becomes current
    t->last();
    t->deleteRecord();
    QCOMPARE(t->field(QStringLiteral("id"))->asInteger(), 2); // the last one: the row before
    QVERIFY(t->eof());

    t->first();
    t->duplicateRecord();
    QCOMPARE(t->state(), TableState::Insert);
    QCOMPARE(t->field(QStringLiteral("name"))->asString(), QStringLiteral("a"));
    t->field(QStringLiteral("id"))->setValue(10);
    t->post();
    QCOMPARE(ids(*t), (QList<int>{1, 2, 10}));

    t->append();
    t->cancel();
    QCOMPARE(t->recordCount(), 3);

    // A move posts a modified row.
    t->first();
    t->edit();
    t->field(QStringLiteral("menge"))->setValue(5.5);
    t->next();
    t->first();
    QCOMPARE(t->field(QStringLiteral("menge"))->asFloat(), 5.5);

    t->emptyTable();
    QCOMPARE(t->recordCount(), 0);
    QVERIFY(t->eof() && t->bof());
}

void TestTable::eventsOffAndOn()
{
    auto t = makeTable({{1, "a", 1}, {2, "b", 2}});
    QStringList log;
    auto note = [&log](const char *name) { return [&log, name](Table &) { log << name; }; };
    t->events().beforeEdit = note("beforeEdit");
    t->events().afterEdit = note("afterEdit");
    t->events().beforePost = note("beforePost");
    t->events().afterPost = note("afterPost");
    t->events().afterCancel = note("afterCancel");
    t->events().beforeDelete = note("beforeDelete");
    t->events().afterDelete = note("afterDelete");
    t->events().afterScroll = note("afterScroll");

    t->edit();
    t->field(QStringLiteral("name"))->setValue("x");
    t->post();
    t->next();
    QCOMPARE(log, (QStringList{"beforeEdit", "afterEdit", "beforePost", "afterPost", "afterScroll"}));

    log.clear();
    t->disableEvents();
    t->disableEvents();
    t->first();
    t->edit();
    t->cancel();
    t->enableEvents();
    t->next(); // still off: nested
    QVERIFY(log.isEmpty());
    t->enableEvents();
    QVERIFY(t->eventsEnabled());
    t->deleteRecord();
    QCOMPARE(log, (QStringList{"beforeDelete", "afterDelete", "afterScroll"}));

    // A hook that throws stops the post and leaves the row in edit.
    t->events().beforePost = [](Table &) { throw TableError(QStringLiteral("nein")); };
    t->edit();
    t->field(QStringLiteral("name"))->setValue("y");
    QVERIFY_THROWS_EXCEPTION(TableError, t->post());
    QCOMPARE(t->state(), TableState::Edit);
}

void TestTable::controlsGiveOneResetAtTheEnd()
{
    auto t = makeTable({{1, "a", 1}});
    QSignalSpy resets(t.get(), &Table::structureReset);
    QSignalSpy rows(t.get(), &Table::rowChanged);
    t->disableControls();
    for (int i = 0; i < 50; ++i) {
        t->append();
        t->field(QStringLiteral("id"))->setValue(i + 10);
        t->post();
    }
    t->first();
    t->edit();
    t->field(QStringLiteral("name"))->setValue("z");
    t->post();
    QCOMPARE(resets.count(), 0);
    QCOMPARE(rows.count(), 0);
    t->enableControls();
    QCOMPARE(resets.count(), 1);
    t->edit();
    t->field(QStringLiteral("name"))->setValue("w");
    t->post();
    QCOMPARE(rows.count(), 1); // an edit without reorder: one row
    QCOMPARE(rows.first().first().toInt(), 0);
}

void TestTable::calculatedFields()
{
    Table t;
    t.addField(QStringLiteral("info"), FieldType::String, 40);
    t.addField(QStringLiteral("HasInfo"), FieldType::Integer, 0, FieldKind::Calculated);
    t.events().onCalcFields = [](Table &table) {
        table.field(QStringLiteral("hasinfo"))->setValue(
            table.field(QStringLiteral("info"))->asString().isEmpty() ? 0 : 1);
    };
    t.open();
    t.setChangeLogEnabled(true);
    t.append();
    t.post();
    t.append();
    t.field(QStringLiteral("info"))->setValue("text");
    t.post();
    t.checkPoint();
    QCOMPARE(t.field(QStringLiteral("HasInfo"))->asInteger(), 1);
    t.first();
    QCOMPARE(t.field(QStringLiteral("HasInfo"))->asInteger(), 0);
    QVERIFY_THROWS_EXCEPTION(TableError, t.field(QStringLiteral("HasInfo"))->setValue(3));
    QCOMPARE(t.changeCount(), 0); // calculating is no change

    Table other; // loading calculates every row
    other.addField(QStringLiteral("info"), FieldType::String, 40);
    other.open();
    other.append();
    other.field(QStringLiteral("info"))->setValue("y");
    other.post();
    t.loadFromTable(other);
    QCOMPARE(t.field(QStringLiteral("HasInfo"))->asInteger(), 1);

    // A load with the events off (as the answer loads run) still calculates.
    other.edit();
    other.field(QStringLiteral("info"))->setValue(QString());
    other.post();
    t.disableEvents();
    t.loadFromTable(other);
    t.enableEvents();
    QCOMPARE(t.field(QStringLiteral("HasInfo"))->asInteger(), 0);
    other.edit();
    other.field(QStringLiteral("info"))->setValue("z");
    other.post();
    t.disableEvents();
    t.loadFromTable(other);
    t.enableEvents();
    QCOMPARE(t.field(QStringLiteral("HasInfo"))->asInteger(), 1);
}

void TestTable::openTargetKeepsFieldsClosedTargetTakesDefinitions()
{
    Table t;
    t.addFieldDef(QStringLiteral("a"), FieldType::WideString, 40);
    t.addFieldDef(QStringLiteral("b"), FieldType::Integer, 12); // size only for strings
    QVERIFY(!t.hasFieldObjects());
    t.open();
    QCOMPARE(t.fieldCount(), 2);
    QCOMPARE(t.field(QStringLiteral("a"))->size(), 40);
    QCOMPARE(t.field(QStringLiteral("b"))->size(), 0);
    QVERIFY(!t.hasPersistentFields());
    QVERIFY_THROWS_EXCEPTION(TableError, t.clearFields());
    t.close();
    QVERIFY(!t.hasFieldObjects()); // automatic fields go with the close
    t.clearFields();
    t.addField(QStringLiteral("c"), FieldType::Memo);
    t.open();
    QCOMPARE(t.fieldNames(), QStringList{QStringLiteral("c")});
}

void TestTable::loadByFieldNameDropsUndeclaredColumns()
{
    Table answer;
    answer.addField(QStringLiteral("ID"), FieldType::String, 10); // other type, other case
    answer.addField(QStringLiteral("extra"), FieldType::String, 10);
    answer.addField(QStringLiteral("menge"), FieldType::Float);
    answer.open();
    for (int i = 1; i <= 3; ++i) {
        answer.append();
        answer.field(QStringLiteral("id"))->setValue(QString::number(i * 10));
        answer.field(QStringLiteral("extra"))->setValue("x");
        if (i != 2)
            answer.field(QStringLiteral("menge"))->setValue(i * 1.5);
        answer.post();
    }
    answer.last(); // the load reads every row whatever the source's position

    auto target = makeTable({{99, "old", 0}});
    target->loadFromTable(answer);
    QCOMPARE(target->fieldNames(), (QStringList{"id", "name", "menge"}));
    QCOMPARE(ids(*target), (QList<int>{10, 20, 30}));
    target->setRecNo(2);
    QVERIFY(target->field(QStringLiteral("menge"))->isNull());
    QVERIFY(target->field(QStringLiteral("name"))->isNull()); // declared, not in the source
    QCOMPARE(answer.recNo(), 3);

    target->loadFromTable(answer, LoadOption::Append);
    QCOMPARE(target->recordCount(), 6);

    Table copy; // with structure
    copy.loadFromTable(answer, LoadOption::CopyStructure);
    QCOMPARE(copy.fieldNames(), (QStringList{"ID", "extra", "menge"}));
    QCOMPARE(copy.recordCount(), 3);
}

void TestTable::masterDetailFollowsMaster()
{
    auto orte = makeTable({{1, "L1", 0}, {2, "L2", 0}, {3, "L3", 0}});
    Table plaetze;
    plaetze.addField(QStringLiteral("lp_idnr"), FieldType::Integer);
    plaetze.addField(QStringLiteral("lp_lo_idnr"), FieldType::Integer);
    plaetze.open();
    const QList<QPair<int, int>> rows{{10, 1}, {11, 2}, {12, 1}, {13, 2}, {14, 2}};
    for (const auto &[lp, lo] : rows) {
        plaetze.append();
        plaetze.field(QStringLiteral("lp_idnr"))->setValue(lp);
        plaetze.field(QStringLiteral("lp_lo_idnr"))->setValue(lo);
        plaetze.post();
    }
    int detailScrolls = 0;
    plaetze.events().afterScroll = [&](Table &) { ++detailScrolls; };
    plaetze.setMasterSource(orte.get(), QStringLiteral("id"), QStringLiteral("lp_lo_idnr"));
    QCOMPARE(plaetze.recordCount(), 2);
    QCOMPARE(plaetze.field(QStringLiteral("lp_idnr"))->asInteger(), 10);

    orte->next();
    QCOMPARE(plaetze.recordCount(), 3);
    QCOMPARE(plaetze.field(QStringLiteral("lp_idnr"))->asInteger(), 11);
    QVERIFY(detailScrolls >= 1);

    QVERIFY(orte->locate(QStringLiteral("id"), 3));
    QCOMPARE(plaetze.recordCount(), 0);

    // A new detail row takes the master's key.
    plaetze.append();
    plaetze.field(QStringLiteral("lp_idnr"))->setValue(15);
    plaetze.post();
    QCOMPARE(plaetze.recordCount(), 1);
    QCOMPARE(plaetze.field(QStringLiteral("lp_lo_idnr"))->asInteger(), 3);

    // With the master's controls off the detail waits for the end.
    orte->disableControls();
    orte->first();
    QCOMPARE(plaetze.field(QStringLiteral("lp_idnr"))->asInteger(), 15);
    orte->enableControls();
    QCOMPARE(plaetze.recordCount(), 2);

    // An attached cursor without the link sees every place.
    Table intern;
    intern.attachTo(&plaetze);
    intern.open();
    QCOMPARE(intern.recordCount(), 6);
    QVERIFY(intern.locate(QStringLiteral("lp_idnr"), 13));
}

void TestTable::detailPostsItsEditBeforeTheMasterMoves_data()
{
    QTest::addColumn<bool>("insert"); // a new detail row instead of an edited one
    QTest::addColumn<int>("masterTo");
    QTest::addColumn<bool>("postFails");
    QTest::addColumn<QList<int>>("detailsOfFirst"); // afterwards, of the first master
    QTest::newRow("edit posted") << false << 2 << false << QList<int>{10, 12};
    QTest::newRow("to a master without details") << false << 3 << false << QList<int>{10, 12};
    QTest::newRow("insert posted under its master") << true << 2 << false << QList<int>{10, 12, 14};
    QTest::newRow("failing post given up") << false << 2 << true << QList<int>{10, 12};
    QTest::newRow("failing insert given up") << true << 3 << true << QList<int>{10, 12};
}

void TestTable::detailPostsItsEditBeforeTheMasterMoves()
{
    QFETCH(bool, insert);
    QFETCH(int, masterTo);
    QFETCH(bool, postFails);
    QFETCH(QList<int>, detailsOfFirst);
    vaqtest::ReportSpy reports;
    auto orte = makeTable({{1, "L1", 0}, {2, "L2", 0}, {3, "L3", 0}});
    auto plaetze = makeTable({{10, "a", 1}, {11, "b", 2}, {12, "c", 1}, {13, "d", 2}});
    plaetze->setMasterSource(orte.get(), QStringLiteral("id"), QStringLiteral("menge"));
    if (postFails)
        plaetze->events().beforePost = [](Table &) { throw TableError(QStringLiteral("nein")); };
    if (insert) {
        plaetze->append();
        plaetze->field(QStringLiteral("id"))->setValue(14);
    } else {
        plaetze->setRecNo(2);
        plaetze->edit();
    }
    plaetze->field(QStringLiteral("name"))->setValue("neu");

    QVERIFY(orte->locate(QStringLiteral("id"), masterTo)); // no exception reaches the master
    QCOMPARE(plaetze->state(), TableState::Browse);
    QCOMPARE(reports.count(), postFails ? 1 : 0);
    QCOMPARE(reports.lastMessage(), postFails ? QStringLiteral("nein") : QString());
    QVERIFY_THROWS_EXCEPTION(TableError, plaetze->post()); // nothing is left to post
    QCOMPARE(plaetze->recordCount(), masterTo == 3 ? 0 : 2);
    plaetze->events().beforePost = nullptr;
    orte->first();
    QCOMPARE(ids(*plaetze), detailsOfFirst);
    QVERIFY(plaetze->locate(QStringLiteral("name"), postFails ? "c" : "neu"));
    QCOMPARE(plaetze->field(QStringLiteral("id"))->asInteger(), insert && !postFails ? 14 : 12);
}

void TestTable::destroyedDetailsLeaveTheirMaster()
{
    auto orte = makeTable({{1, "L1", 0}, {2, "L2", 0}});
    auto kept = makeTable({{1, "a", 0}});
    kept->setMasterSource(orte.get(), QStringLiteral("id"), QStringLiteral("id"));
    for (int i = 0; i < 20; ++i) {
        auto gone = makeTable({{1, "b", 0}});
        gone->setMasterSource(orte.get(), QStringLiteral("id"), QStringLiteral("id"));
    }
    QCOMPARE(orte->detailTables(), QList<Table *>{kept.get()});
    orte->next();
    QCOMPARE(kept->recordCount(), 0);
}

void TestTable::attachedTablesMoveIndependentlyAndShareEdits()
{
    auto a = makeTable({{1, "a", 1}, {2, "b", 2}, {3, "c", 3}});
    Table b;
    b.attachTo(a.get());
    b.open();
    QCOMPARE(b.fieldNames(), a->fieldNames());
    b.setSortFields(QStringLiteral("id"), SortOption::Descending);
    b.first();
    QCOMPARE(b.field(QStringLiteral("id"))->asInteger(), 3);
    QCOMPARE(a->field(QStringLiteral("id"))->asInteger(), 1);

    QSignalSpy bResets(&b, &Table::structureReset);
    a->edit();
    a->field(QStringLiteral("name"))->setValue("changed");
    a->field(QStringLiteral("id"))->setValue(4);
    a->post();
    QVERIFY(bResets.count() >= 1);
    QCOMPARE(b.field(QStringLiteral("id"))->asInteger(), 3); // b keeps its row ...
    QCOMPARE(b.recNo(), 2);                                  // ... which the re-sort moved
    b.first();
    QCOMPARE(b.field(QStringLiteral("id"))->asInteger(), 4);
    QCOMPARE(b.field(QStringLiteral("name"))->asString(), QStringLiteral("changed"));
    QCOMPARE(a->recNo(), 1);

    b.last();
    b.deleteRecord(); // the row with id 2
    QCOMPARE(ids(*a), (QList<int>{4, 3}));
    a->append();
    a->field(QStringLiteral("id"))->setValue(7);
    a->post();
    QCOMPARE(b.recordCount(), 3);

    // A row in edit on one cursor that the other deletes is cancelled there.
    a->first();
    a->edit();
    QVERIFY(b.locate(QStringLiteral("id"), 4));
    b.deleteRecord();
    QCOMPARE(a->state(), TableState::Browse);
    QCOMPARE(a->recordCount(), 2);
}

void TestTable::vaqAttachTableWalksTheSlots()
{
    auto owner = makeTable({{1, "a", 1}});
    Table second;
    Table third;
    second.attachTo(owner.get());
    third.attachTo(owner.get());
    TableStorage *st = owner->storage();
    QCOMPARE(st->attachCount(), 3);
    QCOMPARE(st->vaqAttachTable(0), owner.get());
    QCOMPARE(st->vaqAttachTable(2), &third);
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, st->vaqAttachTable(3));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, st->vaqAttachTable(-1));

    second.detach();
    QCOMPARE(st->attachCount(), 3);
    QCOMPARE(st->vaqAttachTable(1), nullptr); // an emptied slot
}

void TestTable::copyRecordWithoutPost()
{
    auto source = makeTable({{1, "a", 1.5}, {2, "b", 2.5}});
    source->next();
    auto dest = makeTable({{9, "z", 0}});
    dest->vaqCopyRecordWithoutPost(source.get(), dest.get());
    QVERIFY(!dest->vaqDoNotPostInCopyRecords());
    QCOMPARE(dest->state(), TableState::Insert);
    QCOMPARE(dest->field(QStringLiteral("id"))->asInteger(), 2);
    QCOMPARE(dest->field(QStringLiteral("menge"))->asFloat(), 2.5);
    dest->cancel();
    QCOMPARE(dest->recordCount(), 1);

    // A destination in edit takes the values into that row.
    dest->edit();
    dest->vaqCopyRecordWithoutPost(source.get(), dest.get());
    QCOMPARE(dest->state(), TableState::Edit);
    QCOMPARE(dest->field(QStringLiteral("name"))->asString(), QStringLiteral("b"));
    dest->post();
    QCOMPARE(dest->recordCount(), 1);

    // The flag is cleared when the copy fails.
    QVERIFY_THROWS_EXCEPTION(TableError, dest->vaqCopyRecordWithoutPost(source.get(), nullptr));
    QVERIFY(!dest->vaqDoNotPostInCopyRecords());
}

void TestTable::copyRecordsPostsEachRow()
{
    auto source = makeTable({{1, "a", 1}, {2, "b", 2}, {3, "c", 3}});
    Table dest;
    dest.addField(QStringLiteral("id"), FieldType::Smallint);
    dest.addField(QStringLiteral("name"), FieldType::String, 20);
    dest.open();
    QCOMPARE(dest.copyRecords(source.get(), &dest, -1, false), 3);
    QCOMPARE(dest.state(), TableState::Browse);
    QCOMPARE(ids(dest), (QList<int>{1, 2, 3}));

    // One record without the flag is posted too.
    source->first();
    QCOMPARE(dest.copyRecords(source.get(), &dest, 1, false), 1);
    QCOMPARE(dest.recordCount(), 4);
}

void TestTable::loadFromTableOnSharedStorage()
{
    // The source's rows live in the storage the load clears first.
    auto t = makeTable({{1, "a", 1}, {2, "b", 2}, {3, "c", 3}});
    t->loadFromTable(*t);
    QCOMPARE(ids(*t), (QList<int>{1, 2, 3}));
    t->setRecNo(2);
    QCOMPARE(t->field(QStringLiteral("name"))->asString(), QStringLiteral("b"));

    Table view;
    view.attachTo(t.get());
    view.open();
    view.setFilterText(QStringLiteral("id >= 2"));
    view.setFiltered(true);
    t->loadFromTable(view);
    QCOMPARE(ids(*t), (QList<int>{2, 3}));
    QCOMPARE(view.recordCount(), 2);
}

void TestTable::masterOpenedAfterDetail()
{
    Table orte;
    orte.addField(QStringLiteral("id"), FieldType::Integer);
    auto plaetze = makeTable({{1, "a", 0}, {2, "b", 0}, {1, "c", 0}});
    plaetze->setMasterSource(&orte, QStringLiteral("id"), QStringLiteral("id"));
    QCOMPARE(plaetze->recordCount(), 0); // master closed: no rows

    orte.open();
    orte.append();
    orte.field(QStringLiteral("id"))->setValue(1);
    orte.post();
    QCOMPARE(plaetze->recordCount(), 2);

    // Reopened with another structure: the link is resolved again.
    orte.close();
    orte.clearFields();
    orte.addField(QStringLiteral("vorher"), FieldType::String, 5);
    orte.addField(QStringLiteral("id"), FieldType::Integer);
    orte.open();
    orte.append();
    orte.field(QStringLiteral("id"))->setValue(2);
    orte.post();
    QCOMPARE(plaetze->recordCount(), 1);
    QCOMPARE(plaetze->field(QStringLiteral("name"))->asString(), QStringLiteral("b"));
}

void TestTable::structureCopyFromAutomaticFields()
{
    Table automatic;
    automatic.addFieldDef(QStringLiteral("a"), FieldType::Integer);
    automatic.addFieldDef(QStringLiteral("b"), FieldType::String, 8);
    automatic.open();

    Table copy;
    copy.createTableAs(automatic);
    QCOMPARE(copy.fieldDefCount(), 2);
    QVERIFY(!copy.hasFieldObjects());
    copy.open();
    QCOMPARE(copy.fieldCount(), 2);
    QCOMPARE(copy.field(QStringLiteral("b"))->size(), 8);

    auto persistent = makeTable({});
    Table copy2;
    copy2.createTableAs(*persistent);
    QVERIFY(copy2.hasFieldObjects());
    QCOMPARE(copy2.fieldNames(), persistent->fieldNames());
}

void TestTable::logSourceDumpsVisibleRows()
{
    auto t = makeTable({{1, "a", 1.25}, {2, QVariant(), 2}});
    const LogTableSource &src = *t;
    QCOMPARE(src.logColumnCount(), 3);
    QCOMPARE(src.logColumnName(2), QStringLiteral("menge"));
    QCOMPARE(src.logRowCount(), 2);
    QCOMPARE(src.logValue(0, 2), QStringLiteral("1.25"));
    QCOMPARE(src.logValue(1, 1), QString());
    QCOMPARE(t->recNo(), 1); // dumping does not move the cursor
}

VAQ_TEST_MAIN(TestTable)
#include "tst_table.moc"
