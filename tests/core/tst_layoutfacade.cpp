#include "VaqTestMain.h"

#include "VaqTestServer.h"
#include "core/appserver/TvaqTarnAppServerCore.h"
#include "core/appserver/TvaqTarnLayoutmanager.h"
#include "core/base/TvaqTarnAsyncCore.h"
#include "core/base/TvaqTarnLogCore.h"
#include "core/base/TvaqTarnUserInfo.h"

#include "appserver/AppServerTransport.h"
#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/gridutils/TvaqcxUtilsXml.h"

#include <memory>

namespace {

// One grid view of the form class "TViewFacade" over its own open table.
struct View
{
    View(const QString &name)
    {
        for (const char *f : {"id", "artnr", "menge"})
            table.addField(QString::fromLatin1(f), FieldType::String, 20);
        table.open();
        model = std::make_unique<TableItemModel>(&table);
        view = std::make_unique<GridView>();
        view->setObjectName(name);
        view->setOwnerClassName(QStringLiteral("TViewFacade"));
        view->setDataSource(&table, model.get());
        for (const char *f : {"id", "artnr", "menge"})
            view->addColumn(name + QString::fromLatin1(f), QString::fromLatin1(f))->setWidth(80);
        view->setLockedStateImage(true, QStringLiteral("Lade..."));
    }
    GridColumn *col(const char *field) const { return view->column(view->objectName() + QString::fromLatin1(field)); }

    Table table;
    std::unique_ptr<TableItemModel> model;
    std::unique_ptr<GridView> view;
};

// A master view with a detail pattern.
struct MasterDetail
{
    MasterDetail(const QString &master, const QString &detail) : m(master), d(detail)
    {
        m.view->setDetail(d.view.get(), QStringLiteral("id"), QStringLiteral("id"));
    }
    View m;
    View d;
};

// The facade with its services; a recorder of busy notices, status messages and the handler.
struct Facade
{
    TvaqTarnAsyncCore async;
    TvaqTarnLogCore log;
    TvaqTarnUserInfo user;
    std::unique_ptr<TvaqTarnAppServerCore> core;
    std::unique_ptr<TvaqTarnLayoutmanager> facade;
    QStringList seq;
    int handlerCalls = 0;
    bool handlerResult = false;

    explicit Facade(const QString &iniPath)
    {
        async.SetOnAsyncWork([this](TvaqTarnAsyncWorkType t) {
            seq << (t == TvaqTarnAsyncWorkType::awtStart ? QStringLiteral("start") : QStringLiteral("end"));
        });
        log.SetOnLog([this](TvaqProtocolType, const QString &text, const QString &) { seq << QStringLiteral("log ") + text; });
        core = std::make_unique<TvaqTarnAppServerCore>(&async, &log, &user, iniPath);
        facade = std::make_unique<TvaqTarnLayoutmanager>(&async, &log, core.get());
    }

    // Starts a load; the handler records the view's state when it runs.
    void load(GridView *view, bool lock, GridView *observed = nullptr)
    {
        QPointer<GridView> watch(observed ? observed : view);
        facade->LoadGridDataAsync(view, lock, [this, watch](bool ok) {
            ++handlerCalls;
            handlerResult = ok;
            seq << (watch && (watch->isUpdating() || watch->isLocked()) ? QStringLiteral("handler locked")
                                                                        : QStringLiteral("handler"));
        });
    }
    bool waitForHandler()
    {
        const bool done = QTest::qWaitFor([this] { return handlerCalls > 0; }, 15000);
        QTest::qWait(30); // a second call would show here
        return done;
    }
};

QStringList keysOf(const QList<LoggedRequest> &requests)
{
    QStringList keys;
    for (const LoggedRequest &r : requests)
        keys << r.params.text(QStringLiteral("Key"));
    return keys;
}

} // namespace

