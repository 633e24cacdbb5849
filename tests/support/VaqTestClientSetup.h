#pragma once

#include <QString>
#include <QTemporaryDir>

namespace vaqtest {

// The set-up a program needs to run the real main form against a test server: the registry of
// the current user (window placements, pane widths) in a temporary folder for the whole
// process, and a client ini beside the running executable, where the application object reads
// it. The ini goes again with this object.
//
//     vaqtest::TestServerFixture server;
//     QVERIFY(server.start());
//     vaqtest::ClientSetup client(server.iniPath());
//     TFormMain form;
class ClientSetup
{
public:
    explicit ClientSetup(const QString &AIniPath);
    ~ClientSetup();
    ClientSetup(const ClientSetup &) = delete;
    ClientSetup &operator=(const ClientSetup &) = delete;

    bool ok() const { return m_ok; }
    // Another client ini from now on (the application object reads it when it is made).
    bool useIni(const QString &AIniPath);
    QString iniPath() const { return m_iniPath; }

private:
    QTemporaryDir m_registry;
    QString m_iniPath;
    bool m_ok = false;
};

} // namespace vaqtest
