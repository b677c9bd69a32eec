// Lookup of the real sample files beside the project; tests skip when they are absent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The samples folder, or "" when it is not there.
std::string samplesdir();
// The base names of its NAME.tavrik files, sorted.
std::vector<std::string> samplenames();

// The bytes of a sample file or of a member inside one ("show.narc/19"), decompressed; empty
// when the samples or the member are not there.
std::vector<std::uint8_t> samplebytes(const std::string& path);

// The archive's two models that play a visibility animation, each with its joint animation and
// its visibility animation, as member paths of the samples' show.narc.
struct visibilitysample {
    const char* model;
    const char* joint;
    const char* visibility;
};
inline constexpr visibilitysample visibilitysamples[] = {
    {"show.narc/7", "show.narc/8", "show.narc/11"},
    {"show.narc/15", "show.narc/16", "show.narc/19"},
};

// Skips the current test when the samples folder is missing.
#define TAVRIK_NEED_SAMPLES()                                                                      \
    do {                                                                                           \
        if (samplesdir().empty()) GTEST_SKIP() << "sample files not present";                      \
    } while (0)
