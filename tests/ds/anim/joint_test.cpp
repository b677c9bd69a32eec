// The joint animation: every flag and track form of a node, steps and interpolation, and the
// damaged records that skip an animation.
#include <cmath>
#include <optional>

#include "animtest.h"
#include "ds/anim/evaluate.h"

using namespace tavrik::ds;

namespace
{

constexpr double pi = 3.14159265358979323846;

// Turns a number into fixed point with 12 fraction bits: 1.0 gives 4096 and -0.5 gives -2048,
// stored as 0xF800. Going through int16_t keeps the two's complement bits of a negative value; v
// must lie from -8 to just under 8.
std::uint16_t fx(double v)
{
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 4096)));
}

// The column-vector matrix written row by row.
glm::mat3 fromrows(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    // glm's constructor takes its values column by column, so the transpose lets the arguments be
    // read as rows.
    return glm::transpose(glm::mat3(a, b, c, d, e, f, g, h, i));
}

// The sines and cosines must stay above the records and matrices that use them: objects at
// namespace scope are initialised in the order of their definition, and one used too early could
// still be zero.
const float c30 = std::cos(pi / 6), s30 = std::sin(pi / 6);
const float c40 = std::cos(2 * pi / 9), s40 = std::sin(2 * pi / 9);
const float c50 = std::cos(5 * pi / 18), s50 = std::sin(5 * pi / 18);

// Compressed records and what they mean in column-vector form.
// P0: pivot 0, C = -B: stored for row vectors [1 0 0; 0 c s; 0 -s c], a turn of +30 degrees
// about x once transposed.
const std::array<std::uint16_t, 3> p0 = {0x20, fx(c30), fx(s30)};
const glm::mat3 r0 = fromrows(1, 0, 0, 0, c30, -s30, 0, s30, c30);
// P1: pivot 8 at -1, D = -A: [a b 0; b -a 0; 0 0 -1], its own transpose.
const std::array<std::uint16_t, 3> p1 = {0x58, fx(c40), fx(s40)};
// The info 0x58 is pivot 8 plus 0x10 for a pivot of -1 and 0x40 for D = -A. Both the upper 2x2
// part and the pivot have determinant -1, so the whole is still a rotation.
const glm::mat3 r1 = fromrows(c40, s40, 0, s40, -c40, 0, 0, 0, -1);
// P2: pivot 4, C = -B: [a 0 b; 0 1 0; -b 0 a], transposed a turn of -50 degrees about y.
const std::array<std::uint16_t, 3> p2 = {0x24, fx(c50), fx(s50)};
const glm::mat3 r2 = fromrows(c50, 0, -s50, 0, 1, 0, s50, 0, c50);

// A rotation with entries of every sign, m12 among them negative.
glm::mat3 basisturn()
{
    const float a = 0.7f, b = -0.4f, c = 1.1f;
    glm::mat3 z = fromrows(std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1);
    glm::mat3 y = fromrows(std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b));
    glm::mat3 x = fromrows(1, 0, 0, 0, std::cos(c), -std::sin(c), 0, std::sin(c), std::cos(c));
    // With column vectors the turn about x is applied first and the one about z last.
    return z * y * x;
}

// The stored (row-vector) layout's first two rows are the column-vector form's first two columns.
std::array<std::uint16_t, 5> basisof(const glm::mat3& m)
{
    // glm indexes [column][row], so these six numbers are columns 0 and 1. The third column is not
    // handed over; a reader has to rebuild it from the other two.
    return basisrecord({m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2]});
}

wpart constant(std::initializer_list<std::int32_t> v)
{
    // Info 0 will do for a constant, because the node's flags say that the part has no track; -1
    // leaves the offset to the writer.
    return {v, 0, -1};
}

wpart animated(std::initializer_list<std::int32_t> v, std::uint32_t info)
{
    // The info word is separate from the values, so first frame, last frame and step can disagree
    // with what is stored.
    return {v, info, -1};
}

constexpr std::uint32_t notanimated = 0x3B7B; // bit 0, with the identity bits real files add

