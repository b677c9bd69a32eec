// Reading the folders and names of a name table, depth first, with every offset checked and
// the paths it comes to counted.
#include "files/nametable.h"

#include "files/source.h"

#include <algorithm>
#include <cstdio>

namespace tavrik::files
{

namespace
{

constexpr std::uint32_t rootid = 0xF000;

// The state of one read, shared by the nested readfolder calls. A folder has two numbers here: its
// index in the table, which `seen` goes by, and its place in out.folders, which parents, pathsize
// and messages go by.
struct reader {
    std::span<const std::uint8_t> table;
    std::uint32_t filecount = 0;
    std::uint32_t foldercount = 0;
    std::vector<bool> seen;
    std::vector<std::uint64_t> pathsize; // of each folder read, by its place in out.folders
    std::uint64_t pathbytes = 0;         // of every folder and file named so far
    std::size_t named = 0;               // files named so far, damaged ones included
    bool full = false;                   // a bound was reached: nothing more is read
    nametable out;

    std::uint32_t u16(std::size_t at) const
    {
        return table[at] | table[at + 1] << 8;
    }
    std::uint32_t u32(std::size_t at) const
    {
        return u16(at) | u16(at + 2) << 16;
    }
    // `folder` is a place in out.folders; an empty `name` blames the folder itself, and the root's
    // empty path leaves the message without one.
    void damage(std::uint32_t folder, const std::string& name, const std::string& what)
    {
        std::string path;
        if (!name.empty())
            appendpath(path, out.folders, folder, name);
        else
            path = folderpath(out.folders, folder);
        note(path.empty() ? "name table: " + what : "name table: '" + path + "': " + what);
    }
    void note(std::string text)
    {
        out.damage.push_back({core::severity::warning, "", {}, std::move(text)});
    }
    static std::string folderid(std::uint32_t id)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%04X", id);
        return text;
    }
    // Counts a name of `len` bytes in `folder`; false once a bound is passed, which ends the read.
    bool count(std::uint32_t folder, std::size_t len, bool file)
    {
        // The folder's path, a '/' unless it is the root, and the name: "cd" in "a/b" comes to 3 +
        // 1 + 2 = 6. Lengths are enough, so no path is built to be counted.
        const std::uint64_t size = pathsize[folder] + (folder == 0 ? 0 : 1) + len;
        if (file && ++named > maxnamed) {
            note("name table: more than " + std::to_string(maxnamed) +
                 " files named: the rest are left out");
            full = true;
        } else if ((pathbytes += size) > maxpathbytes) {
            note("name table: its paths come to more than " + std::to_string(maxpathbytes >> 20) +
                 " MiB: the rest are left out");
            full = true;
        }
        return !full;
    }

    // Reads the folder at `index` of the table, already placed at `self` in out.folders, and goes
    // into each subfolder as it is met. Marking it seen before its names are read stops a folder
    // that leads back to itself, and keeps the nesting within foldercount.
    void readfolder(std::uint32_t index, std::uint32_t self)
    {
        seen[index] = true;
        // Each folder has an 8-byte record: where its names start, then its first file's number at
        // 4. readnames keeps foldercount within the records the table holds, so these reads stay
        // inside it.
        std::uint64_t at = u32(8 * index);
        std::uint32_t number = u16(8 * index + 4);
        for (;;) {
            if (at >= table.size()) return damage(self, "", "its names run past the table");
            const std::uint32_t t = table[at++];
            if (t == 0) return;
            if (t == 0x80) return damage(self, "", "reserved entry 0x80 in its names");
            // The low seven bits are the name's length, and the top bit marks a folder, whose
            // number follows in two bytes: 0x85 is a folder with a 5-byte name, 0x05 such a file.
            const std::uint32_t len = t & 0x7F, tail = t > 0x80 ? 2 : 0;
            // Name and folder number are checked together, so the u16 read after the name needs no
            // check of its own.
            if (!fits(at, len + tail, table.size()))
                return damage(self, "", "its names run past the table");
            std::string name(reinterpret_cast<const char*>(table.data() + at), len);
            at += len;
            if (!count(self, len, t < 0x80)) return;
            if (t < 0x80) {
                if (number >= filecount)
                    damage(self, name,
                           "file number " + std::to_string(number) +
                               " past the allocation table's " + std::to_string(filecount));
                else
                    out.files.push_back({self, std::move(name), number});
                // Numbers are not stored but follow from the order, so a damaged file uses one up
                // too.
                ++number;
                continue;
            }
            const std::uint32_t id = u16(at);
            at += 2;
            // Wraps when id is below rootid, which is why the test below looks at id first. 0xF002
            // gives 2.
            const std::uint32_t sub = id - rootid;
            if (id < rootid || sub >= foldercount) {
                damage(self, name, "folder number " + folderid(id) + " out of range");
            } else if (seen[sub]) {
                damage(self, name, "folder number " + folderid(id) + " reached twice (a loop)");
            } else {
                // The place is taken before the push, and pathsize grows along with out.folders so
                // that one index serves both.
                const auto placed = std::uint32_t(out.folders.size());
                pathsize.push_back(pathsize[self] + (self == 0 ? 0 : 1) + len);
                out.folders.push_back({self, std::move(name)});
                readfolder(sub, placed);
            }
            // The bound may have been passed inside the subfolder; each level returns here in
            // turn.
            if (full) return;
        }
    }
};

} // namespace

