// wholefile through POSIX: the folders opened one by one with O_NOFOLLOW (made with mkdirat when
// missing), the temporary opened with O_EXCL in the last of them, written, fsync'd, renamed
// over the name (or linked, which never replaces a file).
#include "core/writewhole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace tavrik::core
{

namespace
{

// A temporary name beside `name`, starting with a dot so that listings skip it, and short
// enough for any file system's names.
std::string temporaryname(const std::string& name, int attempt)
{
    // For "a.png" in process 4312 the first try is ".a.png.4312.0.part". The process id keeps two
    // running programs apart, the attempt number two files within one program. Cutting at 200
    // leaves room for the other pieces below the usual limit of 255 bytes.
    return "." + name.substr(0, 200) + "." + std::to_string(getpid()) + "." +
           std::to_string(attempt) + ".part";
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// What stands at `name` in `dirfd` that is no file to write over, or with `folder` no folder to
// write in; "" when nothing does.
std::string inway(int dirfd, const std::string& name, const std::string& shown, bool folder)
{
    struct stat st {
    };
    // The link itself is looked at, not its target; otherwise a link to a folder would pass as a
    // folder. A failed look counts as nothing in the way, so the caller's own open or rename has
    // to report the reason.
    if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return "";
    if (S_ISLNK(st.st_mode)) return shown + " is a link, which is not followed";
    if (folder && !S_ISDIR(st.st_mode)) return shown + " is a file, where a folder is to be made";
    if (!folder && S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
    return "";
}

// The folder `part` inside `dirfd`, made when missing, never through a link; -1 with why.
int openbelow(int dirfd, const std::string& part, const std::string& shown, std::string& error)
{
    // O_NOFOLLOW would not stop this one, since ".." is a real folder and no link.
    if (part == "..") {
        error = shown + " would be above its folder";
        return -1;
    }
    // A missing folder normally takes two rounds: the first makes it, the second opens it. The
    // limit ends the loop when something keeps making and removing the name.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = openat(dirfd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) return fd;
        if (errno == ENOENT) {
            // another writer may make it at the same time
            if (mkdirat(dirfd, part.c_str(), 0777) == 0 || errno == EEXIST) continue;
        } else if (errno == ELOOP || errno == ENOTDIR) {
            // Either code can stand for a link or a plain file, so the entry itself is looked at
            // to word the error.
            error = inway(dirfd, part, shown, true);
            if (!error.empty()) return -1;
            continue; // gone or changed since: looked at again
        }
        error = std::strerror(errno);
        return -1;
    }
    error = shown + " keeps changing";
    return -1;
}

// The folder of `where`'s file, opened, with the file's name; -1 with why.
int openfolder(const outpath& where, std::string& name, std::string& error)
{
    const std::string root = where.root.empty() ? "." : where.root;
    std::error_code ec;
    // A failure here is left in `ec` unread, because the open that follows fails too and gives the
    // reason.
    if (where.makeroot) std::filesystem::create_directories(root, ec);
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return -1;
    }
    std::string shown = where.root;
    // For "a/b.png" the first round opens "a" and the second, with `next` at the end of the
    // string, takes "b.png" as the name. `at` may equal the size so that "a/" ends with an empty
    // name, which is refused below.
    for (std::size_t at = 0, next; at <= where.below.size(); at = next + 1) {
        next = std::min(where.below.find('/', at), where.below.size());
        const std::string part = where.below.substr(at, next - at);
        if (next == where.below.size()) {
            name = part;
            break;
        }
        if (part.empty() || part == ".") continue;
        shown = joined(shown, part);
        const int sub = openbelow(fd, part, shown, error);
        // The parent is closed whether or not the step down worked, so one descriptor is held at a
        // time and none leaks on failure.
        close(fd);
        if (sub < 0) return -1;
        fd = sub;
    }
    if (name.empty() || name == "." || name == "..") {
        close(fd);
        error = "names no file";
        return -1;
    }
    return fd;
}

} // namespace

outpath named(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    // "pics/a.png" gives "pics" and "a.png"; "/a.png" gives "/" and "a.png", since an empty root
    // would mean the current folder.
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string pathof(const outpath& where)
{
    return where.root.empty() || where.root == "/" ? where.root + where.below
                                                   : where.root + "/" + where.below;
}

void inputfiles::add(const std::string& path)
{
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!added.insert(path).second) return;
    }
    struct stat st {
    };
    if (::stat(path.c_str(), &st) != 0) return;
    std::lock_guard<std::mutex> hold(lock);
    // Two paths that lead to one file share a key, and the path added first stays as the one
    // reported.
    files.try_emplace({st.st_dev, st.st_ino}, path);
}

std::optional<std::string> inputfiles::find(dev_t dev, ino_t ino) const
{
    // The lock is taken here, so a caller must not already hold it: the mutex is not recursive.
    std::lock_guard<std::mutex> hold(lock);
    const auto f = files.find({dev, ino});
    if (f == files.end()) return std::nullopt;
    return f->second;
}

std::optional<std::string> inputfiles::holds(const std::string& path) const
{
    struct stat st {
    };
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return find(st.st_dev, st.st_ino);
}

