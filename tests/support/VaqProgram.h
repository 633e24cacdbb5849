#pragma once

#include "VaqTestClientSetup.h"
#include "VaqTestServer.h"

#include "core/base/TarnConstTypes.h"
#include "screens/framework/TvaqTarnViewManager.h"
#include "screens/main/TFormMain.h"

#include <QPoint>
#include <QString>

#include <memory>

class TGuiSystem;

namespace vaqtest {

// What a test class needs to run the program's own main form: the test server, the client ini
// beside the executable naming it (its certificate trusted), the GUI system and the program's
// view registrations in the global registry (the registry before is back after stop).
//
//     vaqtest::ProgramEnv m_env;      // initTestCase: QVERIFY(m_env.start()); init: QVERIFY(m_env.reset());
//     vaqtest::Program p;             // the main form on screen
//     QVERIFY(p.reached(TTarnViewName::fnLogin));
class ProgramEnv
{
public:
    ProgramEnv();
    ~ProgramEnv();
    ProgramEnv(const ProgramEnv &) = delete;
    ProgramEnv &operator=(const ProgramEnv &) = delete;

    bool start();
    void stop();
    // Before each test: no automatic mode, the fixture's client ini, no faults, no requests.
    bool reset();

    TestServerFixture fixture;
    TestAppServer &server() { return fixture.server(); }

private:
    std::unique_ptr<TGuiSystem> m_gui;
    std::unique_ptr<ClientSetup> m_client;
    TvaqTarnViewRegistry m_savedRegistry;
    bool m_registered = false;
};

// The program's main form at 1280 x 800, shown and active, typed into and clicked through its
// window as a user does (whatever has the focus, or lies on top, gets the input).
class Program
{
public:
    Program();

    TFormMain form;

    TvaqTarnBaseView *view() const { return form.ViewManager()->Currentview(); }
    // AView is current, its show has finished and nothing is loading.
    bool reached(TTarnViewName AView, int ATimeoutMs = 15000);
    void type(const QString &AText);
    void press(Qt::Key AKey, Qt::KeyboardModifiers AShift = Qt::NoModifier);
    // At APoint of AWidget; its middle when none is given.
    void click(QWidget *AWidget, QPoint APoint = {});

private:
    bool m_active = false;
};

} // namespace vaqtest
