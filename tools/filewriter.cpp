// Fixture writers for archives, ROM images and compressed files.
#include "filewriter.h"

#include <algorithm>
#include <map>

#include "files/compress.h"

// Builds archives, ROM images and compressed streams in memory by appending to byte buffers and
// setting offsets and sizes once they are known. Folder trees are flattened into a name table plus
// a list of pointers to file data in number order, and the archive and ROM writers lay that data
// out behind an offset table. Those pointers refer to the caller's blobs, which must stay alive
// and unmoved until the writer returns. The LZ writers share one match finder, while the
// run-length writer and the padded LZ writer each produce their stream directly.
wentry wfile(const std::string& name, bytes data)
{
    return {name, std::move(data), {}, false};
}

wentry wfolder(const std::string& name, std::vector<wentry> children)
{
    // The flag alone marks a folder, so one without children still gets its own entry in the name
    // table.
    return {name, {}, std::move(children), true};
}

namespace
{

void pad4(bytes& b)
{
    while (b.size() % 4)
        b.push_back(0);
}

// A tree flattened for the name table. The folder at index k has the id 0xF000 + k, so ids and
// indices convert by that constant. The entry pointers borrow from the caller's tree.
struct tablebuild {
    struct folder {
        const std::vector<wentry>* entries;
        std::uint32_t parent = 0;          // its parent's id; the root's is 0
        std::uint32_t first = 0;           // its first file's number
        std::vector<std::uint32_t> subids; // the ids of its sub-folders, in entry order
    };
    std::vector<folder> folders; // depth first, the root first
};

// Appends a folder before its children, which fixes its id as its index and puts a parent ahead of
// its sub-folders. With folders a (holding b) and c in the root, the ids are root 0xF000, a
// 0xF001, b 0xF002 and c 0xF003.
std::uint32_t addfolders(tablebuild& t, const std::vector<wentry>& entries, std::uint32_t parent)
{
    const std::uint32_t id = 0xF000 + std::uint32_t(t.folders.size());
    t.folders.push_back({&entries, parent, 0, {}});
    for (const wentry& e : entries)
        if (e.folder) {
            const std::uint32_t sub = addfolders(t, e.children, id);
            // Looked up again by index, since the recursive call grows the vector and may move its
            // elements; a reference taken before the call could dangle.
            t.folders[id - 0xF000].subids.push_back(sub);
        }
    return id;
}

// The name table of `root`, its files numbered from `first`; `files` gets them in number order.
bytes nametable(const std::vector<wentry>& root, std::uint32_t first,
                std::vector<const bytes*>& files)
{
    tablebuild t;
    addfolders(t, root, 0);
    std::uint32_t number = first;
    // Numbers files folder by folder, not in the order a walk of the tree meets them: an entry
    // stores just its first file's number, so the files directly in a folder must be consecutive,
    // with none from its sub-folders between them.
    for (auto& f : t.folders) {
        f.first = number;
        for (const wentry& e : *f.entries)
            if (!e.folder) {
                files.push_back(&e.data);
                ++number;
            }
    }
    bytes lists;
    std::vector<std::uint32_t> offsets;
    for (const auto& f : t.folders) {
        // Offsets count from the start of the table, whose 8-byte entries come before the lists. A
        // root with file "a" and folder "d" has two entries, so its list starts at 16; that list
        // takes 2 + 4 + 1 bytes, and the list of "d" starts at 23.
        offsets.push_back(std::uint32_t(8 * t.folders.size() + lists.size()));
        std::size_t sub = 0;
        for (const wentry& e : *f.entries) {
            // Bit 7 tells a folder from a file, which leaves seven bits for the length: names must
            // be at most 127 bytes.
            put8(lists, std::uint32_t(e.name.size()) + (e.folder ? 0x80 : 0));
            lists.insert(lists.end(), e.name.begin(), e.name.end());
            // Sub-folder ids were gathered in entry order, so a running index pairs each with its
            // name.
            if (e.folder) put16(lists, f.subids[sub++]);
        }
        put8(lists, 0);
    }
    bytes out;
    for (std::size_t k = 0; k < t.folders.size(); ++k) {
        put32(out, offsets[k]);
        put16(out, t.folders[k].first);
        // The root has no parent, so its field holds the number of folders instead.
        put16(out, k == 0 ? std::uint32_t(t.folders.size()) : t.folders[k].parent);
    }
    out.insert(out.end(), lists.begin(), lists.end());
    return out;
}

} // namespace

