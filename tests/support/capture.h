// Test helpers: capturing the trace output, scratch folders, runs of the load stages, text files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "classic/dumpto.h"
#include "classic/records.h"
#include "core/trace.h"
#include "writer.h"

// A trace sink in memory for its lifetime; the readings it is given to never wait on standard
// input.
class tracecapture
{
  public:
    tracecapture();
    ~tracecapture();
    tracecapture(const tracecapture&) = delete;
    tracecapture& operator=(const tracecapture&) = delete;
    std::string text(); // everything printed so far
    tavrik::core::tracesink sink() const
    {
        return stream;
    }
    tavrik::classic::dumpto dump() const
    {
        return {stream, {}};
    }

  private:
    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* stream = nullptr;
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
    tavrik::classic::tables t;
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
    tavrik::classic::tables t;
};
walkrun walkbmd0(const bytes& file);
// A model file loaded as tavrik loads it, without a dump; whether the run would go on.
bool loadquietly(const std::string& path, tavrik::classic::tables& t);

std::vector<std::string> splitlines(const std::string& text);
// A whole file as text; "" when it cannot be read.
std::string readtextfile(const std::string& path);
