// The panel's sections on the model's parts: the node tree with its checkboxes and hover, the
// materials with their swatches and thumbnails, and the texture shown large.
#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include "core/decode.h"
#include "core/printable.h"
#include "programs/view/panelsections.h"

namespace tavrik::programs::sections
{

using core::printable;
using ds::scenematerial;
using ds::scenemodel;
using ds::scenetexture;

namespace
{

constexpr float thumbheight = 40;  // of a material's texture thumbnail
constexpr float thumbwidest = 200; // a thumbnail wider than this is made smaller

// ImTextureID is a pointer type here while a GL texture name is an unsigned int, so the name is
// widened to pointer size before the cast.
ImTextureID textureid(unsigned name)
{
    return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(name));
}

// Node `i` and the nodes below it, in a closed node: listed as seen, so that they are not taken
// for nodes that a loop of parents left out.
void skipbelow(const std::vector<std::vector<int>>& children, int i, std::vector<char>& seen)
{
    // A node already listed ends the walk, which is also what stops it when the parents form a
    // loop.
    if (seen[static_cast<std::size_t>(i)]) return;
    seen[static_cast<std::size_t>(i)] = 1;
    for (int c : children[static_cast<std::size_t>(i)])
        skipbelow(children, c, seen);
}

// Node `i` and the nodes below it; `seen` guards against parents that loop.
void node(const scenemodel& m, const std::vector<std::vector<int>>& children, int i,
          std::vector<char>& seen, gl::dsview& v, int& hovered, panelasks& asks)
{
    seen[static_cast<std::size_t>(i)] = 1;
    ImGui::PushID(i);
    // The hidden list may be shorter than the node list: a node past its end counts as shown.
    bool show = static_cast<std::size_t>(i) >= v.hiddennodes.size() ||
                v.hiddennodes[static_cast<std::size_t>(i)] == 0;
    if (ImGui::Checkbox("##shown", &show)) {
        gl::hidenode(v, i, !show);
        asks.hidden = true;
    }
    if (ImGui::IsItemHovered()) hovered = i;
    ImGui::SameLine();
    // The children still to be listed, gathered before the tree node is drawn because the leaf
    // flag depends on them. A child that a loop leads back to is already marked and is left out.
    std::vector<int> below;
    for (int c : children[static_cast<std::size_t>(i)])
        if (!seen[static_cast<std::size_t>(c)]) below.push_back(c);
    const ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_DefaultOpen |
                                     ImGuiTreeNodeFlags_SpanAvailWidth |
                                     (below.empty() ? ImGuiTreeNodeFlags_Leaf : 0);
    // The ID is the fixed "node" under the pushed index, so whether a node is open goes with its
    // index, and nodes of equal name stay apart.
    const bool open = ImGui::TreeNodeEx(
        "node", flags, "%d %s", i, printable(m.nodes[static_cast<std::size_t>(i)].name).c_str());
    if (ImGui::IsItemHovered()) hovered = i;
    if (open) {
        for (int c : below)
            if (!seen[static_cast<std::size_t>(c)]) node(m, children, c, seen, v, hovered, asks);
        ImGui::TreePop();
    } else {
        // Without these marks the last pass in nodes() would take everything under a closed node
        // for left out and list it at the top level.
        for (int c : below)
            skipbelow(children, c, seen);
    }
    ImGui::PopID();
}

// Leaves the cursor on the same line, so that the next swatch or the alpha text follows it. `what`
// is also the button's ID, so the swatches of one material need different words.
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
    // One bit per light, from bit 0: with lights at 5 the string becomes " 0 2" and the line reads
    // "lights 0 2".
    std::string lights;
    for (int l = 0; l < 4; ++l)
        if (m.lights & (1u << l)) lights += " " + std::to_string(l);
    ImGui::Text("%s, %s", faces(m), lights.empty() ? "unlit" : ("lights" + lights).c_str());
    // An index outside the scene's textures means there is nothing to show; the material's texture
    // name then tells a texture that was not found from a material that has none.
    if (m.texture < 0 || static_cast<std::size_t>(m.texture) >= v.s.textures.size()) {
        ImGui::TextUnformatted(m.texname.empty()
                                   ? "untextured"
                                   : ("texture '" + printable(m.texname) + "' not found").c_str());
        return;
    }
    const scenetexture& t = v.s.textures[static_cast<std::size_t>(m.texture)];
    const unsigned name = v.texturenames[static_cast<std::size_t>(m.texture)];
    ImGui::Text("texture '%s' %dx%d", printable(t.texname).c_str(), t.img.width, t.img.height);
    // The line of text above stands even with no GL texture to draw, and a height of 0 must not
    // reach the division below.
    if (name == 0 || t.img.width <= 0 || t.img.height <= 0) return;
    float w = thumbheight * static_cast<float>(t.img.width) / static_cast<float>(t.img.height);
    float h = thumbheight;
    // The height shrinks by the same ratio, and first, while `w` still has its old value: a 512x64
    // texture starts at 320x40 and ends at 200x25.
    if (w > thumbwidest) {
        h *= thumbwidest / w;
        w = thumbwidest;
    }
    // A click only notes the index; bigtexture draws its window from it.
    if (ImGui::ImageButton(textureid(name), ImVec2(w, h), ImVec2(0, 0), ImVec2(1, 1), 1))
        p.texture = m.texture;
}

} // namespace

