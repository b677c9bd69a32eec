// The depth-first walk; a compressed archive's bytes live while its members are walked (and while
// a visitor keeps one of its items).
#include "files/walk.h"

namespace tavrik::files
{

namespace
{

// `alive`: bytes of the decompressed archives around `c`, which stay in memory while it is walked
void walkin(const std::shared_ptr<const container>& c, const std::string& prefix, int depth,
            std::uint64_t alive, const std::function<void(const item&)>& visit,
            std::vector<problem>& problems)
{
    const std::string parent = prefix.empty() ? "" : prefix.substr(0, prefix.size() - 1);
    for (const std::string& d : c->damage)
        problems.push_back({parent, d});
    for (std::size_t k = 0; k < c->entries.size(); ++k) {
        const entry& e = c->entries[k];
        item it;
        it.path = prefix + e.path;
        it.depth = depth;
        it.numbered = !c->rom && e.path == std::to_string(e.number);
        it.in = c;
        it.index = k;
        it.parent = parent;
        if (!e.damage.empty()) {
            problems.push_back({it.path, e.damage});
            continue;
        }
        std::string error;
        std::optional<fileinfo> f = peekfile(e.bytes, error);
        if (!f) {
            problems.push_back({it.path, error});
            continue;
        }
        it.file = *f;
        visit(it);
        if (f->what != kind::archive) continue;
        if (depth >= maxdepth) {
            problems.push_back({it.path, "archive nested deeper than " + std::to_string(maxdepth) +
                                             " levels, not opened"});
            continue;
        }
        const std::uint64_t unpacked = f->form == stored::plain ? 0 : f->size;
        if (unpacked > maxunpacked - alive) {
            problems.push_back({it.path, "archive not opened: with the archives around it, more "
                                         "than 1 GiB decompressed at once"});
            continue;
        }
        std::optional<region> bytes = unpackfile(*f, error);
        std::optional<container> inner;
        if (bytes) inner = readarchive(*bytes, error);
        if (!inner) {
            problems.push_back({it.path, error});
            continue;
        }
        walkin(std::make_shared<const container>(std::move(*inner)), it.path + "/", depth + 1,
               alive + unpacked, visit, problems);
    }
}

} // namespace

void walk(std::shared_ptr<const container> c, const std::function<void(const item&)>& visit,
          std::vector<problem>& problems)
{
    walkin(c, "", 1, 0, visit, problems);
}

} // namespace tavrik::files
