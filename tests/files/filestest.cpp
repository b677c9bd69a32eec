// Helpers of the container tests.
#include "filestest.h"

#include <stdlib.h>

#include <filesystem>

tempdir::tempdir()
{
    // mkdtemp writes the chosen name over the six X's, so it needs a writable string. `path` stays
    // empty when it fails.
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrikfiles.XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
}

tempdir::~tempdir()
{
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

std::string tempdir::put(const std::string& name, const bytes& data) const
{
    const std::string file = path + "/" + name;
    // `name` may contain folders, as in "g/b.nsbtx", which must exist before the file is written.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    writefile(file, data);
    return file;
}

tavrik::files::region inmemory(const bytes& data)
{
    return tavrik::files::memoryregion(data);
}

bytes fakefile(const char* magic, std::size_t fill)
{
    // Reads exactly four characters, so `magic` must have that many; the result is 4 + `fill`
    // bytes long.
    bytes b(magic, magic + 4);
    for (std::size_t k = 0; k < fill; ++k)
        b.push_back(std::uint8_t(k % 16));
    return b;
}

std::vector<std::string> walklines(const tavrik::files::container& c)
{
    using namespace tavrik::files;
    std::vector<std::string> lines;
    // Gathered apart, so problems follow all the items wherever in the walk they arose.
    std::vector<problem> problems;
    walk(
        c,
        [&](const item& it) {
            lines.push_back(std::string(kindname(it.file.what)) + " " +
                            std::to_string(it.file.size) + " " + storedname(it.file.form) + " " +
                            it.path);
        },
        problems);
    for (const problem& p : problems)
        lines.push_back("! " + p.path + ": " + p.text);
    return lines;
}
