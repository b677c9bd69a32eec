// The panel's file tree, its rows, their texts and the filter; no drawing, so that the tests
// take them apart from Dear ImGui.
#include "programs/view/filetree.h"

#include <algorithm>
#include <cctype>

#include "core/printable.h"
#include "programs/shared/outnames.h"

namespace tavrik::programs
{

using core::printable;

namespace
{

bool ontop(const panelfile& f)
{
    // The default `given`, npos, is at least as large as any size, so such a file lands here, as
    // does one whose argument is its whole path.
    return f.given >= f.path.size();
}

// Where each part of the path below the argument ends in `f.path`, the file's own part last.
std::vector<std::size_t> partends(const panelfile& f)
{
    std::vector<std::size_t> ends;
    for (std::size_t at = f.given; at < f.path.size();) {
        // Without a further slash the part ends with the path. Empty parts, from a leading or
        // doubled slash, are passed over: `data/a//b.x` with `given` 4 yields 6 and 11.
        const std::size_t slash = std::min(f.path.find('/', at), f.path.size());
        if (slash > at) ends.push_back(slash);
        at = slash + 1;
    }
    return ends;
}

// The path as the tree shows it: the argument's last part, then the path below it.
std::string treepath(const panelfile& f)
{
    if (ontop(f)) return f.path;
    std::string below = f.path.substr(f.given);
    // Puts a slash between the two pieces when the rest does not bring one.
    if (!below.starts_with('/')) below.insert(0, "/");
    return topname(f.path.substr(0, f.given)) + below;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

// One pass that keeps the chain of nodes above the last file and makes only those the next file
// does not share. `d/a/1` and `d/b/2`, both with `given` 1, make d [0, 2), d/a [0, 1) and d/b [1,
// 2). A container whose files are not adjacent would get a second node.
filetree maketree(const std::vector<panelfile>& files)
{
    filetree t;
    t.parents.assign(files.size(), -1);
    std::vector<int> open; // the nodes above the last file, root first
    for (std::size_t i = 0; i < files.size(); ++i) {
        const panelfile& f = files[i];
        if (ontop(f)) {
            // The tree's own top row ends every open node, and the file's parent stays -1.
            open.clear();
            continue;
        }
        // the node paths above the file: the argument, then each part but its own
        std::vector<std::size_t> ends = partends(f);
        if (!ends.empty()) ends.pop_back();
        // With the argument in front `ends` is never empty, so `open` holds at least the root when
        // its back is read below.
        ends.insert(ends.begin(), f.given);
        std::size_t same = 0;
        // Whole paths are compared, not single names, so folders of the same name under different
        // parents stay apart.
        while (same < open.size() && same < ends.size() &&
               t.nodes[static_cast<std::size_t>(open[same])].path ==
                   std::string_view(f.path).substr(0, ends[same]))
            ++same;
        open.resize(same);
        for (std::size_t k = same; k < ends.size(); ++k) {
            treenode n;
            n.path = f.path.substr(0, ends[k]);
            n.name = k == 0 ? topname(n.path)
                            : f.path.substr(ends[k - 1] + 1, ends[k] - ends[k - 1] - 1);
            n.parent = k == 0 ? -1 : open.back();
            n.depth = static_cast<int>(k);
            n.first = i;
            open.push_back(static_cast<int>(t.nodes.size()));
            t.nodes.push_back(std::move(n));
        }
        // Stretches every node above the file, shared or new, to take it in; treerows relies on
        // `end` to skip a closed node's files.
        for (int n : open)
            t.nodes[static_cast<std::size_t>(n)].end = i + 1;
        t.parents[i] = open.back();
    }
    return t;
}

// Walks each file's nodes from the root down, adding a row for those not yet listed, and stops at
// the first closed one. For nodes d, d/a and d/b with only d/a closed, the rows are d, a, b and
// the file in b; the file in a is skipped.
std::vector<filerow> treerows(const filetree& t, const std::vector<char>& open,
                              const std::vector<std::size_t>* only)
{
    std::vector<filerow> rows;
    std::vector<char> listed(t.nodes.size(), 0);
    std::vector<int> chain;
    const std::size_t count = only ? only->size() : t.parents.size();
    for (std::size_t k = 0; k < count;) {
        const std::size_t i = only ? (*only)[k] : k;
        chain.clear();
        for (int n = i < t.parents.size() ? t.parents[i] : -1; n >= 0;
             n = t.nodes[static_cast<std::size_t>(n)].parent)
            chain.push_back(n);
        std::reverse(chain.begin(), chain.end());
        int closed = -1;
        for (int n : chain) {
            const std::size_t u = static_cast<std::size_t>(n);
            if (!listed[u]) rows.push_back({n, 0, t.nodes[u].depth});
            listed[u] = 1;
            // A node beyond the end of `open` counts as closed, so an empty `open` shows the top
            // level alone.
            if (u >= open.size() || !open[u]) {
                closed = n;
                break;
            }
        }
        if (closed < 0) {
            rows.push_back({-1, i, static_cast<int>(chain.size())});
            ++k;
            continue;
        }
        // past the files below the closed node
        const std::size_t end = t.nodes[static_cast<std::size_t>(closed)].end;
        // `only` must ascend for this search. `end` lies past the current file, so the loop moves
        // on each time.
        k = only ? static_cast<std::size_t>(
                       std::lower_bound(only->begin() + static_cast<long>(k), only->end(), end) -
                       only->begin())
                 : end;
    }
    return rows;
}

void openabove(const filetree& t, std::size_t file, std::vector<char>& open)
{
    // Nodes without an entry yet start closed and the others keep their state, even when `file` is
    // out of range.
    open.resize(t.nodes.size(), 0);
    if (file >= t.parents.size()) return;
    for (int n = t.parents[file]; n >= 0; n = t.nodes[static_cast<std::size_t>(n)].parent)
        open[static_cast<std::size_t>(n)] = 1;
}

std::string rowtext(const panelfile& f)
{
    std::size_t from = f.path.rfind('/');
    from = from == std::string::npos ? 0 : from + 1;
    if (f.member && from > 1) {
        // Starting two back passes over the slash before the last part: in `roms/bm_field.narc/2`
        // it finds the one after `roms`.
        const std::size_t before = f.path.rfind('/', from - 2);
        from = before == std::string::npos ? 0 : before + 1;
    }
    std::string text = printable(f.path.substr(from));
    for (std::size_t k = 0; k < f.models.size(); ++k)
        text += (k ? ", " : " \u00b7 ") + printable(f.models[k]);
    return text;
}

std::string shortenleft(const std::string& text, float room,
                        const std::function<float(std::string_view)>& width)
{
    if (width(text) <= room) return text;
    // the places a character starts, where a cut may fall
    std::vector<std::size_t> starts;
    // UTF-8 continuation bytes have 10 as their top bits; a cut before one would split a
    // character. Position 0 is left out, as the whole text did not fit.
    for (std::size_t at = 1; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) starts.push_back(at);
    const auto fits = [&](std::size_t at) { return width("..." + text.substr(at)) <= room; };
    // the least cut that fits: the more is cut, the narrower the rest
    const auto at =
        std::partition_point(starts.begin(), starts.end(), [&](std::size_t s) { return !fits(s); });
    // When no cut fits, the dots stand alone, even if they are wider than `room`. With each
    // character 1 wide and room for 6, `abcdefgh` becomes `...fgh`.
    return at == starts.end() ? "..." : "..." + text.substr(*at);
}

std::vector<std::size_t> filterfiles(const std::vector<panelfile>& files, const std::string& filter)
{
    const std::string want = lower(filter);
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // An empty filter keeps every file. The model names are searched only when the path does
        // not match.
        bool keep = want.empty() || lower(treepath(files[i])).find(want) != std::string::npos;
        for (std::size_t k = 0; !keep && k < files[i].models.size(); ++k)
            keep = lower(files[i].models[k]).find(want) != std::string::npos;
        if (keep) out.push_back(i);
    }
    return out;
}

} // namespace tavrik::programs
