/*
 * Loads answer texts of the form vaqDaten/Result/dataset into a Table and checks the fields, rows,
 * cursor and state they leave, then checks the writer that turns a Table back into XML. The tests
 * build an answer with answer() or largeAnswer() and pass it to the helper as text, as a pugixml
 * document or through the asynchronous form. Where several ways to read exist, the same input goes
 * through each, and the results meet in ReadOutcome and compareValues(). Expected local times
 * depend on the process-wide time zone, which has to be set before the first test runs.
 */
#include "VaqTestMain.h"

#include "appserver/TvaqAppServerHelper.h"
#include "table/Table.h"
#include "types/EvaqFehler.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>

#include <ctime>
#include <functional>

using Helper = TvaqAppServerHelper;

namespace {

const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");

QString answer(const QString &dataset, const QString &status = "OK")
{
    // The dataset text goes in unescaped, so callers write complete markup and can also pass
    // elements that are not a dataset, or broken tables.
    return kDecl + "<vaqDaten><Cmd><CmdName>Test</CmdName></Cmd><Result status=\"" + status + "\">" + dataset
         + "</Result></vaqDaten>";
}

// Runs the asynchronous form and waits for its handler; returns the result and
// how often the handler ran.
struct AsyncOutcome
{
    bool result = false;
    // Counts instead of flagging, because a handler that ran twice is as wrong as one that never
    // ran; callers expect exactly 1.
    int calls = 0;
    // Starts true and is and-ed with each call, so a single call on another thread leaves it
    // false. With calls at 0 it stays true and says nothing.
    bool onMainThread = true;
};

AsyncOutcome loadAsync(const QString &text, Table *table, bool createFields)
{
    AsyncOutcome outcome;
    Helper::XMLToDataSetAsync(text, table, createFields, [&outcome](bool ok) {
        outcome.result = ok;
        ++outcome.calls;
        outcome.onMainThread = outcome.onMainThread && QThread::currentThread() == qApp->thread();
    });
    // qWaitFor keeps the event loop running, which a handler delivered to the main thread needs in
    // order to run. If 10 seconds pass without a call, calls is still 0 and the caller's
    // comparison with 1 fails.
    if (!QTest::qWaitFor([&] { return outcome.calls > 0; }, 10000))
        return outcome;
    QTest::qWait(20); // a second call would show up here
    return outcome;
}

// The three fields most tests share: F1 is the Integer Nr, F2 the WideString Name and F3 the Float
// Menge. Several tests rely on this order and on the string ending with the closing FieldDefs tag.
const QString kThreeFields = "<FieldDefs count=\"3\"><Field Nr=\"1\" Name=\"Nr\" type=\"Integer\" size=\"4\"/>"
                             "<Field Nr=\"2\" Name=\"Name\" type=\"WideString\" size=\"40\"/>"
                             "<Field Nr=\"3\" Name=\"Menge\" type=\"Float\"/></FieldDefs>";

void useTimeZone(const char *zone)
{
    // Changing the environment is not enough by itself: the C library keeps the zone it has
    // already read until tzset makes it read TZ again.
    qputenv("TZ", zone);
#ifdef Q_OS_WIN
    _tzset();
#else
    tzset();
#endif
}

// What a read left in the first row, or that it failed.
struct ReadOutcome
{
    bool failed = false;
    int rows = 0;
    QVariant a;
    QVariant b;
};

// Runs one way of reading and records its effect in a comparable form. Only an exception counts as
// failed; the returned bool is dropped, so a read that merely gives false shows up through its row
// count.
ReadOutcome readWith(const std::function<bool(Table &)> &read, Table &table)
{
    ReadOutcome outcome;
    try {
        read(table);
    } catch (const std::exception &) {
        outcome.failed = true;
    }
    // Taken after a failure too, so the outcome also tells how many rows a failing read left
    // behind.
    outcome.rows = table.recordCount();
    // Only the first row is sampled, and the table needs at least two fields by then. A table
    // without rows leaves both values invalid.
    if (outcome.rows > 0) {
        outcome.a = table.valueAt(0, 0);
        outcome.b = table.valueAt(0, 1);
    }
    return outcome;
}

// A QCOMPARE that fails here returns from this function only: the test is marked as failed, but
// the calling loop goes on with the next value.
void compareValues(const QVariant &x, const QVariant &y)
{
    QCOMPARE(x.isValid(), y.isValid());
    QCOMPARE(x.typeId(), y.typeId());
    QCOMPARE(x, y);
    // The byte comparison also tells -0.0 from 0.0, which compare equal as numbers; the case with
    // the text -0 depends on that.
    if (x.typeId() == QMetaType::Double) { // bit for bit: QCOMPARE on doubles is fuzzy
        const double dx = x.toDouble();
        const double dy = y.toDouble();
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&dx), sizeof dx),
                 QByteArray(reinterpret_cast<const char *>(&dy), sizeof dy));
    }
    // QDateTime equality looks at the instant, so a UTC value and a local value of the same moment
    // would pass. Comparing the time spec keeps them apart.
    if (x.typeId() == QMetaType::QDateTime) {
        QCOMPARE(x.toDateTime().timeSpec(), y.toDateTime().timeSpec());
        QCOMPARE(x.toDateTime().toMSecsSinceEpoch(), y.toDateTime().toMSecsSinceEpoch());
    }
}

