// safename, stemof, mirrored paths and the outputs claimed in a run.
#include "programs/shared/outnames.h"

#include <algorithm>
#include <filesystem>

#include "files/kinds.h"

namespace tavrik::programs
{

// Turns input names into output paths and gives each path out once per run. Names pass through the
// byte cleaner and the stem cutter into a base path, either one name for an argument or a mirrored
// tree for a container's members. Claiming then compares that base, normalized, with the files and
// folders taken before. What a claim returns therefore depends on the claims made earlier on the
// same object.
std::string safebytes(const std::string& name)
{
    std::string out;
    for (char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        out += keep ? c : '_';
    }
    return out;
}

std::string safename(const std::string& name)
{
    std::string out = safebytes(name);
    // Stops at the first byte that is not a dot, so "..a.b" becomes "__a.b" and inner dots stay.
    for (char& c : out) {
        if (c != '.') break;
        c = '_';
    }
    return out.empty() ? "_" : out;
}

std::string stemof(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string topname(const std::string& arg)
{
    std::string path = std::filesystem::path(arg).lexically_normal().string();
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    std::string top = slash == std::string::npos ? path : path.substr(slash + 1);
    if (top.empty() || top == "." || top == "..") {
        std::error_code ec;
        // Normalizing the absolute path leaves a trailing slash, so the folder's name is its
        // parent's last part: "." in /home/u gives "/home/u/", then "u". For "/" the name stays
        // empty.
        top = std::filesystem::absolute(arg, ec).lexically_normal().parent_path().filename();
    }
    return top;
}

bool isnumbered(const files::resolved& r)
{
    if (!r.in || r.in->rom) return false;
    const files::entry& e = r.in->entries[r.index];
    return e.folder == 0 && e.name == std::to_string(e.number);
}

std::string argumentname(const std::string& arg, const files::resolved& r)
{
    return safename(isnumbered(r) ? r.in->entries[r.index].name : stemof(topname(arg)));
}

std::string mirrored(const std::string& out, const std::string& memberpath, bool numbered)
{
    std::string path = out;
    for (std::size_t at = 0, next; at < memberpath.size(); at = next + 1) {
        // Clipped to the size, so the last part needs no slash after it. With `out` "o",
        // "a.x/b.bin" gives "o/a.x/b": only the last part loses its extension.
        next = std::min(memberpath.find('/', at), memberpath.size());
        const std::string part = memberpath.substr(at, next - at);
        const bool last = next == memberpath.size();
        if (!part.empty()) path += "/" + safename(last && !numbered ? stemof(part) : part);
    }
    return path;
}

std::string withfirstmodel(const std::string& out, const files::buffer& bytes, bool numbered)
{
    if (!numbered) return out;
    const std::string first = files::firstmodelname(bytes);
    return first.empty() ? out : out + "_" + safename(first);
}

core::outpath batchpath(const std::string& root, const std::string& below)
{
    return {root, below, true, false};
}

std::string outputnames::free(const std::string& stem, const std::string& extension, bool folder)
{
    std::string path = stem + extension;
    // The insertion is both test and claim; a path already there keeps its file or folder mark.
    if (taken.try_emplace(path, folder).second) return path;
    // the suffixes tried go on from where the last claim of this name left them
    unsigned& k = nextsuffix.try_emplace(path, 2).first->second;
    do
        path = stem + "-" + std::to_string(k++) + extension;
    while (!taken.try_emplace(path, folder).second);
    return path;
}

outputnames::claimed outputnames::claim(const std::string& base, const std::string& extension)
{
    // Normalized so that "o/./a" and "o/a" count as one path.
    const std::string whole = std::filesystem::path(base + extension).lexically_normal().string();
    auto join = [](const std::string& folder, const std::string& name) {
        return folder.empty() ? name : folder == "/" ? "/" + name : folder + "/" + name;
    };
    claimed out;
    std::string at = whole.starts_with('/') ? "/" : ""; // the folders so far, as they are
    std::size_t start = at.size();
    for (std::size_t slash; (slash = whole.find('/', start)) != std::string::npos;
         start = slash + 1) {
        const std::string wanted = join(at, whole.substr(start, slash - start));
        auto known = folders.find(wanted);
        if (known == folders.end()) {
            // a file of that name first: the folder takes the next free name instead
            const auto t = taken.find(wanted);
            // With a file "o/a" taken, a claim of "o/a/b" goes to "o/a-2/b"; a path already taken
            // as a folder is shared.
            const std::string as = t == taken.end() || t->second ? wanted : free(wanted, "", true);
            taken.try_emplace(as, true);
            known = folders.emplace(wanted, as).first;
        }
        out.renamed = out.renamed || known->second != wanted;
        // Deeper folders are looked up below the name really used, so a rename carries down.
        at = known->second;
    }
    const std::string file = whole.substr(start);
    // A file name that is nothing but the extension counts as the stem, so a second ".png" becomes
    // ".png-2".
    const bool extended = file.size() > extension.size() && file.ends_with(extension);
    const std::string stem = extended ? file.substr(0, file.size() - extension.size()) : file;
    out.path = free(join(at, stem), extended ? extension : "", false);
    out.renamed = out.renamed || out.path != join(at, file);
    if (!out.renamed) out.path = base + extension; // as given
    return out;
}

} // namespace tavrik::programs
