// The panel's file list as a tree: each argument a root, below it the folders, ROM images and
// archives on the way to each model file; what each row says and which rows are in view.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::programs
{

struct panelfile {
    std::string path;                // as the lines show it: the argument, then the path below it
    std::vector<std::string> models; // its models' names
    // how much of `path` is the argument it came from; npos: all of it, a row of its own at the
    // top of the tree
    std::size_t given = std::string::npos;
    bool member = false; // inside a ROM image or archive: its row names the container too
};

// A folder, ROM image or archive that holds files of the list.
struct treenode {
    std::string name; // its part of the path; a root's is the argument's last part
    std::string path; // as the lines show it
    int parent = -1;  // -1: a root
    int depth = 0;
    std::size_t first = 0, end = 0; // the files below it: [first, end) of the list
};

struct filetree {
    std::vector<treenode> nodes; // each after its parent
    std::vector<int> parents;    // per file: the node that holds it; -1: none
};

// The tree of `files`, which hold each container's files one after another (as the walk gives
// them).
filetree maketree(const std::vector<panelfile>& files);

// A row of the list: a node, or a file below the open nodes.
struct filerow {
    int node = -1;        // -1: the row of file `file`
    std::size_t file = 0; // of the list
    int depth = 0;        // the nodes above it
};

// The rows in view, in list order: every root, and below each node that `open` opens its nodes
// and files. With `only` (the files the filter lets through, in list order), only those files
// and the nodes above them.
std::vector<filerow> treerows(const filetree& t, const std::vector<char>& open,
                              const std::vector<std::size_t>* only = nullptr);

// Opens in `open` every node above file `file`.
void openabove(const filetree& t, std::size_t file, std::vector<char>& open);

// What a file's row says, its bytes printable: the last part of its path, after the
// container's part for a member (`bm_field.narc/2`), then " · " and its models' names.
std::string rowtext(const panelfile& f);

// `text` cut from the left until it fits `room`, "..." standing for what was cut; `width`
// measures a text.
std::string shortenleft(const std::string& text, float room,
                        const std::function<float(std::string_view)>& width);

// The files whose path (from the argument's last part on) or some model name holds `filter`,
// ignoring case, in list order.
std::vector<std::size_t> filterfiles(const std::vector<panelfile>& files,
                                     const std::string& filter);

} // namespace tavrik::programs