// Members are shared by address, not by content: the same pointer given twice yields two equal
// entries over one copy of the data, while equal bytes in two blobs are stored twice.
bytes writenarc(const std::vector<const bytes*>& members, const bytes& names)
{
    bytes data, alloc;
    std::map<const bytes*, std::pair<std::uint32_t, std::uint32_t>> placed;
    for (const bytes* m : members) {
        auto [at, fresh] = placed.try_emplace(m);
        if (fresh) {
            // Padding goes before a member, so the recorded end stays exact. Members of 5 and 3
            // bytes get the ranges 0 to 5 and 8 to 11. Both count from the start of the data,
            // after the last block's 8-byte header.
            pad4(data);
            at->second.first = std::uint32_t(data.size());
            data.insert(data.end(), m->begin(), m->end());
            at->second.second = std::uint32_t(data.size());
        }
        put32(alloc, at->second.first);
        put32(alloc, at->second.second);
    }
    pad4(data);
    bytes out = {'N', 'A', 'R', 'C', 0xFE, 0xFF, 0x00, 0x01};
    put32(out, 0); // file size, set below
    put16(out, 16);
    put16(out, 3);
    out.insert(out.end(), {'B', 'T', 'A', 'F'});
    put32(out, std::uint32_t(12 + alloc.size()));
    put16(out, std::uint32_t(members.size()));
    put16(out, 0);
    out.insert(out.end(), alloc.begin(), alloc.end());
    bytes table = names;
    pad4(table);
    out.insert(out.end(), {'B', 'T', 'N', 'F'});
    put32(out, std::uint32_t(8 + table.size()));
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), {'G', 'M', 'I', 'F'});
    put32(out, std::uint32_t(8 + data.size()));
    out.insert(out.end(), data.begin(), data.end());
    set32(out, 8, std::uint32_t(out.size()));
    return out;
}

bytes writenarc(const std::vector<bytes>& members)
{
    std::vector<const bytes*> list;
    for (const bytes& m : members)
        list.push_back(&m);
    // one folder, no names: its list starts at its own first-file field, which is 0
    return writenarc(list, wordbytes({4, 0x00010000}));
}

bytes writenarc(const std::vector<wentry>& root)
{
    std::vector<const bytes*> files;
    const bytes names = nametable(root, 0, files);
    return writenarc(files, names);
}

// Unlike the table built from a tree, this one takes first-file numbers, parents and sub-folder
// ids as given and checks none of them; only the list offsets are computed. An entry whose folder
// id is 0 is written as a file.
bytes writenames(const std::vector<wlist>& folders)
{
    bytes out, lists;
    for (const wlist& f : folders) {
        put32(out, std::uint32_t(8 * folders.size() + lists.size()));
        put16(out, f.first);
        put16(out, f.parent);
        for (const wlistentry& e : f.entries) {
            put8(lists, std::uint32_t(e.name.size()) + (e.folder ? 0x80 : 0));
            lists.insert(lists.end(), e.name.begin(), e.name.end());
            if (e.folder) put16(lists, e.folder);
        }
        put8(lists, 0);
    }
    out.insert(out.end(), lists.begin(), lists.end());
    return out;
}

// A CRC-16 that takes the low bit first, with 0xFFFF as its start value. `count` must not exceed
// the data's size; a count of 0 returns the start value.
std::uint16_t romcrc(const bytes& data, std::size_t count)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t k = 0; k < count; ++k) {
        crc ^= data[k];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? std::uint16_t((crc >> 1) ^ 0xA001) : std::uint16_t(crc >> 1);
    }
    return crc;
}

