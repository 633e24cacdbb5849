#include "VaqParallel.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

namespace {

enum class CallState : unsigned char { Pending, Returned, Threw };

// Shared with the pool's workers: one that starts after the last index was taken
// finds none left and ends without touching the caller's task.
struct Work
{
    std::size_t count = 0;
    const std::function<void(std::size_t)> *task = nullptr;
    QMutex mutex;
    QWaitCondition returned; // a call returned
    std::size_t next = 0;    // the next index to take
    std::size_t running = 0; // calls taken and not returned
    std::vector<CallState> states;
    std::exception_ptr error; // the first a call threw

    // Takes and runs one index; false when none is left. The mutex is held on
    // entry and on return.
    bool runOne(QMutexLocker<QMutex> &locker)
    {
        if (next >= count)
            return false;
        const std::size_t i = next++;
        ++running;
        locker.unlock();
        std::exception_ptr thrown;
        try {
            (*task)(i);
        } catch (...) {
            thrown = std::current_exception();
        }
        locker.relock();
        --running;
        states[i] = thrown ? CallState::Threw : CallState::Returned;
        if (thrown && !error)
            error = thrown;
        returned.wakeAll();
        return true;
    }

    void help()
    {
        QMutexLocker locker(&mutex);
        while (runOne(locker)) {
        }
    }
};

} // namespace

void vaqParallelFor(std::size_t count, const std::function<void(std::size_t)> &task)
{
    vaqParallelFor(count, task, {});
}

void vaqParallelFor(std::size_t count, const std::function<void(std::size_t)> &task,
                    const std::function<void(std::size_t)> &inOrder)
{
    if (count == 0)
        return;
    auto work = std::make_shared<Work>();
    work->count = count;
    work->task = &task;
    work->states.assign(count, CallState::Pending);
    QThreadPool *pool = QThreadPool::globalInstance(); // none while the program ends
    const std::size_t helpers =
        pool ? std::min<std::size_t>(count, std::size_t(std::max(pool->maxThreadCount(), 1))) - 1 : 0;
    for (std::size_t h = 0; h < helpers; ++h) {
        try {
            pool->start([work] { work->help(); });
        } catch (...) {
            break; // the helpers started and the calling thread do the rest
        }
    }

    std::size_t ordered = 0; // the next index for inOrder
    bool ordering = bool(inOrder);
    std::exception_ptr orderError;
    QMutexLocker locker(&work->mutex);
    for (;;) {
        while (ordering && ordered < count && work->states[ordered] != CallState::Pending) {
            if (work->states[ordered] == CallState::Threw) {
                ordering = false;
                break;
            }
            locker.unlock();
            try {
                inOrder(ordered);
            } catch (...) {
                orderError = std::current_exception();
            }
            locker.relock();
            ++ordered;
            if (orderError) {
                ordering = false;
                work->next = count; // leave the rest undone
            }
        }
        if (work->runOne(locker))
            continue;
        if (work->running == 0 && (!ordering || ordered == count))
            break;
        work->returned.wait(&work->mutex);
    }
    if (orderError)
        std::rethrow_exception(orderError);
    if (work->error)
        std::rethrow_exception(work->error);
}
