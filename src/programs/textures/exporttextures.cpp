// tavrik-textures' run: loading as tavrik does, and one PNG per textured material.
#include "programs/textures/exporttextures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>

#include "classic/loadmodel.h"
#include "core/decode.h"
#include "core/writepng.h"
#include "files/resolve.h"
#include "programs/shared/batch.h"
#include "programs/shared/loadinput.h"
#include "programs/shared/outnames.h"
#include "programs/shared/report.h"

namespace tavrik::programs
{

using classic::tables;
using core::decodematerial;
using core::image;
using core::matinfo;
using core::writepng;

namespace
{

namespace fs = std::filesystem;

const reporter lines{"tavrik-textures"};

// Gives 1 back, so that exporttextures can print its reason and leave with the exit status in one
// return.
int fail(const std::string& message)
{
    lines.say(message);
    return 1;
}

// Loads with no dump and nobody to ask about an unknown render code.
bool loadquietly(const char* model, classic::tables& t)
{
    // loadmodelfile returns a fault or nothing, so true here means loaded. The fault's own line is
    // dropped; the caller prints a general one.
    return !classic::loadmodelfile(model, t, classic::dumpto{});
}

// A member path's model file, with the texture file the DS programs find for it (among its
// siblings) as its companion. False after its line when it cannot be read.
bool loadmember(const std::string& path, classic::tables& t)
{
    core::result<files::resolved> r = openinput(path);
    modelsearch search;
    // A failure to open is carried over into `bytes`, so the one check below reports either error
    // with the path it belongs to.
    core::result<modelbytes> bytes = r ? gathermodel(*r, search) : r.error();
    if (!bytes) {
        lines.report(core::about(path, bytes.error()));
        return false;
    }
    // Stays empty when no texture file was found, and the model is then loaded without a
    // companion.
    std::optional<core::bytespan> companion;
    if (bytes->textures) companion = *bytes->textures;
    // A value here is a fault, so this branch is the failure.
    if (classic::loadmodelbytes(bytes->model, companion, t, classic::dumpto{})) {
        lines.say("cannot read '" + path +
                  "': it is damaged or not a model file (tavrik shows where reading stops)");
        return false;
    }
    return true;
}

} // namespace

std::string texturefilename(std::size_t model, std::size_t material, const std::string& texname)
{
    // The two indices keep the names apart when materials share a texture name. Model 0, material
    // 3 and texture `a/b` give `m0_mat3_a_b.png`; without a texture name it is `m0_mat3.png`.
    std::string name = "m" + std::to_string(model) + "_mat" + std::to_string(material);
    // inside the name, where a dot hides nothing
    if (!texname.empty()) name += '_' + safebytes(texname);
    return name + ".png";
}

int exporttextures(const std::string& modelfile, const std::string& folder)
{
    const char* model = modelfile.c_str();
    const fs::path outdir = folder;

    tables t;
    if (files::memberpath(modelfile)) {
        if (!loadmember(modelfile, t)) return 1;
    } else {
        // Tested before the open, because on Linux a directory can be opened for reading and fails
        // only once it is read.
        if (fs::is_directory(model))
            return fail("cannot open '" + std::string(model) + "': it is a directory");
        // The stream is only a probe and closes at once. It tells a file that cannot be opened
        // from one that opens but does not load, which has a message of its own below.
        if (!std::ifstream(model, std::ios::binary))
            return fail("cannot open '" + std::string(model) + "': " + std::strerror(errno));
        if (!loadquietly(model, t))
            return fail("cannot read '" + std::string(model) +
                        "': it is damaged or not a model file (tavrik shows where reading stops)");
    }

    std::error_code ec;
    if (fs::exists(outdir, ec) && !fs::is_directory(outdir, ec))
        return fail("cannot make the directory '" + outdir.string() +
                    "': a file of that name is in the way");
    // A directory that is already there is no error. The call also sets `ec` anew, so nothing the
    // two tests above left in it reaches the check below.
    fs::create_directories(outdir, ec);
    if (ec) return fail("cannot make the directory '" + outdir.string() + "': " + ec.message());
    // Asked before any material is decoded, so that a folder that takes no files ends the run with
    // one line.
    if (std::optional<core::diagnostic> why = unwritable(folder)) {
        lines.report(*why);
        return 1;
    }

    int written = 0;
    for (std::size_t mi = 0; mi < t.models.size(); ++mi)
        for (std::size_t k = 0; k < t.models[mi].mats.size(); ++k) {
            const matinfo& m = t.models[mi].mats[k];
            // Format 0 is a material without a texture. Its index is still used up: when only
            // material 1 of three has none, the files are numbered mat0 and mat2.
            if (m.format == 0) continue;
            image img;
            // Running out of memory on one image becomes a line naming the material and status 1,
            // instead of an exception that ends the process.
            try {
                img = decodematerial(m);
            } catch (const std::bad_alloc&) {
                return fail("out of memory decoding material " + std::to_string(k) + " of model " +
                            std::to_string(mi));
            }
            const fs::path file = outdir / texturefilename(mi, k, m.texname);
            std::string error;
            // The first failure ends the run; the files written before it stay in the folder.
            if (!writepng(file.string(), img, error))
                return fail("cannot write '" + file.string() + "': " + error);
            std::printf("%s %dx%d %s\n", file.c_str(), img.width, img.height,
                        core::formatname(m.format));
            ++written;
        }
    std::fflush(stdout);
    // A model without textures counts as success: the line tells the user why the folder got no
    // files, and the status is still 0.
    if (!written)
        lines.say("'" + std::string(model) + "' has no textured material; nothing written");
    return 0;
}

} // namespace tavrik::programs
