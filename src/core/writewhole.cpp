// writewhole through POSIX: open with O_EXCL under a temporary name, write, fsync, rename.
#include "core/writewhole.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tavrik::core
{

namespace
{

// A temporary name in the folder of `path`, starting with a dot so that listings skip it.
std::string temporaryname(const std::string& path, int attempt)
{
    std::filesystem::path p(path);
    std::string name = "." + p.filename().string() + "." + std::to_string(getpid()) + "." +
                       std::to_string(attempt) + ".part";
    return (p.parent_path() / name).string();
}

bool writeall(int fd, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

} // namespace

result<void> writewhole(const std::string& path, std::span<const std::uint8_t> bytes)
{
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = temporaryname(path, attempt);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return failure(std::strerror(errno));
    int failed = 0;
    errno = 0;
    if (!writeall(fd, bytes)) failed = errno ? errno : EIO;
    if (!failed && fsync(fd) != 0) failed = errno;
    if (close(fd) != 0 && !failed) failed = errno;
    if (!failed && std::rename(temp.c_str(), path.c_str()) != 0) failed = errno;
    if (!failed) return {};
    unlink(temp.c_str());
    return failure(std::strerror(failed));
}

} // namespace tavrik::core
