// The panel's sections, each a collapsing header in one window fixed at the left of the display;
// a texture shown large gets a window of its own beside it.
#include "programs/view/panel.h"

#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/decode.h"
#include "core/printable.h"
#include "gl/ds/play.h"

namespace tavrik::programs
{

using core::printable;
using ds::modelanims;
using ds::scenematerial;
using ds::scenemodel;
using ds::scenetexture;

namespace
{

constexpr float listheight = 160;   // of the file list, in pixels
constexpr float modelsheight = 100; // of the list of a file's models
constexpr float thumbheight = 40;   // of a material's texture thumbnail
constexpr float thumbwidest = 200;  // a thumbnail wider than this is made smaller

bool holds(const std::string& text, const std::string& lower)
{
    std::string t = text;
    for (char& c : t)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t.find(lower) != std::string::npos;
}

ImTextureID textureid(unsigned name)
{
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name));
}

void files(panelstate& p, const panelinput& in, panelasks& asks)
{
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##filter", "filter by path or model name", p.filter.data(),
                             p.filter.size());
    const std::string filter = p.filter.data();
    if (filter != p.matched) {
        p.matches = filterfiles(in.files, filter);
        p.matched = filter;
        p.scrolled = ~0u;
    }
    ImGui::Text("%zu of %zu files", p.matches.size(), in.files.size());
    const float row = ImGui::GetTextLineHeightWithSpacing();
    // a short list takes only its rows
    const float height = std::min(listheight, static_cast<float>(p.matches.size()) * row +
                                                  2 * ImGui::GetStyle().WindowPadding.y);
    ImGui::BeginChild("files", ImVec2(0, std::max(height, row)), true);
    if (p.scrolled != in.at) {
        // the file shown, in the middle of the list once, when it is among the matches
        const auto at = std::lower_bound(p.matches.begin(), p.matches.end(), in.at);
        if (at != p.matches.end() && *at == in.at) {
            const float y = static_cast<float>(at - p.matches.begin()) * row;
            ImGui::SetScrollY(std::max(0.0f, y - (height - row) / 2));
        }
        p.scrolled = in.at;
    }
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

void countsline(const char* what, const ds::counts& c)
{
    ImGui::Text("%s: %d vertices, %d polygons", what, c.vertices, c.polygons);
    ImGui::Text("  %d triangles, %d quads", c.triangles, c.quads);
}

