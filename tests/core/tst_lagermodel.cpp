/*
 * Drives the stock model's asynchronous reads against a test application server and checks three
 * things: the commands that arrive there, the rows that end up in the model's tables, and the
 * order of events. That order is read from one shared recorder, the application's seq list, where
 * busy starts and ends and reported errors appear and where the tests' own handlers add their
 * calls. One server, one application and one model serve the whole run, so settings and table
 * contents carry over from test to test, while faults, recorded requests and the recorder are
 * cleared before each. Data-driven tests go through a common helper that picks the load method and
 * waits for its handler.
 */
#include "VaqTestAppl.h"
#include "VaqTestMain.h"
#include "VaqTestServer.h"

#include "core/models/TvaqTarnDatenModel.h"
#include "core/models/TvaqTarnLagerModel.h"

#include "appserver/AppServerTransport.h"
#include "types/EvaqFehler.h"

#include <QScopeGuard>

namespace {

// Selects the load method that runRead calls. The data tables store it as int, so the tests cast
// it there and back.
enum class Read { Artikel, Ort, Nachmagazinierung, Umbuchung };

// Joins parameters as name=value pairs in the order they were sent, so a comparison checks order
// as well as content. The default count of -1 makes mid() return the whole list; a count of 3
// keeps only the first three.
QString paramText(const CommandParams &params, int count = -1)
{
    QStringList parts;
    for (const auto &[name, value] : params.list.mid(0, count))
        parts << name + u'=' + value;
    return parts.join(u';');
}

// Reads one field from every row in the table's current order. The walk leaves the cursor at the
// end, so a caller that wants to check the current row must take recNo() beforehand.
QStringList column(Table *table, const QString &name)
{
    QStringList values;
    for (table->first(); !table->eof(); table->next())
        values << table->fieldByName(name)->asString();
    return values;
}

} // namespace

// The stock model's reads against the test application server and its sample stock.
class TestLagerModel : public QObject
{
    Q_OBJECT

private:
    vaqtest::TestServerFixture m_fixture;
    // Its seq list is the event recorder and its busy counter must be back at 0 once a load has
    // finished.
    std::unique_ptr<vaqtest::TestAppl> m_appl;
    // Not owned here: the model is created and released through CreateTarnLagerModel and
    // FreeTarnLagerModel, and this pointer has to be cleared once it is freed.
    TvaqTarnLagerModel *m_model = nullptr;

    TestAppServer &server() { return m_fixture.server(); }

    // A boolean setting as the server sends it; the configuration is loaded again.
    void setSetting(const QString &section, const QString &key, bool value)
    {
        // Only rows of type 'S' are removed, so a setting stored under another type stays in the
        // table beside the new one.
        server().query("DELETE FROM config WHERE SType = 'S' AND cfg_section = ? AND cfg_key = ?", {section, key});
        server().query("INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) "
                       "VALUES ('S', ?, ?, '', ?)",
                       {section, key, int(value)});
        QVERIFY(m_appl->loadConfig());
    }