// One node for each flag and track form; the node index goes into bits 24-31.
wjoint everyform()
{
    wjoint a;
    a.frames = 8;
    a.pivots = {p0, p1, p2};
    a.bases = {basisof(basisturn())};
    // Flag bits as the nodes use them: 0x8, 0x10 and 0x20 make x, y and z of the translation
    // constant, 0x100 the rotation, and 0x800, 0x1000 and 0x2000 the three scales. A part with
    // neither such a bit nor a zero, none, one or model's own bit is a track.
    std::vector<wnode> n(9);
    n[0].flags = notanimated;
    n[1].flags = 0x242; // translation zero, rotation none, scale one
    n[2].flags = 0x484; // translation, rotation and scale the model's own
    n[3].flags = 0x38 | 0x100 | 0x3800;
    // With 4096 as 1.0 these are 1, -2 and 0.5.
    n[3].trans = {constant({4096}), constant({-8192}), constant({2048})};
    // Bit 15 of a rotation index selects the compressed table and the other bits are the position
    // in it: 0x8000 is p0, while a plain 0 is the first basis record.
    n[3].rot = constant({0x8000});
    // Scales are stored in pairs, the scale and then its inverse: 8192 and 2048 are 2 and 0.5.
    n[3].scale = {constant({8192, 2048}), constant({4096, 4096}), constant({1024, 16384})};
    n[4].flags = 0x10 | 0x1000; // y constant in translation and in scale
    // The x track holds 32-bit samples and the z track 16-bit ones; the -4096 at its end comes out
    // as -1 only if the reader extends the sign.
    n[4].trans = {animated({0, 4096, 8192}, jointinfo(0, 3)), constant({3 * 4096}),
                  animated({4096, 2048, -4096}, jointinfo(0, 3, true))};
    // The indices change tables from frame to frame: r1, then the basis record, then r2.
    n[4].rot = animated({0x8001, 0x0000, 0x8002}, jointinfo(0, 3));
    // Six numbers make three frames of pairs: (1, 1), (2, 0.5) and (0.5, 2).
    n[4].scale = {animated({4096, 4096, 8192, 2048, 2048, 8192}, jointinfo(0, 3)),
                  constant({4096, 4096}),
                  animated({4096, 4096, 8192, 2048, 2048, 8192}, jointinfo(0, 3, true))};
    n[5].flags = 0x2 | 0x100 | 0x200;
    n[5].rot = constant({0});
    n[6].flags = 0x30 | 0x200; // step 2
    // Step bits 1 mean a step of 2, so frames 0 to 6 need three samples, at frames 0, 2 and 4.
    // Frame 1 lies halfway between 0 and 1 and gives 0.5; frame 5 has no later sample and holds 2.
    n[6].trans = {animated({0, 4096, 8192}, jointinfo(0, 6, false, 1)), constant({0}),
                  constant({0})};
    n[6].rot = animated({0x8000, 0x8001, 0x8002}, jointinfo(0, 6, false, 1));
    // Rotations are not blended between samples: the nearer one is taken, and the earlier one on a
    // tie. With step 4, frames 1 and 2 show r0 and frame 3 already shows r1.
    n[7].flags = 0x30 | 0x200; // step 4
    n[7].trans = {animated({0, 4096}, jointinfo(0, 8, false, 2)), constant({0}), constant({0})};
    n[7].rot = animated({0x8000, 0x8001}, jointinfo(0, 8, false, 2));
    n[8].flags = 0x30 | 0x40 | 0x200; // samples from frame 2
    // The range 2 to 4 excludes its end, so the two samples belong to frames 2 and 3, and frames
    // before 2 show the first one.
    n[8].trans = {animated({4096, 8192}, jointinfo(2, 4)), constant({0}), constant({0})};
    // This has to follow the assignments above, which set the whole flags word and would wipe the
    // index again.
    for (std::size_t k = 0; k < n.size(); ++k)
        n[k].flags |= static_cast<std::uint32_t>(k) << 24;
    a.nodes = n;
    return a;
}

