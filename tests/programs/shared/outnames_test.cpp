// The output names of a run: the one cleaner, and names claimed once, a taken one renamed
// with the next free suffix whether a file or a folder took it first.
#include <gtest/gtest.h>

#include "programs/shared/outnames.h"

using tavrik::programs::outputnames;
using tavrik::programs::safename;

TEST(safename, cleansallbutnamebytes)
{
    const std::pair<std::string, std::string> cases[] = {
        {"ok-name_1.x", "ok-name_1.x"},
        {"a/b", "a_b"},
        {"l\nf\x1b\a\r", "l_f___"},
        {".", "_"},
        {"..", "__"},
        {".hidden", "_hidden"},
        {"", "_"},
        {"\xC2\x9B", "__"},
        {"x..y", "x..y"},
    };
    for (const auto& [name, want] : cases)
        EXPECT_EQ(safename(name), want) << name;
}

TEST(outputnames, claimedonce)
{
    struct claimcase {
        std::string base, extension;
        std::string path;
        bool renamed;
    };
    const claimcase cases[] = {
        {"out/a", ".glb", "out/a.glb", false},
        {"out/a", ".glb", "out/a-2.glb", true},
        {"out/./a", ".glb", "out/a-3.glb", true},
        {"out/a-4", ".glb", "out/a-4.glb", false},
        {"out/a", ".glb", "out/a-5.glb", true}, // past the one taken under its own name
        // a file first, then a folder of its name: the folder renamed, for later ones too
        {"out/same", ".tavrik", "out/same.tavrik", false},
        {"out/same.tavrik/inner", ".tavrik", "out/same.tavrik-2/inner.tavrik", true},
        {"out/same.tavrik/other", ".tavrik", "out/same.tavrik-2/other.tavrik", true},
        // a folder first, then a file of its name
        {"out/d/x", ".png", "out/d/x.png", false},
        {"out/d", "", "out/d-2", true},
        {"/abs/a", ".png", "/abs/a.png", false},
        {"/abs/a", ".png", "/abs/a-2.png", true},
    };
    outputnames names;
    for (const claimcase& c : cases) {
        SCOPED_TRACE(c.base + c.extension);
        const outputnames::claimed got = names.claim(c.base, c.extension);
        EXPECT_EQ(got.path, c.path);
        EXPECT_EQ(got.renamed, c.renamed);
    }
    // many of one name each take the next suffix
    outputnames many;
    for (int k = 1; k <= 4096; ++k)
        ASSERT_EQ(many.claim("o/m", ".x").path,
                  k == 1 ? "o/m.x" : "o/m-" + std::to_string(k) + ".x");
}