    // Runs a read and waits for its handler; the handler's calls go into the recorder as "H"
    // (reads) or "H:<rows>" (the transfer list).
    bool runRead(Read read, const QString &text, int number, int number2 = 0)
    {
        // The handlers below capture this counter by reference, which works because the function
        // waits for the call before it returns.
        int calls = 0;
        const auto done = [&] {
            ++calls;
            m_appl->seq << QStringLiteral("H");
        };
        // The two numbers mean something different for each read: receipt reference and excluded
        // location for the article read, location and place for the location read, stock row for
        // the transfer list. Restocking ignores both.
        switch (read) {
        case Read::Artikel:
            m_model->ArtikelLagerOrtBestandListLadeAsync(text, QString(), number, number2, done);
            break;
        case Read::Ort:
            m_model->LagerOrtBestandListLadeAsync(number, number2, done);
            break;
        case Read::Nachmagazinierung:
            m_model->NachmagazinierungListLadeAsync(text, done);
            break;
        case Read::Umbuchung:
            m_model->UmbuchungListLadeAsync(text, number, [&](double rows) {
                ++calls;
                m_appl->seq << QStringLiteral("H:%1").arg(rows);
            });
            break;
        }
        // The wait ends with the first call, so the comparison only rules out a second one made by
        // then. It fails on a timeout after ten seconds as well.
        return QTest::qWaitFor([&] { return calls > 0; }, 10000) && calls == 1;
    }

private slots:
    void initTestCase()
    {
        // The server comes first, because the application is built from the fixture's ini path and
        // the models are built on the application.
        QVERIFY2(m_fixture.start(), qPrintable(server().errorString()));
        AppServerTransport::setCaFile(server().certificatePath());
        m_appl = std::make_unique<vaqtest::TestAppl>(m_fixture.iniPath());
        m_appl->logIn(11, QStringLiteral("01"), QStringLiteral("LAGER1"));
        QVERIFY(m_appl->loadConfig());
        // The transfer list's article look-up fills memArtikel of this model, so it is set up
        // before the stock model.
        CreateTarnDatenModel(m_appl.get());
        m_model = CreateTarnLagerModel(m_appl.get());
        // A second create call must hand back the existing instance instead of building another.
        QCOMPARE(CreateTarnLagerModel(m_appl.get()), m_model);
        QCOMPARE(GetTarnLagerModel(), m_model);
    }

    void init()
    {
        // Runs before each data row too, so a fault or a recorded event from one row cannot reach
        // the next.
        server().clearFaults();
        server().clearRequests();
        m_appl->seq.clear();
    }

    void cleanupTestCase()
    {
        // The stock model is normally gone by now, since the last test frees it; a repeated free
        // does nothing. Both models go before the application they were created with.
        FreeTarnLagerModel();
        FreeTarnDatenModel();
        m_appl.reset();
    }

    // The tables carry the fields in the order the screens and the modify commands use.
    void tableLayouts()
    {
        // The 17 leading fields shared by the three tables. The trailing semicolon lets each
        // table's own fields be appended directly.
        const QString common = "vaqrowid;lew_idnr;lew_artnr;lew_charge;lew_datum;lew_snr;lo_kz;lo_bezeichnung;lp_kz;"
                               "lp_bezeichnung;menge_buchen;lbs_menge;lo_idnr;lp_idnr;lbs_id;lo_umbuchen;lp_umbuchen;";
        QCOMPARE(m_model->memUmbuchungList->fieldNames().join(u';'), common + "lbs_art;lzr_id");
        QCOMPARE(m_model->memLbsAbgangList->fieldNames().join(u';'), common + "menge_kom;menge_kom_a;lzr_id;lbs_art");
        QCOMPARE(m_model->memLbsZugangList->fieldNames().join(u';'),
                 common + "lzr_id;lbs_art;menge_res;menge_wa;menge_buchen_leh;lbm_guid");
        QVERIFY(m_model->memUmbuchungList->changeLogEnabled());
        QVERIFY(m_model->memLbsAbgangList->changeLogEnabled());
        QVERIFY(!m_model->memLbsZugangList->changeLogEnabled());
        // Holds only while no transfer list has been loaded, since a successful load sets the
        // handler. This test therefore has to run before the ones that load it.
        QVERIFY(!m_model->memUmbuchungList->deltaHandler());
        QVERIFY(!m_model->memLbsAbgangList->deltaHandler());
    }

