// Fuzz target: the whole load path from file bytes: the container walk, the model and
// texture block readers, the companion texture file and binding.
// Input: a 4-byte little-endian length n, then n bytes of model file, then the companion
// texture file (used only when the model file yields no texture table).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "checks.h"
#include "driver/loadbytes.h"
#include "formats/trace.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    traceout = nullptr;
    askonunknown = false;
    if (size < 4) return 0;
    std::size_t n = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::size_t>(data[3]) << 24;
    bytespan rest{data + 4, size - 4};
    n = std::min(n, rest.size());
    tables t;
    if (loadmodelbytes(rest.first(n), rest.subspan(n), t))
        for (const modelinfo& m : t.models) checkmodel(m);
    return 0;
}
