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
    // A negative index wraps to a huge `k` here, which does no harm because the sign is tested
    // before `k` is used.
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
    // This counts primitives, not draws: one draw of 4 triangles and 2 quads adds 6.
    c.polygons = c.triangles + c.quads;
    return c;
}

namespace
{

// Whether some triangle of `p` has an area, or with `edges` some edge a length.
bool spans(const scenepolygon& p, bool edges)
{
    auto at = [&](std::uint32_t k) {
        // An index past the vertices reads as the origin, so a damaged draw is measured without
        // reading out of bounds.
        return k < p.vertices.size() ? p.vertices[k].position : glm::vec3(0.0f);
    };
    if (edges) {
        // Edges are index pairs; the bound drops an odd index left at the end.
        for (std::size_t i = 0; i + 2 <= p.edges.size(); i += 2)
            if (at(p.edges[i]) != at(p.edges[i + 1])) return true;
        return false;
    }
    for (std::size_t i = 0; i + 3 <= p.indices.size(); i += 3) {
        const glm::vec3 a = at(p.indices[i]);
        // The cross product is zero when the corners lie on one line, as with (0, 0, 0), (1, 0,
        // 0), (2, 0, 0). The comparison is exact, with no tolerance, so even a very thin triangle
        // counts as having an area.
        if (glm::cross(at(p.indices[i + 1]) - a, at(p.indices[i + 2]) - a) != glm::vec3(0.0f))
            return true;
    }
    return false;
}

std::string point(glm::vec3 v)
{
    return "(" + core::shortfloat(v.x) + ", " + core::shortfloat(v.y) + ", " +
           core::shortfloat(v.z) + ")";
}

} // namespace

invisibility invisibleof(const scenemodel& m, alphazero rule)
{
    invisibility out;
    bool hidden = false, clear = false;
    std::optional<extents> box;
    for (const scenepolygon& p : m.polygons) {
        // A draw without indices sets neither flag, so a model made only of these ends as none.
        if (p.indices.empty()) continue;
        const bool atzero = atalphazero(m, p);
        if (p.hidden || (rule == alphazero::hidden && atzero)) {
            (p.hidden ? hidden : clear) = true;
            continue;
        }
        // One draw with any extent settles the answer, and the default result, none, drops what
        // was gathered so far. A draw at alpha 0 gets here only when the rule does not leave it
        // out, and is then judged by its edges.
        if (spans(p, atzero)) return {};
        for (const scenevertex& v : p.vertices) {
            if (!box) box = extents{v.position, v.position};
            box->min = glm::min(box->min, v.position);
            box->max = glm::max(box->max, v.position);
        }
        out.vertices += p.vertices.size();
    }
    // The box exists only if some draw got past the hidden and alpha tests, so point and flat win
    // over hidden and clear. It spans all such draws together: one collapsed at (0, 0, 0) and
    // another at (0, 16, 0) make flat, not point.
    if (box) {
        out.why = box->min == box->max ? invisibility::point : invisibility::flat;
        out.box = *box;
    } else {
        out.why = hidden && clear ? invisibility::hiddenorclear
                  : hidden        ? invisibility::hidden
                  : clear         ? invisibility::clear
                                  : invisibility::none; // no draw at all: nothing to show
    }
    return out;
}

std::string invisibleline(const scenemodel& m, const invisibility& i)
{
    const std::string drawn = core::counted(i.vertices, "vertex", "vertices");
    std::string why;
    switch (i.why) {
    case invisibility::none:
        return {};
    case invisibility::hidden:
        why = "every draw is hidden by its node's visibility";
        break;
    case invisibility::clear:
        why = "every draw is at alpha 0";
        break;
    case invisibility::hiddenorclear:
        why = "every draw is hidden by its node's visibility or at alpha 0";
        break;
    case invisibility::point:
        // For point the box's two corners are equal, so either one names the place.
        why = "all of the " + drawn + " it draws lie in one point, " + point(i.box.min);
        break;
    case invisibility::flat:
        why = "every polygon it draws is flat to a line or a point, its " + drawn + " within " +
              point(i.box.min) + " to " + point(i.box.max);
        break;
    }
    return "model " + std::to_string(m.index) + " '" + core::printable(m.name) +
           "' draws nothing visible: " + why;
}

std::string invisibleline(const scenemodel& m, alphazero rule)
{
    return invisibleline(m, invisibleof(m, rule));
}

} // namespace tavrik::ds
