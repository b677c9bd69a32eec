// The texture transform animation: constant and animated parts, fx16 and fx32, steps, and
// damaged tracks.
#include "animtest.h"
#include "ds/anim/evaluate.h"

using namespace tavrik::ds;

namespace
{

// Builds small texture transform files in memory, reads them back, and checks the values
// evaluatesrt gives at chosen frames and the message for each damaged track. The helpers make the
// parts of a material in the order scale s, scale t, rotation, translation s, translation t. A
// part's info word holds the frame count in its low bits, these two flags above it, and the frame
// step from bit 30 up.
constexpr std::uint32_t constbit = 1u << 29, halfbit = 1u << 28;

// The value is in steps of 1/4096, so 0x2000 is 2. A rotation packs two 16-bit halves, sine low
// and cosine high: 0x0CCD099A gives 2458/4096 and 3277/4096, about 0.6 and 0.8.
wsrtpart fixed(std::uint32_t value)
{
    return {constbit, value, {}, -1};
}

// For a rotation the values alternate sine and cosine, so four frames take eight of them.
wsrtpart samples(std::uint32_t info, std::vector<std::int32_t> values)
{
    return {info, 0, std::move(values), -1};
}

// The identity transform: both scales 1, sine 0 with cosine 1, no translation. Tests replace
// single parts of it, so that only those can change the result.
wsrtmat still(const std::string& name)
{
    return {name, {fixed(0x1000), fixed(0x1000), fixed(0x10000000), fixed(0), fixed(0)}};
}

} // namespace

TEST(evaluatesrt, parts)
{
    wsrt a;
    a.frames = 4;
    a.convention = 1;
    // constants: scale 2 and -0.5, rotation sin 0.6 cos 0.8, translation 3 and -1.25
    wsrtmat constants = {
        "constants",
        {fixed(0x2000), fixed(0xFFFFF800), fixed(0x0CCD099A), fixed(0x3000), fixed(0xFFFFEC00)}};
    // animated: scale s fx32, t fx16; rotation pairs; translation s fx16, t fx32
    wsrtmat moving = {"moving",
                      {samples(4, {0x1000, 0x2000, 0x3000, 0x4000}),
                       samples(4 | halfbit, {0x800, 0x1000, 0x1800, -0x1000}),
                       samples(4, {0, 0x1000, 0x1000, 0, 0, -0x1000, -0x1000, 0}),
                       samples(4 | halfbit, {0, 0x400, 0x800, 0xC00}),
                       samples(4, {-0x10000, 0, 0x10000, 0x20000})}};
    // step 2: interpolated translation, the nearer rotation (the earlier one halfway)
    wsrtmat stepped = still("stepped");
    // A 1 in the step bits means a sample every second frame, so four frames need just two
    // samples, at frames 0 and 2.
    stepped.parts[2] = samples(4 | 1u << 30, {0, 0x1000, 0x1000, 0});
    stepped.parts[3] = samples(4 | 1u << 30, {0, 0x2000});
    a.mats = {constants, moving, stepped};
    animfile f = readgood(srtfile(a));
    ASSERT_EQ(f.kind, animkind::srt);
    ASSERT_EQ(f.srts.size(), 1u);
    EXPECT_EQ(f.srts[0].convention, 1);
    ASSERT_EQ(f.srts[0].materials.size(), 3u);
    struct srtcase {
        const char* name;
        std::size_t material;
        int frame;
        texsrt want;
    };
    // Frame 5 of 4 wraps to frame 1. On the stepped material, frame 1 lies midway between
    // translations 0 and 2 and gives 1, while frame 3 has no later sample and keeps that of frame
    // 2.
    const srtcase cases[] = {
        {"constants", 0, 2, {2, -0.5f, {0.6f, 0.8f}, 3, -1.25f}},
        {"animated frame 0", 1, 0, {1, 0.5f, {0, 1}, 0, -16}},
        {"animated frame 2", 1, 2, {3, 1.5f, {0, -1}, 0.5f, 16}},
        {"animated frame 3", 1, 3, {4, -1, {-1, 0}, 0.75f, 32}},
        {"wraps", 1, 5, {2, 1, {1, 0}, 0.25f, 0}},
        {"step 2 on a sample", 2, 2, {1, 1, {1, 0}, 2, 0}},
        {"step 2 halfway", 2, 1, {1, 1, {0, 1}, 1, 0}},
        {"step 2 held", 2, 3, {1, 1, {1, 0}, 2, 0}},
    };
    for (const srtcase& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<texsrt> got = evaluatesrt(f.srts[0], c.material, c.frame);
        ASSERT_TRUE(got);
        EXPECT_NEAR(got->scales, c.want.scales, 1e-3);
        EXPECT_NEAR(got->scalet, c.want.scalet, 1e-3);
        EXPECT_NEAR(got->rotation.sin, c.want.rotation.sin, 1e-3);
        EXPECT_NEAR(got->rotation.cos, c.want.rotation.cos, 1e-3);
        EXPECT_NEAR(got->transs, c.want.transs, 1e-3);
        EXPECT_NEAR(got->transt, c.want.transt, 1e-3);
    }
    // Three materials have indices 0 to 2, so index 3 gives no value.
    EXPECT_FALSE(evaluatesrt(f.srts[0], 3, 0));
}

TEST(readsrt, damagedskipped)
{
    // The damaged part sits in the second material, behind a sound one: a single bad track skips
    // the whole animation, and the message must name 'm'.
    auto file = [](std::size_t part, wsrtpart p) {
        wsrt a;
        a.frames = 4;
        wsrtmat m = still("m");
        m.parts[part] = std::move(p);
        a.mats = {still("fine"), m};
        return srtfile(a);
    };
    wsrtpart far = samples(4, {0, 0, 0, 0});
    // The largest 32-bit offset: adding even one byte to it in 32 bits would wrap to 0 and seem to
    // lie inside the file.
    far.offset = 0xFFFFFFFF;
    struct damagecase {
        const char* name;
        bytes file;
        const char* line;
    };
    // The second case asks for five rotations, ten values, but only four values are written.
    const damagecase cases[] = {
        {"samples past the end", file(3, far),
         "animation 'anim' at 0x44 skipped: material 'm', translation s: samples past the end "
         "of the file"},
        {"more samples than written", file(2, samples(5, {0, 0x1000, 0, 0x1000})),
         "animation 'anim' at 0x44 skipped: material 'm', rotation: samples past the end of the "
         "file"},
        {"step 3", file(0, samples(4 | 3u << 30, {0})),
         "animation 'anim' at 0x44 skipped: material 'm', scale s: unknown frame step 3"},
        {"no frames", file(4, samples(0, {})),
         "animation 'anim' at 0x44 skipped: material 'm', translation t: a track without "
         "samples (frames 0 to 0)"},
    };
    for (const damagecase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skipline(c.file), c.line);
    }
}
