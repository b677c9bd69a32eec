// Matching animations to a model by name or by fit, and applying their values at a frame: node
// poses and visibility through the stream, materials' textures, texture matrices and colours.
#include "ds/scene/animate.h"

#include <algorithm>

#include "core/diagnostic.h"
#include "ds/anim/animfiles.h"
#include "ds/anim/evaluate.h"
#include "ds/anim/readanim.h"
#include "ds/scene/materials.h"
#include "ds/scene/stream.h"

namespace tavrik::ds
{

namespace
{

// The first material of that name, or -1; with duplicate names the later ones are never found.
int materialnamed(const scenemodel& m, const std::string& name)
{
    for (std::size_t i = 0; i < m.materials.size(); ++i)
        if (m.materials[i].name == name) return static_cast<int>(i);
    return -1;
}

// An animation of materials fits when every material it names exists.
template <class A> match matchbymaterials(const scenemodel& m, const A& a, bool byfit)
{
    // The name alone decides here, even when the model lacks some of the materials; bindentries
    // then warns about those.
    if (a.name == m.name) return match::name;
    // all_of is true for an empty list, so without the emptiness test an animation of no materials
    // would fit every model.
    const bool fits = byfit && !a.materials.empty() &&
                      std::all_of(a.materials.begin(), a.materials.end(),
                                  [&](const auto& e) { return materialnamed(m, e.material) >= 0; });
    return fits ? match::fit : match::none;
}

// An animation of nodes fits when it has as many as the model.
match matchbynodes(const scenemodel& m, const std::string& name, std::size_t nodes, bool byfit)
{
    if (name == m.name) return match::name;
    // An animation of no nodes must not fit a model of no nodes, hence the test for more than
    // zero.
    return byfit && nodes > 0 && nodes == m.nodes.size() ? match::fit : match::none;
}

// Resolves names to indices once, so that playing a frame looks up none. The result keeps a
// pointer to `a`, which has to stay where it is.
template <class A>
boundanim<A> bindentries(const scenemodel& m, const A& a, const char* kind,
                         std::vector<std::string>& warnings)
{
    boundanim<A> b{&a, {}};
    for (const auto& e : a.materials) {
        const int k = materialnamed(m, e.material);
        if (k < 0)
            warnings.push_back(std::string(kind) + " animation '" + a.name + "' drives material '" +
                               e.material + "', which model '" + m.name + "' lacks: skipped");
        // Pushed for a missing material too: entry k must stay in line with the animation's own
        // materials[k], and the players skip the -1.
        b.material.push_back(k);
    }
    return b;
}

// The images that each key of each bound entry shows, decoded now.
std::vector<std::vector<int>> patternimages(scene& s, const boundanim<patternanim>& b)
{
    // Indexed by entry, then by key. Each key gets a value, -1 where there is no texture table or
    // no bound material, so that the index from keyat fits the inner list.
    std::vector<std::vector<int>> out;
    for (std::size_t k = 0; k < b.anim->materials.size(); ++k) {
        std::vector<int> images;
        for (const patternkey& key : b.anim->materials[k].keys) {
            const std::string& tex = b.anim->texnames[static_cast<std::size_t>(key.texindex)];
            const std::string pal =
                key.palindex >= 0 ? b.anim->palnames[static_cast<std::size_t>(key.palindex)] : "";
            images.push_back(
                s.table && b.material[k] >= 0 ? imagefor(s.textures, *s.table, tex, pal) : -1);
        }
        out.push_back(std::move(images));
    }
    return out;
}

// The key that entry k of a pattern shows at the frame: the last at or before it.
std::size_t keyat(const patterntracks& t, int frame)
{
    std::size_t shown = 0;
    // Runs through the whole list and keeps the last hit, which relies on the keys being in rising
    // frame order. With keys at 0, 10 and 20, frame 14 shows key 1; a frame before the first key
    // shows key 0.
    for (std::size_t i = 0; i < t.keys.size(); ++i)
        if (t.keys[i].frame <= frame) shown = i;
    return shown;
}

} // namespace

std::vector<scenematerial> materialsat(const modelanims& a, int frame)
{
    // Starts from the rest materials, not from those last shown, so frames can be asked for in any
    // order and nothing of an earlier one remains.
    std::vector<scenematerial> out = a.rest;
    for (std::size_t p = 0; p < a.patterns.size(); ++p) {
        const boundanim<patternanim>& b = a.patterns[p];
        const int f = wrapframe(frame, b.anim->framecount);
        for (std::size_t k = 0; k < b.material.size(); ++k) {
            // keyat returns 0 even for an entry without keys, whose image list is empty, so such
            // an entry must be skipped before the lookup.
            if (b.material[k] < 0 || b.anim->materials[k].keys.empty()) continue;
            // patternimages runs parallel to patterns: p picks the pattern, k its entry, and the
            // last index is the key.
            const int image = a.patternimages[p][k][keyat(b.anim->materials[k], f)];
            // An image of -1 leaves the texture set so far, from the rest materials or an earlier
            // pattern.
            if (image >= 0) out[static_cast<std::size_t>(b.material[k])].texture = image;
        }
    }
    for (const boundanim<srtanim>& b : a.srts)
        for (std::size_t k = 0; k < b.material.size(); ++k) {
            if (b.material[k] < 0) continue;
            const std::optional<texsrt> t = evaluatesrt(*b.anim, k, frame);
            scenematerial& mat = out[static_cast<std::size_t>(b.material[k])];
            // The whole transform is replaced, not combined: of two animations that drive one
            // material, the later one wins in every part.
            mat.texmatrix = true;
            mat.texscale = glm::vec2(t->scales, t->scalet);
            mat.texsin = t->rotation.sin;
            mat.texcos = t->rotation.cos;
            mat.textranslation = glm::vec2(t->transs, t->transt);
        }
    for (const boundanim<materialanim>& b : a.colours)
        for (std::size_t k = 0; k < b.material.size(); ++k) {
            if (b.material[k] < 0) continue;
            const std::optional<materialcolours> c = evaluatematerial(*b.anim, k, frame);
            scenematerial& mat = out[static_cast<std::size_t>(b.material[k])];
            // Only the colours and alpha change, so a texture or matrix set by the loops above
            // stays.
            mat.diffuse = c->diffuse;
            mat.ambient = c->ambient;
            mat.specular = c->specular;
            mat.emission = c->emission;
            mat.alpha = c->alpha;
        }
    return out;
}

bool anybound(const modelanims& a)
{
    // `rest` is not looked at, as bindanims fills it even when no animation applies.
    return !a.joints.empty() || !a.patterns.empty() || !a.srts.empty() || !a.colours.empty() ||
           !a.visibilities.empty();
}

match matchof(const scenemodel& m, const jointanim& a, bool byfit)
{
    return matchbynodes(m, a.name, a.nodes.size(), byfit);
}

match matchof(const scenemodel& m, const patternanim& a, bool byfit)
{
    return matchbymaterials(m, a, byfit);
}

match matchof(const scenemodel& m, const srtanim& a, bool byfit)
{
    return matchbymaterials(m, a, byfit);
}

match matchof(const scenemodel& m, const materialanim& a, bool byfit)
{
    return matchbymaterials(m, a, byfit);
}

match matchof(const scenemodel& m, const visibilityanim& a, bool byfit)
{
    return matchbynodes(m, a.name, static_cast<std::size_t>(a.nodecount), byfit);
}

modelanims bindanims(scene& s, const scenemodel& m, const std::vector<animfile>& files, bool byfit,
                     std::vector<std::string>& warnings)
{
    modelanims out;
    out.rest = m.materials;
    // Picks the matchof overload by the animation's type, so one test serves all five lists.
    auto applies = [&](const auto& a) { return matchof(m, a, byfit) != match::none; };
    for (const animfile& f : files) {
        for (const jointanim& a : f.joints) {
            if (!applies(a)) continue;
            // Nodes can be left over only after a match by name, since a fit needs equal counts.
            // Those with bit 0 of their flags set are not counted: for a model of 10 nodes and an
            // animation of 12, one of the last two flagged, the warning says 1 node.
            std::size_t lacking = 0;
            for (std::size_t i = m.nodes.size(); i < a.nodes.size(); ++i)
                lacking += a.nodes[i].flags & 1 ? 0 : 1;
            if (lacking > 0)
                warnings.push_back("joint animation '" + a.name + "' drives " +
                                   core::counted(lacking, "node", "nodes") + " past the " +
                                   std::to_string(m.nodes.size()) + " of model '" + m.name +
                                   "': skipped");
            // Bound despite the warning; jointpose stops at the model's last node.
            out.joints.push_back(&a);
        }
        for (const patternanim& a : f.patterns)
            if (applies(a)) {
                // The pattern is pushed before its images because patternimages reads the bound
                // entry. Both lists grow together, which keeps index p the same in each.
                out.patterns.push_back(
                    bindentries(m, a, core::infoof(animkind::pattern).words, warnings));
                out.patternimages.push_back(patternimages(s, out.patterns.back()));
            }
        for (const srtanim& a : f.srts)
            if (applies(a))
                out.srts.push_back(bindentries(m, a, core::infoof(animkind::srt).words, warnings));
        for (const materialanim& a : f.materials)
            if (applies(a))
                out.colours.push_back(
                    bindentries(m, a, core::infoof(animkind::material).words, warnings));
        for (const visibilityanim& a : f.visibilities) {
            if (!applies(a)) continue;
            const std::size_t nodes = static_cast<std::size_t>(a.nodecount);
            // The comparison also guards the subtraction in the message, which is unsigned and
            // would wrap round for a smaller count.
            if (nodes > m.nodes.size())
                warnings.push_back("visibility animation '" + a.name + "' drives " +
                                   std::to_string(nodes - m.nodes.size()) + " node(s) past the " +
                                   std::to_string(m.nodes.size()) + " of model '" + m.name +
                                   "': skipped");
            out.visibilities.push_back(&a);
        }
    }
    return out;
}

std::vector<visibility> visibilityat(const scenemodel& m, const modelanims& a, int frame)
{
    std::vector<visibility> out;
    if (a.visibilities.empty()) return out;
    // Every node starts as stored and keeps that unless an animation has a value for it. The
    // animations run in binding order, so the last one with a value decides.
    out.assign(m.nodes.size(), visibility::stored);
    for (const visibilityanim* v : a.visibilities)
        for (std::size_t n = 0; n < out.size(); ++n)
            if (const std::optional<bool> shown = evaluatevisibility(*v, n, frame))
                out[n] = *shown ? visibility::shown : visibility::hidden;
    return out;
}

bool bindsbyfit(const scene& s, bool given, bool onefile)
{
    return given && onefile && s.models.size() == 1;
}

std::vector<modelanims> bindall(scene& s, const std::vector<animfile>& files, bool byfit,
                                std::vector<std::string>& warnings, int only, bool idle)
{
    std::vector<modelanims> out;
    // A model left out still gets an entry, so that the result's index stays the model's place in
    // s.models. `only` is compared with the model's own index field, not with that place.
    for (const scenemodel& m : s.models)
        out.push_back(only < 0 || m.index == only ? bindanims(s, m, files, byfit, warnings)
                                                  : modelanims{});
    if (!idle) return out;
    for (const animfile& f : files) {
        // Tested against all models, those that `only` left out included: a file that plays on one
        // of them draws no warning here.
        bool plays = false;
        eachlist(f, [&](const auto& list) {
            for (const auto& a : list)
                for (const scenemodel& m : s.models)
                    plays = plays || matchof(m, a, byfit) != match::none;
        });
        // a file whose every animation was skipped has its lines already
        if (!animnames(f).empty() && !plays)
            warnings.push_back("no animation of " + f.path + " plays on a model of this file");
    }
    return out;
}

std::vector<nodetransform> jointpose(const scenemodel& m, const jointanim& a, int frame)
{
    std::vector<nodetransform> pose = restpose(m);
    // Stops at the shorter of the two lists, so extra nodes on either side are harmless to the
    // indexing: the model's keep their rest pose and the animation's are ignored.
    for (std::size_t i = 0; i < pose.size() && i < a.nodes.size(); ++i) {
        const nodepose p = evaluatenode(a, i, frame);
        // Each part is replaced on its own: a node with only a rotation at this frame keeps its
        // rest translation and scale.
        if (p.trans) pose[i].translation = *p.trans;
        if (p.rot) pose[i].rotation = *p.rot;
        if (p.scale) pose[i].scale = *p.scale;
    }
    return pose;
}

void showframe(const scene& s, scenemodel& m, const modelanims& a, int joint, int frame,
               const glm::mat4& view)
{
    // `a` must be the entry bound for this model: its rest list replaces m.materials, so an entry
    // that bindall left empty would leave the model with none. This comes before runstream, which
    // is handed the updated model.
    m.materials = materialsat(a, frame);
    // A joint index past the bound animations falls back to the rest pose, just as -1 does.
    const std::vector<nodetransform> pose =
        joint >= 0 && static_cast<std::size_t>(joint) < a.joints.size()
            ? jointpose(m, *a.joints[static_cast<std::size_t>(joint)], frame)
            : restpose(m);
    runstream(m, pose, view, s.textures, visibilityat(m, a, frame));
}

} // namespace tavrik::ds
