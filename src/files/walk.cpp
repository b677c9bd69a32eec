// The depth-first walk, in parts that worker threads walk ahead of the calling thread: a run of
// a container's entries, or an archive to open (read whole or decompressed) and walk. Each part
// gives its items, or the text made of them, in pieces that end where a part inside it begins;
// the calling thread takes them in walk order, walking itself each part that no worker started.
#include "files/walk.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "core/cores.h"
#include "files/entryheads.h"

namespace tavrik::files
{

namespace
{

// Bytes that the archives opened hold at once, at the most, for a worker to open one more: an
// archive that never fits is left to the calling thread.
constexpr std::uint64_t aheadbytes = std::uint64_t(32) << 20;
// Parts a worker looks at for one it can walk now, from the first queued.
constexpr std::size_t lookahead = 8;
// Bytes of spare buffers kept for the next archives: those that the archives opened take and
// give back over and over, where the system would clear new pages for each.
constexpr std::uint64_t sparebytes = std::uint64_t(8) << 20;
// A plain archive in a file up to this size is read whole, a larger one in parts.
constexpr std::uint64_t readwhole = std::uint64_t(16) << 20;
// Entries of one container in one part.
constexpr std::size_t chunk = 256;
// Archives a part meets that it gives to the workers at once, without waiting for its end.
constexpr std::size_t givenearly = 4;
constexpr unsigned maxworkers = 16;
// How long the calling thread waits awake for a part being walked before it sleeps, and how
// long a worker sleeps at the most while the archives ahead hold too much.
constexpr auto spinning = std::chrono::microseconds(100);
constexpr auto roomwait = std::chrono::microseconds(200);

struct part;

// What a part gives up to a part inside it, and that part.
struct piece {
    std::string text;        // its items formatted
    std::vector<item> items; // or its items
    std::vector<problem> problems;
    std::shared_ptr<part> next;
};

struct part {
    enum : int { queued, running, done, canceled, taken };
    // a run [first, last) of the entries of `c`, or when `archive`, the archive `file` to open
    bool archive = false;
    std::shared_ptr<const container> c;
    std::size_t first = 0, last = 0;
    fileinfo file;
    std::string path;        // the member path of c, or of the archive; "" for the one walked
    int depth = 1;           // containers around the entries walked, theirs counted
    std::uint64_t alive = 0; // bytes decompressed of the archives around them, not of `file`
    std::vector<std::uint32_t> order; // its place in the walk: the pieces leading to it
    std::atomic<int> state = queued;  // written under the walk's lock. canceled: to be walked
                                      // again, by the calling thread; taken: by it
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

// What opening `f` holds in memory at the most: its stream decompressed beside its stored bytes,
// or its bytes read whole when it lies plain in a file; none when it is read in parts or lies in
// memory already.
std::uint64_t costof(const fileinfo& f)
{
    if (f.form != stored::plain) return f.size + f.bytes.size;
    return !resident(f.bytes) && f.size <= readwhole ? f.size : 0;
}

struct walker {
    using formatfn = std::function<void(const item&, std::string&)>;
    const formatfn* format; // null: the items are kept for the calling thread
    unsigned most;          // worker threads at the most; 0: the calling thread walks alone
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

    walker(const formatfn* f, unsigned n) : format(f), most(n)
    {
        spare->most = sparebytes;
    }
    walker(const walker&) = delete;
    walker& operator=(const walker&) = delete;
    ~walker()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stopping = true;
        }
        work.notify_all();
        for (std::thread& t : threads)
            t.join();
        std::lock_guard<std::mutex> hold(spare->lock);
        spare->most = 0;
        spare->bytes = 0;
        spare->kept.clear();
    }

    // An archive opened, what it holds counted until it is let go of.
    std::shared_ptr<const container> keep(container c, std::uint64_t bytes)
    {
        if (bytes == 0) return std::make_shared<const container>(std::move(c));
        return std::shared_ptr<const container>(new container(std::move(c)),
                                                [l = held, bytes](const container* gone) {
                                                    delete gone;
                                                    l->all -= bytes;
                                                });
    }

