// tavrik-files' run over its arguments: the listing lines, the extraction, the pictures and the
// failures.
#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "core/writewhole.h"
#include "files/neighbours.h"
#include "files/walk.h"
#include "programs/shared/nonefound.h"
#include "programs/shared/outnames.h"

namespace tavrik::programs
{

// The listing's line of `f` at `path`, KIND BYTES STORED PATH and a newline, added to `out`.
void appendline(std::string& out, const files::fileinfo& f, std::string_view path);

struct listing {
    bool all = false;     // list the members of other kinds too
    bool verbose = false; // a line per damaged member, not one per damaged container
    std::string extract;  // "": list only; else the folder the DS files are written to
    std::string images;   // "": no pictures; else the folder the textures are written to as PNGs,
                          // with a line per picture instead of the listing
    bool json = false;    // gather the lines' facts in `files` and `pictures` instead of printing
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    nlohmann::ordered_json pictured = nlohmann::ordered_json::array();
    outputnames extracted, drawn; // the paths written below `extract` and `images`
    core::inputfiles inputs;      // the files on disk listed, which nothing is written over
    files::neighbourcache near;   // for the pictures' palettes
    files::modelnamecache models; // the names of models read for them
    int failures = 0;
    lookedin looked; // through the argument being listed: what it holds, what was listed

    // the folder of --extract or --images cannot be written: nothing more is listed or written
    bool stopped = false;

    void fail(const std::string& path, const std::string& what);
    // A file of `path` that could not be written into `folder`: the line of stopsrun when the
    // folder is why (and the run stops), else `what`.
    void writefailed(const std::string& path, const std::string& what, const std::string& folder);
    // true when a file of this kind gets a line
    bool listed(files::kind k) const
    {
        return files::isds(k) || k == files::kind::archive || all;
    }
    // Lists one file and writes it out when it is a DS 3D file. `out` is its output path
    // without extension; `numbered`: its name is an archive member's number.
    void list(const files::resolved& r, const std::string& out, bool numbered);
    // Writes each texture of the texture block of `bytes`, the file `r`, under the folder
    // `out` of `images`, with a line each.
    void pictures(const files::resolved& r, const files::buffer& bytes, const std::string& out);
    // Lists the members of a container at `path`, written under the folder `out`.
    void walkcontainer(files::container c, const std::string& path, const std::string& out);
    // A file: a ROM image or archive is walked (and an archive listed unless `given`),
    // anything else listed. `out` is its output path without extension.
    void file(const files::resolved& r, const std::string& out, bool given, bool numbered);
    // Every file of a folder and its folders, in name order.
    void folder(const std::string& path, const std::string& out);
    // One PATH argument: a folder, a file or a member path.
    void argument(const std::string& path);
};

} // namespace tavrik::programs
