// The animation kind of a file by its magic.
#include "core/animkinds.h"

#include <cstring>

namespace tavrik::core
{

static_assert(
    [] {
        for (std::size_t k = 0; k < animkinds.size(); ++k)
            if (animkinds[k].kind != animkind(k)) return false;
        return true;
    }(),
    "the rows of animkinds stand in the order of animkind");

const animkindinfo* animkindof(std::span<const std::uint8_t> head)
{
    if (head.size() >= 4)
        for (const animkindinfo& i : animkinds)
            if (std::memcmp(head.data(), i.magic, 4) == 0) return &i;
    return nullptr;
}

} // namespace tavrik::core
