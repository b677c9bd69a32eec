// The depth-first walk in parts (a run of a container's entries, or an archive to open, read
// whole or decompressed, and walk), which the scheduler hands to worker threads ahead of the
// calling thread. Each part gives its items, or the text made of them, in pieces that end where
// a part inside it begins.
#include "files/walk.h"

#include <algorithm>
#include <utility>

#include "core/cores.h"
#include "files/entryheads.h"
#include "files/opencontainer.h"
#include "files/walkscheduler.h"

namespace tavrik::files
{

namespace
{

// A plain archive in a file up to this size is read whole, a larger one in parts.
constexpr std::uint64_t readwhole = std::uint64_t(16) << 20;
// Entries of one container in one part.
constexpr std::size_t chunk = 256;
// Archives a part meets that it gives to the workers at once, without waiting for its end.
constexpr std::size_t givenearly = 4;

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
    bool everyentry;        // a problem for each damaged entry, not one per container
    scheduler s;

    walker(const formatfn* f, unsigned workers, bool every)
        : format(f), everyentry(every),
          s([this](part& p, bool mine) { walkpart(p, mine); }, workers)
    {
    }

    // A problem met at the member path `path` of the part `p`.
    static void note(part& p, const std::string& path, core::diagnostic d)
    {
        d.path = path;
        p.pieces.back().problems.push_back(std::move(d));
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
        if (!p.stop) s.give(std::move(fresh)); // a part let go of is walked again
    }

    void openpart(part& p, bool mine, std::vector<std::shared_ptr<part>>& fresh)
    {
        const fileinfo& f = p.file;
        const std::uint64_t cost = p.cost;
        if (mine) {
            s.makeroom(cost);
            s.held->all += cost;
        }
        core::result<container> c = opencontainer(f, {s.spare, cost > 0});
        // from now on only what the archive holds in memory counts
        const std::uint64_t holds = c ? c->held : 0;
        s.held->all += holds;
        s.held->all -= cost;
        if (!c) return note(p, p.path, c.error());
        const std::uint64_t unpacked = f.form == stored::plain ? 0 : f.size;
        walkarchive(p, s.keep(std::move(*c), holds), p.path, p.depth, p.alive + unpacked, mine,
                    fresh);
    }

    // The archive `c` opened at `path`: its damage, then its entries, here or in parts.
    void walkarchive(part& p, const std::shared_ptr<const container>& c, const std::string& path,
                     int depth, std::uint64_t alive, bool mine,
                     std::vector<std::shared_ptr<part>>& fresh)
    {
        const std::string prefix = path.empty() ? "" : path + "/";
        const std::size_t n = c->entries.size();
        if (everyentry)
            for (const core::diagnostic& d : c->damage)
                note(p, path, d);
        else
            summarise(p, *c, path, prefix);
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
            it.path.assign(prefix);
            appendpath(it.path, c->folders, e.folder, e.name);
            it.numbered = !c->rom && e.folder == 0 && isnumber(e.name, e.number);
            it.index = k;
            if (e.damage) {
                if (everyentry) note(p, it.path, *e.damage);
                continue;
            }
            std::optional<std::span<const std::uint8_t>> head = headof(h, *c, k, last);
            if (!head) {
                note(p, it.path, core::failure("cannot be read"));
                continue;
            }
            it.file = peekhead(e.bytes, *head);
            if (format)
                (*format)(it, p.pieces.back().text);
            else
                p.pieces.back().items.push_back(it);
            const fileinfo& a = it.file;
            if (!iscontainer(a.what)) continue;
            if (depth >= maxdepth) {
                note(p, it.path,
                     core::failure("archive nested deeper than " + std::to_string(maxdepth) +
                                   " levels, not opened"));
                continue;
            }
            const std::uint64_t unpacked = a.form == stored::plain ? 0 : a.size;
            if (unpacked > maxunpacked - alive) {
                note(p, it.path, core::failure(pastunpacked));
                continue;
            }
            if (costof(a) == 0) { // in memory already, or read in parts: opened here
                core::result<container> inner = opencontainer(a);
                if (!inner) {
                    note(p, it.path, inner.error());
                    continue;
                }
                walkarchive(p, s.keep(std::move(*inner), 0), it.path, depth + 1, alive, mine,
                            fresh);
                continue;
            }
            std::shared_ptr<part> next = placed(p, fresh);
            next->archive = true;
            next->file = a;
            next->cost = costof(a);
            next->path = it.path;
            next->depth = depth + 1;
            next->alive = alive;
            // the workers start on the archives met so far while this part goes on
            if (fresh.size() >= givenearly && !p.stop) s.give(std::exchange(fresh, {}));
        }
    }

    // The one problem of the damaged container `c` at `path`: what is wrong with it first and
    // how many of its entries that cost; a single damaged entry of a container sound otherwise
    // is a problem of its own.
    static void summarise(part& p, const container& c, const std::string& path,
                          const std::string& prefix)
    {
        std::size_t lost = 0;
        const entry* first = nullptr;
        for (const entry& e : c.entries)
            if (e.damage) {
                ++lost;
                if (!first) first = &e;
            }
        if (c.damage.empty() && lost == 0) return;
        if (c.damage.empty() && lost == 1)
            return note(p, prefix + pathof(c, *first), *first->damage);
        core::diagnostic d = c.damage.empty() ? *first->damage : c.damage[0];
        const std::string count = std::to_string(lost) + " of " +
                                  core::counted(c.entries.size(), c.rom ? "file" : "member",
                                                c.rom ? "files" : "members") +
                                  " lost";
        if (c.damage.empty())
            d.text = count + "; the first, " + pathof(c, *first) + ": " + d.text;
        else if (lost)
            d.text += ": " + count;
        if (c.damage.empty()) d.offset.reset();
        note(p, path, std::move(d));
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
              const std::function<void(std::string_view)>* write, core::diagnostics& problems,
              int threads, bool everyentry)
{
    if (threads < 0) threads = int(core::usablecores());
    walker w(format, std::min(unsigned(threads), maxworkers), everyentry);
    part root;
    root.state = part::taken;
    root.pieces.assign(1, piece{});
    std::vector<std::shared_ptr<part>> fresh;
    // the container walked counts towards what is decompressed at once
    const std::uint64_t alive = c->unpacked;
    w.walkarchive(root, std::move(c), "", 1, alive, true, fresh);
    w.s.give(std::move(fresh));
    w.s.output(root, visit, write, problems);
}

} // namespace

void walk(std::shared_ptr<const container> c, const std::function<void(const item&)>& visit,
          core::diagnostics& problems, int threads, bool everyentry)
{
    walkwith(std::move(c), nullptr, &visit, nullptr, problems, threads, everyentry);
}

void walk(std::shared_ptr<const container> c,
          const std::function<void(const item&, std::string&)>& format,
          const std::function<void(std::string_view)>& write, core::diagnostics& problems,
          int threads, bool everyentry)
{
    walkwith(std::move(c), &format, nullptr, &write, problems, threads, everyentry);
}

} // namespace tavrik::files
