#include "VaqParallel.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>

namespace {

// Shared with the pool's workers: one that starts after the last index was taken
// finds none left and ends without touching the caller's task.
struct Work
{
    std::size_t count = 0;
    const std::function<void(std::size_t)> *task = nullptr;
    std::atomic<std::size_t> next{0};
    QMutex mutex;
    QWaitCondition finished;
    std::size_t done = 0;
    std::exception_ptr error; // the first a call threw

    void run()
    {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count)
                return;
            std::exception_ptr thrown;
            try {
                (*task)(i);
            } catch (...) {
                thrown = std::current_exception();
            }
            QMutexLocker locker(&mutex);
            if (thrown && !error)
                error = thrown;
            if (++done == count)
                finished.wakeAll();
        }
    }
};

} // namespace

void vaqParallelFor(std::size_t count, const std::function<void(std::size_t)> &task)
{
    if (count == 0)
        return;
    auto work = std::make_shared<Work>();
    work->count = count;
    work->task = &task;
    QThreadPool *pool = QThreadPool::globalInstance(); // none while the program ends
    const std::size_t helpers =
        pool ? std::min<std::size_t>(count, std::size_t(std::max(pool->maxThreadCount(), 1))) - 1 : 0;
    for (std::size_t h = 0; h < helpers; ++h) {
        try {
            pool->start([work] { work->run(); });
        } catch (...) {
            break; // the helpers started and the calling thread do the rest
        }
    }
    work->run();
    QMutexLocker locker(&work->mutex);
    while (work->done < count)
        work->finished.wait(&work->mutex);
    if (work->error)
        std::rethrow_exception(work->error);
}
