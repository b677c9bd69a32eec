// The material colour animation: 15-bit colours and alphas, constant and animated, and damaged
// tracks.
#include "animtest.h"
#include "ds/anim/evaluate.h"

using namespace tavrik::ds;

namespace
{

// Bit 29 of a track's info word says that the value stands in the word itself and no samples
// follow.
constexpr std::uint32_t constbit = 1u << 29;

wcolpart fixed(std::uint32_t value)
{
    // The value takes the low 16 bits and the frame count starts at bit 16; the offset of -1
    // leaves the placing to the writer.
    return {constbit | 4u << 16 | value, {}, -1};
}

wcolpart samples(std::uint32_t frames, std::vector<std::uint16_t> values)
{
    // The frame count is passed apart from the values so that a case can claim more frames than it
    // stores.
    return {frames << 16, std::move(values), -1};
}

} // namespace

TEST(evaluatematerial, tracks)
{
    wmatanim a;
    a.frames = 4;
    // red 31, green 0, blue 0; red 0, green 31; blue 31; a mix (1, 2, 4 of 31) with bit 15 set
    wcolmat constants = {"constants",
                         {fixed(0x001F), fixed(0x03E0), fixed(0x7C00),
                          fixed(0x8000 | 1 | 2 << 5 | 4 << 10), fixed(17)}};
    // The five parts are diffuse, ambient, specular, emission and alpha, in that order. 0x0421 is
    // 1 | 1 << 5 | 1 << 10, a grey of 1 of 31, and 0x0842 and 0x0C63 are the greys of 2 and 3.
    wcolmat moving = {"moving",
                      {samples(4, {0x001F, 0x03E0, 0x7C00, 0x7FFF}),
                       samples(4, {0, 0x0421, 0x0842, 0x0C63}), fixed(0), fixed(0),
                       samples(4, {0, 10, 31, 40})}};
    a.mats = {constants, moving};
    animfile f = readgood(matfile(a));
    ASSERT_EQ(f.kind, animkind::material);
    ASSERT_EQ(f.materials.size(), 1u);
    const materialanim& m = f.materials[0];
    using v3 = glm::vec3;
    struct colourcase {
        const char* name;
        std::size_t material;
        int frame;
        v3 diffuse, ambient, specular, emission;
        int alpha;
    };
    // 1, 2, 3 and 4 of 31 as the DS widens them
    const float k1 = 8 / 255.0f, k2 = 16 / 255.0f, k3 = 24 / 255.0f, k4 = 33 / 255.0f;
    // Five bits widen to eight by repeating the top bits: 4 gives 4 << 3 | 4 >> 2 = 33, not 32.
    // The last case asks for frame 6 of 4, which is frame 2.
    const colourcase cases[] = {
        {"constants", 0, 3, v3(1, 0, 0), v3(0, 1, 0), v3(0, 0, 1), v3(k1, k2, k4), 17},
        {"frame 0", 1, 0, v3(1, 0, 0), v3(0), v3(0), v3(0), 0},
        {"frame 1", 1, 1, v3(0, 1, 0), v3(k1), v3(0), v3(0), 10},
        {"frame 2", 1, 2, v3(0, 0, 1), v3(k2), v3(0), v3(0), 31},
        {"alpha above 31 clamps", 1, 3, v3(1), v3(k3), v3(0), v3(0), 31},
        {"wraps", 1, 6, v3(0, 0, 1), v3(k2), v3(0), v3(0), 31},
    };
    // One step of 255 is about 0.004, so this tolerance lets only float rounding through.
    auto near = [](const v3& a, const v3& b) {
        return glm::all(glm::lessThan(glm::abs(a - b), v3(1e-5f)));
    };
    for (const colourcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<materialcolours> got = evaluatematerial(m, c.material, c.frame);
        ASSERT_TRUE(got);
        EXPECT_TRUE(near(got->diffuse, c.diffuse));
        EXPECT_TRUE(near(got->ambient, c.ambient));
        EXPECT_TRUE(near(got->specular, c.specular));
        EXPECT_TRUE(near(got->emission, c.emission));
        EXPECT_EQ(got->alpha, c.alpha);
    }
    // The animation has materials 0 and 1, so index 2 must give no value.
    EXPECT_FALSE(evaluatematerial(m, 2, 0));
}

TEST(readmaterialanim, damagedskipped)
{
    // Swaps one part of an otherwise good material, so the message has to name exactly that part.
    auto file = [](std::size_t part, wcolpart p) {
        wmatanim a;
        a.frames = 4;
        wcolmat m = {"m", {fixed(0), fixed(0), fixed(0), fixed(0), fixed(31)}};
        m.parts[part] = std::move(p);
        a.mats = {m};
        return matfile(a);
    };
    wcolpart far = samples(4, {});
    // Replaces the writer's own offset with one far beyond this small file.
    far.offset = 0xFFFF;
    struct damagecase {
        const char* name;
        bytes file;
        const char* line;
    };
    // 0x1FFF claims 8191 frames where four samples are stored. A count of 0 is refused too, since
    // no frame could find a sample.
    const damagecase cases[] = {
        {"colour samples past the end", file(1, far),
         "animation 'anim' at 0x44 skipped: material 'm', ambient: samples past the end of the "
         "file"},
        {"alpha frames beyond the samples", file(4, samples(0x1FFF, {1, 2, 3, 4})),
         "animation 'anim' at 0x44 skipped: material 'm', alpha: samples past the end of the file"},
        {"no frames", file(0, samples(0, {})),
         "animation 'anim' at 0x44 skipped: material 'm', diffuse: a track without samples "
         "(frames 0 to 0)"},
    };
    for (const damagecase& c : cases) {
        SCOPED_TRACE(c.name);
        // skipline also expects the header to be accepted, so the damage may cost the animation
        // but not the file.
        EXPECT_EQ(skipline(c.file), c.line);
    }
}
