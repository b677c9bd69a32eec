// damageline and nothingtodraw, with the names made printable.
#include "ds/scene/messages.h"

#include <cstdio>

#include "core/printable.h"

namespace tavrik::ds
{

using core::printable;

std::string damageline(const scenemodel& m)
{
    if (!m.damaged) return {};
    char at[32];
    std::snprintf(at, sizeof at, "0x%zx", m.damaged->offset);
    return "model " + std::to_string(m.index) + " '" + printable(m.name) + "': damaged at byte " +
           at + ": " + printable(m.damaged->what);
}

std::string nothingtodraw(const scene& s)
{
    for (const scenemodel& m : s.models)
        for (const scenepolygon& p : m.polygons)
            if (!p.indices.empty()) return {};
    for (const scenemodel& m : s.models)
        if (m.damaged) return "nothing to draw: " + damageline(m);
    return "nothing to draw: no model draws a triangle";
}

} // namespace tavrik::ds
