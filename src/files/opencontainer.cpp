// The gate: a container's kind from its row of kinds(), its bytes made ready, its reader called.
#include "files/opencontainer.h"

namespace tavrik::files
{

namespace
{

// The row of the container `f` is; null when it is none. An error when it cannot be read.
core::result<const kindinfo*> containerrow(const fileinfo& f)
{
    if (const kindinfo* row = infoof(f.what); row && row->read) return row;
    if (f.what != kind::other || f.form != stored::plain) return nullptr;
    for (const kindinfo& row : kinds()) {
        if (row.magic[0] || !row.recognize) continue;
        core::result<bool> is = row.recognize(f.bytes);
        if (!is) return is.error();
        if (*is) return &row;
    }
    return nullptr;
}

} // namespace

bool iscontainer(kind k)
{
    const kindinfo* row = infoof(k);
    return row && row->read;
}

void settle(fileinfo& f)
{
    core::result<const kindinfo*> row = containerrow(f);
    if (row && *row) f.what = (*row)->k;
}

core::result<container> opencontainer(const fileinfo& f, const openwith& how)
{
    core::result<const kindinfo*> row = containerrow(f);
    if (!row) return row.error();
    if (!*row) return core::failure("neither an archive nor a ROM image");
    region bytes = f.bytes;
    std::uint64_t held = 0;
    if (f.form != stored::plain) {
        core::result<region> unpacked = unpackfile(f, how.reuse);
        if (!unpacked) return unpacked.error();
        bytes = std::move(*unpacked);
        held = f.size;
    } else if (how.whole && !resident(f.bytes)) {
        buffer b = how.reuse ? sparebuffer(*how.reuse, f.bytes.size) : buffer(f.bytes.size);
        if (readinto(f.bytes, 0, b)) {
            bytes = memoryregion(std::move(b), how.reuse);
            held = f.size;
        } else if (how.reuse) {
            giveback(*how.reuse, std::move(b)); // read in parts instead
        }
    }
    core::result<container> c = (*row)->read(bytes);
    if (c) {
        c->held = held;
        c->unpacked = f.form == stored::plain ? 0 : f.size;
    }
    return c;
}

} // namespace tavrik::files
