// The companion texture file's candidate names and the lookup beside the model file.
#include "core/companion.h"

#include "core/filebytes.h"
#include "core/trace.h"

namespace tavrik::core
{

namespace
{

// The backslash separates; only a name without one is split at forward slashes.
std::size_t lastseparator(const std::string& name)
{
    // With "a/b\c/d.nsbmd" the split falls after "b\", so the base name keeps its slash: "c/d".
    std::size_t pos = name.rfind('\\');
    return pos != std::string::npos ? pos : name.rfind('/');
}

} // namespace

companionlookup givencompanion(std::optional<bytespan> companion)
{
    // The lambda captures the span, not the bytes, so the caller's memory must outlive the
    // returned lookup; each call makes a fresh copy.
    return [companion]() -> std::optional<std::vector<std::uint8_t>> {
        // An empty span is not none: it yields an empty vector.
        if (!companion) return std::nullopt;
        return std::vector<std::uint8_t>(companion->begin(), companion->end());
    };
}

std::string getdir(const std::string& name)
{
    std::size_t sep = lastseparator(name);
    return sep == std::string::npos ? std::string() : name.substr(0, sep + 1);
}

std::string getbasename(const std::string& name)
{
    std::size_t sep = lastseparator(name);
    std::string base = sep == std::string::npos ? name : name.substr(sep + 1);
    // Searched only after the folder is cut off, so a dot in a folder name doesn't count:
    // "v1.2/model" gives "model".
    std::size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

std::optional<std::vector<std::uint8_t>> findcompanion(const std::string& modelname, tracesink dump)
{
    for (const char* extension : {".nsbtx", ".btx"}) {
        std::string path = getdir(modelname) + getbasename(modelname) + extension;
        trace(dump, "DEBUG: trying to open '%s'.\n", path.c_str());
        // Any read failure just moves on to the next extension; its reason is dropped.
        if (result<std::vector<std::uint8_t>> bytes = readfile(path)) return std::move(*bytes);
    }
    return std::nullopt;
}

} // namespace tavrik::core
