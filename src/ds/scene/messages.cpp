// warningline, damageline, nothingtodraw and the scene's diagnostics.
#include "ds/scene/messages.h"

#include "core/numbers.h"
#include "core/printable.h"
#include "core/result.h"

namespace tavrik::ds
{

using core::diagnostic;
using core::printable;
using core::severity;

// The name in `w.what` is passed on as it is, whereas damageline puts names through printable.
std::string warningline(const scenewarning& w, const char* shown)
{
    return w.notextures ? w.what + ": " + shown + " without textures" : w.what;
}

std::string damageline(const scenemodel& m)
{
    if (!m.damaged) return {};
    return "model " + std::to_string(m.index) + " '" + printable(m.name) + "': damaged at byte " +
           core::hex(m.damaged->offset) + ": " + printable(m.damaged->what);
}

std::string nothingtodraw(const scene& s)
{
    // One triangle anywhere settles it, so a damaged model is not mentioned here as long as
    // something can be drawn.
    for (const scenemodel& m : s.models)
        for (const scenepolygon& p : m.polygons)
            if (!p.indices.empty()) return {};
    // The first damaged model is given as the reason, even when others are damaged too.
    for (const scenemodel& m : s.models)
        if (m.damaged) return "nothing to draw: " + damageline(m);
    return "nothing to draw: no model draws a triangle";
}

std::optional<diagnostic> damagenote(const scenemodel& m, const std::string& path)
{
    if (!m.damaged) return std::nullopt;
    return diagnostic{severity::warning, path, m.damaged->offset, damageline(m)};
}

std::vector<diagnostic> notes(const scene& s, const std::string& path, const char* shown, int only)
{
    std::vector<diagnostic> out;
    for (const scenewarning& w : s.warnings)
        out.push_back({severity::warning, path, {}, warningline(w, shown)});
    // A failure is a plain diagnostic without a model index to compare with `only`, so all are
    // left out when one model is chosen.
    if (only < 0)
        for (const diagnostic& f : s.failures)
            out.push_back(core::about(path, f));
    // Compared by m.index and not by position: if model 0 could not be read, the first element
    // here is model 1.
    for (const scenemodel& m : s.models)
        if (std::optional<diagnostic> d = damagenote(m, path); d && (only < 0 || m.index == only))
            out.push_back(*d);
    return out;
}

} // namespace tavrik::ds