bool near(const glm::vec3& a, const glm::vec3& b)
{
    // One step of a 12-bit fraction is about 0.00024, so the tolerance covers the rounding of
    // stored values and little more.
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-3f)));
}

bool near(const glm::mat3& a, const glm::mat3& b)
{
    for (int i = 0; i < 3; ++i)
        if (!near(a[i], b[i])) return false;
    return true;
}

// Compares one part of a pose, where an empty optional means that the node keeps the model's own
// value. The ASSERT protects the dereference below and leaves only this helper, so the other parts
// and cases are still checked.
template <class T>
void expectpart(const char* what, const std::optional<T>& got, const std::optional<T>& want)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(got.has_value(), want.has_value());
    if (want) {
        EXPECT_TRUE(near(*got, *want));
    }
}

using v3 = glm::vec3;
// Expected when the animation leaves a part to the model, and also for a node that it does not
// list.
const std::optional<v3> keeps;
const std::optional<glm::mat3> keepsrot;

} // namespace

TEST(evaluatenode, everyform)
{
    animfile f = readgood(jointfile(everyform()));
    ASSERT_EQ(f.kind, animkind::joint);
    ASSERT_TRUE(f.skipped.empty()) << warningline(f.skipped.front());
    ASSERT_EQ(f.joints.size(), 1u);
    const jointanim& a = f.joints[0];
    EXPECT_EQ(a.name, "anim");
    // The animation starts after 16 bytes of file header, a 4-byte block offset, 8 bytes of block
    // head and a dictionary that takes 16 + 4 + 4 + 16 bytes for one entry: 68, or 0x44.
    EXPECT_EQ(a.offset, 0x44u);
    EXPECT_EQ(a.framecount, 8);
    ASSERT_EQ(a.nodes.size(), 9u);
    const glm::mat3 one(1.0f), rb = basisturn();
    struct posecase {
        const char* name;
        std::size_t node;
        int frame;
        std::optional<v3> trans;
        std::optional<glm::mat3> rot;
        std::optional<v3> scale, invscale;
    };
    // The animation has 8 frames, so frame 9 is frame 1 and frame -6 is frame 2. Node 4 has
    // samples only for frames 0 to 2; at frame 7 it holds the last one instead of wrapping.
    const posecase cases[] = {
        {"not animated", 0, 3, keeps, keepsrot, keeps, keeps},
        {"zero, none, one", 1, 3, v3(0), one, v3(1), v3(1)},
        {"the model's own", 2, 3, keeps, keepsrot, keeps, keeps},
        {"constants", 3, 5, v3(1, -2, 0.5f), r0, v3(2, 1, 0.25f), v3(0.5f, 1, 4)},
        {"basis constant", 5, 0, v3(0), rb, v3(1), v3(1)},
        {"animated frame 0", 4, 0, v3(0, 3, 1), r1, v3(1), v3(1)},
        {"animated frame 1", 4, 1, v3(1, 3, 0.5f), rb, v3(2, 1, 2), v3(0.5f, 1, 0.5f)},
        {"animated frame 2", 4, 2, v3(2, 3, -1), r2, v3(0.5f, 1, 0.5f), v3(2, 1, 2)},
        {"past the last sample", 4, 7, v3(2, 3, -1), r2, v3(0.5f, 1, 0.5f), v3(2, 1, 2)},
        {"frame count wraps", 4, 9, v3(1, 3, 0.5f), rb, v3(2, 1, 2), v3(0.5f, 1, 0.5f)},
        {"negative frame wraps", 4, -6, v3(2, 3, -1), r2, v3(0.5f, 1, 0.5f), v3(2, 1, 2)},
        {"step 2 on a sample", 6, 2, v3(1, 0, 0), r1, v3(1), v3(1)},
        {"step 2 halfway, earlier rotation", 6, 1, v3(0.5f, 0, 0), r0, v3(1), v3(1)},
        {"step 2 halfway later", 6, 3, v3(1.5f, 0, 0), r1, v3(1), v3(1)},
        {"step 2 after the last sample", 6, 5, v3(2, 0, 0), r2, v3(1), v3(1)},
        {"step 4 a quarter", 7, 1, v3(0.25f, 0, 0), r0, v3(1), v3(1)},
        {"step 4 halfway", 7, 2, v3(0.5f, 0, 0), r0, v3(1), v3(1)},
        {"step 4 nearer the next", 7, 3, v3(0.75f, 0, 0), r1, v3(1), v3(1)},
        {"step 4 last sample", 7, 4, v3(1, 0, 0), r1, v3(1), v3(1)},
        {"step 4 held", 7, 7, v3(1, 0, 0), r1, v3(1), v3(1)},
        {"before the first frame", 8, 0, v3(1, 0, 0), one, v3(1), v3(1)},
        {"on the first frame", 8, 2, v3(1, 0, 0), one, v3(1), v3(1)},
        {"after the first frame", 8, 3, v3(2, 0, 0), one, v3(1), v3(1)},
        {"a node the animation does not list", 9, 0, keeps, keepsrot, keeps, keeps},
    };
    for (const posecase& c : cases) {
        SCOPED_TRACE(c.name);
        nodepose p = evaluatenode(a, c.node, c.frame);
        expectpart("translation", p.trans, c.trans);
        expectpart("rotation", p.rot, c.rot);
        expectpart("scale", p.scale, c.scale);
        expectpart("inverse scale", p.invscale, c.invscale);
    }
    // what the records say beside the values
    EXPECT_EQ(a.nodes[4].trans[0].samples.size(), 3u);
    EXPECT_FALSE(a.nodes[4].trans[0].constant);
    EXPECT_TRUE(a.nodes[4].trans[1].constant);
    EXPECT_EQ(a.nodes[7].rot.step, 4);
    // Frames 0 to 8 at a step of 4 are two samples, not eight.
    EXPECT_EQ(a.nodes[7].rot.samples.size(), 2u);
    // Nodes must keep the order of the file and carry the index from their flags, and each decoded
    // rotation must have determinant 1, so a mirrored matrix would fail here.
    for (std::size_t k = 0; k < a.nodes.size(); ++k) {
        EXPECT_EQ(a.nodes[k].node, static_cast<int>(k));
        for (const glm::mat3& m : a.nodes[k].rot.samples)
            EXPECT_TRUE(isrotation(m)) << "node " << k;
    }
}

