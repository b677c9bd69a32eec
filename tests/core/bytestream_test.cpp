// The read primitives at the end of the stream.
#include <gtest/gtest.h>

#include "core/bytestream.h"

using namespace tavrik::core;

// Bytes past the end read as 0xFF, so a lone 0xFE gives 0xFFFE. Since real data can also be
// 0xFFFF, only the overrun flag tells the two apart.
TEST(read32, pastend)
{
    const std::uint8_t bytes[] = {0x34, 0x12};
    bytestream s{bytes};
    std::uint32_t w = read32(s);
    EXPECT_EQ(w & 0xFFFF, 0x1234u);
    EXPECT_EQ(w >> 16, 0xFFFFu);
    EXPECT_TRUE(s.overrun);
}

TEST(read16, pastend)
{
    const std::uint8_t one[] = {0xFE};
    bytestream s{one};
    EXPECT_EQ(read16(s), 0xFFFEu);
    EXPECT_EQ(read16(s), 0xFFFFu);
    const std::uint8_t ff[] = {0xFF, 0xFF};
    bytestream t{ff};
    EXPECT_EQ(read16(t), 0xFFFFu);
    EXPECT_FALSE(t.overrun);
}
