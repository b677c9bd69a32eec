// Joint animations: each frame's worlds from the stream, the glTF nodes' transforms at each
// frame, and a channel for each node and path that the animation moves, with its held stretches
// cut down to their ends.
#include "ds/export/animations.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "ds/export/names.h"

namespace tavrik::ds
{

namespace
{

constexpr double framerate = 30; // the DS draws a frame every 1/30 s

enum class trspath { translation, rotation, scale };

double largest(const glm::dvec3& v)
{
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// Apart by more than the worlds' float rounding carries into the transforms taken from them.
bool apart(const glm::dvec3& a, const glm::dvec3& b)
{
    return largest(a - b) > 1e-6 * (1 + std::max(largest(a), largest(b)));
}

bool departs(const trs& rest, const trs& t, trspath p)
{
    switch (p) {
    case trspath::translation:
        return apart(rest.translation, t.translation);
    case trspath::rotation:
        return 1 - std::abs(glm::dot(rest.rotation, t.rotation)) > 1e-12; // 3e-6 radians
    default:
        return apart(rest.scale, t.scale);
    }
}

const char* pathname(trspath p)
{
    return p == trspath::translation ? "translation"
           : p == trspath::rotation  ? "rotation"
                                     : "scale";
}

// One glTF node's transforms over the distinct poses.
struct target {
    int node = -1;
    std::vector<trs> at; // per pose
};

// The values a channel writes at each frame: translations scaled, rotations kept on one
// hemisphere from key to key so that interpolating them does not turn the long way round.
std::vector<float> channelvalues(const target& t, const playedanim& a, trspath p, const trs& rest,
                                 float scale)
{
    std::vector<float> out;
    glm::dquat last = rest.rotation;
    for (std::size_t pose : a.frame) {
        const trs& v = t.at[pose];
        if (p == trspath::rotation) {
            glm::dquat q = v.rotation;
            if (glm::dot(q, last) < 0) q = -q;
            last = q;
            for (double c : {q.x, q.y, q.z, q.w})
                out.push_back(static_cast<float>(c));
            continue;
        }
        const glm::dvec3 x = p == trspath::translation ? v.translation * double(scale) : v.scale;
        for (int c = 0; c < 3; ++c)
            out.push_back(static_cast<float>(x[c]));
    }
    return out;
}

// The frames whose keys a LINEAR sampler needs: the first, the last, and every one that
// differs from a neighbour.
std::vector<int> keyframes(const std::vector<float>& values, std::size_t components)
{
    const std::size_t n = values.size() / components;
    auto same = [&](std::size_t i, std::size_t j) {
        return std::equal(values.begin() + static_cast<std::ptrdiff_t>(i * components),
                          values.begin() + static_cast<std::ptrdiff_t>((i + 1) * components),
                          values.begin() + static_cast<std::ptrdiff_t>(j * components));
    };
    std::vector<int> keys;
    for (std::size_t i = 0; i < n; ++i)
        if (i == 0 || i + 1 == n || !same(i, i - 1) || !same(i, i + 1))
            keys.push_back(static_cast<int>(i));
    return keys;
}

struct animbuild {
    gltfbuild& b;
    json samplers = json::array(), channels = json::array();
    std::map<std::vector<int>, int> inputs; // the time accessor of each set of key frames

    void add(int node, trspath p, const std::vector<float>& values)
    {
        const std::size_t components = p == trspath::rotation ? 4 : 3;
        const std::vector<int> keys = keyframes(values, components);
        auto [at, fresh] = inputs.try_emplace(keys, -1);
        if (fresh) {
            std::vector<float> times;
            for (int f : keys)
                times.push_back(static_cast<float>(f / framerate));
            at->second = addkeys(b, times, 1, true);
        }
        std::vector<float> kept;
        for (int f : keys)
            for (std::size_t c = 0; c < components; ++c)
                kept.push_back(values[static_cast<std::size_t>(f) * components + c]);
        json sampler;
        sampler["input"] = at->second;
        sampler["output"] = addkeys(b, kept, static_cast<int>(components), false);
        sampler["interpolation"] = "LINEAR";
        json channel;
        channel["sampler"] = samplers.size();
        channel["target"] = {{"node", node}, {"path", pathname(p)}};
        samplers.push_back(std::move(sampler));
        channels.push_back(std::move(channel));
    }
};

} // namespace

std::vector<playedanim> playanims(const scene& s, const scenemodel& m, const modelanims& a)
{
    std::vector<playedanim> out;
    if (a.joints.empty()) return out;
    scenemodel work = m;
    modelanims joints; // the materials' animations move no node
    joints.joints = a.joints;
    joints.rest = m.materials;
    for (std::size_t j = 0; j < a.joints.size(); ++j) {
        const jointanim& anim = *a.joints[j];
        playedanim p{&anim, {}, {}};
        const int count = std::max(anim.framecount, 1);
        for (int f = 0; f < count; ++f) {
            std::vector<nodetransform> pose = jointpose(m, anim, f);
            // a frame that holds the pose before it has the same worlds
            if (p.poses.empty() || pose != p.poses.back().pose) {
                showframe(s, work, joints, static_cast<int>(j), f, glm::mat4(1.0f));
                framepose fp{{}, std::move(pose)};
                for (const scenenode& n : work.nodes)
                    fp.worlds.push_back(n.world);
                p.poses.push_back(std::move(fp));
            }
            p.frame.push_back(p.poses.size() - 1);
        }
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<const framepose*> posesof(const std::vector<playedanim>& played)
{
    std::vector<const framepose*> out;
    for (const playedanim& a : played)
        for (const framepose& f : a.poses)
            out.push_back(&f);
    return out;
}

int addanimations(gltfbuild& b, const scenemodel& m, const nodemap& map,
                  const std::vector<playedanim>& played)
{
    for (const playedanim& a : played) {
        std::vector<target> targets;
        for (std::size_t k = 0; k < m.nodes.size(); ++k) {
            targets.push_back({map.node[k], {}});
            if (map.upper[k] >= 0) targets.push_back({map.upper[k], {}});
        }
        for (const framepose& f : a.poses) {
            const std::vector<nodetrs> pose = posenodes(b, m, map, f);
            std::size_t t = 0;
            for (std::size_t k = 0; k < m.nodes.size(); ++k) {
                targets[t++].at.push_back(pose[k].lower);
                if (map.upper[k] >= 0) targets[t++].at.push_back(pose[k].upper);
            }
        }
        animbuild out{b, json::array(), json::array(), {}};
        for (const target& t : targets) {
            const trs& rest = b.nodes[static_cast<std::size_t>(t.node)].transform;
            for (trspath p : {trspath::translation, trspath::rotation, trspath::scale})
                if (std::any_of(t.at.begin(), t.at.end(),
                                [&](const trs& v) { return departs(rest, v, p); }))
                    out.add(t.node, p, channelvalues(t, a, p, rest, b.scale));
        }
        // an animation that moves nothing holds the model's own node still, keeping its frames
        if (out.channels.empty())
            out.add(map.root, trspath::translation, std::vector<float>(3 * a.frame.size(), 0.0f));
        json anim;
        anim["name"] = utf8name(a.anim->name);
        anim["samplers"] = std::move(out.samplers);
        anim["channels"] = std::move(out.channels);
        b.animations.push_back(std::move(anim));
    }
    return static_cast<int>(played.size());
}

} // namespace tavrik::ds
