// The companion texture file beside a model file: its candidate names and the lookup.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything up to and including the last separator (the backslash, else the slash).
std::string getdir(const std::string& name);
// The characters after the last separator up to the last "." among them.
std::string getbasename(const std::string& name);
// Tries NAME.nsbtx, then NAME.btx, with a "trying to open" line for each; the bytes of the
// first that can be read, or none.
std::optional<std::vector<std::uint8_t>> findcompanion(const std::string& modelname);
