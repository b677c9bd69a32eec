// safename, stemof, mirrored paths and the outputs claimed in a run.
#include "programs/shared/outnames.h"

#include <algorithm>
#include <filesystem>

#include "files/kinds.h"

namespace tavrik::programs
{

std::string safename(const std::string& name)
{
    std::string out;
    for (char c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        out += keep ? c : '_';
    }
    if (out.empty() || out == "." || out == "..") std::replace(out.begin(), out.end(), '.', '_');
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

std::string mirrored(const std::string& out, const std::string& memberpath, bool numbered)
{
    std::string path = out;
    for (std::size_t at = 0, next; at < memberpath.size(); at = next + 1) {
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

std::string claim(std::set<std::string>& taken, const std::string& base,
                  const std::string& extension)
{
    std::string name = base + extension;
    for (int k = 2; !taken.insert(std::filesystem::path(name).lexically_normal().string()).second;
         ++k)
        name = base + "-" + std::to_string(k) + extension;
    return name;
}

} // namespace tavrik::programs