void model(const panelinput& in, const gl::dsview& v, panelasks& asks)
{
    const float row = ImGui::GetTextLineHeightWithSpacing();
    const float height = std::min(modelsheight, static_cast<float>(v.s.models.size()) * row +
                                                    2 * ImGui::GetStyle().WindowPadding.y);
    ImGui::BeginChild("models", ImVec2(0, height), true);
    for (const scenemodel& m : v.s.models) {
        ImGui::PushID(m.index);
        const std::string label = std::to_string(m.index) + " " + printable(m.name);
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

// Node `i` and the nodes below it; `seen` guards against parents that loop.
void node(const scenemodel& m, const std::vector<std::vector<int>>& children, int i,
          std::vector<char>& seen, gl::dsview& v, int& hovered, panelasks& asks)
{
    seen[static_cast<std::size_t>(i)] = 1;
    ImGui::PushID(i);
    bool show = static_cast<std::size_t>(i) >= v.hiddennodes.size() ||
                v.hiddennodes[static_cast<std::size_t>(i)] == 0;
    if (ImGui::Checkbox("##shown", &show)) {
        gl::hidenode(v, i, !show);
        asks.hidden = true;
    }
    if (ImGui::IsItemHovered()) hovered = i;
    ImGui::SameLine();
    std::vector<int> below;
    for (int c : children[static_cast<std::size_t>(i)])
        if (!seen[static_cast<std::size_t>(c)]) below.push_back(c);
    const ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_DefaultOpen |
                                     ImGuiTreeNodeFlags_SpanAvailWidth |
                                     (below.empty() ? ImGuiTreeNodeFlags_Leaf : 0);
    const bool open = ImGui::TreeNodeEx(
        "node", flags, "%d %s", i, printable(m.nodes[static_cast<std::size_t>(i)].name).c_str());
    if (ImGui::IsItemHovered()) hovered = i;
    if (open) {
        for (int c : below)
            if (!seen[static_cast<std::size_t>(c)]) node(m, children, c, seen, v, hovered, asks);
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void nodes(gl::dsview& v, panelasks& asks)
{
    const scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    const std::size_t n = m.nodes.size();
    std::vector<std::vector<int>> children(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int up = m.nodes[i].parent;
        if (up >= 0 && static_cast<std::size_t>(up) < n && static_cast<std::size_t>(up) != i)
            children[static_cast<std::size_t>(up)].push_back(static_cast<int>(i));
    }
    std::vector<char> seen(n, 0);
    int hovered = -1;
    // the roots first, then any node that a loop of parents left out
    for (std::size_t i = 0; i < n; ++i) {
        const int up = m.nodes[i].parent;
        if (up < 0 || static_cast<std::size_t>(up) >= n || static_cast<std::size_t>(up) == i)
            node(m, children, static_cast<int>(i), seen, v, hovered, asks);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!seen[i]) node(m, children, static_cast<int>(i), seen, v, hovered, asks);
    v.outlined = hovered;
}

void swatch(const char* what, const glm::vec3& c)
{
    ImGui::ColorButton(what, ImVec4(c.r, c.g, c.b, 1), ImGuiColorEditFlags_NoAlpha, ImVec2(16, 16));
    ImGui::SameLine();
}

const char* faces(const scenematerial& m)
{
    return m.front && m.back ? "both faces"
           : m.front         ? "front faces"
           : m.back          ? "back faces"
                             : "no faces";
}

void material(panelstate& p, const gl::dsview& v, const scenematerial& m)
{
    swatch("diffuse", m.diffuse);
    swatch("ambient", m.ambient);
    swatch("specular", m.specular);
    swatch("emission", m.emission);
    ImGui::Text("alpha %d/31", m.alpha);
    std::string lights;
    for (int l = 0; l < 4; ++l)
        if (m.lights & (1u << l)) lights += " " + std::to_string(l);
    ImGui::Text("%s, %s", faces(m), lights.empty() ? "unlit" : ("lights" + lights).c_str());
    if (m.texture < 0 || static_cast<std::size_t>(m.texture) >= v.s.textures.size()) {
        ImGui::TextUnformatted(m.texname.empty()
                                   ? "untextured"
                                   : ("texture '" + printable(m.texname) + "' not found").c_str());
        return;
    }
    const scenetexture& t = v.s.textures[static_cast<std::size_t>(m.texture)];
    const unsigned name = v.texturenames[static_cast<std::size_t>(m.texture)];
    ImGui::Text("texture '%s' %dx%d", printable(t.texname).c_str(), t.img.width, t.img.height);
    if (name == 0 || t.img.width <= 0 || t.img.height <= 0) return;
    float w = thumbheight * static_cast<float>(t.img.width) / static_cast<float>(t.img.height);
    float h = thumbheight;
    if (w > thumbwidest) {
        h *= thumbwidest / w;
        w = thumbwidest;
    }
    if (ImGui::ImageButton(textureid(name), ImVec2(w, h), ImVec2(0, 0), ImVec2(1, 1), 1))
        p.texture = m.texture;
}

void materials(panelstate& p, gl::dsview& v, panelasks& asks)
{
    const scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    for (std::size_t i = 0; i < m.materials.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        bool show = i >= v.hiddenmaterials.size() || v.hiddenmaterials[i] == 0;
        if (ImGui::Checkbox("##shown", &show)) {
            gl::hidematerial(v, static_cast<int>(i), !show);
            asks.hidden = true;
        }
        ImGui::SameLine();
        if (ImGui::TreeNode("material", "%zu %s", i, printable(m.materials[i].name).c_str())) {
            material(p, v, m.materials[i]);
            ImGui::TreePop();
        }
        ImGui::PopID();
    }
}

// One checkbox per animation of a kind; `k` counts through panelstate::off.
template <typename list, typename nameof>
void kind(const char* title, const list& anims, nameof name, panelstate& p, std::size_t& k,
          panelasks& asks)
{
    if (anims.empty()) return;
    ImGui::TextUnformatted(title);
    ImGui::PushID(title); // an animation of each kind may have the same name
    for (const auto& a : anims) {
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

void animations(panelstate& p, const panelinput& in, const gl::dsview& v, panelasks& asks)
{
    const modelanims& a = *in.anims;
    p.off.resize(a.patterns.size() + a.srts.size() + a.colours.size() + a.visibilities.size(), 0);
    if (!a.joints.empty()) {
        ImGui::TextUnformatted("joint");
        ImGui::PushID("joint");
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
    if (ImGui::SliderInt("##frame", &frame, 0, std::max(cycle - 1, 0), "frame %d",
                         ImGuiSliderFlags_AlwaysClamp))
        asks.frame = frame;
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
    ImGui::SliderFloat("##speed", &p.speed, 0.25f, 4, "speed %.2fx",
                       ImGuiSliderFlags_Logarithmic | ImGuiSliderFlags_AlwaysClamp);
    if (ImGui::IsItemDeactivatedAfterEdit()) asks.speed = true;
}

void switches(gl::dsview& v, panelasks& asks)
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
        bool on = x.on;
        if (ImGui::Checkbox(x.label, &on)) asks.keys += x.key;
    }
    if (ImGui::Button("reset the view (R)")) asks.keys += 'r';
    ImGui::ColorEdit3("background", &v.background.r, ImGuiColorEditFlags_NoInputs);
}

// The texture shown large, at the largest whole number of pixels per texel that fits.
void bigtexture(panelstate& p, const gl::dsview& v)
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    if (p.texture < 0 || static_cast<std::size_t>(p.texture) >= v.s.textures.size()) {
        p.texture = -1;
        return;
    }
    const scenetexture& t = v.s.textures[static_cast<std::size_t>(p.texture)];
    const float room = std::max(64.0f, std::min(display.x - panelwidth - 40, display.y - 80));
    const int zoom = std::max(
        1, static_cast<int>(room / static_cast<float>(std::max(t.img.width, t.img.height))));
    ImGui::SetNextWindowPos(ImVec2(panelwidth + 10, 10), ImGuiCond_Appearing);
    bool open = true;
    const std::string title = "texture '" + printable(t.texname) + "'###texture";
    ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Text("%s, %dx%d texels, %s, %dx", core::formatname(t.format), t.img.width, t.img.height,
                t.palname.empty() ? "no palette"
                                  : ("palette '" + printable(t.palname) + "'").c_str(),
                zoom);
    ImGui::Image(
        textureid(v.texturenames[static_cast<std::size_t>(p.texture)]),
        ImVec2(static_cast<float>(t.img.width * zoom), static_cast<float>(t.img.height * zoom)));
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    p.texturebox[0] = at.x;
    p.texturebox[1] = at.y;
    p.texturebox[2] = size.x;
    p.texturebox[3] = size.y;
    ImGui::End();
    if (!open) p.texture = -1;
}

} // namespace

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
    p.texturebox[2] = p.texturebox[3] = 0;
    v.outlined = -1;
    if (!p.shown) return asks;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(panelwidth, display.y));
    ImGui::Begin("tavrik-view", nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBringToFrontOnFocus);
    if (ImGui::CollapsingHeader("Files", ImGuiTreeNodeFlags_DefaultOpen)) files(p, in, asks);
    if (!v.s.models.empty()) {
        if (ImGui::CollapsingHeader("Model", ImGuiTreeNodeFlags_DefaultOpen)) model(in, v, asks);
    }
    if (in.anims && ImGui::CollapsingHeader("Animations", ImGuiTreeNodeFlags_DefaultOpen))
        animations(p, in, v, asks);
    if (ImGui::CollapsingHeader("View", ImGuiTreeNodeFlags_DefaultOpen)) switches(v, asks);
    if (!v.s.models.empty()) {
        if (ImGui::CollapsingHeader("Nodes")) nodes(v, asks);
        if (ImGui::CollapsingHeader("Materials")) materials(p, v, asks);
    }
    ImGui::End();
    bigtexture(p, v);
    return asks;
}

modelanims playingonly(const modelanims& all, const std::vector<char>& off)
{
    modelanims out;
    out.joints = all.joints;
    out.rest = all.rest;
    std::size_t k = 0;
    const auto stopped = [&] { return k < off.size() && off[k++] != 0; };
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
