// Sampling the tracks at a frame: wrapping, holding before and after the samples, and stepping
// between them.
#include "ds/anim/evaluate.h"

#include <algorithm>

namespace tavrik::ds
{

namespace
{

// Sample k, and how far the frame lies towards sample k + 1 (0 on a sample).
struct place {
    std::size_t k = 0;
    float frac = 0;
};

// Whole steps since the first sample give the index and the remainder gives the fraction. With
// first 2, step 4 and five samples, frame 9 is 7 frames in, so k is 1 and frac is 0.75.
template <class T> place locate(const track<T>& t, int frame)
{
    if (t.constant || t.samples.size() < 2 || frame <= t.first) return {};
    // A step below 1 is taken as 1, since the step divides below.
    const int rel = frame - t.first, step = std::max(t.step, 1);
    const std::size_t k = static_cast<std::size_t>(rel / step);
    // From the last sample on, the value holds with a fraction of 0. The callers read sample k + 1
    // just when the fraction is not 0, so this keeps that index inside the list.
    if (k >= t.samples.size() - 1) return {t.samples.size() - 1, 0};
    return {k, static_cast<float>(rel % step) / static_cast<float>(step)};
}

float valueat(const track<float>& t, int frame)
{
    if (t.samples.empty()) return 0;
    place p = locate(t, frame);
    if (p.frac == 0) return t.samples[p.k];
    return t.samples[p.k] + (t.samples[p.k + 1] - t.samples[p.k]) * p.frac;
}

scalesample valueat(const track<scalesample>& t, int frame)
{
    if (t.samples.empty()) return {};
    place p = locate(t, frame);
    const scalesample& a = t.samples[p.k];
    if (p.frac == 0) return a;
    const scalesample& b = t.samples[p.k + 1];
    // The stored inverse is interpolated by itself, not computed from the scale, so between
    // samples it need not be the exact reciprocal: halfway from 1 and 1 to 2 and 0.5 the result is
    // 1.5 and 0.75.
    return {a.scale + (b.scale - a.scale) * p.frac, a.inverse + (b.inverse - a.inverse) * p.frac};
}

// Rotations and the other values that do not interpolate take the nearer sample.
template <class T> T nearestat(const track<T>& t, int frame, const T& none)
{
    if (t.samples.empty()) return none;
    place p = locate(t, frame);
    return t.samples[p.frac > 0.5f ? p.k + 1 : p.k];
}

} // namespace

int wrapframe(int frame, int framecount)
{
    if (framecount <= 0) return 0;
    // The remainder takes the sign of the frame, so in 10 frames, frame -1 gives -1 here and 9
    // once the count is added.
    const int f = frame % framecount;
    return f < 0 ? f + framecount : f;
}

nodepose evaluatenode(const jointanim& a, std::size_t node, int frame)
{
    nodepose pose;
    if (node >= a.nodes.size()) return pose;
    const nodetracks& n = a.nodes[node];
    const int f = wrapframe(frame, a.framecount);
    // A part marked partfrom::model matches neither test, here and for the rotation and scale
    // below, so its optional stays empty.
    if (n.transfrom == partfrom::identity) pose.trans = glm::vec3(0.0f);
    if (n.transfrom == partfrom::track)
        pose.trans =
            glm::vec3(valueat(n.trans[0], f), valueat(n.trans[1], f), valueat(n.trans[2], f));
    if (n.rotfrom == partfrom::identity) pose.rot = glm::mat3(1.0f);
    if (n.rotfrom == partfrom::track) pose.rot = nearestat(n.rot, f, glm::mat3(1.0f));
    if (n.scalefrom == partfrom::identity) {
        pose.scale = glm::vec3(1.0f);
        pose.invscale = glm::vec3(1.0f);
    }
    if (n.scalefrom == partfrom::track) {
        glm::vec3 s, inv;
        for (int axis = 0; axis < 3; ++axis) {
            scalesample v = valueat(n.scale[axis], f);
            s[axis] = v.scale;
            inv[axis] = v.inverse;
        }
        pose.scale = s;
        pose.invscale = inv;
    }
    return pose;
}

std::optional<patternshown> evaluatepattern(const patternanim& a, std::size_t material, int frame)
{
    if (material >= a.materials.size() || a.materials[material].keys.empty()) return std::nullopt;
    const std::vector<patternkey>& keys = a.materials[material].keys;
    const int f = wrapframe(frame, a.framecount);
    // The scan runs through the whole list and each match replaces the one before, which relies on
    // keys in rising frame order. With keys at 0, 10 and 20, frame 12 ends on the key at 10.
    const patternkey* shown = &keys.front();
    for (const patternkey& k : keys)
        if (k.frame <= f) shown = &k;
    // the reader resolved every index against the names
    patternshown out;
    out.texname = a.texnames[static_cast<std::size_t>(shown->texindex)];
    if (shown->palindex >= 0) out.palname = a.palnames[static_cast<std::size_t>(shown->palindex)];
    return out;
}

std::optional<texsrt> evaluatesrt(const srtanim& a, std::size_t material, int frame)
{
    if (material >= a.materials.size()) return std::nullopt;
    const srttracks& m = a.materials[material];
    const int f = wrapframe(frame, a.framecount);
    texsrt out;
    out.scales = valueat(m.scales, f);
    out.scalet = valueat(m.scalet, f);
    out.rotation = nearestat(m.rotation, f, texrotation{});
    out.transs = valueat(m.transs, f);
    out.transt = valueat(m.transt, f);
    return out;
}

std::optional<materialcolours> evaluatematerial(const materialanim& a, std::size_t material,
                                                int frame)
{
    if (material >= a.materials.size()) return std::nullopt;
    const colourtracks& m = a.materials[material];
    const int f = wrapframe(frame, a.framecount);
    const glm::vec3 black(0.0f);
    materialcolours out;
    out.diffuse = nearestat(m.diffuse, f, black);
    out.ambient = nearestat(m.ambient, f, black);
    out.specular = nearestat(m.specular, f, black);
    out.emission = nearestat(m.emission, f, black);
    // An empty track counts as 31, the same as the default in materialcolours, and a stored value
    // outside the range moves to its nearer end.
    out.alpha = std::clamp(nearestat(m.alpha, f, 31), 0, 31);
    return out;
}

std::optional<bool> evaluatevisibility(const visibilityanim& a, std::size_t node, int frame)
{
    // The frame count is tested before wrapframe is called, because wrapframe would turn a count
    // of 0 into frame 0 and hide that there are no frames.
    if (node >= static_cast<std::size_t>(a.nodecount) || a.framecount <= 0) return std::nullopt;
    const std::size_t f = static_cast<std::size_t>(wrapframe(frame, a.framecount));
    // Frames follow one another with no padding, one bit for each node. With 10 nodes, node 3 at
    // frame 4 is bit 43, which is bit 11 of word 1.
    const std::size_t bit = f * static_cast<std::size_t>(a.nodecount) + node;
    // the reader gave a word for every bit of every frame
    return (a.bits[bit / 32] >> (bit % 32) & 1) != 0;
}

} // namespace tavrik::ds
