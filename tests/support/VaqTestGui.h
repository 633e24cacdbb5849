#pragma once

#include "VaqTestServer.h"

#include <QString>
#include <QStringList>

#include <memory>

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
    TvaqTarnApplGui *appl() const { return m_appl; }

    // Clears the request log, the faults and the records.
    void reset();
    // The command names since the last reset, in order.
    QStringList commands() const;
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

} // namespace vaqtest
