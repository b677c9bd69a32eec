// findprogram, and the validator's runs over the files it is given.
#include "support/validator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "support/capture.h"
#include "support/childprocess.h"

namespace fs = std::filesystem;

std::string findprogram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    // An unset PATH is treated like an empty one: the loop finds no entry and the result is "".
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry in PATH stands for the current directory.
        const fs::path p = fs::path(dir.empty() ? "." : dir) / name;
        std::error_code ec;
        // Directories usually carry the execute bit as well, so the regular file check is needed
        // beside access().
        if (fs::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0) return p.string();
    }
    return "";
}

std::string novalidator()
{
    if (findprogram("node").empty()) return "node is not on PATH";
    if (!fs::exists(TAVRIK_VALIDATOR "/node_modules/gltf-validator/package.json") ||
        !fs::exists(TAVRIK_VALIDATOR "/validate.js"))
        return "the glTF validator is not installed in " TAVRIK_VALIDATOR
               " (tools/run-tests installs it)";
    return "";
}

std::map<std::string, std::string> validate(const std::vector<std::string>& files)
{
    std::vector<std::string> args{TAVRIK_VALIDATOR "/validate.js"};
    args.insert(args.end(), files.begin(), files.end());
    childrun r = runchild(findprogram("node"), args, ".", {}, childinput::devnull, 600);
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> out;
    std::string current;
    for (const std::string& line : splitlines(r.out)) {
        // An indented line continues the file named last; before any file has been named it falls
        // through to the colon check.
        if (line.rfind("  ", 0) == 0 && !current.empty()) {
            out[current] += "\n" + line;
            continue;
        }
        // "a.glb: 0 errors, 1 warnings" splits into "a.glb" and the rest. Searching from the end
        // keeps a path that itself contains ": " whole. Lines without the separator are skipped.
        const std::size_t colon = line.rfind(": ");
        if (colon == std::string::npos) continue;
        current = line.substr(0, colon);
        out[current] = line.substr(colon + 2);
    }
    return out;
}
