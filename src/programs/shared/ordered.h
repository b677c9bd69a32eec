// Work done on several threads and finished in the order it was given, with the bytes it holds
// bounded; used by the batch runs of tavrik-gltf and tavrik-render --ds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace tavrik::programs
{

// One piece of work as the calling thread prepares it: `run` goes to a worker thread, then
// `finish` back to the calling thread, in the order the pieces were prepared.
struct task {
    std::function<void()> run;
    std::function<void()> finish;
    std::uint64_t bytes = 0; // what it holds in memory until it finishes
};

// Bytes the tasks prepared and not finished may hold together; a task that would pass it waits,
// prepared, for room or for every task before it to finish.
constexpr std::uint64_t heldbytes = std::uint64_t(512) << 20;

// The jobs to run at once when none is asked for: one per core.
unsigned defaultjobs();

// Prepares tasks with `next` until it gives none, runs each one's `run` on one of `jobs` threads
// of its own (so that what a task keeps per thread lives and ends on that thread) and its
// `finish` on this thread in order. At most a few tasks per job, holding at most heldbytes, are
// prepared ahead of the oldest one not finished. `run` must not throw.
void runordered(unsigned jobs, const std::function<std::optional<task>()>& next);

} // namespace tavrik::programs
