// namer: fitname, then a number after a name taken.
#include "ds/import/namer.h"

#include "ds/import/dictionary.h"

namespace tavrik::ds
{

// Makes one dictionary name: the given one is cut to fit, numbered until it is free in `taken`,
// reported in `notes` when that changed it, then recorded against later calls.
std::string namer::operator()(const std::string& given, std::size_t index)
{
    std::string name = fitname(given);
    if (name.empty()) name = what + std::to_string(index);
    const std::string base = name;
    for (int k = 2; taken.count(name); ++k) {
        const std::string suffix = "_" + std::to_string(k);
        // The base gives way to the number: 14 bytes remain before _2, 13 before _10.
        name = fitname(base.substr(0, 16 - suffix.size())) + suffix;
    }
    if (!given.empty() && name != given)
        notes.push_back(core::warning(what + " '" + given + "' is named '" + name +
                                      "': a name holds 16 bytes and names one " + what));
    taken.insert(name);
    return name;
}

} // namespace tavrik::ds