// The layout facade against the test application server.
class TestLayoutFacade : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
    }
    void cleanupTestCase() { TvaqAppServerFunctions::Finalize(); }
    void init()
    {
        m_fixture.server().clearRequests();
        m_fixture.server().clearFaults();
    }

    // Master and detail layouts saved through the facade come back into fresh views: the
    // view's keys, then the detail's, each layout followed by its filter; the view is locked
    // until the handler, which runs once after the busy end.
    void masterAndDetailRoundTrip()
    {
        Facade f(m_fixture.iniPath());
        {
            MasterDetail source(QStringLiteral("tvKopf"), QStringLiteral("tvPos"));
            source.m.col("artnr")->setWidth(151);
            source.d.col("menge")->setWidth(99);
            QVERIFY(f.facade->SaveGridDataAsync(source.m.view.get()));
            QVERIFY(f.facade->SaveGridDataAsync(source.d.view.get()));
            QCOMPARE(keysOf(m_fixture.server().requests(QStringLiteral("ViewDataDatenAdd"))),
                     (QStringList{"TVIEWFACADE.TVKOPF", "#TViewFacade.tvKopf", "TVIEWFACADE.TVPOS", "#TViewFacade.tvPos"}));
            QVERIFY(f.seq.isEmpty());
        }

        m_fixture.server().clearRequests();
        MasterDetail target(QStringLiteral("tvKopf"), QStringLiteral("tvPos"));
        f.load(target.m.view.get(), true);
        QVERIFY(target.m.view->isLocked());
        QCOMPARE(f.seq, QStringList{"start"});
        QVERIFY(f.waitForHandler());
        QCOMPARE(f.handlerCalls, 1);
        QVERIFY(f.handlerResult);
        QCOMPARE(f.seq, (QStringList{"start", "end", "handler"}));
        QCOMPARE(target.m.col("artnr")->width(), 151);
        QCOMPARE(target.d.col("menge")->width(), 99);
        QCOMPARE(keysOf(m_fixture.server().requests(QStringLiteral("ViewDataDatenGet"))),
                 (QStringList{"TVIEWFACADE.TVKOPF", "#TViewFacade.tvKopf", "TVIEWFACADE.TVPOS", "#TViewFacade.tvPos"}));
    }

    void viewWithoutDetail_data()
    {
        QTest::addColumn<bool>("lock");
        QTest::newRow("locked") << true;
        QTest::newRow("never locked") << false;
    }
    void viewWithoutDetail()
    {
        QFETCH(bool, lock);
        Facade f(m_fixture.iniPath());
        View v(QStringLiteral("tvAllein"));
        f.load(v.view.get(), lock);
        QCOMPARE(v.view->isLocked(), lock);
        QCOMPARE(v.view->isUpdating(), lock);
        QVERIFY(f.waitForHandler());
        QCOMPARE(f.handlerCalls, 1);
        QCOMPARE(f.seq, (QStringList{"start", "end", "handler"}));
        QCOMPARE(keysOf(m_fixture.server().requests(QStringLiteral("ViewDataDatenGet"))),
                 QStringList{"TVIEWFACADE.TVALLEIN"});
    }

    // A dropped connection: false, the bracket closed, the lock gone, the view as it was;
    // the detail is still asked for.
    void droppedConnection()
    {
        ServerFault fault;
        fault.kind = ServerFault::Kind::DropConnection;
        fault.command = QStringLiteral("ViewDataDatenGet");
        m_fixture.server().addFault(fault);
        Facade f(m_fixture.iniPath());
        MasterDetail target(QStringLiteral("tvKopf"), QStringLiteral("tvPos"));
        f.load(target.m.view.get(), true);
        QVERIFY(f.waitForHandler());
        QCOMPARE(f.handlerCalls, 1);
        QVERIFY(!f.handlerResult);
        QCOMPARE(f.seq, (QStringList{"start", "end", "handler"}));
        QVERIFY(!target.m.view->isLocked());
        QCOMPARE(target.m.col("artnr")->width(), 80);
        QCOMPARE(target.d.col("menge")->width(), 80);
        QStringList keys = keysOf(m_fixture.server().requests(QStringLiteral("ViewDataDatenGet")));
        keys.removeDuplicates(); // the network layer resends a request whose connection dropped
        QCOMPARE(keys, (QStringList{"TVIEWFACADE.TVKOPF", "TVIEWFACADE.TVPOS"}));
    }

    // The synchronous load of one view locks it meanwhile and opens no bracket.
    void synchronousLoad()
    {
        Facade f(m_fixture.iniPath());
        {
            View source(QStringLiteral("tvSync"));
            source.col("id")->setWidth(123);
            QVERIFY(f.facade->SaveGridDataAsync(source.view.get()));
        }
        View target(QStringLiteral("tvSync"));
        f.facade->LoadGridData(target.view.get());
        QCOMPARE(target.col("id")->width(), 123);
        QVERIFY(!target.view->isLocked());
        QVERIFY(f.seq.isEmpty());
    }

    // A failed field-definition load still calls the handler once and keeps the definitions.
    void initAsync()
    {
        Facade f(m_fixture.iniPath());
        int calls = 0;
        f.facade->InitAsync([&] { ++calls; });
        QVERIFY(QTest::qWaitFor([&] { return calls == 1; }, 15000));
        const int loaded = f.facade->cxUtils()->FieldDefs().size();
        QVERIFY(loaded > 0);

        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("GetTabdefDaten");
        m_fixture.server().addFault(fault);
        f.facade->InitAsync([&] { ++calls; });
        QVERIFY(QTest::qWaitFor([&] { return calls == 2; }, 15000));
        QTest::qWait(30);
        QCOMPARE(calls, 2);
        QCOMPARE(f.facade->cxUtils()->FieldDefs().size(), loaded);
        QCOMPARE(f.seq, (QStringList{"start", "end", "start", "end"}));
    }

    // A view freed during its load is skipped, the bracket and the handler still end it; a
    // facade freed during a load hears nothing more.
    void freedDuringLoad()
    {
        m_fixture.server().addFault(ServerFault::delayed(QStringLiteral("ViewDataDatenGet"), 200));

        Facade f(m_fixture.iniPath());
        auto v = std::make_unique<View>(QStringLiteral("tvWeg"));
        f.load(v->view.get(), true);
        v.reset();
        QVERIFY(f.waitForHandler());
        QCOMPARE(f.handlerCalls, 1);
        QCOMPARE(f.seq, (QStringList{"start", "end", "handler"}));

        View w(QStringLiteral("tvWeg"));
        f.load(w.view.get(), true);
        f.facade.reset();
        QTest::qWait(500);
        QCOMPARE(f.handlerCalls, 1);
        QCOMPARE(f.seq, (QStringList{"start", "end", "handler", "start"}));
    }

private:
    vaqtest::TestServerFixture m_fixture;
};

VAQ_TEST_MAIN(TestLayoutFacade)
#include "tst_layoutfacade.moc"
