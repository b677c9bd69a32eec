// A file written whole or not at all: into a new file beside its name (created exclusively,
// never over another file), flushed to the disk and renamed over the name once complete (or
// given a name no file has), removed on any failure; for the programs that write DS files, ROM
// images, archives and the viewer's saves.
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
    // Flushes and closes the temporary (the first time) and gives it the name `name` only when
    // no file has that name. False with `taken` set when one has, the temporary kept for
    // another name; false with why otherwise, the temporary removed.
    bool commitnew(const std::string& name);

    std::string error;  // why the last step failed, in a few words
    bool taken = false; // commitnew found its name taken

  private:
    std::string path; // the final name
    std::string temp; // the temporary's, while it exists
    int fd = -1;
    void discard();
    bool flush(); // fsync and close; false with why, the temporary removed
};

// Writes `bytes` to `path` so, replacing what was there.
result<void> writewhole(const std::string& path, std::span<const std::uint8_t> bytes);

} // namespace tavrik::core
