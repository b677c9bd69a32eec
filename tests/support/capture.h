// Test helpers: capturing the trace output, scratch folders, runs of the load stages, text files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "formats/records.h"
#include "writer.h"

// Sends the trace to memory for its lifetime (and never waits on standard input).
class tracecapture
{
  public:
    tracecapture();
    ~tracecapture();
    tracecapture(const tracecapture&) = delete;
    tracecapture& operator=(const tracecapture&) = delete;
    std::string text(); // everything printed so far

  private:
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* stream = nullptr;
    std::FILE* saved = nullptr;
    bool savedask = true;
};

// A fresh folder under /tmp, removed with its files at the end of the test.
class scratchdir
{
  public:
    scratchdir();
    ~scratchdir();
    scratchdir(const scratchdir&) = delete;
    scratchdir& operator=(const scratchdir&) = delete;
    std::string path(const std::string& name) const; // the folder's path joined with name
    std::string write(const std::string& name, const bytes& data) const; // gives the path

  private:
    std::string dir;
};

// The output and outcome of the stages main runs before the viewer; status 0 means
// the run would go on into the viewer.
struct dumprun {
    int status = 0;
    std::string out;
    tables t;
};
dumprun rundump(const std::vector<std::string>& args);
// main's argv over `words` (which must outlive it), ending in a null pointer.
std::vector<char*> argvof(std::vector<std::string>& words);
// The same for one model file: "tavrik NAME".
dumprun rundumpfile(const std::string& name);

// The container walk over a file's bytes: whether the run goes on, its output and tables.
struct walkrun {
    bool ok = false;
    std::string out;
    tables t;
};
walkrun walkbmd0(const bytes& file);

std::vector<std::string> splitlines(const std::string& text);
// A whole file as text; "" when it cannot be read.
std::string readtextfile(const std::string& path);
