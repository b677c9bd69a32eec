// The block walk of the DS view: the same container tests, texture reader and companion file as
// tavrik's load step, with the model block read by the scene's own reader and no dump.
#include "ds/scene/loadscene.h"

#include <cstring>

#include "core/companion.h"
#include "core/filebytes.h"
#include "core/fileheader.h"
#include "core/numbers.h"
#include "core/readtex0.h"
#include "ds/scene/build.h"

namespace tavrik::ds
{

using core::bytespan;
using core::bytestream;
using core::companionlookup;
using core::fits;
using core::givencompanion;
using core::headerfault;
using core::hex;
using core::readbmd0header;
using core::readfile;
using core::seekto;
using core::texturetable;

namespace
{

// The text for a header fault. The last two kinds give an empty text; loadscene asks only after it
// has ruled out `none`.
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
    case headerfault::notone:
    case headerfault::none:
        break;
    }
    return "";
}

// Gives a table only when the whole block reads, so that callers never bind materials to a partly
// filled one.
std::optional<core::texturetable> readtexblock(core::bytestream& s, std::uint32_t at)
{
    core::texturetable t;
    std::optional<std::vector<core::matinfo>> entries =
        core::readtex0(s, at, t.texnum, t.palnum, nullptr);
    if (!entries) return std::nullopt;
    t.entries = std::move(*entries);
    return t;
}

} // namespace

// Walks the blocks first and builds last, since the blocks may come in any order and the build
// needs both the model block and the final choice of textures. Block faults become warnings; a bad
// header, a missing model block or a block without one readable model is an error.
core::result<scene> loadscene(bytespan model, const companionlookup& companion)
{
    bytestream s{model};
    std::vector<std::uint32_t> offsets;
    if (headerfault fault = readbmd0header(s, offsets); fault != headerfault::none)
        return core::failure(faultmessage(fault), 0);
    std::optional<std::size_t> modelblock;
    std::optional<texturetable> table;
    std::vector<scenewarning> warnings;
    std::optional<std::size_t> unread; // the warning of the last texture block that does not read
    for (std::uint32_t offset : offsets) {
        // The four bytes of the tag must lie in the file before they are compared below; a block
        // that fails this is passed over and the walk goes on.
        if (!fits(offset, 4, model.size())) {
            warnings.push_back({"a block at " + hex(offset) + " lies past the end of the file"});
            continue;
        }
        const char* tag = reinterpret_cast<const char*>(model.data() + offset);
        // Cleared for each block, so that a read past the end in one is not held against the next.
        s.overrun = false;
        seekto(s, offset + 4);
        if (std::memcmp(tag, "MDL0", 4) == 0) {
            // When several model blocks are listed, the last one is built.
            modelblock = offset;
        } else if (std::memcmp(tag, "TEX0", 4) == 0) {
            table = readtexblock(s, offset);
            if (!table) {
                // The index that the warning is about to get. An index stays valid when the vector
                // grows, where a pointer would not.
                unread = warnings.size();
                warnings.push_back({"its texture block is damaged"});
            }
        } else {
            warnings.push_back(
                {"a block of unknown kind '" + std::string(tag, 4) + "' is skipped"});
        }
    }
    if (!modelblock) return core::failure("it holds no model block");
    if (!table) {
        // The companion is asked for only when the file itself gave no table, which spares the
        // lookup otherwise.
        if (std::optional<std::vector<std::uint8_t>> bytes = companion()) {
            core::bytestream c{*bytes};
            if (core::readbtx0header(c) == core::headerfault::none)
                table = readtexblock(c, core::btx0block);
            if (!table) {
                unread = warnings.size();
                warnings.push_back({"its companion texture file cannot be read"});
            }
        }
    }
    // it says that the models go on without textures when no other block gave them
    if (!table && unread) warnings[*unread].notextures = true;
    // The table is moved away here, so the test for missing textures above has to come first.
    core::result<scene> sc = buildscene(model, *modelblock, std::move(table));
    if (!sc) return sc;
    // With no model left, the first failure stands for the whole file; when at least one was read,
    // the failures stay in the scene beside it.
    if (sc->models.empty())
        return sc->failures.empty() ? core::failure("its model block holds no model")
                                    : sc->failures[0];
    // Warnings of the walk go in front of those the scene may already hold.
    sc->warnings.insert(sc->warnings.begin(), warnings.begin(), warnings.end());
    return sc;
}

core::result<scene> loadscenefile(const std::string& path)
{
    core::result<std::vector<std::uint8_t>> bytes = readfile(path);
    if (!bytes) return core::failure("cannot be read: " + bytes.error().text);
    // The lambda holds `path` by reference, which is enough because loadscene calls it before it
    // returns.
    return loadscene(*bytes, [&] { return core::findcompanion(path, nullptr); });
}

core::result<scene> loadscenebytes(bytespan model, std::optional<bytespan> companion)
{
    return loadscene(model, givencompanion(companion));
}

} // namespace tavrik::ds
