/*
 * Drives two document overviews through real mouse, touch and key events against a test server and
 * checks the requests they send, the records they load and the state they keep. One server, GUI
 * object and application serve all tests; init() empties the request log, the faults and the
 * errors before each, and every test builds its own Screen. A Screen registers the real overviews
 * together with fake neighbours, so opening a document ends in a fake that records what it was
 * handed. Server answers have to be waited for, so most steps are followed by settled() before
 * anything is compared. The stored pane widths outlive a Screen and are therefore cleared
 * explicitly.
 */
#include "VaqTestMain.h"

#include "FakeTarnView.h"
#include "VaqTestGui.h"
#include "VaqTestServer.h"
#include "VaqTestViews.h"
#include "appserver/AppServerTransport.h"
#include "appserver/TvaqAppServerFunctions.h"
#include "core/base/TTarnRegSettings.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TGuiSystem.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "screens/views/TViewBelegeUebersicht.h"
#include "table/Table.h"
#include "toolkit/actions/TvaqAction.h"
#include "toolkit/actions/TvaqcxButton.h"
#include "toolkit/edit/TvaqcxRadioGroup.h"
#include "toolkit/edit/TvaqcxTextEdit.h"
#include "toolkit/grid/GridModel.h"
#include "toolkit/grid/GridView.h"

#include <QRadioButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>

#include <memory>

using enum TTarnViewName;

namespace {

// Key of the stored pane width, used both to read it in storedWidth() and to find the entries that
// forgetWidths() removes.
const QString kBereichWidth = QStringLiteral("BereichWidth");

// Created on the first call, when the application object exists, and then reused, so that press
// and release come from the same device.
QPointingDevice *touchScreen()
{
    static QPointingDevice *device = QTest::createTouchDevice();
    return device;
}

// A view container on screen with the two overviews and stand-ins for the views around them.
struct Screen : vaqtest::ViewScreen
{
    Screen()
        : ViewScreen({1280, 760})
    {
        // The two overviews are the real classes. The fakes carry distinct names, because a test
        // recognises by objectName() which positions view was opened.
        registry.RegisterView(fnBelegeUebersichtKommissionieren,
                              TvaqTarnBaseView::ViewClassOf<TViewBelegeUebersichtKommissionieren>());
        registry.RegisterView(fnBelegeUebersichtWareneingang,
                              TvaqTarnBaseView::ViewClassOf<TViewBelegeUebersichtWareneingang>());
        registry.RegisterView(fnHauptmenue, FakeTarnView::Class(QStringLiteral("menu")));
        registry.RegisterView(fnBelegePositionenKommissionieren, FakeTarnView::Class(QStringLiteral("positionen")));
        registry.RegisterView(fnBelegePositionenWareneingang, FakeTarnView::Class(QStringLiteral("positionenWe")));
    }

    bool show(TTarnViewName name)
    {
        return navigate([&] { manager.ShowView(name, false, nullptr); });
    }
    bool back()
    {
        return navigate([&] { manager.ShowLastView(); });
    }

    // Null while a fake is current, just as fake() is null while an overview is; callers that
    // depend on the kind of view verify the pointer first.
    TBaseViewBelegeUebersicht *overview() const
    {
        return qobject_cast<TBaseViewBelegeUebersicht *>(manager.Currentview());
    }
    FakeTarnView *fake() const { return qobject_cast<FakeTarnView *>(manager.Currentview()); }
};

// The shown row of a record and section (a head's record index in the table's rows).
QModelIndex rowIndex(GridView *view, int record, int section = 0)
{
    return view->gridModel()->indexOfSourceRow(record, section);
}

// Scrolls before measuring: visualRect() is in viewport coordinates, and a row scrolled out of
// sight would give a point that no click can hit.
QPoint centreOf(GridView *view, const QModelIndex &index)
{
    view->scrollTo(index);
    return view->visualRect(index).center();
}

void clickRow(GridView *view, int record)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centreOf(view, rowIndex(view, record)));
}

// Section of the "öffne Beleg" button: the last one.
int buttonSection(GridView *view)
{
    return int(view->sections().size()) - 1;
}

