// The depth-first walk. The archives a little ahead of it are opened on worker threads meanwhile
// (read whole or decompressed, their tables read and their entries peeked), and the walk takes
// each when its turn comes. An archive's bytes in memory live while its members are walked (and
// while a visitor keeps one of its items).
#include "files/walk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace tavrik::files
{

namespace
{

// Bytes read or decompressed (with their compressed bytes) for the archives opened ahead that
// the walk has not reached: no more at once, so no larger archive is opened ahead.
constexpr std::uint64_t aheadbytes = std::uint64_t(16) << 20;
// Once that is held, no more is given until the walk has taken this much: so that the workers
// are woken for many archives at once rather than one by one.
constexpr std::uint64_t refill = std::uint64_t(4) << 20;
// How long the walk waits awake for an archive being opened before it sleeps.
constexpr auto spinning = std::chrono::microseconds(200);
// Entries ahead of the walk fetched into its cache.
constexpr std::size_t prefetch = 4;
// What the walk is done with, gathered before it is handed to the workers at once: so many
// things, or things that hold so many bytes. A container that holds more is let go of at once.
constexpr std::size_t discards = 16;
constexpr std::uint64_t discardbytes = std::uint64_t(4) << 20;
// Entries of one container peeked ahead of the walk.
constexpr std::size_t aheadentries = 256;
constexpr unsigned maxworkers = 16;
// Entries of the archives inside one opened ahead that are peeked with it.
constexpr std::size_t nestedentries = 4096;
// Bytes of spare buffers kept for the next archives: those that the archives opened ahead take
// and give back over and over.
constexpr std::uint64_t sparebytes = aheadbytes;

struct opening;

// A moment's rest in a wait that does not sleep.
inline void pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// An entry peeked, ahead of the walk or at its turn.
struct peeked {
    std::optional<fileinfo> file; // none: damaged or unreadable, `error` says why
    std::string error;
    std::shared_ptr<opening> opened; // an archive given to the workers, or opened with the one
                                     // around it
};

peeked peek(const entry& e)
{
    peeked p;
    if (e.damage.empty())
        p.file = peekfile(e.bytes, p.error);
    else
        p.error = e.damage;
    return p;
}

// An archive opened, by a worker or by the walk.
struct opening {
    fileinfo file;
    std::optional<container> c; // none: `error` says why
    std::string error;
    std::vector<peeked> entries; // those of `c`, peeked
    std::uint64_t holds = 0;     // bytes it holds in memory: read whole or decompressed
    bool unread = false;         // a plain archive that could not be read whole
    enum : int { queued, running, done };
    int depth = 1;                   // of the container it is an entry of
    std::atomic<int> state = queued; // done: the rest is written
    bool dropped = false;            // let go of to make room, for the walk to open
    bool given = false;              // to the workers, counted in what they hold ahead
};

// Lets go of what `o` holds.
void letgo(opening& o)
{
    o.c.reset();
    o.entries = {};
    o.holds = 0;
}

// What opening `f` holds in memory: its stream decompressed, or when `whole` and it lies in a
// file, its bytes read at once; none when it is read in parts.
std::uint64_t holding(const fileinfo& f, bool whole)
{
    return f.form != stored::plain || (whole && !resident(f.bytes)) ? f.size : 0;
}

// What opening `f` ahead holds in memory at the most: a compressed stream's stored bytes are
// read whole beside what they decompress to.
std::uint64_t aheadcost(const fileinfo& f)
{
    return holding(f, true) + (f.form != stored::plain ? f.bytes.size : 0);
}

void openarchive(opening& o, bool whole, const std::shared_ptr<spares>& reuse, std::size_t& nested);

// Opens at once the archives among the entries of `o` that lie plain in its bytes in memory,
// and theirs, while `nested` entries are left to peek: they cost no more memory than their
// tables, and the walk would otherwise soon wait for each.
void opennested(opening& o, const std::shared_ptr<spares>& reuse, std::size_t& nested)
{
    if (o.depth + 1 >= maxdepth) return;
    for (peeked& p : o.entries) {
        if (!p.file || p.file->what != kind::archive || p.file->form != stored::plain ||
            !resident(p.file->bytes))
            continue;
        auto inner = std::make_shared<opening>();
        inner->file = *p.file;
        inner->depth = o.depth + 1;
        openarchive(*inner, true, reuse, nested);
        inner->state = opening::done;
        p.opened = std::move(inner);
    }
}

void openarchive(opening& o, bool whole, const std::shared_ptr<spares>& reuse, std::size_t& nested)
{
    std::optional<region> bytes;
    if (o.file.form != stored::plain) {
        bytes = unpackfile(o.file, o.error, reuse);
    } else if (whole && !resident(o.file.bytes)) {
        buffer b = sparebuffer(*reuse, o.file.bytes.size);
        o.unread = !readinto(o.file.bytes, 0, b);
        if (o.unread) return giveback(*reuse, std::move(b));
        bytes = memoryregion(std::move(b), reuse);
    } else {
        bytes = o.file.bytes;
    }
    o.holds = holding(o.file, whole);
    if (bytes) o.c = readarchive(*bytes, o.error);
    if (!o.c || !whole || o.c->entries.size() > nested) return;
    nested -= o.c->entries.size();
    o.entries.reserve(o.c->entries.size());
    for (const entry& e : o.c->entries)
        o.entries.push_back(peek(e));
    opennested(o, reuse, nested);
}

// An archive opened ahead with what it holds and the archives inside it.
void openwhole(opening& o, const std::shared_ptr<spares>& reuse)
{
    std::size_t nested = nestedentries;
    openarchive(o, true, reuse, nested);
}

// The worker threads, started as archives are given, and the archives given to them. What is
// held ahead is the walk's thread's own; the queue and the states are shared with the workers.
struct workers {
    unsigned most = 0;                           // threads at the most; 0: nothing is opened ahead
    std::vector<std::shared_ptr<opening>> held;  // given and not yet taken by the walk
    std::vector<std::shared_ptr<opening>> fresh; // given, not yet in the queue
    std::uint64_t heldbytes = 0;                 // what they hold in memory
    bool full = false; // held up to aheadbytes: none given until refill bytes are taken

    std::mutex lock;
    std::condition_variable work, finished;
    std::deque<std::shared_ptr<opening>> queue; // not started, in walk order
    // what the walk is done with, let go of by the workers: so that the walk's thread does not
    // spend its time handing memory back
    std::vector<std::shared_ptr<const void>> trash, done;
    std::uint64_t donebytes = 0; // what `done` holds
    unsigned running = 0, sleeping = 0;
    const void* awaited = nullptr; // what the walk waits for: one archive, or `this` for
                                   // every one being opened
    bool stopping = false;
    std::vector<std::thread> threads;
    std::shared_ptr<spares> spare = std::make_shared<spares>();

    explicit workers(unsigned n) : most(n)
    {
        spare->most = sparebytes;
    }
    workers(const workers&) = delete;
    workers& operator=(const workers&) = delete;
    ~workers()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        work.notify_all();
        for (std::thread& t : threads)
            t.join();
        // the spares are let go of once the other threads have ended: memory given back to the
        // system while they run costs each of them an interrupt. What visitors keep past the
        // walk is let go of when they are done with it.
        std::lock_guard<std::mutex> hold(spare->lock);
        spare->most = 0;
        spare->bytes = 0;
        spare->kept.clear();
    }

    void run()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            ++sleeping;
            work.wait(hold, [&] { return stopping || !queue.empty() || !trash.empty(); });
            --sleeping;
            if (stopping) return;
            if (!trash.empty()) {
                std::vector<std::shared_ptr<const void>> gone;
                gone.swap(trash);
                hold.unlock();
                gone.clear();
                hold.lock();
                continue;
            }
            std::shared_ptr<opening> o = std::move(queue.front());
            queue.pop_front();
            if (!queue.empty() && sleeping > 0) work.notify_one(); // the walk wakes only one
            o->state = opening::running;
            ++running;
            hold.unlock();
            openwhole(*o, spare);
            hold.lock();
            if (o->dropped) letgo(*o);
            o->state.store(opening::done, std::memory_order_release);
            --running;
            if (awaited == o.get() || (awaited == this && running == 0)) finished.notify_one();
        }
    }

    // `f` to be opened on a worker when what is held allows it, `resident` bytes being the
    // walk's own; else none. The workers start on what is given at the next wake.
    std::shared_ptr<opening> give(const fileinfo& f, std::uint64_t resident, int depth)
    {
        const std::uint64_t size = aheadcost(f);
        const bool room =
            heldbytes + size <= aheadbytes && resident + heldbytes + size <= maxunpacked;
        if (!room || (full && heldbytes + refill > aheadbytes)) {
            full = full || !room;
            return nullptr;
        }
        full = false;
        auto o = std::make_shared<opening>();
        o->file = f;
        o->depth = depth;
        o->given = true;
        heldbytes += size;
        held.push_back(o);
        fresh.push_back(o);
        return o;
    }

    // What the walk is done with, which holds `bytes` in memory (with what else is done with),
    // let go of on a worker at a wake, or here at once when it holds many.
    void discard(std::shared_ptr<const void> p, std::uint64_t bytes)
    {
        if (most == 0 || bytes > discardbytes) return;
        done.push_back(std::move(p));
        donebytes += bytes;
        if (done.size() >= discards || donebytes >= discardbytes) wake();
    }

    // Queues what was given and what was done with, and wakes a worker for it.
    void wake()
    {
        if (fresh.empty() && done.empty()) return;
        std::lock_guard<std::mutex> hold(lock);
        queue.insert(queue.end(), fresh.begin(), fresh.end());
        fresh.clear();
        trash.insert(trash.end(), std::make_move_iterator(done.begin()),
                     std::make_move_iterator(done.end()));
        done.clear();
        donebytes = 0;
        while (threads.size() <
               std::min<std::size_t>(most, std::max<std::size_t>(queue.size(), 1))) {
            try {
                threads.emplace_back([this] { run(); });
            } catch (const std::system_error&) {
                // no more threads to be had: what is queued is opened by the walk at its turn
                most = unsigned(threads.size());
                break;
            }
        }
        if (sleeping > 0) work.notify_one();
    }

    // `o` opened, by the walk itself when no worker started it; false when it was let go of.
    // What it holds is the walk's own from now on.
    bool take(opening& o)
    {
        if (o.dropped) return false;
        bool itself = false;
        // one being opened is most often done soon: waited for awake, not asleep, for a while
        const auto until = std::chrono::steady_clock::now() + spinning;
        while (o.state.load(std::memory_order_acquire) == opening::running &&
               std::chrono::steady_clock::now() < until)
            pause();
        if (o.state.load(std::memory_order_acquire) != opening::done) {
            std::unique_lock<std::mutex> hold(lock);
            auto q = std::find_if(queue.begin(), queue.end(),
                                  [&](const auto& w) { return w.get() == &o; });
            itself = q != queue.end();
            if (itself) queue.erase(q);
            awaited = &o;
            finished.wait(hold, [&] { return o.state != opening::running; });
            awaited = nullptr;
        }
        if (o.given) {
            heldbytes -= aheadcost(o.file);
            held.erase(std::find_if(held.begin(), held.end(),
                                    [&](const auto& h) { return h.get() == &o; }));
        }
        if (itself) openwhole(o, spare);
        return true;
    }

    // Lets go of every archive held when the walk, holding `resident` bytes, could not
    // otherwise open one that holds `more` within maxunpacked in all.
    void makeroom(std::uint64_t resident, std::uint64_t more)
    {
        if (resident + more + heldbytes <= maxunpacked) return;
        std::unique_lock<std::mutex> hold(lock);
        for (const std::shared_ptr<opening>& o : held) {
            o->dropped = true;
            if (o->state == opening::done) letgo(*o); // else its worker does when done
        }
        held.clear();
        fresh.clear();
        queue.clear();
        // what is being opened counts until it is done
        awaited = this;
        finished.wait(hold, [&] { return running == 0; });
        awaited = nullptr;
        heldbytes = 0;
    }
};

