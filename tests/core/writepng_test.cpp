// The PNG writer into memory: the same bytes as the file writer, read back to the same texels.
#include <gtest/gtest.h>

#include "core/writepng.h"
#include "support/capture.h"
#include "support/picture.h"

using namespace tavrik::core;

// Encodes a small image to memory and to a scratch file, compares the bytes, then decodes them to
// check that size and texels survive; an image without width must fail with its message.
TEST(writepngbytes, samebytesasthefile)
{
    image img{3, 2, {}};
    // Odd texels have alpha 0 but a red of 40, 120 or 200, so a writer that clears the colour of
    // transparent pixels fails the comparison.
    for (int i = 0; i < 6; ++i)
        img.texels.push_back(rgba{std::uint8_t(40 * i), std::uint8_t(255 - i), 7,
                                  std::uint8_t(i % 2 ? 0 : 255 - 50 * i)});
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(writepngbytes(img, bytes, error)) << error;

    scratchdir dir;
    ASSERT_TRUE(writepng(dir.path("a.png"), img, error)) << error;
    EXPECT_EQ(readtextfile(dir.path("a.png")), std::string(bytes.begin(), bytes.end()));

    std::optional<picture> p = readpicturebytes(std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 3);
    EXPECT_EQ(p->height, 2);
    EXPECT_EQ(p->pixels, img.texels);
}

TEST(writepngbytes, emptyimage)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(writepngbytes(image{0, 4, {}}, bytes, error));
    EXPECT_EQ(error, "an empty image cannot be written as PNG");
}
