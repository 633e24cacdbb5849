/*
 * Checks the logging set up by vaqInitLogging: the client's settings, the fixed list of sessions
 * with their colours, and the packets that log calls produce. Setup runs once in initTestCase, and
 * the tests then share the client and its memory protocol. They read packets through takePackets,
 * which also empties the memory, so a test that counts packets calls it first to get rid of those
 * left by others.
 */
#include "VaqTestMain.h"

#include "log/LogClient.h"
#include "log/TvaqSiProtocol.h"
#include "log/VaqLog.h"
#include "types/EvaqFehler.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

// Null when the client has no such protocol. takePackets uses the result unchecked, so it needs
// vaqInitLogging to have run.
TvaqSiProtocol *memory()
{
    return dynamic_cast<TvaqSiProtocol *>(LogClient::instance().protocol(QStringLiteral("vaqSiProtocol")));
}

// Packets of the memory protocol written since the last call.
QList<LogPacket> takePackets()
{
    class Sink : public LogProtocol
    {
    public:
        QString name() const override { return QStringLiteral("sink"); }
        void writePacket(const LogPacket &p) override { packets << p; }
        QList<LogPacket> packets;
    } sink;
    // Dispatch removes the packets it hands over, which is why the next call returns only newer
    // ones.
    memory()->dispatch(&sink);
    return sink.packets;
}

class TwoRows : public LogTableSource
{
public:
    int logColumnCount() const override { return 2; }
    QString logColumnName(int c) const override { return c ? QStringLiteral("Menge") : QStringLiteral("ArtNr"); }
    int logRowCount() const override { return 2; }
    // The value names its row and column, so swapping the two would show in the logged table as
    // 1/0 in place of 0/1.
    QString logValue(int r, int c) const override { return QStringLiteral("%1/%2").arg(r).arg(c); }
};

} // namespace

