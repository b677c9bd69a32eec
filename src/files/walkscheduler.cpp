// The scheduler: workers that take the first queued part they can walk now, the calling thread
// that takes each part in walk order (walking itself one that no worker started), and the parts
// let go of when the archives held would pass the budget.
#include "files/walkscheduler.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace tavrik::files
{

namespace
{

// Parts a worker looks at for one it can walk now, from the first queued.
constexpr std::size_t lookahead = 8;
// How long the calling thread waits awake for a part being walked before it sleeps, and how
// long a worker sleeps at the most while the archives ahead hold too much.
constexpr auto spinning = std::chrono::microseconds(100);
constexpr auto roomwait = std::chrono::microseconds(200);

} // namespace

scheduler::scheduler(walkfn walk, unsigned workers) : walkpart(std::move(walk)), most(workers)
{
    spare->most = sparebytes;
}

scheduler::~scheduler()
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

std::shared_ptr<const container> scheduler::keep(container c, std::uint64_t bytes)
{
    if (bytes == 0) return std::make_shared<const container>(std::move(c));
    return std::shared_ptr<const container>(new container(std::move(c)),
                                            [l = held, bytes](const container* gone) {
                                                delete gone;
                                                l->all -= bytes;
                                            });
}

// Room for a worker to open what holds `bytes`, counted; false when there is none.
bool scheduler::reserveahead(std::uint64_t bytes)
{
    std::uint64_t now = held->all.load();
    do {
        if (now + bytes > aheadbytes) return false;
    } while (!held->all.compare_exchange_weak(now, now + bytes));
    return true;
}

// The first queued part, of the first few, that a worker can walk now: a run of entries, or an
// archive that fits beside what is held (counted from now on). Under the lock.
std::shared_ptr<part> scheduler::next()
{
    std::size_t looked = 0;
    for (auto q = queue.begin(); q != queue.end() && looked < lookahead;) {
        if ((*q)->state != part::queued) { // taken by the calling thread meanwhile
            q = queue.erase(q);
            continue;
        }
        ++looked;
        if (!(*q)->archive || reserveahead((*q)->cost)) {
            std::shared_ptr<part> p = *q;
            queue.erase(q);
            return p;
        }
        ++q;
    }
    return nullptr;
}

void scheduler::give(std::vector<std::shared_ptr<part>> fresh)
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

void scheduler::run()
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

void scheduler::makeroom(std::uint64_t bytes)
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
void scheduler::take(part& p)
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

void scheduler::output(part& p, const std::function<void(const item&)>* visit,
                       const std::function<void(std::string_view)>* write,
                       core::diagnostics& problems)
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

} // namespace tavrik::files
