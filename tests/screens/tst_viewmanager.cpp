/*
 * Runs a real view manager over fake views and checks which view is shown, with which cargo, at
 * what stack depth, and in what order the show reports arrive. Harness connects container,
 * registry and manager and records shows, finished shows and reported errors through callbacks. A
 * test starts a navigation through the manager or the current fake view, lets the event loop run
 * until the show has settled, then compares the records with the expectation. The table-driven
 * test replays scripts of Step values; the others register special fakes for timing cases such as
 * late reports, double taps and destruction order.
 */
#include "VaqTestMain.h"

#include "FakeTarnView.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/gui/TvaqTarnApplGui.h"
#include "util/VaqExceptionGuard.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <map>

using enum TTarnViewName;

namespace {

// One step of a navigation script and what must hold after it.
struct Step
{
    // Show and ShowThrows call the manager directly, while Finish and Back go through the current
    // view, the way a view hands over its result.
    enum Action { Show, Finish, Back, ShowThrows };
    Action action;
    // Back leaves this at fnUnknown, because the manager picks the destination itself.
    TTarnViewName target = fnUnknown;
    int cargo = 0; // 0: none, n: the row's cargo number n

    // The helpers below fill the fields by position, and several neighbours are plain ints, so a
    // changed order can compile and still mix up values. Adjust the helpers together with the
    // fields.
    bool shows = true;   // the step leads to a new show
    QString view;        // object name of the current view afterwards
    int shownCargo = -1; // -1: a fresh default cargo, n: the row's cargo n
    bool zurueck = false;
    int depth = 0;       // back-stack depth
    int showsOfView = 1; // shows the current instance has had so far
    QString reported;    // the error the step hands to the error reporter, if any
};

// Expects the first show of the target's instance, since the show count is fixed at 1.
Step show(TTarnViewName target, int cargo, const QString &view, int shownCargo, int depth)
{
    return {Step::Show, target, cargo, true, view, shownCargo, false, depth, 1, {}};
}
// A target that was on screen before in the same script needs showsOfView. A retry of the
// initialization, for instance, passes 2 and then 3.
Step finish(TTarnViewName target, int cargo, const QString &view, int shownCargo, int depth, int showsOfView = 1)
{
    return {Step::Finish, target, cargo, true, view, shownCargo, false, depth, showsOfView, {}};
}
// The one helper that expects NavigationZurueck to be set. The view named here is the destination,
// not the one being left.
Step back(const QString &view, int shownCargo, int depth, int showsOfView)
{
    return {Step::Back, fnUnknown, 0, true, view, shownCargo, true, depth, showsOfView, {}};
}
// A result towards a view that cannot be made: nothing changes, the error is reported.
Step refused(TTarnViewName target, const QString &view, int shownCargo, int depth, int showsOfView,
             const QString &reported)
{
    return {Step::Finish, target, 0, false, view, shownCargo, false, depth, showsOfView, reported};
}
// The reported error stays empty here: the exception goes to the caller of ShowView and must not
// turn up at the error reporter as well.
Step showThrows(TTarnViewName target, const QString &view, int shownCargo, int depth, int showsOfView)
{
    return {Step::ShowThrows, target, 0, false, view, shownCargo, false, depth, showsOfView, {}};
}

// A container on screen, a registry of fake views and a view manager over both.
struct Harness
{
    QWidget container;
    TvaqTarnViewRegistry registry;
    // Declared after container and registry, so it is destroyed before the two objects it was
    // given pointers to.
    TvaqTarnViewManager manager;
    int shows = 0;
    QList<TvaqTarnBaseView *> showsFinished;
    QStringList reported;
    VaqErrorReporter previousReporter;

