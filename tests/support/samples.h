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

// Skips the current test when the samples folder is missing.
#define TAVRIK_NEED_SAMPLES()                                                                      \
    do {                                                                                           \
        if (samplesdir().empty()) GTEST_SKIP() << "sample files not present";                      \
    } while (0)
