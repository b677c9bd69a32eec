// What plays on the model shown, and the cycle of it.
#include "gl/ds/play.h"

#include <algorithm>

namespace tavrik::gl
{

using ds::modelanims;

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