    // Room for a worker to open what holds `bytes`, counted; false when there is none.
    bool reserveahead(std::uint64_t bytes)
    {
        std::uint64_t now = held->all.load();
        do {
            if (now + bytes > aheadbytes) return false;
        } while (!held->all.compare_exchange_weak(now, now + bytes));
        return true;
    }

    // The first queued part, of the first few, that a worker can walk now: a run of entries,
    // or an archive that fits beside what is held (counted from now on). Under the lock.
    std::shared_ptr<part> next()
    {
        std::size_t looked = 0;
        for (auto q = queue.begin(); q != queue.end() && looked < lookahead;) {
            if ((*q)->state != part::queued) { // taken by the calling thread meanwhile
                q = queue.erase(q);
                continue;
            }
            ++looked;
            if (!(*q)->archive || reserveahead(costof((*q)->file))) {
                std::shared_ptr<part> p = *q;
                queue.erase(q);
                return p;
            }
            ++q;
        }
        return nullptr;
    }

    // Parts to be walked, at their places in the walk; started by the workers.
    void give(std::vector<std::shared_ptr<part>> fresh)
    {
        if (most == 0 || fresh.empty()) return;
        {
            std::lock_guard<std::mutex> hold(lock);
            for (std::shared_ptr<part>& p : fresh) {
                parts.push_back(p);
                queue.insert(std::move(p));
            }
            if (parts.size() >= prune) {
                std::erase_if(parts, [](const std::weak_ptr<part>& w) { return w.expired(); });
                prune = 2 * std::max<std::size_t>(parts.size(), 64);
            }
            while (threads.size() < std::min<std::size_t>(most, queue.size())) {
                try {
                    threads.emplace_back([this] { run(); });
                } catch (const std::system_error&) {
                    // no more threads to be had: the calling thread walks what is left
                    most = unsigned(threads.size());
                    break;
                }
            }
        }
        work.notify_one();
    }

    void run()
    {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            std::shared_ptr<part> p;
            while (!stopping && !(p = next())) {
                if (queue.empty()) {
                    ++sleeping;
                    work.wait(hold);
                    --sleeping;
                } else { // what is queued waits for room
                    ++waiting;
                    work.wait_for(hold, roomwait);
                    --waiting;
                }
            }
            if (stopping) return;
            if (!queue.empty() && sleeping > 0) work.notify_one();
            p->state = part::running;
            ++running;
            hold.unlock();
            walkpart(*p, false);
            hold.lock();
            --running;
            std::vector<piece> gone;
            if (p->stop) gone.swap(p->pieces);
            p->state = p->stop ? part::canceled : part::done;
            if (awaiting) finished.notify_one();
            hold.unlock();
            gone.clear();
            p.reset();
            hold.lock();
        }
    }

    // Lets go of every part that the calling thread has not taken, to be walked again when it
    // comes to them, when what is held and `bytes` more would pass maxunpacked.
    void makeroom(std::uint64_t bytes)
    {
        if (most == 0 || held->all.load() + bytes <= maxunpacked) return;
        std::vector<piece> gone;
        std::unique_lock<std::mutex> hold(lock);
        for (const std::weak_ptr<part>& w : parts) {
            std::shared_ptr<part> p = w.lock();
            if (!p) continue;
            if (p->state == part::running) p->stop = true;
            if (p->state == part::queued || p->state == part::done) {
                p->state = part::canceled;
                std::move(p->pieces.begin(), p->pieces.end(), std::back_inserter(gone));
                p->pieces.clear();
            }
        }
        std::set<std::shared_ptr<part>, earlier> dropped;
        dropped.swap(queue);
        awaiting = true;
        finished.wait(hold, [&] { return running == 0; });
        awaiting = false;
        hold.unlock();
        gone.clear();
        dropped.clear();
    }

