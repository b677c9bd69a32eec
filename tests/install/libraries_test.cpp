// The libraries of the build and their sources: no external symbol is defined in two of them
// (the linker would resolve it by the order of the libraries, hiding two definitions of one
// thing), and each folder's includes point down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "support/childprocess.h"

namespace fs = std::filesystem;

TEST(libraries, definenosymboltwice)
{
    std::map<std::string, std::string> definedin; // symbol -> library
    for (const fs::directory_entry& e : fs::directory_iterator(TAVRIK_BUILD)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with("libtavrik_") || e.path().extension() != ".a") continue;
        const childrun r = runchild(TAVRIK_NM, {"-g", "--defined-only", e.path().string()});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string address, type, symbol;
            // weak and inline definitions (W, V, u) may repeat; strong ones may not
            if (!(fields >> address >> type >> symbol) || type.find_first_of("TDBR") != 0) continue;
            const auto [at, added] = definedin.emplace(symbol, name);
            EXPECT_TRUE(added || at->second == name)
                << symbol << " is defined in " << at->second << " and " << name;
        }
    }
    EXPECT_GT(definedin.size(), 100u); // the libraries were found and read
}

// The includes point down: each folder of src/ includes only its own headers and those of the
// folders below it, and the two readings never include each other's.
TEST(libraries, includespointdown)
{
    const std::map<std::string, std::vector<std::string>> below = {
        {"core", {"core/"}},
        {"files", {"core/", "files/"}},
        {"classic", {"core/", "classic/"}},
        {"ds", {"core/", "ds/"}},
        {"gl/egl", {"gl/egl/"}},
        {"gl/classic", {"core/", "classic/", "gl/classic/", "gl/egl/"}},
        {"gl/ds", {"core/", "ds/", "gl/ds/", "gl/egl/"}},
    };
    const std::vector<std::string> ours = {"core/", "files/", "classic/",
                                           "ds/",   "gl/",    "programs/"};
    int files = 0;
    for (const auto& [folder, allowed] : below)
        for (const fs::directory_entry& e :
             fs::recursive_directory_iterator(fs::path(TAVRIK_SOURCE) / "src" / folder)) {
            if (!e.is_regular_file()) continue;
            ++files;
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);) {
                if (!line.starts_with("#include \"")) continue;
                const std::string header = line.substr(10);
                auto startswith = [&](const std::string& p) { return header.starts_with(p); };
                if (std::none_of(ours.begin(), ours.end(), startswith)) continue;
                EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(), startswith))
                    << e.path().string() << ": " << line;
            }
        }
    EXPECT_GT(files, 50);
}