// An answer of many rows (several read batches): a running number, distinct and
// repeated texts and date-times near both offset changes; failingRow (from 1)
// holds a Boolean no reader takes.
// gapEvery: a node that is no row before every so many rows (0: none).
QString largeAnswer(int rowCount, int failingRow, int gapEvery = 0)
{
    const QString defs = "<FieldDefs><Field Name=\"Nr\" type=\"Integer\"/><Field Name=\"Beleg\" type=\"String\"/>"
                         "<Field Name=\"Halle\" type=\"String\"/><Field Name=\"Am\" type=\"DateTime\"/>"
                         "<Field Name=\"Um\" type=\"DateTime\"/><Field Name=\"Zeit\" type=\"Time\"/>"
                         "<Field Name=\"Ok\" type=\"Boolean\"/></FieldDefs>";
    // The rows start five hours before Berlin's spring change at 01:00 UTC on 31 March. With a
    // step of 1023.5 seconds, row 17 falls at 00:49:59.500 UTC and row 18 at 01:07:03, so the
    // change lies between them.
    const QDateTime start(QDate(2024, 3, 30), QTime(20, 0), Qt::UTC); // spring change within the rows
    // Near the autumn change, outside the hour whose wall-clock times name two instants.
    const char *autumn[] = {"2024-10-26T23:30:00Z", "2024-10-27T02:30:00Z", "2024-10-27T03:30:00+01:00"};
    QString rows;
    for (int r = 1; r <= rowCount; ++r) {
        // The half second in the step gives every odd row a fraction of .500, so milliseconds have
        // to survive the read as well. Row 1 is 20:17:03.500 UTC.
        const QString distinct = start.addMSecs(qint64(r) * 1023500).toString(Qt::ISODateWithMs);
        // The extra node makes the position among the children of data differ from the row number.
        // With gapEvery 999 and 5000 rows there are five such nodes, the first of them before row
        // 999.
        if (gapEvery && r % gapEvery == 0)
            rows += QStringLiteral("<Kommentar>kein Satz</Kommentar>");
        // F4 and F6 get the same text, once for a DateTime and once for a Time field. Row 7
        // becomes Nr 7, Beleg B-7 and Halle 1, with the autumn entry at index 1. The three texts
        // go into one arg call, which fills their places in a single pass.
        rows += QString("<row><F1>%1</F1><F2>B-%1</F2><F3>Halle %2</F3><F4>%3</F4><F5>%4</F5><F6>%3</F6>"
                        "<F7>%5</F7></row>")
                    .arg(r)
                    .arg(r % 3)
                    .arg(distinct, QString::fromLatin1(autumn[r % 3]),
                         r == failingRow ? QStringLiteral("ja") : QStringLiteral("True"));
    }
    return answer("<dataset>" + defs + "<data>" + rows + "</data></dataset>");
}

} // namespace