nametable readnames(std::span<const std::uint8_t> table, std::uint32_t filecount)
{
    reader r;
    r.table = table;
    r.filecount = filecount;
    if (table.size() < 8) {
        r.damage(0, "", "cut short");
        return r.out;
    }
    r.foldercount = r.u16(6);
    r.out.firstfile = r.u16(4);
    // In the root's record the field at 6 is the folder count. Ids run from 0xF000 to 0xFFFF, so
    // 4096 folders at most.
    if (r.foldercount == 0 || r.foldercount > table.size() / 8 ||
        r.foldercount > 0x10000 - rootid) {
        r.damage(0, "", "folder count " + std::to_string(r.foldercount) + " does not fit it");
        // Goes on with the records that are there: a 24-byte table that claims 9 folders is read
        // as 3, and one that claims 0 as 1. The table has at least 8 bytes here, so the root's
        // record is always left.
        r.foldercount =
            std::min<std::uint32_t>({std::max<std::uint32_t>(r.foldercount, 1),
                                     std::uint32_t(table.size() / 8), 0x10000 - rootid});
    }
    r.seen.assign(r.foldercount, false);
    // The root takes place 0 before anything is read, since 0 as a parent is what ends the walks
    // up the tree.
    r.out.folders.push_back({0, ""});
    r.pathsize.push_back(0);
    r.readfolder(0, 0);
    return r.out;
}

void appendpath(std::string& out, const std::vector<namedfolder>& folders, std::uint32_t index,
                const std::string& name)
{
    // the names from the folder up to the root, then written from the root down
    std::vector<const std::string*> names;
    // Ends because readfolder places a folder after its parent, so each step goes to a lower
    // index.
    for (std::uint32_t f = index; f != 0 && f < folders.size(); f = folders[f].parent)
        names.push_back(&folders[f].name);
    for (auto n = names.rbegin(); n != names.rend(); ++n)
        out.append(**n).append("/");
    out.append(name);
}

bool ispath(const std::vector<namedfolder>& folders, std::uint32_t index, std::string_view name,
            std::string_view path)
{
    // from the end: the name, then each folder's name before a '/', up to the root
    if (!path.ends_with(name)) return false;
    path.remove_suffix(name.size());
    for (std::uint32_t f = index; f != 0 && f < folders.size(); f = folders[f].parent) {
        const std::string& part = folders[f].name;
        // For "f" in folder "c" of folder "b", "b/c/f" shrinks to "b/c/", "b/" and then nothing.
        if (!path.ends_with('/')) return false;
        path.remove_suffix(1);
        if (!path.ends_with(part)) return false;
        path.remove_suffix(part.size());
    }
    // Anything left means a longer path: "x/b/c/f" would leave "x/".
    return path.empty();
}

std::string folderpath(const std::vector<namedfolder>& folders, std::uint32_t index)
{
    std::string out;
    appendpath(out, folders, index, "");
    if (!out.empty()) out.pop_back(); // the '/' after the last folder's name
    return out;
}

} // namespace tavrik::files
