// The channels read and checked, each sampled at a frame's time, the pose's DS records taken as
// the rest pose's are, and the nodes that no channel reaches left at rest.
#include "ds/import/gltfanims.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "ds/import/gltfread.h"
#include "ds/import/namer.h"

namespace tavrik::ds
{

namespace
{

constexpr double fps = 30;

enum class path { translation, rotation, scale };
enum class interpolation { linear, step, cubic };

struct channel {
    int node = -1;
    path what = path::translation;
    interpolation how = interpolation::linear;
    std::vector<float> times, values;
    int components = 3;

    std::size_t keys() const
    {
        return times.size();
    }
    glm::dvec4 value(std::size_t key, int part = 1) const // part: 0 in-tangent, 2 out-tangent
    {
        const std::size_t i = how == interpolation::cubic ? 3 * key + std::size_t(part) : key;
        glm::dvec4 v(0.0);
        for (int c = 0; c < components; ++c)
            v[c] = values[i * std::size_t(components) + std::size_t(c)];
        return v;
    }
};

glm::dquat quat(const glm::dvec4& v)
{
    return glm::dquat(v.w, v.x, v.y, v.z);
}

// The channel's value at time t, clamped to its first and last keys.
glm::dvec4 sample(const channel& c, double t)
{
    const std::size_t n = c.keys();
    if (t <= c.times[0] || n == 1) return c.value(0);
    if (t >= c.times[n - 1]) return c.value(n - 1);
    // t compared as a double here as above, so that k + 1 is a key: times[k] < t < times[k + 1]
    const std::size_t k =
        std::size_t(std::upper_bound(c.times.begin(), c.times.end(), t) - c.times.begin()) - 1;
    const double t0 = c.times[k], t1 = c.times[k + 1], d = t1 - t0;
    const double u = d > 0 ? (t - t0) / d : 0;
    if (c.how == interpolation::step || d <= 0) return c.value(k);
    if (c.how == interpolation::cubic) {
        const double u2 = u * u, u3 = u2 * u;
        const glm::dvec4 v =
            (2 * u3 - 3 * u2 + 1) * c.value(k) + (u3 - 2 * u2 + u) * d * c.value(k, 2) +
            (-2 * u3 + 3 * u2) * c.value(k + 1) + (u3 - u2) * d * c.value(k + 1, 0);
        return v;
    }
    if (c.what == path::rotation) {
        glm::dquat a = glm::normalize(quat(c.value(k))), b = glm::normalize(quat(c.value(k + 1)));
        if (glm::dot(a, b) < 0) b = -b;
        const glm::dquat q = glm::slerp(a, b, u);
        return glm::dvec4(q.x, q.y, q.z, q.w);
    }
    return glm::mix(c.value(k), c.value(k + 1), u);
}

std::string partof(const scenenodes& s, int node)
{
    const nlohmann::json& e = s.extras[std::size_t(node)];
    return e.is_object() && e.contains("part") && e["part"].is_string()
               ? e["part"].get<std::string>()
               : "";
}

core::result<std::vector<channel>> channelsof(const tinygltf::Model& g,
                                              const tinygltf::Animation& a, const scenenodes& s,
                                              const std::vector<bool>& inscene, bool& weights)
{
    std::vector<channel> out;
    const std::string name = "animation '" + a.name + "'";
    for (const tinygltf::AnimationChannel& ch : a.channels) {
        if (ch.target_node < 0 || std::size_t(ch.target_node) >= g.nodes.size() ||
            !inscene[std::size_t(ch.target_node)])
            continue;
        const std::string part = partof(s, ch.target_node);
        if (part == "visibility" || part == "copy") continue; // shows and hides, moves nothing
        channel c;
        c.node = ch.target_node;
        if (ch.target_path == "translation")
            c.what = path::translation;
        else if (ch.target_path == "rotation")
            c.what = path::rotation;
        else if (ch.target_path == "scale")
            c.what = path::scale;
        else {
            weights = weights || ch.target_path == "weights";
            continue;
        }
        c.components = c.what == path::rotation ? 4 : 3;
        if (ch.sampler < 0 || std::size_t(ch.sampler) >= a.samplers.size())
            return core::failure(name + ": a channel names no sampler");
        const tinygltf::AnimationSampler& sm = a.samplers[std::size_t(ch.sampler)];
        c.how = sm.interpolation == "STEP"          ? interpolation::step
                : sm.interpolation == "CUBICSPLINE" ? interpolation::cubic
                                                    : interpolation::linear;
        core::result<std::vector<float>> times = readfloats(g, sm.input, 1);
        if (!times) return core::failure(name + ": " + times.error().text);
        core::result<std::vector<float>> values = readfloats(g, sm.output, c.components);
        if (!values) return core::failure(name + ": " + values.error().text);
        c.times = std::move(*times);
        c.values = std::move(*values);
        const std::size_t per = c.how == interpolation::cubic ? 3 : 1;
        if (c.times.empty() || c.values.size() != per * c.times.size() * std::size_t(c.components))
            return core::failure(name + ": a channel has another number of values than keys");
        for (std::size_t k = 0; k < c.times.size(); ++k)
            if (!std::isfinite(c.times[k]) || (k && c.times[k] < c.times[k - 1]))
                return core::failure(name + ": its key times do not rise");
        if (!std::all_of(c.values.begin(), c.values.end(),
                         [](float v) { return std::isfinite(v); }))
            return core::failure(name + ": a key value is not finite");
        out.push_back(std::move(c));
    }
    return out;
}

// The glTF nodes whose transforms make DS node d's: its own and those between it and its DS
// parent's (or, for the root, the scene's top).
std::vector<int> chainof(const scenenodes& s, int d)
{
    std::vector<int> out;
    const int parent = s.nodes[std::size_t(d)].parent;
    const int stop = parent >= 0 ? s.gltfnode[std::size_t(parent)] : -1;
    for (int i = s.gltfnode[std::size_t(d)]; i >= 0 && i != stop; i = s.gparent[std::size_t(i)])
        out.push_back(i);
    return out;
}

// A translation or scale axis that stays within a step of its rest value over every frame is
// its rest value: the worlds the frames come from are rounded too.
void steady(jointrecord& j, const scenenodes& s)
{
    auto hold = [&](std::size_t n, auto member, std::size_t axis) {
        const std::int32_t rest = (s.nodes[n].*member)[axis];
        for (const jointframe& f : j.frames)
            if (std::abs((f.nodes[n].*member)[axis] - rest) > 1) return;
        for (jointframe& f : j.frames)
            (f.nodes[n].*member)[axis] = rest;
    };
    for (std::size_t n = 0; n < s.nodes.size(); ++n)
        for (std::size_t axis = 0; axis < 3; ++axis) {
            hold(n, &noderecord::translation, axis);
            hold(n, &noderecord::scale, axis);
        }
}

} // namespace

core::result<std::vector<jointrecord>> readanims(const tinygltf::Model& g, const scenenodes& s,
                                                 std::vector<core::diagnostic>& notes)
{
    std::vector<bool> inscene(g.nodes.size());
    for (int i : s.order)
        inscene[std::size_t(i)] = true;
    const gltfpose rest = restpose(g);
    std::vector<jointrecord> out;
    namer names{"animation", notes};
    bool weights = false;
    for (const tinygltf::Animation& a : g.animations) {
        core::result<std::vector<channel>> channels = channelsof(g, a, s, inscene, weights);
        if (!channels) return channels.error();
        if (channels->empty()) continue;
        std::vector<bool> moved(g.nodes.size());
        double last = 0;
        for (const channel& c : *channels) {
            moved[std::size_t(c.node)] = true;
            last = std::max(last, double(c.times.back()));
        }
        const double frames = std::round(last * fps) + 1;
        if (frames > 65535)
            return core::failure("animation '" + a.name + "' lasts " + std::to_string(last) +
                                 " seconds: a DS animation holds 65535 frames");
        jointrecord j;
        j.name = names(dsname(a.name.empty() ? s.name : a.name), out.size());
        j.animated.assign(s.nodes.size(), false);
        bool any = false;
        for (std::size_t d = 0; d < s.nodes.size(); ++d)
            for (int i : chainof(s, int(d)))
                if (moved[std::size_t(i)]) j.animated[d] = any = true;
        if (!any) continue;
        for (int f = 0; f < int(frames); ++f) {
            gltfpose pose = rest;
            for (const channel& c : *channels) {
                const glm::dvec4 v = sample(c, f / fps);
                trs& t = pose[std::size_t(c.node)];
                if (c.what == path::translation)
                    t.translation = glm::dvec3(v);
                else if (c.what == path::scale)
                    t.scale = glm::dvec3(v);
                else
                    t.rotation = glm::normalize(quat(v));
            }
            core::result<posed> p = posenodes(s, pose, nullptr, poseof::frame);
            if (!p)
                return core::failure("animation '" + a.name + "', frame " + std::to_string(f) +
                                     ": " + p.error().text);
            j.frames.push_back({std::move(p->nodes), std::move(p->basis)});
        }
        steady(j, s);
        out.push_back(std::move(j));
    }
    if (weights)
        notes.push_back(core::warning("morph target weights are left out of the animations: a "
                                      "DS model has no morph targets"));
    return out;
}

} // namespace tavrik::ds
