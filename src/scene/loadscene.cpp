// The block walk of the DS view: the same container tests, texture reader and companion file as
// tavrik's load step, with the model block read by the scene's own reader and no dump.
#include "scene/loadscene.h"

#include <cstring>

#include "formats/container.h"
#include "formats/readtex0.h"
#include "formats/trace.h"
#include "load/companion.h"
#include "load/filebytes.h"
#include "scene/build.h"
#include "scene/values.h"

namespace
{

// Silences the readers' dump while it lives.
struct quiet {
    // Initialised before the constructor's body runs, so it holds the old stream and not the null
    // set there.
    std::FILE* saved = traceout;
    quiet()
    {
        traceout = nullptr;
    }
    ~quiet()
    {
        traceout = saved;
    }
};

const char* faultmessage(headerfault fault)
{
    switch (fault) {
    case headerfault::magic:
        return "not a model file (it does not start with BMD0)";
    case headerfault::magic2:
        return "not a model file of a known version (no FF FE 02 00 after BMD0)";
    case headerfault::size:
        return "its size word is not its length: the file is cut short or padded";
    case headerfault::noblocks:
        return "its header lists no blocks";
    case headerfault::table:
        return "its block table runs past the end of the file";
    // Falls to the return below; loadscene asks for a message only when there is a fault.
    case headerfault::none:
        break;
    }
    return "";
}

std::optional<texturetable> readtexblock(bytestream& s, std::uint32_t at)
{
    texturetable t;
    // The reader fills both counts through its reference arguments; on failure they are dropped
    // with `t`, so no half-read table gets out.
    std::optional<std::vector<matinfo>> entries = readtex0(s, at, t.texnum, t.palnum);
    if (!entries) return std::nullopt;
    t.entries = std::move(*entries);
    return t;
}

} // namespace

std::optional<scene> loadscene(bytespan model, const companionlookup& companion, std::string& error)
{
    // Restores the dump on every way out of the function, the early returns included.
    quiet q;
    bytestream s{model};
    std::vector<std::uint32_t> offsets;
    if (headerfault fault = readbmd0header(s, offsets); fault != headerfault::none) {
        error = faultmessage(fault);
        return std::nullopt;
    }
    std::optional<std::size_t> modelblock;
    std::optional<texturetable> table;
    std::vector<std::string> warnings;
    // Only notes where the model block is and reads the textures, so the two may come in either
    // order. If a kind occurs twice, the later block counts.
    for (std::uint32_t offset : offsets) {
        // The tag's four bytes are read straight from memory below, so they must lie inside the
        // file: in a file of 100 bytes, offset 96 passes and 97 is skipped with a warning.
        if (!fits(offset, 4, model.size())) {
            warnings.push_back("a block at " + hex(offset) + " lies past the end of the file");
            continue;
        }
        const char* tag = reinterpret_cast<const char*>(model.data() + offset);
        // An overrun in one block must not count against the next, which shares this stream.
        s.overrun = false;
        seekto(s, offset + 4);
        if (std::memcmp(tag, "MDL0", 4) == 0) {
            modelblock = offset;
        } else if (std::memcmp(tag, "TEX0", 4) == 0) {
            table = readtexblock(s, offset);
            if (!table) warnings.push_back("its texture block is damaged: drawn without textures");
        } else {
            // The tag has no terminating zero, hence the explicit length of 4.
            warnings.push_back("a block of unknown kind '" + std::string(tag, 4) + "' is skipped");
        }
    }
    if (!modelblock) {
        error = "it holds no model block";
        return std::nullopt;
    }
    // Also reached when the file has a texture block that could not be read. No companion at all
    // is not worth a warning; an unreadable one is.
    if (!table) {
        if (std::optional<std::vector<std::uint8_t>> bytes = companion()) {
            bytestream c{*bytes};
            tables t;
            if (readbtx0(c, t) == btx0result::loaded)
                table = texturetable{std::move(*t.textures), t.texnum, t.palnum};
            else
                warnings.push_back("its companion texture file cannot be read: drawn without "
                                   "textures");
        }
    }
    std::optional<scene> sc = buildscene(model, *modelblock, std::move(table), error);
    if (!sc) return std::nullopt;
    // Failed models need not fail the scene while another one was built. With none left, the first
    // failure becomes the error, so a returned scene holds at least one model.
    if (sc->models.empty()) {
        error = sc->failures.empty() ? "its model block holds no model" : sc->failures[0];
        return std::nullopt;
    }
    // Put in front, so the messages keep the order of the work: blocks first, then the build.
    sc->warnings.insert(sc->warnings.begin(), warnings.begin(), warnings.end());
    return sc;
}

std::optional<scene> loadscenefile(const std::string& path, std::string& error)
{
    std::string why;
    std::optional<std::vector<std::uint8_t>> bytes = readfile(path, &why);
    if (!bytes) {
        error = "cannot be read: " + why;
        return std::nullopt;
    }
    // The lookup is wrapped in a lambda so that it runs only if loadscene finds no usable texture
    // block.
    return loadscene(
        *bytes, [&] { return findcompanion(path); }, error);
}

std::optional<scene> loadscenebytes(bytespan model, std::optional<bytespan> companion,
                                    std::string& error)
{
    return loadscene(model, givencompanion(companion), error);
}
