#include "VaqTestMain.h"

#include "foundation/util/VaqParallel.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

class TestVaqParallel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { m_poolThreads = QThreadPool::globalInstance()->maxThreadCount(); }
    void cleanup() { QThreadPool::globalInstance()->setMaxThreadCount(m_poolThreads); }

    // Every index runs once, also from inside a call; what the calls wrote is there on return.
    void runsEachIndexOnce_data()
    {
        QTest::addColumn<int>("poolThreads");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("inner"); // a count each call runs again inside, 0: none
        QTest::newRow("none") << 4 << 0 << 0;
        QTest::newRow("one") << 4 << 1 << 0;
        QTest::newRow("fewer than the threads") << 8 << 3 << 0;
        QTest::newRow("many") << 4 << 5000 << 0;
        QTest::newRow("pool of one thread") << 1 << 300 << 0;
        QTest::newRow("nested") << 4 << 40 << 25;
    }
    void runsEachIndexOnce()
    {
        QFETCH(int, poolThreads);
        QFETCH(int, count);
        QFETCH(int, inner);
        QThreadPool::globalInstance()->setMaxThreadCount(poolThreads);
        const std::size_t total = std::size_t(count) * std::size_t(std::max(inner, 1));
        std::unique_ptr<std::atomic<int>[]> calls(new std::atomic<int>[total]());
        std::vector<std::size_t> written(total, 0); // plain memory: seen by the caller only after the return
        vaqParallelFor(std::size_t(count), [&](std::size_t i) {
            if (inner == 0) {
                ++calls[i];
                written[i] = i + 1;
                return;
            }
            vaqParallelFor(std::size_t(inner), [&, i](std::size_t j) {
                const std::size_t at = i * std::size_t(inner) + j;
                ++calls[at];
                written[at] = at + 1;
            });
        });
        for (std::size_t i = 0; i < total; ++i) {
            QCOMPARE(calls[i].load(), 1);
            QCOMPARE(written[i], i + 1);
        }
    }

    // A throwing call, on a pool thread or the caller's, neither ends the program nor cuts the
    // others short: the caller gets the exception once every call has returned.
    void exceptionReachesTheCaller_data()
    {
        QTest::addColumn<bool>("everyCall");
        QTest::newRow("every call throws") << true;
        QTest::newRow("calls on pool threads throw") << false;
    }
    void exceptionReachesTheCaller()
    {
        QFETCH(bool, everyCall);
        QThreadPool::globalInstance()->setMaxThreadCount(4);
        constexpr std::size_t kCount = 64;
        QThread *caller = QThread::currentThread();
        std::atomic<int> returned{0};
        std::atomic<int> offCaller{0};
        bool caught = false;
        try {
            vaqParallelFor(kCount, [&](std::size_t) {
                QThread::usleep(500); // long enough for the pool threads to take some
                const bool onPool = QThread::currentThread() != caller;
                offCaller += onPool ? 1 : 0;
                ++returned;
                if (everyCall || onPool)
                    throw std::runtime_error("Fehler");
            });
        } catch (const std::runtime_error &e) {
            caught = QString::fromLatin1(e.what()) == u"Fehler";
        }
        QCOMPARE(returned.load(), int(kCount));
        QCOMPARE(caught, everyCall || offCaller.load() > 0);
        // Nothing of the call runs on after it returned.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(returned.load(), int(kCount));
    }

    // With every pool thread busy the calling thread does all the work and returns.
    void fullPoolLeavesTheWorkToTheCaller()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(3);
        QSemaphore blocked;
        for (int i = 0; i < 3; ++i)
            pool->start([&blocked] { blocked.acquire(); });
        QThread *caller = QThread::currentThread();
        int onCaller = 0; // only the caller's thread may count
        std::atomic<int> elsewhere{0};
        vaqParallelFor(100, [&](std::size_t) {
            if (QThread::currentThread() == caller)
                ++onCaller;
            else
                ++elsewhere;
        });
        blocked.release(3);
        pool->waitForDone();
        QCOMPARE(onCaller, 100);
        QCOMPARE(elsewhere.load(), 0);
    }

    // The in-order step sees every index once, in order, on the calling thread, after its
    // call returned; a throwing call ends the in-order steps before its index.
    void inOrderFollowsTheCalls_data()
    {
        QTest::addColumn<int>("poolThreads");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("throwsAt"); // the index whose call throws, -1: none
        QTest::newRow("none") << 4 << 0 << -1;
        QTest::newRow("one") << 4 << 1 << -1;
        QTest::newRow("many") << 8 << 500 << -1;
        QTest::newRow("pool of one thread") << 1 << 50 << -1;
        QTest::newRow("first call throws") << 4 << 50 << 0;
        QTest::newRow("a later call throws") << 4 << 500 << 321;
    }
    void inOrderFollowsTheCalls()
    {
        QFETCH(int, poolThreads);
        QFETCH(int, count);
        QFETCH(int, throwsAt);
        QThreadPool::globalInstance()->setMaxThreadCount(poolThreads);
        QThread *caller = QThread::currentThread();
        std::vector<std::size_t> written(std::size_t(count), 0);
        std::vector<std::size_t> seen; // what the in-order step found, in its order
        bool offCaller = false;
        bool caught = false;
        try {
            vaqParallelFor(
                std::size_t(count),
                [&](std::size_t i) {
                    if (int(i) == throwsAt)
                        throw std::runtime_error("Fehler");
                    written[i] = i + 1;
                },
                [&](std::size_t i) {
                    offCaller = offCaller || QThread::currentThread() != caller;
                    seen.push_back(written[i] == i + 1 ? i : std::size_t(-1));
                });
        } catch (const std::runtime_error &) {
            caught = true;
        }
        QCOMPARE(caught, throwsAt >= 0);
        QVERIFY(!offCaller);
        const std::size_t expected = std::size_t(throwsAt >= 0 ? throwsAt : count);
        QCOMPARE(seen.size(), expected);
        for (std::size_t i = 0; i < seen.size(); ++i)
            QCOMPARE(seen[i], i);
    }

    // A throwing in-order step leaves the indices not yet taken undone and reaches the
    // caller once the calls taken have returned.
    void inOrderExceptionStopsTheRest()
    {
        QThreadPool::globalInstance()->setMaxThreadCount(4);
        constexpr std::size_t kCount = 400;
        std::atomic<int> running{0};
        std::atomic<int> started{0};
        std::atomic<bool> overlapped{false}; // a call still running when the caller got the exception
        std::size_t lastInOrder = 0;
        bool caught = false;
        try {
            vaqParallelFor(
                kCount,
                [&](std::size_t) {
                    ++running;
                    ++started;
                    QThread::usleep(200);
                    --running;
                },
                [&](std::size_t i) {
                    lastInOrder = i;
                    if (i == 5)
                        throw std::runtime_error("Fehler");
                });
        } catch (const std::runtime_error &) {
            caught = true;
            overlapped = running.load() != 0;
        }
        QVERIFY(caught);
        QCOMPARE(lastInOrder, std::size_t(5));
        QVERIFY(!overlapped.load());
        QVERIFY(started.load() < int(kCount));
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(started.load() < int(kCount));
    }

private:
    int m_poolThreads = 0;
};

VAQ_TEST_MAIN(TestVaqParallel)
#include "tst_vaqparallel.moc"
