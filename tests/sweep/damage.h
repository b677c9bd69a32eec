// Damaged copies of model and texture files for the sweep tests: cut files and seeded
// byte mutations, with the container's size word kept true so that the damage reaches
// the block readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using filebytes = std::vector<std::uint8_t>;

// The first `len` bytes of `file`, with the size word at offset 8 set to `len` when the
// header holds one.
filebytes cutfile(const filebytes& file, std::size_t len);

// `count` mutated copies of `file` from a fixed seed: bytes and words overwritten with
// random, zero, all-ones or boundary values, runs of bytes removed or repeated.
std::vector<filebytes> mutatefile(const filebytes& file, std::size_t count, std::uint32_t seed);

// The file's bytes; empty when it cannot be read.
filebytes readbytesof(const std::string& path);

// Ends the test program with status 3 and a line naming `label` when the work that follows takes
// longer than `seconds`, until stopbound: no damaged file may hold a reader up.
void startbound(unsigned seconds, const std::string& label);
void stopbound();

// A real animation file and the model it animates.
struct animsample {
    std::string name;      // the animation file's name, or its member path in the archive
    std::string extension; // ".nsbca", ".nsbta", ".nsbma", ".nsbtp" or ".nsbva"
    std::string modelpath; // the model file on disk; "" for a member of the archive
    filebytes model, anim;
};
// The samples' loose animation files beside their models, and the archive's two visibility
// animations with theirs; none when the samples are absent.
std::vector<animsample> animsamples();
