// Fuzz target: any bytes opened as a ROM image, an archive or a compressed file, and walked
// whole: every member peeked and decompressed, archives opened down to the nesting bound. A
// member that decompresses must give the size its peek said; the names of its DS files are read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "files/dsnames.h"
#include "files/walk.h"

using namespace tavrik::files;

namespace
{

void load(const fileinfo& f)
{
    std::string error;
    std::optional<buffer> bytes = loadfile(f, error);
    if (bytes && bytes->size() != f.size) {
        std::fprintf(stderr, "fuzz_files: %zu bytes decompressed, %llu peeked\n", bytes->size(),
                     static_cast<unsigned long long>(f.size));
        std::abort();
    }
    if (bytes && f.form != stored::plain && kindof(*bytes) != f.what) {
        std::fprintf(stderr, "fuzz_files: the whole file is of another kind than its peek\n");
        std::abort();
    }
    if (!bytes) return;
    firstmodelname(*bytes);
    readdsnames(*bytes); // the names its neighbours are matched by
}

void walkall(const region& r)
{
    std::string error;
    std::optional<container> c = opencontainer(r, error);
    if (!c) return;
    std::vector<problem> problems;
    walk(
        std::make_shared<const container>(std::move(*c)), [](const item& it) { load(it.file); },
        problems);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const region r = memoryregion(buffer(data, data + size));
    std::string error;
    std::optional<fileinfo> f = peekfile(r, error);
    if (!f) return 0;
    load(*f);
    walkall(r);
    if (f->form != stored::plain) {
        std::optional<region> inner = unpackfile(*f, error);
        if (inner) walkall(*inner);
    }
    return 0;
}
