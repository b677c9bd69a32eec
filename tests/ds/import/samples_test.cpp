// The real samples: every texture they hold, as tavrik-files shows it and as the DS shows it,
// encoded again in its format gives back its texels; the viewer's pictures of their materials
// too.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/bytestream.h"
#include "core/filebytes.h"
#include "core/fileheader.h"
#include "core/readpng.h"
#include "core/readtex0.h"
#include "ds/import/encode.h"
#include "ds/import/psnr.h"
#include "ds/import/shown.h"
#include "support/capture.h"
#include "support/childprocess.h"
#include "support/samples.h"

using namespace tavrik;
namespace fs = std::filesystem;

namespace
{

// A file that can't be read or decoded is reported as a non-fatal failure naming the path, and an
// empty image comes back, so the caller carries on to its next picture.
core::image readimage(const std::string& path)
{
    const core::result<std::vector<std::uint8_t>> bytes = core::readfile(path);
    EXPECT_TRUE(bytes) << path;
    if (!bytes) return {};
    core::result<core::image> img = core::readpngbytes(*bytes);
    EXPECT_TRUE(img) << path << ": " << (img ? "" : img.error().text);
    return img ? *img : core::image{};
}

// The image encoded again in `format`: exact, and showing the image under widening `w`.
void expectexact(const core::image& img, ds::texformat format, ds::widening w)
{
    ds::encodeoptions o;
    o.format = format;
    const ds::sourceimage s{"t", img};
    const ds::textureset set = ds::encodetextures(std::span(&s, 1), o);
    // A fatal assertion leaves only this helper, not the calling test, so later images are still
    // checked. It also guards the access to textures[0].
    ASSERT_EQ(set.textures.size(), 1u);
    const ds::encodedtexture& e = set.textures[0];
    // The encoder's own word that nothing was lost; the comparison below tests it independently by
    // decoding the result.
    EXPECT_TRUE(e.exact);
    std::vector<std::uint16_t> palette;
    // A negative index means the texture has no palette, and the empty vector is passed on.
    if (e.palette >= 0) palette = set.palettes[std::size_t(e.palette)].colours;
    EXPECT_TRUE(ds::sameview(ds::showtexture(e.tex, palette, w), img));
}

// Gives the first TEX0 block found, or nullopt when the header is faulty, no block carries that
// tag, or the block can't be read.
std::optional<core::texturetable> textureblock(const std::vector<std::uint8_t>& bytes)
{
    core::bytestream s{bytes};
    std::vector<std::uint32_t> blocks = {core::btx0block};
    // The size test comes first so that bytes[1] exists. A second byte of 'M', as in BMD0, has the
    // header read for block offsets; other files are tried at btx0block alone.
    if (bytes.size() > 4 && bytes[1] == 'M' &&
        core::readbmd0header(s, blocks) != core::headerfault::none)
        return std::nullopt;
    // The bounds check must precede the tag comparison, since an offset taken from the file may
    // point past its end.
    for (std::uint32_t at : blocks)
        if (core::fits(at, 4, bytes.size()) &&
            std::equal(bytes.begin() + at, bytes.begin() + at + 4, "TEX0")) {
            core::texturetable t;
            // Cleared so that an overrun met while reading the header doesn't count against this
            // block.
            s.overrun = false;
            core::seekto(s, at + 4);
            std::optional<std::vector<core::matinfo>> e =
                core::readtex0(s, at, t.texnum, t.palnum, {});
            if (!e) return std::nullopt;
            t.entries = std::move(*e);
            return t;
        }
    return std::nullopt;
}

} // namespace

