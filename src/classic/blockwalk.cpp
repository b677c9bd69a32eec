// The model file's block walk, handing each block to its reader, and the companion file's header.
#include "classic/blockwalk.h"

#include <cstring>

#include "classic/readmdl0.h"
#include "core/fileheader.h"
#include "core/printable.h"
#include "core/readtex0.h"

namespace tavrik::classic
{

using core::headerfault;

namespace
{

constexpr const char* rule = "=================================";

// The line of a failed header test, without its line end.
std::string headerline(headerfault fault, const char* kind)
{
    switch (fault) {
    case headerfault::magic:
        return std::string("DEBUG: file is not ") + kind + ".";
    case headerfault::magic2:
        return "DEBUG: magic2 not found.";
    case headerfault::size:
        return "DEBUG: file size mismatch.";
    case headerfault::noblocks:
        return "DEBUG: no of block zero.";
    case headerfault::notone:
        return "DEBUG: no. of block != 1.";
    // Neither is expected to need a line: readbmd0 answers a table fault itself before calling
    // here, and both callers test for none first.
    case headerfault::table:
    case headerfault::none:
        break;
    }
    return "";
}

// Shared by a TEX0 block inside the model file and the companion file. The assignment replaces
// whatever table stood there, so after a second TEX0 block only the last one's result counts, and
// a failed read leaves t.textures empty, which is how both callers recognise failure.
void readtexblock(core::bytestream& s, std::uint32_t blockoffset, tables& t, const dumpto& d)
{
    core::trace(d.out, "%s\nreading 'TEX0'...\n", rule);
    t.textures = core::readtex0(s, blockoffset, t.texnum, t.palnum, d.out);
}

} // namespace

// Blocks are read in the order of the offset table, and the first fault stops the walk with the
// results of earlier blocks still in `t`. A second MDL0 block replaces the models of the first.
std::optional<loadfault> readbmd0(core::bytestream& s, tables& t, const dumpto& d)
{
    core::trace(d.out, "DEBUG: file size = %08x (%d)\n", static_cast<unsigned>(s.bytes.size()),
                static_cast<int>(s.bytes.size()));
    std::vector<std::uint32_t> offsets;
    if (headerfault fault = core::readbmd0header(s, offsets); fault != headerfault::none) {
        // A broken offset table is reported as a block fault with no line, unlike the other header
        // faults, which carry the text from headerline.
        if (fault == headerfault::table) return loadfault{stage::blocks, ""};
        return loadfault{stage::header, headerline(fault, "BMD0")};
    }
    for (std::uint32_t offset : offsets) {
        s.overrun = false; // each block answers for its own reads
        std::vector<std::uint8_t> tag;
        // The offset comes from the file and seekto accepts any value; readbytes is what refuses a
        // tag that does not lie wholly inside the file.
        core::seekto(s, offset);
        if (!core::readbytes(s, 4, tag)) return loadfault{stage::blocks, ""};
        if (std::memcmp(tag.data(), "MDL0", 4) == 0) {
            core::trace(d.out, "%s\nreading 'MDL0'...\n", rule);
            std::optional<std::vector<modelinfo>> models = readmdl0(s, offset, d);
            if (!models) return loadfault{stage::readmdl0, "ERROR readmdl0"};
            t.models = std::move(*models);
        } else if (std::memcmp(tag.data(), "TEX0", 4) == 0) {
            readtexblock(s, offset, t, d);
            // The walk goes on here, unlike after a failed MDL0 block: t.textures is now empty, so
            // loadmodel turns to the companion file just as if the model had no texture block.
            if (!t.textures) core::traceline(d.out, "ERROR readtex0");
        } else {
            // The tag is four arbitrary file bytes, so it goes through core::printable before it
            // enters the line.
            const std::string id(tag.begin(), tag.end());
            return loadfault{stage::unknown,
                             "Unknown ID " + core::printable(id) + " is not supported"};
        }
    }
    return std::nullopt;
}

btx0result readbtx0(core::bytestream& s, tables& t, const dumpto& d)
{
    if (headerfault fault = core::readbtx0header(s); fault != headerfault::none) {
        core::traceline(d.out, headerline(fault, "BTX0").c_str());
        return btx0result::notexture;
    }
    // The block is taken at a fixed place, with no offset table to walk. A header fault has
    // already returned above, so an empty table here means that the block itself failed.
    readtexblock(s, core::btx0block, t, d);
    return t.textures ? btx0result::loaded : btx0result::failed;
}

} // namespace tavrik::classic