    Harness()
    {
        // The lambda writes to this harness, so the destructor has to put the previous reporter
        // back. The first argument is dropped; the scripts compare the message alone.
        previousReporter = vaqSetErrorReporter([this](const QString &, const QString &message) { reported << message; });
        // Registers a fake whose object name is the identifier of its enum value, which is the
        // text the scripts compare against. keepCargo is captured by value because the setup runs
        // later, when the view is made.
        const auto fake = [this](TTarnViewName name, bool keepCargo = false) {
            registry.RegisterView(name, FakeTarnView::Class(TarnViewNameIdent(name), [keepCargo](FakeTarnView *view) {
                                      view->KeepCargo = keepCargo;
                                  }));
        };
        for (TTarnViewName name : {fnInit, fnLogin, fnEinstellungen, fnHauptmenue, fnBelegeUebersichtKommissionieren})
            fake(name);
        fake(fnBelegePositionenKommissionieren, true);
        fake(fnBelegePositionenKommissionierenDetail, true);
        // The first constructor call fails.
        registry.RegisterView(fnLagerUebersicht, [failed = std::make_shared<bool>(false)](TvaqTarnApplGui *appl) -> TvaqTarnBaseView * {
            // exchange returns the old flag and sets it to true: the first call sees false and
            // throws, the second sees true and builds the view. The flag sits behind a shared_ptr
            // so that copies of the factory share it and the non-mutable lambda can change it.
            if (!std::exchange(*failed, true))
                throw TTarnException(QStringLiteral("Konstruktor"));
            return FakeTarnView::Class(QStringLiteral("fnLagerUebersicht"))(appl);
        });
        // Two classes under one name with different object names, so the script can tell which
        // registration was used.
        registry.RegisterView(fnNachmagazinierung, FakeTarnView::Class(QStringLiteral("erste")));
        registry.RegisterView(fnNachmagazinierung, FakeTarnView::Class(QStringLiteral("zweite")));

        manager.setViewRegistry(&registry);
        manager.setViewContainer(&container);
        // navigate() waits on this counter. A test that installs its own OnDoViewShow must go on
        // incrementing it, or navigate() runs into its timeout.
        manager.OnDoViewShow = [this](TvaqTarnBaseView *) { ++shows; };
        // settle() reads this list, so a replacement callback has to append to it too.
        manager.OnDoViewShowFinished = [this](TvaqTarnBaseView *view) { showsFinished.append(view); };
        container.resize(640, 480);
        // The container must be visible, because a child widget's isVisible() is false while its
        // parent is hidden, and the scripts check it after each step.
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
    }

    // Runs before the members are destroyed, so the reporter lambda is out of use before the list
    // it writes to goes away.
    ~Harness() { vaqSetErrorReporter(previousReporter); }

    // Gives null when there is no current view or when it is not a fake.
    FakeTarnView *current() const { return qobject_cast<FakeTarnView *>(manager.Currentview()); }
    FakeTarnView *view(TTarnViewName name) const { return qobject_cast<FakeTarnView *>(manager.ViewInstance(name)); }

    // Runs a navigation and waits until the show it leads to has finished.
    void navigate(const std::function<void()> &action)
    {
        // Taken before the action, so a show that begins inside the action is counted as well.
        const int before = shows;
        action();
        // Waits for the next show of whatever view it turns out to be. An action whose view is
        // left at once therefore ends with the view that follows it.
        QTRY_VERIFY(shows > before);
        settle();
    }
    void showAndSettle(TTarnViewName name)
    {
        navigate([this, name] { manager.ShowView(name, false, nullptr); });
    }
    // Waits until the current show has finished (after its OnDoViewShow).
    void settle()
    {
        // The list check guards last(), and the comparison with the current view rules out a
        // report from the view before. The counts are needed when a view is shown again: after its
        // second show began, last() already names it from the first, but 2 shows against 1 report
        // keeps the wait going. This fits views that report once per show.
        QTRY_VERIFY(!showsFinished.isEmpty() && showsFinished.last() == manager.Currentview()
                    && current()->Shows.size() == current()->AfterShowFinishedCount);
    }
};

} // namespace

