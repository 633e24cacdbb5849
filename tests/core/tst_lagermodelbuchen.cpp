/*
 * Drives booking out, booking in and transfers of the stock model against a test server and
 * compares the reported result, the requests sent and the rows in the server's database. One
 * server, application object and model serve the whole run. Before each test the changed tables,
 * faults and logs are reset, but the model's lists and event handlers stay as they were, so a test
 * first loads the list it books on. The calls are asynchronous: helpers run the event loop until a
 * handler fires and turn its arguments into short strings such as "Z:1/12/-1" that can be compared
 * and put in order.
 */
#include "VaqAusgangUnbekannt.h"
#include "VaqErgebnisSpy.h"
#include "VaqTestAppl.h"
#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "core/base/TarnUnknownOutcome.h"
#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnLagerModel.h"

#include "appserver/AppServerTransport.h"
#include "util/TDateTime.h"

#include <QScopeGuard>

namespace {

// Positions of the sample: picking 10022 (article 5001) and goods receipt 20013 (5001) of
// document 2001, 20011 (4711).
const QString PosKommissionieren = QStringLiteral("{A0000000-0000-4000-8000-000000010022}");
const QString KopfWareneingang = QStringLiteral("{6F1C2A10-5B7E-4C1D-9A01-000000002001}");
const QString PosWareneingangOel = QStringLiteral("{A0000000-0000-4000-8000-000000020013}");
const QString PosWareneingangSchrauben = QStringLiteral("{A0000000-0000-4000-8000-000000020011}");

// The tables the bookings change, restored before every test (referencing tables first).
const QStringList ChangedTables{"lagerbuchung", "lagerreservierung", "lagerbestand", "lagerzugang"};

// Keeps the order and any repeated name, so a comparison also pins the order of the parameters. A
// booking-in add, for example, carries "ArtNr=5001" twice, once from the position and once from
// the booking.
QString paramText(const QList<QPair<QString, QString>> &params)
{
    QStringList parts;
    for (const auto &[name, value] : params)
        parts << name + u'=' + value;
    return parts.join(u';');
}

// Names alone, in the order sent, so that the front part of a request can be compared with the
// field names of a list.
QStringList paramNames(const QList<QPair<QString, QString>> &params)
{
    QStringList names;
    for (const auto &param : params)
        names << param.first;
    return names;
}

// A reported total, "-" for none.
QString mengeText(std::optional<double> AMenge)
{
    // QString::number drops needless decimals, so 12.0 becomes "12" and 0.0 becomes "0". A
    // reported total of 0 thus stays distinct from "-".
    return AMenge ? QString::number(*AMenge) : QStringLiteral("-");
}

// Walks the whole table and leaves the cursor at its end. Call first() or locate() before reading
// single fields afterwards.
QStringList column(Table *table, const QString &name)
{
    QStringList values;
    for (table->first(); !table->eof(); table->next())
        values << table->fieldByName(name)->asString();
    return values;
}

// The values stand in the order of the struct's members. The load sends them as GuidKopf, GuidPos,
// Nakurz, ArtNr, Einheit and Offen, the last being the 120 given here.
TvaqLbsZugangParams zugang(const QString &posGuid, const QString &artNr)
{
    return {KopfWareneingang, posGuid, QStringLiteral("WUERTH"), artNr, QStringLiteral("STK"), 120};
}

// A booking in of oil onto a place.
TLagerBestandEingenschaftParam buchung(double menge, int lagerPlatzId)
{
    // Init comes before the assignments because it sets up the whole struct. What is not assigned
    // here keeps Init's value: zugangAddDelete sees such fields arrive as an empty SerienNr,
    // Groesse and Farbe and as Bestandsart=1.
    TLagerBestandEingenschaftParam add;
    add.Init();
    add.ArtikelNr = QStringLiteral("5001");
    add.Menge = menge;
    add.LagerPlatzId = lagerPlatzId;
    return add;
}

} // namespace

// Bookings and transfers of the stock model against the test application server; every
// change is checked in its database.
class TestLagerModelBuchen : public QObject
{
    Q_OBJECT

private:
    // Declared before m_appl, so it is destroyed after it: members go in reverse order, and the
    // application object works with this server and its ini file.
    vaqtest::TestServerFixture m_fixture;
    std::unique_ptr<vaqtest::TestAppl> m_appl;
    // Not owned through this pointer: CreateTarnLagerModel hands it out and FreeTarnLagerModel in
    // cleanupTestCase ends it.
    TvaqTarnLagerModel *m_model = nullptr;
    // What the events reported, in order, also recorded in the appl's sequence as "P:..."
    // (booking out: success/total/erledigt) and "U:..." (transfer: success).
    QStringList m_events;

    TestAppServer &server() { return m_fixture.server(); }

    QVariant sql(const QString &query, const QVariantList &values = {})
    {
        const auto rows = server().query(query, values);
        return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
    }

    // Two logs on purpose: m_events counts and compares events alone, while seq also holds the
    // messages ("E:", "I:", "W:") and the "start" and "end" entries, so the order between a
    // message and its event can be checked.
    void record(const QString &entry)
    {
        m_events << entry;
        m_appl->seq << entry;
    }

    // The total the load reports; -1 for none.
    double loadAbgang(const QString &artNr, int lzrIdNr, double offen = 24)
    {
        // Starts at -2 so that a handler that did not run (-2) differs from one that reported no
        // total (-1) and from a real total of 0.
        double total = -2;
        bool done = false;
        // The ordered quantity is fixed at 24; only the open quantity varies.
        m_model->LbsAbgangListLadeAsync(TvaqLbPosTyp::ptGfPosition, PosKommissionieren, artNr, lzrIdNr, 24, offen,
                                        [&](std::optional<double> AMenge) {
                                            total = AMenge.value_or(-1);
                                            done = true;
                                        });
        // QVERIFY leaves its function with a plain return, which a function with a result cannot
        // have, hence the lambda around it. A time-out marks the test as failed, but control goes
        // on here and -2 is returned.
        [&] { QVERIFY(QTest::qWaitFor([&] { return done; }, 10000)); }();
        return total;
    }

    // Waits for at least this many events since init cleared them, so it returns at once when they
    // are already there. Pass the running total, not the number of new ones: overlappingPosts
    // waits for 2 after seeing the first. False after 10 seconds.
    bool waitForEvents(int count) { return QTest::qWaitFor([&] { return m_events.size() >= count; }, 10000); }

    // Waits for one booking-in completion; "Z:success/total/place".
    QString runZugang(const std::function<void(TvaqTarnLagerModel::TLbsZugangFinishedHandler)> &start)
    {
        QString result;
        // The caller's lambda receives this handler and passes it to the load, add or delete. A
        // filled result doubles as the sign that the handler ran. For example (true, 12.0, -1)
        // becomes "Z:1/12/-1" and (false, none, 0) becomes "Z:0/-/0".
        start([&](bool ok, std::optional<double> total, int place) {
            result = QStringLiteral("Z:%1/%2/%3").arg(ok).arg(mengeText(total)).arg(place);
            // Logged in the common sequence as well, so that ausgangUnbekannt can check that the
            // message came before the handler was called.
            m_appl->seq << result;
        });
        [&] { QVERIFY(QTest::qWaitFor([&] { return !result.isEmpty(); }, 10000)); }();
        return result;
    }

    // Tells only whether the handler ran within 10 seconds; the total it gets is ignored. The
    // second argument can narrow the list: "5001" with row 12 gives that single stock row.
    bool loadUmbuchung(const QString &input, int lbsIdnr)
    {
        bool done = false;
        m_model->UmbuchungListLadeAsync(input, lbsIdnr, [&](double) { done = true; });
        return QTest::qWaitFor([&] { return done; }, 10000);
    }

    // The answer of the next requests of the command (all: times -1) comes after ms.
    void delay(const QString &command, int ms, int times = -1)
    {
        // Set it after the preparing load, otherwise that load is slowed down too. With times at
        // -1 the delay lasts until clearFaults in the next init.
        ServerFault fault;
        fault.command = command;
        fault.delayMs = ms;
        fault.times = times;
        server().addFault(fault);
    }

    // menge_buchen of the stock row, posted for the picking position (24 ordered, 20 open).
    void postAbgang(int lbsId, double menge)
    {
        // Locate, edit, set, post is the order needed: the edit works on the current row and opens
        // the transaction level that the post closes. It returns without waiting, so the caller
        // decides what happens while the answer is out.
        Table *list = m_model->memLbsAbgangList;
        // If the row is not listed, this leaves the helper alone and not the test; the test then
        // fails at its wait for the event.
        QVERIFY(list->locate("lbs_id", lbsId));
        m_model->LbsAbgangListEdit();
        list->fieldByName("menge_buchen")->setAsFloat(menge);
        m_model->LbsAbgangListPost(TvaqLbPosTyp::ptGfPosition, PosKommissionieren, 24, 20, false);
    }

