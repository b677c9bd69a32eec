// Fuzz target: the whole load path from file bytes: the container walk, the model and
// texture block readers, the companion texture file and binding (input layout: loadinput).
#include <cstddef>
#include <cstdint>

#include "common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tavrik::classic::tables t;
    loadinput(data, size, t);
    return 0;
}
