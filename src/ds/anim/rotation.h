// The basis form of a joint animation's rotation records (the compressed form is a node's,
// in core/rotation.h); used by the joint animation reader.
#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

namespace tavrik::ds
{

// The basis form: five u16 words holding the first two rows and, in their low bits, m12.
glm::mat3 basisrotation(const std::array<std::uint16_t, 5>& w);

} // namespace tavrik::ds
