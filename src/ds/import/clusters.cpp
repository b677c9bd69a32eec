// Median cut, the k-d tree and k-means over flat arrays of points.
#include "ds/import/clusters.h"

#include <algorithm>
#include <numeric>
#include <queue>

namespace tavrik::ds
{

// Reduces weighted points to a few centres and finds the centres nearest to a point. mediancut
// makes starting centres by splitting the box with the largest error, and kmeans then moves
// centres in place, building a new tree each round to assign the points. maketree and search share
// one implicit layout, in which the middle of each range of order is the node. Centres lie in flat
// arrays of dims floats each, and sorting touches lists of indices, so the points and centres keep
// their numbers.
float distance2(const float* x, const float* y, std::size_t dims)
{
    float d = 0;
    for (std::size_t k = 0; k < dims; ++k)
        d += (x[k] - y[k]) * (x[k] - y[k]);
    return d;
}

namespace
{

// A run [first, last) of the points' order.
struct box {
    std::size_t first = 0, last = 0;
    double error = 0; // weighted squared distance from the mean
    std::vector<float> mean;
};

// Uses one pass of sums: the error is the weighted squares less the squared sum over the weight.
// Values 1 and 3 of weight 1 give 10 - 16 / 2 = 2, which is 1 + 1 about the mean 2. The run's
// total weight must be above zero, as it divides.
box makebox(const points& p, const std::vector<std::uint32_t>& order, std::size_t first,
            std::size_t last)
{
    box b{first, last, 0, std::vector<float>(p.dims)};
    std::vector<double> s(p.dims, 0);
    double w = 0, squares = 0;
    for (std::size_t i = first; i < last; ++i) {
        const float* x = p.at(order[i]);
        const double pw = p.weight[order[i]];
        w += pw;
        for (std::size_t k = 0; k < p.dims; ++k) {
            s[k] += pw * x[k];
            squares += pw * double(x[k]) * x[k];
        }
    }
    double norm = 0;
    for (std::size_t k = 0; k < p.dims; ++k) {
        b.mean[k] = float(s[k] / w);
        norm += s[k] * s[k];
    }
    // Rounding can take the difference slightly below zero when the points nearly coincide.
    b.error = std::max(0.0, squares - norm / w);
    return b;
}

// Cuts across the axis of widest range. The box needs at least two points, so that the cut leaves
// one or more on each side.
std::pair<box, box> split(const points& p, std::vector<std::uint32_t>& order, const box& b)
{
    std::size_t axis = 0;
    float widest = -1;
    for (std::size_t a = 0; a < p.dims; ++a) {
        float lo = 1e30f, hi = -1e30f;
        for (std::size_t i = b.first; i < b.last; ++i) {
            lo = std::min(lo, p.at(order[i])[a]);
            hi = std::max(hi, p.at(order[i])[a]);
        }
        if (hi - lo > widest) widest = hi - lo, axis = a;
    }
    // Reorders this box's run alone, so the ranges held by other boxes still name the same points.
    std::sort(order.begin() + std::ptrdiff_t(b.first), order.begin() + std::ptrdiff_t(b.last),
              [&](std::uint32_t x, std::uint32_t y) { return p.at(x)[axis] < p.at(y)[axis]; });
    // the error along the axis of [first, k) and [k, last), from running sums
    const std::size_t n = b.last - b.first;
    // Entry k sums the first k points, with a zero in front, so either side of a cut comes from
    // one subtraction.
    std::vector<double> w(n + 1), s(n + 1), q(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = p.at(order[b.first + i])[axis], pw = p.weight[order[b.first + i]];
        w[i + 1] = w[i] + pw;
        s[i + 1] = s[i] + pw * v;
        q[i + 1] = q[i] + pw * v * v;
    }
    std::size_t cut = 1;
    double least = 1e300;
    // For values 0, 1 and 10 of equal weight, k = 1 costs 0 + 40.5 and k = 2 costs 0.5 + 0, so the
    // cut falls before 10.
    for (std::size_t k = 1; k < n; ++k) {
        const double sr = s[n] - s[k];
        const double sum = q[k] - s[k] * s[k] / w[k] + (q[n] - q[k]) - sr * sr / (w[n] - w[k]);
        if (sum < least) least = sum, cut = k;
    }
    return {makebox(p, order, b.first, b.first + cut), makebox(p, order, b.first + cut, b.last)};
}

// Puts the median at mid, with no greater coordinate before it and no smaller one after it; equal
// ones may fall on either side. search must compute mid in the same way, since no child links are
// stored.
void buildtree(kdtree& t, std::size_t lo, std::size_t hi)
{
    if (hi - lo < 2) return;
    std::size_t axis = 0;
    float widest = -1;
    for (std::size_t a = 0; a < t.dims; ++a) {
        float l = 1e30f, h = -1e30f;
        for (std::size_t i = lo; i < hi; ++i) {
            l = std::min(l, t.centres[t.order[i] * t.dims + a]);
            h = std::max(h, t.centres[t.order[i] * t.dims + a]);
        }
        if (h - l > widest) widest = h - l, axis = a;
    }
    const std::size_t mid = (lo + hi) / 2;
    std::nth_element(t.order.begin() + std::ptrdiff_t(lo), t.order.begin() + std::ptrdiff_t(mid),
                     t.order.begin() + std::ptrdiff_t(hi), [&](std::uint32_t x, std::uint32_t y) {
                         return t.centres[x * t.dims + axis] < t.centres[y * t.dims + axis];
                     });
    // The axis is stored in one byte, so dims may not exceed 256.
    t.axis[mid] = std::uint8_t(axis);
    buildtree(t, lo, mid);
    buildtree(t, mid + 1, hi);
}

// The k best found so far, nearest first.
struct best {
    std::size_t k;
    std::vector<std::pair<float, std::size_t>> found;
    float worst() const
    {
        // Until k are found the limit is huge, so candidates are accepted and no branch is cut off
        // early. k must be at least 1, because a full list is read at its end.
        return found.size() < k ? 1e30f : found.back().first;
    }
    void offer(float d, std::size_t i)
    {
        if (d >= worst()) return;
        auto at = std::upper_bound(found.begin(), found.end(), std::make_pair(d, i));
        found.insert(at, {d, i});
        if (found.size() > k) found.pop_back();
    }
};

void search(const kdtree& t, const float* x, std::size_t lo, std::size_t hi, best& b)
{
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2, c = t.order[mid];
        const float* centre = t.centres.data() + c * t.dims;
        b.offer(distance2(x, centre, t.dims), c);
        if (hi - lo == 1) return;
        // Signed distance to the plane through this node. Its square is the least squared distance
        // anything on the far side can have: with a worst of 9 and d = -4, 16 rules that side out.
        const float d = x[t.axis[mid]] - centre[t.axis[mid]];
        // the near side first; the far one only while it can hold something nearer
        if (d < 0) {
            search(t, x, lo, mid, b);
            if (d * d >= b.worst()) return;
            // The far side is handled by the loop itself instead of a second recursive call.
            lo = mid + 1;
        } else {
            search(t, x, mid + 1, hi, b);
            if (d * d >= b.worst()) return;
            hi = mid;
        }
    }
}

} // namespace

