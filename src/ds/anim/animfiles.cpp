// Reading animation files by path, and the names of a file's animations.
#include "ds/anim/animfiles.h"

#include "core/filebytes.h"
#include "ds/anim/readanim.h"

namespace tavrik::ds
{

using core::diagnostic;
using core::readfile;
using core::severity;

// A failing path leaves no placeholder, so the result can be shorter than `paths`; match a file to
// its source by its path, not by index.
std::vector<animfile> readanimfiles(const std::vector<std::string>& paths,
                                    std::vector<diagnostic>& errors)
{
    std::vector<animfile> out;
    for (const std::string& path : paths) {
        core::result<std::vector<std::uint8_t>> bytes = readfile(path);
        if (!bytes) {
            errors.push_back({severity::error, path, {}, "cannot be read: " + bytes.error().text});
            continue;
        }
        core::result<animfile> f = readanimfile(*bytes);
        if (!f) {
            errors.push_back(core::about(path, f.error()));
            continue;
        }
        // readanimfile sees bytes alone, so the path is filled in here, before the move; skipnotes
        // puts it in each warning.
        f->path = path;
        out.push_back(std::move(*f));
    }
    return out;
}

std::vector<diagnostic> skipnotes(const animfile& f)
{
    std::vector<diagnostic> out;
    for (const animwarning& w : f.skipped)
        out.push_back({severity::warning, f.path, w.offset, warningline(w)});
    return out;
}

std::vector<std::string> animnames(const animfile& f)
{
    std::vector<std::string> names;
    // The lambda is generic because each kind's list holds another type; readanimfile fills just
    // the list of the file's own kind.
    eachlist(f, [&](const auto& list) {
        for (const auto& a : list)
            names.push_back(a.name);
    });
    return names;
}

} // namespace tavrik::ds
