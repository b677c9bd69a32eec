// savenew's numbered names and whole writes, the PNGs, and the glTF of one model of the scene
// shown.
#include "programs/view/savefiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <glm/glm.hpp>

#include "core/writepng.h"

namespace tavrik::programs
{

namespace
{

constexpr int mostnumbers = 100000; // names tried before giving up
constexpr int mosttemporaries = 100;

std::string inside(const std::string& folder, const std::string& name)
{
    return folder == "." ? name : (std::filesystem::path(folder) / name).string();
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() !=
           std::filesystem::file_type::not_found;
}

// A new file beside the names to save under, made with the permissions the umask leaves; -1
// when none can be made, with errno set.
int maketemporary(const std::string& folder, const std::string& base, std::string& temp)
{
    for (int k = 0; k < mosttemporaries; ++k) {
        temp = inside(folder, "." + base + "-" + std::to_string(getpid()) + "-" +
                                  std::to_string(k) + ".tmp");
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeall(int fd, std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// Gives `temp` the name `path` only when nothing has it. False with errno set; EEXIST when the
// name is taken.
bool claimname(const std::string& temp, const std::string& path)
{
    if (link(temp.c_str(), path.c_str()) == 0) {
        unlink(temp.c_str());
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return false;
    // a file system without hard links: the name is looked at first instead
    if (exists(path)) {
        errno = EEXIST;
        return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace

std::optional<std::string> savenew(const std::string& folder, const std::string& base,
                                   const std::string& extension,
                                   std::span<const std::uint8_t> bytes, std::string& error)
{
    int n = 1;
    const auto name = [&] { return inside(folder, base + "-" + std::to_string(n) + extension); };
    while (n < mostnumbers && exists(name()))
        ++n;
    const auto fail = [&](int code) {
        error = "cannot write " + name() + ": " + std::strerror(code);
        return std::nullopt;
    };
    std::string temp;
    const int fd = maketemporary(folder, base, temp);
    if (fd < 0) return fail(errno);
    const bool written = writeall(fd, bytes);
    int code = errno;
    const bool closed = close(fd) == 0;
    if (written && !closed) code = errno;
    if (!written || !closed) {
        unlink(temp.c_str());
        return fail(code);
    }
    for (; n < mostnumbers; ++n) {
        if (claimname(temp, name())) return name();
        if (errno != EEXIST) break;
    }
    code = n < mostnumbers ? errno : EEXIST;
    unlink(temp.c_str());
    return fail(code);
}

std::optional<std::string> savepng(const std::string& folder, const std::string& base,
                                   const core::image& img, std::string& error)
{
    std::vector<std::uint8_t> png;
    if (!core::writepngbytes(img, png, error)) return std::nullopt;
    return savenew(folder, base, ".png", png, error);
}

std::optional<ds::gltfdocument> exportmodel(const ds::scene& s, std::size_t model,
                                            const ds::modelanims* anims,
                                            std::vector<std::string>& warnings, std::string& error)
{
    if (model >= s.models.size()) {
        error = "there is no model to export";
        return std::nullopt;
    }
    // the model alone, at rest: the window's copy shows the frame and pose it is at
    ds::scene one;
    one.textures = s.textures;
    one.table = s.table;
    one.models.push_back(s.models[model]);
    ds::scenemodel& m = one.models.front();
    if (anims && !anims->rest.empty()) m.materials = anims->rest;
    ds::runstream(m, ds::restpose(m), glm::mat4(1.0f), one.textures);
    const ds::gltfoptions o;
    const ds::pngset pngs = ds::encodetextures(one, o, warnings);
    std::vector<ds::modelanims> played;
    if (anims) played.push_back(*anims);
    return ds::makegltf(one, pngs, o, ds::gltfform::binary, "", error, played);
}

} // namespace tavrik::programs
