// Opening files and reading regions of them in parts.
#include "files/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tavrik::files
{

source::~source()
{
    if (fd >= 0) ::close(fd);
}

std::optional<region> openfile(const std::string& path, std::string& error)
{
    auto s = std::make_shared<source>();
    s->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {
    };
    if (s->fd < 0 || ::fstat(s->fd, &st) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file";
        return std::nullopt;
    }
    s->size = static_cast<std::uint64_t>(st.st_size);
    return region{s, 0, s->size};
}

region fileregion(const std::string& path, std::uint64_t size)
{
    auto s = std::make_shared<source>();
    s->path = path;
    s->size = size;
    return region{s, 0, size};
}

region memoryregion(buffer data)
{
    auto s = std::make_shared<source>();
    s->size = data.size();
    s->data = std::move(data);
    return region{s, 0, s->size};
}

region subregion(const region& r, std::uint64_t offset, std::uint64_t length)
{
    offset = std::min(offset, r.size);
    return region{r.src, r.offset + offset, std::min(length, r.size - offset)};
}

namespace
{

constexpr std::uint64_t block = 64 << 10; // read at once for a small read
constexpr std::uint64_t small = 4 << 10;  // reads up to this go through the block

bool readfile(int fd, std::uint8_t* to, std::uint64_t length, std::uint64_t at)
{
    std::uint64_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, to + done, length - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false; // an error, or the file shrank under us
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace

std::optional<buffer> readat(const region& r, std::uint64_t offset, std::uint64_t length)
{
    if (offset >= r.size || !r.src) return buffer{};
    length = std::min(length, r.size - offset);
    const std::uint64_t at = r.offset + offset;
    if (r.src->fd < 0 && r.src->path.empty()) {
        const auto* p = r.src->data.data() + at;
        return buffer(p, p + length);
    }
    const source& s = *r.src;
    if (s.fd >= 0 && length <= small) {
        std::lock_guard<std::mutex> hold(s.lock);
        if (at < s.cacheat || at + length > s.cacheat + s.cache.size()) {
            const std::uint64_t start = at / block * block;
            const std::uint64_t end = std::min(s.size, std::max(start + block, at + length));
            s.cache.resize(end - start);
            if (!readfile(s.fd, s.cache.data(), end - start, start)) {
                s.cache.clear();
                return std::nullopt;
            }
            s.cacheat = start;
        }
        const auto* p = s.cache.data() + (at - s.cacheat);
        return buffer(p, p + length);
    }
    const int fd = s.fd >= 0 ? s.fd : ::open(s.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    buffer out(length);
    const bool whole = readfile(fd, out.data(), length, at);
    if (fd != s.fd) ::close(fd);
    if (!whole) return std::nullopt;
    return out;
}

} // namespace tavrik::files