bytes writerom(const wrom& rom)
{
    std::vector<const bytes*> files = rom.files;
    // A given name table is stored as it stands, and the folder tree is then not read. Otherwise
    // the tree's files are numbered after the overlays, which take the first file numbers.
    const bytes fnt = rom.names.empty()
                          ? nametable(rom.root, std::uint32_t(rom.overlays.size()), files)
                          : rom.names;
    std::vector<const bytes*> all;
    for (const bytes& o : rom.overlays)
        all.push_back(&o);
    all.insert(all.end(), files.begin(), files.end());

    bytes out(rom.compact ? 0x200 : 0x4000, 0);
    // A longer title is cut at 12 bytes; a shorter one leaves zeros behind it.
    std::copy_n(rom.title.begin(), std::min<std::size_t>(rom.title.size(), 12), out.begin());
    std::copy_n("TVRK01", 6, out.begin() + 12);
    const std::size_t alignment = rom.compact ? 4 : 0x200;
    // Pads up to the next boundary and adds nothing when already on one. Each size is recorded
    // without this padding.
    auto align = [&out, alignment] {
        while (out.size() % alignment)
            out.push_back(0xFF);
    };
    const bytes program(64, 0); // an ARM9 and an ARM7 program that do nothing
    set32(out, 0x20, std::uint32_t(out.size()));
    set32(out, 0x2C, std::uint32_t(program.size()));
    out.insert(out.end(), program.begin(), program.end());
    align();
    set32(out, 0x30, std::uint32_t(out.size()));
    set32(out, 0x3C, std::uint32_t(program.size()));
    out.insert(out.end(), program.begin(), program.end());
    align();
    set32(out, 0x40, std::uint32_t(out.size()));
    set32(out, 0x44, std::uint32_t(fnt.size()));
    out.insert(out.end(), fnt.begin(), fnt.end());
    align();
    const std::size_t fat = out.size();
    set32(out, 0x48, std::uint32_t(fat));
    set32(out, 0x4C, std::uint32_t(8 * all.size()));
    // Reserves the file table as zeros, because the offsets are not known until the files are
    // placed; the loop below fills it in.
    out.resize(out.size() + 8 * all.size());
    align();
    if (!rom.overlays.empty()) {
        set32(out, 0x50, std::uint32_t(out.size()));
        set32(out, 0x54, std::uint32_t(32 * rom.overlays.size()));
        for (std::size_t k = 0; k < rom.overlays.size(); ++k) {
            bytes record(32, 0);
            set32(record, 0, std::uint32_t(k));
            set32(record, 24, std::uint32_t(k)); // its file number
            out.insert(out.end(), record.begin(), record.end());
        }
        align();
    }
    std::map<const bytes*, std::size_t> placed; // the entry that holds a blob first
    for (std::size_t k = 0; k < all.size(); ++k) {
        // A blob listed again copies the 8-byte entry of its first use and adds no data. That
        // entry is complete by then, as files are placed in table order.
        if (auto [first, fresh] = placed.try_emplace(all[k], k); !fresh) {
            std::copy_n(out.begin() + std::ptrdiff_t(fat + 8 * first->second), 8,
                        out.begin() + std::ptrdiff_t(fat + 8 * k));
            continue;
        }
        set32(out, fat + 8 * k, std::uint32_t(out.size()));
        out.insert(out.end(), all[k]->begin(), all[k]->end());
        set32(out, fat + 8 * k + 4, std::uint32_t(out.size()));
        align();
    }
    set32(out, 0x80, std::uint32_t(out.size()));
    set32(out, 0x84, rom.compact ? 0x200 : 0x4000);
    set16(out, 0x15C, 0xCF56);
    // Must come after the other header fields are set, since it covers bytes 0 to 0x15D; it stops
    // just short of its own field.
    set16(out, 0x15E, romcrc(out, 0x15E));
    return out;
}

namespace
{

// The longest earlier match at `at`, found through chains of positions with the same three
// bytes; length 0 when there is none of at least 3.
struct matcher {
    const bytes& data;
    std::size_t maxlen;
    // `head` holds the latest position for each hash, and `prev` links a position to the one
    // before it with the same hash; -1 ends a chain.
    std::vector<std::int32_t> head, prev;

    matcher(const bytes& d, std::size_t maxlen)
        : data(d), maxlen(maxlen), head(1 << 16, -1), prev(d.size(), -1)
    {
    }
    // Reads three bytes, so callers first check that they exist. Different triples can share a
    // hash; `find` compares the real bytes, so a collision costs a chain step but gives no wrong
    // match.
    std::uint32_t hash(std::size_t at) const
    {
        return (std::uint32_t(data[at]) << 16 | data[at + 1] << 8 | data[at + 2]) * 2654435761u >>
               16;
    }
    // Positions must go in ascending order, as `find` relies on chains running from near to far.
    void insert(std::size_t at)
    {
        if (at + 3 > data.size()) return;
        const std::uint32_t h = hash(at);
        prev[at] = head[h];
        head[h] = std::int32_t(at);
    }
    std::pair<std::size_t, std::size_t> find(std::size_t at) const // length, distance
    {
        std::size_t best = 0, dist = 0;
        if (at + 3 > data.size()) return {0, 0};
        const std::size_t limit = std::min(maxlen, data.size() - at);
        // Bounds the time spent on repetitive data: at most 32 candidates are tried, so a longer
        // match further down the chain can be missed.
        int chain = 32;
        for (std::int32_t p = head[hash(at)]; p >= 0 && chain-- > 0; p = prev[std::size_t(p)]) {
            const std::size_t d = at - std::size_t(p);
            // The chain only gets more distant from here, so nothing after this can be in reach.
            if (d > 4096) break;
            std::size_t n = 0;
            // The match may run past `at` into the bytes it is to produce: in "aaaaaa" at position
            // 1, distance 1 gives length 5.
            while (n < limit && data[std::size_t(p) + n] == data[at + n])
                ++n;
            // Strictly greater, so the nearest of equally long matches is kept.
            if (n > best) best = n, dist = d;
            if (n == limit) break;
        }
        return best >= 3 ? std::pair{best, dist} : std::pair<std::size_t, std::size_t>{0, 0};
    }
};

bytes lz(const bytes& data, bool longer, bool wide)
{
    bytes out;
    // a 24-bit size of 0 means that the 32-bit size follows
    if (longer && (wide || data.empty() || data.size() >= 1 << 24)) {
        put32(out, 0x11);
        put32(out, std::uint32_t(data.size()));
    } else {
        put32(out, (longer ? 0x11 : 0x10) | std::uint32_t(data.size()) << 8);
    }
    matcher m(data, longer ? 65808 : 18);
    std::size_t at = 0, flagat = 0;
    // Starts as if a group were full, so the first item opens a flag byte and empty input writes
    // none.
    int items = 8;
    while (at < data.size()) {
        if (items == 8) {
            flagat = out.size();
            out.push_back(0);
            items = 0;
        }
        auto [len, dist] = m.find(at);
        if (len == 0) {
            out.push_back(data[at]);
            // Inserted only after the search, or the position would find itself at distance 0.
            m.insert(at++);
        } else {
            // Flags fill from the top bit and a set bit marks a copy: the third item of a group
            // sets 0x20.
            out[flagat] |= std::uint8_t(0x80 >> items);
            tavrik::files::putcopy(out, longer, len, dist);
            // Positions inside the copy are indexed too, so later matches can start in its middle.
            for (std::size_t k = 0; k < len; ++k)
                m.insert(at++);
        }
        ++items;
    }
    return out;
}

} // namespace