// Each private slot is a test that Qt Test calls by itself. A slot whose name ends in _data fills
// the rows for the slot of the same name, which then runs once per row.
class TestAppServerTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the other slots. Berlin is UTC+1 in winter and UTC+2 in
    // summer, and the changes of 31 March and 27 October 2024 used further down exist only in a
    // zone with these rules.
    void initTestCase() { useTimeZone("Europe/Berlin"); }

    // A literal answer as the server writes it: structure, NULL as a missing
    // element, an empty element as empty text.
    void literalAnswerCreatesFields()
    {
        // The closing tag is cut off kThreeFields so that four more Field elements can follow
        // inside the same FieldDefs, seven in all.
        const QString text = answer(
            "<dataset>" + kThreeFields.left(kThreeFields.size() - int(strlen("</FieldDefs>")))
            + "<Field Nr=\"4\" Name=\"Am\" type=\"DateTime\"/><Field Nr=\"5\" Name=\"Kz\" type=\"String\" size=\"1\"/>"
              "<Field Nr=\"6\" Name=\"Ok\" type=\"Boolean\"/><Field Nr=\"7\" Name=\"Tag\" type=\"Date\"/></FieldDefs>"
              "<data count=\"2\">"
              "<row nr=\"1\"><F1>5</F1><F2>Schraube &amp; Mutter</F2><F3>2.5</F3>"
              "<F4>2024-03-05T12:00:00Z</F4><F5/><F6>true</F6><F7>2024-02-29</F7></row>"
              "<row nr=\"2\"><F1>6</F1><F3>-1E3</F3><F6>0</F6></row>"
              "</data></dataset>");
        Table table;
        QVERIFY(Helper::XMLToDataSet(text, &table, true));
        QVERIFY(table.isActive());
        QCOMPARE(table.fieldCount(), 7);
        QCOMPARE(table.fieldAt(0)->dataType(), FieldType::Integer);
        // The answer gives this Integer a size of 4, but the created field reports 0. The round
        // trip test expects the same: a size is kept for String and WideString only.
        QCOMPARE(table.fieldAt(0)->size(), 0);
        QCOMPARE(table.fieldAt(1)->dataType(), FieldType::WideString);
        QCOMPARE(table.fieldAt(1)->size(), 40);
        QCOMPARE(table.fieldAt(4)->size(), 1);
        QVERIFY(!table.fieldAt(2)->isRequired());
        QCOMPARE(table.recordCount(), 2);

        table.first();
        // Asks for nr although the field is called Nr, so looking up a field by name must ignore
        // case.
        QCOMPARE(table.field("nr")->asInteger(), 5);
        QCOMPARE(table.field("Name")->asString(), QStringLiteral("Schraube & Mutter"));
        QCOMPARE(table.field("Menge")->asFloat(), 2.5);
        // The Z marks UTC, while the table holds local time: 12:00 UTC on 5 March is 13:00 in
        // Berlin.
        QCOMPARE(table.field("Am")->asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::UTC).toLocalTime());
        // F5 is present but empty in the first row, so Kz is an empty text and not NULL. In the
        // second row F5 is missing, and there the same field must be NULL.
        QVERIFY(!table.field("Kz")->isNull());
        QCOMPARE(table.field("Kz")->asString(), QString());
        QCOMPARE(table.field("Ok")->asBoolean(), true);
        QCOMPARE(table.field("Tag")->asDate(), QDate(2024, 2, 29));
        table.next();
        QVERIFY(table.field("Name")->isNull());
        QCOMPARE(table.field("Menge")->asFloat(), -1000.0);
        QVERIFY(table.field("Kz")->isNull());
        QCOMPARE(table.field("Ok")->asBoolean(), false);
    }

    void noRowsGiveOpenEmptyTable()
    {
        Table table;
        // An answer without rows is still a success: the call returns true, and the structure is
        // created from FieldDefs alone.
        QVERIFY(Helper::XMLToDataSet(answer("<dataset>" + kThreeFields + "<data count=\"0\"/></dataset>"), &table,
                                     true));
        QVERIFY(table.isActive());
        QCOMPARE(table.fieldCount(), 3);
        QCOMPARE(table.recordCount(), 0);
    }

    // Tables that share the target's storage take the answer's structure; an open one stays open.
    void sharingTablesTakeTheNewStructure()
    {
        Table target;
        target.addField("alt", FieldType::Integer);
        target.open();
        Table opened;
        Table closed;
        opened.attachTo(&target);
        closed.attachTo(&target);
        opened.open();
        // The target has to be closed here, because an open target keeps its own fields. The table
        // named opened stays active meanwhile and must switch from the field alt to the three new
        // ones without being reopened.
        target.close();
        QVERIFY(Helper::XMLToDataSet(
            answer("<dataset>" + kThreeFields + "<data><row><F1>7</F1><F2>x</F2></row></data></dataset>"), &target,
            true));
        QVERIFY(opened.isActive());
        QCOMPARE(opened.fieldNames(), (QStringList{"Nr", "Name", "Menge"}));
        QCOMPARE(opened.recordCount(), 1);
        QCOMPARE(opened.field("Name")->asString(), QStringLiteral("x"));
        closed.open();
        QCOMPARE(closed.fieldNames(), target.fieldNames());
        QCOMPARE(closed.recordCount(), 1);
        // The target itself counts as one user of the storage, next to the two attached tables.
        QCOMPARE(target.storage()->attachCount(), 3);
    }

    // An open target keeps its fields and loses its rows; values follow the
    // target's field types; columns it lacks only take a position.
    void openTargetKeepsItsFields()
    {
        Table table;
        // The fields stand in the opposite order to the answer and Name is missing, so values can
        // only land correctly if they are assigned by field name and not by the target's position.
        table.addField("Menge", FieldType::Integer);
        table.addField("Nr", FieldType::String, 10);
        table.open();
        table.append();
        table.field("Nr")->setAsString("alt");
        table.post();

        // The third argument is true here as well, yet no field may be added, because the table is
        // open. The Kommentar node between the rows must not count as a row.
        QVERIFY(Helper::XMLToDataSet(
            answer("<dataset>" + kThreeFields
                   + "<data><row><F1>7</F1><F2>weg</F2><F3>3</F3></row><Kommentar/><row><F3>x</F3></row></data>"
                     "</dataset>"),
            &table, true));
        QCOMPARE(table.fieldCount(), 2);
        QCOMPARE(table.fieldAt(0)->fieldName(), QStringLiteral("Menge"));
        QCOMPARE(table.recordCount(), 2);
        table.first();
        // The answer declares Nr as Integer, but the target's field is a String, so the value is
        // stored as the text 7.
        QCOMPARE(table.field("Nr")->asString(), QStringLiteral("7"));
        QCOMPARE(table.field("Menge")->asInteger(), 3);
        table.next();
        QVERIFY(table.field("Nr")->isNull());
        QCOMPARE(table.field("Menge")->asInteger(), 0); // no integer text gives 0
    }

    // A Field without a name keeps its place: later values stay in their columns.
    void unnamedFieldDoesNotShiftColumns()
    {
        Table table;
        // The number in F1, F2, F3 refers to the position in FieldDefs. The second field has no
        // name and gets no column, so b is dropped, while c must still reach C and not slip into a
        // neighbouring place.
        QVERIFY(Helper::XMLToDataSet(
            answer("<dataset><FieldDefs><Field Nr=\"1\" Name=\"A\" type=\"String\"/><Field Nr=\"2\" type=\"String\"/>"
                   "<Field Nr=\"3\" Name=\"C\" type=\"String\"/></FieldDefs>"
                   "<data><row><F1>a</F1><F2>b</F2><F3>c</F3></row></data></dataset>"),
            &table, true));
        QCOMPARE(table.fieldCount(), 2);
        table.first();
        QCOMPARE(table.field("A")->asString(), QStringLiteral("a"));
        QCOMPARE(table.field("C")->asString(), QStringLiteral("c"));
    }

    // Answers that give false without raising, in both forms; the table is untouched.
    void notAnAnswerTable_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        // Carries a complete, readable dataset, so the ERROR status is the only thing that can
        // make the load give false.
        QTest::newRow("error status") << answer("<errorCode>X1</errorCode><dataset>" + kThreeFields + "<data/></dataset>",
                                                "ERROR");
        QTest::newRow("no Result") << kDecl + "<vaqDaten><dataset/></vaqDaten>";
        QTest::newRow("no dataset") << answer("<Info>x</Info>");
        QTest::newRow("not well-formed") << kDecl + "<vaqDaten><Result status=\"OK\">";
        QTest::newRow("wrong root") << kDecl + "<Daten><Result status=\"OK\"/></Daten>";
    }
    void notAnAnswerTable()
    {
        QFETCH(QString, text);
        Table table;
        table.addField("Nr", FieldType::Integer);
        table.open();
        table.append();
        table.field("Nr")->setAsInteger(1);
        table.post();

        // Both forms run on the same table, one after the other, so the single row posted above
        // has to survive two rejected loads.
        QVERIFY(!Helper::XMLToDataSet(text, &table, true));
        const AsyncOutcome outcome = loadAsync(text, &table, true);
        QCOMPARE(outcome.calls, 1);
        QVERIFY(!outcome.result);
        QCOMPARE(table.recordCount(), 1);
        QCOMPARE(table.fieldCount(), 1);
    }

    // Malformed tables: the text form raises, the asynchronous form reports false once.
    void malformedTable_data()
    {
        QTest::addColumn<QString>("dataset");
        const QString eight = "<FieldDefs>" + QString("<Field Name=\"A\" type=\"String\"/>").repeated(1)
                            + "<Field Name=\"B\" type=\"String\"/><Field Name=\"C\" type=\"String\"/>"
                              "<Field Name=\"D\" type=\"String\"/><Field Name=\"E\" type=\"String\"/>"
                              "<Field Name=\"F\" type=\"String\"/><Field Name=\"G\" type=\"String\"/>"
                              "<Field Name=\"H\" type=\"String\"/></FieldDefs>";
        // With eight fields F8 is the last valid element, so F9 lies just one past the end.
        QTest::newRow("F9 with eight fields") << eight + "<data><row><F9>x</F9></row></data>";
        QTest::newRow("no number") << eight + "<data><row><Fx>x</Fx></row></data>";
        QTest::newRow("unknown type") << "<FieldDefs><Field Name=\"A\" type=\"Variant\"/></FieldDefs><data/>";
        QTest::newRow("missing FieldDefs") << "<data/>";
        QTest::newRow("missing data") << eight;
        QTest::newRow("bad Boolean") << "<FieldDefs><Field Name=\"A\" type=\"Boolean\"/></FieldDefs>"
                                        "<data><row><F1>ja</F1></row></data>";
        QTest::newRow("bad date-time") << "<FieldDefs><Field Name=\"A\" type=\"DateTime\"/></FieldDefs>"
                                          "<data><row><F1>gestern</F1></row></data>";
        QTest::newRow("bad Base64") << "<FieldDefs><Field Name=\"A\" type=\"Blob\"/></FieldDefs>"
                                       "<data><row><F1>**</F1></row></data>";
    }
    void malformedTable()
    {
        QFETCH(QString, dataset);
        const QString text = answer("<dataset>" + dataset + "</dataset>");
        Table table;
        try {
            Helper::XMLToDataSet(text, &table, true);
            QFAIL("no exception");
        } catch (const EvaqAppServerFehler &e) {
            // The message is the same for each kind of malformed table, so it does not tell a
            // caller which part was wrong.
            QCOMPARE(e.message(), QStringLiteral("Fehler bei XmlToDataSet"));
        }
        // A fresh table keeps the asynchronous check free of whatever the raising call above did
        // to the first one.
        Table other;
        const AsyncOutcome outcome = loadAsync(text, &other, true);
        QCOMPARE(outcome.calls, 1);
        QVERIFY(!outcome.result);
        QVERIFY(outcome.onMainThread);
    }

    // A plain target is filled in one step, a target with handlers row by row, and
    // a document loaded by the caller has text children instead of element values:
    // every way gives the same stored values and fails on the same texts.
    void allReadsAgree_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("element");
        // One value for field A: its type, its size and the raw markup placed in the row. No
        // expected result is stored, because the test only demands that the ways of reading agree,
        // on the value or on the failure.
        struct Case
        {
            const char *type;
            int size;
            const char *element;
        };
        // Many values sit on an edge. 2147483648 is one above the 32-bit range, and
        // 9007199254740993 is 2^53 + 1, which a detour through double would change. In Berlin
        // 02:30 on 31 March 2024 does not exist. The year 0001 and 9999 entries leave their year
        // once converted to UTC. A size of 2 would cut the emoji text between the two halves of a
        // surrogate pair. A case that starts with F2 gives the row two F2 elements, since the test
        // appends its own.
        const Case cases[] = {
            {"Integer", 0, "<F1>42</F1>"}, {"Integer", 0, "<F1>-7</F1>"}, {"Integer", 0, "<F1>+5</F1>"},
            {"Integer", 0, "<F1> 12</F1>"}, {"Integer", 0, "<F1>0x1F</F1>"}, {"Integer", 0, "<F1>$ff</F1>"},
            {"Integer", 0, "<F1>2147483648</F1>"}, {"Integer", 0, "<F1>-2147483648</F1>"},
            {"Integer", 0, "<F1>99999999999999999999</F1>"}, {"Integer", 0, "<F1>12x</F1>"}, {"Integer", 0, "<F1/>"},
            {"Integer", 0, "<F1>1</F1><F1>2</F1>"}, {"Integer", 0, "<F2>z</F2><F1>42</F1>"},
            {"Smallint", 0, "<F1>40000</F1>"},
            {"Smallint", 0, "<F1>-32768</F1>"}, {"Largeint", 0, "<F1>9007199254740993</F1>"},
            {"Largeint", 0, "<F1>-5</F1>"}, {"Largeint", 0, "<F1>+5</F1>"}, {"Largeint", 0, "<F1> 7</F1>"},
            {"Largeint", 0, "<F1/>"}, {"Largeint", 0, "<F1>12x</F1>"}, {"Largeint", 0, "<F1>99999999999999999999</F1>"},
            {"Float", 0, "<F1>2.5</F1>"}, {"Float", 0, "<F1>-1E3</F1>"}, {"Float", 0, "<F1>1e999</F1>"},
            {"Float", 0, "<F1>.5</F1>"}, {"Float", 0, "<F1>5.</F1>"}, {"Float", 0, "<F1>1,5</F1>"},
            {"Float", 0, "<F1> 2.5 </F1>"}, {"Float", 0, "<F1>+1.5</F1>"}, {"Float", 0, "<F1>-0</F1>"},
            {"Float", 0, "<F1>0.1</F1>"}, {"Float", 0, "<F1>0.3</F1>"}, {"Float", 0, "<F1>3.14159265358979</F1>"},
            {"Float", 0, "<F1>123456789012345</F1>"}, {"Float", 0, "<F1>1234567890123456789</F1>"},
            {"Float", 0, "<F1>0.000000000000001</F1>"}, {"Float", 0, "<F1>-.5e-3</F1>"},
            {"Float", 0, "<F1/>"}, {"Currency", 0, "<F1>1234.5678</F1>"}, {"Boolean", 0, "<F1>True</F1>"},
            {"Boolean", 0, "<F1>false</F1>"}, {"Boolean", 0, "<F1>TRUE</F1>"}, {"Boolean", 0, "<F1>0</F1>"},
            {"Boolean", 0, "<F1>2.5</F1>"}, {"Boolean", 0, "<F1>ja</F1>"}, {"Boolean", 0, "<F1/>"},
            {"Date", 0, "<F1>2024-02-29</F1>"}, {"Date", 0, "<F1>2024-02-30</F1>"}, {"Date", 0, "<F1>0000-00-00</F1>"},
            {"Date", 0, "<F1>2024/03/05</F1>"}, {"Date", 0, "<F1>2024-03-05T10:00</F1>"},
            {"Date", 0, "<F1> 2024-03-05</F1>"}, {"Date", 0, "<F1>24-3-5</F1>"}, {"Date", 0, "<F1/>"},
            {"DateTime", 0, "<F1>2024-03-05T12:00:00Z</F1>"}, {"DateTime", 0, "<F1>2024-03-05T14:07:09.120+01:00</F1>"},
            {"DateTime", 0, "<F1>2024-07-01T08:00:00-04:30</F1>"}, {"DateTime", 0, "<F1>2024-03-31T00:59:59.999Z</F1>"},
            {"DateTime", 0, "<F1>2024-03-31T01:00:00Z</F1>"}, {"DateTime", 0, "<F1>2024-10-27T00:30:00Z</F1>"},
            {"DateTime", 0, "<F1>2024-10-27T01:30:00Z</F1>"}, {"DateTime", 0, "<F1>2024-03-05T14:00:00</F1>"},
            {"DateTime", 0, "<F1>2024-03-31T02:30:00</F1>"}, {"DateTime", 0, "<F1>2024-03-05</F1>"},
            {"DateTime", 0, "<F1>2024-03-05T24:00:00Z</F1>"}, {"DateTime", 0, "<F1>1960-06-01T12:00:00+01:00</F1>"},
            {"DateTime", 0, "<F1>2040-07-01T12:00:00Z</F1>"}, {"DateTime", 0, "<F1>0001-01-01T00:30:00+01:00</F1>"},
            {"DateTime", 0, "<F1>9999-12-31T23:30:00-01:00</F1>"}, {"DateTime", 0, "<F1>2024-03-05T12:00:00.1234567Z</F1>"},
            {"DateTime", 0, "<F1> 2024-03-05T12:00:00Z </F1>"}, {"DateTime", 0, "<F1>gestern</F1>"},
            {"DateTime", 0, "<F1>2024-13-01T00:00:00Z</F1>"}, {"DateTime", 0, "<F1/>"},
            {"TimeStamp", 0, "<F1>2023-12-31T23:00:00+01:00</F1>"}, {"Time", 0, "<F1>2024-03-05T13:07:09.120Z</F1>"},
            {"Time", 0, "<F1>1899-12-30T10:00:00+01:00</F1>"}, {"String", 5, "<F1>abcdefghijkl</F1>"},
            {"String", 3, "<F1>Größe</F1>"}, {"String", 2, "<F1>x😀y</F1>"}, {"String", 0, "<F1>  </F1>"},
            {"String", 0, "<F1>a &amp; b</F1>"}, {"String", 0, "<F1><![CDATA[x<y]]></F1>"},
            {"String", 0, "<F1>a<![CDATA[b]]>c</F1>"}, {"String", 0, "<F1>a<i/>c</F1>"}, {"String", 0, "<F1/>"},
            {"WideString", 40, "<F1>Größe € 5</F1>"}, {"Memo", 3, "<F1>Zeile 1&#13;&#10;Zeile 2</F1>"},
            {"Blob", 0, "<F1>AAEC</F1>"}, {"Blob", 0, "<F1/>"}, {"Blob", 0, "<F1>AAEC</F1><F1/>"},
            {"Blob", 0, "<F1>**</F1>"},
        };
        for (const Case &c : cases)
            QTest::addRow("%s %s", c.type, c.element) << QString(c.type) << c.size << QString::fromUtf8(c.element);
    }
    void allReadsAgree()
    {
        QFETCH(QString, type);
        QFETCH(int, size);
        QFETCH(QString, element);
        const QString text = answer("<dataset><FieldDefs><Field Name=\"A\" type=\"" + type + "\" size=\""
                                    + QString::number(size) + "\"/><Field Name=\"B\" type=\"String\"/></FieldDefs>"
                                    + "<data><row>" + element + "<F2>b</F2></row><row><F2>c</F2></row></data></dataset>");

        // Closed and without handlers, so the load creates the fields and can take the fast way;
        // the other two outcomes are measured against this one.
        Table quick;
        const ReadOutcome inOneStep = readWith([&](Table &t) { return Helper::XMLToDataSet(text, &t, true); }, quick);

        Table withHandler;
        // An open target keeps its fields, so they are built here with the type and size the
        // answer declares. Otherwise the stored values could differ for that reason alone.
        withHandler.addField("A", TableTypes::fieldTypeFromName(type), size);
        withHandler.addField("B", FieldType::String);
        withHandler.open();
        int posts = 0;
        withHandler.events().afterPost = [&posts](Table &) { ++posts; };
        const ReadOutcome rowByRow =
            readWith([&](Table &t) { return Helper::XMLToDataSet(text, &t, true); }, withHandler);
        // Shows that the handler really ran once for each stored row, so this outcome does come
        // from the row-by-row way.
        QCOMPARE(posts, rowByRow.rows);

        pugi::xml_document doc;
        const QByteArray utf8 = text.toUtf8();
        // parse_ws_pcdata_single keeps text made only of blanks when it is the sole child of its
        // element; without it the case with two spaces would arrive as an empty element. The flags
        // do not embed text in elements, so each text becomes a child node.
        QVERIFY(doc.load_buffer(utf8.constData(), std::size_t(utf8.size()),
                                pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single));
        Table fromDocument;
        const ReadOutcome callerDocument =
            readWith([&](Table &t) { return Helper::XMLToDataSet(&doc, &t, true, false); }, fromDocument);

        for (const ReadOutcome *other : {&rowByRow, &callerDocument}) {
            QCOMPARE(other->failed, inOneStep.failed);
            // When the text fails, the ways only have to agree that it fails; values are compared
            // for successful reads.
            if (inOneStep.failed)
                continue;
            QCOMPARE(other->rows, inOneStep.rows);
            compareValues(other->a, inOneStep.a);
            compareValues(other->b, inOneStep.b);
        }
        if (!inOneStep.failed) {
            QCOMPARE(inOneStep.rows, 2);
            QCOMPARE(quick.recNo(), 2); // the cursor ends on the last row, as after row-by-row posts
            // ReadOutcome covers the first row only, so the second row, which has no F1, is
            // checked here directly.
            QCOMPARE(quick.valueAt(1, 1), QVariant(QStringLiteral("c")));
        }
    }

    // Conversions to local time follow the zone's rules on both sides of a change.
    void dateTimesAroundOffsetChanges()
    {
        QString rows;
        QList<QDateTime> moments;
        // Sixteen quarter hours run from 23:00 UTC on 26 October to 02:45 UTC on the 27th. The
        // clock goes back at 01:00 UTC, so the times from 02:00 to 02:45 occur twice: quarter 4
        // and quarter 8 both read 02:00.
        for (int quarter = 0; quarter < 16; ++quarter) {
            const QDateTime utc = QDateTime(QDate(2024, 10, 26), QTime(23, 0), Qt::UTC).addSecs(quarter * 900);
            moments.append(utc);
            rows += "<row><F1>" + utc.toString(Qt::ISODateWithMs) + "</F1></row>";
        }
        Table table;
        QVERIFY(Helper::XMLToDataSet(answer("<dataset><FieldDefs><Field Name=\"A\" type=\"DateTime\"/></FieldDefs><data>"
                                            + rows + "</data></dataset>"),
                                     &table, true));
        QCOMPARE(table.recordCount(), moments.size());
        for (int i = 0; i < moments.size(); ++i) {
            const QDateTime local = moments.at(i).toLocalTime();
            const QDateTime stored = table.valueAt(i, 0).toDateTime();
            // The date and the time of day are compared, not the instant, because the repeated
            // hour gives the same wall-clock time for two instants.
            QCOMPARE(stored.timeSpec(), Qt::LocalTime);
            QCOMPARE(stored.date(), local.date());
            QCOMPARE(stored.time(), local.time());
        }
    }

    // A failing row keeps the rows before it; the target stays usable.
    void failureKeepsEarlierRows()
    {
        Table table;
        const QString text = answer("<dataset><FieldDefs><Field Name=\"A\" type=\"Boolean\"/></FieldDefs><data>"
                                    "<row><F1>True</F1></row><row><F1>False</F1></row><row><F1>ja</F1></row>"
                                    "<row><F1>True</F1></row></data></dataset>");
        QVERIFY_THROWS_EXCEPTION(EvaqAppServerFehler, Helper::XMLToDataSet(text, &table, true));
        // The third row fails, so exactly the two before it remain; the valid fourth row must not
        // be stored.
        QCOMPARE(table.recordCount(), 2);
        QCOMPARE(table.state(), TableState::Browse);
        // The load has to switch the controls back on even when it leaves through an exception.
        QVERIFY(!table.controlsDisabled());
        // The text is cut before the failing row and closed again by hand. The table is open now,
        // so its old rows are replaced: the count is 2 again and not 4.
        QVERIFY(Helper::XMLToDataSet(text.left(text.indexOf("<row><F1>ja")) + "</data></dataset></Result></vaqDaten>",
                                     &table, true));
        QCOMPARE(table.recordCount(), 2);
    }

    // A large answer is read in batches on several threads: the rows arrive in
    // order with the values a row-by-row read gives, and a failing row keeps
    // exactly the rows before it, wherever it falls.
    void largeAnswerReadInBatches_data()
    {
        QTest::addColumn<int>("failingRow"); // 0: none
        QTest::addColumn<int>("gapEvery");
        QTest::newRow("no failure") << 0 << 0;
        QTest::newRow("first batch") << 7 << 0;
        // Row numbers start at 1, so 4097 is the row straight after the first 4096, where an
        // off-by-one at a batch border would show.
        QTest::newRow("first row of a later batch") << 4097 << 0;
        QTest::newRow("last row") << 5000 << 0;
        QTest::newRow("nodes between rows") << 0 << 999;
        // Four extra nodes stand before row 3000, so counting nodes instead of rows would keep the
        // wrong number of rows.
        QTest::newRow("nodes between rows, later failure") << 3000 << 700;
    }
    void largeAnswerReadInBatches()
    {
        QFETCH(int, failingRow);
        QFETCH(int, gapEvery);
        constexpr int kRowCount = 5000;
        const QString text = largeAnswer(kRowCount, failingRow, gapEvery);

        Table quick;
        bool failed = false;
        try {
            Helper::XMLToDataSet(text, &quick, true);
        } catch (const EvaqAppServerFehler &) {
            failed = true;
        }
        QCOMPARE(failed, failingRow != 0);
        QCOMPARE(quick.state(), TableState::Browse);
        // A failing row 7 leaves 6 rows, a failing row 5000 leaves 4999, and without a failure all
        // 5000 stay.
        const int kept = failingRow ? failingRow - 1 : kRowCount;
        QCOMPARE(quick.recordCount(), kept);

        // Takes over the names and types of the first table, because a target that is already open
        // is not given fields by the load.
        Table rowByRow;
        for (int i = 0; i < quick.fieldCount(); ++i)
            rowByRow.addField(quick.fieldAt(i)->fieldName(), quick.fieldAt(i)->dataType());
        rowByRow.open();
        // The handler does nothing; its presence alone makes the load go row by row.
        rowByRow.events().afterPost = [](Table &) {};
        try {
            // Fails on the same row as before when one is set. The exception is dropped, since
            // only the rows stored up to then matter for the comparison.
            Helper::XMLToDataSet(text, &rowByRow, true);
        } catch (const EvaqAppServerFehler &) {
        }
        // Guards the loop below, which reads this table at each index under kept.
        QVERIFY(rowByRow.recordCount() >= kept);
        for (int r = 0; r < kept; ++r) {
            // Nr equals the row number in the answer, so this line proves that batches finished by
            // different threads were joined in order.
            QCOMPARE(quick.valueAt(r, 0).toInt(), r + 1);
            for (int c = 1; c < quick.fieldCount(); ++c)
                compareValues(quick.valueAt(r, c), rowByRow.valueAt(r, c));
        }
    }

    // A large read on a pool thread while every other pool thread is busy ends.
    void largeReadFromBusyPool()
    {
        const QString text = largeAnswer(5000, 0);
        QThreadPool *pool = QThreadPool::globalInstance();
        QSemaphore blocked;
        // Leaves exactly one thread free, and the reading task takes it. Further tasks the read
        // gives to the pool cannot start before the semaphore is released, so the read must not
        // wait for them. In a pool of one thread there are no blockers.
        const int blockers = pool->maxThreadCount() - 1;
        for (int i = 0; i < blockers; ++i)
            pool->start([&blocked] { blocked.acquire(); });
        // Stays at -1 until the read is over; even an empty result would set it to 0 or more.
        std::atomic<int> rows{-1};
        pool->start([&text, &rows] {
            Table table;
            Helper::XMLToDataSet(text, &table, true);
            rows = table.recordCount();
        });
        const bool ended = QTest::qWaitFor([&rows] { return rows.load() >= 0; }, 30000);
        // The blockers must be released before waitForDone, which would otherwise never return.
        // Both come before the QVERIFY, because a failed check leaves the function while pool
        // tasks still refer to blocked, text and rows.
        blocked.release(blockers);
        pool->waitForDone();
        QVERIFY(ended);
        QCOMPARE(rows.load(), 5000);
    }

    // An answer longer than one piece of the UTF-8 copy (pieces are sized and encoded on
    // several threads): characters of two and three UTF-8 bytes on every piece boundary
    // arrive whole, and one character outside the BMP takes the copy in one go.
    void largeTextCopiedInPieces_data()
    {
        QTest::addColumn<bool>("outsideBmp");
        QTest::newRow("pieces") << false;
        QTest::newRow("a surrogate pair") << true;
    }
    void largeTextCopiedInPieces()
    {
        QFETCH(bool, outsideBmp);
        constexpr int kRows = 2600; // about 9 million UTF-16 units: three pieces
        // Rebuilds the text from the row number, so the check at the end can compute the expected
        // value instead of storing it. The repeated group of four characters takes 4 UTF-16 units
        // but 2 + 2 + 3 + 1 = 8 bytes in UTF-8, and r % 7 varies the row length.
        const auto memo = [outsideBmp](int r) {
            QString text = QStringLiteral("Zeile %1: ").arg(r) + QStringLiteral("äß€x").repeated(850 + r % 7);
            // Only row 1300 gets the extra character, which takes two UTF-16 units and four UTF-8
            // bytes. One such character in the middle must be enough to change how the whole text
            // is copied.
            if (outsideBmp && r == kRows / 2)
                text += QString::fromUtf8("\xF0\x9F\x93\xA6");
            return text;
        };
        QString rows;
        for (int r = 1; r <= kRows; ++r)
            rows += QStringLiteral("<row><F1>%1</F1><F2>%2</F2></row>").arg(r).arg(memo(r));
        const QString text = answer("<dataset><FieldDefs><Field Name=\"Nr\" type=\"Integer\"/>"
                                    "<Field Name=\"Text\" type=\"Memo\"/></FieldDefs><data>"
                                    + rows + "</data></dataset>");
        // Requires more than 8388608 units. If someone shortens the rows, the test fails here
        // instead of quietly no longer covering several pieces.
        QVERIFY(text.size() > 2 * (4 << 20));

        Table table;
        QVERIFY(Helper::XMLToDataSet(text, &table, true));
        QCOMPARE(table.recordCount(), kRows);
        for (int r = 0; r < kRows; ++r) {
            QCOMPARE(table.valueAt(r, 0).toInt(), r + 1);
            QCOMPARE(table.valueAt(r, 1).toString(), memo(r + 1));
        }
    }

    // Texts a reader forgives.
    void lenientValues()
    {
        Table table;
        // Each value is unusable for its type, and the load still succeeds: 12x is not a whole
        // number, 1,5 has a comma for the decimal point, and 30 February does not exist.
        QVERIFY(Helper::XMLToDataSet(
            answer("<dataset><FieldDefs><Field Name=\"I\" type=\"Smallint\"/><Field Name=\"F\" type=\"Currency\"/>"
                   "<Field Name=\"D\" type=\"Date\"/><Field Name=\"B\" type=\"Blob\"/></FieldDefs>"
                   "<data><row><F1>12x</F1><F2>1,5</F2><F3>2024-02-30</F3><F4/></row></data></dataset>"),
            &table, true));
        table.first();
        QCOMPARE(table.field("I")->asInteger(), 0);
        QCOMPARE(table.field("F")->asFloat(), 0.0);
        // An impossible date gives 30 December 1899, the day a count of 0 stands for in OLE dates,
        // and not NULL.
        QCOMPARE(table.field("D")->asDate(), QDate(1899, 12, 30));
        // An empty element means NULL for a Blob, whereas for a String it means an empty text.
        QVERIFY(table.field("B")->isNull());
    }

    // Every field type through the writer and back, NULL and empty text apart.
    void roundTripEveryType_data()
    {
        QTest::addColumn<bool>("writeNulls");
        QTest::newRow("nulls left out") << false;
        QTest::newRow("nulls written") << true;
    }
    void roundTripEveryType()
    {
        QFETCH(bool, writeNulls);
        struct Column
        {
            const char *name;
            FieldType type;
            int size;
            QVariant value;
        };
        // The length is given because the first byte is zero; without it the array would end there
        // and be empty. The last three characters are ones XML would have to escape.
        const QByteArray bytes("\x00\x01\xfe\xff<&>", 7);
        // The values test the limits of the text form: a backslash-free text with quotes and
        // markup characters, a line break, 2^53 + 1 for Largeint, the largest 32-bit number, and a
        // time with milliseconds. The float 0.1 + 0.2 is 0.30000000000000004 in memory and 0.3
        // after rounding to 15 digits.
        const std::vector<Column> columns = {
            {"S", FieldType::String, 20, QString("a<b & \"c\"")},
            {"W", FieldType::WideString, 30, QString::fromUtf8("Größe € 5")},
            {"M", FieldType::Memo, 0, QString("Zeile 1\r\nZeile 2")},
            {"Sm", FieldType::Smallint, 0, -12},
            {"I", FieldType::Integer, 0, 2147483647},
            {"L", FieldType::Largeint, 0, qlonglong(9007199254740993LL)},
            {"F", FieldType::Float, 0, 0.1 + 0.2}, // 15 significant digits travel
            {"C", FieldType::Currency, 0, 1234.5678},
            {"B", FieldType::BCD, 0, -0.125},
            {"FB", FieldType::FMTBcd, 0, 1e20},
            {"Bo", FieldType::Boolean, 0, true},
            {"D", FieldType::Date, 0, QDate(2024, 2, 29)},
            {"T", FieldType::Time, 0, QTime(23, 59, 58, 123)},
            {"DT", FieldType::DateTime, 0, QDateTime(QDate(2024, 7, 1), QTime(8, 15, 30, 250))},
            {"TS", FieldType::TimeStamp, 0, QDateTime(QDate(2023, 12, 31), QTime(23, 0))},
            {"Bl", FieldType::Blob, 0, bytes},
        };
        Table source;
        for (const Column &c : columns)
            source.addField(c.name, c.type, c.size);
        source.open();
        source.append();
        for (const Column &c : columns)
            source.field(c.name)->setValue(c.value);
        source.post();
        source.append(); // every value NULL but an empty text
        source.field("S")->setAsString("");
        source.post();

        auto doc = Helper::MakeNewXmlDocument();
        pugi::xml_node result = doc->document_element().append_child("Result");
        // The reader gives false for an answer whose status is not OK, so the attribute is needed
        // for the way back. The node refers into doc, which has to live until the target is
        // loaded.
        result.append_attribute("status") = "OK";
        Helper::DataSetToXmlNode(&source, result, writeNulls, true);
        QCOMPARE(result.child("dataset").child("data").attribute("count").as_int(), 2);

        Table target;
        QVERIFY(Helper::XMLToDataSet(doc.get(), &target, true, false));
        QCOMPARE(target.fieldCount(), int(columns.size()));
        QCOMPARE(target.recordCount(), 2);
        target.first();
        for (int i = 0; i < int(columns.size()); ++i) {
            const Column &c = columns[std::size_t(i)];
            TableField *f = target.fieldAt(i);
            QCOMPARE(f->fieldName(), QString(c.name));
            QCOMPARE(f->dataType(), c.type);
            QCOMPARE(f->size(), (c.type == FieldType::String || c.type == FieldType::WideString) ? c.size : 0);
            // The written text is 0.3, so this field is compared with that number and not with the
            // slightly larger value in the source.
            if (c.type == FieldType::Float)
                QCOMPARE(f->asFloat(), 0.3);
            else
                QCOMPARE(f->value(), source.valueAt(0, i));
        }
        target.next();
        QVERIFY(!target.field("S")->isNull());
        QCOMPARE(target.field("S")->asString(), QString());
        // With NULLs left out, a field has no element at all in the second row and must come back
        // as NULL. S is skipped because it holds the empty text.
        if (!writeNulls) {
            for (const Column &c : columns)
                if (qstrcmp(c.name, "S") != 0)
                    QVERIFY2(target.field(c.name)->isNull(), c.name);
        }
    }

    // Without the answer format only the rows are written.
    void writerWithoutFormatWritesDataOnly()
    {
        Table source;
        source.addField("A", FieldType::Integer);
        source.open();
        source.append();
        source.field("A")->setAsInteger(4);
        source.post();
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("x");
        Helper::DataSetToXmlNode(&source, root, false, false);
        // The data element hangs directly below the given node, with no dataset around it and so
        // no field structure.
        QVERIFY(!root.child("dataset"));
        QCOMPARE(QString(root.child("data").child("row").child("F1").text().get()), QStringLiteral("4"));
    }

    void asyncFillsOnMainThread()
    {
        Table table;
        int resets = 0;
        connect(&table, &Table::structureReset, this, [&] {
            ++resets;
            QCOMPARE(QThread::currentThread(), qApp->thread());
        });
        QString rows;
        for (int i = 1; i <= 50; ++i)
            rows += QString("<row><F1>%1</F1><F2>n%1</F2></row>").arg(i);
        const AsyncOutcome outcome = loadAsync(answer("<dataset>" + kThreeFields + "<data>" + rows + "</data></dataset>"),
                                               &table, true);
        QCOMPARE(outcome.calls, 1);
        QVERIFY(outcome.result);
        QVERIFY(outcome.onMainThread);
        QCOMPARE(table.recordCount(), 50);
        // The controls must be on again by the time the handler has reported.
        QVERIFY(!table.controlsDisabled());
    }

    // A table that is gone before the fill is reported as not filled.
    void asyncTargetDeletedMeanwhile()
    {
        // Created on the heap so that it can be destroyed while the load is still under way.
        auto *table = new Table;
        int calls = 0;
        // Starts true, so the final check passes only if the handler really delivered false.
        bool result = true;
        Helper::XMLToDataSetAsync(answer("<dataset>" + kThreeFields + "<data/></dataset>"), table, true,
                                  [&](bool ok) {
                                      ++calls;
                                      result = ok;
                                  });
        // Runs before control returns to the event loop. Filling happens on the main thread, so
        // the delete comes before the fill.
        delete table;
        // Keeps the event loop running until the handler has come; the handler writes to local
        // variables, so the test has to wait for it before it ends.
        QTRY_COMPARE(calls, 1);
        QVERIFY(!result);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it; without that include the meta-object is missing when linking.
VAQ_TEST_MAIN(TestAppServerTables)
#include "tst_appservertables.moc"