class TestLogSetup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { vaqInitLogging(); }

    void clientIsSetUp()
    {
        LogClient &client = LogClient::instance();
        QCOMPARE(client.appName(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        QVERIFY(client.isEnabled());
        QCOMPARE(client.connections(),
                 QStringLiteral("pipe(reconnect=true, reconnect.interval=1s), vaqSiProtocol(maxsize=2048)"));
        QVERIFY(memory());
        QCOMPARE(memory()->maxSize(), qint64(2097152));
        vaqInitLogging(); // a second call changes nothing
        QCOMPARE(client.connections(),
                 QStringLiteral("pipe(reconnect=true, reconnect.interval=1s), vaqSiProtocol(maxsize=2048)"));
    }

    void sessionsInOrderWithColours()
    {
        struct Expected
        {
            const char *name;
            // Whether vaqLogSession finds the session by its name; the others are in the list but
            // the lookup returns null for them.
            bool byName;
            // -1 stands for no colour. Zero cannot, because ADS has the valid colour 0, 0, 0.
            int r, g, b;
        };
        const Expected expected[] = {
            {"Main", true, -1, -1, -1},         {"DevExpress", true, 255, 238, 102}, {"ADS", true, 0, 0, 0},
            {"Entwicklung", false, -1, -1, -1}, {"Fiskallog", false, 192, 192, 192}, {"SchnellFilter", true, 0, 255, 255},
            {"FromScripter", true, 128, 0, 128}, {"HtmlInfo", false, 255, 204, 230}, {"Lagerbuchen", false, 255, 202, 166},
            {"pps", false, -1, -1, -1},         {"vaqTarn", false, 166, 202, 240},   {"AppServerUtils", false, 0, 255, 0},
            {"Kolm", false, 166, 202, 240},     {"DllInfo", false, 0, 128, 128},     {"SqlCore", false, 193, 235, 244},
        };
        const QList<LogSession *> sessions = vaqLogSessions();
        // A wrong count ends the test here, before the loop could index past the table.
        QCOMPARE(sessions.size(), qsizetype(std::size(expected)));
        for (qsizetype i = 0; i < sessions.size(); ++i) {
            const Expected &e = expected[i];
            QCOMPARE(sessions[i]->name(), QString::fromLatin1(e.name));
            const LogColor c = sessions[i]->color();
            QCOMPARE(c.isValid(), e.r >= 0);
            if (c.isValid())
                QCOMPARE(QList<int>({c.red, c.green, c.blue}), QList<int>({e.r, e.g, e.b}));
            QCOMPARE(vaqLogSession(sessions[i]->name()), e.byName ? sessions[i] : nullptr);
        }
        // Addresses are compared: the accessor functions must return the very objects in the list,
        // not equal ones.
        QCOMPARE(&siMain(), sessions[0]);
        QCOMPARE(&siDevExpress(), sessions[1]);
        QCOMPARE(&siAppServerUtils(), sessions[11]);
        QCOMPARE(&siSqlCore(), sessions[14]);
        // The lookup is case-sensitive, as "Main" is found.
        QVERIFY(!vaqLogSession(QStringLiteral("main")));
    }

    void operationsReachTheMemory()
    {
        takePackets();
        try {
            // The tracker needs a named variable. A temporary would end with this statement, and
            // LeaveMethod would come second instead of after the data set.
            auto track = siMain().trackMethod(QStringLiteral("TvaqXmlFunctions.SaveToFile"));
            siMain().logString(QStringLiteral("Datei"), QStringLiteral("a.xml"));
            siMain().logBoolean(QStringLiteral("Ok"), false);
            siMain().logDataSet(QStringLiteral("Angabe"), TwoRows());
            throw EvaqConfigFehler(QStringLiteral("Sektion nicht gefunden"));
        } catch (const std::exception &e) {
            // Caught as std::exception, yet the logged text must name the thrown type,
            // EvaqConfigFehler.
            siMain().logException(e, QStringLiteral("TvaqXmlFunctions.SaveToFile"));
        }
        siAppServerUtils().logException(std::runtime_error("kaputt"), QStringLiteral("StreamToFile"));

        const QList<LogPacket> packets = takePackets();
        // Enter, string, boolean, data set, leave and two exceptions.
        QCOMPARE(packets.size(), 7);
        QCOMPARE(packets[0].kind, LogPacket::Kind::EnterMethod);
        QCOMPARE(packets[0].title, QStringLiteral("TvaqXmlFunctions.SaveToFile"));
        QCOMPARE(packets[1].title, QStringLiteral("Datei = \"a.xml\""));
        QCOMPARE(packets[2].title, QStringLiteral("Ok = False"));
        QCOMPARE(packets[3].kind, LogPacket::Kind::DataSet);
        // Column names come first, then one line per row, with tabs between the values.
        QCOMPARE(packets[3].text, QStringLiteral("ArtNr\tMenge\n0/0\t0/1\n1/0\t1/1"));
        // The tracker logs the exit while the exception passes.
        QCOMPARE(packets[4].kind, LogPacket::Kind::LeaveMethod);
        QCOMPARE(packets[5].kind, LogPacket::Kind::Exception);
        QCOMPARE(packets[5].text, QStringLiteral("EvaqConfigFehler: Sektion nicht gefunden"));
        QCOMPARE(packets[6].session, QStringLiteral("AppServerUtils"));
        QCOMPARE(packets[6].text, QStringLiteral("std::runtime_error: kaputt"));
    }

    void sqlCoreStartsOnce()
    {
        takePackets();
        vaqInitSqlCoreLogging();
        // The second call must write nothing. The first call in the process is the one that logs,
        // so no earlier test may make it, or the count below would be 0.
        vaqInitSqlCoreLogging();
        const QList<LogPacket> packets = takePackets();
        QCOMPARE(packets.size(), 1);
        QCOMPARE(packets[0].session, QStringLiteral("SqlCore"));
        // The leading blank belongs to the title.
        QCOMPARE(packets[0].title, QStringLiteral(" initialization SqlCore Start"));
    }

    void disabledClientWritesNothing()
    {
        takePackets();
        LogClient::instance().setEnabled(false);
        siMain().logMessage(QStringLiteral("nicht"));
        // Switched on again before the check, because a failing QVERIFY leaves the function and
        // later tests would run with logging off.
        LogClient::instance().setEnabled(true);
        QVERIFY(takePackets().isEmpty());
    }
};

VAQ_TEST_MAIN(TestLogSetup)
#include "tst_logsetup.moc"
