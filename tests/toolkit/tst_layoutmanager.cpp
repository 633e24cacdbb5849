#include "VaqTestMain.h"

#include "VaqTestServer.h"
#include "appserver/AppServerTransport.h"
#include "table/Table.h"
#include "table/TableItemModel.h"
#include "toolkit/grid/GridView.h"
#include "toolkit/layout/GridFilterCriteria.h"
#include "toolkit/layout/TvaqLayoutmanagerXml.h"

#include <QThread>

#include <memory>

namespace {

// The transport operations opened up, to put rows on the server as another client would.
class Manager : public TvaqLayoutmanagerXml
{
public:
    using TvaqLayoutmanagerXml::LoadViewDataData;
    using TvaqLayoutmanagerXml::TvaqLayoutmanagerXml;
    using TvaqLayoutmanagerXml::ViewDataSave;

    bool putRow(const QString &key, const QString &name, const QByteArray &data, const QString &team = QString(),
                const QString &art = QStringLiteral("*"), bool isDefault = true)
    {
        TvaqViewDataSaveRec row;
        row.Key = key;
        row.Name = name;
        row.Default = isDefault;
        row.UserTeam = team;
        row.UserTeamArt = art;
        return ViewDataSave(row, &data, true);
    }
};

// A data-bound grid view of a form class, over an open stock table.
struct Grid
{
    Grid(const QString &formClass, const QString &name, bool open = true)
    {
        for (const char *f : {"lo_kz", "artnr", "menge", "charge"})
            table.addField(QString::fromLatin1(f), FieldType::String, 20);
        if (open)
            table.open();
        model = std::make_unique<TableItemModel>(&table);
        view.setObjectName(name);
        view.setOwnerClassName(formClass);
        view.setDataSource(&table, model.get());
        for (const char *f : {"lo_kz", "artnr", "menge", "charge"})
            view.addColumn(name + QString::fromLatin1(f), QString::fromLatin1(f))->setWidth(80);
    }
    GridColumn *col(const char *field) const { return view.column(view.objectName() + QString::fromLatin1(field)); }

    Table table;
    std::unique_ptr<TableItemModel> model;
    GridView view;
};

QString snapshot(const GridView &v)
{
    QStringList out;
    for (GridColumn *c : v.columns())
        out << QStringLiteral("%1 vis=%2 w=%3 sort=%4/%5 group=%6")
                   .arg(c->name())
                   .arg(c->isVisible())
                   .arg(c->width())
                   .arg(int(c->sortOrder()))
                   .arg(c->sortIndex())
                   .arg(c->groupIndex());
    out << QStringLiteral("filterRow=%1 find=%2").arg(v.filterRowVisible()).arg(v.findPanelDisplayMode());
    return out.join(QLatin1Char('\n'));
}

struct AsyncOutcome
{
    int calls = 0;
    bool result = false;
    bool mainThread = false;
};

AsyncOutcome loadAsync(TvaqLayoutmanagerCustom &m, GridView &view)
{
    auto outcome = std::make_shared<AsyncOutcome>();
    m.LoadLayoutAsync(&view, [outcome](bool ok) {
        ++outcome->calls;
        outcome->result = ok;
        outcome->mainThread = QThread::currentThread() == qApp->thread();
    });
    (void)QTest::qWaitFor([&] { return outcome->calls > 0; }, 15000);
    QTest::qWait(20); // a second call would show here
    return *outcome;
}

TvaqLayoutManagerSaveParams saveParams(QObject *component)
{
    TvaqLayoutManagerSaveParams p;
    p.Init();
    p.Component = component;
    p.EingabeDefault = true;
    p.UpdateData = true;
    return p;
}

using Params = QList<QPair<QString, QString>>;

} // namespace

