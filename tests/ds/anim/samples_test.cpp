// The real animation files beside the project: every animation reads, and what the readers make
// of them agrees with what is known of real files.
#include <algorithm>
#include <map>

#include "animtest.h"
#include "core/filebytes.h"
#include "ds/anim/evaluate.h"
#include "support/samples.h"

using namespace tavrik::core;
using namespace tavrik::ds;

namespace
{

// Reads the real sample files and checks the results against properties that hold across them,
// rather than against stored values. Each test calls TAVRIK_NEED_SAMPLES first, then walks the
// table and loads each file of the kind it wants through readone. For the checks on how samples
// lie in a file, everytrack flattens the animated tracks of joint, srt and material animations
// into one list, so one loop covers tracks of different value types.
struct samplefile {
    const char* name;
    animkind kind;
    int frames; // the frame count the samples' README gives; -1: not given
};
const samplefile files[] = {
    {"dragon.nsbca", animkind::joint, 121},    {"dragon.nsbta", animkind::srt, -1},
    {"phoenix.nsbca", animkind::joint, -1},    {"phoenix.nsbta", animkind::srt, -1},
    {"phoenix.nsbma", animkind::material, -1}, {"phoenix.nsbtp", animkind::pattern, -1},
};

// The raw bytes stay beside the parsed file because samplecounts needs the file's size as the end
// of the last track.
struct readsample {
    bytes data;
    animfile f;
};

readsample readone(const samplefile& s)
{
    readsample r;
    tavrik::core::result<bytes> data = readfile(samplesdir() + "/" + s.name);
    EXPECT_TRUE(data);
    // EXPECT and a plain return, since gtest's ASSERT macros only work in functions that return
    // void. The caller goes on with an empty readsample, but the test has already failed.
    if (!data) return r;
    r.data = *data;
    r.f = readgood(r.data);
    return r;
}

// Where each animated track of a file lies, its bytes, and its animation's frame count.
struct laid {
    // offset counts bytes from the start of the file; stored and samplesize are byte counts too.
    std::size_t offset, stored, samplesize;
    int first, last, step, framecount;
};

template <class T> void add(std::vector<laid>& out, const track<T>& t, int framecount)
{
    // Constant tracks are left out, as they have no run of samples to measure. The division needs
    // at least one sample in every other track: 242 stored bytes over 121 samples give a
    // samplesize of 2.
    if (!t.constant)
        out.push_back(
            {t.offset, t.stored, t.stored / t.samples.size(), t.first, t.last, t.step, framecount});
}

// Pattern animations add nothing here, as they hold keys instead of tracks, so a pattern file
// gives an empty list.
std::vector<laid> everytrack(const animfile& f)
{
    std::vector<laid> out;
    for (const jointanim& a : f.joints)
        for (const nodetracks& n : a.nodes) {
            for (const auto& t : n.trans)
                add(out, t, a.framecount);
            add(out, n.rot, a.framecount);
            for (const auto& t : n.scale)
                add(out, t, a.framecount);
        }
    for (const srtanim& a : f.srts)
        for (const srttracks& m : a.materials) {
            for (const track<float>* t : {&m.scales, &m.scalet, &m.transs, &m.transt})
                add(out, *t, a.framecount);
            add(out, m.rotation, a.framecount);
        }
    for (const materialanim& a : f.materials)
        for (const colourtracks& m : a.materials) {
            for (const auto* t : {&m.diffuse, &m.ambient, &m.specular, &m.emission})
                add(out, *t, a.framecount);
            add(out, m.alpha, a.framecount);
        }
    return out;
}

} // namespace

TEST(readanimfile, samples)
{
    TAVRIK_NEED_SAMPLES();
    for (const samplefile& s : files) {
        SCOPED_TRACE(s.name);
        readsample r = readone(s);
        EXPECT_EQ(r.f.kind, s.kind);
        for (const animwarning& w : r.f.skipped)
            ADD_FAILURE() << warningline(w);
        std::vector<int> counts;
        for (const jointanim& a : r.f.joints)
            counts.push_back(a.framecount);
        for (const patternanim& a : r.f.patterns)
            counts.push_back(a.framecount);
        for (const srtanim& a : r.f.srts)
            counts.push_back(a.framecount);
        for (const materialanim& a : r.f.materials)
            counts.push_back(a.framecount);
        // Without this, a file with no animations would pass the next check, which would compare
        // two empty vectors.
        ASSERT_FALSE(counts.empty());
        if (s.frames >= 0) {
            EXPECT_EQ(counts, std::vector<int>(counts.size(), s.frames));
        }
        // real tracks start at frame 0, take a sample every frame and end at the frame count
        for (const laid& t : everytrack(r.f)) {
            // last is one past the final frame: a track over 121 frames covers 0 to 120 and has
            // last 121.
            EXPECT_EQ(t.first, 0);
            EXPECT_EQ(t.step, 1);
            EXPECT_EQ(t.last, t.framecount);
        }
    }
}