std::optional<std::string> inputfiles::holds(int dirfd, const std::string& name) const
{
    struct stat st {
    };
    if (fstatat(dirfd, name.c_str(), &st, 0) != 0) return std::nullopt;
    return find(st.st_dev, st.st_ino);
}

wholefile::~wholefile()
{
    // Must come before the folder is closed, because the temporary is unlinked through that
    // descriptor.
    discard();
    if (folder >= 0) close(folder);
}

// Can be repeated at any stage: what is already closed or removed is skipped. The calls in here
// may change errno, so callers store their error text first.
void wholefile::discard()
{
    if (fd >= 0) close(fd);
    fd = -1;
    if (!temp.empty()) unlinkat(folder, temp.c_str(), 0);
    temp.clear();
}

bool wholefile::open(const outpath& where, const inputfiles* inputs)
{
    discard();
    if (folder >= 0) close(folder);
    synced = where.synced;
    folder = openfolder(where, name, error);
    if (folder < 0) return false;
    error = inway(folder, name, "it", false);
    if (error.empty() && inputs)
        if (std::optional<std::string> in = inputs->holds(folder, name))
            error = "it is " + *in + ", which this run reads";
    if (!error.empty()) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = temporaryname(name, attempt);
        fd = openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
        if (fd >= 0) {
            // Set only once the exclusive create has succeeded, so discard never unlinks a file
            // that another writer made.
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
    // The system may take fewer bytes than offered: of 10, if 6 are taken, the next call offers
    // the last 4. A return of 0 counts as an I/O error, which keeps the loop from running forever.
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

bool wholefile::finish()
{
    // On a later call the descriptor is closed already, and the answer is whether the temporary
    // still exists. This lets commit follow an explicit finish, and makes it fail after a failed
    // write.
    if (fd < 0) return !temp.empty();
    int failed = synced && fsync(fd) != 0 ? errno : 0;
    // Closed even when the flush failed, but the flush's error, being the first, is the one
    // reported.
    if (close(fd) != 0 && !failed) failed = errno;
    fd = -1;
    if (!failed) return true;
    error = std::strerror(failed);
    discard();
    return false;
}

bool wholefile::standsclear()
{
    error = inway(folder, name, "it", false);
    if (error.empty()) return true;
    discard();
    return false;
}

bool wholefile::commit()
{
    // Looked at again because time has passed since open, and a rename would silently replace a
    // link.
    if (!finish() || !standsclear()) return false;
    if (renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
        error = std::strerror(errno);
        discard();
        return false;
    }
    temp.clear();
    return true;
}

bool wholefile::commitnew(const std::string& path)
{
    taken = false;
    const std::string wanted = named(path).below;
    if (!finish()) return false;
    // linkat fails with EEXIST when the name is taken, so the test and the naming are one step.
    int failed = linkat(folder, temp.c_str(), folder, wanted.c_str(), 0) == 0 ? 0 : errno;
    if (failed == EPERM || failed == EOPNOTSUPP || failed == EMLINK) {
        // a file system without hard links: the name is looked at first instead
        struct stat st {
        };
        failed = fstatat(folder, wanted.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 ? EEXIST
                 : renameat(folder, temp.c_str(), folder, wanted.c_str()) == 0  ? 0
                                                                                : errno;
        if (!failed) temp.clear();
    }
    if (failed == EEXIST) {
        // The temporary stays, finished and closed, so commitnew can be called again with another
        // name.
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

result<void> writewhole(const outpath& where, std::span<const std::uint8_t> bytes,
                        const inputfiles* inputs)
{
    return writewhole(where, bytes, {}, inputs);
}

result<void> writewhole(const std::string& path, std::span<const std::uint8_t> bytes)
{
    return writewhole(named(path), bytes);
}

result<void> writewhole(const outpath& where, std::span<const std::uint8_t> bytes,
                        std::span<const besidefile> beside, const inputfiles* inputs)
{
    // every part's temporary written first, the output's last of all
    const std::size_t slash = where.below.rfind('/');
    // Keeps its slash: for "out/m.gltf" it is "out/", so a part "m.bin" goes to "out/m.bin".
    const std::string folder = slash == std::string::npos ? "" : where.below.substr(0, slash + 1);
    std::vector<std::unique_ptr<wholefile>> parts;
    std::vector<outpath> paths;
    // The round with `k` equal to beside.size() is the output itself; with nothing beside, it is
    // the only one.
    for (std::size_t k = 0; k <= beside.size(); ++k) {
        outpath p = where;
        if (k < beside.size()) p.below = folder + beside[k].name;
        paths.push_back(p);
        parts.push_back(std::make_unique<wholefile>());
        wholefile& f = *parts.back();
        // On a return from here the destructors of `parts` remove every temporary, and no final
        // name has been touched.
        if (!f.open(p, inputs) || !f.write(k < beside.size() ? beside[k].bytes : bytes) ||
            !f.finish()) {
            diagnostic d = failure(f.error);
            d.path = pathof(p);
            return d;
        }
    }
    // When one commit fails, the parts before it keep their new names and the temporaries of those
    // after it are removed.
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (!parts[k]->commit()) {
            diagnostic d = failure(parts[k]->error);
            d.path = pathof(paths[k]);
            return d;
        }
    return {};
}

} // namespace tavrik::core
