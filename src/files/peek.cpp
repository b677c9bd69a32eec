// Peeking at a file's first bytes and decompressing it whole.
#include "files/peek.h"

#include <algorithm>

namespace tavrik::files
{

core::result<fileinfo> peekfile(const region& r)
{
    std::uint8_t bytes[peekread];
    std::optional<std::size_t> read = readinto(r, 0, bytes);
    if (!read) return core::failure("cannot be read");
    return peekhead(r, std::span<const std::uint8_t>(bytes, *read));
}

fileinfo peekhead(const region& r, std::span<const std::uint8_t> head)
{
    fileinfo f;
    f.bytes = r;
    f.size = r.size;
    f.what = kindof(head);
    if (f.what != kind::other) return f;
    std::optional<packing> p = readpacking(head, r.size);
    if (!p || p->size < 4) return f;
    std::uint8_t first[peeklen];
    std::span<std::uint8_t> out(first, std::min<std::uint64_t>(peeklen, p->size));
    if (!unpack(head, *p, out)) return f;
    const kind k = kindof(out);
    if (k == kind::other) return f;
    f.form = p->form;
    f.pack = *p;
    f.size = p->size;
    f.what = k;
    return f;
}

namespace
{

// The whole decompressed bytes of the compressed `f`, in a buffer of their own.
core::result<buffer> decodewhole(const fileinfo& f, const std::shared_ptr<spares>& reuse)
{
    auto take = [&](std::size_t size) { return reuse ? sparebuffer(*reuse, size) : buffer(size); };
    buffer in = take(f.bytes.size);
    if (!readinto(f.bytes, 0, in)) return core::failure("cannot be read");
    // a claim beyond what common data packs to is proven before it is allocated
    core::result<void> decoded =
        f.pack.size / 16 > in.size() ? checkstream(in, f.pack) : core::result<void>();
    buffer out;
    if (decoded) {
        out = take(f.pack.size);
        decoded = unpack(in, f.pack, out);
    }
    if (reuse) giveback(*reuse, std::move(in));
    if (!decoded) {
        if (reuse) giveback(*reuse, std::move(out));
        return core::failure(std::string(storedname(f.form)) + ": " + decoded.error().text,
                             decoded.error().offset);
    }
    return out;
}

} // namespace

core::result<region> unpackfile(const fileinfo& f, const std::shared_ptr<spares>& reuse)
{
    if (f.form == stored::plain) return f.bytes;
    core::result<buffer> out = decodewhole(f, reuse);
    if (!out) return out.error();
    return memoryregion(std::move(*out), reuse);
}

core::result<buffer> loadfile(const fileinfo& f)
{
    if (f.form != stored::plain) return decodewhole(f, nullptr);
    std::optional<buffer> b = readat(f.bytes, 0, f.bytes.size);
    if (!b) return core::failure("cannot be read");
    return std::move(*b);
}

core::result<buffer> loadfirst(const fileinfo& f, std::uint64_t n)
{
    n = std::min(n, f.size);
    if (f.form == stored::plain) {
        std::optional<buffer> b = readat(f.bytes, 0, n);
        if (!b) return core::failure("cannot be read");
        return std::move(*b);
    }
    // no form takes more than two stored bytes for a decoded one (a run of one byte), past its
    // header
    const std::uint64_t stored = std::min<std::uint64_t>(f.bytes.size, f.pack.start + 2 * n + 8);
    std::optional<buffer> in = readat(f.bytes, 0, stored);
    if (!in) return core::failure("cannot be read");
    buffer out(n);
    if (core::result<void> decoded = unpack(*in, f.pack, out); !decoded)
        return core::failure(std::string(storedname(f.form)) + ": " + decoded.error().text,
                             decoded.error().offset);
    return out;
}

} // namespace tavrik::files
