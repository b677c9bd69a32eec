// Reading the names of model, texture and animation files with the dictionary reader, every
// offset checked against the file.
#include "files/dsnames.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/bytestream.h"
#include "core/dictionary.h"
#include "core/fileheader.h"
#include "core/readtex0.h"

namespace tavrik::files
{

using core::bytestream;
using core::dictentry;
using core::fits;
using core::read16;
using core::read32;
using core::readdictionary;
using core::seekto;

namespace
{

using bytes = std::span<const std::uint8_t>;

constexpr std::size_t dictat = 8;           // a block's dictionary follows its tag and size
constexpr std::size_t texdictat = 0x3C;     // the texture dictionary, after the TEX0 header
constexpr std::size_t paldictword = 0x34;   // where the TEX0 header holds its palette dictionary
constexpr std::size_t texentrysize = 8;     // texture dictionary entries: offset, parameters
constexpr std::size_t namedentrysize = 4;   // the other dictionaries' entries
constexpr std::size_t materialsword = 0x08; // where a model's header holds its material section

bool istag(bytes file, std::size_t at, const char* tag)
{
    return fits(at, 4, file.size()) && std::memcmp(file.data() + at, tag, 4) == 0;
}

void addonce(std::vector<std::string>& to, const std::string& name)
{
    if (std::find(to.begin(), to.end(), name) == to.end()) to.push_back(name);
}

std::vector<std::string> namesof(bytes file, std::size_t at, std::size_t entrysize)
{
    std::vector<std::string> out;
    if (std::optional<std::vector<dictentry>> d = readdictionary(file, at, entrysize))
        for (const dictentry& e : *d)
            out.push_back(e.name);
    return out;
}

std::uint32_t wordat(bytes file, std::size_t at)
{
    bytestream s{file};
    seekto(s, at);
    return read32(s);
}

// The texture block at `at` reads whole, as the scene's reader reads it.
bool blockreads(bytes file, std::size_t at)
{
    bytestream s{file};
    seekto(s, at + 4);
    int textures = 0, palettes = 0;
    return core::readtex0(s, static_cast<std::uint32_t>(at), textures, palettes, nullptr)
        .has_value();
}

// A texture block's texture and palette names.
void readtexblock(bytes file, std::size_t block, dsnames& n)
{
    if (!fits(block, texdictat, file.size())) return;
    n.textures = namesof(file, block + texdictat, texentrysize);
    n.palettes = namesof(file, block + wordat(file, block + paldictword), namedentrysize);
}

// The names of a texture or palette dictionary of a material section, and the materials each
// one goes to; every name that lists a material past `names` is left out of them.
void readnamelists(bytes file, std::size_t section, std::size_t dict,
                   std::vector<std::string>& names, std::vector<std::string>& bymaterial)
{
    std::optional<std::vector<dictentry>> d = readdictionary(file, dict, namedentrysize);
    if (!d) return;
    for (const dictentry& e : *d) {
        addonce(names, e.name);
        bytestream s{file};
        seekto(s, e.data);
        const std::size_t list = section + read16(s);
        const std::size_t count = static_cast<std::size_t>(core::readbyte(s) & 0xFF);
        if (!fits(list, count, file.size())) continue;
        for (std::size_t k = 0; k < count; ++k)
            if (file[list + k] < bymaterial.size()) bymaterial[file[list + k]] = e.name;
    }
}

// The models of a model block, the names their materials list and how they pair them.
void readmodelblock(bytes file, std::size_t block, dsnames& n)
{
    std::optional<std::vector<dictentry>> models = readdictionary(file, block + dictat, 4);
    if (!models) return;
    for (const dictentry& m : *models) {
        n.models.push_back(m.name);
        const std::size_t start = block + wordat(file, m.data);
        if (!fits(start, materialsword + 4, file.size())) continue;
        const std::size_t section = start + wordat(file, start + materialsword);
        if (!fits(section, 4, file.size())) continue;
        bytestream s{file};
        seekto(s, section);
        const std::size_t texdict = section + read16(s), paldict = section + read16(s);
        std::optional<std::vector<dictentry>> materials =
            readdictionary(file, section + 4, namedentrysize);
        std::vector<std::string> tex(materials ? materials->size() : 0), pal(tex.size());
        readnamelists(file, section, texdict, n.textures, tex);
        readnamelists(file, section, paldict, n.palettes, pal);
        for (std::size_t k = 0; k < tex.size(); ++k)
            if (!tex[k].empty()) n.pairs.emplace_back(tex[k], pal[k]);
    }
}

void readmodelfile(bytes file, dsnames& n)
{
    bytestream s{file};
    std::vector<std::uint32_t> offsets;
    if (core::readbmd0header(s, offsets) != core::headerfault::none) return;
    // the scene takes the last block of each kind that its block walk finds
    std::optional<std::size_t> models;
    for (std::uint32_t at : offsets)
        if (istag(file, at, "TEX0"))
            n.texblock = blockreads(file, at);
        else if (istag(file, at, "MDL0"))
            models = at;
    if (models) readmodelblock(file, *models, n);
}

// The first bytes of a file and how long it is: a read past them that the file has says how
// many more are needed.
struct window {
    bytes head;
    std::uint64_t whole = 0;
    std::uint64_t want = 0; // the first bytes a read needed, past `head`; 0: none did
    bool has(std::uint64_t at, std::uint64_t len)
    {
        if (fits(at, len, head.size())) return true;
        if (fits(at, len, whole)) want = std::max(want, at + len);
        return false;
    }
};

void readanimfile(window& w, dsnames& n)
{
    constexpr std::size_t headersize = 16;
    if (!w.has(12, 4)) return;
    const std::size_t blocks = wordat(w.head, 12) >> 16;
    if (!w.has(headersize, 4 * blocks)) return;
    for (std::size_t k = 0; k < blocks; ++k) {
        const std::size_t block = wordat(w.head, headersize + 4 * k);
        if (!w.has(block, dictat) || !w.has(block + dictat, 2)) continue;
        if (!w.has(block + dictat, *core::dictionarysize(w.head, block + dictat, namedentrysize)))
            continue;
        for (const std::string& a : namesof(w.head, block + dictat, namedentrysize))
            addonce(n.anims, a);
    }
}

// Whether the header of a model or texture file of which `w` holds the first 12 bytes or more,
// not all, is refused as its readers would refuse the whole file's: its magic words, or a size
// word that is not the file's length (which the first bytes alone never pass).
bool refused(const window& w, kind what)
{
    bytestream s{w.head};
    std::vector<std::uint32_t> offsets;
    const core::headerfault fault =
        what == kind::model ? core::readbmd0header(s, offsets) : core::readbtx0header(s);
    return fault == core::headerfault::magic || fault == core::headerfault::magic2 ||
           wordat(w.head, 8) != w.whole;
}

} // namespace

dsnames readdsnames(std::span<const std::uint8_t> head, std::uint64_t whole, std::uint64_t& more)
{
    more = 0;
    if (head.size() >= whole) return readdsnames(head.first(std::size_t(whole)));
    dsnames n;
    n.what = kindof(head);
    window w{head, whole};
    if (head.size() < 4) {
        w.has(0, 4);
    } else if (n.what == kind::model || n.what == kind::textures) {
        if (w.has(0, 12) && !refused(w, n.what)) w.want = whole;
    } else if (isanim(n.what)) {
        readanimfile(w, n);
    }
    more = w.want;
    return n;
}

dsnames readdsnames(std::span<const std::uint8_t> file)
{
    dsnames n;
    n.what = kindof(file);
    if (n.what == kind::model) {
        readmodelfile(file, n);
    } else if (n.what == kind::textures) {
        bytestream s{file};
        n.texblock =
            core::readbtx0header(s) == core::headerfault::none && blockreads(file, core::btx0block);
        if (n.texblock) readtexblock(file, core::btx0block, n);
    } else if (isanim(n.what)) {
        window w{file, file.size()};
        readanimfile(w, n);
    }
    return n;
}

std::size_t sharednames(const dsnames& model, const dsnames& textures)
{
    auto count = [](const std::vector<std::string>& wanted, const std::vector<std::string>& held) {
        return static_cast<std::size_t>(std::count_if(wanted.begin(), wanted.end(), [&](auto& w) {
            return std::find(held.begin(), held.end(), w) != held.end();
        }));
    };
    if (textures.what != kind::textures || !textures.texblock) return 0;
    return count(model.textures, textures.textures) + count(model.palettes, textures.palettes);
}

bool animates(const dsnames& anims, const dsnames& model)
{
    for (const std::string& a : anims.anims)
        if (std::find(model.models.begin(), model.models.end(), a) != model.models.end())
            return true;
    return false;
}

} // namespace tavrik::files
