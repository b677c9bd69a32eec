// What plays on the model shown, and the cycle of it.
#include "gl/ds/play.h"

#include <algorithm>

#include "ds/scene/visible.h"

namespace tavrik::gl
{

using ds::modelanims;

// Finds which animations the shown model plays, measures their cycle and steps through it. The
// other functions rest on playing(): an index past anims (which is empty when no animations were
// given) or a set with nothing bound gives null, and the model then counts as resting.
// invisibleshown writes the frames it tries into the model itself, so drawview must pose it again
// afterwards.
const modelanims* playing(const dsview& v)
{
    const std::size_t i = static_cast<std::size_t>(v.model);
    return i < v.anims.size() && ds::anybound(v.anims[i]) ? &v.anims[i] : nullptr;
}

int framecycle(const dsview& v)
{
    const modelanims* a = playing(v);
    if (!a) return 0;
    // A shown joint animation alone sets the cycle: with 20 joint frames and a 48-frame pattern
    // this gives 20, and with joint -1 it gives 48.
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

std::string invisibleshown(dsview& v)
{
    if (v.s.models.empty()) return {};
    ds::scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    const modelanims* a = playing(v);
    const int frames = framecycle(v);
    if (!a || frames <= 0) return ds::invisibleline(m, v.settings.alpha0);
    // the reason of the frame that comes nearest to showing something
    ds::invisibility nearest;
    const glm::mat4 view = viewmatrix(v.camera);
    for (int f = 0; f < frames; ++f) {
        ds::showframe(v.s, m, *a, v.joint, f, view);
        const ds::invisibility i = ds::invisibleof(m, v.settings.alpha0);
        if (i.why == ds::invisibility::none) {
            nearest = i;
            break;
        }
        // Frame 0 is taken whatever its reason, so nearest holds a real result before the first
        // comparison; a tie keeps the earlier frame.
        if (f == 0 || i.why > nearest.why) nearest = i;
    }
    v.meshjoint = -2; // the model holds another frame: drawview runs it again
    const std::string line = ds::invisibleline(m, nearest);
    return line.empty() ? line : line + ", in every frame of what plays";
}

void setjoint(dsview& v, int joint)
{
    const modelanims* a = playing(v);
    v.joint = a && joint >= 0 && static_cast<std::size_t>(joint) < a->joints.size() ? joint : -1;
    v.frame = 0;
    // Under fit::rest the boxes do not depend on the joint animation, so nothing is swept.
    if (v.framing == fit::all && v.framedjoint != v.joint) {
        sweep(v);
        refit(v);
    }
}

} // namespace tavrik::gl
