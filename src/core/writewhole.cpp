// wholefile through POSIX: open with O_EXCL under a temporary name, write, fsync, rename (or
// link, which never replaces a file).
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

} // namespace

wholefile::~wholefile()
{
    discard();
}

void wholefile::discard()
{
    if (fd >= 0) close(fd);
    fd = -1;
    if (!temp.empty()) unlink(temp.c_str());
    temp.clear();
}

bool wholefile::open(const std::string& name)
{
    discard();
    path = name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = temporaryname(path, attempt);
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp = candidate;
            return true;
        }
        if (errno != EEXIST) break;
    }
    error = std::strerror(errno);
    return false;
}

bool wholefile::write(std::span<const std::uint8_t> bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::strerror(n < 0 ? errno : EIO);
            discard();
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool wholefile::flush()
{
    int failed = fsync(fd) != 0 ? errno : 0;
    if (close(fd) != 0 && !failed) failed = errno;
    fd = -1;
    if (!failed) return true;
    error = std::strerror(failed);
    discard();
    return false;
}

bool wholefile::commit()
{
    if (!flush()) return false;
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        discard();
        return false;
    }
    temp.clear();
    return true;
}

bool wholefile::commitnew(const std::string& name)
{
    taken = false;
    if (fd >= 0 && !flush()) return false;
    int failed = link(temp.c_str(), name.c_str()) == 0 ? 0 : errno;
    if (failed == EPERM || failed == EOPNOTSUPP || failed == EMLINK) {
        // a file system without hard links: the name is looked at first instead
        std::error_code ec;
        failed = std::filesystem::symlink_status(name, ec).type() !=
                         std::filesystem::file_type::not_found
                     ? EEXIST
                 : std::rename(temp.c_str(), name.c_str()) == 0 ? 0
                                                                : errno;
        if (!failed) temp.clear();
    }
    if (failed == EEXIST) {
        taken = true;
        error = std::strerror(failed);
        return false;
    }
    if (failed) {
        error = std::strerror(failed);
        discard();
        return false;
    }
    discard(); // the name holds the file now: the temporary name goes
    return true;
}

result<void> writewhole(const std::string& path, std::span<const std::uint8_t> bytes)
{
    wholefile f;
    if (!f.open(path) || !f.write(bytes) || !f.commit()) return failure(f.error);
    return {};
}

} // namespace tavrik::core