// Every pivot position with either sign, and C = -B or D = -A (the two that make the rest of the
// matrix orthogonal), gives an orthonormal matrix with the pivot's entry; a basis record keeps
// any rotation to within its 13-bit steps.
TEST(evaluatenode, rotationforms)
{
    wjoint a;
    // The track below has 41 samples although the animation has one frame: its length comes from
    // the track's info word, and the test looks at the samples without evaluating a frame.
    a.frames = 1;
    // 0x10 makes the pivot -1, 0x20 means C = -B and 0x40 means D = -A. The inner loop adds four
    // records for each pivot, 36 in all, and the checks below rely on that nesting.
    for (std::uint16_t pivot = 0; pivot < 9; ++pivot)
        for (std::uint16_t signs : {0x20, 0x40, 0x30, 0x50})
            a.pivots.push_back({static_cast<std::uint16_t>(pivot | signs), fx(c40), fx(s40)});
    // Each row holds the angles about z, x and y, in the order in which they are used below.
    const std::vector<std::array<float, 3>> angles = {{0, 0, 0},
                                                      {0.7f, -0.4f, 1.1f},
                                                      {-2.5f, 1.2f, 0.3f},
                                                      {3.0f, -1.5f, -2.9f},
                                                      {0.1f, 0.2f, -0.3f}};
    std::vector<glm::mat3> turns;
    for (const auto& e : angles) {
        glm::mat3 z = fromrows(std::cos(e[0]), -std::sin(e[0]), 0, std::sin(e[0]), std::cos(e[0]),
                               0, 0, 0, 1);
        glm::mat3 x = fromrows(1, 0, 0, 0, std::cos(e[1]), -std::sin(e[1]), 0, std::sin(e[1]),
                               std::cos(e[1]));
        glm::mat3 y = fromrows(std::cos(e[2]), 0, std::sin(e[2]), 0, 1, 0, -std::sin(e[2]), 0,
                               std::cos(e[2]));
        // The product order differs from that of basisturn, so the basis record is tried with
        // other sign patterns as well.
        turns.push_back(z * x * y);
        a.bases.push_back(basisof(turns.back()));
    }
    wnode n;
    n.flags = 0x2 | 0x200;
    // All compressed records come first and then the basis records, so sample i belongs to
    // pivots[i], and sample 36 + i to turns[i].
    std::vector<std::int32_t> indices;
    for (std::size_t i = 0; i < a.pivots.size(); ++i)
        indices.push_back(static_cast<std::int32_t>(0x8000 | i));
    for (std::size_t i = 0; i < a.bases.size(); ++i)
        indices.push_back(static_cast<std::int32_t>(i));
    n.rot = {indices, jointinfo(0, static_cast<std::uint32_t>(indices.size())), -1};
    a.nodes = {n};
    animfile f = readgood(jointfile(a));
    ASSERT_EQ(f.joints.size(), 1u);
    const std::vector<glm::mat3>& got = f.joints[0].nodes[0].rot.samples;
    ASSERT_EQ(got.size(), indices.size());
    for (std::size_t i = 0; i < a.pivots.size(); ++i) {
        SCOPED_TRACE("pivot info " + std::to_string(a.pivots[i][0]));
        // Undoes the nesting of the first loops: record 5 has pivot 1, which is stored row 0,
        // column 1.
        const int pivot = static_cast<int>(i / 4);
        const glm::mat3& m = got[i];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(glm::length(m[k]), 1, 1e-3);
        // Some of these sign combinations are mirrored: pivot 0 at +1 with D = -A has determinant
        // -1. Only the size can be checked, so isrotation would not do.
        EXPECT_NEAR(std::abs(glm::determinant(m)), 1, 1e-3);
        // the stored row p / 3, column p % 3 is glm's [row][column] in the transposed form
        EXPECT_EQ(m[pivot / 3][pivot % 3], a.pivots[i][0] & 0x10 ? -1.0f : 1.0f);
    }
    for (std::size_t i = 0; i < turns.size(); ++i) {
        SCOPED_TRACE("turn " + std::to_string(i));
        const glm::mat3& m = got[a.pivots.size() + i];
        EXPECT_TRUE(isrotation(m));
        // The third column is compared too, although the record does not store it. The tolerance
        // is wider because the errors of both stored columns meet in it.
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(glm::all(glm::lessThan(glm::abs(m[k] - turns[i][k]), glm::vec3(2e-3f))))
                << "column " << k;
    }
}

