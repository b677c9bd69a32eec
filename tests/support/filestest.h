// Shared by the container tests: a temporary folder, files written into it, and the walk's
// lines gathered.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "files/walk.h"
#include "filewriter.h"

// A new empty folder, removed with everything in it when dropped.
struct tempdir {
    std::string path;
    tempdir();
    ~tempdir();
    tempdir(const tempdir&) = delete;
    tempdir& operator=(const tempdir&) = delete;
    // Writes `data` to `name` inside it and gives its path.
    std::string put(const std::string& name, const bytes& data) const;
};

// A file system of `size` bytes (a tmpfs) mounted on a new empty folder, unmounted when dropped,
// for a full disk; `path` is "" when this machine does not let the test mount one, and `why`
// then says why.
struct smalldisk {
    tempdir mountpoint;
    std::string path, why;
    explicit smalldisk(std::size_t size);
    ~smalldisk();
    smalldisk(const smalldisk&) = delete;
    smalldisk& operator=(const smalldisk&) = delete;
};

// The bytes of the file at `path`; none when it cannot be read.
bytes readback(const std::string& path);
// The names in the folder `dir`, sorted.
std::vector<std::string> filesin(const std::string& dir);
// Every file under `dir`, relative to it, sorted.
std::vector<std::string> filesunder(const std::string& dir);

// The real sample files, by name, but for the checks beside them; none when they are not there.
std::map<std::string, bytes> samplefiles();
// The path of every folder of `c`, the root ("") first.
std::vector<std::string> folderpaths(const tavrik::files::container& c);
// A region of these bytes in memory.
tavrik::files::region inmemory(const bytes& data);
// A file known by its magic only: `magic`, then `fill` bytes counting 0 to 15 over and over.
bytes fakefile(const char* magic, std::size_t fill);
// A model file of one model `name` with a material for each pair of texture and palette names
// ("" none) that lists them; nothing is drawn.
bytes texmodel(const std::string& name,
               const std::vector<std::pair<std::string, std::string>>& pairs);
// A texture file holding an 8x8 16-colour texture of each of `textures` and a 16-colour
// palette of each of `palettes`.
bytes texfile(const std::vector<std::string>& textures, const std::vector<std::string>& palettes);
// "KIND SIZE STORED PATH" for every item of the walk over `c` with parts walked ahead on
// `threads` worker threads, then "! PATH: TEXT" for each problem, every damaged entry's too; checked to be what the walk
// that makes its lines on those threads gives.
std::vector<std::string> walklines(const tavrik::files::container& c, int threads);
// The same on the walk's thread alone, checked to be the same as with 3 worker threads.
std::vector<std::string> walklines(const tavrik::files::container& c);
