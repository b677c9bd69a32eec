// Lookup of the real sample files.
#include "samples.h"

#include <algorithm>
#include <filesystem>

#include "files/resolve.h"

std::string samplesdir()
{
    // With an error code, a folder that cannot be examined gives false instead of an exception.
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
    // Directory iteration has no specified order, so sorting keeps the list the same from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> samplebytes(const std::string& path)
{
    const std::string dir = samplesdir();
    if (dir.empty()) return {};
    // A path that does not resolve and a file that does not load both end as empty bytes, so
    // callers cannot tell them apart.
    tavrik::core::result<tavrik::files::resolved> r = tavrik::files::resolve(dir + "/" + path);
    if (!r) return {};
    tavrik::core::result<tavrik::files::buffer> bytes = tavrik::files::loadfile(r->file);
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}
