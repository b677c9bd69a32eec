// Kinds by magic and the first model's name.
#include "files/kinds.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/animkinds.h"
#include "files/container.h"

namespace tavrik::files
{

namespace
{

// The animation kinds stand in files' order of kind from kind::joint on.
constexpr kind filekind(core::animkind a)
{
    return kind(int(kind::joint) + int(a));
}
// Pins the far end of the run: a kind added to one enum before visibility but not to the other
// shifts the cast and stops the build.
static_assert(filekind(core::animkind::visibility) == kind::visibility);

constexpr std::array<kindinfo, 4 + core::animkinds.size()> maketable()
{
    // The 4 counts the rows that are not animations. As the table is built in a constant
    // expression, a row too many fails to compile.
    std::array<kindinfo, 4 + core::animkinds.size()> t{};
    std::size_t n = 0;
    t[n++] = {kind::model, "BMD0", "model", ".tavrik"};
    t[n++] = {kind::textures, "BTX0", "textures", ".nsbtx"};
    for (const core::animkindinfo& a : core::animkinds)
        t[n++] = {filekind(a.kind), a.magic, a.listing, a.extension};
    t[n++] = {kind::archive, "NARC", "archive", ".narc", nullptr, readarchive, "an archive"};
    t[n++] = {kind::rom, "", "rom", ".nds", isrom, readrom, "a ROM image"};
    return t;
}
constexpr auto table = maketable();

std::uint32_t word(std::span<const std::uint8_t> b, std::size_t at)
{
    // Lowest byte first; the caller makes sure that four bytes stand at `at`. The top byte is
    // widened before its shift so that 0x80 and up stay clear of int's sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
}

} // namespace

const kindinfo* infoof(kind k)
{
    for (const kindinfo& i : table)
        if (i.k == k) return &i;
    return nullptr;
}

std::span<const kindinfo> kinds()
{
    return table;
}

kind kindof(std::span<const std::uint8_t> head)
{
    // A row with an empty magic is passed over, as its literal has no four bytes to compare.
    if (head.size() >= 4)
        for (const kindinfo& i : table)
            if (i.magic[0] && std::memcmp(head.data(), i.magic, 4) == 0) return i.k;
    return kind::other;
}

bool isds(kind k)
{
    return k != kind::archive && k != kind::rom && k != kind::other;
}

bool isanim(kind k)
{
    return k >= kind::joint && k <= kind::visibility;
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
    if (kindof(file) != kind::model || file.size() < 20) return "";
    // the first block, the models, starts with "MDL0", its size, then the model dictionary
    const std::uint32_t block = word(file, 16);
    // The size is compared first so that the subtraction cannot wrap; ten bytes reach the count at
    // block + 9.
    if (!(block <= file.size() && file.size() - block >= 10) ||
        std::memcmp(file.data() + block, "MDL0", 4) != 0)
        return "";
    const std::size_t count = file[block + 9];
    // With the block at 20 and two models, the names start at 20 + 8 + 16 + 16 = 60, and the file
    // needs 76 bytes.
    const std::size_t at = block + 8 + 16 + 8 * count;
    if (count == 0 || file.size() < at || file.size() - at < namelen) return "";
    const auto* name = reinterpret_cast<const char*>(file.data() + at);
    // A name that fills all 16 bytes has no NUL, and the search then stops at the field's end.
    return std::string(name, std::find(name, name + namelen, '\0'));
}

} // namespace tavrik::files
