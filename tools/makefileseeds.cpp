// Writes the seeds of fuzz/files.cpp into a folder: a small ROM image with archives inside it,
// named and unnamed archives, each compressed form, short and long enough for the decoders'
// word-at-a-time paths, and small forms of the crafted containers (a name table that names one
// file over and over, members that share one stream).
//   makefileseeds DIR
#include <cstdio>
#include <string>

#include "filewriter.h"
#include "hostile.h"

namespace
{

bytes magic(const char* m, std::size_t fill)
{
    bytes b(m, m + 4);
    for (std::size_t k = 0; k < fill; ++k)
        b.push_back(std::uint8_t(k * 7));
    return b;
}

// A few KiB that take copies of every distance from 1 up, of every length, among literals.
bytes mixed()
{
    bytes b = magic("BMD0", 0);
    std::uint32_t x = 3;
    for (std::size_t period = 1; b.size() < 3000; period = period % 40 + 1) {
        for (std::size_t k = 0; k < 3 * period + 20; ++k)
            b.push_back(k < period ? std::uint8_t(x = x * 1103515245 + 12345)
                                   : b[b.size() - period]);
        for (int k = 0; k < 7; ++k)
            b.push_back(std::uint8_t((x = x * 1103515245 + 12345) >> 16));
    }
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makefileseeds DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    const bytes model = magic("BMD0", 40);
    const bytes unnamed = writenarc({model, magic("BTX0", 20), lz10(magic("BCA0", 30))});
    const std::vector<wentry> tree = {
        wfile("m.tavrik", model),
        wfolder("d", {wfile("t", rle(magic("BTX0", 24))), wfolder("e", {wfile("u", unnamed)})})};
    const bytes named = writenarc(tree);
    wrom rom;
    rom.compact = true;
    rom.overlays = {bytes(8, 0)};
    rom.root = {wfolder("a", {wfile("1", unnamed), wfile("2", lz11(named))}),
                wfile("x.nsbva", magic("BVA0", 8))};
    const struct {
        const char* name;
        bytes data;
    } seeds[] = {
        {"rom", writerom(rom)},
        {"unnamed", unnamed},
        {"named", named},
        {"nested", writenarc({unnamed, lz10(named)})},
        {"lz10", lz10(unnamed)},
        {"lz11", lz11(named)},
        {"lz11wide", lz11(unnamed, true)},
        {"rle", rle(unnamed)},
        {"lz10long", lz10(mixed())},
        {"lz11long", lz11(mixed())},
        {"rlelong", rle(mixed())},
        {"names", nametablebomb(model, 3, 40, 2, 120)},
        {"shared", sharedarchive(model, lz11(magic("BCA0", 40)), 16)},
    };
    for (const auto& s : seeds)
        if (!writefile(dir + "/" + s.name, s.data)) {
            std::fprintf(stderr, "makefileseeds: cannot write %s/%s\n", dir.c_str(), s.name);
            return 1;
        }
    return 0;
}
