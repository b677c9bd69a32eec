// Writes the crafted containers that tools/measure-hostile runs the programs on into a folder,
// with the bundled example model as the file they hold.
//   makehostile DIR
#include <cstdio>
#include <string>

#include "example.h"
#include "hostile.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makehostile DIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    const bytes model = makeexample();
    const bytes bomb = animationbomb("house", 1u << 30);
    std::vector<wentry> same;
    for (int k = 0; k < 65535; ++k) // the most an archive counts
        same.push_back(wfile("a", bytes{'B', 'M', 'D', '0', 0, 0, 0, 0}));
    const struct {
        const char* name;
        bytes data;
    } files[] = {
        {"names.nds", nametablebomb(model, 30, 127, 4, 65536)},
        {"names16.nds", nametablebomb(model, 30, 127, 120, 65536)},
        {"shared4.narc", sharedarchive(model, bomb, 4)},
        {"shared100.narc", sharedarchive(model, bomb, 100)},
        {"same.narc", writenarc(same)},
        {"levels.narc",
         lz11padded(writenarc({lz11padded(writenarc({model}), 1u << 30)}), 1u << 30)},
        {"model.lz", lz11padded(model, 1u << 30)},
    };
    for (const auto& f : files)
        if (!writefile(dir + "/" + f.name, f.data)) {
            std::fprintf(stderr, "makehostile: cannot write %s/%s\n", dir.c_str(), f.name);
            return 1;
        }
    return 0;
}
