// What the drawing and the export rely on in a built scene: every index inside the array it
// indexes and every number finite. Shared by the scene's fuzz target and the damaged-file sweep.
#pragma once

#include <cmath>
#include <string>

#include "ds/scene/records.h"

namespace scenecheck
{

// An empty result means sound, which is what lets checkscenemodel chain these calls. With `none`
// set, -1 passes as "refers to nothing"; any other negative fails. Index 5 of 5 elements gives
// "node parent 5 of 5".
inline std::string badindex(const char* what, long index, std::size_t size, bool none = true)
{
    if ((none && index == -1) || (index >= 0 && static_cast<std::size_t>(index) < size)) return {};
    return std::string(what) + " " + std::to_string(index) + " of " + std::to_string(size);
}

// V is a vector type with a static length(), so one template serves positions, uvs and matrix
// columns. NaN and both infinities fail.
template <class V> std::string notfinite(const char* what, const V& v)
{
    for (int i = 0; i < V::length(); ++i)
        if (!std::isfinite(v[i])) return std::string(what) + " is not finite";
    return {};
}

} // namespace scenecheck

// Empty when model `m` of `s` is sound, else the first thing wrong with it.
inline std::string checkscenemodel(const tavrik::ds::scene& s, const tavrik::ds::scenemodel& m)
{
    using namespace scenecheck;
    std::string fault;
    // Keeps the first fault only; later checks still run but cannot replace it. The values under
    // test are compared and never used as indices here, so a damaged model can be walked to its
    // end.
    auto check = [&](std::string f) {
        if (fault.empty()) fault = std::move(f);
    };
    for (const tavrik::ds::scenenode& n : m.nodes) {
        check(badindex("node parent", n.parent, m.nodes.size()));
        // The matrix is checked as four vectors, since notfinite takes a vector.
        for (int c = 0; c < 4; ++c)
            check(notfinite("node world", n.world[c]));
    }
    // Textures belong to the scene, while the other arrays checked here belong to the model.
    for (const tavrik::ds::scenematerial& mat : m.materials)
        check(badindex("material texture", mat.texture, s.textures.size()));
    for (const tavrik::ds::matrixsource& src : m.sources)
        for (const tavrik::ds::influence& f : src.influences) {
            check(badindex("influence node", f.node, m.nodes.size()));
            if (!std::isfinite(f.weight)) check("influence weight is not finite");
            for (int c = 0; c < 4; ++c)
                check(notfinite("influence bind", f.bind[c]));
        }
    for (const tavrik::ds::scenepolygon& p : m.polygons) {
        check(badindex("polygon material", p.material, m.materials.size()));
        check(badindex("polygon node", p.node, m.nodes.size()));
        // Here -1 is a fault too: a drawn polygon must come from one in the source model.
        check(badindex("polygon", p.polygon, m.source.polygons.size(), false));
        for (std::uint32_t i : p.indices)
            check(badindex("triangle index", i, p.vertices.size(), false));
        // A triangle takes 3 indices and a quad, split in two, takes 6: 2 triangles and 3 quads
        // need 3 * (2 + 6) = 24. This catches lost or extra indices that are each in range.
        if (p.indices.size() != 3 * static_cast<std::size_t>(p.triangles + 2 * p.quads))
            check("polygon '" + p.name + "' has " + std::to_string(p.indices.size()) +
                  " indices for its counts");
        for (const tavrik::ds::scenevertex& v : p.vertices) {
            check(badindex("vertex source", v.source, m.sources.size()));
            check(notfinite("position", v.position));
            check(notfinite("normal", v.normal));
            check(notfinite("colour", v.colour));
            check(notfinite("uv", v.uv));
            check(notfinite("local", v.local));
            check(notfinite("local normal", v.localnormal));
        }
    }
    return fault;
}
