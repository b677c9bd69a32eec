// Binding animation files to a file's models and the cycle of what plays on one.
#include "gl/ds/play.h"

#include <algorithm>

#include "ds/anim/animfiles.h"

namespace tavrik::gl
{

using ds::animfile;
using ds::modelanims;
using ds::scene;
using ds::scenemodel;

namespace
{

// Whether some animation of `f` plays on some model of `s`.
bool playsonany(const scene& s, const animfile& f, bool byfit)
{
    bool plays = false;
    eachlist(f, [&](const auto& list) {
        for (const auto& a : list)
            for (const scenemodel& m : s.models)
                plays = plays || matchof(m, a, byfit) != ds::match::none;
    });
    return plays;
}

} // namespace

std::vector<modelanims> bindall(scene& s, const std::vector<animfile>& files, bool byfit,
                                std::vector<std::string>& warnings)
{
    std::vector<modelanims> out;
    for (const scenemodel& m : s.models)
        out.push_back(bindanims(s, m, files, byfit, warnings));
    // a file whose every animation was skipped has its lines already
    for (const animfile& f : files)
        if (!animnames(f).empty() && !playsonany(s, f, byfit))
            warnings.push_back("no animation of " + f.path + " plays on a model of this file");
    return out;
}

const modelanims* playing(const dsview& v)
{
    const std::size_t i = static_cast<std::size_t>(v.model);
    return i < v.anims.size() && ds::anybound(v.anims[i]) ? &v.anims[i] : nullptr;
}

int framecycle(const dsview& v)
{
    const modelanims* a = playing(v);
    if (!a) return 0;
    if (v.joint >= 0 && static_cast<std::size_t>(v.joint) < a->joints.size())
        return a->joints[static_cast<std::size_t>(v.joint)]->framecount;
    int longest = 0;
    for (const auto& b : a->patterns)
        longest = std::max(longest, b.anim->framecount);
    for (const auto& b : a->srts)
        longest = std::max(longest, b.anim->framecount);
    for (const auto& b : a->colours)
        longest = std::max(longest, b.anim->framecount);
    for (const ds::visibilityanim* b : a->visibilities)
        longest = std::max(longest, b->framecount);
    return longest;
}

void setjoint(dsview& v, int joint)
{
    const modelanims* a = playing(v);
    v.joint = a && joint >= 0 && static_cast<std::size_t>(joint) < a->joints.size() ? joint : -1;
    v.frame = 0;
    if (v.framing == fit::all && v.framedjoint != v.joint) {
        sweep(v);
        refit(v);
    }
}

} // namespace tavrik::gl
