// Damaged copies of model and texture files: cut files and seeded byte mutations.
#include "sweep/damage.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "support/samples.h"

namespace
{

// Global because a signal handler cannot be handed a label.
std::string boundlabel;

// Runs inside whatever code is stuck, perhaps in the middle of an allocation, so it uses only
// write and _exit, which are allowed in a signal handler. It ends the whole test process with
// status 3.
void onalarm(int)
{
    const char text[] = "\nsweep: ran past its time bound: ";
    [[maybe_unused]] auto n = write(2, text, sizeof text - 1);
    n = write(2, boundlabel.data(), boundlabel.size());
    _exit(3);
}

// Writes the file's length as a little-endian word at bytes 8 to 11: a length of 0x1234 gives 34
// 12 00 00. A file too short to hold the whole word is left alone.
void setsizeword(filebytes& f)
{
    if (f.size() < 12) return;
    auto n = static_cast<std::uint32_t>(f.size());
    for (int i = 0; i < 4; ++i)
        f[8 + i] = static_cast<std::uint8_t>(n >> (8 * i));
}

// Half the draws come from the table of boundary values, which plain random words would seldom
// hit.
std::uint32_t pickword(std::mt19937& rng)
{
    static const std::uint32_t special[] = {
        0,    1,     2,      3,      4,      0x1E,    0x1F,       0x20,       0x7F,      0x80,
        0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    if (rng() % 2) return special[rng() % std::size(special)];
    return rng();
}

void mutateonce(filebytes& f, std::mt19937& rng)
{
    if (f.empty()) return;
    std::size_t at = rng() % f.size();
    switch (rng() % 6) {
    case 0: // one random byte
        f[at] = static_cast<std::uint8_t>(rng());
        break;
    case 1: { // a whole aligned little-endian word
        // Rounds down to a multiple of four, 7 to 4. The last word may be partial: in a file of 10
        // bytes, position 8 changes only two.
        at &= ~std::size_t{3};
        std::uint32_t w = pickword(rng);
        for (std::size_t i = 0; i < 4 && at + i < f.size(); ++i)
            f[at + i] = static_cast<std::uint8_t>(w >> (8 * i));
        break;
    }
    case 2: // a count or index byte at its limits
        // Only the low byte is kept, so 0x100 gives 0 and 0x7FFF gives 0xFF.
        f[at] = static_cast<std::uint8_t>(pickword(rng));
        break;
    case 3: // one bit
        f[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        break;
    case 4: { // a run removed
        // From 1 to 16 bytes, held to what is left of the file; at least one, since `at` is inside
        // it.
        std::size_t len = std::min<std::size_t>(1 + rng() % 16, f.size() - at);
        f.erase(f.begin() + static_cast<std::ptrdiff_t>(at),
                f.begin() + static_cast<std::ptrdiff_t>(at + len));
        break;
    }
    default: { // a run repeated
        std::size_t len = std::min<std::size_t>(1 + rng() % 16, f.size() - at);
        // Copied out first because a vector may not insert a range of its own elements.
        filebytes run(f.begin() + static_cast<std::ptrdiff_t>(at),
                      f.begin() + static_cast<std::ptrdiff_t>(at + len));
        f.insert(f.begin() + static_cast<std::ptrdiff_t>(at), run.begin(), run.end());
        break;
    }
    }
}

} // namespace

// A length past the end gives the whole file. The size word is rewritten to match the cut, so a
// reader that checks it still goes on to the missing data.
filebytes cutfile(const filebytes& file, std::size_t len)
{
    filebytes f(file.begin(),
                file.begin() + static_cast<std::ptrdiff_t>(std::min(len, file.size())));
    setsizeword(f);
    return f;
}

// The same seed gives the same copies, so a failure reported as "mutation 7" can be made again.
// All copies draw from one generator: a larger count keeps the earlier copies, but a change to the
// draws in mutateonce alters those that follow.
std::vector<filebytes> mutatefile(const filebytes& file, std::size_t count, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<filebytes> out;
    out.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        filebytes f = file;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e)
            mutateonce(f, rng);
        // most copies keep a true size word so that the damage gets past the header
        if (rng() % 8 != 0) setsizeword(f);
        out.push_back(std::move(f));
    }
    return out;
}

// A file that cannot be opened gives no bytes, and no error.
filebytes readbytesof(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return filebytes(std::istreambuf_iterator<char>(in), {});
}

// The label is set before the alarm that may print it. A process has one alarm, so a second call
// replaces the first bound; bounds do not nest.
void startbound(unsigned seconds, const std::string& label)
{
    boundlabel = label;
    signal(SIGALRM, onalarm);
    alarm(seconds);
}

void stopbound()
{
    alarm(0);
}

std::vector<animsample> animsamples()
{
    namespace fs = std::filesystem;
    std::vector<animsample> out;
    const std::string dir = samplesdir();
    if (dir.empty()) return out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (ext != ".nsbca" && ext != ".nsbta" && ext != ".nsbma" && ext != ".nsbtp") continue;
        // An animation is paired with the model of the same base name beside it.
        const std::string model = fs::path(e.path()).replace_extension(".tavrik").string();
        out.push_back({e.path().filename().string(), ext, model, readbytesof(model),
                       readbytesof(e.path().string())});
    }
    // Directory order is unspecified; sorting keeps the order of the runs stable.
    std::sort(out.begin(), out.end(),
              [](const animsample& a, const animsample& b) { return a.name < b.name; });
    // These models are members of an archive, so the model path stays empty and callers load the
    // bytes instead.
    for (const auto& [model, joint, anim] : visibilitysamples)
        out.push_back({anim, ".nsbva", "", samplebytes(model), samplebytes(anim)});
    return out;
}
