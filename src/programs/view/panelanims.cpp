// The panel's section on the animations: the joint animation chosen, a checkbox for each other
// one, the timeline, play and pause, the steps and the speed; and what the checkboxes leave.
#include <imgui.h>

#include <algorithm>

#include "core/printable.h"
#include "gl/ds/play.h"
#include "programs/view/panelsections.h"

namespace tavrik::programs
{

using core::printable;
using ds::modelanims;

namespace
{

// One checkbox per animation of a kind; `k` counts through panelstate::off.
template <typename list, typename nameof>
void kind(const char* title, const list& anims, nameof name, panelstate& p, std::size_t& k,
          panelasks& asks)
{
    // An empty kind leaves `k` where it is, as it has no entries in `panelstate::off`.
    if (anims.empty()) return;
    ImGui::TextUnformatted(title);
    ImGui::PushID(title); // an animation of each kind may have the same name
    for (const auto& a : anims) {
        // `k` as the ID keeps two animations of the same name in one kind apart.
        ImGui::PushID(static_cast<int>(k));
        bool on = p.off[k] == 0;
        if (ImGui::Checkbox(printable(name(a)).c_str(), &on)) {
            p.off[k] = on ? 0 : 1;
            asks.anims = true;
        }
        ImGui::PopID();
        ++k;
    }
    ImGui::PopID();
}

} // namespace

// Needs `in.anims` non-null; `framepanel` passes null when nothing is bound to the model.
void sections::animations(panelstate& p, const panelinput& in, const gl::dsview& v, panelasks& asks)
{
    const modelanims& a = *in.anims;
    // One flag per animation, patterns first, then srts, colours and visibilities; the `kind`
    // calls below and `playingonly` must keep that order. With 2 patterns, 1 srt, no colours and 1
    // visibility, `off[3]` is the visibility. Old flags survive the resize and new ones start at
    // 0, playing.
    p.off.resize(a.patterns.size() + a.srts.size() + a.colours.size() + a.visibilities.size(), 0);
    if (!a.joints.empty()) {
        ImGui::TextUnformatted("joint");
        ImGui::PushID("joint");
        // -1 asks for the rest pose, while the default -2 means that no button was clicked.
        if (ImGui::RadioButton("rest pose", v.joint < 0)) asks.joint = -1;
        for (std::size_t j = 0; j < a.joints.size(); ++j) {
            ImGui::PushID(static_cast<int>(j));
            if (ImGui::RadioButton(printable(a.joints[j]->name).c_str(),
                                   v.joint == static_cast<int>(j)))
                asks.joint = static_cast<int>(j);
            ImGui::PopID();
        }
        ImGui::PopID();
    }
    std::size_t k = 0;
    const auto bound = [](const auto& b) { return b.anim->name; };
    kind("texture pattern", a.patterns, bound, p, k, asks);
    kind("texture transform", a.srts, bound, p, k, asks);
    kind("material colour", a.colours, bound, p, k, asks);
    kind(
        "visibility", a.visibilities, [](const ds::visibilityanim* b) { return b->name; }, p, k,
        asks);

    ImGui::Separator();
    const int cycle = gl::framecycle(v);
    int frame = v.frame;
    ImGui::SetNextItemWidth(-1);
    // A cycle of 60 gives frames 0 to 59, and a cycle of 0 leaves only frame 0. The clamp also
    // holds for a number typed into the slider.
    if (ImGui::SliderInt("##frame", &frame, 0, std::max(cycle - 1, 0), "frame %d",
                         ImGuiSliderFlags_AlwaysClamp))
        asks.frame = frame;
    // Letting go without a change in that frame makes the slider return false, so `frame` is set
    // here too: `apply` looks at `settled` only when `frame` is not negative.
    if (ImGui::IsItemDeactivated()) {
        asks.frame = frame;
        asks.settled = true;
    }
    if (ImGui::Button(in.playing ? "pause" : "play")) asks.keys += ' ';
    ImGui::SameLine();
    if (ImGui::ArrowButton("back", ImGuiDir_Left)) asks.keys += ',';
    ImGui::SameLine();
    if (ImGui::ArrowButton("forward", ImGuiDir_Right)) asks.keys += '.';
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    // On the logarithmic scale 1x sits in the middle, as 0.25 to 1 and 1 to 4 are both a factor of
    // 4.
    ImGui::SliderFloat("##speed", &p.speed, 0.25f, 4, "speed %.2fx",
                       ImGuiSliderFlags_Logarithmic | ImGuiSliderFlags_AlwaysClamp);
    // `p.speed` follows the drag at once, but the clock takes it only when the slider is let go.
    if (ImGui::IsItemDeactivatedAfterEdit()) asks.speed = true;
}

modelanims playingonly(const modelanims& all, const std::vector<char>& off)
{
    modelanims out;
    out.joints = all.joints;
    out.rest = all.rest;
    std::size_t k = 0;
    // Moves `k` on by one per call, so it must be called once for each animation, in the order of
    // `off`. Past the end of `off` nothing is stopped: an empty `off` leaves everything playing.
    const auto stopped = [&] { return k < off.size() && off[k++] != 0; };
    // By index, because `patternimages` runs parallel to `patterns`: with pattern 0 of 2 stopped,
    // pattern 1 and its images both move to index 0.
    for (std::size_t i = 0; i < all.patterns.size(); ++i)
        if (!stopped()) {
            out.patterns.push_back(all.patterns[i]);
            if (i < all.patternimages.size()) out.patternimages.push_back(all.patternimages[i]);
        }
    for (const auto& b : all.srts)
        if (!stopped()) out.srts.push_back(b);
    for (const auto& b : all.colours)
        if (!stopped()) out.colours.push_back(b);
    for (const ds::visibilityanim* b : all.visibilities)
        if (!stopped()) out.visibilities.push_back(b);
    return out;
}

} // namespace tavrik::programs
