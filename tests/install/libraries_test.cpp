// The libraries of the build: no external symbol is defined in two of them, which the linker
// would otherwise resolve by the order of the libraries, hiding two definitions of one thing.
#include <gtest/gtest.h>

#include <filesystem>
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
