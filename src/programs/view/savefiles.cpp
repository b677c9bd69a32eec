// savenew's numbered names, the PNGs, and the glTF of one model of the scene shown.
#include "programs/view/savefiles.h"

#include <filesystem>

#include <glm/glm.hpp>

#include "core/writepng.h"
#include "core/writewhole.h"

namespace tavrik::programs
{

namespace
{

constexpr int mostnumbers = 100000; // names tried before giving up

std::string inside(const std::string& folder, const std::string& name)
{
    return folder == "." ? name : (std::filesystem::path(folder) / name).string();
}

// Links are not followed, so a link whose target is gone still counts as taken. So does a name
// whose status cannot be read, as only "not found" makes it free.
bool exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() !=
           std::filesystem::file_type::not_found;
}

} // namespace

core::result<std::string> savenew(const std::string& folder, const std::string& base,
                                  const std::string& extension, std::span<const std::uint8_t> bytes)
{
    int n = 1;
    // Captures `n` by reference, so each call gives the name for the number reached so far.
    const auto name = [&] { return inside(folder, base + "-" + std::to_string(n) + extension); };
    // Only a first guess, to skip the names in use: with 1 and 2 there, it stops at 3. Whether a
    // name is really free is settled by commitnew.
    while (n < mostnumbers && exists(name()))
        ++n;
    core::wholefile f;
    // The bytes are written once; the loop only tries further names for them. A failure other than
    // a taken name ends it, since another number would not help.
    if (f.open(name()) && f.write(bytes))
        for (; n < mostnumbers; ++n) {
            if (f.commitnew(name())) return name();
            if (!f.taken) break;
        }
    return core::failure("cannot write " + name() + ": " + f.error);
}

core::result<std::string> savepng(const std::string& folder, const std::string& base,
                                  const core::image& img)
{
    std::vector<std::uint8_t> png;
    std::string error;
    if (!core::writepngbytes(img, png, error)) return core::failure(error);
    return savenew(folder, base, ".png", png);
}

core::result<ds::gltfdocument> exportmodel(const ds::scene& s, std::size_t model,
                                           const ds::modelanims* anims,
                                           std::vector<std::string>& warnings)
{
    if (model >= s.models.size()) return core::failure("there is no model to export");
    // the model alone, at rest: the window's copy shows the frame and pose it is at
    ds::scene one;
    one.textures = s.textures;
    one.table = s.table;
    one.models.push_back(s.models[model]);
    ds::scenemodel& m = one.models.front();
    // The window's copy may hold materials changed by an animation, so the rest ones are put back
    // before the stream is run again in the rest pose.
    if (anims && !anims->rest.empty()) m.materials = anims->rest;
    ds::runstream(m, ds::restpose(m), glm::mat4(1.0f), one.textures);
    const ds::gltfoptions o;
    const ds::pngset pngs = ds::encodetextures(one, o, warnings);
    // Stays empty when `anims` is null, and the document is then made without animations.
    std::vector<ds::modelanims> played;
    if (anims) played.push_back(*anims);
    core::result<ds::gltfdocument> d = ds::makegltf(one, pngs, o, ds::gltfform::binary, "", played);
    // An empty line means that nothing was left out, and adds no warning.
    if (d)
        if (std::string w = ds::leftoutline(*d); !w.empty()) warnings.push_back(w);
    return d;
}

} // namespace tavrik::programs