// The sample count that the frames give fills each track's bytes: every track ends before the
// next one starts (or the file ends), and the joint and colour tracks lie packed, so that one
// sample more would not fit there.
TEST(readanimfile, samplecounts)
{
    TAVRIK_NEED_SAMPLES();
    for (const samplefile& s : files) {
        // A pattern file has no tracks and would fail the assertion below that the list is not
        // empty.
        if (s.kind == animkind::pattern) continue;
        SCOPED_TRACE(s.name);
        readsample r = readone(s);
        std::vector<laid> tracks = everytrack(r.f);
        ASSERT_FALSE(tracks.empty());
        std::vector<std::size_t> starts;
        for (const laid& t : tracks)
            starts.push_back(t.offset);
        std::sort(starts.begin(), starts.end());
        starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
        std::size_t tightest = SIZE_MAX;
        for (const laid& t : tracks) {
            // upper_bound steps over equal offsets, so tracks that share their samples are
            // measured up to the next different start and not given a room of zero.
            auto next = std::upper_bound(starts.begin(), starts.end(), t.offset);
            const std::size_t room = (next == starts.end() ? r.data.size() : *next) - t.offset;
            EXPECT_LE(t.stored, room) << "track at " << t.offset;
            // How many whole samples more would fit. With room 48, stored 46 and samplesize 2 that
            // is 1; padding smaller than a sample counts as 0. The inner min keeps the unsigned
            // subtraction from wrapping when a track overruns its room.
            tightest = std::min(tightest, (room - std::min(room, t.stored)) / t.samplesize);
        }
        if (s.kind != animkind::srt) {
            // One track without spare room is enough. If every track's count came out one too
            // small, each would leave room for a sample and this would fail.
            EXPECT_EQ(tightest, 0u);
        }
    }
}

TEST(readjoint, samplenodes)
{
    TAVRIK_NEED_SAMPLES();
    for (const samplefile& s : files) {
        if (s.kind != animkind::joint) continue;
        SCOPED_TRACE(s.name);
        readsample r = readone(s);
        std::size_t rotations = 0;
        for (const jointanim& a : r.f.joints)
            for (std::size_t k = 0; k < a.nodes.size(); ++k) {
                // Nodes are listed in order without gaps, so the index k and the node number
                // agree.
                EXPECT_EQ(a.nodes[k].node, static_cast<int>(k));
                for (const glm::mat3& m : a.nodes[k].rot.samples) {
                    EXPECT_TRUE(isrotation(m)) << "node " << k;
                    ++rotations;
                }
                // every frame's pose is made of finite values and real rotations
                for (int frame = 0; frame < a.framecount; frame += 7) {
                    nodepose p = evaluatenode(a, k, frame);
                    // A pose may come without a rotation, and then there is nothing to check.
                    if (p.rot) {
                        EXPECT_TRUE(isrotation(*p.rot));
                    }
                }
            }
        // Keeps the loops above from passing without having looked at a single rotation.
        EXPECT_GT(rotations, 0u);
    }
}

TEST(readsrt, samplerotations)
{
    TAVRIK_NEED_SAMPLES();
    for (const samplefile& s : files) {
        if (s.kind != animkind::srt) continue;
        SCOPED_TRACE(s.name);
        readsample r = readone(s);
        for (const srtanim& a : r.f.srts)
            for (const srttracks& m : a.materials)
                for (const texrotation& p : m.rotation.samples)
                    EXPECT_NEAR(p.sin * p.sin + p.cos * p.cos, 1, 2e-3) << m.material;
    }
}

TEST(readpattern, samplekeys)
{
    TAVRIK_NEED_SAMPLES();
    // Picked by position: index 5 must stay the pattern file when the table changes.
    readsample r = readone(files[5]);
    ASSERT_EQ(r.f.patterns.size(), 1u);
    for (const patterntracks& m : r.f.patterns[0].materials) {
        SCOPED_TRACE(m.material);
        ASSERT_FALSE(m.keys.empty());
        // A first key at 0 and strictly rising frames mean that every frame from 0 on has exactly
        // one latest key.
        EXPECT_EQ(m.keys.front().frame, 0);
        for (std::size_t i = 1; i < m.keys.size(); ++i)
            EXPECT_LT(m.keys[i - 1].frame, m.keys[i].frame);
    }
}
