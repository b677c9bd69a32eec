// The grid and the joints over the DS view, headless: the grid's step follows what is framed,
// the joints join each node to its parent over the model, and the picture is read back whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "ds/scene/loadscene.h"
#include "gl/ds/guides.h"
#include "gl/ds/readback.h"
#include "support/dsdrawtest.h"
#include "support/glfeedback.h"

using namespace tavrik::core;
using namespace tavrik::gl;

TEST(gridstep, fivetofiftystepsacrosswhatisframed)
{
    struct stepcase {
        const char* name;
        glm::vec3 centre;
        float radius, step;
    };
    const stepcase cases[] = {{"a unit sphere", {0, 0, 0}, 1, 0.1f},
                              {"off the origin", {7, 0, -3}, 1, 1},
                              {"huge", {0, 0, 0}, 4000, 1000},
                              {"tiny", {0, 0, 0}, 0.003f, 0.001f},
                              {"endless", {0, 0, 0}, INFINITY, 0}};
    for (const stepcase& c : cases) {
        SCOPED_TRACE(c.name);
        dscamera cam;
        cam.centre = c.centre;
        cam.radius = c.radius;
        EXPECT_FLOAT_EQ(gridstep(cam), c.step);
    }
}

// Over the example house: the line from node 0 'house' to node 2 'door' in the joints' colour,
// over the model; the grid in its colours.
TEST(drawguides, jointsfromparenttochildandthegrid)
{
    if (!usecontext()) return;
    std::string error;
    tavrik::core::result<tavrik::ds::scene> s =
        tavrik::ds::loadscenefile(TAVRIK_SOURCE "/examples/example.tavrik");
    ASSERT_TRUE(s) << s.error().text;
    std::unique_ptr<dscontext> gl = makedscontext(error);
    ASSERT_TRUE(gl) << error;
    dsview v;
    startview(v, std::move(*s), 0);
    const auto draw = [&](const guides& g) {
        drawview(*gl, v, glsize, glsize);
        drawguides(v, g, glsize, glsize);
        const image img = readframe(0, 0, glsize, glsize);
        frame f{{glsize, glsize, img.texels}, v.camera};
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return f;
    };
    const frame plain = draw({}), joints = draw({false, true}), grid = draw({true, false});
    const tavrik::ds::scenemodel& m = v.s.models[0];
    const glm::vec3 house(m.nodes[0].world[3]), door(m.nodes[2].world[3]);
    const rgba line{51, 230, 255, 255};
    EXPECT_TRUE(looks(joints.at((house + door) / 2.0f), line, 1));
    EXPECT_TRUE(looks(joints.at(door), line, 1));
    EXPECT_FALSE(near(plain.at((house + door) / 2.0f), line, 1));

    // every pixel the grid changes takes its lines' grey or an axis's colour
    const rgba colours[] = {{115, 115, 115, 255}, {204, 64, 64, 255}, {64, 102, 230, 255}};
    std::size_t changed = 0, other = 0;
    for (std::size_t i = 0; i < plain.pic.pixels.size(); ++i)
        if (plain.pic.pixels[i] != grid.pic.pixels[i]) {
            ++changed;
            other += std::none_of(std::begin(colours), std::end(colours),
                                  [&](rgba c) { return near(grid.pic.pixels[i], c, 1); });
        }
    EXPECT_GT(changed, 200u);
    EXPECT_EQ(other, 0u);
}
