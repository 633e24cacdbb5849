/*
 * Tests how log protocols store, hand over and drop packets. The memory protocol keeps the newest
 * packets within a byte limit and passes them on through dispatch; the pipe protocol writes lines
 * to a local socket and drops packets when no viewer is there or too much is waiting. The memory
 * helper returns a connected protocol, while the pipe helper leaves connecting to the test,
 * because the order of listening and connecting is part of what is tested. The thread test alone
 * goes through the shared LogClient, which cleanup empties again.
 */
#include "VaqTestMain.h"

#include "log/LogClient.h"
#include "log/LogPipeProtocol.h"
#include "log/TvaqSiProtocol.h"
#include "log/VaqLog.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// The session is fixed to "Main", which the pipe test expects to find in the second field of the
// line.
LogPacket packet(const QString &title, const QString &text = QString())
{
    LogPacket p;
    p.session = QStringLiteral("Main");
    p.title = title;
    p.text = text;
    return p;
}

// Collects what a dispatch hands over; can fail on a given packet.
class CollectingProtocol : public LogProtocol
{
public:
    QString name() const override { return QStringLiteral("collect"); }
    void connect() override { ++connects; }
    void disconnect() override { ++disconnects; }
    void writePacket(const LogPacket &p) override
    {
        // Throws before the title is recorded, so titles lists just the packets that were taken.
        // An unset failOn equals an empty title, so packets sent here need a title.
        if (p.title == failOn)
            throw std::runtime_error("write failed");
        titles << p.title;
    }
    QStringList titles;
    QString failOn;
    int connects = 0;
    int disconnects = 0;
};

// maxSize is option text, so "16" means 16 KB. The protocol is connected here because it stores
// nothing while disconnected. A bad option aborts the run, as QVERIFY cannot be used in a function
// that returns a value.
std::unique_ptr<TvaqSiProtocol> memoryProtocol(const QString &maxSize)
{
    auto p = std::make_unique<TvaqSiProtocol>();
    QString error;
    if (!p->loadOptions({{QStringLiteral("maxsize"), maxSize}}, &error))
        qFatal("%s", qPrintable(error));
    p->connect();
    return p;
}

// Returned unconnected. The interval of 50 ms keeps the tests that wait for a reconnect short.
std::unique_ptr<LogPipeProtocol> pipeProtocol(const QString &path)
{
    auto p = std::make_unique<LogPipeProtocol>();
    QString error;
    if (!p->loadOptions({{QStringLiteral("pipename"), path},
                         {QStringLiteral("reconnect"), QStringLiteral("true")},
                         {QStringLiteral("reconnect.interval"), QStringLiteral("50ms")}},
                        &error))
        qFatal("%s", qPrintable(error));
    return p;
}

} // namespace

