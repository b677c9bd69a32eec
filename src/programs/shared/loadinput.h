// What the DS programs are given, opened on disk or through member paths: a model file loaded
// with the textures and animations found for it, texture files and animation files. Used by
// tavrik-scene, tavrik-view, tavrik-render --ds and tavrik-gltf.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/diagnostic.h"
#include "core/result.h"
#include "ds/anim/records.h"
#include "ds/scene/records.h"
#include "files/neighbours.h"

namespace tavrik::programs
{

// A file on disk (a pipe or device read whole, up to core::maxfilesize) or a member path, its
// kind settled (a ROM image is known as one). An error with one line saying why: the system's
// reason, or the part of a member path not found.
core::result<files::resolved> openinput(const std::string& path);

// The bytes of `f` decompressed, up to core::maxfilesize; an error "cannot be read: WHY".
core::result<files::buffer> loadbytes(const files::fileinfo& f);

// Where a model's textures and animations are looked for beyond its own file.
struct modelsearch {
    // the --textures files, then the texture files the command names, in the order given
    std::vector<files::neighbour> textures;
    bool anims = false; // the animation files beside the model that name one of its models
    files::neighbourcache cache;
};

// What a model's scene is built from, read and found on the thread that searches.
struct modelbytes {
    std::string path;                      // the model file's, as the lines show it
    files::buffer model;                   // the model file, decompressed
    std::optional<files::buffer> textures; // the texture file found for it
    std::string texturesfrom;              // its path
    // the animation files found beside it, by path
    std::vector<std::pair<std::string, files::buffer>> anims;
    std::vector<core::diagnostic> notes; // a companion that cannot be read
};
// The bytes it holds.
std::uint64_t bytesof(const modelbytes& b);

struct loadedmodel {
    ds::scene s;
    std::string texturesfrom;        // the texture file the scene's textures come from; "" for
                                     // the model file's own or none
    std::vector<ds::animfile> anims; // found beside it, with modelsearch::anims
    // warnings: a companion that cannot be read, each animation skipped in the files found, then
    // one per model whose materials name a texture or palette found nowhere (missingline)
    std::vector<core::diagnostic> notes;
};

// The bytes of the model file `r`, the texture file for it when it has no texture block of its
// own, and its animation files. An error with one line when it cannot be read.
core::result<modelbytes> gathermodel(const files::resolved& r, modelsearch& search);
// The scene of what gathermodel gave; an error with one line when there is no model to build.
// Safe to call on several threads at once.
core::result<loadedmodel> buildmodel(modelbytes bytes);
// Both.
core::result<loadedmodel> loadmodel(const files::resolved& r, modelsearch& search);

// A texture file given by path or member path (or opened already), its names read. An error
// with one line when it cannot be read or is no texture file that reads.
core::result<files::neighbour> readtexturefile(const std::string& path);
core::result<files::neighbour> readtexturefile(const files::resolved& r);

// "model 0 'name': found nowhere: texture 'a', palette 'b'"; empty when every texture and
// palette its materials name was found.
std::string missingline(const ds::scene& s, const ds::scenemodel& m);

} // namespace tavrik::programs