// The entries of one container from the walk's place on, peeked, and its archives given to the
// workers in order as what is held allows.
struct window {
    const container& c;
    int depth;
    std::uint64_t alive;    // bytes of the decompressed archives around c
    std::uint64_t resident; // bytes that they and the archives read whole around c hold
    std::uint64_t holds;    // bytes that c itself holds, of those
    workers& pool;
    std::vector<peeked> known;  // every entry, peeked when c was opened; else empty
    std::deque<peeked> ahead{}; // else the entries from the walk's place on, peeked here
    std::size_t at = 0;         // the walk's place: the entry it takes next
    std::size_t given = 0;      // the first entry not yet given to the workers when it is due

    // the entries peeked so far, and one of them
    std::size_t seen() const
    {
        return known.empty() ? at + ahead.size() : c.entries.size();
    }
    peeked& slot(std::size_t k)
    {
        return known.empty() ? ahead[k - at] : known[k];
    }

    // An archive the walk will open, opened ahead when it is no larger than allowed.
    bool openahead(const peeked& p) const
    {
        if (!p.file || p.file->what != kind::archive || depth >= maxdepth) return false;
        const std::uint64_t unpacked = p.file->form == stored::plain ? 0 : p.file->size;
        return unpacked <= maxunpacked - alive && aheadcost(*p.file) <= aheadbytes;
    }