    // What each read sends, in order; the transfer list also runs the article look-up with
    // the raw input, the decoded EAN and the decoded receipt reference.
    void parametersAsSent_data()
    {
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("number2");
        QTest::addColumn<bool>("bestandsgenau");
        QTest::addColumn<bool>("nurFrei");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("lookup");
        const int artikel = int(Read::Artikel);
        const int umbuchung = int(Read::Umbuchung);
        // Only a positive location number adds a Restriction: 0 and -1 send none, 7 sends "lo_idnr
        // <> 7".
        QTest::newRow("article, other locations 0") << artikel << "4711" << 5001 << 0 << true << false
                                                    << "GetLagerbestandDetail" << "ArtNr=4711;Ean=;LzrIdnr=5001" << "";
        QTest::newRow("article, other locations -1") << artikel << "4711" << 0 << -1 << true << false
                                                     << "GetLagerbestandDetail" << "ArtNr=4711;Ean=;LzrIdnr=0" << "";
        QTest::newRow("article, not location 7") << artikel << "4711" << 0 << 7 << true << false
                                                 << "GetLagerbestandDetail"
                                                 << "ArtNr=4711;Ean=;LzrIdnr=0;Restriction=lo_idnr <> 7" << "";
        QTest::newRow("location") << int(Read::Ort) << "" << 1 << 102 << true << false << "GetLagerOrtBestandList"
                                  << "LoIdNr=1;LpIdNr=102" << "";
        QTest::newRow("restocking, every article") << int(Read::Nachmagazinierung) << "" << 0 << 0 << true << false
                                                   << "Nachmagazinierung" << "ArtNr=" << "";
        // Behind the leading 10 the text reads 00005004, so 5004 goes out as LzrIdnr and no
        // ArtikelNr is sent. The look-up gets the raw text as well as the decoded number.
        QTest::newRow("GS1 receipt reference") << umbuchung << "1000005004" << 0 << 0 << true << false
                                               << "GetArtikelUmbuchungList"
                                               << "LzrIdnr=5004;Bestandsgenau=True;LbsArt=0"
                                               << "ArtNr=1000005004;Ean=;LzrIdnr=5004";
        // Behind the leading 01 stand the 14 digits 04012345678901; without the leading zero they
        // give the EAN 4012345678901, which the list command receives as ArtikelNr.
        QTest::newRow("GS1 EAN") << umbuchung << "0104012345678901" << 0 << 0 << true << false
                                 << "GetArtikelUmbuchungList" << "ArtikelNr=4012345678901;Bestandsgenau=True;LbsArt=0"
                                 << "ArtNr=0104012345678901;Ean=4012345678901;LzrIdnr=0";
        // The second setting is what turns LbsArt from 0 into 1.
        QTest::newRow("article number, freely usable only")
            << umbuchung << "5001" << 0 << 0 << true << true << "GetArtikelUmbuchungList"
            << "ArtikelNr=5001;Bestandsgenau=True;LbsArt=1" << "ArtNr=5001;Ean=;LzrIdnr=0";
        // Text that cannot be decoded goes out unchanged as the article number, including umlaut,
        // spaces and question mark. With no stock row given, Bestandsgenau follows the setting and
        // is sent as False.
        QTest::newRow("undecodable text") << umbuchung << "Öl 1 l?" << 0 << 0 << false << false
                                          << "GetArtikelUmbuchungList"
                                          << "ArtikelNr=Öl 1 l?;Bestandsgenau=False;LbsArt=0"
                                          << "ArtNr=Öl 1 l?;Ean=;LzrIdnr=0";
        // Naming a stock row, here 5, adds LbsIdnr and sends Bestandsgenau=True even though the
        // setting is false.
        QTest::newRow("one stock row, cache false")
            << umbuchung << "5001" << 5 << 0 << false << false << "GetArtikelUmbuchungList"
            << "ArtikelNr=5001;LbsIdnr=5;Bestandsgenau=True;LbsArt=0" << "ArtNr=5001;Ean=;LzrIdnr=0";
    }

