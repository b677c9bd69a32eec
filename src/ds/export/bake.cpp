// bakeuvs: the scene's generated texture coordinates for the default camera, and their lines.
#include "ds/export/bake.h"

#include <algorithm>

#include "core/printable.h"
#include "ds/scene/texgen.h"

namespace tavrik::ds
{

using core::printable;

// Changes `s` in place, so whatever reads its models afterwards sees the coordinates made here. A
// negative `o.model` selects every model; an index that no model has changes nothing and gives no
// lines.
std::vector<std::string> bakeuvs(scene& s, const gltfoptions& o)
{
    std::vector<std::string> lines;
    for (scenemodel& m : s.models) {
        if (o.model >= 0 && m.index != o.model) continue;
        // One call covers the whole model; the loop below changes nothing and only decides which
        // materials get a line.
        generateuvs(m, defaultturn());
        for (std::size_t k = 0; k < m.materials.size(); ++k) {
            const scenematerial& mat = m.materials[k];
            // Polygons name their material by its place in `m.materials`, so `k` must stay that
            // index.
            const bool drawn =
                std::any_of(m.polygons.begin(), m.polygons.end(), [&](const scenepolygon& p) {
                    return p.material == static_cast<int>(k);
                });
            if (!drawn || mat.texture < 0 || !generatesuv(mat)) continue;
            // Every mode other than 2 that `generatesuv` accepts is reported as made from
            // positions.
            lines.push_back("model " + std::to_string(m.index) + " '" + printable(m.name) +
                            "': material '" + printable(mat.name) +
                            (mat.texgen == 2
                                 ? "' makes its texture coordinates from normals on the DS: "
                                   "exported as the default camera sees them at rest"
                                 : "' makes its texture coordinates from positions on the DS: "
                                   "exported as they are at rest"));
        }
    }
    return lines;
}

} // namespace tavrik::ds
