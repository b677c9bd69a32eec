// The crafted containers, from the fixture writers' raw name tables and shared blobs.
#include "hostile.h"

#include "animwriter.h"

bytes nametablebomb(const bytes& file, int depth, std::size_t namelen, int lists,
                    std::uint32_t count)
{
    const std::uint32_t folders = std::uint32_t(1 + depth + lists);
    std::vector<wlist> table(folders);
    table[0].parent = folders;
    for (int k = 0; k < depth; ++k) {
        const std::string name(namelen, char('a' + k % 26));
        table[std::size_t(k)].entries.push_back({name, 0xF000u + std::uint32_t(k + 1)});
        table[std::size_t(k + 1)].parent = 0xF000u + std::uint32_t(k);
    }
    for (int l = 0; l < lists; ++l) {
        const std::uint32_t id = std::uint32_t(1 + depth + l);
        table[std::size_t(depth)].entries.push_back({"l" + std::to_string(l), 0xF000u + id});
        wlist& list = table[id];
        list.parent = 0xF000u + std::uint32_t(depth);
        list.entries.assign(count, {"f", 0});
    }
    wrom rom;
    rom.names = writenames(table);
    rom.files.assign(count, &file);
    rom.compact = true;
    return writerom(rom);
}

bytes sharedarchive(const bytes& first, const bytes& shared, std::size_t copies)
{
    std::vector<const bytes*> members(1 + copies, &shared);
    members[0] = &first;
    return writenarc(members, wordbytes({4, 0x00010000}));
}

bytes animationbomb(const std::string& name, std::uint32_t size)
{
    wjoint j;
    j.frames = 1;
    return lz11padded(writeanimfile("BCA0", "JNT0", {{name, writejoint(j)}}), size);
}
