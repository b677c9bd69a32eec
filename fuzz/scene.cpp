// Fuzz target: from file bytes to the DS view's scene (input layout: a 4-byte length, the
// model file, the companion texture file), then the scene again in a turned view. Every index
// must lie in the array it indexes and every number must be finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <glm/gtc/matrix_transform.hpp>

#include "scene/loadscene.h"
#include "scene/stream.h"

namespace
{

void broken(const char* what, long value)
{
    std::fprintf(stderr, "broken scene: %s %ld\n", what, value);
    std::abort();
}

void checkindex(const char* what, long index, std::size_t size, bool none = true)
{
    if ((none && index == -1) || (index >= 0 && static_cast<std::size_t>(index) < size)) return;
    broken(what, index);
}

template <class V> void checkfinite(const char* what, const V& v)
{
    for (int i = 0; i < V::length(); ++i)
        if (!std::isfinite(v[i])) broken(what, i);
}

void checkmodel(const scene& s, const scenemodel& m)
{
    for (const scenenode& n : m.nodes) {
        checkindex("node parent", n.parent, m.nodes.size());
        for (int c = 0; c < 4; ++c)
            checkfinite("node world", n.world[c]);
    }
    for (const scenematerial& mat : m.materials)
        checkindex("material texture", mat.texture, s.textures.size());
    for (const matrixsource& src : m.sources)
        for (const influence& f : src.influences) {
            checkindex("influence node", f.node, m.nodes.size());
            if (!std::isfinite(f.weight)) broken("influence weight", 0);
        }
    for (const scenepolygon& p : m.polygons) {
        checkindex("polygon material", p.material, m.materials.size());
        checkindex("polygon node", p.node, m.nodes.size());
        checkindex("polygon", p.polygon, m.source.polygons.size(), false);
        for (std::uint32_t i : p.indices)
            checkindex("triangle index", i, p.vertices.size(), false);
        if (p.indices.size() != 3 * static_cast<std::size_t>(p.triangles + 2 * p.quads))
            broken("triangle count", static_cast<long>(p.indices.size()));
        for (const scenevertex& v : p.vertices) {
            checkindex("vertex source", v.source, m.sources.size());
            checkfinite("position", v.position);
            checkfinite("normal", v.normal);
            checkfinite("colour", v.colour);
            checkfinite("uv", v.uv);
            checkfinite("local", v.local);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    std::size_t n =
        data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::size_t>(data[3]) << 24;
    bytespan rest{data + 4, size - 4};
    n = std::min(n, rest.size());
    std::string error;
    std::optional<scene> s = loadscenebytes(rest.first(n), rest.subspan(n), error);
    if (!s) return 0;
    const glm::mat4 view = glm::rotate(glm::mat4(1.0f), 0.5f, glm::vec3(1, 1, 0));
    for (scenemodel& m : s->models) {
        checkmodel(*s, m);
        runstream(m, restpose(m), view, s->textures);
        checkmodel(*s, m);
    }
    return 0;
}
