// samplerom: the copies of the samples laid out in folders of one ROM image.
#include "samplerom.h"

#include <cctype>

namespace
{

// Turns the samples into folder entries and has writerom lay them out. The loose files and a
// nested show archive are packed once, before the loop, and every copy then takes the same packed
// bytes, so compression does not run again for a larger image. Either archive may be absent from
// the map; its members are then left out.
std::string upperextension(std::string name)
{
    const std::size_t dot = name.rfind('.');
    // "a.nsbtx" becomes "a.NSBTX"; without a dot the loop starts at the end and changes nothing.
    for (std::size_t k = dot == std::string::npos ? name.size() : dot; k < name.size(); ++k)
        name[k] = char(std::toupper(static_cast<unsigned char>(name[k])));
    return name;
}

bool endswith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

bytes samplerom(const std::map<std::string, bytes>& samples, std::size_t size, bool plainarchives)
{
    std::vector<wentry> loose;
    for (const auto& [name, data] : samples) {
        if (endswith(name, ".narc")) continue;
        if (endswith(name, ".tavrik"))
            loose.push_back(wfile(name, rle(data)));
        else if (endswith(name, ".nsbtx"))
            loose.push_back(wfile(upperextension(name), data));
        else
            loose.push_back(wfile(name, data));
    }
    const auto show = samples.find("show.narc"), lobby = samples.find("lobby.narc");
    if (show != samples.end())
        loose.push_back(wfolder("more", {wfile("inner.narc", writenarc({show->second}))}));
    const bytes pack = plainarchives ? writenarc(loose) : lz11(writenarc(loose));
    const bytes packedlobby = lobby == samples.end() ? bytes{}
                              : plainarchives        ? lobby->second
                                                     : lz10(lobby->second);
    // Counts the stored bytes of one copy's members, compressed where they are compressed; names,
    // tables and padding are not counted.
    std::size_t copysize = pack.size();
    if (show != samples.end()) copysize += show->second.size();
    if (lobby != samples.end()) copysize += packedlobby.size() + lobby->second.size();
    std::vector<wentry> copies;
    // `total` is what the earlier copies hold: with 4 MiB a copy and 10 MiB asked, it runs 0, 4, 8
    // and three copies result.
    for (std::size_t k = 0, total = 0; k == 0 || total < size; ++k, total += copysize) {
        std::vector<wentry> files;
        if (show != samples.end()) files.push_back(wfile("show.narc", show->second));
        if (lobby != samples.end()) {
            files.push_back(wfile("lobby", packedlobby));
            files.push_back(
                wfolder("a", {wfolder("0", {wfolder("8", {wfile("1", lobby->second)})})}));
        }
        files.push_back(wfile("pack.narc", pack));
        copies.push_back(wfolder("c" + std::to_string(k), std::move(files)));
    }
    wrom r;
    r.root = std::move(copies);
    return writerom(r);
}