// The data table stores a script in a column by its meta type and QFETCH reads it back the same
// way.
Q_DECLARE_METATYPE(QList<Step>)

class TestViewManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigation_data()
    {
        QTest::addColumn<QList<Step>>("script");
        const QString menu = QStringLiteral("fnHauptmenue");
        const QString overview = QStringLiteral("fnBelegeUebersichtKommissionieren");
        const QString positions = QStringLiteral("fnBelegePositionenKommissionieren");
        const QString detail = QStringLiteral("fnBelegePositionenKommissionierenDetail");
        const QString init = QStringLiteral("fnInit");
        const QString noClass = QStringLiteral("Keine registrierte Klasse für FrameName gefunden");

        // The second back starts from the menu itself: the same instance is shown again, its count
        // rises from 2 to 3 and the depth stays 0.
        QTest::newRow("back on an empty stack shows the main menu with a default cargo")
            << QList<Step>{show(fnHauptmenue, 0, menu, -1, 0),
                           finish(fnBelegeUebersichtKommissionieren, 0, overview, -1, 0),
                           back(menu, -1, 0, 2), back(menu, -1, 0, 3)};
        // The show count of 1, 2, 3 proves that one instance is reused; a new instance would start
        // again at 1.
        QTest::newRow("retry shows the same instance again and pushes nothing")
            << QList<Step>{show(fnInit, 0, init, -1, 0), finish(fnInit, 0, init, -1, 0, 2),
                           finish(fnInit, 0, init, -1, 0, 3)};
        // The depth runs 0, 0, 1, 2 and then 1, 0, 0: leaving the menu pushes nothing, leaving
        // overview and positions pushes one entry each. Back must hand cargo 1 to the positions
        // again, while the overview gets a default cargo. The last back finds the stack empty and
        // falls to the menu.
        QTest::newRow("menu, overview, positions, detail, then back three times")
            << QList<Step>{show(fnHauptmenue, 0, menu, -1, 0),
                           finish(fnBelegeUebersichtKommissionieren, 0, overview, -1, 0),
                           finish(fnBelegePositionenKommissionieren, 1, positions, 1, 1),
                           finish(fnBelegePositionenKommissionierenDetail, 2, detail, 2, 2),
                           back(positions, 1, 1, 2), back(overview, -1, 0, 2), back(menu, -1, 0, 2)};
        // The menu was entered with cargo 1, yet back shows it with a fresh default cargo, so the
        // earlier cargo must not stick to the view.
        QTest::newRow("login to the main menu pushes nothing")
            << QList<Step>{show(fnLogin, 0, QStringLiteral("fnLogin"), -1, 0), finish(fnHauptmenue, 1, menu, 1, 0),
                           back(menu, -1, 0, 2)};
        // Here the empty stack must not lead to the main menu, as it does in the first row.
        QTest::newRow("back from the settings on an empty stack shows the initialization")
            << QList<Step>{show(fnInit, 0, init, -1, 0), finish(fnEinstellungen, 0, QStringLiteral("fnEinstellungen"), -1, 0),
                           back(init, -1, 0, 2)};
        // Tries both ways in: the result of a view ends at the error reporter, the direct call
        // throws. The closing back proves that the stack survived both, since it still finds the
        // overview and takes the depth from 1 to 0.
        QTest::newRow("a name without a class changes nothing")
            << QList<Step>{show(fnHauptmenue, 0, menu, -1, 0),
                           finish(fnBelegeUebersichtKommissionieren, 0, overview, -1, 0),
                           finish(fnBelegePositionenKommissionieren, 1, positions, 1, 1),
                           refused(fnLagerUmbuchen, positions, 1, 1, 1, noClass),
                           showThrows(fnLagerUmbuchen, positions, 1, 1, 1),
                           back(overview, -1, 0, 2)};
        // After the failure the menu is still current with its single show. The third step asks
        // for the same name again and must get a working view, so no half-made instance may be
        // remembered.
        QTest::newRow("a throwing constructor leaves nothing behind")
            << QList<Step>{show(fnHauptmenue, 0, menu, -1, 0),
                           refused(fnLagerUebersicht, menu, -1, 0, 1, QStringLiteral("Konstruktor")),
                           finish(fnLagerUebersicht, 0, QStringLiteral("fnLagerUebersicht"), -1, 0)};
        QTest::newRow("the last registration of a name wins")
            << QList<Step>{show(fnHauptmenue, 0, menu, -1, 0), finish(fnNachmagazinierung, 0, QStringLiteral("zweite"), -1, 0)};
    }
    void navigation()
    {
        QFETCH(QList<Step>, script);
        Harness harness;
        // Holds the cargo objects of one row by number, so that a later step can check for the
        // very object an earlier step handed over.
        std::map<int, TvaqTarnCargoParmsPtr> cargos;
        // Number 0 yields null, for which the scripts expect a default cargo made by the manager.
        // Other numbers are created on first use and returned unchanged afterwards.
        const auto cargo = [&cargos](int number) -> TvaqTarnCargoParmsPtr {
            if (number == 0)
                return nullptr;
            auto &made = cargos[number];
            if (!made)
                made = std::make_shared<TvaqTarnCargoParamsPositionen>();
            return made;
        };

        for (int index = 0; index < script.size(); ++index) {
            const Step &step = script.at(index);
            const QByteArray where = "step " + QByteArray::number(index + 1);
            // Counts from before the step, so that the checks below see what this step alone
            // added.
            const int showsBefore = harness.shows;
            const qsizetype reportsBefore = harness.reported.size();
            switch (step.action) {
            case Step::Show:
                harness.manager.ShowView(step.target, false, cargo(step.cargo));
                break;
            case Step::Finish:
                harness.current()->DoFinish(step.target, cargo(step.cargo));
                break;
            case Step::Back:
                harness.current()->DoFinishBack();
                break;
            // QFAIL returns from the test function, so a call that does not throw ends the row
            // here.
            case Step::ShowThrows:
                try {
                    harness.manager.ShowView(step.target, false, nullptr);
                    QFAIL((where + ": no exception").constData());
                } catch (const TTarnException &error) {
                    QCOMPARE(error.message(), QStringLiteral("Keine registrierte Klasse für FrameName gefunden"));
                }
                break;
            }
            if (step.shows) {
                // Expects one more show than before, then waits for its report, because the checks
                // below read the settled state.
                QTRY_COMPARE(harness.shows, showsBefore + 1);
                harness.settle();
            } else {
                // Nothing signals that a show did not happen, so the event loop runs briefly to
                // let a wrongly queued one arrive before the count is compared.
                QTest::qWait(20);
                QVERIFY2(harness.shows == showsBefore, where.constData());
            }

            // Cuts off the reports of earlier steps. In the row with the throwing constructor,
            // step 2 yields one message and step 3, starting at index 1, yields none.
            const QStringList reports = harness.reported.mid(reportsBefore);
            QCOMPARE(reports, step.reported.isEmpty() ? QStringList() : QStringList{step.reported});

            FakeTarnView *view = harness.current();
            QVERIFY2(view, where.constData());
            QVERIFY2(view->isVisible(), where.constData());
            QCOMPARE(view->objectName(), step.view);
            QVERIFY2(view->Shows.size() == step.showsOfView, where.constData());
            const FakeTarnView::TShow &last = view->Shows.last();
            if (step.shownCargo < 0) {
                // typeid demands exactly the base class, so a cargo of a derived type left over
                // from an earlier step fails here.
                QVERIFY2(last.Cargo && typeid(*last.Cargo) == typeid(TvaqTarnCargoParms), where.constData());
            } else {
                // Compares pointers: the view must get the same object, not an equal one.
                QVERIFY2(last.Cargo == cargos[step.shownCargo], where.constData());
            }
            // View and manager must agree on the cargo of the current show.
            QVERIFY2(last.Cargo == harness.manager.CurrentViewCargoParams(), where.constData());
            QVERIFY2(last.NavigationZurueck == step.zurueck, where.constData());
            QVERIFY2(int(harness.manager.ViewStack().size()) == step.depth, where.constData());
        }
    }

    // Auto-notify reports once per show, after OnViewShow returned and after the main
    // form's OnDoViewShow; nothing arrives later.
    void autoNotifyOncePerShow()
    {
        CreateTarnApplGui();
        // Declared before the harness, so the global object is freed after the harness and its
        // views are gone.
        const auto freeAppl = qScopeGuard([] { FreeTarnApplGui(); });
        Harness harness;
        QStringList log;
        // Takes the place of the harness's fake for this name, because the later registration
        // wins. The setup installs the OnShow hook on the new instance, and the hook then serves
        // each of its shows.
        harness.registry.RegisterView(fnInit, FakeTarnView::Class(QStringLiteral("init"), [&log](FakeTarnView *view) {
            view->OnShow = [&log](FakeTarnView *) { log << QStringLiteral("OnViewShow"); };
        }));
        harness.manager.OnDoViewShow = [&log, &harness](TvaqTarnBaseView *) {
            ++harness.shows;
            log << QStringLiteral("OnDoViewShow");
        };
        harness.manager.OnDoViewShowFinished = [&log, &harness](TvaqTarnBaseView *view) {
            harness.showsFinished << view;
            // Records InitDone at the moment of the report. The first show logs 0 and the second
            // 1, so the flag must be set after the callback, not before it.
            log << QStringLiteral("finished InitDone=%1").arg(view->InitDone());
        };

        harness.navigate([&] {
            harness.manager.ShowInitView();
            QVERIFY(log.isEmpty()); // nothing before the event loop ran
        });
        QVERIFY(harness.current()->InitDone());
        QCOMPARE(harness.current()->vaqTarnApplGui(), GetTarnApplGui()); // made with the global one
        harness.navigate([&] { harness.current()->DoFinish(fnInit, nullptr); });
        // Gives a surplus report time to arrive, so that the exact comparison of the log would
        // catch it.
        QTest::qWait(50);
        QCOMPARE(log, QStringList({"OnViewShow", "OnDoViewShow", "finished InitDone=0", //
                                   "OnViewShow", "OnDoViewShow", "finished InitDone=1"}));
        QCOMPARE(harness.current()->AfterShowFinishedCount, 2);
    }

    // A view that reports its show finished inside its own OnViewShow: the report reaches
    // the main form after OnDoViewShow (which sets the first header line alone), once per show.
    void finishedInsideOnViewShow()
    {
        Harness harness;
        QStringList log;
        harness.registry.RegisterView(fnHauptmenue, FakeTarnView::Class(QStringLiteral("menu"), [](FakeTarnView *view) {
            // Without this the automatic report would come on top of the one made by hand in
            // OnShow.
            view->AutoNotify = false;
            view->OnShow = [](FakeTarnView *shown) { shown->DoViewShowFinished(); };
        }));
        harness.manager.OnDoViewShow = [&](TvaqTarnBaseView *) {
            ++harness.shows;
            log << QStringLiteral("OnDoViewShow");
        };
        harness.manager.OnDoViewShowFinished = [&](TvaqTarnBaseView *view) {
            harness.showsFinished << view;
            log << QStringLiteral("finished");
        };
        harness.showAndSettle(fnHauptmenue);
        // The second show proves that a held-back report is cleared after delivery: it is neither
        // lost nor sent twice next time.
        harness.navigate([&] { harness.current()->DoFinish(fnHauptmenue, nullptr); });
        QTest::qWait(50);
        QCOMPARE(log, QStringList({"OnDoViewShow", "finished", "OnDoViewShow", "finished"}));
        QCOMPARE(harness.current()->AfterShowFinishedCount, 2);
    }

    // A view reporting by hand may report again; each report repeats the three steps.
    void manualNotifyRepeats()
    {
        Harness harness;
        harness.registry.RegisterView(fnHauptmenue, FakeTarnView::Class(QStringLiteral("menu"), [](FakeTarnView *view) {
            view->AutoNotify = false;
        }));
        // navigate() is not usable here, because it would wait for a report that this view does
        // not send on its own.
        harness.manager.ShowView(fnHauptmenue, false, nullptr);
        QTRY_COMPARE(harness.shows, 1);
        QTest::qWait(20);
        FakeTarnView *menu = harness.current();
        QVERIFY(harness.showsFinished.isEmpty());
        QVERIFY(!menu->InitDone());
        menu->DoViewShowFinished();
        menu->DoViewShowFinished();
        // Checked without waiting: outside OnViewShow a report must pass straight through to the
        // callback.
        QCOMPARE(harness.showsFinished.size(), 2);
        QCOMPARE(menu->AfterShowFinishedCount, 2);
        QVERIFY(menu->InitDone());
    }

    // A view that finishes inside its own OnViewShow: its queued report and its
    // OnDoViewShow reach no one.
    void stalePostReachesNoOne()
    {
        Harness harness;
        harness.registry.RegisterView(fnLogin, FakeTarnView::Class(QStringLiteral("login"), [](FakeTarnView *view) {
            view->OnShow = [](FakeTarnView *login) { login->DoFinish(fnHauptmenue, nullptr); };
        }));
        QList<TvaqTarnBaseView *> doViewShows;
        harness.manager.OnDoViewShow = [&](TvaqTarnBaseView *view) {
            ++harness.shows;
            doViewShows << view;
        };
        // The login never reaches OnDoViewShow, so this wait ends with the menu's show.
        harness.showAndSettle(fnLogin);
        QTest::qWait(50);
        // The login's instance still exists after it was left, which lets the test look at its
        // counters.
        FakeTarnView *login = harness.view(fnLogin);
        QCOMPARE(login->Shows.size(), 1);
        QCOMPARE(login->AfterShowFinishedCount, 0);
        QVERIFY(!login->InitDone());
        QCOMPARE(doViewShows, QList<TvaqTarnBaseView *>{harness.view(fnHauptmenue)});
        QCOMPARE(harness.showsFinished, QList<TvaqTarnBaseView *>{harness.view(fnHauptmenue)});

        // A view left before its ready call arrived is not started.
        harness.navigate([&] {
            // Both calls run before the event loop does, so the first view is replaced while its
            // start is still pending. Its instance exists but must have no show.
            harness.manager.ShowView(fnBelegeUebersichtKommissionieren, false, nullptr);
            harness.manager.ShowView(fnBelegePositionenKommissionieren, false, nullptr);
        });
        QTest::qWait(50);
        QVERIFY(harness.view(fnBelegeUebersichtKommissionieren)->Shows.isEmpty());
        QCOMPARE(harness.current(), harness.view(fnBelegePositionenKommissionieren));
        QCOMPARE(harness.current()->Shows.size(), 1);
    }

    // A view left during its load reports late: neither its show-finished (it would put its
    // header over the next view) nor its result is passed on.
    void lateShowFinishedAndResultReachNoOne()
    {
        Harness harness;
        harness.registry.RegisterView(fnBelegeUebersichtKommissionieren,
                                      FakeTarnView::Class(QStringLiteral("overview"), [](FakeTarnView *view) {
                                          view->AutoNotify = false; // loading
                                      }));
        harness.showAndSettle(fnHauptmenue);
        // Called directly, since navigate() would wait for a finished report that the loading
        // overview withholds.
        harness.current()->DoFinish(fnBelegeUebersichtKommissionieren, nullptr);
        QTRY_COMPARE(harness.shows, 2);
        FakeTarnView *overview = harness.current();
        harness.navigate([&] { harness.manager.ShowLastView(); }); // the back button during the load
        FakeTarnView *menu = harness.current();
        QCOMPARE(menu->objectName(), QStringLiteral("fnHauptmenue"));
        const int showsFinished = harness.showsFinished.size();

        // Both calls come from a view that is no longer current, and the manager has to ignore
        // them.
        overview->DoViewShowFinished();
        overview->DoFinish(fnBelegePositionenKommissionieren, nullptr);
        QTest::qWait(20);
        QCOMPARE(harness.showsFinished.size(), showsFinished);
        QCOMPARE(harness.manager.Currentview(), menu);
        // Menu, overview and menu again make 3 shows; the late result must not add a fourth.
        QCOMPARE(harness.shows, 3);
        // Null shows that the late result did not even create the target view.
        QCOMPARE(harness.manager.ViewInstance(fnBelegePositionenKommissionieren), nullptr);
    }

    // Two taps on a retry button before the new show began re-show the view once.
    void doubleTapReshowsOnce()
    {
        Harness harness;
        harness.registry.RegisterView(fnInit, FakeTarnView::Class(QStringLiteral("init"), [](FakeTarnView *view) {
            auto *retry = new QPushButton(QStringLiteral("Erneut versuchen"), view->pBaseViewContainer);
            retry->setObjectName(QStringLiteral("retry"));
            new QVBoxLayout(view->pBaseViewContainer);
            view->pBaseViewContainer->layout()->addWidget(retry);
            // The button calls DoFinish without any guard of its own, so the protection against
            // the second tap has to come from the view or the manager.
            QObject::connect(retry, &QPushButton::clicked, view, [view] { view->DoFinish(fnInit, nullptr); });
        }));
        harness.showAndSettle(fnInit);
        FakeTarnView *init = harness.current();
        auto *retry = init->findChild<QPushButton *>(QStringLiteral("retry"));

        harness.navigate([retry] {
            QTest::mouseClick(retry, Qt::LeftButton);
            QTest::mouseClick(retry, Qt::LeftButton); // no event loop in between
        });
        QTest::qWait(50);
        // One close and two shows, the original and one repeat: the second click had no effect.
        QCOMPARE(init->Closes, 1);
        QCOMPARE(init->Shows.size(), 2);
        QCOMPARE(harness.shows, 2);

        // The block must end once the new show has begun, otherwise a retry would work a single
        // time. This click brings the count to 3.
        harness.navigate([retry] { QTest::mouseClick(retry, Qt::LeftButton); }); // the new show began: taken
        QCOMPARE(init->Shows.size(), 3);
    }

    // Views go in reverse order of creation: a later view's destructor still finds the
    // model an earlier view owns.
    void viewsFreedLastMadeFirst()
    {
        // Flag and pointer live outside the inner scope, because the handler below uses them while
        // the harness is being destroyed.
        bool modelAliveInDestructor = false;
        QPointer<QObject> model;
        {
            Harness harness;
            harness.registry.RegisterView(fnHauptmenue, FakeTarnView::Class(QStringLiteral("menu"), [&model](FakeTarnView *view) {
                model = new QObject(view); // owned by the menu
            }));
            harness.registry.RegisterView(fnBelegeUebersichtKommissionieren,
                                          FakeTarnView::Class(QStringLiteral("overview"), [&](FakeTarnView *view) {
                                              // destroyed is emitted while the overview is going
                                              // away. Were the menu freed first, its child model
                                              // would be gone, the QPointer null and the flag
                                              // false.
                                              QObject::connect(view, &QObject::destroyed, [&] {
                                                  modelAliveInDestructor = !model.isNull();
                                              });
                                          }));
            // The order of these two calls is the order of creation: the menu, which owns the
            // model, comes first and so must be freed last.
            harness.showAndSettle(fnHauptmenue);
            harness.showAndSettle(fnBelegeUebersichtKommissionieren);
        }
        QVERIFY(modelAliveInDestructor);
    }
};

VAQ_TEST_MAIN(TestViewManager)
#include "tst_viewmanager.moc"
