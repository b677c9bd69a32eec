// Fuzz target: a .glb file (or, when it starts otherwise, a .gltf's JSON text) to a DS model
// file and its joint animation file. When the import gives one, the model file must build into
// a scene whose indices lie inside their arrays and whose numbers are finite, with the header's
// counts those of its draws, and the animation file must read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ds/anim/readanim.h"
#include "ds/import/importgltf.h"
#include "ds/scene/loadscene.h"
#include "support/scenecheck.h"

using namespace tavrik;
using namespace tavrik::ds;

namespace
{

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "broken import: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    importoptions o;
    o.q = quality::fast;
    o.resize = true;
    o.name = "fuzz";
    // no folder: a .gltf's files are not read from the disk
    core::result<importedfile> f =
        importgltf(std::span(data, size), binary, "/nonexistent-folder", o);
    if (!f) return 0;
    core::result<scene> s = loadscenebytes(f->model, std::nullopt);
    if (!s) fail("the model file does not build: " + s.error().text);
    for (const scenemodel& m : s->models) {
        if (const std::string why = checkscenemodel(*s, m); !why.empty()) fail(why);
        if (m.damaged) fail("model '" + m.name + "': " + m.damaged->what);
        const counts all{
            m.counted.vertices + m.hidden.vertices, m.counted.polygons + m.hidden.polygons,
            m.counted.triangles + m.hidden.triangles, m.counted.quads + m.hidden.quads};
        if (!(all == m.header))
            fail("model '" + m.name + "': the header's counts are not its draws'");
    }
    if (f->anim) {
        core::result<animfile> a = readanimfile(*f->anim);
        if (!a || !a->skipped.empty()) fail("the animation file does not read back");
    }
    return 0;
}
