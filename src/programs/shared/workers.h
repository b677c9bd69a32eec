// Work done on several threads and finished in the order it was given, with the bytes it holds
// bounded; used by the batch runs of tavrik-gltf and tavrik-render --ds.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrik::programs
{

// One piece of work as the giving thread prepares it: `run` goes to a worker thread, then
// `finish` back to the giving thread, in the order the pieces were given. `run` must not throw.
struct task {
    std::function<void()> run;
    std::function<void()> finish;
    std::uint64_t bytes = 0; // what it holds in memory until it finishes
};

// Bytes the tasks given and not finished may hold together; a task that would pass it waits
// for room, or for every task before it to finish.
constexpr std::uint64_t heldbytes = std::uint64_t(512) << 20;

// The jobs to run at once when none is asked for: one per core.
unsigned defaultjobs();

// Worker threads of their own (so that what a task keeps per thread lives and ends on that
// thread), the tasks waiting for them and the ones given and not finished, in order.
struct workers {
    std::mutex lock;
    std::condition_variable work, done;
    struct slot {
        task t;
        bool done = false;
    };
    std::deque<std::shared_ptr<slot>> waiting; // given, not yet taken by a worker
    std::deque<std::shared_ptr<slot>> pending; // given and not finished, in order
    std::uint64_t held = 0;                    // the bytes of `pending`
    std::size_t ahead = 0;                     // how many may be pending
    bool ending = false;
    std::vector<std::thread> threads;

    explicit workers(unsigned jobs);
    workers(const workers&) = delete;
    workers& operator=(const workers&) = delete;
    ~workers(); // finishes every task given
};

// Gives `t` to the workers; first finishes the oldest tasks, waiting for them, while too many
// are pending or they hold too many bytes.
void addtask(workers& w, task t);
// Finishes every task given, in order.
void finishtasks(workers& w);

} // namespace tavrik::programs
