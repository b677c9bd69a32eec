// Reading a whole file into memory with stdio.
#include "driver/filebytes.h"

#include <cstdio>
#include <memory>

std::optional<std::vector<std::uint8_t>> readfile(const std::string& name)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(name.c_str(), "rb"), std::fclose);
    if (!f) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    if (std::ferror(f.get())) return std::nullopt; // a directory opens but cannot be read
    return bytes;
}