class TestLogProtocols : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { LogClient::instance().clearProtocols(); }

    // The oldest packets go first; what stays is the newest run within the limit.
    void memoryKeepsNewestWithinLimit()
    {
        auto p = memoryProtocol(QStringLiteral("16"));
        const int count = 2000;
        // Texts of 0 to 60 characters give packets of different sizes, so the limit must be kept
        // by bytes and not by a packet count.
        for (int i = 0; i < count; ++i)
            p->writePacket(packet(QString::number(i), QString(i % 7 * 10, QLatin1Char('x'))));
        const QList<LogPacket> kept = p->packets();
        QVERIFY(!kept.isEmpty());
        QVERIFY(p->byteSize() <= 16 * 1024);
        qint64 sum = 0;
        for (int k = 0; k < kept.size(); ++k) {
            // Titles are running numbers, so the kept ones must end at 1999 without a gap: with
            // 100 kept, they run from 1900 to 1999.
            QCOMPARE(kept[k].title.toInt(), count - int(kept.size()) + k);
            sum += kept[k].size();
        }
        // The size the protocol keeps while adding and dropping must equal the sum over the
        // packets it still holds.
        QCOMPARE(p->byteSize(), sum);
        // Only as many were dropped as needed: the next older one no longer fits.
        const int firstKept = kept.first().title.toInt();
        // Builds the last dropped packet again, so the text formula must match the loop above.
        // With firstKept 1900 it is packet 1899, and 1899 % 7 * 10 gives 20 characters.
        const LogPacket older = packet(QString::number(firstKept - 1), QString((firstKept - 1) % 7 * 10, QLatin1Char('x')));
        QVERIFY(sum + older.size() > 16 * 1024);
    }

    void memoryHoldsNothingWhileDisconnected()
    {
        auto p = memoryProtocol(QStringLiteral("16"));
        p->writePacket(packet(QStringLiteral("a")));
        // Disconnecting discards what was stored, and "b" is ignored, so after the reconnect "c"
        // is the only packet.
        p->disconnect();
        p->writePacket(packet(QStringLiteral("b")));
        QVERIFY(p->packets().isEmpty());
        QCOMPARE(p->byteSize(), qint64(0));
        p->connect();
        p->writePacket(packet(QStringLiteral("c")));
        QCOMPARE(p->packets().size(), 1);
    }

    void dispatchOldestFirst()
    {
        auto p = memoryProtocol(QStringLiteral("16"));
        for (const char *t : {"1", "2", "3"})
            p->writePacket(packet(QString::fromLatin1(t)));
        CollectingProtocol target;
        // Dispatch connects the target, writes the packets, disconnects it and leaves the memory
        // empty.
        p->dispatch(&target);
        QCOMPARE(target.titles, QStringList({"1", "2", "3"}));
        QCOMPARE(target.connects, 1);
        QCOMPARE(target.disconnects, 1);
        QVERIFY(p->packets().isEmpty());

        // A failing write still disconnects the target.
        for (const char *t : {"4", "5", "6"})
            p->writePacket(packet(QString::fromLatin1(t)));
        CollectingProtocol failing;
        failing.failOn = QStringLiteral("5");
        // The exception reaches the caller, and "6" is not written after the failure at "5".
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, p->dispatch(&failing));
        QCOMPARE(failing.titles, QStringList({"4"}));
        QCOMPARE(failing.disconnects, 1);
    }

    void memoryUnderManyThreads_data()
    {
        QTest::addColumn<QString>("maxSize");
        QTest::addColumn<bool>("keepsAll");
        // 64 MB leaves about 2796 bytes for each of the 24000 packets, far more than these short
        // ones need.
        QTest::newRow("large limit keeps all") << QStringLiteral("64MB") << true;
        QTest::newRow("small limit drops oldest") << QStringLiteral("64") << false;
    }

    // Sessions log from many threads at once: every thread's packets stay in
    // their order, the newest ones are kept, and the bound holds.
    void memoryUnderManyThreads()
    {
        QFETCH(QString, maxSize);
        QFETCH(bool, keepsAll);
        LogClient &client = LogClient::instance();
        QVERIFY(client.setConnections(QStringLiteral("vaqSiProtocol(maxsize=%1)").arg(maxSize)));
        auto *memory = dynamic_cast<TvaqSiProtocol *>(client.protocol(QStringLiteral("vaqSiProtocol")));
        QVERIFY(memory);

        const int threads = 8;
        const int perThread = 3000;
        std::vector<std::thread> workers;
        // t is captured by value because the loop changes it while the threads run; perThread is a
        // compile-time constant and needs no capture.
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([t] {
                for (int i = 0; i < perThread; ++i) {
                    // One thread writes through two sessions in turn, so its order must hold
                    // across sessions and not just within one.
                    if (i % 3 == 0)
                        siAppServerUtils().logInteger(QStringLiteral("%1:%2").arg(t).arg(i), i);
                    else
                        siMain().logMessage(QStringLiteral("%1:%2").arg(t).arg(i));
                }
            });
        // Reading starts after all writers have ended, so the packet list and the byte size belong
        // to the same state.
        for (auto &w : workers)
            w.join();

        const QList<LogPacket> kept = memory->packets();
        QVERIFY(memory->byteSize() <= memory->maxSize());
        std::vector<QList<int>> seen(threads);
        qint64 largest = 0;
        for (const LogPacket &p : kept) {
            // Cuts off what logInteger adds to the title: from a title such as "2:9 = 9" remains
            // "2:9", thread 2 and number 9.
            const QString key = p.title.section(QLatin1Char(' '), 0, 0);
            seen[key.section(QLatin1Char(':'), 0, 0).toInt()].append(key.section(QLatin1Char(':'), 1, 1).toInt());
            largest = qMax(largest, p.size());
        }
        for (int t = 0; t < threads; ++t) {
            // With the small limit a thread may have nothing left, and then the loop below checks
            // nothing. With 100 kept, its numbers must be 2900 to 2999.
            const QList<int> &s = seen[t];
            if (keepsAll)
                QCOMPARE(s.size(), perThread);
            // What is kept of a thread is its newest run, in order.
            for (int k = 0; k < s.size(); ++k)
                QCOMPARE(s[k], perThread - int(s.size()) + k);
        }
        if (!keepsAll) {
            QVERIFY(kept.size() < threads * perThread);
            // The unused space is smaller than the largest kept packet, so no more was dropped
            // than the limit asked for.
            QVERIFY(memory->maxSize() - memory->byteSize() < largest);
        }
    }

    // No viewer: writing neither waits nor piles anything up.
    void pipeWithoutViewerNeitherBlocksNorGrows()
    {
        QTemporaryDir dir;
        auto p = pipeProtocol(dir.filePath(QStringLiteral("viewer")));
        p->connect();
        QTest::qWait(120); // some reconnect attempts
        QElapsedTimer timer;
        timer.start();
        const int count = 50000;
        for (int i = 0; i < count; ++i)
            p->writePacket(packet(QStringLiteral("Nachricht"), QString(100, QLatin1Char('x'))));
        // The bound is generous for slow machines: 20 s for 50000 packets is 0.4 ms each, which a
        // wait per packet would exceed.
        QVERIFY2(timer.elapsed() < 20000, "writing waited for the missing viewer");
        QVERIFY(!p->isViewerConnected());
        QCOMPARE(p->pendingBytes(), qint64(0));
        // Each packet counts as dropped at once; none is held back for a viewer that may come
        // later.
        QCOMPARE(p->droppedPackets(), quint64(count));
        p->disconnect();
    }

    // A viewer that starts later is found on a reconnect and gets the lines;
    // when it goes away, packets are dropped again.
    void pipeReachesLateViewer()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("viewer"));
        auto p = pipeProtocol(path);
        p->connect();
        // Lets the first attempts fail before the server exists, so the later connection can only
        // come from a reconnect.
        QTest::qWait(100);
        QVERIFY(!p->isViewerConnected());

        QLocalServer server;
        QVERIFY(server.listen(path));
        QTRY_VERIFY_WITH_TIMEOUT(p->isViewerConnected(), 5000);
        // The protocol can report the connection before the server side has handled it, and
        // nextPendingConnection() would then return null.
        QTRY_VERIFY(server.hasPendingConnections());
        QLocalSocket *viewer = server.nextPendingConnection();

        // Tab and line feed separate fields and lines in the pipe, so they must be escaped inside
        // title and text for the packet to stay on one line.
        p->writePacket(packet(QStringLiteral("Hallo\tWelt"), QStringLiteral("Zeile 1\nZeile 2")));
        QByteArray received;
        // Data may arrive in pieces, so it is collected until two line ends are there: the header
        // line and the packet.
        QTRY_VERIFY_WITH_TIMEOUT((received += viewer->readAll()).count('\n') >= 2, 5000);
        const QList<QByteArray> lines = received.split('\n');
        QVERIFY(lines[0].startsWith("vaqlog 1\t"));
        const QList<QByteArray> fields = lines[1].split('\t');
        QCOMPARE(fields.size(), 6);
        QCOMPARE(fields[1], QByteArray("Main"));
        QCOMPARE(fields[2], QByteArray("Message"));
        // The literal is a backslash followed by "t", not a tab; a real tab would have given a
        // seventh field.
        QCOMPARE(fields[4], QByteArray("Hallo\\tWelt"));
        QCOMPARE(fields[5], QByteArray("Zeile 1\\nZeile 2"));

        viewer->disconnectFromServer();
        // The server must close as well. While it listens, the next reconnect after 50 ms would
        // succeed and the viewer would count as connected again.
        server.close();
        QTRY_VERIFY_WITH_TIMEOUT(!p->isViewerConnected(), 5000);
        const quint64 dropped = p->droppedPackets();
        p->writePacket(packet(QStringLiteral("weg")));
        QCOMPARE(p->droppedPackets(), dropped + 1);
        p->disconnect();
    }

    // A viewer that never reads: what waits for it stays bounded.
    void pipeSlowViewerStaysBounded()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("viewer"));
        QLocalServer server;
        // Listening starts before the protocol connects, and nothing ever reads from the
        // connection.
        QVERIFY(server.listen(path));
        auto p = pipeProtocol(path);
        p->connect();
        QTRY_VERIFY_WITH_TIMEOUT(p->isViewerConnected(), 5000);

        // 20000 packets with 1000 characters each make 20 million characters, meant to fill the
        // socket's buffers and the backlog so that packets get dropped.
        const QString text(1000, QLatin1Char('x'));
        qint64 most = 0;
        for (int i = 0; i < 20000; ++i) {
            p->writePacket(packet(QString::number(i), text));
            // Sampled after each write, because the bound must hold at the peak and not just at
            // the end.
            most = qMax(most, p->pendingBytes());
            if (i % 1000 == 0)
                QThread::msleep(5); // let the socket thread write
        }
        QVERIFY(most <= LogPipeProtocol::MaxBacklogBytes);
        QVERIFY(p->droppedPackets() > 0);
        p->disconnect();
    }
};

VAQ_TEST_MAIN(TestLogProtocols)
#include "tst_logprotocols.moc"