// Every picture tavrik-files --images makes of the samples' textures, in ROM-less files and in
// the archives alike.
TEST(encodetextures, everysampletexture)
{
    TAVRIK_NEED_SAMPLES();
    scratchdir d;
    std::vector<std::string> args = {"--json", "--images", d.path("images")};
    for (const auto& e : fs::directory_iterator(samplesdir()))
        if (e.path().extension() == ".tavrik" || e.path().extension() == ".nsbtx" ||
            e.path().extension() == ".narc")
            args.push_back(e.path().string());
    const childrun r = runchild(TAVRIK_FILES, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json listing = nlohmann::json::parse(r.out);
    int checked = 0;
    for (const nlohmann::json& picture : listing["images"]) {
        const std::string png = picture["png"];
        SCOPED_TRACE(png);
        const std::optional<ds::texformat> f = ds::parseformat(std::string(picture["format"]));
        ASSERT_TRUE(f);
        expectexact(readimage(png), *f, ds::widening::replicate);
        ++checked;
    }
    // A floor on the count, so that an empty or shortened listing can't pass unnoticed.
    EXPECT_GE(checked, 300);
}

// The texture blocks of the sample files as the DS shows them, their 5-bit values widened by
// bit replication: each texture with the palette of its name.
TEST(encodetextures, samplesasthedsshows)
{
    TAVRIK_NEED_SAMPLES();
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(samplesdir())) {
        if (entry.path().extension() != ".tavrik" && entry.path().extension() != ".nsbtx") continue;
        const std::optional<core::texturetable> t =
            textureblock(samplebytes(entry.path().filename()));
        if (!t) continue;
        for (int i = 0; i < t->texnum; ++i) {
            // Textures and palettes share the one entries vector: entry i holds texture i, and
            // entry p holds palette p, whatever texture that entry also describes.
            const core::matinfo& tex = t->entries[std::size_t(i)];
            SCOPED_TRACE(entry.path().filename().string() + " " + tex.texname);
            std::vector<std::uint16_t> palette;
            for (int p = 0; p < t->palnum && tex.format != 7; ++p) {
                const core::matinfo& pal = t->entries[std::size_t(p)];
                if (pal.palname != tex.texname && pal.palname != tex.texname + "_pl") continue;
                // Packs each colour with red in the lowest five bits: (255, 128, 8) becomes 31 +
                // (16 << 5) + (1 << 10) = 1567. Dropping the low three bits loses nothing from a
                // widened 5-bit value.
                for (const core::rgba& c : pal.paldata)
                    palette.push_back(std::uint16_t(c.r >> 3 | (c.g >> 3) << 5 | (c.b >> 3) << 10));
            }
            // With no palette of a matching name the colours are unknown, so the texture is
            // skipped and not counted; format 7 needs none.
            if (palette.empty() && tex.format != 7) continue;
            ds::texentry e;
            e.format = ds::texformat(tex.format);
            e.color0 = tex.color0 != 0;
            e.width = tex.width;
            e.height = tex.height;
            e.texels = tex.texdata;
            e.index = tex.spdata;
            // The original texels are shown first and that picture is encoded again, with the same
            // widening on both sides, so a mismatch comes from the encoding.
            expectexact(ds::showtexture(e, palette, ds::widening::replicate), e.format,
                        ds::widening::replicate);
            ++checked;
        }
    }
    EXPECT_GE(checked, 40);
}

// The viewer's images of the samples' materials (colour 0 and mirroring applied), listed in
// textures/NAME/index.tsv with their formats.
TEST(encodetextures, viewerimages)
{
    TAVRIK_NEED_SAMPLES();
    int checked = 0;
    for (const std::string& name : samplenames()) {
        const fs::path folder = fs::path(samplesdir()) / "textures" / name;
        const std::vector<std::string> rows =
            splitlines(readtextfile((folder / "index.tsv").string()));
        for (std::size_t i = 1; i < rows.size(); ++i) {
            std::vector<std::string> f;
            std::stringstream ss(rows[i]);
            for (std::string field; std::getline(ss, field, '\t');)
                f.push_back(field);
            // Field 4 is the format number and field 7 the image's file name, so a row needs at
            // least eight fields.
            if (f.size() < 8) continue;
            SCOPED_TRACE(name + " " + f[7]);
            // These images need the shift widening: it turns a 5-bit 31 into 248, where
            // replication gives 255.
            expectexact(readimage((folder / f[7]).string()), ds::texformat(std::stoi(f[4])),
                        ds::widening::shift);
            ++checked;
        }
    }
    EXPECT_GE(checked, 40);
}