std::vector<float> mediancut(const points& p, std::size_t count)
{
    std::vector<float> centres;
    // Without points there is no mean to take, so the result is empty.
    if (p.size() == 0 || count == 0) return centres;
    std::vector<std::uint32_t> order(p.size());
    std::iota(order.begin(), order.end(), 0u);
    auto smaller = [](const box& x, const box& y) { return x.error < y.error; };
    std::priority_queue<box, std::vector<box>, decltype(smaller)> boxes(smaller);
    std::size_t done = 0;
    boxes.push(makebox(p, order, 0, p.size()));
    // Finished and waiting boxes each give one centre, so their sum is the number of centres so
    // far, and a split raises it by one.
    while (!boxes.empty() && boxes.size() + done < count) {
        box b = boxes.top();
        boxes.pop();
        // Such a box cannot usefully be split. Its mean is stored at once, so the result may hold
        // fewer than count centres: two distinct points give at most two.
        if (b.last - b.first < 2 || b.error <= 0) {
            centres.insert(centres.end(), b.mean.begin(), b.mean.end());
            ++done;
            continue;
        }
        auto [x, y] = split(p, order, b);
        boxes.push(std::move(x));
        boxes.push(std::move(y));
    }
    for (; !boxes.empty(); boxes.pop())
        centres.insert(centres.end(), boxes.top().mean.begin(), boxes.top().mean.end());
    return centres;
}

