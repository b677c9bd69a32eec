// Compressing with the shortest parse against decoding what it wrote, for 0x10 and 0x11, over
// every file of the real samples one by one (their archives' members and the loose files, as
// games compress their files), else over synthetic members; the greedy fixture writer's time
// and sizes beside them.
#include <benchmark/benchmark.h>

#include "ratio.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/compress.h"
#include "files/container.h"
#include "filewriter.h"

using namespace tavrik::files;

namespace
{

// The file's bytes unchanged, as it is opened in binary mode. One that can't be opened gives an
// empty result, since nothing is then copied into the stream.
bytes readsample(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    return bytes(text.begin(), text.end());
}

// The samples' files, each archive's members in its place; synthetic ones without them.
const std::vector<bytes>& files()
{
    // Built on the first call and kept for the whole run, so that the benchmarks and the size
    // counters all work on the same bytes.
    static const std::vector<bytes> all = [] {
        std::vector<bytes> out;
        std::error_code ec;
        // With the error code passed, a folder that can't be opened gives an end iterator instead
        // of throwing, so the loop runs zero times and leaves the list empty. Subfolders are not
        // entered.
        for (const auto& e : std::filesystem::directory_iterator(TAVRIK_SAMPLES, ec)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || ext == ".expected" || ext == ".status" || ext == ".md")
                continue;
            bytes b = readsample(e.path());
            // What counts as an archive is decided by whether it reads as one, not by its
            // extension; a file that doesn't is kept whole as one sample.
            tavrik::core::result<container> c = readarchive(memoryregion(b));
            if (!c) {
                out.push_back(std::move(b));
                continue;
            }
            for (const entry& m : c->entries)
                if (std::optional<buffer> k = readat(m.bytes, 0, m.bytes.size)) out.push_back(*k);
        }
        std::uint32_t x = 1;
        for (int k = 0; out.empty() && k < 64; ++k) {
            bytes m = {'B', 'M', 'D', '0'};
            for (int i = 0; i < 6000; ++i)
                m.push_back(k % 2 ? std::uint8_t((x = x * 1103515245 + 12345) >> 24 & 7)
                                  : std::uint8_t("vertex normal texture "[i % 22] + i / 1000));
            out.push_back(std::move(m));
        }
        return out;
    }();
    return all;
}

std::size_t plainbytes()
{
    std::size_t n = 0;
    for (const bytes& f : files())
        n += f.size();
    return n;
}

// The argument is decimal 10 or 11, as it appears in the benchmark's name; a value other than 10
// selects lz11.
stored formof(const benchmark::State& state)
{
    return state.range(0) == 10 ? stored::lz10 : stored::lz11;
}

void encode(benchmark::State& state)
{
    std::size_t packed = 0;
    for (auto _ : state) {
        // Reset on each pass, so that the counter ends as the size of one pass over the files and
        // doesn't grow with the iteration count.
        packed = 0;
        for (const bytes& f : files())
            packed += compress(f, formof(state), {})->size();
    }
    // Summed once after the timed loop, so the greedy writer adds nothing to this benchmark's
    // time.
    std::size_t greedy = 0;
    for (const bytes& f : files())
        greedy += (formof(state) == stored::lz10 ? lz10(f) : lz11(f)).size();
    state.counters["files"] = double(files().size());
    state.counters["plain"] = double(plainbytes());
    state.counters["stored"] = double(packed);
    state.counters["greedy"] = double(greedy);
    // Below 1 the shortest parse is smaller: 800 bytes against 1000 give 0.8.
    state.counters["stored/greedy"] = double(packed) / double(greedy);
    state.SetBytesProcessed(std::int64_t(state.iterations() * plainbytes()));
}

void greedy(benchmark::State& state)
{
    for (auto _ : state)
        for (const bytes& f : files())
            benchmark::DoNotOptimize((formof(state) == stored::lz10 ? lz10(f) : lz11(f)).data());
    state.SetBytesProcessed(std::int64_t(state.iterations() * plainbytes()));
}

// Compression happens before the timed loop; each timed pass reads the header, allocates the
// output at the size it gives and unpacks.
void decode(benchmark::State& state)
{
    std::vector<buffer> packed;
    for (const bytes& f : files())
        packed.push_back(*compress(f, formof(state), {}));
    for (auto _ : state)
        for (const buffer& p : packed) {
            const std::optional<packing> head = readpacking(p, p.size());
            buffer out(head->size);
            benchmark::DoNotOptimize(bool(unpack(p, *head, out)));
        }
    // Counted in plain bytes, not packed ones, so the rate compares directly with those of encode
    // and greedy.
    state.SetBytesProcessed(std::int64_t(state.iterations() * plainbytes()));
}

} // namespace

int main(int argc, char** argv)
{
    for (int form : {10, 11}) {
        benchmark::RegisterBenchmark("encode", encode)->Arg(form)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("greedy", greedy)->Arg(form)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("decode", decode)->Arg(form)->Unit(benchmark::kMillisecond);
    }
    // Rows refer to benchmarks by registered name, a slash and the argument, so renaming one above
    // means changing it here too.
    return runratios(argc, argv,
                     {{"encode/10", "decode/10", "lz10 shortest encoding / decoding it"},
                      {"encode/11", "decode/11", "lz11 shortest encoding / decoding it"},
                      {"encode/10", "greedy/10", "lz10 shortest encoding / greedy encoding"},
                      {"encode/11", "greedy/11", "lz11 shortest encoding / greedy encoding"}});
}