TEST(readjoint, damagedskipped)
{
    // Four frames and the given tables. Leaving out the bases gives an empty basis table, so only
    // the damage of the case itself can stop the reader.
    auto file = [](std::vector<wnode> nodes, std::vector<std::array<std::uint16_t, 3>> pivots,
                   std::vector<std::array<std::uint16_t, 5>> bases = {}) {
        wjoint a;
        a.frames = 4;
        a.nodes = std::move(nodes);
        a.pivots = std::move(pivots);
        a.bases = std::move(bases);
        return jointfile(a);
    };
    // Only the x axis of translation and scale varies; y and z are a harmless 0 and 1, so a
    // message about x can come only from the part under test.
    auto node = [](std::uint32_t flags, wpart trans, wpart rot, wpart scale) {
        wnode n;
        n.flags = flags;
        n.trans = {trans, constant({0}), constant({0})};
        n.rot = rot;
        n.scale = {scale, constant({4096, 4096}), constant({4096, 4096})};
        return n;
    };
    const wpart none;
    const wpart rotation = constant({0x8000});
    const std::array<std::uint16_t, 5> b0 = basisof(basisturn());
    // Two well-formed samples whose offset is then moved far beyond the end of the file.
    wpart far = animated({0, 0}, jointinfo(0, 2));
    far.offset = 0x10000;
    // In 32 bits 0xFFFFFFF0 + 0x44 would come out as 0x34, a place inside the file, and a plain
    // comparison with the file's size would let it through.
    wpart wrapping = animated({0x8000, 0x8000}, jointinfo(0, 2));
    wrapping.offset = 0xFFFFFFF0; // added to the animation's start, must not wrap around
    struct damagecase {
        const char* name;
        bytes file;
        const char* line;
    };
    bytes nodecount = file({node(0x242, none, none, none)}, {});
    // The node count is the 16-bit word 6 bytes into the animation.
    set16at(nodecount, 0x44 + 6, 0xFFFF);
    bytes record = file({node(0x242, none, none, none)}, {});
    // The table of record offsets starts at 0x14 and counts from the animation's start. The new
    // value leaves two bytes of file, where the flags word alone needs four.
    set16at(record, 0x44 + 0x14, static_cast<std::uint32_t>(record.size() - 0x44 - 2));
    bytes magic = file({node(0x242, none, none, none)}, {});
    magic[0x44] = 'K';
    bytes offset = file({node(0x242, none, none, none)}, {});
    // 0x30 is the dictionary's entry for the animation. Its offset counts from the block at 0x14,
    // hence the 0x100014 in the message.
    set32(offset, 0x30, 0x100000);
    // An index is checked against the count of its own table: 0x8001 is refused with one
    // compressed record even when basis records are present. Frames 3 to 3 are an empty range, as
    // the end is excluded.
    const damagecase cases[] = {
        {"translation samples past the end", file({node(0x30 | 0x40 | 0x200, far, none, none)}, {}),
         "animation 'anim' at 0x44 skipped: node 0: translation x: samples past the end of the "
         "file"},
        {"rotation samples offset wrapping",
         file({node(0x38 | 0x200, constant({0}), wrapping, none)}, {p0}),
         "animation 'anim' at 0x44 skipped: node 0: rotation: samples past the end of the file"},
        {"scale samples past the end",
         file({node(0x38 | 0x40 | 0x3000, constant({0}), none, far)}, {}),
         "animation 'anim' at 0x44 skipped: node 0: scale x: samples past the end of the file"},
        {"constant index beyond the compressed table",
         file({node(0x302, none, constant({0x8001}), none)}, {p0}),
         "animation 'anim' at 0x44 skipped: node 0: rotation: rotation index 0x8001 beyond the "
         "compressed table, which holds 1"},
        {"compressed index reaching into the basis table",
         file({node(0x302, none, constant({0x8001}), none)}, {p0}, {b0, b0}),
         "animation 'anim' at 0x44 skipped: node 0: rotation: rotation index 0x8001 beyond the "
         "compressed table, which holds 1"},
        {"animated index beyond the basis table",
         file({node(0x202, none, animated({0, 1}, jointinfo(0, 2)), none)}, {p0}, {b0}),
         "animation 'anim' at 0x44 skipped: node 0: rotation: rotation index 0x1 beyond the "
         "basis table, which holds 1"},
        {"pivot index 9", file({node(0x302, none, rotation, none)}, {{9, 0, 0}}),
         "animation 'anim' at 0x44 skipped: node 0: rotation: compressed rotation 0 has pivot "
         "index 9"},
        {"step 3",
         file({node(0x30 | 0x40 | 0x200, animated({0}, jointinfo(0, 1, false, 3)), none, none)},
              {}),
         "animation 'anim' at 0x44 skipped: node 0: translation x: unknown frame step 3"},
        {"no samples",
         file({node(0x30 | 0x40 | 0x200, animated({0}, jointinfo(3, 3)), none, none)}, {}),
         "animation 'anim' at 0x44 skipped: node 0: translation x: a track without samples "
         "(frames 3 to 3)"},
        {"node table past the end", nodecount,
         "animation 'anim' at 0x44 skipped: node table past the end of the file"},
        {"record past the end", record,
         "animation 'anim' at 0x44 skipped: node 0: track record past the end of the file"},
        {"not a joint animation", magic, "animation 'anim' at 0x44 skipped: not a joint animation"},
        {"animation past the end", offset,
         "animation 'anim' at 0x100014 skipped: header past the end of the file"},
    };
    for (const damagecase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(skipline(c.file), c.line);
    }
}

