// Every sample and the example exported and read back with tinygltf: triangles, the rest pose
// in world space against the scene's and the header's box, and each textured material's image
// and sampler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ds/scene/loadscene.h"
#include "support/boxcheck.h"
#include "support/picture.h"
#include "support/readback.h"
#include "support/samples.h"

using namespace tavrik::core;
using namespace tavrik::ds;

namespace
{

// Flip counts only together with repeat: with repeat false the result is clamp even if flip is
// set.
int wrapof(bool repeat, bool flip)
{
    return !repeat ? TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE
           : flip  ? TINYGLTF_TEXTURE_WRAP_MIRRORED_REPEAT
                   : TINYGLTF_TEXTURE_WRAP_REPEAT;
}

// The export keeps the materials of all models in one list, model after model, so material k of
// this model is looked up at firstmaterial + k. A failed ASSERT here returns from this function
// only, and the caller goes on to its next model.
void expecttextures(const scene& s, const scenemodel& m, const tinygltf::Model& g,
                    std::size_t firstmaterial)
{
    for (std::size_t k = 0; k < m.materials.size(); ++k) {
        const scenematerial& mat = m.materials[k];
        const tinygltf::Material& out = g.materials.at(firstmaterial + k);
        SCOPED_TRACE(out.name);
        const int index = out.pbrMetallicRoughness.baseColorTexture.index;
        // A negative texture index marks an untextured material, and glTF says the same by leaving
        // the texture out, which tinygltf reads as index -1.
        if (mat.texture < 0) {
            EXPECT_EQ(index, -1);
            continue;
        }
        ASSERT_GE(index, 0);
        const tinygltf::Texture& t = g.textures.at(static_cast<std::size_t>(index));
        const tinygltf::Image& img = g.images.at(static_cast<std::size_t>(t.source));
        const image& want = s.textures[static_cast<std::size_t>(mat.texture)].img;
        ASSERT_EQ(img.width, want.width);
        ASSERT_EQ(img.height, want.height);
        // std::equal below takes its length from the image read back, so equal sizes and four
        // bytes a pixel must hold before the two buffers can be compared.
        ASSERT_EQ(img.component, 4);
        EXPECT_TRUE(std::equal(img.image.begin(), img.image.end(),
                               reinterpret_cast<const std::uint8_t*>(want.texels.data())));
        const tinygltf::Sampler& sm = g.samplers.at(static_cast<std::size_t>(t.sampler));
        // S and T are checked apart, since a material may repeat along one axis and clamp along
        // the other.
        EXPECT_EQ(sm.wrapS, wrapof(mat.repeats, mat.flips));
        EXPECT_EQ(sm.wrapT, wrapof(mat.repeatt, mat.flipt));
        EXPECT_EQ(sm.magFilter, TINYGLTF_TEXTURE_FILTER_NEAREST);
        EXPECT_EQ(sm.minFilter, TINYGLTF_TEXTURE_FILTER_NEAREST);
    }
}

// Each model's scene draws what the scene does: its triangles, its box; with `header`, the
// header's numbers too.
void expectreadback(const std::string& path, bool header)
{
    tavrik::core::result<scene> s = loadscenefile(path);
    ASSERT_TRUE(s) << s.error().text;
    std::optional<tinygltf::Model> g = exportandread(*s);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->scenes.size(), s->models.size());
    EXPECT_EQ(g->defaultScene, 0);
    std::size_t firstmaterial = 0;
    for (std::size_t k = 0; k < s->models.size(); ++k) {
        const scenemodel& m = s->models[k];
        SCOPED_TRACE(m.name);
        EXPECT_EQ(g->scenes[k].name, m.name);
        const drawn d = drawnof(*g, static_cast<int>(k));
        // A quad is drawn as two triangles: 10 triangles and 5 quads must read back as 20.
        EXPECT_EQ(d.triangles, m.counted.triangles + 2 * m.counted.quads);
        if (header) {
            EXPECT_EQ(d.triangles, m.header.triangles + 2 * m.header.quads);
        }
        const std::optional<extents> box = boxof(d.positions);
        // A model without a box must read back without positions to bound. This is an ASSERT
        // because m.box is dereferenced below once box has a value.
        ASSERT_EQ(box.has_value(), m.box.has_value());
        if (box)
            for (int axis = 0; axis < 3; ++axis) {
                const auto near = [&](float got, float want, float tolerance) {
                    EXPECT_NEAR(got, want, tolerance) << "axis " << axis;
                };
                // The tolerance grows with the coordinates, as float rounding does: for an axis
                // from -50 to 100 it is 1e-5 * 151, about 0.0015.
                const float tight =
                    1e-5f * (1 + std::abs(m.box->max[axis]) + std::abs(m.box->min[axis]));
                near(box->min[axis], m.box->min[axis], tight);
                near(box->max[axis], m.box->max[axis], tight);
                if (!header) continue;
                near(box->min[axis], m.headerbox.min[axis], boxtolerance(m, m.headerbox.min[axis]));
                near(box->max[axis], m.headerbox.max[axis], boxtolerance(m, m.headerbox.max[axis]));
            }
        expecttextures(*s, m, *g, firstmaterial);
        // Moves past this model's materials: if the first model has 3, the second one's start at
        // index 3. It must advance for every model, or later ones are compared with the wrong
        // materials.
        firstmaterial += m.materials.size();
    }
}

} // namespace

TEST(makegltf, samplesreadback)
{
    TAVRIK_NEED_SAMPLES();
    for (const std::string& name : samplenames()) {
        SCOPED_TRACE(name);
        expectreadback(samplesdir() + "/" + name + ".tavrik", true);
    }
}

TEST(makegltf, examplereadback)
{
    // Only the counted triangles and the computed box are compared here; the header's numbers are
    // left out for the example.
    expectreadback(TAVRIK_SOURCE "/examples/example.tavrik", false);
}
