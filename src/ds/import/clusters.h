// Weighted points of a few dimensions and their clustering: median cut, a k-d tree for the
// nearest centres, and k-means. The colour quantiser (3 dimensions, Oklab) and the 4x4
// encoder's shared palette (6, a pair of colours) use them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrik::ds
{

struct points {
    std::size_t dims = 3;
    std::vector<float> x;       // point i's coordinates at [i * dims, (i + 1) * dims)
    std::vector<double> weight; // one per point, above 0
    std::size_t size() const
    {
        return weight.size();
    }
    const float* at(std::size_t i) const
    {
        return x.data() + i * dims;
    }
};

float distance2(const float* x, const float* y, std::size_t dims);

// At most `count` centres (flat, `dims` floats each): the points' box of largest error split
// along its widest axis where the two halves' errors add up to the least, until there are
// `count` boxes or none can be split; each centre is its box's weighted mean.
std::vector<float> mediancut(const points& p, std::size_t count);

// Centres for nearest-centre search: a balanced k-d tree over their indices.
struct kdtree {
    std::size_t dims = 3;
    std::vector<float> centres;
    std::vector<std::uint32_t> order; // centre indices, each range's median at its middle
    std::vector<std::uint8_t> axis;   // the axis that splits at each position of `order`
};
kdtree maketree(std::vector<float> centres, std::size_t dims);
// The index of the centre nearest to x; the tree must not be empty.
std::size_t nearest(const kdtree& t, const float* x);
// The up to `k` nearest centres, nearest first, into `out`.
void nearest(const kdtree& t, const float* x, std::size_t k, std::vector<std::size_t>& out);

// Lloyd's rounds from the given centres, at most `rounds` or until no point changes centre; a
// centre left without points moves to the point that lies farthest from its own.
void kmeans(const points& p, std::vector<float>& centres, int rounds);

} // namespace tavrik::ds
