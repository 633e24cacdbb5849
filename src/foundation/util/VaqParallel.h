#pragma once

#include <cstddef>
#include <functional>

// Runs task(i) for every i in [0, count) on the calling thread and on idle
// threads of the global thread pool, each index once; returns when every call
// has returned. Calls take indices in increasing order. The calling thread works
// too, so a full pool (or a call from a pool thread) never stalls it. An
// exception of a call never leaves a pool thread: the other indices still run,
// and the first exception caught reaches the caller once every call has returned.
void vaqParallelFor(std::size_t count, const std::function<void(std::size_t)> &task);

// As above; the calling thread also runs inOrder(i) for every i in increasing
// order, each after task(i) has returned, while the other threads go on with
// later indices: for steps that must run on one thread and in order. It prefers
// a ready inOrder call to taking another index. After a task call threw, no
// further inOrder call is made; an exception of inOrder leaves the indices not
// yet taken undone and reaches the caller once the calls taken have returned.
void vaqParallelFor(std::size_t count, const std::function<void(std::size_t)> &task,
                    const std::function<void(std::size_t)> &inOrder);
