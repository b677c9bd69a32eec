// Bytes read in parts: an open file read with pread, or bytes in memory, and regions of them;
// used by every reader of src/files so that a ROM image is never loaded whole.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrik::files
{

using buffer = std::vector<std::uint8_t>;

// Where bytes come from. Not copied: regions share it.
struct source {
    int fd = -1;            // an open file, read in parts
    std::string path;       // with no fd: a file opened for each read; with neither, `data`
    buffer data;            // the bytes
    std::uint64_t size = 0; // bytes in the source
    // the last block read from `fd`, which serves the many small reads of tables and first
    // bytes that lie close together
    mutable std::mutex lock;
    mutable std::uint64_t cacheat = 0; // where `cache` starts in the file
    mutable buffer cache;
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

// true when [off, off + len) lies inside `size` bytes
inline bool fits(std::uint64_t off, std::uint64_t len, std::uint64_t size)
{
    return off <= size && len <= size - off;
}

// The open file as one region; none with the system's reason when it cannot be opened.
std::optional<region> openfile(const std::string& path, std::string& error);
// A file of `size` bytes opened only while a read lasts, for many files listed at once.
region fileregion(const std::string& path, std::uint64_t size);
region memoryregion(buffer data);
// [offset, offset + length) of `r`, clipped to it.
region subregion(const region& r, std::uint64_t offset, std::uint64_t length);
// Up to `length` bytes from `offset` in `r`, fewer at its end (none past it); none when the
// file cannot be read.
std::optional<buffer> readat(const region& r, std::uint64_t offset, std::uint64_t length);

} // namespace tavrik::files
