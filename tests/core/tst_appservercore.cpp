/*
 * Tests the application-server core end to end against a local test server. Most tests build
 * Services, create a core on them, run a command and compare the recorded sequence of busy
 * signals, status messages, table events and handler calls. Faults added to the server delay,
 * refuse or drop answers, which gives the tests their failures and their time in flight. One
 * server, one opener and one private folder serve all tests, so init clears the requests, faults
 * and opened files before each run.
 */
#include "VaqTestMain.h"

#include "VaqTestOpener.h"
#include "VaqTestServer.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnSettingsCache.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/base/TvaqTarnUserInfo.h"

#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerAuth.h"
#include "os/TvaqFileFunctions.h"
#include "settings/TvaqXmlSettings.h"
#include "table/Table.h"
#include "table/TableItemModel.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

using Core = TvaqTarnAppServerCore;

// What the main form would see: busy starts and ends and status messages, in order.
struct Recorder
{
    // One list for all sources: TargetTable and the handlers append to it too, which is what makes
    // the order between them testable.
    QStringList seq;
    int busy = 0;
    // The highest number of brackets open at once; busy alone returns to 0 and would not show that
    // two commands overlapped.
    int maxBusy = 0;

    // The handlers hold the address of this recorder, so it must not be moved or copied away while
    // the two services can still call them.
    void attach(TvaqTarnAsyncCore &async, TvaqTarnLogCore &log)
    {
        async.SetOnAsyncWork([this](TvaqTarnAsyncWorkType type) {
            const bool start = type == TvaqTarnAsyncWorkType::awtStart;
            busy += start ? 1 : -1;
            maxBusy = std::max(maxBusy, busy);
            seq << (start ? QStringLiteral("start") : QStringLiteral("end"));
        });
        log.SetOnLog([this](TvaqProtocolType type, const QString &text, const QString &) {
            // Indexed by the numeric value of the type, so the three prefixes must stay in the
            // order of the enumeration.
            static const char *const prefix[] = {"I:", "W:", "E:"};
            seq << QString::fromLatin1(prefix[int(type)]) + text;
        });
    }
};

// The services a core needs, with a recorder on them.
struct Services
{
    TvaqTarnAsyncCore async;
    TvaqTarnLogCore log;
    TvaqTarnUserInfo user;
    Recorder rec;

    Services() { rec.attach(async, log); }
    // The core gets the addresses of the three services. Tests declare Services before the core,
    // so that the core is destroyed first.
    std::unique_ptr<Core> core(const QString &iniPath) { return std::make_unique<Core>(&async, &log, &user, iniPath); }
    // User 11 of mandant 01 is what the token and download checks expect later.
    void logIn() { user.SetUserInfo({QStringLiteral("01"), 11, QStringLiteral("LAGER1"), TUserLevel::ulStandard}); }
};

using vaqtest::RecordingOpener;

// A store whose configuration table the test fills.
class FixtureSettings : public TvaqCustomSettings
{
public:
    // Builds the columns of the configuration table by hand and opens it empty; rows come from
    // set.
    FixtureSettings() : TvaqCustomSettings(nullptr, QStringLiteral("vaqTarn"))
    {
        Table &t = *memConfig();
        for (const char *name : {"SType", "cfg_kz", "cfg_section", "cfg_key", "cfd_mandant", "cfg_suffix", "cfd_suffix",
                                 "ValueString", "ValueMemo"})
            t.addFieldDef(QString::fromLatin1(name), FieldType::String, 50);
        t.addFieldDef(QStringLiteral("ValueInt"), FieldType::Integer);
        t.addFieldDef(QStringLiteral("ValueFloat"), FieldType::Float);
        t.addFieldDef(QStringLiteral("ValueBool"), FieldType::Boolean);
        t.addFieldDef(QStringLiteral("ValueDate"), FieldType::DateTime);
        t.open();
    }
    // Appends one setting. The value goes only into the named column, so the caller has to choose
    // the one that fits the type, such as ValueInt for a number of decimals. Mandant and suffix
    // are stored as empty strings.
    void set(const QString &section, const QString &key, const QString &column, const QVariant &value)
    {
        Table &t = *memConfig();
        t.append();
        t.field(QStringLiteral("SType"))->setValue(QStringLiteral("S"));
        t.field(QStringLiteral("cfg_kz"))->setValue(QStringLiteral("S"));
        t.field(QStringLiteral("cfg_section"))->setValue(section);
        t.field(QStringLiteral("cfg_key"))->setValue(key);
        t.field(QStringLiteral("cfd_mandant"))->setValue(QString());
        t.field(QStringLiteral("cfg_suffix"))->setValue(QString());
        t.field(column)->setValue(value);
        t.post();
    }

protected:
    // Nothing is fetched and the handler is not called, since the rows are already in the table.
    void DoInitAsync(TFinishedHandler) override {}
    void DoInit() override {}
};