// The good animations of a file stay when one of them is damaged.
TEST(readjoint, goodonesstay)
{
    wjoint good;
    good.frames = 2;
    good.nodes.resize(1);
    good.nodes[0].flags = 0x242;
    // The copy differs from the good one in its x track alone, whose offset lies far outside the
    // file.
    wjoint bad = good;
    bad.nodes[0].flags = 0x30 | 0x240;
    bad.nodes[0].trans[0] = {{0}, jointinfo(0, 1), 0x7FFFFFFF};
    bytes file = writeanimfile(
        "BCA0", "JNT0",
        {{"first", writejoint(good)}, {"broken", writejoint(bad)}, {"third", writejoint(good)}});
    animfile f = readgood(file);
    ASSERT_EQ(f.joints.size(), 2u);
    EXPECT_EQ(f.joints[0].name, "first");
    EXPECT_EQ(f.joints[1].name, "third");
    ASSERT_EQ(f.skipped.size(), 1u);
    EXPECT_EQ(f.skipped[0].name, "broken");
    // rfind with position 0 tests for a prefix. The exact offset is left out here and bounded
    // below.
    EXPECT_EQ(warningline(f.skipped[0]).rfind("animation 'broken' at 0x", 0), 0u);
    // The skipped animation lies between the two good ones, so the offsets also show that the
    // reader went on after it.
    EXPECT_GT(f.skipped[0].offset, f.joints[0].offset);
    EXPECT_LT(f.skipped[0].offset, f.joints[1].offset);
}

