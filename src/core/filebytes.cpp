// Reading a whole file into memory with stdio, up to a bound.
#include "core/filebytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tavrik::core
{

result<std::vector<std::uint8_t>> readfile(const std::string& name)
{
    auto fail = [](std::string reason) -> result<std::vector<std::uint8_t>> {
        return failure(std::move(reason));
    };
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(name.c_str(), "rb"), std::fclose);
    if (!f) return fail(std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) {
        if (n > maxfilesize - bytes.size())
            return fail("larger than " + std::to_string(maxfilesize >> 20) + " MiB");
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // a directory opens but cannot be read
    if (std::ferror(f.get())) return fail(errno == EISDIR ? "is a directory" : "read error");
    return bytes;
}

} // namespace tavrik::core
