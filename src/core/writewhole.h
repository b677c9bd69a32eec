// A file written whole or not at all: into a new file beside its name (created exclusively,
// never over another file), flushed to the disk and renamed over the name once complete, removed
// on any failure; for the programs that write DS files, ROM images and archives.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/result.h"

namespace tavrik::core
{

// The same in parts, for what is written as it is made (a ROM image copied in one pass).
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
    // Flushes and closes the temporary and renames it over the name. False with why; it is then
    // removed.
    bool commit();

    std::string error; // why the last step failed, in a few words

  private:
    std::string path; // the final name
    std::string temp; // the temporary's, while it exists
    int fd = -1;
    void discard();
};

// Writes `bytes` to `path` so, replacing what was there.
result<void> writewhole(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace tavrik::core
