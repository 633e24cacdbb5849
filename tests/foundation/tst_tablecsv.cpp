#include "VaqTestMain.h"

#include "foundation/table/Table.h"
#include "foundation/table/TableCsv.h"

#include <memory>

namespace {

// One field of every type.
std::unique_ptr<Table> allTypes()
{
    auto t = std::make_unique<Table>();
    t->addField(QStringLiteral("s"), FieldType::String, 100);
    t->addField(QStringLiteral("w"), FieldType::WideString, 100);
    t->addField(QStringLiteral("memo"), FieldType::Memo);
    t->addField(QStringLiteral("si"), FieldType::Smallint);
    t->addField(QStringLiteral("i"), FieldType::Integer);
    t->addField(QStringLiteral("li"), FieldType::Largeint);
    t->addField(QStringLiteral("f"), FieldType::Float);
    t->addField(QStringLiteral("cur"), FieldType::Currency);
    t->addField(QStringLiteral("bcd"), FieldType::BCD);
    t->addField(QStringLiteral("fmt"), FieldType::FMTBcd);
    t->addField(QStringLiteral("b"), FieldType::Boolean);
    t->addField(QStringLiteral("d"), FieldType::Date);
    t->addField(QStringLiteral("t"), FieldType::Time);
    t->addField(QStringLiteral("dt"), FieldType::DateTime);
    t->addField(QStringLiteral("ts"), FieldType::TimeStamp);
    t->addField(QStringLiteral("blob"), FieldType::Blob);
    t->open();
    return t;
}

void addRow(Table &t, const QVariantList &values)
{
    t.append();
    for (int i = 0; i < values.size(); ++i)
        t.fieldAt(i)->setValue(values.at(i));
    t.post();
}

QList<QVariantList> rowsOf(Table &t)
{
    QList<QVariantList> rows;
    for (int r = 0; r < t.recordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < t.fieldCount(); ++c)
            row << t.valueAt(r, c);
        rows << row;
    }
    return rows;
}

} // namespace

class TestTableCsv : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void roundTripEveryType();
    void awkwardTexts_data();
    void awkwardTexts();
    void wireTexts();
    void damagedTextLeavesTableUnchanged_data();
    void damagedTextLeavesTableUnchanged();
    void columnsByName();
};

void TestTableCsv::roundTripEveryType()
{
    auto t = allTypes();
    const QDateTime dt(QDate(2024, 3, 31), QTime(2, 30, 15, 250));
    addRow(*t, {"Schraube, M8", "Größe \"XL\"", "Zeile 1\r\nZeile 2\nZeile 3", -32768, 2147483647,
                qlonglong(9007199254740993LL), 0.1, 1234.5678, -0.000001, 1e20, true,
                QDate(2024, 2, 29), QTime(23, 59, 58, 7), dt, dt.addDays(1),
                QByteArray("\x00\x01\xff,\"\r\n", 7)});
    addRow(*t, {"", "", "", 0, 0, 0, 0.0, 0.0, 0.0, 0.0, false, QDate(1899, 12, 30), QTime(0, 0),
                QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
                QByteArray("")});
    t->append(); // every field NULL
    t->post();

    const QString csv = TableCsv::saveToString(*t);
    auto back = allTypes();
    TableCsv::loadFromString(*back, csv);
    QCOMPARE(back->recordCount(), 3);
    const QList<QVariantList> expected = rowsOf(*t);
    const QList<QVariantList> actual = rowsOf(*back);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < t->fieldCount(); ++c) {
            const QVariant e = expected[r][c];
            const QVariant a = actual[r][c];
            QVERIFY2(e.isValid() == a.isValid() && e == a,
                     qPrintable(QStringLiteral("row %1 field %2: '%3' vs '%4'")
                                    .arg(r)
                                    .arg(t->fieldAt(c)->fieldName(), e.toString(), a.toString())));
        }
    }
    // NULL and empty text stay apart.
    QVERIFY(!actual[1][0].isNull() && actual[1][0].toString().isEmpty());
    QVERIFY(!actual[2][0].isValid());
    QCOMPARE(TableCsv::saveToString(*back), csv);
}

