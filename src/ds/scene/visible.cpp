// atalphazero, alphazerocounts and invisibleline.
#include "ds/scene/visible.h"

#include <optional>

#include "core/diagnostic.h"
#include "core/numbers.h"
#include "core/printable.h"

namespace tavrik::ds
{

bool atalphazero(const scenemodel& m, const scenepolygon& p)
{
    const std::size_t k = static_cast<std::size_t>(p.material);
    return p.material >= 0 && k < m.materials.size() && m.materials[k].alpha == 0;
}

counts alphazerocounts(const scenemodel& m)
{
    counts c;
    for (const scenepolygon& p : m.polygons)
        if (!p.hidden && atalphazero(m, p)) {
            c.vertices += static_cast<int>(p.vertices.size());
            c.triangles += p.triangles;
            c.quads += p.quads;
        }
    c.polygons = c.triangles + c.quads;
    return c;
}

std::string invisibleline(const scenemodel& m, alphazero rule)
{
    bool hidden = false, clear = false;
    std::optional<extents> box;
    std::size_t vertices = 0;
    for (const scenepolygon& p : m.polygons) {
        if (p.indices.empty()) continue;
        if (p.hidden || (rule == alphazero::hidden && atalphazero(m, p))) {
            (p.hidden ? hidden : clear) = true;
            continue;
        }
        for (const scenevertex& v : p.vertices) {
            if (!box) box = extents{v.position, v.position};
            box->min = glm::min(box->min, v.position);
            box->max = glm::max(box->max, v.position);
        }
        vertices += p.vertices.size();
    }
    if (box && box->min != box->max) return {};
    std::string why;
    if (box)
        why = "all of the " + core::counted(vertices, "vertex", "vertices") +
              " it draws lie in one point, (" + core::shortfloat(box->min.x) + ", " +
              core::shortfloat(box->min.y) + ", " + core::shortfloat(box->min.z) + ")";
    else if (hidden && clear)
        why = "every draw is hidden by its node's visibility or at alpha 0";
    else if (hidden)
        why = "every draw is hidden by its node's visibility";
    else if (clear)
        why = "every draw is at alpha 0";
    else
        return {}; // no draw at all: nothing was asked to show
    return "model " + std::to_string(m.index) + " '" + core::printable(m.name) +
           "' draws nothing visible: " + why;
}

} // namespace tavrik::ds
