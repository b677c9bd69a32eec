// The panel's window at the left of the display, as wide as its edge is dragged, its sections
// each a collapsing header: the model and the switches here, the others in panel*.cpp.
#include "programs/view/panel.h"

#include <imgui.h>

#include <algorithm>

#include "core/printable.h"
#include "ds/scene/visible.h"
#include "programs/view/panelsections.h"

namespace tavrik::programs
{

using core::printable;
using ds::scenemodel;

namespace
{

constexpr float modelsheight = 100; // of the list of a file's models
constexpr int panelleast = 200;     // pixels: the panel is dragged no narrower
constexpr int arealeast = 64;       // nor so wide that less of the model's area is left

int widthin(int width, float display)
{
    // The outer max keeps the clamp's bounds in order, as std::clamp requires. A display 512 wide
    // allows 200 to 448, so a width of 600 becomes 448; one 240 wide would allow only 176, so the
    // panel stays at 200 and the model's area gets 40.
    const int widest = std::max(panelleast, static_cast<int>(display) - arealeast);
    return std::clamp(width, panelleast, widest);
}

void countsline(const char* what, const ds::counts& c)
{
    ImGui::Text("%s: %d vertices, %d polygons", what, c.vertices, c.polygons);
    ImGui::Text("  %d triangles, %d quads", c.triangles, c.quads);
}

// The four lights, each with its direction in view space and its colour as the DS takes it.
void lights(gl::dsview& v)
{
    // A reference into the view's settings: the sliders change the lights in place, with nothing
    // passed through panelasks.
    ds::lightset& all = v.settings.lights;
    if (ImGui::TreeNode("lights")) {
        for (std::size_t i = 0; i < all.size(); ++i) {
            // The sliders have the same labels for each light, and ImGui tells widgets apart by
            // label, so the index is pushed to keep their IDs distinct.
            ImGui::PushID(static_cast<int>(i));
            ImGui::Text("light %zu", i);
            // The slider takes a pointer to three floats in a row, so x, y and z must stay
            // adjacent in that order; the same holds for the colour's three ints.
            ImGui::SliderFloat3("direction", &all[i].direction.x, -1, 1, "%.2f");
            ImGui::SliderInt3("colour", &all[i].colour.r, 0, 31);
            ImGui::PopID();
        }
        if (ImGui::Button("default lights")) all = ds::lightset{};
        ImGui::TreePop();
    }
}

} // namespace

void sections::model(const panelinput& in, const gl::dsview& v, panelasks& asks)
{
    const float row = ImGui::GetTextLineHeightWithSpacing();
    // One row per model plus the padding above and below, up to the limit; a longer list scrolls
    // inside the child window.
    const float height = std::min(modelsheight, static_cast<float>(v.s.models.size()) * row +
                                                    2 * ImGui::GetStyle().WindowPadding.y);
    ImGui::BeginChild("models", ImVec2(0, height), true);
    for (const scenemodel& m : v.s.models) {
        ImGui::PushID(m.index);
        const std::string label = std::to_string(m.index) + " " + printable(m.name);
        // The shown model is found by address, and the one clicked is reported by its position in
        // the vector, which is what `v.model` indexes, not by `m.index`.
        if (ImGui::Selectable(label.c_str(), &m == &v.s.models[static_cast<std::size_t>(v.model)]))
            asks.model = static_cast<int>(&m - v.s.models.data());
        ImGui::PopID();
    }
    ImGui::EndChild();
    const scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    countsline("drawn", m.counted);
    if (m.hidden.vertices || m.hidden.polygons) countsline("hidden", m.hidden);
    const ds::counts clear = ds::alphazerocounts(m);
    if (clear.vertices || clear.polygons)
        countsline(v.settings.alpha0 == ds::alphazero::hidden ? "at alpha 0, not drawn"
                                                              : "at alpha 0, edges drawn",
                   clear);
    countsline("header", m.header);
    ImGui::Text("%zu nodes, %zu materials", m.nodes.size(), m.materials.size());
    // An empty `texturesfrom` means the model's own textures or none at all, so the scene's
    // texture list decides between the two.
    if (!in.texturesfrom.empty())
        ImGui::TextWrapped("textures from %s", printable(in.texturesfrom).c_str());
    else
        ImGui::TextUnformatted(v.s.textures.empty() ? "no textures" : "textures of its own file");
}

void sections::switches(gl::dsview& v, panelasks& asks)
{
    const gl::drawsettings& s = v.settings;
    struct sw {
        const char* label;
        bool on;
        char key;
    };
    const sw all[] = {{"textures (T)", s.texturing, 't'},  {"vertex colours (C)", s.colouring, 'c'},
                      {"wireframe (W)", s.wireframe, 'w'}, {"culling (B)", s.culling, 'b'},
                      {"filtering (F)", s.filtering, 'f'}, {"lighting (L)", s.lighting, 'l'}};
    for (const sw& x : all) {
        // The checkbox flips only this copy. The setting itself changes when the window handles
        // the key added to `asks`, just as if it had been typed.
        bool on = x.on;
        if (ImGui::Checkbox(x.label, &on)) asks.keys += x.key;
    }
    bool edges = s.alpha0 == ds::alphazero::wire;
    if (ImGui::Checkbox("edges at alpha 0", &edges)) asks.alphazero = true;
    int framing = v.framing == gl::fit::all ? 0 : 1;
    ImGui::TextUnformatted("frame");
    ImGui::SameLine();
    bool chose = ImGui::RadioButton("every frame", &framing, 0);
    ImGui::SameLine();
    // The button is called on the left of the || so that it is drawn even in the frame where the
    // first one was clicked; the other way round it would vanish for that frame.
    chose = ImGui::RadioButton("the rest pose", &framing, 1) || chose;
    if (chose) asks.framing = framing == 0 ? gl::fit::all : gl::fit::rest;
    if (ImGui::Button("reset the view (R)")) asks.keys += 'r';
    // Unlike the switches above, the background and the lights are written straight into the view.
    ImGui::ColorEdit3("background", &v.background.r, ImGuiColorEditFlags_NoInputs);
    lights(v);
}

int panelwidthin(const panelstate& p, float display)
{
    // Only the result is clamped, `p.width` stays as dragged: a display made narrow and then wide
    // again gets its old panel width back.
    return widthin(p.width, display);
}

void sections::edge(panelstate& p, int width)
{
    // The strip is a window of its own because it reaches past the panel's. With a width of 300 it
    // starts at 298 and is 6 pixels wide, 2 over the panel and 4 over the model.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float grab = 2 + edgegrab; // its last two pixels, and the few beyond
    ImGui::SetNextWindowPos(ImVec2(static_cast<float>(width) - 2, 0));
    ImGui::SetNextWindowSize(ImVec2(grab, display.y));
    // Padding would push the button out of so thin a window, and ImGui's default minimum size
    // would make the strip far wider than the grab area.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##edge", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
    ImGui::InvisibleButton("drag", ImVec2(grab, display.y));
    // Where in the strip the press fell is kept, so that the edge does not jump to the pointer.
    // Pressed at 302 with a width of 300, `grab` is 2, and moving to 352 gives 350.
    if (ImGui::IsItemActivated()) p.grab = ImGui::GetIO().MousePos.x - static_cast<float>(width);
    // the last move of a drag may come with its release
    if (ImGui::IsItemActive() || ImGui::IsItemDeactivated())
        p.width = widthin(static_cast<int>(ImGui::GetIO().MousePos.x - p.grab), display.x);
    if (ImGui::IsItemHovered() || ImGui::IsItemActive()) {
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeEW);
        const float x = static_cast<float>(width) - 1;
        ImGui::GetWindowDrawList()->AddLine(ImVec2(x, 0), ImVec2(x, display.y),
                                            ImGui::GetColorU32(ImGuiCol_SeparatorActive), 2);
    }
    ImGui::End();
    // Must match the three pushes above, or the changed style would leak into the windows drawn
    // next.
    ImGui::PopStyleVar(3);
}