void TestTableCsv::awkwardTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("quotes only") << "\"\"\"";
    QTest::newRow("comma and quote") << "a,\"b\",c";
    QTest::newRow("CR LF and lone CR") << "x\r\ny\rz\n";
    QTest::newRow("outer blanks") << "  padded  ";
    QTest::newRow("percent and semicolon") << "100% ; sicher";
    QTest::newRow("looks like NULL") << ",";
    QTest::newRow("unicode") << "Äpfel – 𝄞";
}

void TestTableCsv::awkwardTexts()
{
    QFETCH(QString, text);
    Table t;
    t.addField(QStringLiteral("Name"), FieldType::String, 100);
    t.addField(QStringLiteral("Data"), FieldType::Memo);
    t.open();
    addRow(t, {QStringLiteral("n"), text});
    addRow(t, {QStringLiteral("after"), QVariant()});
    Table back;
    back.addField(QStringLiteral("Name"), FieldType::String, 100);
    back.addField(QStringLiteral("Data"), FieldType::Memo);
    TableCsv::loadFromString(back, TableCsv::saveToString(t));
    QCOMPARE(back.recordCount(), 2);
    QCOMPARE(back.valueAt(0, 1).toString(), text);
    QVERIFY(!back.valueAt(1, 1).isValid());
}

void TestTableCsv::wireTexts()
{
    Table t;
    t.addField(QStringLiteral("f"), FieldType::Float);
    t.addField(QStringLiteral("b"), FieldType::Boolean);
    t.addField(QStringLiteral("d"), FieldType::Date);
    t.addField(QStringLiteral("s"), FieldType::String, 10);
    t.open();
    addRow(t, {1234567.5, true, QDate(2024, 5, 3), QString("")});
    QCOMPARE(TableCsv::saveToString(t),
             QStringLiteral("f,b,d,s\r\n1234567.5,True,2024-05-03,\"\"\r\n"));
}

void TestTableCsv::damagedTextLeavesTableUnchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("open quote") << "id,name\r\n1,\"abc\r\n";
    QTest::newRow("text after quote") << "id,name\r\n1,\"abc\"x\r\n";
    QTest::newRow("quote inside field") << "id,name\r\n1,ab\"c\r\n";
    QTest::newRow("too many fields") << "id,name\r\n1,a,b\r\n";
    QTest::newRow("too few fields") << "id,name\r\n1\r\n";
    QTest::newRow("not a number") << "id,name\r\nx,a\r\n";
    QTest::newRow("bad row after good ones") << "id,name\r\n7,a\r\n8,b\r\n9.5.1,c\r\n";
}

void TestTableCsv::damagedTextLeavesTableUnchanged()
{
    QFETCH(QString, text);
    Table t;
    t.addField(QStringLiteral("id"), FieldType::Integer);
    t.addField(QStringLiteral("name"), FieldType::String, 10);
    t.open();
    addRow(t, {1, "eins"});
    addRow(t, {2, "zwei"});
    t.setChangeLogEnabled(true);
    const QString before = TableCsv::saveToString(t);
    QVERIFY_THROWS_EXCEPTION(TableError, TableCsv::loadFromString(t, text));
    QCOMPARE(TableCsv::saveToString(t), before);
    QCOMPARE(t.changeCount(), 0);
}

void TestTableCsv::columnsByName()
{
    Table t;
    t.addField(QStringLiteral("id"), FieldType::Integer);
    t.addField(QStringLiteral("name"), FieldType::String, 10);
    t.open();
    TableCsv::loadFromString(t, QStringLiteral("NAME,extra,ID\r\nx,1,5\r\ny,,6"));
    QCOMPARE(t.recordCount(), 2);
    QCOMPARE(t.valueAt(0, 0).toInt(), 5);
    QCOMPARE(t.valueAt(1, 1).toString(), QStringLiteral("y"));
}

VAQ_TEST_MAIN(TestTableCsv)
#include "tst_tablecsv.moc"
