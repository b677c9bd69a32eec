// A file as stored and what it holds: its kind and size once decompressed from its first bytes
// only (the peek), and its bytes decompressed whole when needed; used by the walk, the member
// paths and tavrik-files.
#pragma once

#include <optional>
#include <string>

#include "core/result.h"
#include "files/compression.h"
#include "files/kinds.h"
#include "files/source.h"

namespace tavrik::files
{

// The first bytes decoded by a peek, enough for a magic.
constexpr std::size_t peeklen = 16;
// The first bytes of a file a peek reads: enough stream for peeklen decoded bytes in any form
// (header, flags, literals).
constexpr std::size_t peekread = 64;

struct fileinfo {
    region bytes;                // as stored
    stored form = stored::plain; // compressed when its header holds, its first peeklen bytes
                                 // decode and start with a known magic (no other file is
                                 // taken for compressed, whatever its first byte)
    packing pack;                // the header, when compressed
    std::uint64_t size = 0;      // bytes once decompressed
    kind what = kind::other;     // by the magic of the decompressed bytes
};

// Reads the first bytes of `r` only; an error when they cannot be read.
core::result<fileinfo> peekfile(const region& r);
// The same from those bytes read already: the first min(r.size, peekread) bytes of `r`.
fileinfo peekhead(const region& r, std::span<const std::uint8_t> head);
// The decompressed bytes, in memory, or the stored region itself when plain. An error, at the
// byte of the stored stream where it shows, when the stream of a file that peeked compressed
// does not decode to exactly its size; a size over 16 times the stored bytes is proven by a pass
// over the stream before it is allocated. With `reuse`, its buffers are spare ones and go back
// there.
core::result<region> unpackfile(const fileinfo& f, const std::shared_ptr<spares>& reuse = nullptr);
// The decompressed bytes in memory, the plain ones read whole.
core::result<buffer> loadfile(const fileinfo& f);
// The first `n` of them (all when there are fewer), decoding only as much of the stream as they
// take. An error when they cannot be read, or the stream's beginning does not decode.
core::result<buffer> loadfirst(const fileinfo& f, std::uint64_t n);

} // namespace tavrik::files
