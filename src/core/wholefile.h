// A file written whole: into a new temporary file beside its name, created exclusively, renamed
// over the name once complete and removed on any failure; used by tavrik-files --replace.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavrik::core
{

class wholefile
{
  public:
    wholefile() = default;
    wholefile(const wholefile&) = delete;
    wholefile& operator=(const wholefile&) = delete;
    // Removes the temporary file when it was not committed.
    ~wholefile();

    // Creates the temporary beside `path`. False with why in `error`.
    bool open(const std::string& path);
    // Appends `bytes`. False with why, after which only the destructor is left to run.
    bool write(std::span<const std::uint8_t> bytes);
    // Closes the temporary and renames it over the name. False with why; it is then removed.
    bool commit();

    std::string error; // why the last step failed

  private:
    std::string path; // the final name
    std::string temp; // the temporary's, while it exists
    int fd = -1;
    void discard();
};

} // namespace tavrik::core
