// Blender's re-export of tavrik exports (imported into Blender and exported again with its
// defaults) imported back: sample models whose looks glTF says draw as they did. Skips where
// Blender or the samples are absent.
#include <gtest/gtest.h>

#include "core/filebytes.h"
#include "ds/export/gltf.h"
#include "ds/import/importgltf.h"
#include "ds/scene/loadscene.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/dsdrawtest.h"
#include "support/samples.h"
#include "support/validator.h"

using namespace tavrik;
using namespace tavrik::ds;

// Models of unlit and lit materials (whose ambient is their diffuse, as the import takes it
// where glTF does not say), quads and strips, wraps and translucency, in the samples' files and
// archives. What Blender itself changes (a skin's scaled bones, a billboard, the vertex colours
// of a mesh of several primitives) or glTF cannot say without the extras, which Blender drops
// (a lit material's own ambient and specular), would not draw the same and is left out here.
TEST(blender, reexportsimportback)
{
    TAVRIK_NEED_SAMPLES();
    const std::string blender = findprogram("blender");
    if (blender.empty()) GTEST_SKIP() << "blender is not on PATH";
    const char* models[] = {"lamp.tavrik",  "lobby.narc/130",  "lobby.narc/138",
                            "show.narc/12", "effects.narc/24", "effects.narc/84"};
    scratchdir dir;
    std::vector<std::string> args{"-b", "--factory-startup", "--python",
                                  TAVRIK_SOURCE "/tests/ds/import/blenderreexport.py", "--"};
    std::vector<scene> originals;
    for (std::size_t i = 0; i < std::size(models); ++i) {
        core::result<scene> s = loadscenebytes(samplebytes(models[i]), std::nullopt);
        ASSERT_TRUE(s) << s.error().text;
        std::vector<std::string> warnings;
        const pngset pngs = encodetextures(*s, gltfoptions{}, warnings);
        core::result<gltfdocument> d = makegltf(*s, pngs, gltfoptions{}, gltfform::binary, "x");
        ASSERT_TRUE(d) << d.error().text;
        const std::string name = "m" + std::to_string(i);
        args.push_back(dir.write(name + ".glb", glbbytes(*d)));
        args.push_back(dir.path(name + ".b.glb"));
        originals.push_back(std::move(*s));
    }
    // Blender takes its Python from the python3 on PATH: Debian's own
    childrun r =
        runchild(blender, args, dir.path(""), {"PATH=/usr/bin:/bin"}, childinput::devnull, 900);
    ASSERT_EQ(r.status, 0) << r.err;
    std::size_t worst = 0;
    for (std::size_t i = 0; i < std::size(models); ++i) {
        SCOPED_TRACE(models[i]);
        core::result<std::vector<std::uint8_t>> glb =
            core::readfile(dir.path("m" + std::to_string(i) + ".b.glb"));
        ASSERT_TRUE(glb) << glb.error().text;
        core::result<importedfile> f = importgltf(*glb, true, "", importoptions{});
        ASSERT_TRUE(f) << f.error().text;
        core::result<scene> back = loadscenebytes(f->model, std::nullopt);
        ASSERT_TRUE(back) << back.error().text;
        EXPECT_EQ(back->models[0].counted.triangles + 2 * back->models[0].counted.quads,
                  originals[i].models[0].counted.triangles +
                      2 * originals[i].models[0].counted.quads);
        const picture a = drawscene(originals[i]).pic, b = drawscene(*back).pic;
        EXPECT_GT(drawn(a), 0u);
        std::size_t differ = 0;
        for (std::size_t k = 0; k < a.pixels.size() && k < b.pixels.size(); ++k)
            differ += !near(a.pixels[k], b.pixels[k], 3);
        EXPECT_LE(differ, 4u);
        worst = std::max(worst, differ);
    }
    RecordProperty("worstpixels", int(worst));
}