// Layouts stored as view data on the test application server and restored into grid views.
class TestLayoutManager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
    }

    void cleanupTestCase() { TvaqAppServerFunctions::Finalize(); }

    void init() { m_fixture.server().clearRequests(); }

    void keys_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("onFrame");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("filterKey");
        QTest::newRow("form") << "TViewBelegeUebersichtKommissionieren" << "btvDaKopf" << "" << false
                              << "TVIEWBELEGEUEBERSICHTKOMMISSIONIEREN.BTVDAKOPF"
                              << "#TViewBelegeUebersichtKommissionieren.btvDaKopf";
        QTest::newRow("other form") << "TViewBelegeUebersichtWareneingang" << "btvDaKopf" << "" << false
                                    << "TVIEWBELEGEUEBERSICHTWARENEINGANG.BTVDAKOPF"
                                    << "#TViewBelegeUebersichtWareneingang.btvDaKopf";
        QTest::newRow("suffix") << "TViewBelegeUebersichtKommissionieren" << "btvDaKopf" << "x" << false
                                << "TVIEWBELEGEUEBERSICHTKOMMISSIONIEREN.BTVDAKOPF_X"
                                << "#TViewBelegeUebersichtKommissionieren.btvDaKopf";
        QTest::newRow("umlauts") << "TViewÜbersichtä" << "tvä" << "grüße" << false << "TVIEWÜBERSICHTä.TVä_GRÜSSE"
                                 << "#TViewÜbersichtä.tvä";
        QTest::newRow("no owner") << "" << "tvLose" << "" << false << "NIL.TVLOSE" << "#NIL.tvLose";
        QTest::newRow("frame in a view") << "" << "tvArtikel" << "" << true << "TVIEWPOSITIONEN.TVARTIKEL"
                                         << "#TFrameArtikelInfo.tvArtikel";
    }

    // Layout rows are keyed by the form (for a frame: the form it is placed in), upper-cased;
    // the filter row by the owner as it is.
    void keys()
    {
        QFETCH(QString, formClass);
        QFETCH(QString, view);
        QFETCH(QString, suffix);
        QFETCH(bool, onFrame);
        QFETCH(QString, key);
        QFETCH(QString, filterKey);

        QWidget form;
        form.setProperty("vaqClassName", QStringLiteral("TViewPositionen"));
        QWidget panel(&form);
        QWidget frame(&panel);
        frame.setProperty("vaqClassName", QStringLiteral("TFrameArtikelInfo"));
        frame.setProperty("vaqFrame", true);
        GridView grid(GridViewKind::Table, onFrame ? &frame : nullptr);
        grid.setObjectName(view);
        grid.setOwnerClassName(formClass);
        if (onFrame)
            grid.setOwner(&frame);
        QCOMPARE(TvaqLayoutmanagerCustom::ComponentKey(&grid, suffix), key);
        QCOMPARE(TvaqLayoutmanagerCustom::FilterKey(grid), filterKey);
    }

    // A first save inserts the default row and deletes the filter row; a load into a fresh
    // grid brings order, widths, visibility, sorting, grouping and the view's own properties
    // back; the next save updates the row that was loaded.
    void roundTripThroughServer()
    {
        Manager m(m_fixture.url().toString());
        Grid source(QStringLiteral("TViewTest"), QStringLiteral("tvRund"));
        source.view.moveColumn(source.col("charge"), 0);
        source.col("artnr")->setWidth(151);
        source.col("menge")->setVisible(false);
        source.col("lo_kz")->setSortOrder(GridSortOrder::Descending);
        source.col("artnr")->setGroupIndex(0);
        source.view.setFilterRowVisible(true);
        source.view.setFindPanelDisplayMode(1);
        QVERIFY(m.SaveLayout(saveParams(&source.view)));

        const QList<LoggedRequest> adds = m_fixture.server().requests(QStringLiteral("ViewDataDatenAdd"));
        QCOMPARE(adds.size(), 2);
        Params layoutParams = adds[0].params.list;
        QVERIFY(!layoutParams.value(6).second.isEmpty());
        layoutParams[6].second.clear();
        QCOMPARE(layoutParams, (Params{{"Key", "TVIEWTEST.TVRUND"}, {"Name", "Layout tvRund"}, {"NurStandard", "True"},
                                       {"UserTeam", ""}, {"UserTeamArt", "*"}, {"Update", "0"}, {"Data", ""}}));
        QCOMPARE(adds[1].params.list, (Params{{"Key", "#TViewTest.tvRund"}, {"Name", "Layout tvRund"},
                                              {"NurStandard", "True"}, {"UserTeam", ""}, {"UserTeamArt", "*"},
                                              {"Update", "2"}, {"Data", ""}}));

        Manager fresh(m_fixture.url().toString());
        Grid target(QStringLiteral("TViewTest"), QStringLiteral("tvRund"));
        GridColumn *extra = target.view.addColumn(QStringLiteral("tvRundneu"), QStringLiteral("lo_kz"));
        const AsyncOutcome outcome = loadAsync(fresh, target.view);
        QCOMPARE(outcome.calls, 1);
        QVERIFY(outcome.result);
        QVERIFY(outcome.mainThread);
        target.view.removeColumn(extra);
        QVERIFY(!extra->isVisible()); // a data-bound view hides what the layout does not name
        QCOMPARE(snapshot(target.view), snapshot(source.view));
        QCOMPARE(m_fixture.server().requests(QStringLiteral("ViewDataDatenGet")).first().params.list,
                 (Params{{"Key", "TVIEWTEST.TVRUND"}, {"Name", ""}, {"Mode", "0"}}));

        m_fixture.server().clearRequests();
        target.col("lo_kz")->setWidth(99);
        QVERIFY(fresh.SaveLayout(saveParams(&target.view)));
        const LoggedRequest update = m_fixture.server().requests(QStringLiteral("ViewDataDatenAdd")).first();
        QCOMPARE(update.params.text(QStringLiteral("Update")), QStringLiteral("1"));
        QCOMPARE(update.params.text(QStringLiteral("Name")), QStringLiteral("Layout tvRund"));
    }

    // A filter comes back through its own row; an empty filter deletes that row. Filter loads
    // and stores leave the loaded layout rows alone.
    void filterRow()
    {
        Manager m(m_fixture.url().toString());
        Grid source(QStringLiteral("TViewTest"), QStringLiteral("tvFilter"));
        GridFilterCriteria *filter = GridFilterCriteria::of(&source.view);
        filter->addCondition(QStringLiteral("lo_kz"), GridFilterCriteria::Operator::Like, QStringLiteral("B%"));
        filter->addCondition(QStringLiteral("menge"), GridFilterCriteria::Operator::Greater, 2);
        filter->setJoin(GridFilterCriteria::Join::Or);
        QVERIFY(m.SaveLayout(saveParams(&source.view)));
        const LoggedRequest stored = m_fixture.server().requests(QStringLiteral("ViewDataDatenAdd")).last();
        QCOMPARE(stored.params.text(QStringLiteral("Key")), QStringLiteral("#TViewTest.tvFilter"));
        QCOMPARE(stored.params.text(QStringLiteral("Update")), QStringLiteral("1"));
        QVERIFY(!stored.params.text(QStringLiteral("Data")).isEmpty());
        QCOMPARE(m.dsViewData()->field(QStringLiteral("vd_key"))->asString(), QStringLiteral("TVIEWTEST.TVFILTER"));

        Manager fresh(m_fixture.url().toString());
        Grid target(QStringLiteral("TViewTest"), QStringLiteral("tvFilter"));
        QVERIFY(fresh.LoadLayout(&target.view));
        GridFilterCriteria *loaded = GridFilterCriteria::of(&target.view);
        QCOMPARE(loaded->conditions(), filter->conditions());
        QCOMPARE(loaded->join(), GridFilterCriteria::Join::Or);
        QCOMPARE(fresh.dsViewData()->recordCount(), 1);
        QCOMPARE(fresh.dsViewData()->field(QStringLiteral("vd_key"))->asString(), QStringLiteral("TVIEWTEST.TVFILTER"));
        QCOMPARE(fresh.dsViewDataInt()->field(QStringLiteral("vd_key"))->asString(), QStringLiteral("#TViewTest.tvFilter"));

        // Emptied: the row goes, and a later load finds no filter.
        loaded->clear();
        QVERIFY(fresh.SaveLayout(saveParams(&target.view)));
        const LoggedRequest removed = m_fixture.server().requests(QStringLiteral("ViewDataDatenAdd")).last();
        QCOMPARE(removed.params.text(QStringLiteral("Update")), QStringLiteral("2"));
        QCOMPARE(removed.params.text(QStringLiteral("Data")), QString());
        QVERIFY(!fresh.LoadViewDataData(QStringLiteral("#TViewTest.tvFilter"), QString(), lmlmComponent, true)
                || fresh.dsViewDataInt()->isEmpty());
        Grid third(QStringLiteral("TViewTest"), QStringLiteral("tvFilter"));
        QVERIFY(fresh.LoadLayout(&third.view));
        QVERIFY(GridFilterCriteria::of(&third.view)->isEmpty());
    }

    void refusedBlob_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QByteArray>("blob"); // empty: the server's sample row
        QTest::newRow("sample row of another client") << "TViewDaKopf" << "tvDaKopf" << QByteArray();
        QTest::newRow("binary of another client") << "TViewTest" << "tvFremd" << QByteArray("TPF0\x01\x02\xff", 7);
        QTest::newRow("damaged layout") << "TViewTest" << "tvKaputt"
                                        << QByteArray("VAQTARN-GRIDLAYOUT 1\n{\"kind\":\"table\",\"columns\":[{\"na");
        QTest::newRow("damaged filter") << "TViewTest" << "tvFilterKaputt" << QByteArray("filter");
    }

    // A stored layout that cannot be read is logged and ignored: the view stays exactly as
    // it was (no column hidden), the handler is called once with False.
    void refusedBlob()
    {
        QFETCH(QString, formClass);
        QFETCH(QString, view);
        QFETCH(QByteArray, blob);
        Manager m(m_fixture.url().toString());
        Grid grid(formClass, view);
        grid.col("artnr")->setWidth(123);
        const bool filterCase = view == u"tvFilterKaputt";
        if (filterCase) {
            QVERIFY(m.SaveLayout(saveParams(&grid.view)));
            QVERIFY(m.putRow(TvaqLayoutmanagerCustom::FilterKey(grid.view), QStringLiteral("Layout ") + view, blob));
        } else if (!blob.isEmpty()) {
            QVERIFY(m.putRow(TvaqLayoutmanagerCustom::ComponentKey(&grid.view), QStringLiteral("Fremd"), blob));
        }
        const QString before = snapshot(grid.view);

        Manager fresh(m_fixture.url().toString());
        const AsyncOutcome outcome = loadAsync(fresh, grid.view);
        QCOMPARE(outcome.calls, 1);
        QCOMPARE(outcome.result, filterCase); // a damaged filter row is no reason to fail the layout
        QCOMPARE(snapshot(grid.view), before);
        QVERIFY(GridFilterCriteria::of(&grid.view)->isEmpty());
        QCOMPARE(fresh.LoadLayout(&grid.view), filterCase);
        QCOMPARE(snapshot(grid.view), before);
    }

    // Loading a master view and then its detail view, then saving both: each save sends its
    // own row's name, default flag and owner fields.
    void masterThenDetail()
    {
        Manager setup(m_fixture.url().toString());
        Grid master(QStringLiteral("TViewPositionen"), QStringLiteral("tvKopf"));
        Grid detail(QStringLiteral("TViewPositionen"), QStringLiteral("tvPos"));
        QByteArray layout;
        QVERIFY(master.view.storeToStream(layout));
        QVERIFY(setup.putRow(QStringLiteral("TVIEWPOSITIONEN.TVKOPF"), QStringLiteral("Kopf Lager"), layout,
                             QStringLiteral("Lager"), QStringLiteral("T"), true));
        QVERIFY(detail.view.storeToStream(layout));
        QVERIFY(setup.putRow(QStringLiteral("TVIEWPOSITIONEN.TVPOS"), QStringLiteral("Pos Versand"), layout,
                             QStringLiteral("Versand"), QStringLiteral("T"), false));

        Manager m(m_fixture.url().toString());
        QVERIFY(loadAsync(m, master.view).result);
        QVERIFY(m.LoadLayout(&detail.view));
        m_fixture.server().clearRequests();
        QVERIFY(m.SaveLayout(saveParams(&master.view)));
        QVERIFY(m.SaveLayout(saveParams(&detail.view)));

        QList<Params> sent;
        for (const LoggedRequest &r : m_fixture.server().requests(QStringLiteral("ViewDataDatenAdd"))) {
            Params p = r.params.list.mid(0, 6);
            sent << p;
        }
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent[0], (Params{{"Key", "TVIEWPOSITIONEN.TVKOPF"}, {"Name", "Kopf Lager"}, {"NurStandard", "True"},
                                  {"UserTeam", "Lager"}, {"UserTeamArt", "T"}, {"Update", "1"}}));
        QCOMPARE(sent[1].value(0).second, QStringLiteral("#TViewPositionen.tvKopf"));
        QCOMPARE(sent[1].value(1).second, QStringLiteral("Kopf Lager"));
        QCOMPARE(sent[2], (Params{{"Key", "TVIEWPOSITIONEN.TVPOS"}, {"Name", "Pos Versand"}, {"NurStandard", "False"},
                                  {"UserTeam", "Versand"}, {"UserTeamArt", "T"}, {"Update", "1"}}));
        QCOMPARE(sent[3].value(1).second, QStringLiteral("Pos Versand"));
    }

    // Saving a view whose key has no row after another view was loaded inserts a new row.
    void saveWithoutOwnRow()
    {
        Manager m(m_fixture.url().toString());
        Grid loaded(QStringLiteral("TViewPositionen"), QStringLiteral("tvKopf"));
        QVERIFY(m.LoadLayout(&loaded.view));
        Grid other(QStringLiteral("TViewNeu"), QStringLiteral("tvNeu"));
        m_fixture.server().clearRequests();
        QVERIFY(m.SaveLayout(saveParams(&other.view)));
        const LoggedRequest add = m_fixture.server().requests(QStringLiteral("ViewDataDatenAdd")).first();
        QCOMPARE(add.params.list.mid(0, 6), (Params{{"Key", "TVIEWNEU.TVNEU"}, {"Name", "Layout tvNeu"}, {"NurStandard", "True"},
                                                    {"UserTeam", ""}, {"UserTeamArt", "*"}, {"Update", "0"}}));
    }

    // Closed data: the load succeeds, nothing is applied and no filter is asked for.
    void closedDataSet()
    {
        Manager m(m_fixture.url().toString());
        Grid saved(QStringLiteral("TViewTest"), QStringLiteral("tvZu"));
        saved.col("lo_kz")->setVisible(false);
        QVERIFY(m.SaveLayout(saveParams(&saved.view)));
        m_fixture.server().clearRequests();

        Grid closed(QStringLiteral("TViewTest"), QStringLiteral("tvZu"), false);
        const QString before = snapshot(closed.view);
        QVERIFY(loadAsync(m, closed.view).result);
        QCOMPARE(snapshot(closed.view), before);
        QCOMPARE(m_fixture.server().requests().size(), 1);
    }

    // A failed load leaves no table behind and calls the handler once; the next one creates it.
    void failedLoad()
    {
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("ViewDataDatenGet");
        fault.times = 1;
        m_fixture.server().addFault(fault);

        Manager m(m_fixture.url().toString());
        Grid grid(QStringLiteral("TViewDaKopf"), QStringLiteral("tvLeer"));
        const AsyncOutcome failed = loadAsync(m, grid.view);
        QCOMPARE(failed.calls, 1);
        QVERIFY(!failed.result);
        QVERIFY(!m.dsViewData());

        const AsyncOutcome ok = loadAsync(m, grid.view);
        QVERIFY(ok.result);
        QVERIFY(m.dsViewData());
        QVERIFY(m.dsViewData()->isEmpty());
        QVERIFY(m.dsViewData()->findField(QStringLiteral("vd_data")));
    }

    // Without a supplier of command parameters the commands go to the server given.
    void defaultParams()
    {
        Manager m(m_fixture.url().toString());
        bool asked = false;
        m.SetOnGetDefaultCmdParams([&] {
            asked = true;
            TvaqLayoutmanagerXml::TCmdParams p;
            p.Init();
            p.Host = m_fixture.url().toString();
            p.Cmd = QStringLiteral("Falsch");
            return p;
        });
        Grid grid(QStringLiteral("TViewDaKopf"), QStringLiteral("tvParam"));
        QVERIFY(m.LoadLayout(&grid.view));
        QVERIFY(asked);
        QCOMPARE(m_fixture.server().requests().last().command, QStringLiteral("ViewDataDatenGet"));
    }

private:
    vaqtest::TestServerFixture m_fixture;
};

VAQ_TEST_MAIN(TestLayoutManager)
#include "tst_layoutmanager.moc"
