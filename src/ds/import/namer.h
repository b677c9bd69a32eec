// Names for a dictionary: cut to the 16 bytes a name holds and made unique among those given
// before, each change said in a warning. Used by the glTF model reading.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/result.h"

namespace tavrik::ds
{

struct namer {
    std::string what; // the kind of thing named, for the warnings: "node", "material", ...
    std::vector<core::diagnostic>& notes;
    std::set<std::string> taken{};

    // `given`, or its cut, or with _2, _3, ... after it; `what` and the index when it is empty.
    std::string operator()(const std::string& given, std::size_t index);
};

} // namespace tavrik::ds
