// runordered: a queue of prepared tasks, workers that take them, and the calling thread that
// prepares tasks and finishes the oldest in turn.
#include "programs/shared/ordered.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrik::programs
{

namespace
{

constexpr std::size_t aheadperjob = 4; // tasks prepared per job ahead of the oldest

struct slot {
    task t;
    bool done = false;
};

struct shared {
    std::mutex lock;
    std::condition_variable work, done;
    std::deque<std::shared_ptr<slot>> waiting; // prepared, not yet taken by a worker
    bool ending = false;
};

void worker(shared& s)
{
    for (;;) {
        std::shared_ptr<slot> next;
        {
            std::unique_lock<std::mutex> l(s.lock);
            s.work.wait(l, [&] { return !s.waiting.empty() || s.ending; });
            if (s.waiting.empty()) return;
            next = s.waiting.front();
            s.waiting.pop_front();
        }
        next->t.run();
        std::lock_guard<std::mutex> l(s.lock);
        next->done = true;
        s.done.notify_all();
    }
}

} // namespace

unsigned defaultjobs()
{
    return std::max(1u, std::thread::hardware_concurrency());
}

void runordered(unsigned jobs, const std::function<std::optional<task>()>& next)
{
    jobs = std::max(jobs, 1u);
    shared s;
    std::vector<std::thread> workers;
    for (unsigned k = 0; k < jobs; ++k)
        workers.emplace_back(worker, std::ref(s));
    std::deque<std::shared_ptr<slot>> pending; // prepared and not finished, in order
    std::uint64_t held = 0;
    auto finisholdest = [&] {
        std::shared_ptr<slot> oldest = pending.front();
        {
            std::unique_lock<std::mutex> l(s.lock);
            s.done.wait(l, [&] { return oldest->done; });
        }
        pending.pop_front();
        held -= oldest->t.bytes;
        oldest->t.finish();
    };
    for (bool more = true; more || !pending.empty();) {
        while (more && pending.size() < aheadperjob * jobs && held < heldbytes) {
            std::optional<task> t = next();
            if (!t) {
                more = false;
                break;
            }
            // a task that would take the bytes held past the bound waits for room, or for all
            // before it to finish
            while (!pending.empty() && held + t->bytes > heldbytes)
                finisholdest();
            auto added = std::make_shared<slot>(slot{std::move(*t)});
            held += added->t.bytes;
            pending.push_back(added);
            std::lock_guard<std::mutex> l(s.lock);
            s.waiting.push_back(added);
            s.work.notify_one();
        }
        if (!pending.empty()) finisholdest();
    }
    {
        std::lock_guard<std::mutex> l(s.lock);
        s.ending = true;
    }
    s.work.notify_all();
    for (std::thread& w : workers)
        w.join();
}

} // namespace tavrik::programs
