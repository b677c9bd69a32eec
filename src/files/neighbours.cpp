// The neighbours of a folder read once, the companion by its name, and the texture file that
// holds the most of a model's names.
#include "files/neighbours.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/filebytes.h"

namespace tavrik::files
{

namespace
{

constexpr std::size_t cachedfolders = 4;
// the first bytes of a file read for its names, more only when they need more
constexpr std::uint64_t firstnames = 4096;
// the decompressed containers the folders kept may hold together, past the newest one
constexpr std::uint64_t cachedbytes = std::uint64_t(256) << 20;

// The bytes in memory (a decompressed container's) that `near` keeps alive.
std::uint64_t heldby(const std::vector<neighbour>& near)
{
    // Entries of one container share its source, so each source is counted once by its address.
    std::vector<const source*> seen;
    std::uint64_t n = 0;
    for (const neighbour& e : near) {
        const source* s = e.file.bytes.src.get();
        // Sources with a descriptor or a path are passed over; only the data of the others counts.
        if (!s || s->fd >= 0 || !s->path.empty() ||
            std::find(seen.begin(), seen.end(), s) != seen.end())
            continue;
        seen.push_back(s);
        n += s->data.size();
    }
    return n;
}

// Its own name in its folder: an entry's, or a file's on disk.
std::string ownname(const resolved& r)
{
    if (r.in) return r.in->entries[r.index].name;
    const std::size_t slash = r.path.rfind('/');
    return slash == std::string::npos ? r.path : r.path.substr(slash + 1);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The folder that holds `r`, named so that no two folders of a run share a key.
std::string folderkey(const resolved& r)
{
    if (!r.in) return "disk:" + r.parent;
    return "in:" + r.parent + "#" + std::to_string(r.in->entries[r.index].folder);
}

bool holdsnames(kind k)
{
    // In effect every DS kind but models: these are the files loaded for the names inside them.
    return k == kind::textures || (isds(k) && k != kind::model);
}

// The companion's place in the order of extensions: 0 for .nsbtx, 1 for .btx, else none.
std::optional<int> companionrank(const std::string& model, const std::string& name)
{
    const std::size_t dot = model.rfind('.');
    const std::string base = dot == std::string::npos ? model : model.substr(0, dot);
    // The base must match by case, the extension need not. For "a.b.tavrik" the base is "a.b", so
    // "a.b.NSBTX" ranks 0, while "a.b2.nsbtx" leaves "2.nsbtx" and is no companion.
    if (name.size() <= base.size() || name.compare(0, base.size(), base) != 0) return std::nullopt;
    const std::string ext = lower(name.substr(base.size()));
    if (ext == ".nsbtx") return 0;
    if (ext == ".btx") return 1;
    return std::nullopt;
}

} // namespace

const dsnames& modelnames(const fileinfo& f, modelnamecache& cache)
{
    auto& [bytes, names] = cache.known[keyof(f.bytes)];
    if (!bytes.expired()) return names;
    bytes = f.bytes.src;
    names = {};
    if (f.size <= core::maxfilesize)
        if (core::result<buffer> model = loadfile(f)) names = readdsnames(*model);
    return names;
}

core::result<neighbour> readneighbour(const resolved& r)
{
    neighbour n;
    n.path = r.path;
    n.name = ownname(r);
    n.file = r.file;
    n.names.what = r.file.what;
    if (!holdsnames(r.file.what)) return n;
    // only as far as its names: an animation file's lie near its start, however large it is
    std::uint64_t want = firstnames;
    for (;;) {
        // no program loads a larger file: its names would find nothing
        if (want > core::maxfilesize)
            return core::failure("cannot be read: larger than " +
                                 std::to_string(core::maxfilesize >> 20) + " MiB");
        core::result<buffer> head = loadfirst(r.file, want);
        if (!head) return head.error();
        n.names = readdsnames(*head, r.file.size, want);
        if (want == 0) return n;
    }
}

std::shared_ptr<const std::vector<neighbour>> neighboursof(const resolved& r, neighbourcache& cache)
{
    const std::string key = folderkey(r);
    for (std::size_t k = 0; k < cache.recent.size(); ++k)
        if (cache.recent[k].first == key) {
            std::rotate(cache.recent.begin() + static_cast<std::ptrdiff_t>(k),
                        cache.recent.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                        cache.recent.end());
            return cache.recent.back().second;
        }
    auto found = std::make_shared<std::vector<neighbour>>();
    // entries that share their stored bytes share their names, read once
    std::map<regionkey, std::size_t> read;
    for (const resolved& s : siblings(r)) {
        const auto [same, fresh] = read.try_emplace(keyof(s.file.bytes), found->size());
        if (!fresh) {
            neighbour n = (*found)[same->second];
            n.path = s.path;
            n.name = ownname(s);
            n.file = s.file;
            found->push_back(std::move(n));
            continue;
        }
        core::result<neighbour> n = readneighbour(s);
        if (n) {
            found->push_back(std::move(*n));
            continue;
        }
        // kept for its name, with none of the names inside it
        found->push_back({s.path, ownname(s), s.file, {}});
        found->back().names.what = s.file.what;
    }
    if (core::result<neighbour> self = readneighbour(r)) found->push_back(*self);
    cache.recent.emplace_back(key, found);
    auto held = [&] {
        std::uint64_t n = 0;
        for (const auto& [k, v] : cache.recent)
            n += heldby(*v);
        return n;
    };
    while (cache.recent.size() > cachedfolders || (cache.recent.size() > 1 && held() > cachedbytes))
        cache.recent.erase(cache.recent.begin());
    return found;
}

std::optional<neighbour> findtextures(const resolved& r, const dsnames& model,
                                      const std::vector<neighbour>& given, neighbourcache& cache,
                                      core::diagnostics& notes)
{
    if (model.texblock || (model.textures.empty() && model.palettes.empty())) return std::nullopt;
    const std::size_t all = model.textures.size() + model.palettes.size();
    std::optional<neighbour> best;
    std::size_t most = 0;
    // true once a candidate holds every name: none after it can be taken
    auto consider = [&](const neighbour& n) {
        const std::size_t held = sharednames(model, n.names);
        if (held > most) {
            most = held;
            best = n;
        }
        return most == all;
    };
    std::shared_ptr<const std::vector<neighbour>> near = neighboursof(r, cache);
    const std::string self = ownname(r);
    const neighbour* companion = nullptr;
    int rank = 2;
    for (const neighbour& n : *near)
        if (std::optional<int> k = companionrank(self, n.name);
            k && *k < rank && n.path != r.path) {
            companion = &n;
            rank = *k;
        }
    if (companion) {
        if (companion->names.what != kind::textures || !companion->names.texblock)
            notes.push_back({core::severity::warning,
                             "",
                             {},
                             "its companion texture file " + companion->path +
                                 " cannot be read: its textures are looked for elsewhere"});
        else if (consider(*companion))
            return best;
    }
    for (const neighbour& n : given)
        if (consider(n)) return best;
    for (const neighbour& n : *near)
        if (&n != companion && consider(n)) return best;
    return best;
}

std::vector<neighbour> findanims(const resolved& r, const dsnames& model, neighbourcache& cache)
{
    std::vector<neighbour> out;
    // The cache keeps this list alive through the loop: the folder just asked for is at its back,
    // and nothing in the loop changes the cache.
    for (const neighbour& n : *neighboursof(r, cache))
        if (n.names.what != kind::model && animates(n.names, model)) out.push_back(n);
    return out;
}

} // namespace tavrik::files
