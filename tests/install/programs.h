// The names of the programs the build installs, from the list CMake hands the install tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> programs()
{
    std::vector<std::string> out;
    std::stringstream list(TAVRIK_PROGRAMS);
    for (std::string p; std::getline(list, p, ',');)
        out.push_back(p);
    return out;
}
