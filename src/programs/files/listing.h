// tavrik-files' run over its arguments: the listing lines, the extraction and the failures.
#pragma once

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "files/peek.h"
#include "files/walk.h"

namespace tavrik::programs
{

struct listing {
    bool all = false;    // list the members of other kinds too
    std::string extract; // "": list only; else the folder the DS files are written to
    bool json = false;   // gather the lines' facts in `files` instead of printing the lines
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    std::set<std::string> written;
    int failures = 0;

    void fail(const std::string& path, const std::string& what);
    // Lists one file and writes it out when it is a DS 3D file. `out` is its output path
    // without extension; `numbered`: its name is an archive member's number.
    void list(const files::fileinfo& f, const std::string& path, const std::string& out,
              bool numbered);
    // Lists the members of a container at `path`, written under the folder `out`.
    void walkcontainer(const files::container& c, const std::string& path, const std::string& out);
    // A file at `path`: a ROM image or archive is walked (and an archive listed unless
    // `given`), anything else listed. `out` is its output path without extension.
    void file(const files::fileinfo& f, const std::string& path, const std::string& out, bool given,
              bool numbered);
    // Every file of a folder and its folders, in name order.
    void folder(const std::string& path, const std::string& out);
    // One PATH argument: a folder, a file or a member path.
    void argument(const std::string& path);
};

} // namespace tavrik::programs
