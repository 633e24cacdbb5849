#include "VaqTestMain.h"

#include "foundation/table/Table.h"

#include <memory>

Q_DECLARE_METATYPE(FilterOptions)
Q_DECLARE_METATYPE(LocateOptions)

namespace {

// Rows: nr (Integer), fertig (String: NULL, "", "J", "T", "j"), bez (String), menge (Float),
// datum (Date). fertig and bez hold NULL and empty text on purpose.
std::unique_ptr<Table> fixture()
{
    auto t = std::make_unique<Table>();
    t->addField(QStringLiteral("nr"), FieldType::Integer);
    t->addField(QStringLiteral("fertig"), FieldType::String, 1);
    t->addField(QStringLiteral("bez"), FieldType::String, 20);
    t->addField(QStringLiteral("menge"), FieldType::Float);
    t->addField(QStringLiteral("datum"), FieldType::Date);
    t->open();
    const QVariant null;
    const QList<QVariantList> rows{
        {1, null, "Schraube", 1.5, QDate(2024, 5, 3)},
        {2, "", "schraube M8", null, QDate(2024, 5, 4)},
        {3, "J", "Mutter", 2.0, null},
        {4, "T", "", 0.0, QDate(2024, 1, 1)},
        {5, "j", null, -1.0, QDate(2024, 5, 3)},
    };
    for (const QVariantList &r : rows) {
        t->append();
        for (int i = 0; i < r.size(); ++i)
            t->fieldAt(i)->setValue(r.at(i));
        t->post();
    }
    t->first();
    return t;
}

QString visibleNrs(Table &t)
{
    QStringList nrs;
    t.first();
    while (!t.eof()) {
        nrs << t.field(QStringLiteral("nr"))->asString();
        t.next();
    }
    return nrs.join(QLatin1Char(','));
}

} // namespace

class TestTableFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textFilter_data();
    void textFilter();
    void badFilterTextIsAnError_data();
    void badFilterTextIsAnError();
    void predicateAndTextCombine();
    void editedRowLeavesTheFilter();
    void sortIsStableWithNullFirst_data();
    void sortIsStableWithNullFirst();
    void textsSortInGermanOrder_data();
    void textsSortInGermanOrder();
    void locate_data();
    void locate();
    void locateSeveralFields();
};

void TestTableFilter::textFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<FilterOptions>("options");
    QTest::addColumn<QString>("visible");

    const FilterOptions none;
    const FilterOptions ci = FilterOption::CaseInsensitive;
    const FilterOptions ciNoPartial = FilterOption::CaseInsensitive | FilterOption::NoPartialCompare;
    // Rows not yet complete: NULL and empty stay visible.
    QTest::newRow("unknown field") << "dap_x" << none << "";
    QTest::newRow("<> J") << "fertig <> 'J' " << none << "1,2,4,5";
    QTest::newRow("<> J case-insensitive") << "fertig <> 'J'" << ci << "1,2,4";
    QTest::newRow("= empty is not NULL") << "fertig = ''" << none << "2";
    QTest::newRow("IS NULL") << "fertig IS NULL" << none << "1";
    QTest::newRow("= NULL") << "fertig = NULL" << none << "1";
    QTest::newRow("IS NOT NULL") << "bez is not null" << none << "1,2,3,4";
    QTest::newRow("number compare") << "menge >= 1.5" << none << "1,3";
    QTest::newRow("NULL is not below") << "menge < 1" << none << "4,5";
    QTest::newRow("text literal on number") << "nr = '3'" << none << "3";
    QTest::newRow("literal left") << "2 < nr" << none << "3,4,5";
    QTest::newRow("date") << "datum = '2024-05-03'" << none << "1,5";
    QTest::newRow("and/or/not/parens")
        << "(nr = 1 OR nr = 3) AND NOT fertig = 'J'" << none << "1";
    QTest::newRow("partial") << "bez = 'Schr*'" << none << "1";
    QTest::newRow("partial ci") << "bez = 'schr*'" << ci << "1,2";
    QTest::newRow("no partial compare") << "bez = 'schr*'" << ciNoPartial << "";
    QTest::newRow("quote in literal") << "bez <> 'O''Neil'" << none << "1,2,3,4,5";
    QTest::newRow("bracketed name") << "[Fertig] = 'T'" << none << "4";
    QTest::newRow("empty text shows all") << "  " << none << "1,2,3,4,5";
}