    void fill()
    {
        const std::size_t most = pool.most > 0 ? aheadentries : 1;
        bool gave = false;
        for (;;) {
            if (given < seen()) {
                peeked& p = slot(given);
                if (pool.most > 0 && !p.opened && openahead(p)) {
                    if (!(p.opened = pool.give(*p.file, resident, depth))) break;
                    gave = true;
                }
                ++given;
            } else if (known.empty() && at + ahead.size() < c.entries.size() &&
                       ahead.size() < most) {
                ahead.push_back(peek(c.entries[at + ahead.size()]));
            } else {
                break;
            }
            if (given >= at + most) break; // far enough ahead
        }
        if (gave) pool.wake();
    }

    ~window()
    {
        if (!known.empty())
            pool.discard(std::make_shared<std::vector<peeked>>(std::move(known)), holds);
    }

    peeked take()
    {
        fill();
        // the workers wrote what is read next: fetched from their caches ahead of time
        if (!known.empty() && at + prefetch < known.size()) {
            const auto* next = reinterpret_cast<const char*>(&known[at + prefetch]);
            for (std::size_t b = 0; b < sizeof(peeked); b += 64)
                __builtin_prefetch(next + b);
            const auto* e = reinterpret_cast<const char*>(&c.entries[at + prefetch]);
            for (std::size_t b = 0; b < sizeof(entry); b += 64)
                __builtin_prefetch(e + b);
        }
        peeked p = std::move(slot(at));
        if (known.empty()) ahead.pop_front();
        ++at;
        given = std::max(given, at);
        return p;
    }
};