    void parametersAsSent()
    {
        QFETCH(int, read);
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(int, number2);
        QFETCH(bool, bestandsgenau);
        QFETCH(bool, nurFrei);
        QFETCH(QString, command);
        QFETCH(QString, lookup);
        // The settings live in the server's database and would outlast this row. The guard also
        // runs when a failed check returns early, so later tests find the usual values again.
        const auto restore = qScopeGuard([this] {
            setSetting("Lager", "Bestandsgenau", true);
            setSetting("Umbuchen", "NurFreiVerwendbareLBS", false);
        });
        setSetting("Lager", "Bestandsgenau", bestandsgenau);
        setSetting("Umbuchen", "NurFreiVerwendbareLBS", nurFrei);
        server().clearRequests();
        QVERIFY(runRead(Read(read), text, number, number2));
        const auto sent = server().requests(command);
        QCOMPARE(sent.size(), 1);
        // QTEST fetches the expected "params" column itself, which is why it has no QFETCH above.
        QTEST(paramText(sent.first().params), "params");
        if (!lookup.isEmpty()) {
            const auto lookups = server().requests("GetArtikelInfos");
            QCOMPARE(lookups.size(), 1);
            // Only the first three parameters are compared; whatever the look-up sends after them
            // is not checked here.
            QCOMPARE(paramText(lookups.first().params, 3), lookup);
        }
    }

    // The three reads: the server's rows, sorted by their default order (restocking keeps the
    // server's), on the first row; a failed read empties its table and still calls back.
    void reads_data()
    {
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("number2");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("rows");
        // The value expected in the first row, from artnr for restocking and from menge_lbs_fv
        // otherwise. An empty value marks a read that is meant to fail.
        QTest::addColumn<QString>("first");
        QTest::newRow("article") << int(Read::Artikel) << "4012345678901" << 0 << 0 << "" << "lbsidnr"
                                 << QStringList{"12", "4", "5", "6"} << "48";
        // The expected order 2, 3, 14, 6 is not an order by lbsidnr itself, so a changed default
        // sort shows up here.
        QTest::newRow("location") << int(Read::Ort) << "" << 2 << 0 << "" << "lbsidnr"
                                  << QStringList{"2", "3", "14", "6"} << "650";
        QTest::newRow("place") << int(Read::Ort) << "" << 0 << 102 << "" << "lbsidnr" << QStringList{"12", "4", "5"}
                               << "48";
        QTest::newRow("restocking") << int(Read::Nachmagazinierung) << "" << 0 << 0 << "" << "VorschlagMenge"
                                    << QStringList{"1600", "120", "150"} << "4712";
        QTest::newRow("failed article read") << int(Read::Artikel) << "5001" << 0 << 0 << "GetLagerbestandDetail"
                                             << "lbsidnr" << QStringList{} << "";
        QTest::newRow("failed location read") << int(Read::Ort) << "" << 2 << 0 << "GetLagerOrtBestandList"
                                              << "lbsidnr" << QStringList{} << "";
    }

    void reads()
    {
        QFETCH(int, read);
        QFETCH(QString, text);
        QFETCH(int, number);
        QFETCH(int, number2);
        QFETCH(QString, fault);
        QFETCH(QString, key);
        QFETCH(QString, first);
        Table *table = read == int(Read::Artikel) ? m_model->memArtikelLagerbestandList
            : read == int(Read::Ort)             ? m_model->memLagerOrtBestandList
                                                 : m_model->memNachmagazinierung;
        // A successful read comes first so that the table holds rows; only then does an empty
        // table after the fault prove that the failed read cleared it. The recorder is reset so
        // that it holds the second read alone.
        if (!fault.isEmpty()) {
            QVERIFY(runRead(Read(read), text, number, number2));
            QVERIFY(table->recordCount() > 0);
            ServerFault f;
            f.kind = ServerFault::Kind::ErrorEnvelope;
            f.command = fault;
            server().addFault(f);
            m_appl->seq.clear();
        }
        QVERIFY(runRead(Read(read), text, number, number2));
        // Taken before column() walks the table and moves the cursor off the row the read had left
        // it on.
        const int rec = table->recNo();
        QTEST(column(table, key), "rows");
        if (!first.isEmpty()) {
            QCOMPARE(rec, 1);
            table->first();
            const QString shown = read == int(Read::Nachmagazinierung) ? "artnr" : "menge_lbs_fv";
            QCOMPARE(table->fieldByName(shown)->asString(), first);
        } else {
            // The exact sequence matters: the error is reported inside the busy phase, and the
            // handler runs after that phase has ended.
            QCOMPARE(m_appl->seq, (QStringList{"start", "E:Testfehler", "end", "H"}));
        }
    }