void TestTableFilter::textFilter()
{
    QFETCH(QString, filter);
    QFETCH(FilterOptions, options);
    QFETCH(QString, visible);
    auto t = fixture();
    if (filter == QLatin1String("dap_x")) {
        // Unknown field: an error, the table stays unfiltered.
        QVERIFY_THROWS_EXCEPTION(TableError, t->setFilterText(filter, options));
        t->setFiltered(true);
        QCOMPARE(t->recordCount(), 5);
        return;
    }
    t->setFilterText(filter, options);
    t->setFiltered(true);
    QCOMPARE(visibleNrs(*t), visible);
    QCOMPARE(t->hiddenRowCount(), 5 - t->recordCount());
    t->setFiltered(false);
    QCOMPARE(t->recordCount(), 5);
    QCOMPARE(t->hiddenRowCount(), 0);
}

void TestTableFilter::badFilterTextIsAnError_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("no operator") << "fertig 'J'";
    QTest::newRow("open quote") << "fertig = 'J";
    QTest::newRow("open paren") << "(nr = 1";
    QTest::newRow("dangling and") << "nr = 1 AND";
    QTest::newRow("stray character") << "nr = 1 ; drop";
    QTest::newRow("text on number") << "nr = 'abc'";
    QTest::newRow("order with NULL") << "nr < NULL";
}

void TestTableFilter::badFilterTextIsAnError()
{
    QFETCH(QString, filter);
    auto t = fixture();
    t->setFilterText(QStringLiteral("nr = 2"));
    t->setFiltered(true);
    QVERIFY_THROWS_EXCEPTION(TableError, t->setFilterText(filter));
    QCOMPARE(t->filterText(), QStringLiteral("nr = 2")); // the old filter stays
    QCOMPARE(t->recordCount(), 1);
}

void TestTableFilter::predicateAndTextCombine()
{
    auto t = fixture();
    t->setFilterText(QStringLiteral("fertig <> 'J'"));
    t->setFilterPredicate([](Table &table) { return table.field(QStringLiteral("nr"))->asInteger() > 1; });
    t->setFiltered(true);
    QCOMPARE(visibleNrs(*t), QStringLiteral("2,4,5"));
    QCOMPARE(t->hiddenRowCount(), 2);
}

void TestTableFilter::editedRowLeavesTheFilter()
{
    auto t = fixture();
    t->setFilterText(QStringLiteral("fertig <> 'J'"));
    t->setFiltered(true);
    QVERIFY(t->locate(QStringLiteral("nr"), 2));
    t->edit();
    t->field(QStringLiteral("fertig"))->setValue("J");
    t->post();
    QCOMPARE(visibleNrs(*t), QStringLiteral("1,4,5"));
    QCOMPARE(t->hiddenRowCount(), 2);
}

void TestTableFilter::sortIsStableWithNullFirst_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("order");
    QTest::newRow("fertig: NULL, empty, then j before J") << "fertig" << 0 << "1,2,5,3,4";
    QTest::newRow("fertig case-insensitive: J and j tie")
        << "fertig" << int(SortOption::CaseInsensitive) << "1,2,3,5,4";
    QTest::newRow("bez") << "bez" << 0 << "5,4,3,1,2";
    QTest::newRow("bez case-insensitive")
        << "bez" << int(SortOption::CaseInsensitive) << "5,4,3,1,2";
    QTest::newRow("menge NULL first") << "menge" << 0 << "2,5,4,1,3";
    QTest::newRow("two fields, stable") << "datum;fertig" << 0 << "3,4,1,5,2";
    QTest::newRow("descending") << "nr" << int(SortOption::Descending) << "5,4,3,2,1";
    QTest::newRow("none: physical order") << "" << 0 << "1,2,3,4,5";
}

void TestTableFilter::sortIsStableWithNullFirst()
{
    QFETCH(QString, fields);
    QFETCH(int, options);
    QFETCH(QString, order);
    auto t = fixture();
    t->setSortFields(fields, SortOptions(options));
    QCOMPARE(visibleNrs(*t), order);

    // The same through a named index.
    auto u = fixture();
    if (!fields.isEmpty()) {
        u->addIndex(QStringLiteral("idx"), fields, SortOptions(options));
        u->setIndexName(QStringLiteral("idx"));
        QCOMPARE(visibleNrs(*u), order);
    }
}

void TestTableFilter::textsSortInGermanOrder_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("order");
    // Rows: 1 Zucker, 2 Äpfel, 3 Apfel, 4 Ofen, 5 apfel, 6 Öl.
    QTest::newRow("umlauts beside their vowel") << 0 << "5,3,2,4,6,1";
    QTest::newRow("case-insensitive: Apfel and apfel tie") << int(SortOption::CaseInsensitive) << "3,5,2,4,6,1";
    QTest::newRow("descending") << int(SortOption::Descending) << "1,6,4,2,3,5";
}

