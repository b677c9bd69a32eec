// Shared by the container tests: a temporary folder, files written into it, and the walk's
// lines gathered.
#pragma once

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

// A region of these bytes in memory.
tavrik::files::region inmemory(const bytes& data);
// A file known by its magic only: `magic`, then `fill` bytes counting 0 to 15 over and over.
bytes fakefile(const char* magic, std::size_t fill);
// "KIND SIZE STORED PATH" for every item of the walk over `c`, then "! PATH: TEXT" for each
// problem.
std::vector<std::string> walklines(const tavrik::files::container& c);