    // The handler runs once, after both answers, whichever comes last, inside one busy
    // phase of its own; the list is sorted, on its first row, and counts as unchanged.
    void transferJoin_data()
    {
        QTest::addColumn<QString>("delayed");
        QTest::newRow("list answers last") << "GetArtikelUmbuchungList";
        QTest::newRow("look-up answers last") << "GetArtikelInfos";
    }

    void transferJoin()
    {
        QFETCH(QString, delayed);
        // Both targets are emptied so that the rows and the article checked below can only come
        // from this load.
        m_model->memUmbuchungList->emptyTable();
        GetTarnDatenModel()->memArtikel->emptyTable();
        ServerFault f;
        f.command = delayed;
        // Long enough for the other answer to arrive first, so the two data rows cover both orders
        // of completion.
        f.delayMs = 300;
        server().addFault(f);
        QVERIFY(runRead(Read::Umbuchung, "4012345678901", 0));
        // Outlasts the 300 ms delay, so a surplus handler call or a late event would be in the
        // recorder before the counts are taken.
        QTest::qWait(400);
        QCOMPARE(m_appl->seq.count(u"H:4"_qs), 1);
        QCOMPARE(m_appl->seq.last(), u"H:4"_qs);
        QCOMPARE(m_appl->seq.first(), u"start"_qs);
        QCOMPARE(m_appl->seq.count(u"start"_qs), 3); // the load's own and one per command
        QCOMPARE(m_appl->seq.count(u"end"_qs), 3);
        QCOMPARE(m_appl->busy, 0);
        // The look-up was given the EAN and resolves it to article 5001.
        QCOMPARE(GetTarnDatenModel()->memArtikel->fieldByName("art_nr")->asString(), u"5001"_qs);

        Table *list = m_model->memUmbuchungList;
        // Checked before column() is used, because that moves the cursor.
        QCOMPARE(list->recNo(), 1);
        QCOMPARE(column(list, "lbs_id"), (QStringList{"12", "4", "5", "6"}));
        QCOMPARE(column(list, "lbs_art"), (QStringList{"1", "1", "1", "2"}));
        QCOMPARE(list->deltaHandler() != nullptr, true);
        QCOMPARE(list->changeCount(), 0);
    }

    // A failed list answer: the list is empty, its change-log handler and post hooks stay off,
    // the error is reported and the handler still runs once.
    void failedListAnswer()
    {
        QVERIFY(runRead(Read::Umbuchung, "5001", 0));
        Table *list = m_model->memUmbuchungList;
        QVERIFY(list->deltaHandler());
        // The test installs these hooks itself, so finding them gone afterwards shows that the
        // failed load removed them.
        list->events().beforePost = [](Table &) {};
        list->events().afterPost = [](Table &) {};
        ServerFault f;
        f.kind = ServerFault::Kind::ErrorEnvelope;
        f.command = QStringLiteral("GetArtikelUmbuchungList");
        server().addFault(f);
        m_appl->seq.clear();
        QVERIFY(runRead(Read::Umbuchung, "5001", 0));
        QCOMPARE(list->recordCount(), 0);
        QVERIFY(!list->deltaHandler());
        QVERIFY(!list->events().beforePost);
        QVERIFY(!list->events().afterPost);
        QVERIFY(m_appl->seq.contains(u"E:Testfehler"_qs));
        // The look-up still succeeds here, yet the join completes only once and passes on the row
        // count of the emptied list.
        QCOMPARE(m_appl->seq.last(), u"H:0"_qs);
        QCOMPARE(m_appl->busy, 0);
    }

