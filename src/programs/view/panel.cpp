// The panel's window, fixed at the left of the display, its sections each a collapsing header:
// the files, the model and the switches here, the others in panelanims.cpp and panelparts.cpp.
#include "programs/view/panel.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>

#include "core/printable.h"
#include "programs/view/panelsections.h"

namespace tavrik::programs
{

using core::printable;
using ds::scenemodel;

namespace
{

// Draws the side panel anew each frame and returns the user's clicks as requests in panelasks,
// instead of stepping files or flipping switches itself. drawpanel clears the per-frame results,
// lays out the sections between Begin and End and passes them one shared set of requests to fill.
// The filter text, its matches and the last file scrolled to are kept between frames in
// panelstate.
constexpr float listheight = 160;   // of the file list, in pixels
constexpr float modelsheight = 100; // of the list of a file's models

// Only text is folded here, so the second argument must be lower case already; an empty one is
// found in everything. The cast to unsigned char is needed because tolower is undefined for most
// negative values.
bool holds(const std::string& text, const std::string& lower)
{
    std::string t = text;
    for (char& c : t)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t.find(lower) != std::string::npos;
}

void countsline(const char* what, const ds::counts& c)
{
    ImGui::Text("%s: %d vertices, %d polygons", what, c.vertices, c.polygons);
    ImGui::Text("  %d triangles, %d quads", c.triangles, c.quads);
}

} // namespace

void sections::files(panelstate& p, const panelinput& in, panelasks& asks)
{
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##filter", "filter by path or model name", p.filter.data(),
                             p.filter.size());
    const std::string filter = p.filter.data();
    // The files are searched again only when the typed text differs from the text last matched.
    if (filter != p.matched) {
        p.matches = filterfiles(in.files, filter);
        p.matched = filter;
        p.scrolled = ~0u;
    }
    ImGui::Text("%zu of %zu files", p.matches.size(), in.files.size());
    // With rows of 17 pixels and a padding of 8, three matches need 3 * 17 + 16 = 67 pixels;
    // twenty would need 356 and are cut to 160.
    const float row = ImGui::GetTextLineHeightWithSpacing();
    // a short list takes only its rows
    const float height = std::min(listheight, static_cast<float>(p.matches.size()) * row +
                                                  2 * ImGui::GetStyle().WindowPadding.y);
    ImGui::BeginChild("files", ImVec2(0, std::max(height, row)), true);
    // Scrolls only after the shown file or the filter changed, so the user's own scrolling is left
    // alone on other frames. lower_bound relies on the matches ascending, as filterfiles builds
    // them.
    if (p.scrolled != in.at) {
        // the file shown, in the middle of the list once, when it is among the matches
        const auto at = std::lower_bound(p.matches.begin(), p.matches.end(), in.at);
        if (at != p.matches.end() && *at == in.at) {
            // Match 20 at 17 pixels a row starts at 340; in a list 160 high, scrolling to 340 -
            // 71.5 = 268.5 centres it.
            const float y = static_cast<float>(at - p.matches.begin()) * row;
            ImGui::SetScrollY(std::max(0.0f, y - (height - row) / 2));
        }
        p.scrolled = in.at;
    }
    // Only the rows in view are submitted, which keeps a long list cheap. k is a place among the
    // matches; i is the index into in.files that the request carries.
    ImGuiListClipper clip;
    clip.Begin(static_cast<int>(p.matches.size()), row);
    while (clip.Step())
        for (int k = clip.DisplayStart; k < clip.DisplayEnd; ++k) {
            const std::size_t i = p.matches[static_cast<std::size_t>(k)];
            ImGui::PushID(k);
            if (ImGui::Selectable(printable(in.files[i].path).c_str(), i == in.at) && i != in.at)
                asks.file = static_cast<int>(i);
            ImGui::PopID();
        }
    ImGui::EndChild();
}

// Needs at least one model, which drawpanel checks before the call.
void sections::model(const panelinput& in, const gl::dsview& v, panelasks& asks)
{
    const float row = ImGui::GetTextLineHeightWithSpacing();
    const float height = std::min(modelsheight, static_cast<float>(v.s.models.size()) * row +
                                                    2 * ImGui::GetStyle().WindowPadding.y);
    ImGui::BeginChild("models", ImVec2(0, height), true);
    for (const scenemodel& m : v.s.models) {
        ImGui::PushID(m.index);
        const std::string label = std::to_string(m.index) + " " + printable(m.name);
        // The request is the position in the models vector, which need not equal the m.index shown
        // in the label.
        if (ImGui::Selectable(label.c_str(), &m == &v.s.models[static_cast<std::size_t>(v.model)]))
            asks.model = static_cast<int>(&m - v.s.models.data());
        ImGui::PopID();
    }
    ImGui::EndChild();
    const scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    countsline("drawn", m.counted);
    if (m.hidden.vertices || m.hidden.polygons) countsline("hidden", m.hidden);
    countsline("header", m.header);
    ImGui::Text("%zu nodes, %zu materials", m.nodes.size(), m.materials.size());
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
        // The checkbox changes only this copy. The setting itself stays as it is, and the switch's
        // letter is added to the requests, the same letter that press handles.
        bool on = x.on;
        if (ImGui::Checkbox(x.label, &on)) asks.keys += x.key;
    }
    if (ImGui::Button("reset the view (R)")) asks.keys += 'r';
    // Unlike the switches, this writes straight into the view, taking r as the first of three
    // adjacent floats.
    ImGui::ColorEdit3("background", &v.background.r, ImGuiColorEditFlags_NoInputs);
}

// Gives indices in ascending order, each at most once. Model names are searched only while the
// path has not matched, and an empty filter keeps every file.
std::vector<std::size_t> filterfiles(const std::vector<panelfile>& files, const std::string& filter)
{
    std::string lower = filter;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < files.size(); ++i) {
        bool keep = holds(files[i].path, lower);
        for (std::size_t k = 0; !keep && k < files[i].models.size(); ++k)
            keep = holds(files[i].models[k], lower);
        if (keep) out.push_back(i);
    }
    return out;
}

panelasks drawpanel(panelstate& p, const panelinput& in, gl::dsview& v)
{
    panelasks asks;
    // Cleared before the test of p.shown, so a hidden panel leaves no texture box or outlined node
    // from the frame before.
    p.texturebox[2] = p.texturebox[3] = 0;
    v.outlined = -1;
    if (!p.shown) return asks;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(panelwidth, display.y));
    ImGui::Begin("tavrik-view", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBringToFrontOnFocus);
    if (ImGui::CollapsingHeader("Files", ImGuiTreeNodeFlags_DefaultOpen))
        sections::files(p, in, asks);
    if (!v.s.models.empty()) {
        if (ImGui::CollapsingHeader("Model", ImGuiTreeNodeFlags_DefaultOpen))
            sections::model(in, v, asks);
    }
    if (in.anims && ImGui::CollapsingHeader("Animations", ImGuiTreeNodeFlags_DefaultOpen))
        sections::animations(p, in, v, asks);
    if (ImGui::CollapsingHeader("View", ImGuiTreeNodeFlags_DefaultOpen))
        sections::switches(v, asks);
    if (!v.s.models.empty()) {
        if (ImGui::CollapsingHeader("Nodes")) sections::nodes(v, asks);
        if (ImGui::CollapsingHeader("Materials")) sections::materials(p, v, asks);
    }
    ImGui::End();
    // Called after End, so what it draws is not part of the panel's own window.
    sections::bigtexture(p, v);
    return asks;
}

} // namespace tavrik::programs
