#pragma once

#include "FakeTarnView.h"
#include "VaqTestOpener.h"
#include "VaqTestServer.h"

#include "core/models/TvaqTarnModelBelege.h"
#include "screens/framework/TvaqTarnViewManager.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class TFormMainInput;
class TGuiSystem;
class TvaqTarnApplGui;
class TViewBelegDetail;

namespace vaqtest {

// The positions views against the test application server: the global GUI application object
// on a fresh server with the configuration, field definitions, master data and stock model
// loaded, user CHEF of client 01 logged in, a recording opener, and a record of busy phases
// and status messages ("I:", "W:", "E:"). One per test class (start in initTestCase, stop in
// cleanupTestCase).
class PositionenEnv
{
public:
    PositionenEnv();
    ~PositionenEnv();

    bool start();
    void stop();
    // Before each test: the sample data again, no requests, faults, log lines or opened files
    // left from the last; false when a busy phase is still open or the data does not load.
    bool reset();
    // Within a test: no requests, faults, log lines or opened files recorded so far; the data stay.
    bool clearRecords();

    TestServerFixture fixture;
    TvaqTarnApplGui *appl = nullptr;
    std::shared_ptr<RecordingOpener> opener;
    int busy = 0;
    QStringList log;
    // The messages with a long text: "short|long".
    QStringList details;
    // The busy texts shown (while rows of an unknown outcome are read back).
    QStringList busyTexts;
    // Told when a busy phase begins (true) and when the last one ends (false).
    std::function<void(bool)> onBusy;

    TestAppServer &server() { return fixture.server(); }
    // Names of the commands the server got since the last clear.
    QStringList commands();
    int count(const QString &command);
    // Waits until no busy phase is open.
    bool settled();
    // One value of the server's database.
    QVariant value(const QString &sql, const QVariantList &values = {});
    // Sets an integer setting of the loaded configuration (every row of section and key).
    void setSetting(const QString &section, const QString &key, const QVariant &value, const char *column);

private:
    std::unique_ptr<TGuiSystem> m_gui;
};

// The shared set-up of a test class on the positions views: the environment started once,
// stopped at the end and reset before each test (a test fails when a busy phase is left open).
class PositionenTestCase : public QObject
{
    Q_OBJECT

protected:
    PositionenEnv m_env;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
};

// A view container on screen with the two positions views; the overviews, detail, head,
// shipping and file views are stand-ins. Each overview stand-in holds a documents model of its
// area type and opens a positions view with it, like the real overview. The main form's input
// rules apply: key presses go to the current view's key handler first, and keys typed during
// a busy phase are held and handed on (or dropped) when it ends.
class PositionenScreen : public QObject
{
public:
    explicit PositionenScreen(PositionenEnv &env);
    ~PositionenScreen() override;

    // The models outlive the views (members go in reverse order).
    std::unique_ptr<TvaqTarnModelBelege> kommissionieren;
    std::unique_ptr<TvaqTarnModelBelege> wareneingang;
    QWidget container;
    TvaqTarnViewRegistry registry;
    TvaqTarnViewManager manager;
    QList<TvaqTarnBaseView *> finished;
    std::unique_ptr<TFormMainInput> input;
    // Told by open() when the overview is loaded and the positions view is asked for.
    std::function<void()> onOpening;

    // Runs a navigation and waits until the view it leads to has finished its show.
    bool navigate(const std::function<void()> &action);
    // The overview of the head's area type, its areas and heads loaded, then the head opened.
    bool open(int dakId, bool aWareneingang = false);
    bool back();

    TViewBelegDetail *view() const;
    FakeTarnView *fake() const;
    // The name of the view on screen (the stand-ins are named after their view name).
    QString current() const;

private:
    PositionenEnv &m_env;
};

} // namespace vaqtest
