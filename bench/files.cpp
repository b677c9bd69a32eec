// Decompressing each form against copying the same output bytes, and listing a large ROM
// image (160 MiB, built from the real archives when present, else from synthetic members)
// against reading its file once.
#include <benchmark/benchmark.h>

#include "ratio.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/peek.h"
#include "files/walk.h"
#include "filewriter.h"

using namespace tavrik::files;

namespace
{

bytes readsample(const std::string& name)
{
    std::ifstream in(std::string(TAVRIK_SAMPLES) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    return bytes(text.begin(), text.end());
}

// The real archives, else an archive of synthetic members: some text-like, some noise.
std::vector<bytes> archives()
{
    std::vector<bytes> out;
    for (const char* name : {"show.narc", "lobby.narc"}) {
        bytes b = readsample(name);
        if (!b.empty()) out.push_back(std::move(b));
    }
    if (!out.empty()) return out;
    std::vector<bytes> members;
    std::uint32_t x = 1;
    for (int k = 0; k < 64; ++k) {
        bytes m = {'B', 'M', 'D', '0'};
        for (int i = 0; i < 6000; ++i)
            m.push_back(k % 2 ? std::uint8_t((x = x * 1103515245 + 12345) >> 16)
                              : std::uint8_t("vertex normal texture "[i % 22] + i / 1000));
        members.push_back(std::move(m));
    }
    out.push_back(writenarc(members));
    return out;
}

// About 4 MiB of archive bytes, decompressed by each form.
const bytes& plain()
{
    static const bytes data = [] {
        bytes d;
        const std::vector<bytes> a = archives();
        while (d.size() < (4u << 20))
            for (const bytes& b : a)
                d.insert(d.end(), b.begin(), b.end());
        return d;
    }();
    return data;
}

void decompress(benchmark::State& state)
{
    const bytes packed = state.range(0) == 0   ? lz10(plain())
                         : state.range(0) == 1 ? lz11(plain())
                                               : rle(plain());
    tavrik::core::result<fileinfo> f = peekfile(memoryregion(packed));
    if (!f || f->form == stored::plain) {
        state.SkipWithError("not read as compressed");
        return;
    }
    for (auto _ : state) {
        tavrik::core::result<region> out = unpackfile(*f);
        benchmark::DoNotOptimize(out->src->data.data());
    }
    state.SetLabel(storedname(f->form));
    state.SetBytesProcessed(std::int64_t(state.iterations() * plain().size()));
}

// The same output bytes allocated and copied, with no decoding.
void copyout(benchmark::State& state)
{
    const bytes& from = plain();
    for (auto _ : state) {
        bytes out(from.size());
        std::memcpy(out.data(), from.data(), from.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * from.size()));
}

std::string builtrom; // the ROM image's path once written, removed at the end

// A ROM image of 160 MiB in the temporary folder: the archives over and over in nested folders,
// each beside a 1 MiB model, so that the members' bytes dwarf the tables.
const std::string& bigrom()
{
    static const std::string path = [] {
        const std::vector<bytes> a = archives();
        bytes model(1 << 20, 0x5A);
        std::memcpy(model.data(), "BMD0", 4);
        std::vector<wentry> folders;
        std::size_t total = 0;
        for (int k = 0; total < (160u << 20); ++k) {
            std::vector<wentry> files;
            for (std::size_t i = 0; i < a.size(); ++i) {
                files.push_back(wfile("a" + std::to_string(i) + ".narc", a[i]));
                total += a[i].size();
            }
            files.push_back(wfile("model.tavrik", model));
            total += model.size();
            folders.push_back(wfolder("f" + std::to_string(k), std::move(files)));
        }
        wrom r;
        r.root = {wfolder("data", std::move(folders))};
        const std::string file =
            (std::filesystem::temp_directory_path() / "tavrik-bench-files.nds").string();
        writefile(file, writerom(r));
        builtrom = file;
        return file;
    }();
    return path;
}

void listrom(benchmark::State& state)
{
    bigrom();
    std::size_t items = 0;
    for (auto _ : state) {
        tavrik::core::result<region> r = openfile(bigrom());
        tavrik::core::result<container> c = readrom(*r);
        tavrik::core::diagnostics problems;
        // a line per member made on the walk's threads, as tavrik-files makes its listing
        std::atomic<std::size_t> count = 0;
        std::size_t bytes = 0;
        walk(
            std::make_shared<const container>(std::move(*c)),
            [&](const item& it, std::string& text) {
                ++count;
                text += std::string(kindname(it.file.what)) + " " + it.path + "\n";
            },
            [&](std::string_view text) { bytes += text.size(); }, problems);
        items = count;
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["members"] = double(items);
}

// Reading the whole file once, 1 MiB at a time, as cat does.
void readrom(benchmark::State& state)
{
    std::vector<char> chunk(1 << 20);
    std::size_t total = 0;
    bigrom();
    for (auto _ : state) {
        const int fd = ::open(bigrom().c_str(), O_RDONLY);
        total = 0;
        for (ssize_t n; (n = ::read(fd, chunk.data(), chunk.size())) > 0;)
            total += std::size_t(n);
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * total));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("copyout", copyout)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("decompress", decompress)
        ->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("readrom", readrom)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("listrom", listrom)->Unit(benchmark::kMillisecond);
    const int status = runratios(argc, argv,
                                 {{"decompress/0", "copyout", "lz10 / copying its output"},
                                  {"decompress/1", "copyout", "lz11 / copying its output"},
                                  {"decompress/2", "copyout", "rle / copying its output"},
                                  {"listrom", "readrom", "listing a ROM image / reading it", 2}});
    std::error_code ec;
    if (!builtrom.empty()) std::filesystem::remove(builtrom, ec);
    return status;
}
