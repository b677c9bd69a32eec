// What the visibility animations of each name make of every polygon at each frame, and the
// polygons whose visibility some frame changes, gathered in groups.
#include "ds/export/visibility.h"

#include <algorithm>

#include "ds/scene/stream.h"

namespace tavrik::ds
{

namespace
{

// The hidden flag of every polygon at every frame of the animations of one name.
struct timeline {
    std::string name;
    std::vector<std::vector<bool>> hidden; // per frame, per polygon
};

// Whether the stream hides polygon `p` with `vis`: a draw follows the last visibility command
// before it, whose stored value the animation may replace. The same as running the stream
// again, which draws the same polygons whatever it shows of them.
bool hiddenwith(const scenepolygon& p, const std::vector<visibility>& vis)
{
    const std::size_t n = static_cast<std::size_t>(p.visnode);
    if (p.visnode < 0 || n >= vis.size() || vis[n] == visibility::stored) return p.hidden;
    return vis[n] == visibility::hidden;
}

timeline play(const scenemodel& m, const modelanims& a, const std::string& name)
{
    modelanims named;
    int frames = 1;
    for (const visibilityanim* v : a.visibilities)
        if (v->name == name) {
            named.visibilities.push_back(v);
            frames = std::max(frames, v->framecount);
        }
    timeline t{name, {}};
    for (int f = 0; f < frames; ++f) {
        const std::vector<visibility> vis = visibilityat(m, named, f);
        std::vector<bool> flags;
        for (const scenepolygon& p : m.polygons)
            flags.push_back(hiddenwith(p, vis));
        t.hidden.push_back(std::move(flags));
    }
    return t;
}

} // namespace

visplan planvisibility(const scenemodel& m, const modelanims& a)
{
    visplan plan;
    const std::size_t n = m.polygons.size();
    plan.group.assign(n, -1);
    for (const scenepolygon& p : m.polygons)
        plan.exported.push_back(!p.hidden);
    std::vector<timeline> lines;
    for (const visibilityanim* v : a.visibilities)
        if (std::none_of(lines.begin(), lines.end(),
                         [&](const timeline& t) { return t.name == v->name; }))
            lines.push_back(play(m, a, v->name));

    std::vector<std::size_t> first; // of each group: its first polygon, which stands for all
    for (std::size_t i = 0; i < n; ++i) {
        const scenepolygon& p = m.polygons[i];
        bool switched = false;
        for (const timeline& t : lines)
            for (const std::vector<bool>& frame : t.hidden)
                switched = switched || frame[i] != p.hidden;
        if (!switched) continue;
        plan.exported[i] = true;
        const visgroup g{p.visnode, !p.hidden};
        auto at = std::find_if(plan.groups.begin(), plan.groups.end(), [&](const visgroup& o) {
            return o.visnode == g.visnode && o.rest == g.rest;
        });
        if (at == plan.groups.end()) {
            plan.groups.push_back(g);
            first.push_back(i);
            at = plan.groups.end() - 1;
        }
        plan.group[i] = static_cast<int>(at - plan.groups.begin());
    }
    for (const timeline& t : lines) {
        playedvis p{t.name, static_cast<int>(t.hidden.size()), {}};
        for (std::size_t k : first) {
            std::vector<bool> shown;
            for (const std::vector<bool>& frame : t.hidden)
                shown.push_back(!frame[k]);
            p.shown.push_back(std::move(shown));
        }
        plan.played.push_back(std::move(p));
    }
    return plan;
}

} // namespace tavrik::ds
