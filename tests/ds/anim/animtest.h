// Helpers of the animation tests: one-animation files from the fixture writer, reading them back,
// and the rotation check.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "animwriter.h"
#include "ds/anim/readanim.h"

inline bytes jointfile(const wjoint& a)
{
    return writeanimfile("BCA0", "JNT0", {{"anim", writejoint(a)}});
}
inline bytes patternfile(const wpattern& a)
{
    return writeanimfile("BTP0", "PAT0", {{"anim", writepattern(a)}});
}
inline bytes srtfile(const wsrt& a)
{
    return writeanimfile("BTA0", "SRT0", {{"anim", writesrt(a)}});
}
inline bytes matfile(const wmatanim& a)
{
    return writeanimfile("BMA0", "MAT0", {{"anim", writematanim(a)}});
}
inline bytes visfile(const wvisibility& a)
{
    return writeanimfile("BVA0", "VIS0", {{"anim", writevisibility(a)}});
}

// Writes v over the two bytes at `at`, low byte first.
inline void set16at(bytes& out, std::size_t at, std::uint32_t v)
{
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The file's records; a failure (with its line) when the header is refused.
inline tavrik::ds::animfile readgood(const bytes& file)
{
    tavrik::core::result<tavrik::ds::animfile> f = tavrik::ds::readanimfile(file);
    EXPECT_TRUE(f) << f.error().text;
    return f ? *f : tavrik::ds::animfile{};
}

// The one line for the file's only animation when it was skipped, else "".
inline std::string skipline(const bytes& file)
{
    tavrik::ds::animfile f = readgood(file);
    if (f.skipped.empty()) return "";
    EXPECT_EQ(f.skipped.size(), 1u);
    return tavrik::ds::warningline(f.skipped.front());
}

// Orthonormal with determinant 1, to the precision that 12-bit fractions allow.
inline ::testing::AssertionResult isrotation(const glm::mat3& m)
{
    constexpr float tolerance = 2e-3f;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const float d = glm::dot(m[i], m[j]) - (i == j ? 1.0f : 0.0f);
            if (std::abs(d) > tolerance)
                return ::testing::AssertionFailure()
                       << "columns " << i << " and " << j << " give " << d;
        }
    const float det = glm::determinant(m);
    if (std::abs(det - 1) > tolerance)
        return ::testing::AssertionFailure() << "determinant " << det;
    return ::testing::AssertionSuccess();
}

// Track info words of the joint and texture transform animations.
constexpr std::uint32_t jointinfo(std::uint32_t first, std::uint32_t last, bool fx16 = false,
                                  std::uint32_t stepbits = 0)
{
    return first | last << 16 | (fx16 ? 1u : 0u) << 29 | stepbits << 30;
}
