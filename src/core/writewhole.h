// A file written whole or not at all: into a new file beside its name (created exclusively,
// never through a link, never over another file), flushed and renamed over the name once
// complete (or given a name no file has), removed on any failure; its folders below the one the
// user named walked without following a link, and never written over a file the run reads. For
// every program that writes files.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"

namespace tavrik::core
{

// Where an output goes: a folder the user named, followed as given, and a path below it whose
// folders are made when missing and never followed through a link, nor is its file's name.
struct outpath {
    std::string root;      // "" for the current folder
    std::string below;     // its folders and the file's name, '/' between them
    bool makeroot = false; // `root` made with its parents when missing
    // flushed to the disk before the rename; one of a batch of many files leaves that to the
    // system, which for a rename over a file writes its data first
    bool synced = true;
};

// `path` as the user named it: its folder the root, its name below it.
outpath named(const std::string& path);
// The path `where` names, for the lines.
std::string pathof(const outpath& where);

// The files a run reads, by device and inode with links resolved, that no output is written
// over. Safe to use from several threads at once.
class inputfiles
{
  public:
    // Adds the file at `path`; one that cannot be looked at is left out (nothing is written
    // over a file that is not there).
    void add(const std::string& path);
    // The input, as added, that the file at `path` is; none when it is none of them.
    std::optional<std::string> holds(const std::string& path) const;
    // The same for `name` in the open folder `dirfd`.
    std::optional<std::string> holds(int dirfd, const std::string& name) const;

  private:
    mutable std::mutex lock;
    std::map<std::pair<dev_t, ino_t>, std::string> files; // each file once, as first added
    std::set<std::string> added; // the paths added: a batch adds its container once per model
    std::optional<std::string> find(dev_t dev, ino_t ino) const;
};

// The same in parts, for what is written as it is made (a ROM image copied in one pass).
class wholefile
{
  public:
    wholefile() = default;
    wholefile(const wholefile&) = delete;
    wholefile& operator=(const wholefile&) = delete;
    // Removes the temporary file when it was not committed.
    ~wholefile();

    // Opens the folders of `where`, making those below its root that are missing, and creates
    // the temporary in the last. False with why in `error`: a folder that cannot be opened or
    // made, a link or file where a folder is to be, a link or folder where the file is to be,
    // or a file of `inputs` under its name.
    bool open(const outpath& where, const inputfiles* inputs = nullptr);
    bool open(const std::string& path)
    {
        return open(named(path));
    }
    // Appends `bytes`. False with why, after which only the destructor is left to run.
    bool write(std::span<const std::uint8_t> bytes);
    // Flushes and closes the temporary, to be committed later. False with why; it is then
    // removed.
    bool finish();
    // Flushes and closes the temporary (the first time) and renames it over the name, unless a
    // link or a folder has come to stand there. False with why; it is then removed.
    bool commit();
    // Flushes and closes the temporary (the first time) and gives it the name `name`, in the
    // same folder (only its last part counts), only when no file has that name. False with
    // `taken` set when one has, the temporary kept for another name; false with why otherwise,
    // the temporary removed.
    bool commitnew(const std::string& name);

    std::string error;  // why the last step failed, in a few words
    bool taken = false; // commitnew found its name taken

  private:
    std::string name; // the final name, in the folder
    std::string temp; // the temporary's, while it exists
    int folder = -1;  // the folder both are in
    int fd = -1;
    bool synced = true;
    void discard();
    bool standsclear(); // no link or folder stands at the name; false with why
};

// Writes `bytes` to `where` so, replacing what was there. The error's path is the file's.
result<void> writewhole(const outpath& where, std::span<const std::uint8_t> bytes,
                        const inputfiles* inputs = nullptr);
result<void> writewhole(const std::string& path, std::span<const std::uint8_t> bytes);

// A file written beside an output, that the output names (a .gltf file's buffer and images).
struct besidefile {
    std::string name; // in the output's folder
    std::span<const std::uint8_t> bytes;
};
// The same with the files `beside` it: every one written before any is renamed, they before
// the output, so that it never names a file that is not there. The error's path is the file's
// that failed.
result<void> writewhole(const outpath& where, std::span<const std::uint8_t> bytes,
                        std::span<const besidefile> beside, const inputfiles* inputs = nullptr);

} // namespace tavrik::core
