// The panel's file tree apart from Dear ImGui: its nodes, the rows that open nodes and the filter
// leave, what a row says and how a long one is cut.
#include <gtest/gtest.h>

#include "programs/view/filetree.h"

using namespace tavrik::programs;

namespace
{

// A ROM image with two folders, one holding two archives, an archive given by a long path,
// and a model file given alone between them.
std::vector<panelfile> romandothers()
{
    // This path is one argument as a whole: its length, passed below, keeps "home", "me" and "res"
    // from becoming nodes of the tree.
    const std::string deep = "/home/me/res/z.narc";
    // The number after the model names is the length of the path's leading part that was given as
    // an argument, 5 for "g.nds". The order matters, as the tests below name these files by their
    // index, 0 to 5.
    return {{"g.nds/a/x.narc/0", {"ship"}, 5, true},
            {"g.nds/a/x.narc/1", {"Boat"}, 5, true},
            {"g.nds/a/y.narc/0", {"tree"}, 5, true},
            {"g.nds/b/m.tavrik", {"house"}, 5, true},
            {"loose.tavrik", {"plain"}},
            {deep + "/0", {"user"}, deep.size(), true}};
}

struct rowcase {
    const char* name;
    // One flag per node, in the order of the tree's nodes; nodes past the end of the vector count
    // as closed, so {1} opens just the first.
    std::vector<char> open;
    std::vector<std::size_t> only; // the filter's files; empty: no filter
    // each row: a node's name, or a file's index as text, after two spaces per level
    std::vector<std::string> rows;
};

// Flattens rows into text that can be compared at once. A row with a node of 0 or more is that
// node, otherwise it is a file; file 0 at depth 3 becomes six spaces and "0".
std::vector<std::string> shown(const filetree& t, const std::vector<filerow>& rows)
{
    std::vector<std::string> out;
    for (const filerow& r : rows)
        out.push_back(std::string(2 * static_cast<std::size_t>(r.depth), ' ') +
                      (r.node >= 0 ? t.nodes[static_cast<std::size_t>(r.node)].name
                                   : std::to_string(r.file)));
    return out;
}

} // namespace

TEST(maketree, argumentsfoldersandarchives)
{
    const filetree t = maketree(romandothers());
    // parent is an index into the same table, -1 at the top level. first and end bound the files
    // below the node, end not included.
    struct nodecase {
        std::string name, path;
        int parent, depth;
        std::size_t first, end;
    };
    // A node comes before those inside it, and its range covers theirs: "a" has files 0 to 2,
    // split between x.narc and y.narc. File 4 lies in no range because a file given alone makes no
    // node.
    const nodecase want[] = {{"g.nds", "g.nds", -1, 0, 0, 4},
                             {"a", "g.nds/a", 0, 1, 0, 3},
                             {"x.narc", "g.nds/a/x.narc", 1, 2, 0, 2},
                             {"y.narc", "g.nds/a/y.narc", 1, 2, 2, 3},
                             {"b", "g.nds/b", 0, 1, 3, 4},
                             {"z.narc", "/home/me/res/z.narc", -1, 0, 5, 6}};
    // Stops the test on a wrong count, since the loop indexes both tables by the same number.
    ASSERT_EQ(t.nodes.size(), std::size(want));
    for (std::size_t i = 0; i < t.nodes.size(); ++i) {
        SCOPED_TRACE(want[i].path);
        const treenode& n = t.nodes[i];
        EXPECT_EQ(n.name, want[i].name);
        EXPECT_EQ(n.path, want[i].path);
        EXPECT_EQ(n.parent, want[i].parent);
        EXPECT_EQ(n.depth, want[i].depth);
        EXPECT_EQ(n.first, want[i].first);
        EXPECT_EQ(n.end, want[i].end);
    }
    // For each file the innermost node that holds it, or -1 for the one at the top level.
    EXPECT_EQ(t.parents, (std::vector<int>{2, 2, 3, 4, -1, 5}));
}

