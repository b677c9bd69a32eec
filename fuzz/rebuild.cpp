// Fuzz target: the writers. Any bytes compressed in every form decode back to themselves, with
// no copy nearer than allowed; any bytes that open as an archive or a ROM image come out of the
// rebuild unchanged when nothing changes (a ROM image byte for byte), and with their first
// member replaced read back with that member's new bytes (under each name of it) and every
// other member's old ones.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "files/compress.h"
#include "files/opencontainer.h"
#include "files/rebuild.h"

using namespace tavrik;
using namespace tavrik::files;

namespace
{

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

void roundtrip(std::span<const std::uint8_t> data)
{
    for (stored form : {stored::lz10, stored::lz11, stored::rle})
        for (const packrules& rules : {packrules{1, false}, packrules{2, true}}) {
            core::result<buffer> b = compress(data, form, rules);
            check(bool(b), "not compressed");
            std::optional<packing> p = readpacking(*b, b->size());
            check(p && p->size == data.size(), "its header does not hold");
            streamfacts facts;
            check(bool(checkstream(*b, *p, &facts)), "its stream does not decode");
            check(facts.nearest == 0 || facts.nearest >= rules.nearest, "a copy too near");
            buffer out(p->size);
            check(bool(unpack(*b, *p, out)) && std::equal(out.begin(), out.end(), data.begin()),
                  "decodes to other bytes");
        }
}

// The container `bytes` are as stored, plain, as the gate opens a file on disk.
core::result<container> openplain(buffer bytes)
{
    fileinfo f;
    f.what = kindof(bytes);
    f.bytes = memoryregion(std::move(bytes));
    f.size = f.bytes.size;
    return opencontainer(f);
}

std::vector<buffer> members(const container& c)
{
    std::vector<buffer> out;
    for (const entry& e : c.entries)
        out.push_back(readat(e.bytes, 0, e.bytes.size).value_or(buffer{}));
    return out;
}

// `c` written again with `changes`, opened again; none when the writer refused.
std::optional<container> rewritten(const container& c, const std::vector<change>& changes,
                                   buffer& bytes)
{
    bytes.clear();
    if (c.rom) {
        const sink into = [&](std::span<const std::uint8_t> b) {
            bytes.insert(bytes.end(), b.begin(), b.end());
            return true;
        };
        if (!rebuildrom(c, changes, into)) return std::nullopt;
    } else {
        core::result<buffer> b = rebuildarchive(c, changes);
        if (!b) return std::nullopt;
        bytes = std::move(*b);
    }
    core::result<container> again = openplain(bytes);
    check(bool(again), "what was written does not open");
    return std::move(again).value();
}

void rebuild(std::span<const std::uint8_t> data)
{
    std::optional<container> c = openplain(buffer(data.begin(), data.end())).value();
    if (!c || c->entries.empty()) return;
    buffer bytes;
    std::optional<container> same = rewritten(*c, {}, bytes);
    if (!same) return;
    check(members(*same) == members(*c), "members changed with nothing changed");
    if (c->rom)
        check(std::equal(bytes.begin(), bytes.end(), data.begin(), data.end()),
              "a ROM image changed with nothing changed");
    const buffer fresh(data.begin(), data.begin() + std::ptrdiff_t(data.size() / 3));
    std::optional<container> one = rewritten(*c, {{c->entries[0].number, fresh}}, bytes);
    if (!one) return;
    std::vector<buffer> want = members(*c);
    // a name table may name one file more than once: each of its names reads the new bytes
    for (std::size_t k = 0; k < want.size(); ++k)
        if (c->entries[k].number == c->entries[0].number) want[k] = fresh;
    check(members(*one) == want, "other members than the one replaced changed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    roundtrip(std::span(data, size));
    rebuild(std::span(data, size));
    return 0;
}
