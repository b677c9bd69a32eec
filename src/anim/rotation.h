// The two stored rotation forms that joint animations share with the model's nodes; used by the
// joint animation reader.
#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

// The compressed form: a u16 info (bits 0-3 the pivot index, 0..8; bit 4 pivot -1, bit 5 C = -B,
// bit 6 D = -A), then fx16 A and B. The caller checks the pivot index.
glm::mat3 pivotrotation(std::uint32_t info, std::int16_t a, std::int16_t b);

// The basis form: five u16 words holding the first two rows and, in their low bits, m12.
glm::mat3 basisrotation(const std::array<std::uint16_t, 5>& w);