// Reads the table in record order, not in the grouped order on screen. The positions in this list
// are therefore the record numbers that clickRow() takes.
QStringList column(Table *table, const QString &name)
{
    QStringList values;
    for (int i = 0; i < table->recordCount(); ++i)
        values << table->valueAt(i, table->field(name)->index()).toString();
    return values;
}

} // namespace

// The picking and goods-receipt overviews against the test application server.
class TestBelegeUebersicht : public QObject
{
    Q_OBJECT

private:
    vaqtest::TestServerFixture m_fixture;
    std::unique_ptr<TGuiSystem> m_gui;
    std::unique_ptr<vaqtest::ViewAppl> m_views;

    // The command names logged since the last clearRequests(), in order. Tests compare the whole
    // list, so an extra or repeated request fails as well as a missing one.
    QStringList commands()
    {
        QStringList names;
        for (const LoggedRequest &r : m_fixture.server().requests())
            names << r.command;
        return names;
    }
    // A missing request gives "<no request>" instead of an empty string, so a check that expects
    // an empty restriction cannot pass when nothing was sent.
    QString lastParam(const QString &command, const QString &name)
    {
        const auto request = m_fixture.server().lastRequest(command);
        return request ? request->params.text(name, QStringLiteral("<none>")) : QStringLiteral("<no request>");
    }
    bool settled() { return m_views->settled(); }
    // -1 is the default handed to the read and stands for "nothing stored", which areaPane()
    // relies on.
    int storedWidth(TTarnViewName view)
    {
        return m_views->appl->RegSettings()->ReadViewInteger(view, kBereichWidth, -1);
    }
    // Removes the width of every view whose key ends in the name, not just of the two used here.
    // The keys are copied first, so removing entries does not disturb the loop.
    static void forgetWidths()
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("vaq Software"));
        const QStringList keys = store.allKeys();
        for (const QString &key : keys)
            if (key.endsWith(kBereichWidth))
                store.remove(key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        forgetWidths();
        // The server has to be running before its certificate path is passed on and before the
        // application starts against it.
        QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server().errorString()));
        AppServerTransport::setCaFile(m_fixture.server().certificatePath());
        m_gui = std::make_unique<TGuiSystem>();
        m_views = std::make_unique<vaqtest::ViewAppl>();
        QVERIFY(m_views->start(m_fixture, true));
    }

    void cleanupTestCase()
    {
        // Takes things down in the reverse order of initTestCase(): the application before the GUI
        // object. The widths go too, so a later run does not start with a pane width from this
        // one.
        m_views.reset();
        m_gui.reset();
        forgetWidths();
        TvaqAppServerFunctions::Finalize();
    }

    void init()
    {
        m_fixture.server().clearRequests();
        m_fixture.server().clearFaults();
        m_views->errors.clear();
        // A busy count above zero here means that an earlier test left a bracket open; the check
        // stops it from distorting the next test.
        QCOMPARE(m_views->busy, 0);
    }

    // First show: layouts, areas, heads, grouped by date with every group open; the show
    // ends once and the busy bracket closes. A head chosen in the second area is opened by a
    // click, a tap and a double click; every return reloads without layouts and comes back
    // to the same area and head, and the positions view always gets the overview's model.
    void showOpenAndReturn()
    {
        Screen s;
        QVERIFY(s.show(fnHauptmenue));
        QVERIFY(s.show(fnBelegeUebersichtKommissionieren));
        TBaseViewBelegeUebersicht *view = s.overview();
        QVERIFY(view);
        TvaqTarnModelBelege *model = view->BelegModel();
        QCOMPARE(model->BereichTyp(), TvaqDaBereichTyp::dbtKommissionieren);
        // The log was empty when the test began and the fake menu added nothing, so these four are
        // the overview's own: two layout requests, then the areas, then the heads that depend on
        // them.
        QCOMPARE(commands(), (QStringList{"ViewDataDatenGet", "ViewDataDatenGet", "DaBereicheGet", "DaKopfGet"}));
        QCOMPARE(lastParam("DaBereicheGet", "BereichTyp"), QStringLiteral("1"));
        QVERIFY(settled());
        QCOMPARE(s.finished.count(view), 1);
        QVERIFY(vaqtest::allGroupsExpanded(view->btvDaKopf));
        // Called without a parent, rowCount() counts the top-level rows only. These are the date
        // groups, not the heads.
        QCOMPARE(view->btvDaKopf->model()->rowCount(), 4); // four dates
        QCOMPARE(column(model->memDaKopf, "dak_id"), (QStringList{"1001", "1002", "1004", "1005"}));
        // Events and painting are held back during a load; both must be released again once it has
        // settled, or the view would no longer react.
        QVERIFY(model->memDaBereich->eventsEnabled());
        QVERIFY(!view->tvDaBereich->isUpdating() && !view->btvDaKopf->isUpdating());

        // The second area: its heads, every group open again.
        clickRow(view->tvDaBereich, 1);
        QVERIFY(settled());
        QCOMPARE(lastParam("DaKopfGet", "DabId"), QStringLiteral("2"));
        QCOMPARE(column(model->memDaKopf, "dak_id"), (QStringList{"1003", "1007", "1008", "1009", "1006"}));
        QVERIFY(vaqtest::allGroupsExpanded(view->btvDaKopf));
        // Records count from 0, so record 2 of the list just checked is head 1008. The loop below
        // expects this same head after each opening and each return.
        clickRow(view->btvDaKopf, 2);
        QCOMPARE(model->TextAuftrag(), QStringLiteral("AB240508 Hofmann Kuechen"));

        // Each way of opening works out its click point when it runs, not when the array is built:
        // every return reloads the heads, and an index taken earlier would no longer be valid.
        const std::function<void()> opens[] = {
            [&] {
                QTest::mouseClick(view->btvDaKopf->viewport(), Qt::LeftButton, {},
                                  centreOf(view->btvDaKopf, rowIndex(view->btvDaKopf, 2, buttonSection(view->btvDaKopf))));
            },
            [&] {
                // The touch goes to the window and not to the viewport, so the point is mapped
                // into window coordinates first.
                QWidget *window = view->window();
                const QPoint point = view->btvDaKopf->viewport()->mapTo(
                    window, centreOf(view->btvDaKopf, rowIndex(view->btvDaKopf, 2, buttonSection(view->btvDaKopf))));
                // A touch sequence is sent when its temporary object is destroyed at the end of
                // the statement. Two statements therefore deliver the press and the release as two
                // separate events.
                QTest::touchEvent(window, touchScreen()).press(0, point, window);
                QTest::touchEvent(window, touchScreen()).release(0, point, window);
            },
            [&] {
                // A double click: the first click, then the second press as a double click.
                const QPoint point = centreOf(view->btvDaKopf, rowIndex(view->btvDaKopf, 2, 1));
                QTest::mouseClick(view->btvDaKopf->viewport(), Qt::LeftButton, {}, point);
                QTest::mouseDClick(view->btvDaKopf->viewport(), Qt::LeftButton, {}, point);
            },
        };
        int open = 0;
        for (const auto &opening : opens) {
            ++open;
            m_fixture.server().clearRequests();
            QVERIFY2(s.navigate(opening), qPrintable(QStringLiteral("open %1").arg(open)));
            FakeTarnView *positions = s.fake();
            QVERIFY(positions);
            QCOMPARE(positions->objectName(), QStringLiteral("positionen"));
            // The fake collects its shows across the rounds, so the size has to be 1, 2 and 3. A
            // gesture that opened the view twice would be noticed here.
            QCOMPARE(positions->Shows.size(), open);
            const auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParamsPositionen>(positions->Shows.last().Cargo);
            QVERIFY(cargo);
            // Compares the address: the positions view works on the overview's own model, not on a
            // copy, so its current head is 1008 without any request.
            QCOMPARE(cargo->BelegeModel.data(), model);
            QCOMPARE(model->memDaKopf->field("dak_id")->asInteger(), 1008);
            QVERIFY(commands().isEmpty());

            QVERIFY(s.back());
            QCOMPARE(s.overview(), view);
            QCOMPARE(commands(), (QStringList{"DaBereicheGet", "DaKopfGet"}));
            QVERIFY(settled());
            // The reload replaces the records, yet area 1 and head 2 must be focused again. The
            // next round needs this, since it clicks in the second area's list without choosing
            // the area anew.
            QCOMPARE(view->tvDaBereich->focusedRecordIndex(), 1);
            QCOMPARE(view->btvDaKopf->focusedRecordIndex(), 2);
            QCOMPARE(model->memDaKopf->field("dak_id")->asInteger(), 1008);
            QVERIFY(vaqtest::allGroupsExpanded(view->btvDaKopf));
        }
    }

    // The search box as a scanner uses it (fast keys, Enter), Page Down, Escape; the date
    // filter changes nothing until the next search, which then hides the far-off head.
    void searchAndDateFilter()
    {
        Screen s;
        QVERIFY(s.show(fnBelegeUebersichtKommissionieren));
        TBaseViewBelegeUebersicht *view = s.overview();
        TvaqTarnModelBelege *model = view->BelegModel();
        QVERIFY(settled());

        view->edtFilterText->setFocus();
        m_fixture.server().clearRequests();
        QTest::keyClicks(view->edtFilterText, QStringLiteral("AB240504"));
        QTest::keyClick(view->edtFilterText, Qt::Key_Return);
        QVERIFY(settled());
        QCOMPARE(commands(), QStringList{"DaKopfGet"});
        // The typed text is wrapped in wildcards and searched over all columns of dakopf; AB240504
        // leaves the single head 1004.
        QCOMPARE(lastParam("DaKopfGet", "Restriction"), QStringLiteral("CONTAINS(dakopf.*, '*AB240504*')"));
        QCOMPARE(column(model->memDaKopf, "dak_id"), QStringList{"1004"});
        QVERIFY(view->edtFilterText->hasFocus());
        QVERIFY(vaqtest::allGroupsExpanded(view->btvDaKopf));

        // Escape does two things: it empties the box and loads again with an empty restriction,
        // which brings back the four heads of the first area.
        QTest::keyClick(view->edtFilterText, Qt::Key_Escape);
        QVERIFY(settled());
        QCOMPARE(view->edtFilterText->text(), QString());
        QCOMPARE(lastParam("DaKopfGet", "Restriction"), QString());
        QCOMPARE(model->memDaKopf->recordCount(), 4);

        QTest::keyClicks(view->edtFilterText, QStringLiteral("Gastro"));
        QTest::keyClick(view->edtFilterText, Qt::Key_PageDown);
        QVERIFY(settled());
        QCOMPARE(column(model->memDaKopf, "dak_id"), QStringList{"1005"});
        QTest::keyClick(view->edtFilterText, Qt::Key_Escape);
        QVERIFY(settled());

        clickRow(view->tvDaBereich, 1);
        QVERIFY(settled());
        // Head 1006 has to be in the list before the filter is switched, otherwise its absence at
        // the end would prove nothing.
        QVERIFY(column(model->memDaKopf, "dak_id").contains(QStringLiteral("1006")));
        m_fixture.server().clearRequests();
        const auto radios = view->rgFilterDatum->findChildren<QRadioButton *>();
        QCOMPARE(radios.size(), 2);
        QTest::mouseClick(radios.at(1), Qt::LeftButton);
        QCOMPARE(view->rgFilterDatum->itemIndex(), 1);
        // Gives a delayed request time to arrive; checking at once could pass although one was
        // still on its way.
        QTest::qWait(200);
        QVERIFY(commands().isEmpty());

        view->edtFilterText->setFocus();
        // The Enter of the keypad is a different Qt key from the Return used above, and it must
        // start the search too.
        QTest::keyClick(view->edtFilterText, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(settled());
        // The filter lets dates up to and including tomorrow through. With an empty search box it
        // is the whole restriction, and of the five heads only 1006 drops out.
        const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
        QCOMPARE(lastParam("DaKopfGet", "Restriction"), QStringLiteral("dak_datum <= '%1'").arg(tomorrow));
        QCOMPARE(column(model->memDaKopf, "dak_id"), (QStringList{"1003", "1007", "1008", "1009"}));
    }

    // One area: the pane folds and no width is ever stored. Two areas: the width is stored
    // on leaving and a new instance opens with it.
    void areaPane()
    {
        // Earlier tests may have stored a width on leaving an overview. The -1 and the 339
        // expected below hold only when nothing is stored.
        forgetWidths();
        {
            Screen s;
            QVERIFY(s.show(fnBelegeUebersichtWareneingang));
            TBaseViewBelegeUebersicht *view = s.overview();
            QCOMPARE(view->BelegModel()->memDaBereich->recordCount(), 1);
            QCOMPARE(view->cxSplitter1->sizes().value(0), 0);
            QCOMPARE(view->BelegModel()->memDaKopf->field("dak_id")->asInteger(), 2001);
            QCOMPARE(lastParam("DaBereicheGet", "BereichTyp"), QStringLiteral("2"));
            // The goods-receipt overview opens its own positions view, with its model.
            QVERIFY(s.navigate([&] { view->actShowPosView->trigger(); }));
            QCOMPARE(s.fake()->objectName(), QStringLiteral("positionenWe"));
            const auto cargo = std::dynamic_pointer_cast<TvaqTarnCargoParamsPositionen>(s.fake()->Shows.last().Cargo);
            QVERIFY(cargo && cargo->BelegeModel == view->BelegModel());
            QVERIFY(s.back());
            QCOMPARE(view->cxSplitter1->sizes().value(0), 0);
            QVERIFY(s.show(fnHauptmenue));
            // The folded pane has width 0. Storing that on leaving would make the pane open folded
            // later, so the entry must still be missing.
            QCOMPARE(storedWidth(fnBelegeUebersichtWareneingang), -1);

            QVERIFY(s.show(fnBelegeUebersichtKommissionieren));
            view = s.overview();
            // 339 is the width the pane opens with when none is stored.
            QCOMPARE(view->cxSplitter1->sizes().value(0), 339);
            // The two sizes must add up to the old total, because QSplitter spreads any difference
            // over both panes and the first would not stay at exactly 250.
            const int total = view->cxSplitter1->sizes().value(0) + view->cxSplitter1->sizes().value(1);
            view->cxSplitter1->setSizes({250, total - 250});
            QVERIFY(s.show(fnHauptmenue));
            QCOMPARE(storedWidth(fnBelegeUebersichtKommissionieren), 250);
        }
        // The first Screen ended with the block above, so this view is a new instance and can know
        // the 250 only from the settings.
        Screen s;
        QVERIFY(s.show(fnBelegeUebersichtKommissionieren));
        QCOMPARE(s.overview()->cxSplitter1->sizes().value(0), 250);
    }

    // A failed head load: the error is reported, the busy bracket closes, the show ends.
    void failedHeadLoad()
    {
        // The fault hits one head request only; the layouts and areas load normally, so the
        // failure comes in the middle of the show.
        ServerFault fault;
        fault.kind = ServerFault::Kind::ErrorEnvelope;
        fault.command = QStringLiteral("DaKopfGet");
        fault.times = 1;
        m_fixture.server().addFault(fault);
        Screen s;
        QVERIFY(s.show(fnBelegeUebersichtKommissionieren));
        TBaseViewBelegeUebersicht *view = s.overview();
        QVERIFY(settled());
        QCOMPARE(s.finished.count(view), 1);
        QCOMPARE(m_views->errors, QStringList{"Testfehler"});
        // No heads remain, but events and painting must be released just as after a successful
        // load, so that the user can go on working with the view.
        QVERIFY(view->BelegModel()->memDaKopf->isEmpty());
        QVERIFY(view->BelegModel()->memDaBereich->eventsEnabled());
        QVERIFY(!view->tvDaBereich->isUpdating() && !view->btvDaKopf->isUpdating());
    }
};

VAQ_TEST_MAIN(TestBelegeUebersicht)
#include "tst_belegeuebersicht.moc"
