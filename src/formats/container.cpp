// The container headers and the model file's block walk, handing each block to its reader.
#include "formats/container.h"

#include <cstring>

#include "formats/readmdl0.h"
#include "formats/readtex0.h"
#include "formats/trace.h"

namespace
{

constexpr std::uint32_t bmd0magic2 = 0x0002FEFF;
constexpr std::uint32_t btx0magic2 = 0x0001FEFF;
constexpr std::uint32_t btx0block = 20; // the only block of a texture file stands here
constexpr const char* rule = "=================================";

// Takes four bytes from where the stream stands, which leaves it just after the tag; when they
// cannot be read, the comparison is skipped and the answer is false.
bool readtag(bytestream& s, const char* tag)
{
    std::vector<std::uint8_t> bytes;
    return readbytes(s, 4, bytes) && std::memcmp(bytes.data(), tag, 4) == 0;
}

// Bytes 14 and 15, signed; zero when the header is too short to hold them.
int readblockcount(bytestream& s)
{
    if (!fits(12, 4, s.bytes.size())) return 0;
    seekto(s, 12);
    // The count is the upper half of the word at 12, and the cast keeps its sign: 0x00020040 gives
    // 2, 0xFFFF0040 gives -1. The stream is left at 16, where the block table starts.
    return static_cast<std::int16_t>(read32(s) >> 16);
}

// The tests shared by both headers, in order; the first that fails decides.
headerfault checkheader(bytestream& s, const char* magic, std::uint32_t magic2)
{
    seekto(s, 0);
    if (!readtag(s, magic)) return headerfault::magic;
    // Each word is read from where the test before it left the stream, 4 and then 8, so the order
    // of these tests cannot change without seeks.
    if (!fits(4, 4, s.bytes.size()) || read32(s) != magic2) return headerfault::magic2;
    if (!fits(8, 4, s.bytes.size()) || read32(s) != s.bytes.size()) return headerfault::size;
    return headerfault::none;
}

// The messages of the tests both headers share.
bool saidheader(headerfault fault, const char* notmagic)
{
    if (fault == headerfault::magic) trace("%s", notmagic);
    if (fault == headerfault::magic2) trace("DEBUG: magic2 not found.\n");
    if (fault == headerfault::size) trace("DEBUG: file size mismatch.\n");
    // A block count of zero or a bad table also gives false here, but without a message: the
    // caller has to print its own.
    return fault == headerfault::none;
}

// The stream must stand just after the tag. Failure shows only as an empty `t.textures`, which
// each caller judges for itself.
void readtexblock(bytestream& s, std::uint32_t blockoffset, tables& t)
{
    trace("%s\nreading 'TEX0'...\n", rule);
    t.textures = readtex0(s, blockoffset, t.texnum, t.palnum);
    if (!t.textures) traceline("ERROR readtex0");
}

} // namespace

headerfault readbmd0header(bytestream& s, std::vector<std::uint32_t>& offsets)
{
    if (headerfault fault = checkheader(s, "BMD0", bmd0magic2); fault != headerfault::none)
        return fault;
    int blocks = readblockcount(s);
    if (blocks == 0) return headerfault::noblocks;
    // The sign is tested first, since a negative count would turn into a huge size in the cast.
    // Two blocks need bytes 16 to 23, so a file of at least 24 bytes.
    if (blocks < 0 || !fits(16, 4 * static_cast<std::size_t>(blocks), s.bytes.size()))
        return headerfault::table;
    offsets.resize(static_cast<std::size_t>(blocks));
    seekto(s, 16);
    for (std::uint32_t& offset : offsets)
        offset = read32(s);
    return headerfault::none;
}

bool readbmd0(bytestream& s, tables& t)
{
    trace("DEBUG: file size = %08x (%d)\n", static_cast<unsigned>(s.bytes.size()),
          static_cast<int>(s.bytes.size()));
    std::vector<std::uint32_t> offsets;
    headerfault fault = readbmd0header(s, offsets);
    if (!saidheader(fault, "DEBUG: file is not BMD0.\n")) {
        if (fault == headerfault::noblocks) trace("DEBUG: no of block zero.\n");
        return false;
    }
    for (std::uint32_t offset : offsets) {
        s.overrun = false; // each block answers for its own reads
        std::vector<std::uint8_t> tag;
        seekto(s, offset);
        if (!readbytes(s, 4, tag)) return false;
        if (std::memcmp(tag.data(), "MDL0", 4) == 0) {
            trace("%s\nreading 'MDL0'...\n", rule);
            std::optional<std::vector<modelinfo>> models = readmdl0(s, offset);
            if (!models) {
                traceline("ERROR readmdl0");
                return false;
            }
            t.models = std::move(*models);
        } else if (std::memcmp(tag.data(), "TEX0", 4) == 0) {
            // Unlike a failed model block, a failed texture block does not end the walk: the run
            // goes on with no texture table.
            readtexblock(s, offset, t);
        } else {
            trace("Unknown ID %c%c%c%c is not supported\n", tag[0], tag[1], tag[2], tag[3]);
            return false;
        }
    }
    return true;
}

btx0result readbtx0(bytestream& s, tables& t)
{
    if (!saidheader(checkheader(s, "BTX0", btx0magic2), "DEBUG: file is not BTX0.\n"))
        return btx0result::notexture;
    int blocks = readblockcount(s);
    // Relies on readblockcount having left the stream at 16. The one table entry ends at 20, just
    // where the block must start, so the tag is read next without a seek.
    bool offsetok = fits(16, 4, s.bytes.size()) && read32(s) == btx0block;
    if (blocks != 1 || !offsetok || !readtag(s, "TEX0")) {
        trace("DEBUG: no. of block != 1.\n");
        return btx0result::notexture;
    }
    readtexblock(s, btx0block, t);
    return t.textures ? btx0result::loaded : btx0result::failed;
}
