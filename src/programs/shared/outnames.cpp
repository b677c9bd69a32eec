// safename and stemof.
#include "programs/shared/outnames.h"

#include <algorithm>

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

} // namespace tavrik::programs