kdtree maketree(std::vector<float> centres, std::size_t dims)
{
    kdtree t;
    t.dims = dims;
    // The centres stay in the order given and order is permuted instead, so the numbers that
    // nearest returns fit the caller's own array.
    t.centres = std::move(centres);
    const std::size_t n = t.centres.size() / dims;
    t.order.resize(n);
    std::iota(t.order.begin(), t.order.end(), 0u);
    t.axis.assign(n, 0);
    buildtree(t, 0, n);
    return t;
}

std::size_t nearest(const kdtree& t, const float* x)
{
    best b{1, {}};
    search(t, x, 0, t.order.size(), b);
    // An empty tree gives 0 too, so callers must make sure there is a centre before using the
    // number.
    return b.found.empty() ? 0 : b.found.front().second;
}

void nearest(const kdtree& t, const float* x, std::size_t k, std::vector<std::size_t>& out)
{
    best b{k, {}};
    search(t, x, 0, t.order.size(), b);
    out.clear();
    for (const auto& [d, i] : b.found)
        out.push_back(i);
}

void kmeans(const points& p, std::vector<float>& centres, int rounds)
{
    const std::size_t dims = p.dims, k = centres.size() / dims;
    // k is no valid centre, so the first round counts every point as moved.
    std::vector<std::size_t> owner(p.size(), k);
    for (int round = 0; round < rounds && k > 0; ++round) {
        // Built from a copy of the centres, as they change at the end of each round.
        const kdtree t = maketree(centres, dims);
        bool moved = false;
        std::vector<float> far(p.size());
        for (std::size_t i = 0; i < p.size(); ++i) {
            const std::size_t c = nearest(t, p.at(i));
            moved |= owner[i] != c;
            owner[i] = c;
            far[i] = distance2(p.at(i), centres.data() + c * dims, dims);
        }
        // With the same owners the means would come out the same. This also ends the loop when
        // there are no points, before far is searched for its largest entry.
        if (!moved) break;
        std::vector<double> sums(k * dims, 0), weights(k, 0);
        for (std::size_t i = 0; i < p.size(); ++i) {
            for (std::size_t a = 0; a < dims; ++a)
                sums[owner[i] * dims + a] += p.weight[i] * p.at(i)[a];
            weights[owner[i]] += p.weight[i];
        }
        for (std::size_t c = 0; c < k; ++c) {
            if (weights[c] > 0) {
                for (std::size_t a = 0; a < dims; ++a)
                    centres[c * dims + a] = float(sums[c * dims + a] / weights[c]);
                continue;
            }
            // A centre without weight is moved onto the point farthest from its own centre.
            const std::size_t i =
                std::size_t(std::max_element(far.begin(), far.end()) - far.begin());
            std::copy_n(p.at(i), dims, centres.begin() + std::ptrdiff_t(c * dims));
            // Clears the entry so that another empty centre in this round takes a different point
            // while one with a distance above zero remains.
            far[i] = 0;
        }
    }
}

} // namespace tavrik::ds
