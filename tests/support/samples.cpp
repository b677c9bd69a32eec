// Lookup of the real sample files.
#include "samples.h"

#include <algorithm>
#include <filesystem>

std::string samplesdir()
{
    std::error_code ec;
    return std::filesystem::is_directory(TAVRIK_SAMPLES, ec) ? TAVRIK_SAMPLES : "";
}

std::vector<std::string> samplenames()
{
    std::vector<std::string> names;
    std::string dir = samplesdir();
    if (dir.empty()) return names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".tavrik") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}
