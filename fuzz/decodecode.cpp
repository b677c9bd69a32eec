// Fuzz target: the render command decoder on arbitrary streams and model sizes.
// Input: object, polygon and material counts (one byte each), a byte that moves the end
// offset past the end of the file, then the stream.
#include <cstddef>
#include <cstdint>

#include "classic/decodecode.h"
#include "common.h"
#include "core/trace.h"

using namespace tavrik::core;
using namespace tavrik::classic;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    modelinfo m;
    m.objs.resize(data[0]);
    m.polys.resize(data[1]);
    m.mats.resize(data[2]);
    std::size_t past = data[3] & 0x80 ? data[3] & 0x7F : 0;
    bytestream s{{data, size}};
    if (decodecode(s, 4, size + past, m, {})) checkmodel(m);
    return 0;
}
