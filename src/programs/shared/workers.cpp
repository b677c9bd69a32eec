// The workers: threads that take the waiting tasks in turn, and the giving thread that
// finishes the oldest one before it gives more when the queue is full.
#include "programs/shared/workers.h"

#include <algorithm>

#include "core/cores.h"

namespace tavrik::programs
{

namespace
{

constexpr std::size_t aheadperjob = 4; // tasks given per job ahead of the oldest not finished

void worker(workers& w)
{
    for (;;) {
        std::shared_ptr<workers::slot> next;
        {
            std::unique_lock<std::mutex> l(w.lock);
            w.work.wait(l, [&] { return !w.waiting.empty() || w.ending; });
            if (w.waiting.empty()) return;
            next = w.waiting.front();
            w.waiting.pop_front();
        }
        next->t.run();
        std::lock_guard<std::mutex> l(w.lock);
        next->done = true;
        w.done.notify_all();
    }
}

void finisholdest(workers& w)
{
    std::shared_ptr<workers::slot> oldest = w.pending.front();
    {
        std::unique_lock<std::mutex> l(w.lock);
        w.done.wait(l, [&] { return oldest->done; });
    }
    w.pending.pop_front();
    w.held -= oldest->t.bytes;
    oldest->t.finish();
}

} // namespace

unsigned defaultjobs()
{
    return core::usablecores();
}

workers::workers(unsigned jobs) : ahead(aheadperjob * std::max(jobs, 1u))
{
    for (unsigned k = 0; k < std::max(jobs, 1u); ++k)
        threads.emplace_back(worker, std::ref(*this));
}

workers::~workers()
{
    finishtasks(*this);
    {
        std::lock_guard<std::mutex> l(lock);
        ending = true;
    }
    work.notify_all();
    for (std::thread& t : threads)
        t.join();
}

void addtask(workers& w, task t)
{
    while (!w.pending.empty() && (w.pending.size() >= w.ahead || w.held + t.bytes > heldbytes))
        finisholdest(w);
    auto added = std::make_shared<workers::slot>(workers::slot{std::move(t)});
    w.held += added->t.bytes;
    w.pending.push_back(added);
    std::lock_guard<std::mutex> l(w.lock);
    w.waiting.push_back(added);
    w.work.notify_one();
}

void finishtasks(workers& w)
{
    while (!w.pending.empty())
        finisholdest(w);
}

} // namespace tavrik::programs