// Turns the parent indices into lists of children, then draws each tree from its root down.
// v.model must be a valid index into the scene's models, as it is used unchecked.
void nodes(gl::dsview& v, panelasks& asks)
{
    const scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    const std::size_t n = m.nodes.size();
    std::vector<std::vector<int>> children(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int up = m.nodes[i].parent;
        // The exact opposite of the root test below, so that a node is either in one list of
        // children or a root. A parent out of range, or a node that is its own parent, makes a
        // root.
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
    // If node 3 has parent 4 and node 4 has parent 3, neither is a root. Node 3 is then drawn here
    // with 4 below it, and 4 drops 3 as already seen.
    for (std::size_t i = 0; i < n; ++i)
        if (!seen[i]) node(m, children, static_cast<int>(i), seen, v, hovered, asks);
    // Set on each call, to -1 when the pointer is over no node, so that an outline does not
    // outlast the hover.
    v.outlined = hovered;
}

void materials(panelstate& p, gl::dsview& v, panelasks& asks)
{
    const scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    for (std::size_t i = 0; i < m.materials.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        // As with the nodes, a material past the end of the hidden list counts as shown.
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

// The texture shown large, at the largest whole number of pixels per texel that fits.
void bigtexture(panelstate& p, const gl::dsview& v, panelasks& asks)
{
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The index can outlive the scene it was picked in, so it is checked on each call and dropped
    // when it no longer fits.
    if (p.texture < 0 || static_cast<std::size_t>(p.texture) >= v.s.textures.size()) {
        p.texture = -1;
        return;
    }
    const scenetexture& t = v.s.textures[static_cast<std::size_t>(p.texture)];
    const float left = static_cast<float>(panelwidthin(p, display.x));
    // On a 1000x800 display with a panel 300 wide, room is min(660, 700) = 660; a 128x64 texture
    // then gets 660 / 128, cut to 5, and is drawn 640x320. The zoom never falls below 1, so a
    // texture larger than the room is drawn at its own size.
    const float room = std::max(64.0f, std::min(display.x - left - 40, display.y - 100));
    const int zoom = std::max(
        1, static_cast<int>(room / static_cast<float>(std::max(t.img.width, t.img.height))));
    // Placed only when the window appears, so that it can be dragged elsewhere afterwards.
    ImGui::SetNextWindowPos(ImVec2(left + 10, 10), ImGuiCond_Appearing);
    bool open = true;
    // Dear ImGui takes the ID from "###" on, so the window stays the same one, where it was, when
    // another texture changes the title.
    const std::string title = "texture '" + printable(t.texname) + "'###texture";
    ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::Text("%s, %dx%d texels, %s, %dx", core::formatname(t.format), t.img.width, t.img.height,
                t.palname.empty() ? "no palette"
                                  : ("palette '" + printable(t.palname) + "'").c_str(),
                zoom);
    // Asks for the key rather than saving here; apply() passes it to press() with the other keys.
    if (ImGui::Button("save (X)")) asks.keys += 'x';
    ImGui::Image(
        textureid(v.texturenames[static_cast<std::size_t>(p.texture)]),
        ImVec2(static_cast<float>(t.img.width * zoom), static_cast<float>(t.img.height * zoom)));
    // Read before End, while this window is still the current one. overpanel tests the pointer
    // against this box to decide whether it is over the panel.
    const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    p.texturebox[0] = at.x;
    p.texturebox[1] = at.y;
    p.texturebox[2] = size.x;
    p.texturebox[3] = size.y;
    ImGui::End();
    // Cleared last, since the drawing above still needs the index in the frame where the window is
    // closed.
    if (!open) p.texture = -1;
}

} // namespace tavrik::programs::sections
