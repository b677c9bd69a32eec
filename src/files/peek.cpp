// Peeking at a file's first bytes and decompressing it whole.
#include "files/peek.h"

namespace tavrik::files
{

// Tells a file's kind from its first bytes and decompresses the whole only on demand. peekfile
// reads up to 64 bytes and peekhead judges them, as stored and then as a compressed stream.
// unpackfile relies on the form and header kept in that fileinfo, and loadfile copies its region
// into a buffer of its own.
std::optional<fileinfo> peekfile(const region& r, std::string& error)
{
    std::uint8_t bytes[peekread];
    std::optional<std::size_t> read = readinto(r, 0, bytes);
    if (!read) {
        error = "cannot be read";
        return std::nullopt;
    }
    return peekhead(r, std::span<const std::uint8_t>(bytes, *read));
}

fileinfo peekhead(const region& r, std::span<const std::uint8_t> head)
{
    fileinfo f;
    f.bytes = r;
    f.size = r.size;
    f.what = kindof(head);
    // A known magic in the stored bytes settles it: such a file is not tried as compressed.
    if (f.what != kind::other) return f;
    std::optional<packing> p = readpacking(head, r.size);
    if (!p || p->size < 4) return f;
    std::uint8_t first[peeklen];
    // A stream that claims 6 bytes is decoded to 6, not 16, so a short file can still show its
    // magic.
    std::span<std::uint8_t> out(first, std::min<std::uint64_t>(peeklen, p->size));
    if (!unpack(head, *p, out).empty()) return f;
    const kind k = kindof(out);
    if (k == kind::other) return f;
    f.form = p->form;
    f.pack = *p;
    f.size = p->size;
    f.what = k;
    return f;
}

std::optional<region> unpackfile(const fileinfo& f, std::string& error,
                                 const std::shared_ptr<spares>& reuse)
{
    if (f.form == stored::plain) return f.bytes;
    auto take = [&](std::size_t size) { return reuse ? sparebuffer(*reuse, size) : buffer(size); };
    buffer in = take(f.bytes.size);
    if (!readinto(f.bytes, 0, in)) {
        error = "cannot be read";
        return std::nullopt;
    }
    // a claim beyond what common data packs to is proven before it is allocated
    std::string why = f.pack.size / 16 > in.size() ? checkstream(in, f.pack) : "";
    buffer out;
    if (why.empty()) {
        out = take(f.pack.size);
        why = unpack(in, f.pack, out);
    }
    // Given back before the result is looked at, so a stream that fails returns its input buffer
    // too.
    if (reuse) giveback(*reuse, std::move(in));
    if (!why.empty()) {
        if (reuse) giveback(*reuse, std::move(out));
        error = std::string(storedname(f.form)) + ": " + why;
        return std::nullopt;
    }
    return memoryregion(std::move(out), reuse);
}

std::optional<buffer> loadfile(const fileinfo& f, std::string& error)
{
    std::optional<region> r = unpackfile(f, error);
    if (!r) return std::nullopt;
    std::optional<buffer> b = readat(*r, 0, r->size);
    if (!b) error = "cannot be read";
    return b;
}

} // namespace tavrik::files
