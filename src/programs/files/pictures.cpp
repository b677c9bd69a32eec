// tavrik-files --images: every texture of a texture block as an RGBA PNG, with the palette a
// material pairs it with, else the one of its name, else the first that holds its colours.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "core/bytestream.h"
#include "core/decode.h"
#include "core/fileheader.h"
#include "core/printable.h"
#include "core/readtex0.h"
#include "core/writepng.h"
#include "programs/files/listing.h"
#include "programs/shared/outnames.h"

namespace tavrik::programs
{

using namespace files;
using core::matinfo;
using core::printable;
namespace fs = std::filesystem;

namespace
{

// The two formats with rules of their own here: a 4x4 texture finds its colours through the words
// in `spdata`, and a direct one takes no palette.
constexpr int format4x4 = 5, formatdirect = 7;

const char* formatword(int format)
{
    static constexpr const char* words[] = {"none",       "a3i5", "4-colour", "16-colour",
                                            "256-colour", "4x4",  "a5i3",     "direct"};
    // A number outside the table reads as "none" instead of indexing past its eight words.
    return format >= 0 && format <= 7 ? words[format] : "none";
}

// The texture block of a texture file, or the last one of a model file; none when it does not
// read whole.
std::optional<core::texturetable> readblock(const buffer& bytes, kind what)
{
    core::bytestream s{bytes};
    std::optional<std::uint32_t> at;
    if (what == kind::textures) {
        if (core::readbtx0header(s) == core::headerfault::none) at = core::btx0block;
    } else if (std::vector<std::uint32_t> offsets;
               core::readbmd0header(s, offsets) == core::headerfault::none) {
        // The bounds test comes before the compare, so an offset near the end of the file never
        // reads past it. `at` is overwritten at each match, which is why the last block wins.
        for (std::uint32_t o : offsets)
            if (core::fits(o, 4, bytes.size()) &&
                std::equal(bytes.begin() + o, bytes.begin() + o + 4, "TEX0"))
                at = o;
    }
    if (!at) return std::nullopt;
    core::texturetable t;
    // Cleared so that an overrun met while reading the header does not carry over into the block's
    // own reading.
    s.overrun = false;
    // Skips the block's four-byte tag.
    core::seekto(s, *at + 4);
    std::optional<std::vector<matinfo>> entries = core::readtex0(s, *at, t.texnum, t.palnum, {});
    if (!entries) return std::nullopt;
    t.entries = std::move(*entries);
    return t;
}

// The colours a texture's texels index: its largest palette index plus one.
std::size_t coloursneeded(const matinfo& t)
{
    std::size_t most = 0;
    if (t.format == format4x4) {
        // Two bytes make one little-endian word; an odd byte at the end is left alone.
        for (std::size_t k = 0; k + 1 < t.spdata.size(); k += 2) {
            const unsigned word = t.spdata[k] | t.spdata[k + 1] << 8;
            const unsigned mode = word >> 14;
            // The low 14 bits count pairs of colours and the top two choose how many follow: bytes
            // 05 80 give 0x8005, mode 2, so 2 * 5 + 4 = 14 colours. The texels are not looked at,
            // so this is what the words can reach, not what is drawn.
            most = std::max<std::size_t>(most, 2 * (word & 0x3FFF) + (mode == 0   ? 3
                                                                      : mode == 2 ? 4
                                                                                  : 2));
        }
        return most;
    }
    const int bits = t.format == 2 ? 2 : t.format == 3 ? 4 : 8;
    // Formats 1 and 6 keep alpha in the high bits of the byte, which must not count as index: 0xE4
    // in format 1 is index 4, so 5 colours.
    const unsigned mask = t.format == 1 ? 31 : t.format == 6 ? 7 : (1u << bits) - 1;
    for (std::uint8_t b : t.texdata)
        for (int shift = 0; shift < 8; shift += bits)
            most = std::max<std::size_t>(most, ((b >> shift) & mask) + 1);
    // Stays 0 without texel data, and then the first palette fits.
    return most;
}

// The index of the first palette called `name`, or -1. Textures and palettes share `entries`, each
// counted from 0, so entry i may hold a texture and a palette that have nothing to do with each
// other.
int findpalette(const core::texturetable& t, const std::string& name)
{
    for (int i = 0; i < t.palnum; ++i)
        if (t.entries[static_cast<std::size_t>(i)].palname == name) return i;
    return -1;
}

// As it stands, the answer for a direct texture: no palette needed, which differs from no choice
// at all.
struct choice {
    int palette = -1;
    const char* how = "-";
};

// The palette for texture `tex`: a material's pairing, its name, or the first that holds its
// colours; none for a direct texture, or when no palette holds them.
std::optional<choice> choosepalette(const core::texturetable& t, const matinfo& tex,
                                    const std::vector<std::pair<std::string, std::string>>& pairs)
{
    if (tex.format == formatdirect) return choice{};
    // The order of `pairs` decides. A pairing whose palette is not in this block is passed over,
    // and a later one may still match.
    for (const auto& [texname, palname] : pairs)
        if (texname == tex.texname && !palname.empty())
            if (int p = findpalette(t, palname); p >= 0) return choice{p, "material"};
    // A palette found by pairing or by name is taken whatever its size; only the last resort below
    // compares sizes.
    for (const std::string& name : {tex.texname, tex.texname + "_pl"})
        if (int p = findpalette(t, name); p >= 0) return choice{p, "name"};
    const std::size_t needed = coloursneeded(tex);
    // First in block order, not the closest in size: for 14 colours, palettes of 8, 256 and 16
    // give the one of 256.
    for (int p = 0; p < t.palnum; ++p)
        if (t.entries[static_cast<std::size_t>(p)].paldata.size() >= needed)
            return choice{p, "fit"};
    return std::nullopt;
}

} // namespace

void listing::pictures(const resolved& r, const buffer& bytes, const std::string& out)
{
    std::optional<core::texturetable> t = readblock(bytes, r.file.what);
    if (!t) {
        // A model without a readable texture block is passed over silently; only a texture file is
        // reported.
        if (r.file.what == kind::textures) fail(r.path, "its texture block cannot be read");
        return;
    }
    // the pairings of the file's own materials first, then those of the models beside it
    std::vector<std::pair<std::string, std::string>> pairs;
    if (r.file.what == kind::model) pairs = readdsnames(bytes).pairs;
    // `near` and `models` belong to the listing, so they last from one file to the next. The file
    // itself is skipped because its pairings are already in front.
    for (const neighbour& n : *neighboursof(r, near)) {
        if (n.names.what != kind::model || n.path == r.path) continue;
        const dsnames& names = modelnames(n.file, models);
        pairs.insert(pairs.end(), names.pairs.begin(), names.pairs.end());
    }
    for (int i = 0; i < t->texnum; ++i) {
        const matinfo& tex = t->entries[static_cast<std::size_t>(i)];
        if (tex.format == 0) continue;
        std::optional<choice> c = choosepalette(*t, tex, pairs);
        if (!c) {
            // Printed without touching `failures`, so a texture left out here does not change the
            // exit status.
            std::fprintf(stderr,
                         "tavrik-files: %s: texture '%s' (%s) indexes %zu colours and no palette "
                         "of its block holds them: no picture\n",
                         printable(r.path).c_str(), printable(tex.texname).c_str(),
                         formatword(tex.format), coloursneeded(tex));
            continue;
        }
        const matinfo* pal =
            c->palette >= 0 ? &t->entries[static_cast<std::size_t>(c->palette)] : nullptr;
        core::image img = core::decodetexels(
            {tex.format, tex.color0 != 0, tex.width, tex.height, tex.texdata, tex.spdata,
             pal ? std::span<const core::rgba>(pal->paldata) : std::span<const core::rgba>(),
             core::widening::replicate});
        // The path that `claim` returns is the one to use from here on, as it may differ from the
        // one asked for.
        const std::string below = drawn.claim(out + "/" + safename(tex.texname), ".png").path;
        const std::string target = images + "/" + below;
        std::string error;
        if (!core::writepng(batchpath(images, below), img, error, &inputs)) {
            writefailed(r.path, "cannot write " + target + ": " + error, images);
            // `writefailed` sets `stopped` when the folder itself is the cause; otherwise the next
            // texture is still tried.
            if (stopped) return;
            continue;
        }
        if (json)
            pictured.push_back({{"png", target},
                                {"width", tex.width},
                                {"height", tex.height},
                                {"format", formatword(tex.format)},
                                {"palette", pal ? nlohmann::ordered_json(pal->palname) : nullptr},
                                {"how", pal ? nlohmann::ordered_json(c->how) : nullptr}});
        else
            std::printf("%s %dx%d %s %s %s\n", printable(target).c_str(), tex.width, tex.height,
                        formatword(tex.format), pal ? printable(pal->palname).c_str() : "-",
                        c->how);
    }
}

} // namespace tavrik::programs
