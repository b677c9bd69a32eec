// Fuzz target: from file bytes to the DS view's scene (input layout: a 4-byte length, the
// model file, the companion texture file), then the scene again in a turned view. Every index
// must lie in the array it indexes and every number must be finite.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#include "ds/scene/loadscene.h"
#include "ds/scene/stream.h"
#include "support/scenecheck.h"

using namespace tavrik::core;
using namespace tavrik::ds;

namespace
{

// every built model must pass the same checks as in the damaged-file sweep
void check(const scene& s, const scenemodel& m)
{
    std::string fault = checkscenemodel(s, m);
    if (fault.empty()) return;
    std::fprintf(stderr, "broken scene: %s\n", fault.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    std::size_t n =
        data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::size_t>(data[3]) << 24;
    bytespan rest{data + 4, size - 4};
    n = std::min(n, rest.size());
    tavrik::core::result<scene> s = loadscenebytes(rest.first(n), rest.subspan(n));
    if (!s) return 0;
    const glm::mat4 view = glm::rotate(glm::mat4(1.0f), 0.5f, glm::vec3(1, 1, 0));
    for (scenemodel& m : s->models) {
        check(*s, m);
        runstream(m, restpose(m), view, s->textures);
        check(*s, m);
    }
    return 0;
}
