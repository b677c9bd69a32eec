// The walk's scheduler: its parts queued in walk order, the worker threads that walk them ahead
// of the calling thread, and the memory budget of the archives they open; used by walk.cpp.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/walk.h"

namespace tavrik::files
{

// Bytes that the archives opened hold at once, at the most, for a worker to open one more: an
// archive that never fits is left to the calling thread.
constexpr std::uint64_t aheadbytes = std::uint64_t(32) << 20;
// Bytes of spare buffers kept for the next archives: those that the archives opened take and
// give back over and over, where the system would clear new pages for each.
constexpr std::uint64_t sparebytes = std::uint64_t(8) << 20;
constexpr unsigned maxworkers = 16;

struct part;

// What a part gives up to a part inside it, and that part.
struct piece {
    std::string text;        // its items formatted
    std::vector<item> items; // or its items
    core::diagnostics problems;
    std::shared_ptr<part> next;
};

struct part {
    enum : int { queued, running, done, canceled, taken };
    // a run [first, last) of the entries of `c`, or when `archive`, the archive `file` to open,
    // which holds `cost` bytes while it is opened
    bool archive = false;
    std::shared_ptr<const container> c;
    std::size_t first = 0, last = 0;
    fileinfo file;
    std::uint64_t cost = 0;
    std::string path;        // the member path of c, or of the archive; "" for the one walked
    int depth = 1;           // containers around the entries walked, theirs counted
    std::uint64_t alive = 0; // bytes decompressed of the archives around them, not of `file`
    std::vector<std::uint32_t> order; // its place in the walk: the pieces leading to it
    std::atomic<int> state = queued;  // written under the scheduler's lock. canceled: to be
                                      // walked again, by the calling thread; taken: by it
    std::atomic<bool> stop = false;   // let go of while a worker walks it
    std::vector<piece> pieces;
};

struct earlier {
    bool operator()(const std::shared_ptr<part>& a, const std::shared_ptr<part>& b) const
    {
        return a->order < b->order;
    }
};

// Bytes held by the archives opened: kept past the walk by the containers that hold them.
struct ledger {
    std::atomic<std::uint64_t> all = 0;
};

// Walks a part into its pieces: by a worker, unless `mine` (the calling thread), whose archive
// has no room counted yet. The parts it places are handed to `give`.
using walkfn = std::function<void(part& p, bool mine)>;

struct scheduler {
    walkfn walkpart;
    unsigned most; // worker threads at the most; 0: the calling thread walks alone
    std::shared_ptr<ledger> held = std::make_shared<ledger>();
    std::shared_ptr<spares> spare = std::make_shared<spares>();

    std::mutex lock;
    std::condition_variable work, finished;
    std::set<std::shared_ptr<part>, earlier> queue; // queued, in walk order
    std::vector<std::weak_ptr<part>> parts;         // every part made, to let go of for room
    std::vector<std::thread> threads;
    std::size_t prune = 64; // parts made when the expired ones are next dropped
    unsigned running = 0, sleeping = 0;
    std::atomic<unsigned> waiting = 0; // workers waiting for room
    bool awaiting = false;             // the calling thread waits for a part
    bool stopping = false;

    scheduler(walkfn walk, unsigned workers);
    scheduler(const scheduler&) = delete;
    scheduler& operator=(const scheduler&) = delete;
    ~scheduler();

    // An archive opened, what it holds counted until it is let go of.
    std::shared_ptr<const container> keep(container c, std::uint64_t bytes);
    // Parts to be walked, at their places in the walk; started by the workers.
    void give(std::vector<std::shared_ptr<part>> fresh);
    // Lets go of every part that the calling thread has not taken, to be walked again when it
    // comes to them, when what is held and `bytes` more would pass maxunpacked.
    void makeroom(std::uint64_t bytes);
    // Gives the items, texts and problems of `p` and the parts inside it, in walk order, on the
    // calling thread.
    void output(part& p, const std::function<void(const item&)>* visit,
                const std::function<void(std::string_view)>* write, core::diagnostics& problems);

  private:
    bool reserveahead(std::uint64_t bytes);
    std::shared_ptr<part> next();
    void run();
    void take(part& p);
};

// A part placed in `p` where its last piece ends, `p` going on in a new piece after it; added
// to `fresh` for the scheduler.
std::shared_ptr<part> placed(part& p, std::vector<std::shared_ptr<part>>& fresh);

} // namespace tavrik::files