// true when `path` is `n` in decimal
bool isnumber(const std::string& path, std::uint32_t n)
{
    std::size_t k = path.size();
    do {
        if (k == 0 || path[--k] != char('0' + n % 10)) return false;
        n /= 10;
    } while (n > 0);
    return k == 0;
}

// `alive`, `resident`, `holds` and `known` as the window's
void walkin(const std::shared_ptr<const container>& c, const std::string& prefix, int depth,
            std::uint64_t alive, std::uint64_t resident, std::uint64_t holds,
            std::vector<peeked> known, workers& pool, const std::function<void(const item&)>& visit,
            std::vector<problem>& problems)
{
    const std::string parent = prefix.empty() ? "" : prefix.substr(0, prefix.size() - 1);
    for (const std::string& d : c->damage)
        problems.push_back({parent, d});
    window ahead{*c, depth, alive, resident, holds, pool, std::move(known)};
    // one item for every entry, so that its strings keep their room
    item it;
    it.depth = depth;
    it.in = c;
    it.parent = parent;
    for (std::size_t k = 0; k < c->entries.size(); ++k) {
        const entry& e = c->entries[k];
        peeked p = ahead.take();
        it.path.assign(prefix).append(e.path);
        it.numbered = !c->rom && isnumber(e.path, e.number);
        it.index = k;
        if (!p.file) {
            problems.push_back({it.path, p.error});
            continue;
        }
        it.file = std::move(*p.file);
        visit(it);
        const fileinfo& f = it.file;
        if (f.what != kind::archive) continue;
        if (depth >= maxdepth) {
            problems.push_back({it.path, "archive nested deeper than " + std::to_string(maxdepth) +
                                             " levels, not opened"});
            continue;
        }
        const std::uint64_t unpacked = f.form == stored::plain ? 0 : f.size;
        if (unpacked > maxunpacked - alive) {
            problems.push_back({it.path, "archive not opened: with the archives around it, more "
                                         "than 1 GiB decompressed at once"});
            continue;
        }
        std::shared_ptr<opening> o = p.opened;
        if (!o || !pool.take(*o) || o->unread) { // opened here, read in parts
            pool.makeroom(resident, unpacked);
            o = std::make_shared<opening>();
            o->file = f;
            std::size_t none = 0;
            openarchive(*o, false, pool.spare, none);
        }
        if (!o->c) {
            problems.push_back({it.path, o->error});
            continue;
        }
        auto inner = std::make_shared<const container>(std::move(*o->c));
        std::vector<peeked> known = std::move(o->entries);
        const std::uint64_t innerholds = o->holds;
        o.reset();
        p.opened.reset();
        walkin(inner, it.path + "/", depth + 1, alive + unpacked, resident + innerholds, innerholds,
               std::move(known), pool, visit, problems);
        pool.discard(std::move(inner), innerholds);
    }
}

} // namespace

void walk(std::shared_ptr<const container> c, const std::function<void(const item&)>& visit,
          std::vector<problem>& problems, int threads)
{
    if (threads < 0) threads = int(std::max(1u, std::thread::hardware_concurrency())) - 1;
    workers pool(std::min(unsigned(threads), maxworkers));
    walkin(c, "", 1, 0, 0, 0, {}, pool, visit, problems);
}

} // namespace tavrik::files
