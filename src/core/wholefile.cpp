// Writing a file under a temporary name beside its own, then renaming it.
#include "core/wholefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavrik::core
{

wholefile::~wholefile()
{
    discard();
}

void wholefile::discard()
{
    // Both fields are reset so that a second call does nothing: the destructor runs this again
    // after a failed write, when the old descriptor number could belong to another file.
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temp.empty()) ::unlink(temp.c_str());
    temp.clear();
}

bool wholefile::open(const std::string& name)
{
    discard();
    path = name;
    const std::size_t slash = name.rfind('/');
    // The slash stays with the folder: "out/a.bin" gives "out/.a.bin.", then the process id and
    // "-0.tmp". Sharing the directory lets rename replace the name in one step.
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // a name no one else has: created with O_EXCL, so that none is written through
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + "." + base + "." + std::to_string(::getpid()) + "-" +
                                      std::to_string(attempt) + ".tmp";
        fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            temp = candidate;
            return true;
        }
        // Only a taken name is worth another number; other errors would recur.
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
            // The reason is taken before discard, whose close and unlink may change errno.
            error = n < 0 ? std::strerror(errno) : "nothing written";
            discard();
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

bool wholefile::commit()
{
    // Closing comes before the rename because it can still report a write error, and then the old
    // file stays.
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        discard();
        return false;
    }
    temp.clear();
    return true;
}

} // namespace tavrik::core
