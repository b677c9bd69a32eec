// Planning replacements through the containers on their paths, and writing them: each
// container rebuilt from the inside out and stored again in its form.
#include "files/replace.h"

#include <sys/stat.h>

#include <algorithm>

namespace tavrik::files
{

namespace
{

bool packedform(std::uint8_t first)
{
    return first == 0x10 || first == 0x11 || first == 0x30;
}

// How `f` is stored. `members`: a member whose bytes only decode, with no magic (as 2D graphics
// are stored), counts as compressed too; a container is as its peek says, since it was read so.
core::result<storage> readstorage(const fileinfo& f, bool members)
{
    storage s;
    std::uint8_t first[1] = {0};
    if (!readinto(f.bytes, 0, first)) return core::failure("cannot be read");
    if (f.form == stored::plain && !(members && f.bytes.size > 0 && packedform(first[0]))) return s;
    std::optional<buffer> b = readat(f.bytes, 0, f.bytes.size);
    if (!b || b->size() != f.bytes.size) return core::failure("cannot be read");
    std::optional<packing> p = readpacking(*b, b->size());
    streamfacts facts;
    const core::result<void> decodes =
        p ? checkstream(*b, *p, &facts) : core::failure("its header does not hold");
    if (f.form == stored::plain && (!decodes || b->size() - facts.end >= 4)) return s;
    if (!decodes)
        return core::failure(std::string(storedname(f.form)) + ": " + decodes.error().text,
                             decodes.error().offset);
    s.form = p->form;
    s.pack = *p;
    s.rules.nearest = facts.nearest == 1 ? 1 : 2;
    s.rules.pad = b->size() % 4 == 0 && b->size() > facts.end;
    s.bytes = std::move(*b);
    return s;
}

// The bytes of `f` stored as `s`, decompressed.
core::result<buffer> contentof(const fileinfo& f, const storage& s)
{
    if (s.form == stored::plain) {
        std::optional<buffer> b = readat(f.bytes, 0, f.bytes.size);
        if (!b || b->size() != f.bytes.size) return core::failure("cannot be read");
        return std::move(*b);
    }
    buffer out(s.pack.size);
    if (core::result<void> done = unpack(s.bytes, s.pack, out); !done)
        return core::failure(std::string(storedname(s.form)) + ": " + done.error().text,
                             done.error().offset);
    return out;
}

bool magiclike(std::span<const std::uint8_t> head)
{
    return head.size() >= 4 && std::all_of(head.begin(), head.begin() + 4, [](std::uint8_t c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// What a file starting with `head` is, in words: "a model file", "a 'RGCN' file".
std::string kindwords(std::span<const std::uint8_t> head)
{
    const kind k = kindof(head);
    if (k != kind::other)
        return std::string(k == kind::archive ? "an " : "a ") + kindname(k) +
               (k == kind::archive ? "" : " file");
    if (magiclike(head)) return "a '" + std::string(head.begin(), head.begin() + 4) + "' file";
    return "a file of no kind known";
}

// Bytes starting with `fresh` may take the place of bytes starting with `old` when both are of
// one kind, and for other kinds have the same magic when both have four letters or digits first.
bool samekind(std::span<const std::uint8_t> old, std::span<const std::uint8_t> fresh)
{
    const kind a = kindof(old), b = kindof(fresh);
    if (a != b) return false;
    if (a != kind::other || !magiclike(old) || !magiclike(fresh)) return true;
    return std::equal(old.begin(), old.begin() + 4, fresh.begin());
}

// The file on disk, as a device and an inode.
bool sameinode(const std::string& a, const std::string& b)
{
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

const memberchange* memberat(const replacenode& n, std::size_t index)
{
    for (const memberchange& m : n.members)
        if (m.index == index) return &m;
    return nullptr;
}

// A member replaced inside the container at `index` of `n`, when there is one.
const memberchange* inside(const replacenode& n, std::size_t index)
{
    for (const replacenode& m : n.inner)
        if (m.index == index)
            return m.members.empty() ? inside(m, m.inner[0].index) : &m.members[0];
    return nullptr;
}

} // namespace

core::result<replaceplan> planreplace(const std::vector<replacement>& list, bool force)
{
    replaceplan plan;
    auto fail = [&](const std::string& path, const std::string& why) {
        return core::about(path, core::failure(why));
    };
    for (std::size_t k = 0; k < list.size(); ++k) {
        const replacement& rep = list[k];
        std::vector<resolved> way;
        core::result<resolved> r = resolve(rep.member, &way);
        if (!r) return r.error();
        if (!r->in) return fail(rep.member, "a file, not a member of a ROM image or archive");
        auto containerat = [&](std::size_t level) {
            return level + 1 < way.size() ? way[level + 1].in : r->in;
        };
        if (k == 0) {
            core::result<storage> s = readstorage(way[0].file, false);
            if (!s) return core::about(way[0].path, s.error());
            plan.root.at = way[0];
            plan.root.was = std::move(*s);
            plan.root.c = containerat(0);
            plan.inputs.push_back(way[0].path);
        } else if (!sameinode(way[0].path, plan.root.at.path)) {
            return fail(rep.member, "not in " + plan.root.at.path +
                                        ", where the members replaced before are (one file "
                                        "on disk a run)");
        }
        replacenode* node = &plan.root;
        for (std::size_t level = 1; level < way.size(); ++level) {
            const std::size_t index = way[level].index;
            auto inner = std::find_if(node->inner.begin(), node->inner.end(),
                                      [&](const replacenode& n) { return n.index == index; });
            if (inner == node->inner.end()) {
                if (const memberchange* m = memberat(*node, index))
                    return fail(rep.member, "inside " + m->path + ", which is replaced as well");
                core::result<storage> s = readstorage(way[level].file, false);
                if (!s) return core::about(way[level].path, s.error());
                node->inner.push_back(
                    {index, way[level], std::move(*s), containerat(level), {}, {}});
                inner = node->inner.end() - 1;
            }
            node = &*inner;
        }
        if (memberat(*node, r->index)) return fail(rep.member, "replaced twice");
        if (const memberchange* m = inside(*node, r->index))
            return fail(rep.member, "holds " + m->path + ", which is replaced as well");
        core::result<storage> was = readstorage(r->file, true);
        core::result<buffer> old = was ? contentof(r->file, *was) : was.error();
        if (!old) return core::about(rep.member, old.error());
        core::result<region> given = openfile(rep.file);
        core::result<fileinfo> f = given ? peekfile(*given) : given.error();
        core::result<storage> fs = f ? readstorage(*f, true) : f.error();
        core::result<buffer> bytes = fs ? contentof(*f, *fs) : fs.error();
        if (!bytes) return core::about(rep.file, bytes.error());
        if (!force && !samekind(*old, *bytes))
            return fail(rep.member, kindwords(*old) + ", and " + rep.file + " " +
                                        kindwords(*bytes) + " (--force replaces it all the same)");
        plan.inputs.push_back(rep.file);
        node->members.push_back(
            {k, r->index, rep.member, std::move(*was), r->file.bytes.size, std::move(*bytes)});
    }
    return plan;
}

namespace
{

core::result<buffer> storeas(const buffer& bytes, const storage& s, const std::string& path)
{
    if (s.form == stored::plain) return bytes;
    core::result<buffer> b = compress(bytes, s.form, s.rules);
    if (!b) return core::about(path, b.error());
    return b;
}

// The container of `node` rebuilt, as it is decompressed; a ROM image to `out` when that is
// given (and nothing returned), else whole.
core::result<buffer> rebuilt(const replacenode& node, const sink* out, std::vector<replaced>& done)
{
    std::vector<change> changes;
    // the records in `done` of each change: one for a member, those of its members for a
    // container inside, with the file of the ROM image that holds them
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    std::vector<std::string> holder;
    for (const memberchange& m : node.members) {
        core::result<buffer> b = storeas(m.bytes, m.was, m.path);
        if (!b) return b;
        lines.push_back({done.size(), done.size() + 1});
        holder.push_back(m.path);
        done.push_back({m.order, m.path, kindof(m.bytes), m.bytes.size(), m.was.form, b->size(),
                        m.oldsize, ""});
        changes.push_back({node.c->entries[m.index].number, std::move(*b)});
    }
    for (const replacenode& n : node.inner) {
        lines.push_back({done.size(), 0});
        holder.push_back(n.at.path);
        core::result<buffer> plain = rebuilt(n, nullptr, done);
        if (!plain) return plain;
        lines.back().second = done.size();
        core::result<buffer> b = storeas(*plain, n.was, n.at.path);
        if (!b) return b;
        changes.push_back({node.c->entries[n.index].number, std::move(*b)});
    }
    if (!node.c->rom) {
        core::result<buffer> b = rebuildarchive(*node.c, changes);
        if (!b) return core::about(node.at.path, b.error());
        return b;
    }
    buffer whole;
    const sink gather = [&](std::span<const std::uint8_t> b) {
        whole.insert(whole.end(), b.begin(), b.end());
        return true;
    };
    core::result<std::vector<placed>> where = rebuildrom(*node.c, changes, out ? *out : gather);
    if (!where) return core::about(node.at.path, where.error());
    for (std::size_t k = 0; k < lines.size(); ++k)
        for (std::size_t i = lines[k].first; (*where)[k].moved && i < lines[k].second; ++i)
            done[i].moved = holder[k];
    return whole;
}

} // namespace

core::result<std::vector<replaced>> writereplaced(const replaceplan& plan, const sink& out)
{
    std::vector<replaced> done;
    const bool streamed = plan.root.c->rom && plan.root.was.form == stored::plain;
    core::result<buffer> plain = rebuilt(plan.root, streamed ? &out : nullptr, done);
    if (!plain) return plain.error();
    if (!streamed) {
        core::result<buffer> b = storeas(*plain, plan.root.was, plan.root.at.path);
        if (!b) return b.error();
        if (!out(*b)) return core::failure("cannot be written");
    }
    // records come from the inside out
    std::stable_sort(done.begin(), done.end(),
                     [](const replaced& a, const replaced& b) { return a.order < b.order; });
    return done;
}

} // namespace tavrik::files
