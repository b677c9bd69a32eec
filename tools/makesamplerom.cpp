// Writes a ROM image of the real sample files (see samplerom.h) for measuring; with "plain",
// its archives stored plain.
//   makesamplerom SAMPLES OUT MIB [plain]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "samplerom.h"

// Reads a folder's regular files into a map keyed by file name, skipping three extensions, and
// writes the image samplerom makes of it. Wrong arguments, an empty map or a failed write give
// exit code 1.
int main(int argc, char** argv)
{
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "plain")) {
        std::fprintf(stderr, "usage: makesamplerom SAMPLES OUT MIB [plain]\n");
        return 1;
    }
    std::map<std::string, bytes> samples;
    std::error_code ec;
    // With `ec`, a folder that cannot be opened gives an empty loop instead of an exception, and
    // the check for no samples reports it.
    for (const auto& e : std::filesystem::directory_iterator(argv[1], ec)) {
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || ext == ".expected" || ext == ".status" || ext == ".md")
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        samples[name] = bytes(text.begin(), text.end());
    }
    if (samples.empty()) {
        std::fprintf(stderr, "makesamplerom: no sample files in %s\n", argv[1]);
        return 1;
    }
    // Mebibytes to bytes: 3 gives 3145728. Text without a leading number gives 0, which still
    // makes one copy.
    const std::size_t size = std::size_t(std::strtoul(argv[3], nullptr, 10)) << 20;
    if (!writefile(argv[2], samplerom(samples, size, argc == 5))) {
        std::fprintf(stderr, "makesamplerom: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
