// Track layouts shared by the animation readers: frame spans and sample arrays, each checked
// against the file before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ds/anim/records.h"

namespace tavrik::ds
{

// The frames of an animated track and the number of samples that cover them.
struct framespan {
    int first = 0;
    int last = 0;
    int step = 1;
    std::size_t count = 0;
};

// The span from a track's stored first frame, last frame and two step bits (0, 1, 2: every 1, 2
// or 4 frames). None, with `why`, for the unknown step 3 or a track without samples.
std::optional<framespan> spanof(std::uint32_t first, std::uint32_t last, std::uint32_t stepbits,
                                std::string& why);

// What a file's animations may decode together: tracks that share their samples (real files
// share some) could otherwise turn a small file into gigabytes of records.
struct samplebudget {
    std::size_t left = 0;
    bool take(std::size_t n)
    {
        if (n > left) return false;
        left -= n;
        return true;
    }
};
// 16 samples for each byte of the file, or 2^18 for a small file: far above what real files share.
samplebudget budgetfor(std::size_t filesize);
constexpr const char* overbudget = "the file's tracks add up to more samples than its size allows";

// `n` little-endian values of `width` bytes (1, 2 or 4) from absolute offset `at`, read as
// unsigned; none when they do not all lie in the file.
std::optional<std::vector<std::uint32_t>>
readwords(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t n, std::size_t width);

template <class T> track<T> constanttrack(T value)
{
    track<T> t;
    t.samples.push_back(value);
    return t;
}

template <class T>
track<T> animatedtrack(const framespan& span, std::size_t at, std::size_t samplesize,
                       std::vector<T> samples)
{
    track<T> t;
    t.samples = std::move(samples);
    t.constant = false;
    t.first = span.first;
    t.last = span.last;
    t.step = span.step;
    t.offset = at;
    t.stored = samplesize * t.samples.size();
    return t;
}

} // namespace tavrik::ds
