// The fixture of the rendering tests: a current offscreen context, the viewer and matrix
// state at their initial values, packed command words and translation matrices.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "classic/matrix.h"
#include "classic/state.h"
#include "support/glfeedback.h"
#include "writer.h"

class rendertest : public ::testing::Test
{
  protected:
    void SetUp() override;
    tavrik::classic::viewerstate v; // the state that the drawing reads and the object pass writes
};

// a packed command word: four codes, the first in the lowest byte
constexpr std::uint32_t pack(std::uint32_t c0, std::uint32_t c1 = 0, std::uint32_t c2 = 0,
                             std::uint32_t c3 = 0)
{
    return c0 | c1 << 8 | c2 << 16 | c3 << 24;
}

tavrik::classic::matrix translation(float x, float y, float z);
