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

namespace
{

// What a file that is neither a regular file nor a FIFO is; null for those two.
const char* notafile(mode_t mode)
{
    return S_ISREG(mode) || S_ISFIFO(mode)  ? nullptr
           : S_ISDIR(mode)                  ? "is a folder"
           : S_ISCHR(mode) || S_ISBLK(mode) ? "is a device"
           : S_ISSOCK(mode)                 ? "is a socket"
                                            : "not a regular file";
}

// What a FIFO gives until its writer closes it, in memory.
core::result<region> readstream(int fd)
{
    buffer bytes;
    for (;;) {
        const std::size_t at = bytes.size();
        if (at > maxstream) return core::failure("a stream of more than 1 GiB");
        bytes.resize(at + (1 << 20));
        const ssize_t n = ::read(fd, bytes.data() + at, 1 << 20);
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0) return core::failure(std::strerror(errno));
        bytes.resize(at + std::size_t(n));
        if (n == 0) break;
    }
    bytes.shrink_to_fit();
    return memoryregion(std::move(bytes));
}

} // namespace

core::result<region> openfile(const std::string& path)
{
    // a device is never opened: opening some does something
    struct stat st {
    };
    if (::stat(path.c_str(), &st) != 0) return core::failure(std::strerror(errno));
    if (const char* what = notafile(st.st_mode)) return core::failure(what);
    auto s = std::make_shared<source>();
    s->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (s->fd < 0 || ::fstat(s->fd, &st) != 0) return core::failure(std::strerror(errno));
    if (const char* what = notafile(st.st_mode)) return core::failure(what);
    if (S_ISFIFO(st.st_mode)) return readstream(s->fd);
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

buffer sparebuffer(spares& s, std::size_t size)
{
    std::unique_lock<std::mutex> hold(s.lock);
    // the smallest that has room for `size` bytes and not twice as much (a small buffer taking
    // a large one would leave the next large one to be made afresh); of those, one that has
    // them already, so that none is cleared
    auto better = [&](const buffer& a, const buffer& b) {
        if (a.capacity() != b.capacity()) return a.capacity() < b.capacity();
        return a.size() >= size && b.size() < size;
    };
    auto fit = s.kept.end();
    for (auto k = s.kept.begin(); k != s.kept.end(); ++k)
        if (k->capacity() >= size && k->capacity() / 2 <= size &&
            (fit == s.kept.end() || better(*k, *fit)))
            fit = k;
    buffer b;
    if (fit != s.kept.end()) {
        b = std::move(*fit);
        s.kept.erase(fit);
        s.bytes -= b.capacity();
    }
    hold.unlock();
    b.resize(size);
    return b;
}

void giveback(spares& s, buffer b)
{
    std::lock_guard<std::mutex> hold(s.lock);
    // when there is no room, smaller ones go first: a large buffer serves any request
    while (b.capacity() > s.most - std::min(s.most, s.bytes) && !s.kept.empty()) {
        auto least =
            std::min_element(s.kept.begin(), s.kept.end(), [](const auto& x, const auto& y) {
                return x.capacity() < y.capacity();
            });
        if (least->capacity() >= b.capacity()) return;
        s.bytes -= least->capacity();
        s.kept.erase(least);
    }
    if (b.capacity() > s.most - std::min(s.most, s.bytes)) return;
    s.bytes += b.capacity();
    s.kept.push_back(std::move(b));
}

region memoryregion(buffer data, const std::shared_ptr<spares>& back)
{
    if (!back) return memoryregion(std::move(data));
    std::shared_ptr<source> s(new source, [back](source* gone) {
        giveback(*back, std::move(gone->data));
        delete gone;
    });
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

constexpr std::uint64_t blocksize = 64 << 10; // read at once for small reads close together
constexpr std::uint64_t page = 4 << 10;       // read for a small read far from the others
constexpr std::uint64_t small = 4 << 10;      // reads up to this go through the blocks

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

std::optional<std::size_t> readinto(const region& r, std::uint64_t offset,
                                    std::span<std::uint8_t> to)
{
    if (offset >= r.size || !r.src || to.empty()) return 0;
    const std::uint64_t length = std::min<std::uint64_t>(to.size(), r.size - offset);
    const std::uint64_t at = r.offset + offset;
    const source& s = *r.src;
    if (s.fd < 0 && s.path.empty()) {
        std::memcpy(to.data(), s.data.data() + at, length);
        return length;
    }
    if (s.fd >= 0 && length <= small) {
        std::lock_guard<std::mutex> hold(s.lock);
        source::block* b = nullptr;
        for (source::block& c : s.cache)
            if (at >= c.at && at + length <= c.at + c.bytes.size()) b = &c;
        if (!b) {
            // an unused block, else the one nearest to this read: the one its reader read last.
            // A whole block when this read follows it closely, else only the pages read.
            auto far = [&](const source::block& c) {
                return c.bytes.empty() ? 0 : c.at > at ? c.at - at : at - c.at;
            };
            b = &*std::min_element(s.cache.begin(), s.cache.end(),
                                   [&](const auto& x, const auto& y) { return far(x) < far(y); });
            const bool follows =
                !b->bytes.empty() && b->at <= at && at - b->at <= b->bytes.size() + blocksize;
            const std::uint64_t unit = follows ? blocksize : page;
            const std::uint64_t start = at / unit * unit;
            const std::uint64_t end = std::min(s.size, std::max(start + unit, at + length));
            b->bytes.resize(end - start);
            if (!readfile(s.fd, b->bytes.data(), end - start, start)) {
                b->bytes.clear();
                return std::nullopt;
            }
            b->at = start;
        }
        std::memcpy(to.data(), b->bytes.data() + (at - b->at), length);
        return length;
    }
    const int fd = s.fd >= 0 ? s.fd : ::open(s.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const bool whole = readfile(fd, to.data(), length, at);
    if (fd != s.fd) ::close(fd);
    if (!whole) return std::nullopt;
    return length;
}

std::optional<buffer> readat(const region& r, std::uint64_t offset, std::uint64_t length)
{
    if (offset >= r.size || !r.src) return buffer{};
    buffer out(std::min(length, r.size - offset));
    if (!readinto(r, offset, out)) return std::nullopt;
    return out;
}

} // namespace tavrik::files
