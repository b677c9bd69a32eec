// The companion texture file: its candidate names and the "BTX0" file that yields the table.
#include "driver/companion.h"

#include "driver/filebytes.h"
#include "formats/container.h"
#include "formats/trace.h"

namespace
{

// The backslash separates; only a name without one is split at forward slashes.
std::size_t lastseparator(const std::string& name)
{
    std::size_t pos = name.rfind('\\');
    return pos != std::string::npos ? pos : name.rfind('/');
}

} // namespace

std::string getdir(const std::string& name)
{
    std::size_t sep = lastseparator(name);
    return sep == std::string::npos ? std::string() : name.substr(0, sep + 1);
}

std::string getbasename(const std::string& name)
{
    std::size_t sep = lastseparator(name);
    std::string base = sep == std::string::npos ? name : name.substr(sep + 1);
    std::size_t dot = base.rfind('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

bool loadcompanion(const std::string& modelname, tables& t)
{
    std::optional<std::vector<std::uint8_t>> bytes;
    for (const char* extension : {".nsbtx", ".btx"}) {
        std::string path = getdir(modelname) + getbasename(modelname) + extension;
        trace("DEBUG: trying to open '%s'.\n", path.c_str());
        bytes = readfile(path);
        if (bytes) break;
    }
    if (!bytes) {
        traceline("No texture found.");
        return true;
    }
    bytestream s{*bytes};
    return readbtx0(s, t) != btx0result::failed;
}
