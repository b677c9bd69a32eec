// The one form of the programs' warning and error lines, "PROGRAM: PATH: TEXT", with every byte
// that could drive a terminal escaped here, once; used by every program but tavrik.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/diagnostic.h"

namespace tavrik::programs
{

struct reporter {
    std::string program;        // the first word of each line: "tavrik-gltf"
    bool labelwarnings = false; // "warning: " before a warning's text, as tavrik-gltf prints it

    // "PROGRAM: PATH: TEXT", or "PROGRAM: TEXT" when the diagnostic names no path; no line end.
    std::string line(const core::diagnostic& d) const;
    // "PROGRAM: TEXT": a line about no one file (the command line, progress, a count).
    std::string line(std::string_view text) const;
    // Each writes its line and a line end to standard error.
    void report(const core::diagnostic& d) const;
    void report(const std::vector<core::diagnostic>& notes) const;
    void say(std::string_view text) const;
};

} // namespace tavrik::programs
