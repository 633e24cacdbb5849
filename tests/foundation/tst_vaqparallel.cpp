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

private:
    int m_poolThreads = 0;
};

VAQ_TEST_MAIN(TestVaqParallel)
#include "tst_vaqparallel.moc"
