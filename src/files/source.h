// Bytes read in parts: an open file read with pread, or bytes in memory, and regions of them;
// used by every reader of src/files so that a ROM image is never loaded whole.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"

namespace tavrik::files
{

using buffer = std::vector<std::uint8_t>;

// Where bytes come from. Not copied: regions share it.
struct source {
    int fd = -1;            // an open file, read in parts
    std::string path;       // with no fd: a file opened for each read; with neither, `data`
    buffer data;            // the bytes
    std::uint64_t size = 0; // bytes in the source
    // blocks read lately from `fd`, which serve the many small reads of tables and first bytes
    // that lie close together; a read far from every block replaces the one nearest to it, so
    // that readers reading in different places keep a block each
    struct block {
        std::uint64_t at = 0; // where it starts in the file
        buffer bytes;         // empty: unused
    };
    mutable std::mutex lock;
    mutable std::array<block, 4> cache;
    source() = default;
    source(const source&) = delete;
    source& operator=(const source&) = delete;
    ~source();
};

// A run of bytes of a source: a file, a member inside it, or decompressed bytes.
struct region {
    std::shared_ptr<const source> src; // null: an empty region
    std::uint64_t offset = 0;          // where the region starts in the source
    std::uint64_t size = 0;            // its length in bytes
};

// Where a region lies: regions of one key hold the same bytes (members that share them).
using regionkey = std::tuple<const source*, std::uint64_t, std::uint64_t>;
inline regionkey keyof(const region& r)
{
    return {r.src.get(), r.offset, r.size};
}

// true when [off, off + len) lies inside `size` bytes
inline bool fits(std::uint64_t off, std::uint64_t len, std::uint64_t size)
{
    return off <= size && len <= size - off;
}

// No FIFO read as a stream gives more: no ROM image is larger.
constexpr std::size_t maxstream = std::size_t(1) << 30;

// The open file as one region, a FIFO read whole into memory; an error with the system's reason
// when it cannot be opened, or what it is when it is no file ("is a device").
core::result<region> openfile(const std::string& path);
// Buffers given back by the memory regions made of them, for new ones: so that a walk that reads
// or decompresses one archive after another reuses its memory, where the system would clear new
// pages for each. Shared by the threads of one walk.
struct spares {
    std::mutex lock;
    std::vector<buffer> kept;
    std::uint64_t bytes = 0; // what `kept` holds
    std::uint64_t most = 0;  // kept at the most; 0: none any more
};

// A buffer of `size` bytes, a spare one when one is large enough, its bytes not cleared.
buffer sparebuffer(spares& s, std::size_t size);
// Keeps `b` among the spares when they have room for it.
void giveback(spares& s, buffer b);
// Bytes in memory that go back to `back` (when not null) once no region of them is left.
region memoryregion(buffer data, const std::shared_ptr<spares>& back);

// true when the bytes of `r` are in memory, not read from a file
inline bool resident(const region& r)
{
    return r.src && r.src->fd < 0 && r.src->path.empty();
}

// A file of `size` bytes opened only while a read lasts, for many files listed at once.
region fileregion(const std::string& path, std::uint64_t size);
region memoryregion(buffer data);
// [offset, offset + length) of `r`, clipped to it.
region subregion(const region& r, std::uint64_t offset, std::uint64_t length);
// Up to `length` bytes from `offset` in `r`, fewer at its end (none past it); none when the
// file cannot be read.
std::optional<buffer> readat(const region& r, std::uint64_t offset, std::uint64_t length);
// The same into `to`, up to its size: how many bytes were read.
std::optional<std::size_t> readinto(const region& r, std::uint64_t offset,
                                    std::span<std::uint8_t> to);

} // namespace tavrik::files
