// A model's material section: the material, texture and palette dictionaries, the lists of the
// materials each texture and palette goes to, and the material records. Called by writemdl0.
#pragma once

#include <span>

#include "ds/import/bytewriter.h"
#include "ds/scene/records.h"

namespace tavrik::ds
{

// A colour of 0..1 channels as the DS's 15 bits (red lowest), each channel the nearest 5-bit
// value.
std::uint16_t colour15(const glm::vec3& c);

// The section; names must pass badname (the caller checks them).
bytes materialsection(std::span<const scenematerial> materials);

} // namespace tavrik::ds