    // The part `p`, walked by a worker or here, for the calling thread to take its pieces.
    void take(part& p)
    {
        const auto until = std::chrono::steady_clock::now() + spinning;
        while (p.state.load() == part::running && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        std::unique_lock<std::mutex> hold(lock);
        awaiting = true;
        finished.wait(hold, [&] { return p.state.load() != part::running; });
        awaiting = false;
        const bool walk = p.state != part::done;
        p.state = part::taken;
        hold.unlock();
        if (walk) {
            p.stop = false;
            walkpart(p, true);
        }
    }

    // Gives the items, texts and problems of `p` and the parts inside it, in walk order.
    void output(part& p, const std::function<void(const item&)>* visit,
                const std::function<void(std::string_view)>* write, std::vector<problem>& problems)
    {
        for (piece& pc : p.pieces) {
            if (write && !pc.text.empty()) (*write)(pc.text);
            if (visit)
                for (const item& it : pc.items)
                    (*visit)(it);
            std::move(pc.problems.begin(), pc.problems.end(), std::back_inserter(problems));
            if (pc.next) {
                take(*pc.next);
                output(*pc.next, visit, write, problems);
            }
            pc = piece{};
            if (waiting.load() > 0) work.notify_all(); // what was let go of may make room
        }
        p.pieces.clear();
    }

    // Walks `p`, by a worker unless `mine`: a worker's archive has its room counted already.
    void walkpart(part& p, bool mine)
    {
        p.pieces.assign(1, piece{});
        std::vector<std::shared_ptr<part>> fresh;
        if (p.archive)
            openpart(p, mine, fresh);
        else
            walkrange(p, p.c, p.first, p.last, p.path, p.depth, p.alive, mine, fresh);
        if (!p.stop) give(std::move(fresh)); // a part let go of is walked again
    }

    std::shared_ptr<part> placed(part& p, std::vector<std::shared_ptr<part>>& fresh)
    {
        auto next = std::make_shared<part>();
        next->order = p.order;
        next->order.push_back(std::uint32_t(p.pieces.size() - 1));
        p.pieces.back().next = next;
        p.pieces.emplace_back();
        fresh.push_back(next);
        return next;
    }

    void openpart(part& p, bool mine, std::vector<std::shared_ptr<part>>& fresh)
    {
        const fileinfo& f = p.file;
        const std::uint64_t cost = costof(f);
        if (mine) {
            makeroom(cost);
            held->all += cost;
        }
        std::string error;
        std::optional<region> bytes;
        std::uint64_t holds = 0;
        if (f.form != stored::plain) {
            bytes = unpackfile(f, error, spare);
            holds = f.size;
        } else if (cost > 0) {
            buffer b = sparebuffer(*spare, f.bytes.size);
            if (readinto(f.bytes, 0, b)) {
                bytes = memoryregion(std::move(b), spare);
                holds = f.size;
            } else {
                giveback(*spare, std::move(b));
                bytes = f.bytes; // read in parts instead
            }
        } else {
            bytes = f.bytes;
        }
        std::optional<container> c;
        if (bytes) c = readarchive(*bytes, error);
        // from now on only what the archive holds in memory counts
        if (!c) holds = 0;
        held->all += holds;
        held->all -= cost;
        if (!c) return p.pieces.back().problems.push_back({p.path, error});
        const std::uint64_t unpacked = f.form == stored::plain ? 0 : f.size;
        walkarchive(p, keep(std::move(*c), holds), p.path, p.depth, p.alive + unpacked, mine,
                    fresh);
    }

    // The archive `c` opened at `path`: its damage, then its entries, here or in parts.
    void walkarchive(part& p, const std::shared_ptr<const container>& c, const std::string& path,
                     int depth, std::uint64_t alive, bool mine,
                     std::vector<std::shared_ptr<part>>& fresh)
    {
        for (const std::string& d : c->damage)
            p.pieces.back().problems.push_back({path, d});
        const std::string prefix = path.empty() ? "" : path + "/";
        const std::size_t n = c->entries.size();
        if (n <= chunk) return walkrange(p, c, 0, n, prefix, depth, alive, mine, fresh);
        for (std::size_t first = 0; first < n; first += chunk) {
            std::shared_ptr<part> next = placed(p, fresh);
            next->c = c;
            next->first = first;
            next->last = std::min(n, first + chunk);
            next->path = prefix;
            next->depth = depth;
            next->alive = alive;
        }
    }

    // Entries [first, last) of `c`, whose member paths start with `prefix`.
    void walkrange(part& p, const std::shared_ptr<const container>& c, std::size_t first,
                   std::size_t last, const std::string& prefix, int depth, std::uint64_t alive,
                   bool mine, std::vector<std::shared_ptr<part>>& fresh)
    {
        entryheads h;
        item it;
        it.depth = depth;
        it.in = c;
        it.parent = prefix.empty() ? "" : prefix.substr(0, prefix.size() - 1);
        for (std::size_t k = first; k < last; ++k) {
            if (!mine && p.stop.load(std::memory_order_relaxed)) return;
            const entry& e = c->entries[k];
            it.path.assign(prefix).append(e.path);
            it.numbered = !c->rom && isnumber(e.path, e.number);
            it.index = k;
            std::string error = e.damage;
            std::optional<fileinfo> f;
            if (error.empty()) {
                if (std::optional<std::span<const std::uint8_t>> head = headof(h, *c, k, last))
                    f = peekhead(e.bytes, *head);
                else
                    error = "cannot be read";
            }
            if (!f) {
                p.pieces.back().problems.push_back({it.path, error});
                continue;
            }
            it.file = std::move(*f);
            if (format)
                (*format)(it, p.pieces.back().text);
            else
                p.pieces.back().items.push_back(it);
            const fileinfo& a = it.file;
            if (a.what != kind::archive) continue;
            if (depth >= maxdepth) {
                p.pieces.back().problems.push_back({it.path, "archive nested deeper than " +
                                                                 std::to_string(maxdepth) +
                                                                 " levels, not opened"});
                continue;
            }
            const std::uint64_t unpacked = a.form == stored::plain ? 0 : a.size;
            if (unpacked > maxunpacked - alive) {
                p.pieces.back().problems.push_back(
                    {it.path, "archive not opened: with the archives around it, more than 1 GiB "
                              "decompressed at once"});
                continue;
            }
            if (costof(a) == 0) { // in memory already, or read in parts: opened here
                std::optional<container> inner = readarchive(a.bytes, error);
                if (!inner) {
                    p.pieces.back().problems.push_back({it.path, error});
                    continue;
                }
                walkarchive(p, keep(std::move(*inner), 0), it.path, depth + 1, alive, mine, fresh);
                continue;
            }
            std::shared_ptr<part> next = placed(p, fresh);
            next->archive = true;
            next->file = a;
            next->path = it.path;
            next->depth = depth + 1;
            next->alive = alive;
            // the workers start on the archives met so far while this part goes on
            if (fresh.size() >= givenearly && !p.stop) give(std::exchange(fresh, {}));
        }
    }

    // true when `path` is `n` in decimal
    static bool isnumber(const std::string& path, std::uint32_t n)
    {
        std::size_t k = path.size();
        do {
            if (k == 0 || path[--k] != char('0' + n % 10)) return false;
            n /= 10;
        } while (n > 0);
        return k == 0;
    }
};

void walkwith(std::shared_ptr<const container> c, const walker::formatfn* format,
              const std::function<void(const item&)>* visit,
              const std::function<void(std::string_view)>* write, std::vector<problem>& problems,
              int threads)
{
    if (threads < 0) threads = int(core::usablecores());
    walker w(format, std::min(unsigned(threads), maxworkers));
    part root;
    root.state = part::taken;
    root.pieces.assign(1, piece{});
    std::vector<std::shared_ptr<part>> fresh;
    w.walkarchive(root, c, "", 1, 0, true, fresh);
    w.give(std::move(fresh));
    w.output(root, visit, write, problems);
}

} // namespace

void walk(std::shared_ptr<const container> c, const std::function<void(const item&)>& visit,
          std::vector<problem>& problems, int threads)
{
    walkwith(std::move(c), nullptr, &visit, nullptr, problems, threads);
}

void walk(std::shared_ptr<const container> c,
          const std::function<void(const item&, std::string&)>& format,
          const std::function<void(std::string_view)>& write, std::vector<problem>& problems,
          int threads)
{
    walkwith(std::move(c), &format, nullptr, &write, problems, threads);
}

} // namespace tavrik::files
