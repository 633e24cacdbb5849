#pragma once

#include "VaqTestServer.h"

#include <QString>
#include <QStringList>

#include <memory>

class GridColumn;
class GridView;
class QPoint;
class Table;
class TGuiSystem;
class TvaqTarnApplGui;

namespace vaqtest {

// The screen side against the test application server, for frame and view tests: the GUI
// data module and the global GUI application object (reading a client ini beside the test
// executable), the configuration and field definitions loaded, the user LAGER1 of client 01,
// and the master-data model loaded. Records what the main form would see: busy starts and
// ends and status messages, in order ("start", "end", "I:text", "W:text", "E:text").
//
//     void initTestCase() { QVERIFY(m_gui.start()); }
//     void cleanupTestCase() { m_gui.stop(); }
//     void init() { m_gui.reset(); }        // requests, faults and records cleared
class GuiApplFixture
{
public:
    GuiApplFixture();
    ~GuiApplFixture();

    // False with the reason in error() when a step fails.
    bool start();
    void stop();
    QString error() const { return m_error; }

    TestAppServer &server() { return m_server.server(); }
    const TestAppServer &server() const { return m_server.server(); }
    TvaqTarnApplGui *appl() const { return m_appl; }

    // Clears the request log, the faults and the records.
    void reset();
    // The command names since the last reset, in order.
    QStringList commands() const;
    // A parameter of the last request of the command as sent; empty without one.
    QString lastParam(const QString &ACommand, const QString &AName) const;
    // Waits until every busy phase has ended (and at least AMinRequests requests arrived).
    bool waitIdle(int AMinRequests = 0, int ATimeoutMs = 15000);
    // Gives a setting of the general client the value (AColumn: ValueInt, ValueBool, ...) on
    // the server and loads the configuration again.
    bool setSetting(const QString &ASection, const QString &AKey, const QString &AColumn, const QVariant &AValue);

    QStringList seq;
    int busy = 0;

private:
    TestServerFixture m_server;
    std::unique_ptr<TGuiSystem> m_guiSystem;
    TvaqTarnApplGui *m_appl = nullptr;
    QString m_error;
};

// The centre of a column's cell in the grid row that shows the table row ARow (0-based), the
// cell scrolled into view first as a user would (a grid wider than its window scrolls).
QPoint gridCellCentre(GridView *AView, GridColumn *AColumn, int ARow);
// The first table row (0-based, visible rows) whose field holds the value; -1 for none.
int tableRowOf(Table *ATable, const QString &AField, const QVariant &AValue);
// Every group row of the grid is expanded (and there is one).
bool allGroupsExpanded(GridView *AView);

} // namespace vaqtest