// This form has no wider size field, so the data must be shorter than 1 << 24 bytes.
bytes lz10(const bytes& data)
{
    return lz(data, false, false);
}

bytes lz11(const bytes& data, bool wide)
{
    return lz(data, true, wide);
}

// "abbbbc" becomes, after the header, 00 'a', 81 'b', 00 'c': a literal block stores its length
// less 1, a run its length less 3 with bit 7 set. The size has 24 bits here.
bytes rle(const bytes& data)
{
    bytes out;
    put32(out, 0x30 | std::uint32_t(data.size()) << 8);
    std::size_t at = 0, literal = 0; // literal: where the pending literals start
    auto flush = [&](std::size_t end) {
        while (literal < end) {
            const std::size_t n = std::min<std::size_t>(128, end - literal);
            out.push_back(std::uint8_t(n - 1));
            out.insert(out.end(), data.begin() + std::ptrdiff_t(literal),
                       data.begin() + std::ptrdiff_t(literal + n));
            literal += n;
        }
    };
    while (at < data.size()) {
        std::size_t run = 1;
        // 130 is the longest run that fits, as 130 - 3 fills the seven bits.
        while (at + run < data.size() && run < 130 && data[at + run] == data[at])
            ++run;
        if (run >= 3) {
            flush(at);
            out.push_back(std::uint8_t(0x80 | (run - 3)));
            out.push_back(data[at]);
            at += run;
            literal = at;
        } else {
            // Runs of one or two stay pending and join the literals around them.
            at += run;
        }
    }
    flush(data.size());
    return out;
}

// Makes a stream that expands to `prefix` and then zeros up to `size`, without ever holding the
// expanded data. A size below the prefix's length cuts the prefix.
bytes lz11padded(const bytes& prefix, std::uint32_t size)
{
    bytes out;
    put32(out, 0x11);
    put32(out, size);
    std::size_t flagat = 0;
    int items = 8;
    auto item = [&](bool copy) {
        if (items == 8) {
            flagat = out.size();
            out.push_back(0);
            items = 0;
        }
        if (copy) out[flagat] |= std::uint8_t(0x80 >> items);
        ++items;
    };
    // the prefix and 4096 zeros as literals, then copies of 4096 bytes back, which are zeros
    std::uint64_t n = 0;
    for (; n < size && n < prefix.size() + 4096; ++n) {
        item(false);
        out.push_back(n < prefix.size() ? prefix[n] : 0);
    }
    // `n` never passes `size`, so the subtraction cannot wrap. 273 is the least length of the
    // 4-byte copy and 65808 the greatest, 273 + 65535.
    while (size - n >= 273) {
        const std::uint64_t len = std::min<std::uint64_t>(65808, size - n);
        const std::uint64_t l = len - 273;
        item(true);
        // The low 12 bits hold the distance less 1, so 0xFFF means 4096. A length of 273 gives 10
        // 00 0F FF, and 65808 gives 1F FF FF FF.
        out.insert(out.end(), {std::uint8_t(0x10 | l >> 12), std::uint8_t(l >> 4),
                               std::uint8_t((l & 15) << 4 | 0xF), 0xFF});
        n += len;
    }
    // Fewer than 273 bytes remain, too few for that copy form, so they go out as literals.
    for (; n < size; ++n) {
        item(false);
        out.push_back(0);
    }
    return out;
}
