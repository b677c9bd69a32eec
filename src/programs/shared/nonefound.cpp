// nonefound: the one line for an argument that held nothing a program takes.
#include "programs/shared/nonefound.h"

#include "core/diagnostic.h"

namespace tavrik::programs
{

core::diagnostic nonefound(const std::string& path, const lookedin& l, const std::string& sought,
                           const std::string& one)
{
    std::string text;
    if (l.one)
        text = "holds no " + one;
    else if (l.files == 0)
        text = "no " + sought + (l.members ? ": it has no members" : ": it holds no files");
    else
        text =
            "no " + sought + " among " +
            core::counted(l.files, l.members ? "member" : "file", l.members ? "members" : "files");
    return {core::severity::error, path, {}, text};
}

} // namespace tavrik::programs
