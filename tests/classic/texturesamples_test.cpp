// Decodes every bound material of every sample model file and compares it with the
// images that an independent check expects (samples/textures/NAME/, listed in index.tsv).
#include "classic/listing.h"
#include "core/decode.h"
#include "support/capture.h"
#include "support/picture.h"
#include "support/samples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tavrik::core;
using namespace tavrik::classic;

namespace
{

namespace fs = std::filesystem;

// Compares decoded sample textures with reference images, texel by texel. For each sample that has
// an index.tsv, the model file is loaded into tables, the index is read into rows, and each row
// picks a material by model and material number, whose decoded image is held against the listed
// PNG. The number of materials with a nonzero format must equal the number of rows, so a texture
// missing from either side is noticed.
struct imagerow {
    std::size_t model, material;
    std::string texname, png;
};

// The rows of textures/NAME/index.tsv after its header line.
std::vector<imagerow> readindex(const fs::path& file)
{
    std::vector<imagerow> rows;
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string field; std::getline(ss, field, '\t');)
            f.push_back(field);
        // Fields 0, 1, 2 and 7 are used, so shorter lines are dropped. That includes a line whose
        // eighth field is empty, as getline yields no field after a final tab.
        if (f.size() < 8) continue;
        rows.push_back({std::stoul(f[0]), std::stoul(f[1]), f[2], f[7]});
    }
    return rows;
}

TEST(decodematerial, samples)
{
    TAVRIK_NEED_SAMPLES();
    const fs::path samples = samplesdir();
    int checked = 0;
    for (const std::string& name : samplenames()) {
        const fs::path index = samples / "textures" / name / "index.tsv";
        if (!fs::exists(index)) continue;
        SCOPED_TRACE(name);
        tables t;
        ASSERT_TRUE(loadquietly(samples / (name + ".tavrik"), t));

        std::vector<imagerow> rows = readindex(index);
        std::size_t bound = 0;
        for (const modelinfo& model : t.models)
            for (const matinfo& m : model.mats)
                bound += m.format != 0;
        // A mismatch is recorded without stopping, so the listed images are still compared.
        EXPECT_EQ(bound, rows.size()) << "bound materials against listed images";

        for (const imagerow& row : rows) {
            SCOPED_TRACE(row.png);
            // These two checks end the test before a bad row could index past the vectors.
            ASSERT_LT(row.model, t.models.size());
            ASSERT_LT(row.material, t.models[row.model].mats.size());
            const matinfo& m = t.models[row.model].mats[row.material];
            EXPECT_EQ(m.texname, row.texname);
            std::optional<picture> expect =
                readpicture((samples / "textures" / name / row.png).string());
            ASSERT_TRUE(expect);
            image got = decodematerial(m);
            EXPECT_EQ(got.width, expect->width);
            EXPECT_EQ(got.height, expect->height);
            std::size_t differ = 0, first = got.texels.size();
            // Bounded by the shorter image, so a size mismatch reported above cannot cause a read
            // past either one.
            for (std::size_t i = 0; i < got.texels.size() && i < expect->pixels.size(); ++i)
                if (got.texels[i] != expect->pixels[i]) {
                    if (!differ) first = i;
                    ++differ;
                }
            EXPECT_EQ(differ, 0u) << "first at texel " << first;
            ++checked;
        }
    }
    // Samples without an index are skipped, so without this check a run that compared nothing
    // would pass.
    EXPECT_GT(checked, 0);
}

} // namespace
