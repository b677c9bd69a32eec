// One block per animation: its kind, name, file and frames, the models it plays on, and the
// nodes or materials it drives.
#include "programs/scene/printanims.h"

#include "core/diagnostic.h"
#include "core/printable.h"

#include <string>

#include "ds/anim/readanim.h"
#include "ds/scene/animate.h"

namespace tavrik::programs
{

using core::printable;
using ds::animfile;
using ds::animkind;
using ds::jointanim;
using ds::match;
using ds::materialanim;
using ds::patternanim;
using ds::scene;
using ds::scenemodel;
using ds::srtanim;
using ds::visibilityanim;

namespace
{

// The models it plays on, each with how it was matched to it.
template <class A> std::string playson(const scene& s, const A& a, bool byfit)
{
    // Two models matched in different ways give "model 0 'a' by name, model 1 'b' by fit"; the
    // number is the model's own index, so a model that does not match leaves a gap.
    std::string text;
    for (const scenemodel& m : s.models) {
        const match how = matchof(m, a, byfit);
        if (how == match::none) continue;
        text += (text.empty() ? "" : ", ") + std::string("model ") + std::to_string(m.index) +
                " '" + printable(m.name) + "' by " + (how == match::name ? "name" : "fit");
    }
    return text.empty() ? "no model" : text;
}

// `models` arrives as playson's finished text, so one plain function serves all five animation
// types.
void head(std::FILE* out, const char* kind, const std::string& name, const std::string& path,
          int frames, const std::string& models)
{
    std::fprintf(out, "  %s '%s' in %s: %s, plays on %s\n", kind, printable(name).c_str(),
                 printable(path).c_str(),
                 core::counted(static_cast<std::size_t>(frames), "frame", "frames").c_str(),
                 models.c_str());
}

// Fits the pattern, texture transform and colour animations alike, since each has a `materials`
// list whose entries name their material. The names are printed in that order, and an empty list
// as "none".
template <class A> void materials(std::FILE* out, const A& a)
{
    std::string text;
    for (const auto& e : a.materials)
        text += (text.empty() ? "" : ", ") + ("'" + printable(e.material) + "'");
    std::fprintf(out, "    drives materials: %s\n", text.empty() ? "none" : text.c_str());
}

// The nodes it drives, named as in the first model it plays on.
template <class A>
void nodes(std::FILE* out, const scene& s, const A& a, bool byfit, const std::vector<bool>& driven)
{
    // Stays null when the animation plays on no model; the nodes are then listed by number alone.
    const scenemodel* m = nullptr;
    // The test on `m` keeps the first match, though the loop runs on through the other models.
    for (const scenemodel& candidate : s.models)
        if (matchof(candidate, a, byfit) != match::none && !m) m = &candidate;
    std::string text;
    // The place in `driven` is the node's index, so nodes not driven must be present as false:
    // true, false, true prints nodes 0 and 2.
    for (std::size_t i = 0; i < driven.size(); ++i) {
        if (!driven[i]) continue;
        // An animation may count more nodes than the model has; those beyond its end get no name.
        std::string name = m && i < m->nodes.size() ? " '" + printable(m->nodes[i].name) + "'" : "";
        text += (text.empty() ? "" : ", ") + std::to_string(i) + name;
    }
    std::fprintf(out, "    drives nodes: %s\n", text.empty() ? "none" : text.c_str());
}

} // namespace

// Goes file by file and, within a file, kind by kind in a fixed order. Each animation gets a head
// line and then a line of what it drives: nodes for joint and visibility animations, materials for
// the other three. One that plays on no model is listed too.
void printanims(std::FILE* out, const scene& s, const std::vector<animfile>& files, bool byfit)
{
    std::fprintf(out, "animations\n");
    for (const animfile& f : files) {
        for (const jointanim& a : f.joints) {
            head(out, core::infoof(animkind::joint).words, a.name, f.path, a.framecount,
                 playson(s, a, byfit));
            // One entry per node, in order, as nodes() needs. Bit 0 of the flags marks a node that
            // is not driven: flags 2 gives true, flags 3 false.
            std::vector<bool> driven;
            for (const ds::nodetracks& n : a.nodes)
                driven.push_back(!(n.flags & 1));
            nodes(out, s, a, byfit, driven);
        }
        for (const patternanim& a : f.patterns) {
            head(out, core::infoof(animkind::pattern).words, a.name, f.path, a.framecount,
                 playson(s, a, byfit));
            materials(out, a);
        }
        for (const srtanim& a : f.srts) {
            head(out, core::infoof(animkind::srt).words, a.name, f.path, a.framecount,
                 playson(s, a, byfit));
            materials(out, a);
        }
        for (const materialanim& a : f.materials) {
            head(out, core::infoof(animkind::material).words, a.name, f.path, a.framecount,
                 playson(s, a, byfit));
            materials(out, a);
        }
        for (const visibilityanim& a : f.visibilities) {
            head(out, core::infoof(animkind::visibility).words, a.name, f.path, a.framecount,
                 playson(s, a, byfit));
            // These have a node count but no flags read here, so every node counted is listed as
            // driven.
            nodes(out, s, a, byfit, std::vector<bool>(static_cast<std::size_t>(a.nodecount), true));
        }
    }
}

} // namespace tavrik::programs