panelasks drawpanel(panelstate& p, const panelinput& in, gl::dsview& v)
{
    panelasks asks;
    // Both resets come before the early return, so that hiding the panel also drops the texture
    // window's box and the node outline left from the last frame.
    p.texturebox[2] = p.texturebox[3] = 0;
    v.outlined = -1;
    if (!p.shown) return asks;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Taken once for the whole frame: a drag handled in sections::edge below changes `p.width`,
    // and the panel follows in the next frame.
    const int width = panelwidthin(p, display.x);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), display.y));
    // Not coming to the front on focus matters here: a click in the panel would otherwise raise it
    // over the edge strip, which overlaps its last two pixels.
    ImGui::Begin("tavrik-view", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBringToFrontOnFocus);
    if (ImGui::CollapsingHeader("Files", ImGuiTreeNodeFlags_DefaultOpen))
        sections::files(p, in, asks);
    // sections::model indexes the list by `v.model` without a check, so an empty scene must not
    // reach it.
    if (!v.s.models.empty()) {
        if (ImGui::CollapsingHeader("Model", ImGuiTreeNodeFlags_DefaultOpen))
            sections::model(in, v, asks);
    }
    // The null test comes first, so a model with no animations bound gets no header at all, not an
    // empty section.
    if (in.anims && ImGui::CollapsingHeader("Animations", ImGuiTreeNodeFlags_DefaultOpen))
        sections::animations(p, in, v, asks);
    if (ImGui::CollapsingHeader("View", ImGuiTreeNodeFlags_DefaultOpen)) {
        sections::switches(v, asks);
        sections::saves(in, asks);
    }
    if (!v.s.models.empty()) {
        if (ImGui::CollapsingHeader("Nodes")) sections::nodes(v, asks);
        if (ImGui::CollapsingHeader("Materials")) sections::materials(p, v, asks);
    }
    // Closes the panel before the edge strip opens its own window, which would otherwise be begun
    // inside it.
    ImGui::End();
    sections::edge(p, width);
    sections::bigtexture(p, v, asks);
    return asks;
}

} // namespace tavrik::programs
