// tavrik-render --ds --frames: picture names with printf's widths, one animated WebP of the
// frames (decoded with libwebp's own decoder: each frame the PNG of that frame, at its time),
// and the archive's visibility animations drawn frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <webp/demux.h>

#include "support/capture.h"
#include "support/childprocess.h"
#include "support/dsdrawtest.h"
#include "support/dsfixture.h"
#include "support/picture.h"
#include "support/samples.h"

namespace
{

childrun renderds(std::vector<std::string> args)
{
    args.insert(args.begin(), "--ds");
    return runchild(TAVRIK_RENDER, args, ".");
}

// An animation decoded: each picture with the time it ends at, in milliseconds.
struct decoded {
    int loops = -1;
    std::vector<std::pair<int, picture>> frames;
};

std::optional<decoded> decodewebp(const std::string& path)
{
    const std::string bytes = readtextfile(path);
    WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return std::nullopt;
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) return std::nullopt;
    WebPAnimInfo info;
    decoded out;
    if (WebPAnimDecoderGetInfo(decoder, &info)) out.loops = static_cast<int>(info.loop_count);
    while (WebPAnimDecoderHasMoreFrames(decoder)) {
        std::uint8_t* rgba = nullptr;
        int ends = 0;
        if (!WebPAnimDecoderGetNext(decoder, &rgba, &ends)) break;
        picture p;
        p.width = static_cast<int>(info.canvas_width);
        p.height = static_cast<int>(info.canvas_height);
        p.pixels.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
        std::memcpy(p.pixels.data(), rgba, 4 * p.pixels.size());
        out.frames.push_back({ends, std::move(p)});
    }
    WebPAnimDecoderDelete(decoder);
    return out;
}

// The picture the animation shows at `ms`.
const picture* shownat(const decoded& d, int ms)
{
    for (const auto& [ends, p] : d.frames)
        if (ms < ends) return &p;
    return nullptr;
}

} // namespace

TEST(tavrikrenderds, framenameswidths)
{
    scratchdir dir;
    const std::string model = dir.write("m.tavrik", programfixture());
    const std::string slides = dir.write("a.nsbca", slidefile({slide{"a", 20}}));
    struct namecase {
        const char* pattern;
        std::vector<std::string> names; // of frames 0, 5 and 10
    };
    const namecase cases[] = {{"z%d.png", {"z0.png", "z5.png", "z10.png"}},
                              {"z%05d.png", {"z00000.png", "z00005.png", "z00010.png"}},
                              {"z%3d.png", {"z  0.png", "z  5.png", "z 10.png"}},
                              {"z%-3d.png", {"z0  .png", "z5  .png", "z10 .png"}}};
    for (const namecase& c : cases) {
        SCOPED_TRACE(c.pattern);
        scratchdir out;
        childrun r = renderds({"--anim", slides, "--frames", "0:10:5", model, out.path(c.pattern)});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> got;
        for (const auto& e : std::filesystem::directory_iterator(out.path("")))
            got.push_back(e.path().filename().string());
        std::sort(got.begin(), got.end());
        std::vector<std::string> want = c.names;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
    struct failcase {
        const char* pattern;
        std::string line;
    };
    const failcase fails[] = {
        {"z%x.png", "with --frames the picture name must hold %d once (or with a width, %05d), "
                    "for the frame number, or end in .webp: 'z%x.png'"},
        {"z%d%d.png", "with --frames the picture name must hold %d once (or with a width, %05d), "
                      "for the frame number, or end in .webp: 'z%d%d.png'"},
        {"z%100d.png", "with --frames the picture name must hold %d once (or with a width, "
                       "%05d), for the frame number, or end in .webp: 'z%100d.png'"},
        {"z%02d.jpg", "the picture name must end in .png (or .webp): 'z%02d.jpg'"},
    };
    for (const failcase& c : fails) {
        SCOPED_TRACE(c.pattern);
        childrun r = renderds({"--frames", "0:10", model, c.pattern});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "tavrik-render: " + c.line + "\n");
    }
}