// Tracks may share their samples, and so may animations: what a file decodes stays bounded by
// its size however often its records point at the same samples.
TEST(readanimfile, sharedsamplesbounded)
{
    // three nodes share one record with 4095 rotation samples
    wjoint big;
    big.frames = 4095;
    big.pivots = {p0};
    big.nodes.resize(3);
    big.nodes[0].flags = 0x2 | 0x200;
    // One compressed rotation is named 4095 times, which makes this a large track although the
    // table holds a single record.
    big.nodes[0].rot = {std::vector<std::int32_t>(4095, 0x8000), jointinfo(0, 4095), -1};
    bytes anim = writejoint(big);
    // The record offsets are two bytes each from 0x14 on. Nodes 1 and 2 get node 0's offset, read
    // low byte first, so each decodes the same 4095 samples again.
    for (std::size_t k : {1, 2})
        set16at(anim, 0x14 + 2 * k, anim[0x14] | anim[0x15] << 8);
    // and 40 dictionary entries point at that one animation
    std::vector<wanim> anims = {{"a0", anim}};
    // The other 39 entries bring names but no bytes; their offsets are redirected below.
    for (int i = 1; i < 40; ++i)
        anims.push_back({"a" + std::to_string(i), {}});
    bytes file = writeanimfile("BCA0", "JNT0", anims);
    // The dictionary's offsets begin after 20 bytes of header and block offset, 8 of block head,
    // and 16 + 4 * 40 of dictionary: at 204.
    const std::size_t entries = 20 + 8 + 16 + 4 * 40;
    // Two bytes are enough to copy the first offset: the animation is at 0x3EC in the file, 0x3D8
    // from the block's start.
    for (std::size_t i = 1; i < 40; ++i)
        set32(file, entries + 4 * i, file[entries] | file[entries + 1] << 8);
    animfile f = readgood(file);
    // 2^18 samples for a file this small: 21 animations of 3 * 4095
    ASSERT_EQ(f.joints.size(), 21u);
    ASSERT_EQ(f.skipped.size(), 19u);
    EXPECT_EQ(f.skipped[0].name, "a21");
    // 21 animations use 257,985 of the 262,144 samples and leave 4159. Node 0 of a21 still fits
    // with its 4095, and node 1 does not fit in the remaining 64.
    EXPECT_EQ(warningline(f.skipped[0]),
              "animation 'a21' at 0x3ec skipped: node 1: rotation: the file's tracks add up to "
              "more samples than its size allows");
}
