#pragma once

#include "screens/framework/TvaqTarnViewManager.h"

#include <QList>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <functional>

class TvaqTarnApplGui;

namespace vaqtest {

class TestServerFixture;

// The GUI application object of a view test on the test server: a client ini for the fixture,
// the configuration loaded (with ALayouts the layout definitions too) and user CHEF of client
// 01 set. Busy phases are counted and the texts of error messages collected. Needs a
// TGuiSystem; the application object and the ini go with this object.
//
//     vaqtest::ViewAppl gui;
//     QVERIFY(gui.start(m_fixture, true));
//     ...
//     QVERIFY(gui.settled());
class ViewAppl
{
public:
    ViewAppl() = default;
    ~ViewAppl();
    ViewAppl(const ViewAppl &) = delete;
    ViewAppl &operator=(const ViewAppl &) = delete;

    bool start(TestServerFixture &AFixture, bool ALayouts);
    // Waits until no busy phase is open.
    bool settled(int ATimeoutMs = 15000);

    TvaqTarnApplGui *appl = nullptr;
    int busy = 0;
    QStringList errors;
};

// A shown view container of ASize with a registry and a manager of its own, and the views
// whose show was reported finished, in order.
struct ViewScreen
{
    explicit ViewScreen(QSize ASize);

    QWidget container;
    TvaqTarnViewRegistry registry;
    TvaqTarnViewManager manager;
    QList<TvaqTarnBaseView *> finished;

    // Runs a navigation and waits until the view it leads to has finished its show.
    bool navigate(const std::function<void()> &AAction, int ATimeoutMs = 15000);
};

} // namespace vaqtest
