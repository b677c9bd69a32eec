// Reading every sample file and the example through the readers and binding, against
// reading the same files' bytes alone.
#include <benchmark/benchmark.h>

#include "ratio.h"

#include <filesystem>
#include <string>
#include <vector>

#include "classic/loadmodel.h"
#include "core/filebytes.h"
#include "core/trace.h"

using namespace tavrik::core;
using namespace tavrik::classic;

namespace
{

// The model files, and every file the runs open (companion files included).
struct fileset {
    std::vector<std::string> models;
    // Starts with the samples in scan order; the example is added last.
    std::vector<std::string> all;
};

fileset findfiles()
{
    fileset set;
    set.models.push_back(std::string(TAVRIK_SOURCE) + "/examples/example.tavrik");
    std::error_code ec;
    // The error_code overload returns false for a missing directory instead of throwing, which
    // leaves the example alone in both lists.
    if (std::filesystem::is_directory(TAVRIK_SAMPLES, ec))
        for (const auto& entry : std::filesystem::directory_iterator(TAVRIK_SAMPLES)) {
            std::string ext = entry.path().extension().string();
            if (ext == ".tavrik") set.models.push_back(entry.path().string());
            // Companion files join the baseline's list only; readandbind is handed model names
            // alone.
            if (ext == ".tavrik" || ext == ".nsbtx" || ext == ".btx")
                set.all.push_back(entry.path().string());
        }
    // The example was pushed before the scan, so front() is still it.
    set.all.push_back(set.models.front());
    return set;
}

const fileset& files()
{
    // Scanned on the first call and kept, so both benchmarks share one list.
    static const fileset set = findfiles();
    return set;
}

void readbytesonly(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& name : files().all) {
            auto bytes = readfile(name);
            benchmark::DoNotOptimize(bytes);
        }
}

void readandbind(benchmark::State& state)
{
    for (auto _ : state)
        for (const std::string& name : files().models) {
            tables t;
            // A true result means failure, hence the negation; a file that fails to load is still
            // timed.
            bool ok = !loadmodelfile(name.c_str(), t, {});
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(t);
        }
}

} // namespace

BENCHMARK(readbytesonly);
BENCHMARK(readandbind);

int main(int argc, char** argv)
{
    // The names must equal the registered ones, or the ratio prints as not measured. The bound 3
    // is only printed: a ratio of 3.4 still returns 0.
    return runratios(
        argc, argv,
        {{"readandbind", "readbytesonly", "reading and binding / reading the bytes", 3}});
}
