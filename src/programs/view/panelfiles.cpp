// The panel's Files section: the filter box and the tree of the run's files, drawn row by row
// for the rows in view only, so that thousands of files scroll as fast as a few.
#include <imgui.h>

#include <algorithm>

#include "core/printable.h"
#include "programs/view/panelsections.h"

namespace tavrik::programs
{

using core::printable;

namespace
{

constexpr float listheight = 200; // of the file list, in pixels

float textwidth(std::string_view text)
{
    return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// The files below node `n` that the filter lets through.
std::size_t matchedbelow(const panelstate& p, const treenode& n)
{
    const auto from = std::lower_bound(p.matches.begin(), p.matches.end(), n.first);
    return static_cast<std::size_t>(std::lower_bound(from, p.matches.end(), n.end) - from);
}

void drawnode(panelstate& p, int node, std::vector<char>& open, bool filtering)
{
    const treenode& n = p.tree.nodes[static_cast<std::size_t>(node)];
    const std::size_t all = n.end - n.first;
    std::string label = printable(n.name) + " (";
    if (filtering) label += std::to_string(matchedbelow(p, n)) + " of ";
    label += std::to_string(all) + ")";
    label = shortenleft(
        label, ImGui::GetContentRegionAvail().x - ImGui::GetTreeNodeToLabelSpacing(), textwidth);
    ImGui::PushID(-1 - node);
    const bool was = open[static_cast<std::size_t>(node)] != 0;
    ImGui::SetNextItemOpen(was, ImGuiCond_Always);
    const bool now = ImGui::TreeNodeEx(
        "node", ImGuiTreeNodeFlags_NoTreePushOnOpen | ImGuiTreeNodeFlags_SpanAvailWidth, "%s",
        label.c_str());
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", printable(n.path).c_str());
    if (now != was) {
        open[static_cast<std::size_t>(node)] = now ? 1 : 0;
        p.stale = true;
    }
    ImGui::PopID();
}

void drawfile(std::size_t i, const panelinput& in, panelasks& asks)
{
    const panelfile& f = in.files[i];
    ImGui::PushID(static_cast<int>(i));
    const float x = ImGui::GetCursorPosX();
    const std::string text = shortenleft(rowtext(f), ImGui::GetContentRegionAvail().x, textwidth);
    if (ImGui::Selectable("##file", i == in.at) && i != in.at) asks.file = static_cast<int>(i);
    const bool hovered = ImGui::IsItemHovered();
    // the text apart from the label, where "##" in a name would end it
    ImGui::SameLine(x);
    ImGui::TextUnformatted(text.c_str());
    if (hovered) ImGui::SetTooltip("%s", printable(f.path).c_str());
    ImGui::PopID();
}

} // namespace

void sections::files(panelstate& p, const panelinput& in, panelasks& asks)
{
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##filter", "filter by path or model name", p.filter.data(),
                             p.filter.size());
    if (p.tree.parents.size() != in.files.size()) {
        p.tree = maketree(in.files);
        p.open.assign(p.tree.nodes.size(), 0);
        p.matched = "\n";
    }
    const std::string filter = p.filter.data();
    if (filter != p.matched) {
        p.matches = filterfiles(in.files, filter);
        p.matched = filter;
        p.filteropen.assign(p.tree.nodes.size(), 1); // a match's nodes open
        p.scrolled = ~0u;
        p.stale = true;
    }
    const bool filtering = !filter.empty();
    std::vector<char>& open = filtering ? p.filteropen : p.open;
    const bool bring = p.scrolled != in.at;
    if (bring) {
        openabove(p.tree, in.at, open);
        p.stale = true;
    }
    if (p.stale) {
        p.rows = treerows(p.tree, open, filtering ? &p.matches : nullptr);
        p.stale = false;
    }
    ImGui::Text("%zu of %zu files", p.matches.size(), in.files.size());
    const float row = ImGui::GetTextLineHeightWithSpacing();
    // a short list takes only its rows
    const float height = std::min(listheight, static_cast<float>(p.rows.size()) * row +
                                                  2 * ImGui::GetStyle().WindowPadding.y);
    ImGui::BeginChild("files", ImVec2(0, std::max(height, row)), true);
    if (bring) {
        // the file shown, in the middle of the list once, when it is in view
        const auto at = std::find_if(p.rows.begin(), p.rows.end(), [&](const filerow& r) {
            return r.node < 0 && r.file == in.at;
        });
        if (at != p.rows.end()) {
            const float y = static_cast<float>(at - p.rows.begin()) * row;
            ImGui::SetScrollY(std::max(0.0f, y - (height - row) / 2));
        }
        p.scrolled = in.at;
    }
    const float step = ImGui::GetStyle().IndentSpacing;
    ImGuiListClipper clip;
    clip.Begin(static_cast<int>(p.rows.size()), row);
    while (clip.Step())
        for (int k = clip.DisplayStart; k < clip.DisplayEnd; ++k) {
            const filerow& r = p.rows[static_cast<std::size_t>(k)];
            const float indent = static_cast<float>(r.depth) * step;
            if (indent > 0) ImGui::Indent(indent);
            if (r.node >= 0)
                drawnode(p, r.node, open, filtering);
            else
                drawfile(r.file, in, asks);
            if (indent > 0) ImGui::Unindent(indent);
        }
    ImGui::EndChild();
}

} // namespace tavrik::programs