void TestTableFilter::textsSortInGermanOrder()
{
    QFETCH(int, options);
    QFETCH(QString, order);
    Table t;
    t.addField(QStringLiteral("nr"), FieldType::Integer);
    t.addField(QStringLiteral("bez"), FieldType::String, 20);
    t.open();
    const QStringList texts{"Zucker", "Äpfel", "Apfel", "Ofen", "apfel", "Öl"};
    for (int i = 0; i < texts.size(); ++i) {
        t.append();
        t.field(QStringLiteral("nr"))->setValue(i + 1);
        t.field(QStringLiteral("bez"))->setValue(texts.at(i));
        t.post();
    }
    t.setSortFields(QStringLiteral("bez"), SortOptions(options));
    QCOMPARE(visibleNrs(t), order);

    // A posted row goes where a new sort would put it.
    QVERIFY(t.locate(QStringLiteral("nr"), 1));
    t.edit();
    t.field(QStringLiteral("bez"))->setValue(QStringLiteral("Ärger"));
    t.post();
    t.append();
    t.field(QStringLiteral("nr"))->setValue(7);
    t.field(QStringLiteral("bez"))->setValue(QStringLiteral("Obst"));
    t.post();
    const QString placed = visibleNrs(t);
    t.setSortFields(QString());
    t.setSortFields(QStringLiteral("bez"), SortOptions(options));
    QCOMPARE(placed, visibleNrs(t));
}

void TestTableFilter::locate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<LocateOptions>("options");
    QTest::addColumn<int>("found"); // nr, 0 = not found

    const LocateOptions none;
    QTest::newRow("exact") << "bez" << QVariant("Mutter") << none << 3;
    QTest::newRow("case differs") << "bez" << QVariant("mutter") << none << 0;
    QTest::newRow("case-insensitive")
        << "bez" << QVariant("mutter") << LocateOptions(LocateOption::CaseInsensitive) << 3;
    QTest::newRow("partial") << "bez" << QVariant("schr") << LocateOptions(LocateOption::PartialKey) << 2;
    QTest::newRow("partial ci")
        << "bez" << QVariant("schr")
        << LocateOptions(LocateOption::PartialKey | LocateOption::CaseInsensitive) << 1;
    QTest::newRow("NULL finds NULL") << "fertig" << QVariant() << none << 1;
    QTest::newRow("empty finds empty") << "fertig" << QVariant("") << none << 2;
    QTest::newRow("text for integer") << "nr" << QVariant("4") << none << 4;
    QTest::newRow("not a number") << "nr" << QVariant("x") << none << 0;
    QTest::newRow("float") << "menge" << QVariant(-1) << none << 5;
}

void TestTableFilter::locate()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(LocateOptions, options);
    QFETCH(int, found);
    auto t = fixture();
    t->last();
    int scrolls = 0;
    t->events().afterScroll = [&](Table &) { ++scrolls; };
    QCOMPARE(t->locate(field, value, options), found != 0);
    QCOMPARE(t->field(QStringLiteral("nr"))->asInteger(), found ? found : 5); // not found: stays
    QCOMPARE(scrolls, found ? 1 : 0);
}

void TestTableFilter::locateSeveralFields()
{
    auto t = fixture();
    QVERIFY(t->locate(QStringLiteral("datum;FERTIG"), QVariantList{QDate(2024, 5, 3), "j"}));
    QCOMPARE(t->field(QStringLiteral("nr"))->asInteger(), 5);
    QVERIFY(t->locate(QStringLiteral("datum;fertig"), QVariantList{QDate(2024, 5, 3), QVariant()}));
    QCOMPARE(t->field(QStringLiteral("nr"))->asInteger(), 1);
    QVERIFY_THROWS_EXCEPTION(TableError, t->locate(QStringLiteral("datum;fertig"), QVariantList{1}));
    QVERIFY_THROWS_EXCEPTION(TableError, t->locate(QStringLiteral("nope"), 1));

    // Locate searches the visible rows only.
    t->setFilterText(QStringLiteral("nr > 3"));
    t->setFiltered(true);
    QVERIFY(!t->locate(QStringLiteral("nr"), 1));
}

VAQ_TEST_MAIN(TestTableFilter)
#include "tst_tablefilter.moc"