    // An empty input sends nothing, keeps the rows and the receipt reference, and reports the
    // current count at once.
    void emptyInput()
    {
        // Gives the empty input something to preserve: two rows and the reference 5004.
        QVERIFY(runRead(Read::Umbuchung, "1000005004", 0));
        QCOMPARE(m_model->LzrIdNr(), 5004);
        QCOMPARE(m_model->memUmbuchungList->recordCount(), 2);
        server().clearRequests();
        m_appl->seq.clear();
        QVERIFY(runRead(Read::Umbuchung, "", 0));
        // The busy phase opens and closes without a command inside, and the handler gets the two
        // rows already in the list.
        QCOMPARE(m_appl->seq, (QStringList{"start", "end", "H:2"}));
        QVERIFY(server().requests().isEmpty());
        QCOMPARE(m_model->LzrIdNr(), 5004);
        QCOMPARE(m_model->memUmbuchungList->recordCount(), 2);
    }

    // A missing setting raises before anything happens: no busy phase, no command, the list
    // and its handler as they were.
    void missingSetting()
    {
        QVERIFY(runRead(Read::Umbuchung, "5001", 0));
        Table *list = m_model->memUmbuchungList;
        // No SType condition here, unlike in setSetting, so the setting disappears under every
        // type and no fallback row remains.
        server().query("DELETE FROM config WHERE cfg_section = 'Umbuchen' AND cfg_key = 'NurFreiVerwendbareLBS'");
        QVERIFY(m_appl->loadConfig());
        server().clearRequests();
        m_appl->seq.clear();
        // The input differs from the one loaded before on purpose. Had the call gone on to decode
        // it, the reference would be 5004 instead of 0, and the list would no longer hold the four
        // rows of article 5001.
        QVERIFY_THROWS_EXCEPTION(EvaqConfigFehler, m_model->UmbuchungListLadeAsync("1000005004", 0, [](double) {}));
        QVERIFY(m_appl->seq.isEmpty());
        // Gives a command that was sent despite the exception time to reach the server before the
        // request list is checked.
        QTest::qWait(100);
        QVERIFY(server().requests().isEmpty());
        QCOMPARE(list->recordCount(), 4);
        QVERIFY(list->deltaHandler());
        QCOMPARE(m_model->LzrIdNr(), 0);
        // Puts the setting back, since the next test loads a transfer list and would otherwise run
        // into the same exception.
        server().query("INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueBool) "
                       "VALUES ('D', 'Umbuchen', 'NurFreiVerwendbareLBS', '', 0)");
        QVERIFY(m_appl->loadConfig());
    }

    // Runs last. Freeing the model while a transfer list loads: the reference is gone at
    // once, a second free does nothing, the busy phase ends with the model and the late
    // answers call nothing.
    void freedWhileLoading()
    {
        // Keeps the list answer outstanding while the model is freed. No event loop runs between
        // the load and the free, so neither answer can be handled before it.
        server().addFault(ServerFault::delayed(QStringLiteral("GetArtikelUmbuchungList"), 200));
        int calls = 0;
        m_model->UmbuchungListLadeAsync("5001", 0, [&](double) { ++calls; });
        FreeTarnLagerModel();
        QCOMPARE(GetTarnLagerModel(), nullptr);
        FreeTarnLagerModel();
        // Twice the delay, so the late answer has arrived by the time the call count is checked.
        QTest::qWait(400);
        QCOMPARE(calls, 0);
        QCOMPARE(m_appl->busy, 0);
        // The object is gone; cleanup goes through the free function and does not use this
        // pointer.
        m_model = nullptr;
    }
};

VAQ_TEST_MAIN(TestLagerModel)
#include "tst_lagermodel.moc"