TEST(treerows, opennodesandthefilter)
{
    const filetree t = maketree(romandothers());
    // A closed node hides everything below it, even nodes whose own flags are open. With a filter,
    // nodes that hold no kept file disappear, as y.narc does when files 1 and 3 are kept, while a
    // closed node with a match still shows its own row.
    const rowcase cases[] = {
        {"all closed", {}, {}, {"g.nds", "4", "z.narc"}},
        {"the ROM image open", {1}, {}, {"g.nds", "  a", "  b", "4", "z.narc"}},
        {"all open",
         {1, 1, 1, 1, 1, 1},
         {},
         {"g.nds", "  a", "    x.narc", "      0", "      1", "    y.narc", "      2", "  b",
          "    3", "4", "z.narc", "  5"}},
        {"a folder closed inside",
         {1, 0, 1, 1, 1, 1},
         {},
         {"g.nds", "  a", "  b", "    3", "4", "z.narc", "  5"}},
        {"filtered",
         {1, 1, 1, 1, 1, 1},
         {1, 3},
         {"g.nds", "  a", "    x.narc", "      1", "  b", "    3"}},
        {"filtered, an archive closed",
         {1, 1, 0, 1, 1, 1},
         {0, 1, 4},
         {"g.nds", "  a", "    x.narc", "4"}},
    };
    for (const rowcase& c : cases) {
        SCOPED_TRACE(c.name);
        // No filter is passed as a null pointer.
        const std::vector<filerow> rows = treerows(t, c.open, c.only.empty() ? nullptr : &c.only);
        EXPECT_EQ(shown(t, rows), c.rows);
    }
    std::vector<char> open;
    // File 2 lies in y.narc, inside "a", inside "g.nds", so nodes 3, 1 and 0 are opened. The empty
    // vector grows to one flag per node, and the rest stay closed.
    openabove(t, 2, open);
    EXPECT_EQ(open, (std::vector<char>{1, 1, 0, 1, 0, 0}));
}

TEST(rowtext, containerandmembernamesthenmodels)
{
    struct textcase {
        panelfile f;
        std::string text;
    };
    // With the flag set, the name of the folder or archive holding the file goes before its own;
    // without it, only the last name is left. A file without models gets no separator, and a
    // newline in a model's name is written as an escape so that the row stays one line.
    const textcase cases[] = {
        {{"/long/path/bm_field.narc/2", {"en_fs"}, 10, true}, "bm_field.narc/2 \u00b7 en_fs"},
        {{"s.nds/c0/lobby/139", {"balloon_r"}, std::string::npos, true},
         "lobby/139 \u00b7 balloon_r"},
        {{"dir/sub/m.tavrik", {"house", "b"}, 3, false}, "m.tavrik \u00b7 house, b"},
        {{"a.narc/7", {}, 6, true}, "a.narc/7"},
        {{"m.tavrik", {"a\nb"}}, "m.tavrik \u00b7 a\\x0Ab"},
    };
    for (const textcase& c : cases) {
        SCOPED_TRACE(c.f.path);
        EXPECT_EQ(rowtext(c.f), c.text);
    }
}

TEST(shortenleft, cutsatcharactersfromtheleft)
{
    // one unit per character, whatever its bytes
    const auto width = [](std::string_view t) {
        float n = 0;
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so the two bytes of
        // the middle dot measure 1.
        for (char c : t)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        return n;
    };
    struct cutcase {
        const char* text;
        float room;
        const char* cut;
    };
    // The room includes the three dots: 9 leaves 6 characters, "efghij". Text that fits exactly is
    // not cut, and a room too small for the dots still gives the dots. The fifth case would break
    // a character if the cut went by bytes.
    const cutcase cases[] = {{"abcdefghij", 10, "abcdefghij"},
                             {"abcdefghij", 9, "...efghij"},
                             {"abcdefghij", 4, "...j"},
                             {"abcdefghij", 2, "..."},
                             {"ab\u00b7\u00b7\u00b7", 4, "...\u00b7"},
                             {"", 0, ""}};
    for (const cutcase& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.room));
        EXPECT_EQ(shortenleft(c.text, c.room, width), c.cut);
    }
}

TEST(filterfiles, pathormodelnameignoringcase)
{
    std::vector<panelfile> files = {{"game.nds/a.narc/0", {"ship", "Boat"}},
                                    {"game.nds/a.narc/1", {"tree"}},
                                    {"B.tavrik", {"house"}}};
    struct filtercase {
        const char* filter;
        std::vector<std::size_t> kept;
    };
    // A match in the path or in one model name is enough: "b" keeps file 0 for "Boat" and file 2
    // for "B.tavrik". An empty filter keeps everything.
    const filtercase cases[] = {{"", {0, 1, 2, 3}}, {"narc", {0, 1, 3}}, {"A.NARC/1", {1}},
                                {"boat", {0}},      {"HOUSE", {2}},      {"b", {0, 2}},
                                {"nothing", {}},    {"user", {3}},       {"res/z.narc/0", {}},
                                {"z.narc/0", {3}}};
    // the folders on the way to an argument are no part of what the tree shows
    const std::string deep = "/home/me/res/z.narc";
    // This is file 3 of the cases above. Its argument ends after "z.narc", so "z.narc/0" finds it
    // but "res/z.narc/0" does not.
    files.push_back({deep + "/0", {"User"}, deep.size(), true});
    for (const filtercase& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(filterfiles(files, c.filter), c.kept);
    }
}
