// nounof, isnot, notamodel and tooutputfolder: the lines every DS program says of a kind.
#include "programs/shared/kindlines.h"

#include "core/animkinds.h"
#include "core/diagnostic.h"

namespace tavrik::programs
{

std::string nounof(files::kind k)
{
    if (k == files::kind::model) return "a model file";
    if (k == files::kind::textures) return "a texture file";
    // The row of core::animkinds is the distance of `k` from files::kind::joint, so joint itself
    // takes row 0. The animation kinds have to stay in one run, in the order of that table.
    if (files::isanim(k))
        return std::string("a ") +
               core::animkinds[std::size_t(int(k) - int(files::kind::joint))].words +
               " animation file";
    // Both a kind without an entry and an entry with an empty noun fall back to the general words.
    const files::kindinfo* i = files::infoof(k);
    return i && i->noun[0] ? i->noun : "a file of no known kind";
}

std::string isnot(files::kind k, const std::string& wanted)
{
    return k == files::kind::other ? "" : "is " + nounof(k) + ", not " + wanted;
}

std::string notamodel(files::kind k, bool options)
{
    // Callers take "" to mean that nothing is wrong yet, so this comes before any text is put
    // together.
    if (k == files::kind::model || k == files::kind::other) return "";
    const std::string is = isnot(k, "a model file") + ": ";
    if (k == files::kind::textures)
        return is + (options ? "give it with --textures FILE" : "give it after a model file");
    if (files::isanim(k))
        return is + (options ? "give it with --anim FILE" : "give it after a model file");
    // Any other known kind, a container among them, is let through without a line.
    return "";
}

std::string tooutputfolder(const std::string& noun, std::size_t models)
{
    return "is " + noun + " of " + core::counted(models, "model file", "model files") +
           ": they go to an output folder (FOLDER last, or -o DIR)";
}

} // namespace tavrik::programs
