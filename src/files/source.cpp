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

std::optional<buffer> readat(const region& r, std::uint64_t offset, std::uint64_t length)
{
    if (offset >= r.size || !r.src) return buffer{};
    length = std::min(length, r.size - offset);
    const std::uint64_t at = r.offset + offset;
    if (r.src->fd < 0 && r.src->path.empty()) {
        const auto* p = r.src->data.data() + at;
        return buffer(p, p + length);
    }
    const int fd = r.src->fd >= 0 ? r.src->fd : ::open(r.src->path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    buffer out(length);
    std::uint64_t done = 0;
    bool whole = true;
    while (done < length) {
        ssize_t n = ::pread(fd, out.data() + done, length - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) { // an error, or the file shrank under us
            whole = false;
            break;
        }
        done += static_cast<std::uint64_t>(n);
    }
    if (fd != r.src->fd) ::close(fd);
    if (!whole) return std::nullopt;
    return out;
}

} // namespace tavrik::files
