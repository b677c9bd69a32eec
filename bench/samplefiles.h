// The sample files the benchmarks measure: the example and the samples' model files, each with
// the texture file of its name beside it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/filebytes.h"

// The samples' paths with `extension`, sorted, or none without them.
inline std::vector<std::string> samples(const std::string& extension)
{
    std::vector<std::string> out;
    std::error_code ec;
    if (std::filesystem::is_directory(TAVRIK_SAMPLES, ec))
        for (const auto& entry : std::filesystem::directory_iterator(TAVRIK_SAMPLES))
            if (entry.path().extension() == extension) out.push_back(entry.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The example's path, then the samples' model files.
inline std::vector<std::string> modelpaths()
{
    std::vector<std::string> paths{std::string(TAVRIK_SOURCE) + "/examples/example.tavrik"};
    for (const std::string& p : samples(".tavrik"))
        paths.push_back(p);
    return paths;
}

// The texture file beside the model file at `path`, when there is one that can be read.
inline std::optional<std::vector<std::uint8_t>> companionof(const std::string& path)
{
    const std::filesystem::path companion = std::filesystem::path(path).replace_extension(".nsbtx");
    if (!std::filesystem::exists(companion)) return std::nullopt;
    tavrik::core::result<std::vector<std::uint8_t>> b = tavrik::core::readfile(companion.string());
    if (!b) return std::nullopt;
    return std::move(*b);
}