// One lossless, looping animation: at each frame's time (frame / 30 s from the first) it shows
// the PNG of that frame, and the last one until the next frame would be drawn.
TEST(tavrikrenderds, animatedwebp)
{
    scratchdir dir;
    const std::string model = dir.write("m.tavrik", programfixture());
    const std::string slides = dir.write("a.nsbca", slidefile({slide{"a", 20}}));
    const std::string fade = dir.write("a.nsbma", fadefile("a", "mat1", 10));
    for (const char* alpha : {"", "--keep-alpha"}) {
        SCOPED_TRACE(alpha);
        std::vector<std::string> args{"--anim", slides, "--anim", fade, "--frames", "2:14:3"};
        if (*alpha) args.push_back(alpha);
        std::vector<std::string> webp = args, png = args;
        webp.insert(webp.end(), {model, dir.path("a.webp")});
        png.insert(png.end(), {model, dir.path("f%d.png")});
        childrun r = renderds(webp);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_EQ(renderds(png).status, 0);
        std::optional<decoded> d = decodewebp(dir.path("a.webp"));
        ASSERT_TRUE(d);
        EXPECT_EQ(d->loops, 0) << "loops for ever";
        for (int f = 2; f <= 14; f += 3) {
            SCOPED_TRACE("frame " + std::to_string(f));
            std::optional<picture> want = readpicture(dir.path("f" + std::to_string(f) + ".png"));
            ASSERT_TRUE(want);
            // each frame from its own time to the next one's
            const int from = (f - 2) * 1000 / 30 + 1, to = (f + 1) * 1000 / 30 - 1;
            for (int ms : {from, to}) {
                const picture* got = shownat(*d, ms);
                ASSERT_TRUE(got) << ms << " ms";
                EXPECT_EQ(got->width, want->width);
                EXPECT_TRUE(got->pixels == want->pixels) << ms << " ms";
            }
        }
        EXPECT_EQ(d->frames.back().first, 500) << "the 5 frames of 100 ms";
    }
}

// A model that slides far out of its rest box stays whole in every frame's picture by default
// when animations are asked for; --fit rest keeps the rest pose's framing, which it leaves.
TEST(tavrikrenderds, framingfollowsthemotion)
{
    scratchdir dir;
    fixturemodel m;
    m.lists = {quadlist(quad{})};
    const std::string model = dir.write("m.tavrik", fixturefile({m}));
    const std::string slides = dir.write("m.nsbca", slidefile({slide{"m", 12, 0.6f, 0.3f}}));
    for (bool rest : {false, true}) {
        SCOPED_TRACE(rest ? "--fit rest" : "by default");
        std::vector<std::string> args{"--frames", "0:11", model, dir.path("f%d.png")};
        if (rest) args.insert(args.begin(), {"--fit", "rest"});
        childrun r = renderds(args);
        ASSERT_EQ(r.status, 0) << r.err;
        bool inside = true;
        for (int f = 0; f < 12; ++f) {
            std::optional<picture> p = readpicture(dir.path("f" + std::to_string(f) + ".png"));
            ASSERT_TRUE(p);
            inside = inside && drawn(*p) > 0 && borderclear(*p);
        }
        EXPECT_EQ(inside, !rest);
    }
}

// The archive's models with their visibility animations alone: two frames with the same nodes
// shown give the same picture, two with different ones different pictures.
TEST(tavrikrenderds, visibilityframes)
{
    TAVRIK_NEED_SAMPLES();
    struct samplecase {
        const char* model;
        const char* anim;
        int same0, same1, other; // frames: the first two show the same nodes, the third others
    };
    const samplecase cases[] = {{"show.narc/7", "show.narc/11", 10, 140, 150},
                                {"show.narc/15", "show.narc/19", 0, 1, 230}};
    for (const samplecase& c : cases) {
        SCOPED_TRACE(c.model);
        scratchdir dir;
        const std::string model = dir.write("m.tavrik", samplebytes(c.model));
        const std::string anim = dir.write("v.nsbva", samplebytes(c.anim));
        std::vector<picture> pictures;
        for (int f : {c.same0, c.same1, c.other}) {
            const std::string png = dir.path("f" + std::to_string(f) + ".png");
            childrun r = renderds({"--anim", anim, "--frame", std::to_string(f), model, png});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            std::optional<picture> p = readpicture(png);
            ASSERT_TRUE(p);
            pictures.push_back(*p);
        }
        EXPECT_TRUE(pictures[0].pixels == pictures[1].pixels);
        EXPECT_TRUE(pictures[0].pixels != pictures[2].pixels);
    }
}
