// Kinds by magic and the first model's name.
#include "files/kinds.h"

#include <algorithm>
#include <cstring>

namespace tavrik::files
{

namespace
{

// A row ties a kind to its magic and words. kind::other has no row, so a lookup for it finds
// nothing and the callers supply their own defaults.
struct kindinfo {
    kind k;
    const char* magic;
    const char* name;
    const char* extension;
};

constexpr kindinfo kinds[] = {
    {kind::model, "BMD0", "model", ".tavrik"},
    {kind::textures, "BTX0", "textures", ".nsbtx"},
    {kind::joint, "BCA0", "joint-anim", ".nsbca"},
    {kind::pattern, "BTP0", "pattern-anim", ".nsbtp"},
    {kind::transform, "BTA0", "transform-anim", ".nsbta"},
    {kind::colour, "BMA0", "colour-anim", ".nsbma"},
    {kind::visibility, "BVA0", "visibility-anim", ".nsbva"},
    {kind::archive, "NARC", "archive", ".narc"},
};

const kindinfo* infoof(kind k)
{
    for (const kindinfo& i : kinds)
        if (i.k == k) return &i;
    return nullptr;
}

// Reads four bytes, lowest first, with no bounds check, so the caller must have checked at + 4.
// The top byte is widened before its shift because int could not hold 0xFF << 24.
std::uint32_t word(std::span<const std::uint8_t> b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

} // namespace

kind kindof(std::span<const std::uint8_t> head)
{
    if (head.size() >= 4)
        for (const kindinfo& i : kinds)
            if (std::memcmp(head.data(), i.magic, 4) == 0) return i.k;
    return kind::other;
}

bool isds(kind k)
{
    return k != kind::archive && k != kind::other;
}

const char* kindname(kind k)
{
    const kindinfo* i = infoof(k);
    return i ? i->name : "other";
}

const char* kindextension(kind k)
{
    const kindinfo* i = infoof(k);
    return i ? i->extension : "";
}

std::string firstmodelname(std::span<const std::uint8_t> file)
{
    constexpr std::size_t namelen = 16;
    // The twenty bytes cover the block offset read at 16 to 19.
    if (kindof(file) != kind::model || file.size() < 20) return "";
    // the first block, the models, starts with "MDL0", its size, then the model dictionary
    const std::uint32_t block = word(file, 16);
    // Subtracting after the comparison cannot wrap, as block + 10 might; the ten bytes reach the
    // count at block + 9.
    if (!(block <= file.size() && file.size() - block >= 10) ||
        std::memcmp(file.data() + block, "MDL0", 4) != 0)
        return "";
    const std::size_t count = file[block + 9];
    // With the block at 20 and 3 names this gives 20 + 8 + 16 + 24 = 68, the first name taking
    // bytes 68 to 83.
    const std::size_t at = block + 8 + 16 + 8 * count;
    if (count == 0 || file.size() < at || file.size() - at < namelen) return "";
    const auto* name = reinterpret_cast<const char*>(file.data() + at);
    // A name that fills all 16 bytes has no NUL and is kept whole.
    return std::string(name, std::find(name, name + namelen, '\0'));
}

} // namespace tavrik::files
