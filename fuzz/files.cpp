// Fuzz target: any bytes opened as a ROM image, an archive or a compressed file, and walked
// whole: every member peeked and decompressed, archives opened down to the nesting bound. A
// member that decompresses must give the size its peek said; the names of its DS files are read.
// A compressed stream decodes, whole and in part, as a plain byte-by-byte decoder decodes it;
// the walk gives the same with parts walked on other threads as on its own, and so does the walk
// that makes its lines on those threads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "files/dsnames.h"
#include "files/opencontainer.h"
#include "files/walk.h"

using namespace tavrik::files;

namespace
{

// The forms decoded one byte at a time, as their description reads: `want` bytes into `out`,
// "" or why not.
std::string plainly(std::span<const std::uint8_t> in, const packing& p, buffer& out,
                    std::size_t want)
{
    const bool whole = want == p.size;
    std::size_t pos = p.start;
    auto next = [&](std::uint8_t& b) {
        if (pos >= in.size()) return false;
        b = in[pos++];
        return true;
    };
    const std::string early = "the compressed stream ends before its stated size";
    out.clear();
    while (out.size() < want) {
        std::uint8_t f;
        if (!next(f)) return early;
        if (p.form == stored::rle) {
            std::size_t len = f & 0x80 ? (f & 127) + 3 : (f & 127) + 1;
            if (len > want - out.size()) {
                if (whole) return "a run runs past the stated size";
                len = want - out.size();
            }
            std::uint8_t b;
            if (f & 0x80 && !next(b)) return early;
            for (std::size_t k = 0; k < len; ++k) {
                if (!(f & 0x80) && !next(b)) return early;
                out.push_back(b);
            }
            continue;
        }
        for (int bit = 7; bit >= 0 && out.size() < want; --bit) {
            std::uint8_t b0, b1, b2, b3;
            if (!(f >> bit & 1)) {
                if (!next(b0)) return early;
                out.push_back(b0);
                continue;
            }
            if (!next(b0) || !next(b1)) return early;
            std::size_t len = (b0 >> 4) + 3, dist = ((b0 & 15) << 8 | b1) + 1;
            if (p.form == stored::lz11 && b0 >> 4 == 0) {
                if (!next(b2)) return early;
                len = ((b0 & 15) << 4 | b1 >> 4) + 17, dist = ((b1 & 15) << 8 | b2) + 1;
            } else if (p.form == stored::lz11 && b0 >> 4 == 1) {
                if (!next(b2) || !next(b3)) return early;
                len = ((b0 & 15) << 12 | b1 << 4 | b2 >> 4) + 273;
                dist = ((b2 & 15) << 8 | b3) + 1;
            } else if (p.form == stored::lz11) {
                len = (b0 >> 4) + 1;
            }
            if (dist > out.size()) return "a copy reaches before the start of the output";
            if (len > want - out.size()) {
                if (whole) return "a copy runs past the stated size";
                len = want - out.size();
            }
            for (std::size_t k = 0; k < len; ++k)
                out.push_back(out[out.size() - dist]);
        }
    }
    return "";
}

// unpack of `file` against the plain decoder, for the whole output (its first MiB when larger)
// and its first bytes.
void compare(std::span<const std::uint8_t> file)
{
    std::optional<packing> p = readpacking(file, file.size());
    if (!p) return;
    for (std::size_t want :
         {std::min<std::size_t>(p->size, 1 << 20), std::min<std::size_t>(p->size, 300),
          std::min<std::size_t>(p->size, 16)}) {
        buffer out(want), expected;
        expected.reserve(want);
        const tavrik::core::result<void> done = unpack(file, *p, out);
        const std::string why = done ? "" : done.error().text;
        const std::string plainwhy = plainly(file, *p, expected, want);
        if (why != plainwhy || (why.empty() && out != expected)) {
            std::fprintf(stderr, "fuzz_files: %zu bytes decode as '%s', plainly as '%s'\n", want,
                         why.c_str(), plainwhy.c_str());
            std::abort();
        }
        const tavrik::core::result<void> checked = checkstream(file, *p);
        if (want == p->size && (checked ? "" : checked.error().text) != why) {
            std::fprintf(stderr, "fuzz_files: the check without output says otherwise\n");
            std::abort();
        }
    }
}

void load(const fileinfo& f)
{
    tavrik::core::result<buffer> bytes = loadfile(f);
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

// One item as a line.
std::string itemline(const item& it)
{
    return it.path + " " + std::to_string(int(it.file.what)) + " " + std::to_string(it.file.size) +
           " " + storedname(it.file.form) + "\n";
}

// What a walk gives: its items' lines, and its problems'.
struct walked {
    std::string items;
    std::vector<std::string> problems;
    bool operator==(const walked&) const = default;
};

void addproblems(walked& w, const tavrik::core::diagnostics& problems)
{
    for (const tavrik::core::diagnostic& p : problems)
        w.problems.push_back(p.path + ": " + p.text);
}

// The walk with parts walked ahead on `threads` threads, each file loaded when `loaded`.
walked walklines(const std::shared_ptr<const container>& c, int threads, bool loaded)
{
    walked w;
    tavrik::core::diagnostics problems;
    walk(
        c,
        [&](const item& it) {
            if (loaded) load(it.file);
            w.items += itemline(it);
        },
        problems, threads);
    addproblems(w, problems);
    return w;
}

// The same with the lines made on the threads that walk the parts.
walked madelines(const std::shared_ptr<const container>& c, int threads)
{
    walked w;
    tavrik::core::diagnostics problems;
    walk(
        c, [](const item& it, std::string& part) { part += itemline(it); },
        [&](std::string_view t) { w.items += t; }, problems, threads);
    addproblems(w, problems);
    return w;
}

void walkall(const fileinfo& f)
{
    tavrik::core::result<container> c = opencontainer(f);
    if (!c) return;
    const auto all = std::make_shared<const container>(std::move(*c));
    const walked alone = walklines(all, 0, true);
    if (alone != walklines(all, 2, false)) {
        std::fprintf(stderr, "fuzz_files: the walk with parts walked ahead differs\n");
        std::abort();
    }
    if (alone != madelines(all, 2)) {
        std::fprintf(stderr, "fuzz_files: the walk that makes its lines on its threads differs\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    compare(std::span(data, size));
    const region r = memoryregion(buffer(data, data + size));
    tavrik::core::result<fileinfo> f = peekfile(r);
    if (!f) return 0;
    load(*f);
    walkall(*f); // decompressed first when it peeked compressed
    return 0;
}