    // Answers one request of the command with an error. With times at 1 the request after that
    // works normally again, which tests rely on when they recover with a second load.
    void failNext(const QString &command)
    {
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = command;
        fault.times = 1;
        server().addFault(fault);
    }

private slots:
    // The order counts: the server must run before its certificate and ini path are used, and
    // login and configuration come before the models that work with them.
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(server().errorString()));
        // Has to be set before the application object talks to the server, so that the transport
        // accepts the test server's own certificate.
        AppServerTransport::setCaFile(server().certificatePath());
        m_appl = std::make_unique<vaqtest::TestAppl>(m_fixture.iniPath());
        m_appl->logIn(11, QStringLiteral("01"), QStringLiteral("LAGER1"));
        QVERIFY(m_appl->loadConfig());
        // The handler stores the result itself, so the wait ends early only on success; a failed
        // initialisation shows up as a time-out after 10 seconds.
        bool loaded = false;
        // The data model is set up first because a transfer takes its target place from it.
        CreateTarnDatenModel(m_appl.get())->InitAsync([&](bool ok) { loaded = ok; });
        QVERIFY(QTest::qWaitFor([&] { return loaded; }, 10000));
        m_model = CreateTarnLagerModel(m_appl.get());
        m_model->SetOnLbsAbgangListPostFinished(
            [this](bool ok, TvaqLbPosTyp typ, const QString &guid, std::optional<double> total, bool erledigt) {
                // Fields are success, position type, position, total and the erledigt flag. A
                // stored post with total 17 and the flag set reads "P:1/1/{...}/17/1"; the
                // position and the flag show which post an event belongs to.
                record(QStringLiteral("P:%1/%2/%3/%4/%5")
                           .arg(ok)
                           .arg(int(typ))
                           .arg(guid)
                           .arg(mengeText(total))
                           .arg(erledigt));
            });
        m_model->SetOnUmbuchungListPostFinished([this](bool ok) { record(QStringLiteral("U:%1").arg(ok)); });
        // Copies are taken once, before a test has changed anything, and init restores from them.
        // A single arg() call fills both "%1" in the statement.
        for (const QString &name : ChangedTables)
            server().query(QStringLiteral("CREATE TABLE saved_%1 AS SELECT * FROM %1").arg(name));
    }

    // Runs before each test function and before each of its data rows, so rows do not build on one
    // another. Other tables, such as config, are not restored; a test that changes one must set it
    // back itself.
    void init()
    {
        // Deletes in the listed order, bookings and reservations before the stock and receipt rows
        // they refer to.
        for (const QString &name : ChangedTables)
            server().query(QStringLiteral("DELETE FROM %1").arg(name));
        // Fills in the opposite order, so that a referenced row exists before the row that points
        // to it.
        for (auto name = ChangedTables.crbegin(); name != ChangedTables.crend(); ++name)
            server().query(QStringLiteral("INSERT INTO %1 SELECT * FROM saved_%1").arg(*name));
        // Faults go as well as requests: a fault left over from one test would hit the loads of
        // the next, and the request counts have to start from zero.
        server().clearFaults();
        server().clearRequests();
        m_appl->seq.clear();
        m_events.clear();
    }

    // Applies to each test, passed or failed: no busy display left open and no transaction level
    // left on the two lists that are edited in place. editOfEmptyList and cancel lean on this
    // check for the level they must not leave behind.
    void cleanup()
    {
        QCOMPARE(m_appl->busy, 0);
        QCOMPARE(m_model->memLbsAbgangList->transactionLevel(), 0);
        QCOMPARE(m_model->memUmbuchungList->transactionLevel(), 0);
    }

    // Models are released before the application object they were created with, the stock model
    // first, as the reverse of their creation.
    void cleanupTestCase()
    {
        FreeTarnLagerModel();
        FreeTarnDatenModel();
        m_appl.reset();
    }

    // The booking-out load sends "LzrIdnr" only for a receipt and "LbsArt" by the picking
    // setting; the list comes sorted, on its first row, unchanged, with the position's total.
    void abgangLoad()
    {
        // Columns are position, stock row and quantity: 7 pieces reserved on row 12. They come
        // back as the total 7 and as menge_kom_a of that row alone.
        server().query("INSERT INTO lagerreservierung VALUES (?, 12, 7)", {PosKommissionieren});
        QCOMPARE(loadAbgang("5001", 0), 7.0);
        // Receipt 0 means none, so "LzrIdnr" does not appear, and with the setting off "LbsArt" is
        // 0.
        QCOMPARE(paramText(server().lastRequest("LbsAbgangListeGefall")->params.list),
                 "Mode=Get;Guid=" + PosKommissionieren
                     + ";PosTyp=1;ArtNr=5001;LbsArt=0;Bestellt=24;Offen=24;Bestandsgenau=True");
        Table *list = m_model->memLbsAbgangList;
        QCOMPARE(column(list, "lbs_id"), (QStringList{"12", "4", "5", "6"}));
        QCOMPARE(column(list, "menge_kom_a"), (QStringList{"7", "0", "0", "0"}));
        // column() has left the cursor at the end, so it is put back before the record number is
        // read.
        list->first();
        QCOMPARE(list->recNo(), 1);
        QCOMPARE(list->changeCount(), 0);
        // A load must leave the change-log handler attached, otherwise the next post would have
        // nobody to send its changes.
        QVERIFY(list->deltaHandler());

        server().query("UPDATE config SET ValueBool = 1 WHERE cfg_section = 'Kommissionieren' "
                       "AND cfg_key = 'NurFreiVerwendbareLBS'");
        // Changing the row on the server is not enough: the model goes by the configuration the
        // client has loaded.
        QVERIFY(m_appl->loadConfig());
        QCOMPARE(loadAbgang("5001", 5004), 7.0);
        // Set back by hand because config is not among ChangedTables, and before the remaining
        // comparisons, so that one of them failing does not leave the setting on for later tests.
        server().query("UPDATE config SET ValueBool = 0 WHERE cfg_section = 'Kommissionieren' "
                       "AND cfg_key = 'NurFreiVerwendbareLBS'");
        QVERIFY(m_appl->loadConfig());
        QCOMPARE(paramText(server().lastRequest("LbsAbgangListeGefall")->params.list),
                 "Mode=Get;Guid=" + PosKommissionieren
                     + ";PosTyp=1;ArtNr=5001;LbsArt=1;LzrIdnr=5004;Bestellt=24;Offen=24;Bestandsgenau=True");
        // Receipt 5004 has the stock rows 5 and 6. With LbsArt=1 row 6, which is of another kind,
        // falls out.
        QCOMPARE(column(list, "lbs_id"), QStringList{"5"});
    }

    // A scanned receipt for a picking position: booked at once only when it has exactly one
    // stock row that covers the quantity and the open quantity does too; the answer of the
    // post arrives after the outcome was reported.
    void checkAndPost_data()
    {
        // The outcome is "C:" with the status and a number. The number is the receipt for status 1
        // (booked) and 2 (not booked at once) and -1 for 0 (no stock) and 4 (load failed).
        QTest::addColumn<int>("lzr");
        QTest::addColumn<double>("stock");   // stock of the receipt's only row; < 0: as it is
        QTest::addColumn<double>("reserved"); // what the position reserved on it before
        QTest::addColumn<double>("menge");
        QTest::addColumn<double>("offen");
        QTest::addColumn<bool>("failedLoad");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<double>("stored"); // the position's reservation afterwards
        // The row holds 5 and would cover the 3 scanned, but only 2 are open, so nothing is
        // stored.
        QTest::newRow("one row, open quantity too small") << 5003 << 5.0 << 0.0 << 3.0 << 2.0 << false << "C:2/5003"
                                                          << 0.0;
        // 5 in stock less 2 reserved leaves 3 free, just enough for the 3 scanned, and 4 are open.
        // The new quantity is added to the old one: 2 + 3 = 5 stored.
        QTest::newRow("one row, booked onto what the order has") << 5003 << 5.0 << 2.0 << 3.0 << 4.0 << false
                                                                 << "C:1/5003" << 5.0;
        // Stock and open quantity would both do; a quantity of 0 is still not booked at once.
        QTest::newRow("quantity 0") << 5003 << 5.0 << 0.0 << 0.0 << 4.0 << false << "C:2/5003" << 0.0;
        // Here the open quantity of 10 would do, but 6 is more than the 5 in the row.
        QTest::newRow("more than the row holds") << 5003 << 5.0 << 0.0 << 6.0 << 10.0 << false << "C:2/5003" << 0.0;
        // Receipt 5004 lies on two rows, so the model cannot choose one, even for a single piece.
        QTest::newRow("several rows") << 5004 << -1.0 << 0.0 << 1.0 << 4.0 << false << "C:2/5004" << 0.0;
        QTest::newRow("no stock") << 5013 << -1.0 << 0.0 << 1.0 << 4.0 << false << "C:0/-1" << 0.0;
        // The core's error is the one message: an emptied list says nothing about the stock.
        QTest::newRow("failed load") << 5003 << -1.0 << 0.0 << 1.0 << 4.0 << true << "C:4/-1" << 0.0;
    }

    void checkAndPost()
    {
        QFETCH(int, lzr);
        QFETCH(double, stock);
        QFETCH(double, reserved);
        QFETCH(double, menge);
        QFETCH(double, offen);
        QFETCH(bool, failedLoad);
        QFETCH(QString, outcome);
        QFETCH(double, stored);
        // The update goes by receipt, which is fine for 5003 with its one row. A negative stock
        // leaves the sample data alone. menge_kom is set together with the reservation below so
        // that the stock row and lagerreservierung agree.
        if (stock >= 0)
            server().query("UPDATE lagerbestand SET lbs_menge = ?, menge_kom = ? WHERE lbs_lzr_idnr = ?",
                           {stock, reserved, lzr});
        // Row 4 is the stock row of receipt 5003; a reserved case for another receipt would need
        // another row here.
        if (reserved > 0)
            server().query("INSERT INTO lagerreservierung VALUES (?, 4, ?)", {PosKommissionieren, reserved});
        if (failedLoad)
            failNext("LbsAbgangListeGefall");
        // Receipt 5013 belongs to article 4712, the other receipts used here to 5001.
        const QString artNr = lzr == 5013 ? "4712" : "5001";
        QString reported;
        m_model->LbsAbgangListCheckAndPost(TvaqLbPosTyp::ptGfPosition, PosKommissionieren, artNr, lzr, menge, 24,
                                           offen, [&](TLbsCheckAndPostStatus status, int number) {
                                               reported = QStringLiteral("C:%1/%2").arg(int(status)).arg(number);
                                               m_appl->seq << reported;
                                           });
        QVERIFY(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 10000));
        QCOMPARE(reported, outcome);
        const bool booked = outcome.startsWith(u"C:1");
        // The total 5 in the expected event fits the one booked case (2 + 3). A further booked row
        // in the data needs its own expected total.
        if (booked) {
            QVERIFY(waitForEvents(1));
            QCOMPARE(m_events, QStringList{"P:1/1/" + PosKommissionieren + "/5/0"});
            QVERIFY(m_appl->seq.indexOf(reported) < m_appl->seq.indexOf(m_events.first()));
        }
        // Gives a request that should not be sent the time to turn up before requests are counted.
        QTest::qWait(50);
        // Load and post use the same command: 2 means the load and the post, 1 the load alone.
        QCOMPARE(server().requests("LbsAbgangListeGefall").size(), booked ? 2 : 1);
        QCOMPARE(sql("SELECT COALESCE(SUM(lrv_menge), 0) FROM lagerreservierung WHERE lrv_pos_guid = ?",
                     {PosKommissionieren})
                     .toDouble(),
                 stored);
        // The warning must appear exactly when the load worked and found nothing, and must stay
        // away after a failed load.
        QCOMPARE(m_appl->seq.contains("W:Keine Bestände für LZR-IdNr " + QString::number(lzr) + " gefunden!"),
                 outcome == u"C:0/-1");
        if (failedLoad)
            QCOMPARE(m_appl->seq.filter(QRegularExpression("^[EW]:")).size(), 1);
    }

    // The position takes the server's total before the scanned receipt is booked: from a second
    // load made after the position's row was read, so another terminal's booking in between
    // counts; the decision and the post stand on that load. A load without a total corrects
    // nothing: the position's own quantities decide.
    void checkAndPostAbgleich_data()
    {
        // With a total, the first load reports 7 and the second 12, so 24 - 12 = 12 are open.
        // Without one the callback is not called, the list of totals stays empty and the 20 passed
        // in by the caller is sent.
        QTest::addColumn<bool>("mitGesamt");
        QTest::addColumn<QString>("abgleich"); // the totals handed over
        QTest::addColumn<double>("offen");     // "Offen" the post sends
        QTest::newRow("total, another booking between the loads") << true << "7/12" << 12.0;
        QTest::newRow("no total") << false << "" << 20.0;
    }
    void checkAndPostAbgleich()
    {
        QFETCH(bool, mitGesamt);
        QFETCH(QString, abgleich);
        QFETCH(double, offen);
        server().query("INSERT INTO lagerreservierung VALUES (?, 4, 7)", {PosKommissionieren});
        server().query("UPDATE lagerbestand SET menge_kom = 7 WHERE lbs_id = 4");
        // Limited to the mode "Get", so that loads come without a total while the post's answer is
        // left as it is.
        if (!mitGesamt) {
            ServerFault fault;
            fault.kind = ServerFault::Kind::OmitTotal;
            fault.command = QStringLiteral("LbsAbgangListeGefall");
            fault.mode = QStringLiteral("Get");
            server().addFault(fault);
        }
        QStringList totals;
        QString reported;
        // Stands in for the position: it receives the total of the first load, asks for a second
        // one and only then goes on with corrected quantities. Booking continues when AWeiter is
        // called, so a path that does not call it would leave the test waiting.
        const TLbsAbgleich abgleichen = [&](double AMengeGesamt, TMengeGesamtLaden ANeuLaden,
                                            TLbsAbgleichWeiter AWeiter) {
            totals << QString::number(AMengeGesamt);
            // Another terminal reserves 5 more for the position before its row is read.
            server().query("UPDATE lagerreservierung SET lrv_menge = 12 WHERE lrv_pos_guid = ?", {PosKommissionieren});
            // Raised together with the reservation, so that the second load reads 12 both as the
            // position's share and on the stock row.
            server().query("UPDATE lagerbestand SET menge_kom = 12 WHERE lbs_id = 4");
            // AWeiter is copied, since this inner handler runs when the second answer arrives and
            // the outer call has returned by then. The other captures belong to the test function,
            // which is still waiting.
            ANeuLaden([&, AWeiter](std::optional<double> ANeu) {
                totals << (ANeu ? QString::number(*ANeu) : QStringLiteral("-"));
                AWeiter(TLbsPosMengen{24, 24 - ANeu.value_or(0)});
            });
        };
        // The open quantity of 20 is deliberately not what the server's total gives (24 - 12), so
        // the post shows which of the two was used.
        m_model->LbsAbgangListCheckAndPost(TvaqLbPosTyp::ptGfPosition, PosKommissionieren, "5001", 5003, 3, 24, 20,
                                           [&](TLbsCheckAndPostStatus status, int number) {
                                               reported = QStringLiteral("C:%1/%2").arg(int(status)).arg(number);
                                           },
                                           abgleichen);
        QVERIFY(QTest::qWaitFor([&] { return !reported.isEmpty(); }, 10000));
        QCOMPARE(reported, QStringLiteral("C:1/5003"));
        QVERIFY(waitForEvents(1));
        QCOMPARE(totals.join(u'/'), abgleich);
        // The post is the last request of the command, after one load or two. Its quantity is the
        // whole reservation and not just the scanned 3: 12 + 3 = 15 with the second load, 7 + 3 =
        // 10 without a total.
        const auto post = server().requests("LbsAbgangListeGefall").last();
        QCOMPARE(post.params.text("Mode"), QStringLiteral("Update"));
        QCOMPARE(post.params.text("Offen").toDouble(), offen);
        // menge_kom_a of the load the decision stood on, plus the 3 scanned.
        QCOMPARE(post.params.text("menge_buchen").toDouble(), mitGesamt ? 15.0 : 10.0);
    }

    // A stored post: the row's fields and the position's values go to the server, which keeps
    // the reservation; the list is loaded from the answer and the event carries its total. A
    // refused one rolls the row back and changes nothing on the server.
    void abgangPost_data()
    {
        QTest::addColumn<double>("menge");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<double>("reserved"); // everything reserved afterwards
        QTest::addColumn<QString>("message");
        // 7 are already reserved on row 4 and 10 are added on row 12, hence the total of 17 for
        // the position.
        QTest::newRow("stored") << 10.0 << QStringList{"P:1/1/" + PosKommissionieren + "/17/1"} << 17.0
                                << "I:Reservierung erfolgreich";
        // Row 12 has 48 free, so 49 is one too many. The event then carries no total, but still
        // the type, position and flag of its post.
        QTest::newRow("refused") << 49.0 << QStringList{"P:0/1/" + PosKommissionieren + "/-/1"} << 7.0
                                 << "E:Menge 49 übersteigt den freien Bestand 48";
    }

    void abgangPost()
    {
        QFETCH(double, menge);
        QFETCH(double, reserved);
        server().query("INSERT INTO lagerreservierung VALUES (?, 4, 7)", {PosKommissionieren});
        server().query("UPDATE lagerbestand SET menge_kom = 7 WHERE lbs_id = 4");
        loadAbgang("5001", 0, 20);
        Table *list = m_model->memLbsAbgangList;
        QVERIFY(list->locate("lbs_id", 12));
        m_model->LbsAbgangListEdit();
        // The edit opens a level, so a refused post can undo just this edit.
        QCOMPARE(list->transactionLevel(), 1);
        list->fieldByName("menge_buchen")->setAsFloat(menge);
        m_model->LbsAbgangListPost(TvaqLbPosTyp::ptGfPosition, PosKommissionieren, 24, 20, true);
        QVERIFY(waitForEvents(1));
        QTEST(m_events, "expected");
        // Counted from the end, the sequence is message, "end", event: the user has the message
        // and the busy display is over before the receiver acts on the result.
        QTEST(m_appl->seq.at(m_appl->seq.size() - 3), "message");
        QCOMPARE(m_appl->seq.mid(m_appl->seq.size() - 2, 1), QStringList{"end"});

        // The request begins with the 21 fields of the row in field order and goes on with the
        // values of the position. menge_buchen is the field at index 10.
        const auto sent = server().lastRequest("LbsAbgangListeGefall")->params.list;
        QCOMPARE(paramNames(sent.mid(0, 21)), list->fieldNames());
        QCOMPARE(paramText(sent.mid(10, 1)), "menge_buchen=" + QString::number(menge));
        // LbsArt is 1 in a post, although the load before it sent 0 with the same setting.
        QCOMPARE(paramText(sent.mid(21)),
                 "Mode=Update;Guid=" + PosKommissionieren
                     + ";PosTyp=1;ArtNr=5001;Bestellt=24;Offen=20;LbsArt=1;Bestandsgenau=True");
        // Tied to the quantity of the "stored" row; another stored quantity in the data would need
        // this condition and the values of 10 below changed.
        const bool stored = menge == 10.0;
        QCOMPARE(sql("SELECT menge_kom FROM lagerbestand WHERE lbs_id = 12").toDouble(), stored ? 10.0 : 0.0);
        QCOMPARE(sql("SELECT COALESCE(SUM(lrv_menge), 0) FROM lagerreservierung WHERE lrv_pos_guid = ?",
                     {PosKommissionieren})
                     .toDouble(),
                 reserved);
        // The list was refilled from the answer or rolled back, so the cursor has to be set again.
        QVERIFY(list->locate("lbs_id", 12));
        // Nothing to book on a row read; what the position has reserved is menge_kom_a.
        QVERIFY(list->fieldByName("menge_buchen")->value().isNull());
        QCOMPARE(list->fieldByName("menge_kom_a")->asFloat(), stored ? 10.0 : 0.0);
        // An empty change log matters in both cases: a leftover entry would be sent along with the
        // next post.
        QCOMPARE(list->changeCount(), 0);
        QCOMPARE(list->state(), TableState::Browse);
        QVERIFY(list->deltaHandler());
    }

    // A post that changed nothing sends nothing: the level is closed and the total of the
    // last load is reported.
    void unchangedPost()
    {
        // An edit without a change to a field leaves nothing to send. The event arrives within the
        // post call itself, so no wait is needed, and its total of 7 comes from the load. The one
        // request counted is that load.
        server().query("INSERT INTO lagerreservierung VALUES (?, 4, 7)", {PosKommissionieren});
        loadAbgang("5001", 0);
        m_model->LbsAbgangListEdit();
        m_model->LbsAbgangListPost(TvaqLbPosTyp::ptGfPosition, PosKommissionieren, 24, 20, false);
        QCOMPARE(m_events, QStringList{"P:1/1/" + PosKommissionieren + "/7/0"});
        QCOMPARE(m_appl->seq.mid(m_appl->seq.size() - 3), (QStringList{"start", "end", m_events.first()}));
        QCOMPARE(server().requests("LbsAbgangListeGefall").size(), 1);
    }

    // On an empty list an edit would start an insert that no command sends: nothing happens.
    void editOfEmptyList()
    {
        // An empty list still reports a total, here 0 and not "none".
        QCOMPARE(loadAbgang("4712", 5013), 0.0);
        // The input is the number as scanned from a receipt: 1000005013 stands for receipt 5013,
        // just as transfer sees 1000005004 sent as LzrIdnr=5004.
        QVERIFY(loadUmbuchung("1000005013", 0));
        QCOMPARE(m_model->memLbsAbgangList->recordCount(), 0);
        QCOMPARE(m_model->memUmbuchungList->recordCount(), 0);
        m_model->LbsAbgangListEdit();
        m_model->LbsAbgangListPost(TvaqLbPosTyp::ptGfPosition, PosKommissionieren, 24, 20, false);
        m_model->UmbuchungListEdit();
        m_model->UmbuchungListEdit4Menge(3);
        m_model->UmbuchungListPost();
        // Browse shows that the edit did not slip into an insert, which would have added a row.
        QCOMPARE(m_model->memLbsAbgangList->state(), TableState::Browse);
        QCOMPARE(m_model->memUmbuchungList->state(), TableState::Browse);
        QCOMPARE(m_model->memUmbuchungList->recordCount(), 0);
        QTest::qWait(50);
        // Not even an event is reported, so a caller must not wait for one after posting on an
        // empty list.
        QVERIFY(m_events.isEmpty());
        QVERIFY(server().requests("MakeArtikelUmbuchung").isEmpty());
        QCOMPARE(server().requests("LbsAbgangListeGefall").size(), 1);
    }

    // Cancelling an edit closes the level its edit opened and restores the row.
    void cancel()
    {
        loadAbgang("5001", 0);
        QVERIFY(loadUmbuchung("5001", 0));
        m_model->LbsAbgangListEdit();
        m_model->memLbsAbgangList->fieldByName("menge_buchen")->setAsFloat(3);
        m_model->LbsAbgangListCancel();
        // No quantity has to be set here: the edit itself proposes the whole stock of the row as
        // menge_buchen. The 0 checked below therefore shows that the proposal was undone.
        m_model->UmbuchungListEdit();
        m_model->UmbuchungListCancel();
        QCOMPARE(m_model->memLbsAbgangList->fieldByName("menge_buchen")->asFloat(), 0.0);
        QCOMPARE(m_model->memUmbuchungList->fieldByName("menge_buchen")->asFloat(), 0.0);
        QCOMPARE(m_model->memLbsAbgangList->changeCount(), 0);
        QCOMPARE(m_model->memUmbuchungList->changeCount(), 0);
    }

    // A second post while the first is still out is refused by the change-log handler: only
    // its own edit is rolled back, and each event carries the values of its own post.
    void overlappingPosts()
    {
        loadAbgang("5001", 0);
        // Set after the load, so that only the posts are slow and the second one falls into the
        // 300 ms in which the first is out.
        delay("LbsAbgangListeGefall", 300);
        Table *list = m_model->memLbsAbgangList;
        postAbgang(12, 10);
        QVERIFY(list->locate("lbs_id", 4));
        m_model->LbsAbgangListEdit();
        list->fieldByName("menge_buchen")->setAsFloat(3);
        // Other quantities and the flag true, unlike the first post, so that a mix-up of the two
        // posts would show in their events.
        m_model->LbsAbgangListPost(TvaqLbPosTyp::ptGfPosition, PosKommissionieren, 12, 12, true);
        // The refusal is reported at once, within the post call and before the answer to the first
        // post. The flag 1 is that of the second post.
        QCOMPARE(m_events, QStringList{"P:0/1/" + PosKommissionieren + "/-/1"});
        // The cursor is still on row 4, whose 3 pieces are gone again.
        QCOMPARE(list->fieldByName("menge_buchen")->asFloat(), 0.0);
        QVERIFY(waitForEvents(2));
        QCOMPARE(m_events.last(), "P:1/1/" + PosKommissionieren + "/10/0");
        // Only the first post reached the database: row 12 with 10 pieces and nothing on row 4.
        // Two requests, the load and this post, confirm it.
        QCOMPARE(sql("SELECT lrv_lbs_id || '/' || lrv_menge FROM lagerreservierung WHERE lrv_pos_guid = ?",
                     {PosKommissionieren})
                     .toString(),
                 "12/10.0");
        QCOMPARE(server().requests("LbsAbgangListeGefall").size(), 2);
    }

    // Rows read for one position are no state before of another's booking: nothing is sent.
    void abgangNurAufGeleseneListe()
    {
        loadAbgang("5001", 0);
        // Cleared after the load so that the empty request list below speaks of the post alone.
        server().clearRequests();
        m_appl->seq.clear();
        QVERIFY(m_model->memLbsAbgangList->locate("lbs_id", 4));
        m_model->LbsAbgangListEdit();
        m_model->memLbsAbgangList->fieldByName("menge_buchen")->setAsFloat(3);
        // Differs from the loaded position in both identifier and type. The event names the
        // position of the post and not that of the list.
        const QString other = QStringLiteral("{B0000000-0000-4000-8000-000000100221}");
        m_model->LbsAbgangListPost(TvaqLbPosTyp::ptGfPositionSub, other, 12, 12, false);
        QCOMPARE(m_events, QStringList{"P:0/2/" + other + "/-/0"});
        QVERIFY(m_appl->seq.contains("E:Die Bestandsliste der Position wurde nicht vom Server gelesen: nichts gebucht"));
        QTest::qWait(50);
        QVERIFY(server().requests("LbsAbgangListeGefall").isEmpty());
        QCOMPARE(m_model->memLbsAbgangList->fieldByName("menge_buchen")->asFloat(), 0.0);
    }

    // An answer without "MengeGesamt" hands on no total: nothing may be saved from it.
    void ohneMengeGesamt_data()
    {
        // The changes themselves succeed, hence the 1 for success; only the total is "-" (or -1
        // from loadAbgang). The last number is the place: a load proposes none with 0, while an
        // add or delete reports -1.
        QTest::addColumn<QString>("befehl");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("ergebnis");
        QTest::newRow("booking-out load") << "LbsAbgangListeGefall" << "Get" << "-1";
        QTest::newRow("booking-out post") << "LbsAbgangListeGefall" << "Update" << "P:1/1/" + PosKommissionieren + "/-/0";
        QTest::newRow("booking-in load") << "LbsZugangListeGefall" << "Get" << "Z:1/-/0";
        QTest::newRow("booking-in add") << "LbsZugangListeGefall" << "Add" << "Z:1/-/-1";
        QTest::newRow("booking-in delete") << "LbsZugangListeGefall" << "Delete" << "Z:1/-/-1";
    }
    void ohneMengeGesamt()
    {
        QFETCH(QString, befehl);
        QFETCH(QString, mode);
        const TvaqLbsZugangParams pos = zugang(PosWareneingangOel, "5001");
        // Add and delete are accepted only on a list read for this position, and a delete also
        // needs a booking to remove. Both are prepared before the fault is set, so that these
        // answers still carry their total.
        if (befehl == u"LbsZugangListeGefall" && mode != u"Get") {
            runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(pos, h); });
            if (mode == u"Delete")
                QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, buchung(12, 102), h); }),
                         "Z:1/12/-1");
        }
        // Fits one command and one mode. The load that precedes a booking-out post is therefore
        // untouched, although it is sent after the fault was set.
        ServerFault fault;
        fault.kind = ServerFault::Kind::OmitTotal;
        fault.command = befehl;
        fault.mode = mode;
        server().addFault(fault);
        QString ergebnis;
        if (befehl == u"LbsAbgangListeGefall" && mode == u"Get") {
            ergebnis = QString::number(loadAbgang("5001", 0));
        } else if (befehl == u"LbsAbgangListeGefall") {
            loadAbgang("5001", 0, 20);
            postAbgang(12, 10);
            QVERIFY(waitForEvents(1));
            ergebnis = m_events.first();
        } else if (mode == u"Get") {
            ergebnis = runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(pos, h); });
        } else if (mode == u"Add") {
            ergebnis = runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, buchung(12, 102), h); });
        } else {
            // The list holds the one booking made above; its lbm_guid is what the delete goes by.
            m_model->memLbsZugangList->first();
            const QString guid = m_model->memLbsZugangList->fieldByName("lbm_guid")->asString();
            ergebnis = runZugang([&](auto h) { m_model->LbsZugangListDeleteAsync(pos, guid, h); });
        }
        QTEST(ergebnis, "ergebnis");
        // Shows that the fault really hit the request, so that the result does not come from some
        // other cause.
        QVERIFY(!server().lastRequest(befehl)->fault.isEmpty());
    }

    // The answer goes to the receiver assigned when the row was posted, also when a view
    // leaving meanwhile cleared the event or another one took it.
    void receiverOfThePost_data()
    {
        QTest::addColumn<bool>("cleared");
        QTest::newRow("cleared") << true;
        QTest::newRow("taken by another") << false;
    }

    void receiverOfThePost()
    {
        QFETCH(bool, cleared);
        loadAbgang("5001", 0, 20);
        // One slow answer, so that the event can be exchanged between the post and its answer.
        delay("LbsAbgangListeGefall", 300, 1);
        postAbgang(12, 10);
        const TLbsAbgangListFinishedEvent receiver = m_model->OnLbsAbgangListPostFinished();
        // Restores the handler also when a check returns early. The model is shared, so later
        // tests would otherwise get no entries in m_events.
        const auto restore = qScopeGuard([this, receiver] { m_model->SetOnLbsAbgangListPostFinished(receiver); });
        int other = 0;
        if (cleared)
            m_model->SetOnLbsAbgangListPostFinished({});
        else
            m_model->SetOnLbsAbgangListPostFinished([&other](bool, TvaqLbPosTyp, const QString &, std::optional<double>, bool) { ++other; });
        // The entry in m_events comes from the original receiver, the only one that calls
        // record().
        QVERIFY(waitForEvents(1));
        QCOMPARE(m_events, QStringList{"P:1/1/" + PosKommissionieren + "/10/0"});
        QCOMPARE(other, 0);
    }

    // The booking-in load: the bookings, the article's properties and its fixed place; a
    // failed load leaves an empty list, properties reset and nothing proposed.
    void zugangLoad_data()
    {
        // The result's last number is the fixed place, 201 for article 4711 and 0 for none. The
        // digits in properties follow the order given below, so "1110" means stock kept, batch and
        // batch date, but no serial number.
        QTest::addColumn<QString>("posGuid");
        QTest::addColumn<QString>("artNr");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("properties"); // Lagerbuchen, Charge, ChargenDatum, SerienNr
        QTest::newRow("batch and date, no fixed place") << PosWareneingangOel << "5001" << false << "Z:1/12/0"
                                                        << "1110";
        QTest::newRow("neither, fixed place") << PosWareneingangSchrauben << "4711" << false << "Z:1/0/201" << "1000";
        QTest::newRow("serial number") << PosWareneingangOel << "6001" << false << "Z:1/12/0" << "1001";
        QTest::newRow("failed") << PosWareneingangOel << "5001" << true << "Z:0/-/0" << "0000";
    }

    void zugangLoad()
    {
        QFETCH(QString, posGuid);
        QFETCH(QString, artNr);
        QFETCH(bool, fail);
        // Puts a booking of 12 and the properties of article 5001 into the model first. Without
        // them an empty list and "0000" after a failed load would prove nothing, as they could
        // have been so from the start.
        runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(zugang(PosWareneingangOel, "5001"), h); });
        runZugang(
            [&](auto h) { m_model->LbsZugangListAddAsync(zugang(PosWareneingangOel, "5001"), buchung(12, 102), h); });
        QCOMPARE(m_model->memLbsZugangList->recordCount(), 1);
        if (fail)
            failNext("LbsZugangListeGefall");
        // For article 6001 the total is still 12, because bookings are counted by position and the
        // position is the same.
        QTEST(runZugang([&](auto handler) { m_model->LbsZugangListLadeAsync(zugang(posGuid, artNr), handler); }),
              "result");
        QCOMPARE(paramText(server().lastRequest("LbsZugangListeGefall")->params.list),
                 "Mode=Get;GuidKopf=" + KopfWareneingang + ";GuidPos=" + posGuid + ";Nakurz=WUERTH;ArtNr=" + artNr
                     + ";Einheit=STK;Offen=120");
        const TvaqLagerArtikelEigenschaft &e = m_model->LbsZugangListArtikelEigenschaft();
        QTEST(QStringLiteral("%1%2%3%4").arg(e.Lagerbuchen).arg(e.Charge).arg(e.ChargenDatum).arg(e.SerienNr),
              "properties");
        // The earlier booking shows up again only when its own position was loaded; the other
        // position and the failed load must have removed it.
        QCOMPARE(m_model->memLbsZugangList->recordCount(), !fail && posGuid == PosWareneingangOel ? 1 : 0);
    }

    // Booking in adds a receipt and its stock row on the chosen place and deletes them
    // again; a refused add or delete keeps the list and reports (false, 0, -1).
    void zugangAddDelete()
    {
        const TvaqLbsZugangParams pos = zugang(PosWareneingangOel, "5001");
        runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(pos, h); });
        TLagerBestandEingenschaftParam add = buchung(24, 102);
        add.Charge = QStringLiteral("CH-2408-D");
        add.ChargeDatum = DateTimeValue::encodeDate(2025, 8, 31);
        QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, add, h); }), "Z:1/24/-1");
        const auto sent = server().lastRequest("LbsZugangListeGefall")->params.list;
        // The first six parameters come from the position, the next ones from the booking, so
        // ArtNr appears in both parts. The date at index 10 is checked on its own, by the start of
        // its text.
        QCOMPARE(paramText(sent.mid(0, 10)), "Mode=Add;GuidKopf=" + KopfWareneingang + ";GuidPos=" + PosWareneingangOel
                                                 + ";Nakurz=WUERTH;ArtNr=5001;Einheit=STK;ArtNr=5001;Menge=24;"
                                                   "LpIdNr=102;Charge=CH-2408-D");
        QVERIFY(sent.at(10).second.startsWith("2025-08-31T00:00:00"));
        QCOMPARE(paramText(sent.mid(11)), "SerienNr=;Groesse=;Farbe=;Bestandsart=1");

        // The same struct is used again, so batch and date have to be cleared or they would go
        // into the second booking. The total grows to 24 + 12 = 36.
        add.Menge = 12;
        add.LagerPlatzId = 203;
        add.Charge.clear();
        add.ChargeDatum = 0;
        add.Bestandsart = TvaqLbBestandsArt::baQualitaet;
        QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, add, h); }), "Z:1/36/-1");
        const auto noDate = server().lastRequest("LbsZugangListeGefall")->params.list.at(10);
        // Date 0 is day zero of TDateTime and is sent as 1899-12-30; the server stores it as no
        // date, seen below as "-".
        QVERIFY(noDate.second.startsWith("1899-12-30T00:00:00"));
        // What a booking made: batch, best-before date, place, kind and quantity of its stock.
        const QString booked = "SELECT COALESCE(z.lew_charge, '-') || '/' || COALESCE(z.lew_datum, '-') || '/' || "
                               "b.lbs_lp_idnr || '/' || b.lbs_art || '/' || b.lbs_menge FROM lagerbuchung m "
                               "JOIN lagerbestand b ON b.lbs_id = m.lbm_lbs_id "
                               "JOIN lagerzugang z ON z.lzr_id = b.lbs_lzr_idnr WHERE m.lbm_guid = ?";
        Table *list = m_model->memLbsZugangList;
        // column() leaves the cursor at the end, hence first() before the identifier of the first
        // booking is read.
        QCOMPARE(column(list, "lp_idnr"), (QStringList{"102", "203"}));
        list->first();
        const QString first = list->fieldByName("lbm_guid")->asString();
        QCOMPARE(sql(booked, {first}).toString(), "CH-2408-D/2025-08-31/102/1/24.0");
        list->last();
        QCOMPARE(sql(booked, {list->fieldByName("lbm_guid")->asString()}).toString(), "-/-/203/2/12.0");

        // A place of -1 is refused. The two bookings listed before must stay, without a reload by
        // the test.
        add.LagerPlatzId = -1;
        QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, add, h); }), "Z:0/-/-1");
        QCOMPARE(list->recordCount(), 2);

        const int stockRows = sql("SELECT COUNT(*) FROM lagerbestand").toInt();
        // 36 less the 24 of the first booking leaves 12. The booking, its stock row and its
        // receipt all go, which the next checks show one by one.
        QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListDeleteAsync(pos, first, h); }), "Z:1/12/-1");
        QCOMPARE(sql("SELECT COUNT(*) FROM lagerbestand").toInt(), stockRows - 1);
        QVERIFY(!sql(booked, {first}).isValid());
        QCOMPARE(sql("SELECT COUNT(*) FROM lagerzugang WHERE lew_charge = 'CH-2408-D'").toInt(), 0);
        QCOMPARE(column(list, "lp_idnr"), QStringList{"203"});

        // A booking no longer listed: nothing is sent (the list is the state before a delete).
        m_appl->seq.clear();
        // Cleared once more so that an empty request list and the first message belong to the
        // second delete alone.
        server().clearRequests();
        QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListDeleteAsync(pos, first, h); }), "Z:0/-/-1");
        QCOMPARE(m_appl->seq.first(), "E:Die Buchung ist nicht in der Buchungsliste der Position: nichts geändert");
        QVERIFY(server().requests().isEmpty());
        QCOMPARE(list->recordCount(), 1);
        QCOMPARE(sql("SELECT COUNT(*) FROM lagerbestand").toInt(), stockRows - 1);
    }

    // A transfer goes to the master data's current place; the answer replaces the list. A
    // refused one rolls the row back.
    void transfer_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("lbsId");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("tail");  // parameters after the row's fields
        QTest::addColumn<QString>("stock"); // the receipt's rows by place afterwards
        QTest::addColumn<QStringList>("list");
        // Row 12 holds 48 on place 102; moving 20 to 201 leaves 28 there. The answer lists all
        // rows of the article, the new one with 20 among them.
        QTest::newRow("article to another location") << "5001" << 12 << 201 << "U:1" << "" << "102:28;201:20"
                                                     << QStringList{"28", "240", "72", "20", "12"};
        // The receipt's quality-control row on K-A-03, made freely usable, joins its row on 01-01-2.
        QTest::newRow("receipt, merged with its row") << "1000005004" << 6 << 102 << "U:1" << "LzrIdnr=5004"
                                                      << "102:84;203:0" << QStringList{"84"};
        // Source and target are both place 102. The server refuses, so stock and list stay at 48.
        QTest::newRow("onto its own place") << "5001" << 12 << 102 << "U:0" << "" << "102:48" << QStringList{"48"};
    }

    void transfer()
    {
        QFETCH(QString, input);
        QFETCH(int, lbsId);
        QFETCH(int, target);
        // Needed for the receipt case: once row 6 is of kind 1 it can join row 5, 72 + 12 = 84,
        // and its own row stays with 0. The cases for row 12 are not affected.
        server().query("UPDATE lagerbestand SET lbs_art = 1 WHERE lbs_id = 6");
        QVERIFY(loadUmbuchung(input, lbsId));
        // The target is the current place of the data model and not an argument of the transfer,
        // so it has to be set beforehand.
        QVERIFY(GetTarnDatenModel()->SetLagerplatzFromID(target));
        Table *list = m_model->memUmbuchungList;
        m_model->UmbuchungListEdit();
        const double menge = list->fieldByName("lbs_menge")->asFloat();
        // An edit proposes the whole quantity of the row. The receipt case posts it as it is (12);
        // the cases for row 12 lower it to 20.
        QCOMPARE(list->fieldByName("menge_buchen")->asFloat(), menge);
        if (lbsId == 12)
            m_model->UmbuchungListEdit4Menge(20);
        m_model->UmbuchungListPost();
        QVERIFY(waitForEvents(1));
        QTEST(m_events.first(), "event");
        const auto sent = server().lastRequest("MakeArtikelUmbuchung")->params.list;
        QCOMPARE(paramNames(sent.mid(0, 19)), list->fieldNames());
        // Index 10 is the quantity, 15 and 16 are the target location and place. Place 201 lies in
        // location 2, place 102 in location 1.
        QCOMPARE(paramText(sent.mid(10, 1) + sent.mid(15, 2)),
                 QStringLiteral("menge_buchen=%1;lo_umbuchen=%2;lp_umbuchen=%3")
                     .arg(lbsId == 12 ? 20 : menge)
                     .arg(target == 201 ? 2 : 1)
                     .arg(target));
        // The 19 fields of the row come first. Only an input that names a receipt adds something
        // after them.
        QTEST(paramText(sent.mid(19)), "tail");

        QStringList rows;
        // Reads the stock rows of the moved row's receipt, whichever place they are on, so a split
        // and a merge are both visible.
        for (const QVariantList &row :
             server().query("SELECT lbs_lp_idnr, lbs_menge FROM lagerbestand WHERE lbs_lzr_idnr = "
                            "(SELECT lbs_lzr_idnr FROM lagerbestand WHERE lbs_id = ?) ORDER BY lbs_lp_idnr",
                            {lbsId}))
            rows << row.at(0).toString() + u':' + QString::number(row.at(1).toDouble());
        QTEST(rows.join(u';'), "stock");
        QTEST(column(list, "lbs_menge"), "list");
        QCOMPARE(list->changeCount(), 0);
        QVERIFY(list->deltaHandler());
        if (m_events.first() == u"U:1") {
            QCOMPARE(m_appl->seq.mid(m_appl->seq.size() - 3), (QStringList{"I:Umbuchung erfolgreich", "end", "U:1"}));
        } else {
            QCOMPARE(m_appl->seq.mid(m_appl->seq.size() - 3),
                     (QStringList{"E:Lagerplatz 102 ist der Quelllagerplatz", "end", "U:0"}));
            // After a refusal the proposed quantity and the target are taken back, so the row is
            // as it was loaded.
            QCOMPARE(list->fieldByName("menge_buchen")->asFloat(), 0.0);
            QCOMPARE(list->fieldByName("lp_umbuchen")->asInteger(), 0);
        }
    }

    // A change whose answer went missing is sent once; the list read back decides: the
    // server carried it out (dropped after it, or answered after the time-out): success with
    // the server's total; it did not: a failure. When the read-back fails as well, the list
    // is left empty. Either way the list holds what the server holds.
    void ausgangUnbekannt_data()
    {
        QTest::addColumn<QString>("befehl");
        QTest::addColumn<QString>("art"); // see vaqtest::AusgangUnbekannt
        // Four changes times five ways of losing the answer give 20 rows, named for example
        // "zugangAdd, dropafter".
        for (const char *befehl : {"abgang", "zugangAdd", "zugangDelete", "umbuchung"})
            for (const char *art : {"dropafter", "timeout", "drop", "nachlesen", "gateway"})
                QTest::addRow("%s, %s", befehl, art) << befehl << art;
    }

    void ausgangUnbekannt()
    {
        QFETCH(QString, befehl);
        QFETCH(QString, art);
        const bool nachlesen = art == u"nachlesen";
        const bool ausgefuehrt = vaqtest::AusgangUnbekannt::Ausgefuehrt(art);
        // What may be reported as success: the change was carried out and could also be read back.
        // ausgefuehrt alone describes the server, so the two differ when the read-back fails, and
        // the checks below use one or the other with care.
        const bool gebucht = ausgefuehrt && !nachlesen;
        const TvaqLbsZugangParams pos = zugang(PosWareneingangOel, "5001");
        const QString command = befehl == u"abgang" ? "LbsAbgangListeGefall"
            : befehl == u"umbuchung"                ? "MakeArtikelUmbuchung"
                                                    : "LbsZugangListeGefall";
        // Before the change: the list loaded, and for a deletion the booking made.
        Table *list = befehl == u"abgang" ? m_model->memLbsAbgangList
            : befehl == u"umbuchung"       ? m_model->memUmbuchungList
                                           : m_model->memLbsZugangList;
        // The list has to be loaded in each case: its rows are the state before, with which the
        // rows read back are compared.
        if (befehl == u"abgang") {
            loadAbgang("5001", 0, 20);
        } else if (befehl == u"umbuchung") {
            QVERIFY(loadUmbuchung("5001", 12));
            QVERIFY(GetTarnDatenModel()->SetLagerplatzFromID(201));
        } else {
            runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(pos, h); });
            if (befehl == u"zugangDelete")
                QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, buchung(12, 102), h); }),
                         "Z:1/12/-1");
        }
        // The preparing requests and messages would otherwise count as part of the change under
        // test.
        server().clearRequests();
        m_appl->seq.clear();

        vaqtest::ErgebnisSpy spy(*m_appl);
        // Set up after the preparation, whose answers must arrive normally. The last argument is
        // the command that reads the list back: a transfer has one of its own, the other changes
        // use the same command as the change.
        const vaqtest::AusgangUnbekannt fault(server(), command, art,
                                              befehl == u"umbuchung" ? "GetArtikelUmbuchungList" : command);
        QString ergebnis;
        if (befehl == u"abgang") {
            postAbgang(12, 10);
            QVERIFY(waitForEvents(1));
            ergebnis = m_events.first();
            QCOMPARE(ergebnis, QStringLiteral("P:%1/1/%2/%3/0").arg(gebucht).arg(PosKommissionieren).arg(gebucht ? "10" : "-"));
        } else if (befehl == u"umbuchung") {
            // Opens the edit itself; no UmbuchungListEdit is needed before it.
            m_model->UmbuchungListEdit4Menge(20);
            m_model->UmbuchungListPost();
            QVERIFY(waitForEvents(1));
            ergebnis = m_events.first();
            QCOMPARE(ergebnis, QStringLiteral("U:%1").arg(gebucht));
        } else if (befehl == u"zugangAdd") {
            ergebnis = runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, buchung(12, 102), h); });
            QCOMPARE(ergebnis, gebucht ? "Z:1/12/-1" : "Z:0/-/-1");
        } else {
            list->first();
            const QString guid = list->fieldByName("lbm_guid")->asString();
            ergebnis = runZugang([&](auto h) { m_model->LbsZugangListDeleteAsync(pos, guid, h); });
            // The only booking was 12, so a delete that was carried out leaves a total of 0, which
            // is not the same as the "-" of a failure.
            QCOMPARE(ergebnis, gebucht ? "Z:1/0/-1" : "Z:0/-/-1");
        }

        // Told while reading back, then once what the rows showed (never the transport's text),
        // before the handler hears of it; the change was sent once.
        const QStringList &seq = m_appl->seq;
        QCOMPARE(spy.Fehler(vaqtest::AusgangUnbekannt::TransportText(art)), QString());
        QCOMPARE(spy.EinErgebnis(), std::optional(nachlesen ? TNachgelesen::ngUnbekannt
                                                  : gebucht ? TNachgelesen::ngAusgefuehrt
                                                            : TNachgelesen::ngNichtAusgefuehrt));
        const QString meldung = gebucht ? "I:" + cTarnDochAusgefuehrt
                                        : "E:" + (nachlesen ? cTarnStandUnbekannt : cTarnNichtAusgefuehrt);
        // The last message has to stand before the result in the sequence: when the handler runs,
        // the user has already been told.
        QVERIFY2(seq.indexOf(ergebnis) > seq.lastIndexOf(meldung), qPrintable(seq.join(u'|')));
        // The result names what was to change: quantity, article, place.
        const QString was = befehl == u"abgang"  ? "Reservierung von 10,000, Artikel 5001, Lagerplatz 01-01-2"
            : befehl == u"umbuchung"             ? "Umbuchung von 20,000, Artikel 5001, Lagerplatz 01-01-2 nach K-A-01"
            : befehl == u"zugangAdd"             ? "Zugang von 12,000, Artikel 5001, Lagerplatz 01-01-2"
                                                 : "Zugang von 12,000, Artikel 5001, Lagerplatz 01-01-2 gelöscht";
        // Searches for the message by its short text, since others come before it while the list
        // is read back; its long text must name the change.
        const auto ergebnisMeldung = std::find_if(spy.Meldungen.cbegin(), spy.Meldungen.cend(), [](const auto &m) {
            return m.Kurz == cTarnDochAusgefuehrt || m.Kurz == cTarnNichtAusgefuehrt || m.Kurz == cTarnStandUnbekannt;
        });
        QVERIFY(ergebnisMeldung != spy.Meldungen.cend());
        QCOMPARE(ergebnisMeldung->Lang, was);
        // The ordinary success message must not appear next to the one for a change found to be
        // carried out.
        QVERIFY(seq.filter(QRegularExpression("erfolgreich$")).isEmpty());
        QTest::qWait(100);
        // The read-back can use the same command, so requests with the mode "Get" are left out. A
        // count of 2 would mean the change was sent again and might be booked twice.
        int gesendet = 0;
        for (const LoggedRequest &request : server().requests(command))
            gesendet += request.params.text("Mode") == u"Get" ? 0 : 1;
        QCOMPARE(gesendet, 1);

        // The server's state, and the list as the server has it (empty when it could not be read).
        if (befehl == u"abgang") {
            // The database is compared with ausgefuehrt, the list with what could be read: after a
            // failed read-back the list is empty, whatever the server did.
            QCOMPARE(sql("SELECT COALESCE(SUM(lrv_menge), 0) FROM lagerreservierung WHERE lrv_pos_guid = ?",
                         {PosKommissionieren}).toDouble(),
                     ausgefuehrt ? 10.0 : 0.0);
            QCOMPARE(list->recordCount(), nachlesen ? 0 : 4);
            if (!nachlesen) {
                QVERIFY(list->locate("lbs_id", 12));
                QCOMPARE(list->fieldByName("menge_kom_a")->asFloat(), ausgefuehrt ? 10.0 : 0.0);
            }
        } else if (befehl == u"umbuchung") {
            // 48 less 20 gives 28 on the source row, and a new row of 20 appears on place 201. If
            // it was not carried out, both stay as they were.
            QCOMPARE(sql("SELECT lbs_menge FROM lagerbestand WHERE lbs_id = 12").toDouble(), ausgefuehrt ? 28.0 : 48.0);
            QCOMPARE(sql("SELECT COUNT(*) FROM lagerbestand WHERE lbs_lp_idnr = 201 AND lbs_menge = 20").toInt(),
                     ausgefuehrt ? 1 : 0);
            QCOMPARE(column(list, "lbs_menge"), nachlesen ? QStringList() : QStringList{ausgefuehrt ? "28" : "48"});
        } else {
            const int buchungen =
                sql("SELECT COUNT(*) FROM lagerbuchung WHERE lbm_pos_guid = ?", {PosWareneingangOel}).toInt();
            // One booking is left when an add was carried out or a delete was not. For example, a
            // delete carried out gives false == true, so 0.
            QCOMPARE(buchungen, (befehl == u"zugangAdd") == ausgefuehrt ? 1 : 0);
            QCOMPARE(list->recordCount(), nachlesen ? 0 : buchungen);
        }
        QCOMPARE(list->state(), TableState::Browse);
        QCOMPARE(list->changeCount(), 0);
        // After a failed read-back the list no longer counts as read, so nothing can be booked on
        // it until a load succeeds. zugangNurAufGeleseneListe shows this for booking in.
        const bool gelesen = befehl == u"abgang" ? m_model->LbsAbgangListGelesen()
            : befehl == u"umbuchung"               ? m_model->UmbuchungListGelesen()
                                                   : m_model->LbsZugangListGelesen(pos);
        QCOMPARE(gelesen, !nachlesen);
        const TNachgelesen ausgang = befehl == u"abgang" ? m_model->LbsAbgangListAusgang()
            : befehl == u"umbuchung"                      ? m_model->UmbuchungListAusgang()
                                                          : m_model->LbsZugangListAusgang();
        QCOMPARE(ausgang, nachlesen ? TNachgelesen::ngUnbekannt
                          : gebucht ? TNachgelesen::ngAusgefuehrt
                                    : TNachgelesen::ngNichtAusgefuehrt);
    }

    // A booking out onto a row the position had reserved on before: its reservation as it
    // was when posted is the state before (also when 0 is posted, "Menge auf 0 stellen").
    void abgangVorherReserviert_data()
    {
        // In each case 7 are reserved before. The rows read back show 7 (as before) or the posted
        // quantity (as after), and that decides.
        QTest::addColumn<double>("gesendet");
        QTest::addColumn<QString>("art");
        QTest::addColumn<double>("reserviert");
        QTest::addColumn<int>("ausgang");
        QTest::newRow("more, not carried out") << 10.0 << "drop" << 7.0 << int(TNachgelesen::ngNichtAusgefuehrt);
        QTest::newRow("more, carried out") << 10.0 << "dropafter" << 10.0 << int(TNachgelesen::ngAusgefuehrt);
        QTest::newRow("to 0, not carried out") << 0.0 << "drop" << 7.0 << int(TNachgelesen::ngNichtAusgefuehrt);
        QTest::newRow("to 0, carried out") << 0.0 << "dropafter" << 0.0 << int(TNachgelesen::ngAusgefuehrt);
    }

    void abgangVorherReserviert()
    {
        QFETCH(double, gesendet);
        QFETCH(QString, art);
        // Were 0 taken as the state before, a dropped post that leaves 7 would fit neither side
        // and come out as undecided. The stock row gets the same 7 to agree with the reservation.
        server().query("INSERT INTO lagerreservierung VALUES (?, 12, 7)", {PosKommissionieren});
        server().query("UPDATE lagerbestand SET menge_kom = 7 WHERE lbs_id = 12");
        loadAbgang("5001", 0, 20);
        vaqtest::ErgebnisSpy spy(*m_appl);
        const vaqtest::AusgangUnbekannt fault(server(), "LbsAbgangListeGefall", art);
        postAbgang(12, gesendet);
        QVERIFY(waitForEvents(1));
        QCOMPARE(spy.Fehler(vaqtest::AusgangUnbekannt::TransportText(art)), QString());
        QTEST(int(m_model->LbsAbgangListAusgang()), "ausgang");
        QTEST(sql("SELECT COALESCE(SUM(lrv_menge), 0) FROM lagerreservierung WHERE lrv_pos_guid = ?",
                  {PosKommissionieren}).toDouble(),
              "reserviert");
    }

    // Booking in decides from the bookings listed before, so it books only onto a list read
    // for the position: not after another position's list, a failed load or a failed
    // read-back. Nothing is sent then; a good load allows it again.
    void zugangNurAufGeleseneListe_data()
    {
        QTest::addColumn<QString>("vorher");
        QTest::newRow("another position's list") << "andere";
        QTest::newRow("load failed") << "laden";
        QTest::newRow("read-back failed") << "nachlesen";
    }

    void zugangNurAufGeleseneListe()
    {
        QFETCH(QString, vorher);
        const TvaqLbsZugangParams pos = zugang(PosWareneingangOel, "5001");
        if (vorher == u"andere") {
            runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(pos, h); });
            // The second load replaces the first, so the list now belongs to another position,
            // although one for this position had been read.
            runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(zugang(PosWareneingangSchrauben, "4711"), h); });
        } else if (vorher == u"laden") {
            failNext("LbsZugangListeGefall");
            QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(pos, h); }), "Z:0/-/0");
        } else {
            runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(pos, h); });
            // The add goes out here, but its list cannot be read back, so it stays open whether
            // the server booked it. The count taken below allows for both.
            const vaqtest::AusgangUnbekannt fault(server(), "LbsZugangListeGefall", "nachlesen");
            QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, buchung(12, 102), h); }), "Z:0/-/-1");
        }
        QVERIFY(!m_model->LbsZugangListGelesen(pos));
        // Counted after the preparation, which may already have left a booking behind.
        const int buchungen = sql("SELECT COUNT(*) FROM lagerbuchung").toInt();
        server().clearRequests();
        m_appl->seq.clear();

        QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, buchung(12, 102), h); }), "Z:0/-/-1");
        // The identifier can be anything: the delete is refused because of the list, before a
        // booking is looked for.
        QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListDeleteAsync(pos, "{irgendeine}", h); }), "Z:0/-/-1");
        QTest::qWait(50);
        QVERIFY(server().requests().isEmpty());
        QCOMPARE(sql("SELECT COUNT(*) FROM lagerbuchung").toInt(), buchungen);
        // One error for the add and one for the delete.
        QCOMPARE(m_appl->seq.filter(QRegularExpression("^E:")).size(), 2);
        // Nothing was sent, so the outcome is certain: not carried out. It replaces the outcome of
        // the change before.
        QCOMPARE(m_model->LbsZugangListAusgang(), TNachgelesen::ngNichtAusgefuehrt);

        runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(pos, h); });
        QVERIFY(m_model->LbsZugangListGelesen(pos));
        // Each booking is 12: with none left from the preparation the total is 12, with one it is
        // 24.
        QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, buchung(12, 102), h); }),
                 QStringLiteral("Z:1/%1/-1").arg(12 * (buchungen + 1)));
    }

    // An add that never reached the server while the same booking (quantity and place) is
    // listed from before: the old booking is not taken for the new one.
    void zugangGleicheBuchungVorher()
    {
        const TvaqLbsZugangParams pos = zugang(PosWareneingangOel, "5001");
        runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(pos, h); });
        // This booking is in the list before the second add, with the same quantity and place.
        QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, buchung(12, 102), h); }), "Z:1/12/-1");
        vaqtest::ErgebnisSpy spy(*m_appl);
        const vaqtest::AusgangUnbekannt fault(server(), "LbsZugangListeGefall", "drop");
        // The rows read back show one booking of 12 on place 102, as many as before. Looking just
        // for a matching row would wrongly give a success here.
        QCOMPARE(runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, buchung(12, 102), h); }), "Z:0/-/-1");
        QCOMPARE(spy.Fehler(vaqtest::AusgangUnbekannt::TransportText("drop")), QString());
        QCOMPARE(spy.EinErgebnis(), std::optional(TNachgelesen::ngNichtAusgefuehrt));
        QCOMPARE(m_model->LbsZugangListAusgang(), TNachgelesen::ngNichtAusgefuehrt);
        QCOMPARE(sql("SELECT COUNT(*) FROM lagerbuchung WHERE lbm_pos_guid = ?", {PosWareneingangOel}).toInt(), 1);
        QCOMPARE(m_model->memLbsZugangList->recordCount(), 1);
    }

    // Someone else changed the rows between the load and the change, whose answer went
    // missing: the rows read back look neither as before nor as after. Undecided, never "not
    // carried out"; the list shows the server's rows and the change was sent once.
    void fremdGeaendert_data()
    {
        QTest::addColumn<QString>("befehl");
        QTest::addColumn<QString>("art");
        // Loaded with 48, so 28 would be expected after moving 20. The other change makes it 40:
        // the read-back shows 20 if carried out and 40 if not, and neither value is 48 or 28.
        QTest::newRow("transfer, source changed, carried out") << "umbuchung" << "dropafter";
        QTest::newRow("transfer, source changed, not carried out") << "umbuchung" << "drop";
        // None reserved at the load, 10 posted, and 3 reserved by someone else meanwhile: the 3
        // read back is neither 0 nor 10.
        QTest::newRow("booking out, reserved meanwhile, not carried out") << "abgang" << "drop";
        // No booking before and one expected after, but two equal ones are read back, so the model
        // cannot tell which is its own.
        QTest::newRow("booking in, the same booked meanwhile, carried out") << "zugangAdd" << "dropafter";
    }

    void fremdGeaendert()
    {
        QFETCH(QString, befehl);
        QFETCH(QString, art);
        const bool ausgefuehrt = vaqtest::AusgangUnbekannt::Ausgefuehrt(art);
        const TvaqLbsZugangParams pos = zugang(PosWareneingangOel, "5001");
        QString command;
        if (befehl == u"umbuchung") {
            command = "MakeArtikelUmbuchung";
            QVERIFY(loadUmbuchung("5001", 12));
            QVERIFY(GetTarnDatenModel()->SetLagerplatzFromID(201));
            // Comes after the load, so the model still holds 48 as the state before.
            server().query("UPDATE lagerbestand SET lbs_menge = 40 WHERE lbs_id = 12");
        } else if (befehl == u"abgang") {
            command = "LbsAbgangListeGefall";
            loadAbgang("5001", 0, 20);
            server().query("INSERT INTO lagerreservierung VALUES (?, 12, 3)", {PosKommissionieren});
            server().query("UPDATE lagerbestand SET menge_kom = menge_kom + 3 WHERE lbs_id = 12");
        } else {
            command = "LbsZugangListeGefall";
            runZugang([&](auto h) { m_model->LbsZugangListLadeAsync(pos, h); });
            // Another terminal books the same 12 onto place 102.
            server().query("INSERT INTO lagerzugang VALUES (5999, 89999, '5001', NULL, NULL, NULL, 'BS240510')");
            // Receipt, stock row and booking are written in the order in which they refer to one
            // another.
            server().query("INSERT INTO lagerbestand (lbs_id, lbs_lzr_idnr, lbs_lp_idnr, lbs_art, lbs_menge) "
                           "VALUES (999, 5999, 102, 1, 12)");
            server().query("INSERT INTO lagerbuchung VALUES ('{FREMD}', ?, 999, 12)", {PosWareneingangOel});
        }
        server().clearRequests();
        vaqtest::ErgebnisSpy spy(*m_appl);
        const vaqtest::AusgangUnbekannt fault(server(), command, art);
        // Starts as true, so a case that does not set it fails the check below.
        bool erfolg = true;
        if (befehl == u"umbuchung") {
            m_model->UmbuchungListEdit4Menge(20);
            m_model->UmbuchungListPost();
            QVERIFY(waitForEvents(1));
            erfolg = m_events.first() != u"U:0";
        } else if (befehl == u"abgang") {
            postAbgang(12, 10);
            QVERIFY(waitForEvents(1));
            erfolg = !m_events.first().startsWith(u"P:0");
        } else {
            erfolg = runZugang([&](auto h) { m_model->LbsZugangListAddAsync(pos, buchung(12, 102), h); })
                         .startsWith(u"Z:1");
        }
        QVERIFY(!erfolg);
        const TNachgelesen ausgang = befehl == u"abgang" ? m_model->LbsAbgangListAusgang()
            : befehl == u"umbuchung"                      ? m_model->UmbuchungListAusgang()
                                                          : m_model->LbsZugangListAusgang();
        QCOMPARE(ausgang, TNachgelesen::ngUnbekannt);
        QCOMPARE(spy.Fehler(vaqtest::AusgangUnbekannt::TransportText(art)), QString());
        QCOMPARE(spy.EinErgebnis(), std::optional(TNachgelesen::ngUnbekannt));
        QTest::qWait(50);
        int gesendet = 0;
        for (const LoggedRequest &request : server().requests(command))
            gesendet += request.params.text("Mode") == u"Get" ? 0 : 1;
        QCOMPARE(gesendet, 1);

        // The list as the server has it.
        if (befehl == u"umbuchung") {
            // 40 less 20 leaves 20 when carried out. The list must show the same figure and not
            // one the client worked out from its 48.
            QCOMPARE(sql("SELECT lbs_menge FROM lagerbestand WHERE lbs_id = 12").toDouble(), ausgefuehrt ? 20.0 : 40.0);
            QCOMPARE(column(m_model->memUmbuchungList, "lbs_menge"), QStringList{ausgefuehrt ? "20" : "40"});
            // Undecided is not unread: the read-back itself worked, so the list can be used for
            // the next change.
            QVERIFY(m_model->UmbuchungListGelesen());
        } else if (befehl == u"abgang") {
            QCOMPARE(sql("SELECT lrv_menge FROM lagerreservierung WHERE lrv_pos_guid = ?", {PosKommissionieren})
                         .toDouble(),
                     3.0);
            QVERIFY(m_model->memLbsAbgangList->locate("lbs_id", 12));
            QCOMPARE(m_model->memLbsAbgangList->fieldByName("menge_kom_a")->asFloat(), 3.0);
            QVERIFY(m_model->LbsAbgangListGelesen());
        } else {
            // The booking of the other terminal and the own one, both of 12 on place 102.
            QCOMPARE(sql("SELECT COUNT(*) FROM lagerbuchung WHERE lbm_pos_guid = ?", {PosWareneingangOel}).toInt(), 2);
            QCOMPARE(m_model->memLbsZugangList->recordCount(), 2);
            QVERIFY(m_model->LbsZugangListGelesen(pos));
        }
    }
};

// Qt Test runs the private slots as tests in the order of their declaration and takes the data
// rows from the slot of the same name with "_data". The .moc include has to follow the class,
// because a Q_OBJECT class defined in a .cpp file gets its meta-object code from there.
VAQ_TEST_MAIN(TestLagerModelBuchen)
#include "tst_lagermodelbuchen.moc"
