// Reading the folders and names of a name table, depth first, with every offset checked.
#include "files/nametable.h"

#include "files/source.h"

#include <algorithm>
#include <cstdio>

namespace tavrik::files
{

namespace
{

constexpr std::uint32_t rootid = 0xF000;

struct reader {
    std::span<const std::uint8_t> table;
    std::uint32_t filecount = 0;
    std::uint32_t foldercount = 0;
    std::vector<bool> seen;
    nametable out;

    std::uint32_t u16(std::size_t at) const
    {
        return table[at] | table[at + 1] << 8;
    }
    std::uint32_t u32(std::size_t at) const
    {
        return u16(at) | u16(at + 2) << 16;
    }
    void damage(const std::string& path, const std::string& what)
    {
        out.damage.push_back(
            {core::severity::warning,
             "",
             {},
             path.empty() ? "name table: " + what : "name table: '" + path + "': " + what});
    }
    static std::string folderid(std::uint32_t id)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%04X", id);
        return text;
    }
    static std::string join(const std::string& folder, const std::string& name)
    {
        return folder.empty() ? name : folder + "/" + name;
    }

    void readfolder(std::uint32_t index, const std::string& path)
    {
        seen[index] = true;
        out.folders.push_back(path);
        std::uint64_t at = u32(8 * index);
        std::uint32_t number = u16(8 * index + 4);
        for (;;) {
            if (at >= table.size()) return damage(path, "its names run past the table");
            const std::uint32_t t = table[at++];
            if (t == 0) return;
            if (t == 0x80) return damage(path, "reserved entry 0x80 in its names");
            const std::uint32_t len = t & 0x7F, tail = t > 0x80 ? 2 : 0;
            if (!fits(at, len + tail, table.size()))
                return damage(path, "its names run past the table");
            const std::string name(reinterpret_cast<const char*>(table.data() + at), len);
            at += len;
            if (t < 0x80) {
                if (number >= filecount)
                    damage(join(path, name), "file number " + std::to_string(number) +
                                                 " past the allocation table's " +
                                                 std::to_string(filecount));
                else
                    out.files.push_back({join(path, name), number});
                ++number;
                continue;
            }
            const std::uint32_t id = u16(at);
            at += 2;
            const std::uint32_t sub = id - rootid;
            if (id < rootid || sub >= foldercount)
                damage(join(path, name), "folder number " + folderid(id) + " out of range");
            else if (seen[sub])
                damage(join(path, name),
                       "folder number " + folderid(id) + " reached twice (a loop)");
            else
                readfolder(sub, join(path, name));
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
        r.damage("", "cut short");
        return r.out;
    }
    r.foldercount = r.u16(6);
    r.out.firstfile = r.u16(4);
    if (r.foldercount == 0 || r.foldercount > table.size() / 8 ||
        r.foldercount > 0x10000 - rootid) {
        r.damage("", "folder count " + std::to_string(r.foldercount) + " does not fit it");
        r.foldercount =
            std::min<std::uint32_t>({std::max<std::uint32_t>(r.foldercount, 1),
                                     std::uint32_t(table.size() / 8), 0x10000 - rootid});
    }
    r.seen.assign(r.foldercount, false);
    r.readfolder(0, "");
    return r.out;
}

} // namespace tavrik::files