// A table of field definitions with two old rows.
struct TargetTable
{
    Table table;
    // Takes the address of table, so it has to be declared after it.
    TableItemModel model{&table};
    QStringList *seq = nullptr;

    explicit TargetTable(QStringList *sequence) : seq(sequence)
    {
        table.addField(QStringLiteral("fieldname"), FieldType::String, 100);
        table.addField(QStringLiteral("displaylabel"), FieldType::String, 100);
        table.open();
        for (const char *name : {"alt1", "alt2"}) {
            table.append();
            table.field(QStringLiteral("fieldname"))->setValue(QString::fromLatin1(name));
            table.post();
        }
        // Hooked up after the two rows are in, so that filling the table leaves no entries in the
        // sequence.
        table.events().afterScroll = [this](Table &) { *seq << QStringLiteral("scroll"); };
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { *seq << QStringLiteral("reset"); });
    }
};

// Waits up to 15 seconds until the sequence holds the given number of busy ends. It counts the
// whole list, so a test that waits for a further command has to clear seq or raise the number.
bool waitForEnd(const Recorder &rec, int ends = 1)
{
    return QTest::qWaitFor([&] { return rec.seq.count(QStringLiteral("end")) >= ends; }, 15000);
}

} // namespace

// The application-server core against the test application server.
class TestAppServerCore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        // The client must know the test server's certificate before the first command; the path is
        // asked for after the start has succeeded.
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
        TvaqFileFunctions::setTempFolder(m_dir.filePath(QStringLiteral("private")));
        m_opener = std::make_shared<RecordingOpener>();
        TvaqFileFunctions::setShellOpener(m_opener);
    }
    void cleanupTestCase()
    {
        // Opener and temporary folder are global to the process, so both are reset before this
        // object and its folder go away.
        TvaqFileFunctions::setShellOpener(nullptr);
        TvaqFileFunctions::setTempFolder(QString());
        TvaqAppServerFunctions::Finalize();
    }
    void init()
    {
        // Runs before each test function and each data row. Tests count requests and opened files,
        // and a fault left over from one run would strike the next.
        m_fixture.server().clearRequests();
        m_fixture.server().clearFaults();
        m_opener->opened.clear();
    }

    void serverUrl_data()
    {
        QTest::addColumn<QString>("iniText");
        QTest::addColumn<QString>("url");
        // A null text means that no file is written at all, unlike the second row, whose file
        // exists but lacks the key.
        QTest::newRow("no ini") << QString() << Core::DefaultAppServerUrl;
        QTest::newRow("no key") << "[Allgemein]\nJwtKey=x\n" << Core::DefaultAppServerUrl;
        QTest::newRow("key, names in any case") << "[allgemein]\nxmlserver=https://erp.example:9443\n"
                                                << "https://erp.example:9443";
    }
    void serverUrl()
    {
        QFETCH(QString, iniText);
        QFETCH(QString, url);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vaqTarn.ini"));
        if (!iniText.isNull()) {
            // The file object ends with this block, which closes the file and writes its content
            // out before the core reads it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(iniText.toUtf8());
        }
        Services s;
        const auto core = s.core(path);
        QCOMPARE(core->AppServerUrl(), url);
        // The address must arrive in three places: the core itself, its settings, and the host of
        // each command record it makes.
        QCOMPARE(core->Settings()->XmlServerAdresse(), url);
        QCOMPARE(core->MakeDefaultCmdParams(QStringLiteral("X")).Host, url);
    }

    // The token names the current user at the moment the parameters are made.
    void defaultParamsCarryTheCurrentUser()
    {
        Services s;
        const auto core = s.core(m_fixture.iniPath());
        auto p = core->MakeDefaultCmdParams(QStringLiteral("DaKopfGet"));
        QCOMPARE(p.Cmd, QStringLiteral("DaKopfGet"));
        QCOMPARE(p.Host, m_fixture.url().toString());
        QCOMPARE(p.CmdType, ctXml);
        QCOMPARE(p.ParamList.Count(), 0);
        auto claims = TvaqAppServerAuth::CheckToken(p.Token);
        QVERIFY2(claims.Valid, qPrintable(claims.Info));
        // Nobody is logged in yet, so the token carries user -1 and an empty mandant. The same
        // core must then name user 11 after the login, which shows that the user is read per call
        // and not kept from construction.
        QCOMPARE(claims.UserId, -1);
        QCOMPARE(claims.Mandant, QString());
        QCOMPARE(claims.AppName, QStringLiteral("vaqTarn"));

        s.logIn();
        claims = TvaqAppServerAuth::CheckToken(core->MakeDefaultCmdParams(QString()).Token);
        QCOMPARE(claims.UserId, 11);
        QCOMPARE(claims.Mandant, QStringLiteral("01"));
    }

    void tableLoad_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("emptyOnError");
        QTest::addColumn<QString>("row"); // a row the table holds afterwards; "" = no rows
        QTest::addColumn<QStringList>("seq");
        // No "scroll" appears here although the rows change: the table's events stay off during
        // the load, and the attached model sees a single reset.
        const QStringList ok{"start", "reset", "end", "handler"};
        QTest::newRow("success") << false << true << "VonLoKz" << ok;
        QTest::newRow("success, keeping on error") << false << false << "VonLoKz" << ok;
        QTest::newRow("error empties") << true << true << ""
                                       << QStringList{"start", "E:Testfehler", "reset", "end", "handler"};
        QTest::newRow("error keeps") << true << false << "alt1" << QStringList{"start", "E:Testfehler", "end", "handler"};
    }
    // The answer replaces the rows, or a failure empties or keeps them; while the command runs
    // the table keeps its rows and tells nobody; events and controls are back on before the
    // busy end, which comes before the handler.
    void tableLoad()
    {
        QFETCH(bool, fails);
        QFETCH(bool, emptyOnError);
        QFETCH(QString, row);
        QFETCH(QStringList, seq);

        ServerFault fault;
        // The kind None still applies the delay, so the success rows also have a time in flight to
        // look into.
        fault.kind = fails ? ServerFault::Kind::ErrorEnvelope : ServerFault::Kind::None;
        fault.command = QStringLiteral("GetTabdefDaten");
        // Three times the 100 ms wait below, so the checks in between run while the answer is
        // still out.
        fault.delayMs = 300;
        m_fixture.server().addFault(fault);

        Services s;
        const auto core = s.core(m_fixture.iniPath());
        TargetTable target(&s.rec.seq);
        int handlerCalls = 0;
        bool handlerSuccess = false;
        const auto p = core->MakeDefaultCmdParams(QStringLiteral("GetTabdefDaten"));
        const auto handler = [&](const Core::TvaqAppServerCmdResult &r) {
            // Counted before the checks: a failing QVERIFY leaves only this lambda, and the wait
            // below must still end.
            ++handlerCalls;
            handlerSuccess = r.FSuccess;
            QVERIFY(target.table.eventsEnabled());
            QVERIFY(!target.table.controlsDisabled());
            s.rec.seq << QStringLiteral("handler");
        };
        // The two calls differ only on failure: the first empties the target, the second keeps its
        // rows.
        if (emptyOnError)
            core->CMDToDataSetAsync(p, &target.table, handler);
        else
            core->CMDToDataSetAsyncNotEmpty(p, &target.table, handler);

        QTest::qWait(100);
        QCOMPARE(s.rec.seq, QStringList{"start"});
        QCOMPARE(target.table.recordCount(), 2);
        target.table.next(); // the target's own scroll in flight raises no event
        QCOMPARE(s.rec.seq, QStringList{"start"});

        QVERIFY(QTest::qWaitFor([&] { return handlerCalls > 0; }, 15000));
        // Gives a wrong second call of the handler time to arrive before the count is compared.
        QTest::qWait(30);
        QCOMPARE(handlerCalls, 1);
        QCOMPARE(handlerSuccess, !fails);
        QCOMPARE(s.rec.seq, seq);
        QCOMPARE(target.table.isEmpty(), row.isEmpty());
        if (!row.isEmpty())
            QVERIFY(target.table.locate(QStringLiteral("fieldname"), row));
        // Only the row that keeps on error expects alt1, and only there must alt2 still exist.
        // After a success or an emptying failure both old rows are gone.
        QCOMPARE(target.table.locate(QStringLiteral("fieldname"), QStringLiteral("alt2")), row == u"alt1");
    }

    // Two loads at once: two brackets open, each table gets its own answer.
    void twoLoadsAtOnce()
    {
        Services s;
        const auto core = s.core(m_fixture.iniPath());
        Table defs;
        defs.addField(QStringLiteral("fieldname"), FieldType::String, 100);
        defs.open();
        Table config;
        config.addField(QStringLiteral("cfg_key"), FieldType::String, 50);
        config.open();
        int done = 0;
        auto pConfig = core->MakeDefaultCmdParams(QStringLiteral("GetConfig"));
        pConfig.ParamList.Add(QStringLiteral("Application"), QStringLiteral("vaqTarn"), TvaqCmdParam::ftString);
        core->CMDToDataSetAsync(core->MakeDefaultCmdParams(QStringLiteral("GetTabdefDaten")), &defs,
                                [&](const auto &) { ++done; });
        core->CMDToDataSetAsync(pConfig, &config, [&](const auto &) { ++done; });
        // Checked without running the event loop, so both starts must be signalled within the
        // calls themselves, not when the answers arrive.
        QCOMPARE(s.rec.busy, 2);
        QVERIFY(QTest::qWaitFor([&] { return done == 2; }, 15000));
        QCOMPARE(s.rec.busy, 0);
        // Shows that the brackets really overlapped; two loads one after the other would give 1.
        QCOMPARE(s.rec.maxBusy, 2);
        QVERIFY(defs.locate(QStringLiteral("fieldname"), QStringLiteral("VonLoKz")));
        QVERIFY(config.locate(QStringLiteral("cfg_key"), QStringLiteral("AnzahlKommaMenge")));
    }

    // A target freed in flight: the table steps are skipped, busy end and handler still run.
    // A core freed in flight: its completion does nothing.
    void freedWhileRunning()
    {
        ServerFault fault;
        fault.command = QStringLiteral("GetTabdefDaten");
        fault.delayMs = 200;
        // One use for the table load and one for the plain command further down.
        fault.times = 2;
        m_fixture.server().addFault(fault);

        Services s;
        auto core = s.core(m_fixture.iniPath());
        auto table = std::make_unique<Table>();
        table->addField(QStringLiteral("fieldname"), FieldType::String, 100);
        table->open();
        int calls = 0;
        core->CMDToDataSetAsync(core->MakeDefaultCmdParams(QStringLiteral("GetTabdefDaten")), table.get(),
                                [&](const auto &) { ++calls; });
        // Destroys the target while the delayed answer is on its way; the load must notice this by
        // itself.
        table.reset();
        QVERIFY(waitForEnd(s.rec));
        QTest::qWait(30);
        QCOMPARE(calls, 1);
        QCOMPARE(s.rec.busy, 0);

        // Only the second command is to be seen from here on; its single "start" is compared at
        // the end.
        s.rec.seq.clear();
        core->CmdAsync(core->MakeDefaultCmdParams(QStringLiteral("GetTabdefDaten")), [&](const auto &) { ++calls; });
        core.reset();
        // Waits until the server has both requests, so that the core is known to have sent the
        // second one before its completion is judged.
        QVERIFY(QTest::qWaitFor([&] { return m_fixture.server().requests().size() == 2; }, 15000));
        // Longer than the 200 ms delay, so the answer has had time to come. The count of 1 is from
        // the first command, and the missing "end" shows that a destroyed core signals nothing
        // more.
        QTest::qWait(400);
        QCOMPARE(calls, 1);
        QCOMPARE(s.rec.seq, QStringList{"start"});
    }

    // A load step that throws (the target's calculation fails while its rows are taken over):
    // the error is reported, events and controls are back on before the busy end, and the
    // handler gets a failure whose outcome is unknown (the server carried the command out).
    void throwingLoadStep()
    {
        Services s;
        const auto core = s.core(m_fixture.iniPath());
        Table target;
        target.addField(QStringLiteral("fieldname"), FieldType::String, 100);
        target.addField(QStringLiteral("laenge"), FieldType::Integer, 0, FieldKind::Calculated);
        // The calculated field makes the table call this while the answer's rows go in, which puts
        // the exception into the middle of the take-over.
        target.events().onCalcFields = [&target](Table &ATable) {
            if (&ATable == &target)
                throw TableError(QStringLiteral("Rechenfehler"));
        };
        target.open();
        std::optional<Core::TvaqAppServerCmdResult> result;
        core->CMDToDataSetAsync(core->MakeDefaultCmdParams(QStringLiteral("GetTabdefDaten"), ceChangesNothing), &target,
                                [&](const Core::TvaqAppServerCmdResult &r) {
                                    // Checked inside the handler as well as at the end, since a
                                    // caller may use the table right here.
                                    QVERIFY(target.eventsEnabled());
                                    QVERIFY(!target.controlsDisabled());
                                    s.rec.seq << QStringLiteral("handler");
                                    result = r;
                                });
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 15000));
        QVERIFY(!result->FSuccess);
        // Holds although the command is marked ceChangesNothing: the failure came after the server
        // had answered.
        QVERIFY(result->FOutcomeUnknown);
        QVERIFY(result->FErrorText.contains(QStringLiteral("Rechenfehler")));
        // The expected message is built from the result, so the reported text and the one given to
        // the handler must be the same.
        QCOMPARE(s.rec.seq, (QStringList{"start", "E:" + result->FErrorText, "end", "handler"}));
        QVERIFY(target.eventsEnabled());
        QVERIFY(!target.controlsDisabled());
    }

    void cmdAsyncReportsFailures()
    {
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("LoginAppServer");
        fault.errorText = QStringLiteral("Benutzer gesperrt");
        fault.times = 1;
        m_fixture.server().addFault(fault);
        Services s;
        const auto core = s.core(m_fixture.iniPath());
        QString code;
        core->CmdAsync(core->MakeDefaultCmdParams(QStringLiteral("LoginAppServer")), [&](const auto &r) {
            code = r.FErrorCode;
            s.rec.seq << QStringLiteral("handler");
        });
        QVERIFY(waitForEnd(s.rec));
        // The message stands inside the bracket and the handler comes last, the same order as for
        // table loads.
        QCOMPARE(s.rec.seq, (QStringList{"start", "E:Benutzer gesperrt", "end", "handler"}));
        QCOMPARE(code, QStringLiteral("X99"));
    }

    // A change whose answer is lost is left to its model's read-back: the transport's text is
    // not reported. A load with the same loss (again on the transport's one repetition of a
    // read), and a change refused plainly, are reported.
    void unknownOutcomeOfAChange_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("table");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("reported");
        // Kept as int so that the column needs no registered type for the enumeration; the test
        // converts it back.
        const int drop = int(ServerFault::Kind::DropAfterCommand);
        const int refused = int(ServerFault::Kind::ErrorEnvelope);
        QTest::newRow("change, lost answer") << true << false << drop << false;
        QTest::newRow("change into a table, lost answer") << true << true << drop << false;
        QTest::newRow("load, lost answer") << false << false << drop << true;
        QTest::newRow("table load, lost answer") << false << true << drop << true;
        QTest::newRow("change, refused") << true << false << refused << true;
        QTest::newRow("change into a table, refused") << true << true << refused << true;
    }
    void unknownOutcomeOfAChange()
    {
        QFETCH(bool, change);
        QFETCH(bool, table);
        QFETCH(int, kind);
        QFETCH(bool, reported);
        ServerFault fault;
        fault.kind = ServerFault::Kind(kind);
        fault.command = QStringLiteral("GetTabdefDaten");
        // A read is sent again once after a dropped connection.
        fault.times = change ? 1 : 100;
        // With 1 use a change loses its only answer. The 100 uses for a load also catch the
        // repetition, which would otherwise succeed and leave nothing to report.
        m_fixture.server().addFault(fault);
        Services s;
        const auto core = s.core(m_fixture.iniPath());
        const auto params =
            core->MakeDefaultCmdParams(QStringLiteral("GetTabdefDaten"), change ? ceChanges : ceChangesNothing);
        std::optional<Core::TvaqAppServerCmdResult> result;
        const auto handler = [&](const Core::TvaqAppServerCmdResult &r) {
            result = r;
            s.rec.seq << QStringLiteral("handler");
        };
        Table target;
        target.addField(QStringLiteral("fieldname"), FieldType::String, 100);
        target.open();
        // The same expectations hold for both calls, so the rule does not depend on whether a
        // table is the target.
        if (table)
            core->CMDToDataSetAsync(params, &target, handler);
        else
            core->CmdAsync(params, handler);
        QVERIFY(QTest::qWaitFor([&] { return result.has_value(); }, 15000));
        QVERIFY(!result->FSuccess);
        // Only a change with a lost answer is unknown. A refused change was answered, and a load
        // that failed changed nothing, so both give false.
        QCOMPARE(result->FOutcomeUnknown, change && kind == int(ServerFault::Kind::DropAfterCommand));
        const QStringList expected = reported ? QStringList{"start", "E:" + result->FErrorText, "end", "handler"}
                                              : QStringList{"start", "end", "handler"};
        QCOMPARE(s.rec.seq, expected);
    }

    // The read-back's own load reports nothing: the read-back tells the user once.
    void readBackLoadIsNotReported()
    {
        m_fixture.server().addFault({ServerFault::Kind::ErrorEnvelope, QStringLiteral("GetTabdefDaten")});
        Services s;
        const auto core = s.core(m_fixture.iniPath());
        Table target;
        target.addField(QStringLiteral("fieldname"), FieldType::String, 100);
        target.open();
        // The old row makes the last check meaningful: a count of 0 then shows that the failed
        // load emptied the table.
        target.append();
        target.field(QStringLiteral("fieldname"))->setAsString(QStringLiteral("alt"));
        target.post();
        // Stays empty until the handler runs, so a call with false can be told from no call at
        // all.
        std::optional<bool> success;
        core->CMDToDataSetAsyncNachlesen(core->MakeDefaultCmdParams(QStringLiteral("GetTabdefDaten"), ceChangesNothing),
                                         &target, [&](const Core::TvaqAppServerCmdResult &r) {
                                             success = r.FSuccess;
                                             s.rec.seq << QStringLiteral("handler");
                                         });
        QVERIFY(QTest::qWaitFor([&] { return success.has_value(); }, 15000));
        QVERIFY(!*success);
        // Compared with a plain table load that fails, only the "E:" entry is missing.
        QCOMPARE(s.rec.seq, (QStringList{"start", "end", "handler"}));
        QCOMPARE(target.recordCount(), 0);
    }

    void initFillsTheCache()
    {
        Services s;
        const auto core = s.core(m_fixture.iniPath());
        int calls = 0;
        bool ok = false;
        core->InitAsync([&](bool success) {
            ++calls;
            ok = success;
        });
        QVERIFY(QTest::qWaitFor([&] { return calls > 0; }, 15000));
        QVERIFY(ok);
        // The whole initialization counts as one bracket, whatever it loads inside.
        QCOMPARE(s.rec.seq, (QStringList{"start", "end"}));
        QCOMPARE(core->Settings()->AppServerSystemTyp(), stPelmoRest);
        const TvaqTarnSettingsCache &cache = core->SettingsCache();
        QCOMPARE(cache.MengeNachkomma(), 3);
        // Follows from the 3 decimals checked above: a thousands mark, a zero and three decimal
        // places.
        QCOMPARE(cache.MengeFormat(), QStringLiteral(",0.000"));
        QCOMPARE(cache.KommissionierenMengePositionNeu(), 1.0);
        QVERIFY(cache.LagerBestandsgenau());
        QCOMPARE(cache.MengenEingabeTypeAbgang(), TTarnMengenEingabeType::ometImmer2MengenFelder);
    }

    void initFails_data()
    {
        QTest::addColumn<bool>("serverStopped");
        QTest::newRow("server unreachable") << true;
        QTest::newRow("cached setting missing") << false;
    }
    // Both end the bracket and hand false to the handler with the cache left empty; a missing
    // setting is reported.
    void initFails()
    {
        QFETCH(bool, serverStopped);
        QTemporaryDir dir;
        QString ini = m_fixture.iniPath();
        if (serverStopped) {
            ini = dir.filePath(QStringLiteral("vaqTarn.ini"));
            // Nothing is expected to listen at this address, so the connection itself fails.
            QVERIFY(vaqtest::writeClientIni(ini, QUrl(QStringLiteral("https://127.0.0.1:1")), m_fixture.key(), QString()));
        } else {
            // Removes one setting that the cache needs, while the server goes on answering.
            m_fixture.server().query(QStringLiteral(
                "DELETE FROM config WHERE cfg_section = 'Lager' AND cfg_key = 'ZugangBuchenMengeneingabe'"));
        }
        Services s;
        const auto core = s.core(ini);
        int calls = 0;
        // Starts as true, so the false checked below can only come from the handler.
        bool ok = true;
        core->InitAsync([&](bool success) {
            ++calls;
            ok = success;
        });
        QVERIFY(QTest::qWaitFor([&] { return calls > 0; }, 15000));
        // Put back before the checks below, because a failing check leaves the function and later
        // tests use the same configuration.
        if (!serverStopped)
            m_fixture.server().query(QStringLiteral(
                "INSERT INTO config (SType, cfg_section, cfg_key, cfd_mandant, ValueInt) "
                "VALUES ('D', 'Lager', 'ZugangBuchenMengeneingabe', '', 0)"));
        QTest::qWait(30);
        QCOMPARE(calls, 1);
        QVERIFY(!ok);
        QCOMPARE(s.rec.busy, 0);
        // The unreachable server gives only "start" and "end"; the missing setting adds its
        // message between them, which is why entry 1 is examined next.
        QCOMPARE(s.rec.seq.size(), serverStopped ? 2 : 3);
        if (!serverStopped)
            QVERIFY2(s.rec.seq[1].startsWith(QStringLiteral("E:")) && s.rec.seq[1].contains(u"ZugangBuchenMengeneingabe"),
                     qPrintable(s.rec.seq[1]));
        // Zero decimals and an empty format are the values of a cache that was not filled.
        // Settings that could be read before the failure must not show either.
        QCOMPARE(core->SettingsCache().MengeNachkomma(), 0);
        QCOMPARE(core->SettingsCache().MengeFormat(), QString());
        QVERIFY(!core->SettingsCache().LagerBestandsgenau());
    }

    void settingsCache_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("transferZugang");
        QTest::addColumn<int>("abgang");
        QTest::addColumn<QString>("format");
        // The format has as many zeros after the point as there are decimals, and no point for 0.
        QTest::newRow("no decimals") << 0 << false << 0 << ",0";
        QTest::newRow("two decimals, transfer by booking in") << 2 << true << 1 << ",0.00";
        // 7 belongs to no member of the enumeration; the cache must hand it on unchanged and not
        // replace it.
        QTest::newRow("three decimals, mode outside the members") << 3 << false << 7 << ",0.000";
    }
    void settingsCache()
    {
        QFETCH(int, decimals);
        QFETCH(bool, transferZugang);
        QFETCH(int, abgang);
        QFETCH(QString, format);
        FixtureSettings settings;
        settings.set("Kommissionieren", "MengePositionNeu", "ValueFloat", 1.5);
        settings.set("Wareneingang", "MengePositionNeu", "ValueFloat", 2.0);
        settings.set("Lager", "Bestandsgenau", "ValueBool", true);
        // Abgang takes its number from the data row while Zugang is fixed at 2, so a mix-up of the
        // two keys shows up in the rows with 0, 1 and 7.
        settings.set("Lager", "AbgangBuchenMengeneingabe", "ValueInt", abgang);
        settings.set("Lager", "ZugangBuchenMengeneingabe", "ValueInt", 2);
        settings.set("Umbuchen", "MengenEingabeType", "ValueBool", transferZugang);
        settings.set("Umbuchen", "LagerplatzScann", "ValueBool", true);
        settings.set("Allgemein", "AnzahlKommaMenge", "ValueInt", decimals);

        TvaqTarnSettingsCache cache;
        cache.Init(settings);
        QCOMPARE(cache.MengeNachkomma(), decimals);
        QCOMPARE(cache.MengeFormat(), format);
        QCOMPARE(int(cache.MengenEingabeTypeAbgang()), abgang);
        QCOMPARE(cache.MengenEingabeTypeZugang(), TTarnMengenEingabeType::ometImmer1MengenFeld);
        // This setting is a bool, not a number: true selects booking in, false booking out.
        QCOMPARE(cache.MengenEingabeTypeUmbuchen(), transferZugang ? TTarnMengenEingabeTypeUmbuchen::ometuZugang
                                                                   : TTarnMengenEingabeTypeUmbuchen::ometuAbgang);
        QCOMPARE(cache.KommissionierenMengePositionNeu(), 1.5);
        QCOMPARE(cache.WareneingangMengePositionNeu(), 2.0);
        QVERIFY(cache.LagerBestandsgenau());
        QVERIFY(cache.UmbuchenLagerplatzScann());
    }

    void print_data()
    {
        QTest::addColumn<QString>("answer");   // "" the server's own command; "-" no FileLink
        QTest::addColumn<bool>("commandFails");
        QTest::addColumn<QString>("outcome"); // the last status message; "*" ends a prefix
        QTest::addColumn<QString>("download"); // path of the GET; "" none
        const QString started = QStringLiteral("I:Drucke ABAB240501 mit Druckart LS");
        QTest::newRow("printed and opened") << "" << false << "I:Fertig mit Drucken" << "/files/Druck-";
        QTest::newRow("command error") << "" << true << "E:Testfehler" << "";
        QTest::newRow("no link") << "-" << false << "E:Empty FileLink" << "";
        QTest::newRow("foreign link") << "https://example.invalid/files/x.pdf" << false
                                      << "E:Fehler bei DownloadFile: *" << "";
        QTest::newRow("unknown file") << "{APPSERVERBASEURL}/files/fehlt.pdf" << false
                                      << "E:Fehler bei DownloadFile: *" << "/files/fehlt.pdf";
        QTest::newRow("marker in lower case") << "{appServerBaseUrl}/files/Lieferschein-AB240501.pdf" << false
                                              << "I:Fertig mit Drucken" << "/files/Lieferschein-AB240501.pdf";
    }
    // Every branch: the info first, one busy start and one end; a success opens the file
    // downloaded into the private folder under the business case's name.
    void print()
    {
        QFETCH(QString, answer);
        QFETCH(bool, commandFails);
        QFETCH(QString, outcome);
        QFETCH(QString, download);
        TestAppServer &server = m_fixture.server();
        // Replaces the server's own print command for this row. The answer "-" leaves out FileLink
        // altogether instead of sending it empty.
        if (!answer.isEmpty()) {
            server.addCommand({QStringLiteral("GefallDruck"), CommandAccess::User, [answer](CommandContext &) {
                                   CommandAnswer a;
                                   if (answer != u"-")
                                       a.value(QStringLiteral("FileLink"), answer);
                                   return a;
                               }});
        }
        if (commandFails) {
            ServerFault fault;
            fault.kind = ServerFault::Kind::ErrorEnvelope;
            fault.command = QStringLiteral("GefallDruck");
            fault.times = 1;
            server.addFault(fault);
        }
        Services s;
        s.logIn();
        const auto core = s.core(m_fixture.iniPath());
        core->PrintGefallAndOpenFile(QStringLiteral("AB"), QStringLiteral("AB240501"), QStringLiteral("LS"));
        // Kept in a variable and checked only after the command has been put back; a QVERIFY here
        // could return early and leave the replacement to the rows that follow.
        const bool ended = waitForEnd(s.rec);
        QTest::qWait(30);
        CommandRegistry builtIn;
        registerPrintCommands(builtIn);
        // Done for every row, also for those that did not replace the command.
        server.addCommand(*builtIn.find(QStringLiteral("GefallDruck")));
        QVERIFY(ended);

        // Start, info, outcome and end: each branch reports exactly one outcome, even when both
        // the print and the download could fail.
        QCOMPARE(s.rec.seq.size(), 4);
        QCOMPARE(s.rec.seq[0], QStringLiteral("start"));
        QCOMPARE(s.rec.seq[1], QStringLiteral("I:Drucke ABAB240501 mit Druckart LS"));
        // The asterisk is cut off and the rest compared as a prefix, because the remainder is the
        // download's own error text.
        if (outcome.endsWith(u'*'))
            QVERIFY2(s.rec.seq[2].startsWith(outcome.chopped(1)), qPrintable(s.rec.seq[2]));
        else
            QCOMPARE(s.rec.seq[2], outcome);
        QCOMPARE(s.rec.seq[3], QStringLiteral("end"));

        const auto print = server.lastRequest(QStringLiteral("GefallDruck"));
        QVERIFY(print);
        // Compared as an ordered list, so names, values and sequence all have to match. The status
        // text above joins the first two values, hence AB followed by AB240501.
        QCOMPARE(print->params.list, (QList<QPair<QString, QString>>{{"GfKreis", "AB"}, {"GfNr", "AB240501"},
                                                                      {"Druckart", "LS"}}));
        QList<LoggedRequest> gets;
        for (const LoggedRequest &r : server.requests())
            if (r.method == "GET")
                gets << r;
        // A row without a download path must not send a GET to the test server, so the foreign
        // link may not be asked for here.
        QCOMPARE(gets.size(), download.isEmpty() ? 0 : 1);
        if (!download.isEmpty()) {
            QVERIFY2(gets[0].path.startsWith(download), qPrintable(gets[0].path));
            // The download has to carry the logged-in user just as the command does.
            QCOMPARE(gets[0].userId, 11);
        }

        const bool opened = outcome == u"I:Fertig mit Drucken";
        QCOMPARE(m_opener->opened.size(), opened ? 1 : 0);
        if (opened) {
            const QFileInfo file(m_opener->opened[0]);
            QVERIFY2(file.fileName().startsWith(u"ABAB240501") && file.suffix() == u"pdf", qPrintable(file.fileName()));
            // absolutePath ends without a slash while the folder's name has one, so it is added
            // for the comparison.
            QCOMPARE(file.absolutePath() + u'/', TvaqFileFunctions::vaqTempFolder());
            QFile pdf(file.filePath());
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            // Reads the header from disk, which shows that the answer's content was stored and not
            // just a file with the right name.
            QVERIFY(pdf.read(5) == "%PDF-");
        }
    }

private:
    vaqtest::TestServerFixture m_fixture;
    QTemporaryDir m_dir;
    // Shared with TvaqFileFunctions, so the tests can read and clear the list of opened files
    // while it is installed.
    std::shared_ptr<RecordingOpener> m_opener;
};

VAQ_TEST_MAIN(TestAppServerCore)
#include "tst_appservercore.moc"
