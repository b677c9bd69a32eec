// Joint animations: each frame's worlds from the stream, the glTF nodes' transforms at each
// frame, and a channel for each node and path that the animation moves, with its held stretches
// cut down to their ends; visibility animations: a STEP channel on the scale of each group's
// nodes; material animations: a STEP channel on each material property they drive. Each name's
// kinds play in one animation.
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

// The frames whose keys a STEP sampler needs: the first, every one that differs from the one
// before, and the last, which gives the animation its length.
std::vector<int> stepframes(const std::vector<bool>& shown)
{
    std::vector<int> keys;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (i == 0 || i + 1 == shown.size() || shown[i] != shown[i - 1])
            keys.push_back(static_cast<int>(i));
    return keys;
}

// The JSON pointers of what channel `c` drives of its glTF material: a texture transform's part
// on each texture that has it, or a factor.
std::vector<std::string> pointersof(const materialchannel& c, const materialuse& use)
{
    const std::string material = "/materials/" + std::to_string(use.index);
    const char* part = c.path == materialpath::offset     ? "offset"
                       : c.path == materialpath::rotation ? "rotation"
                                                          : "scale";
    std::vector<std::string> out;
    switch (c.path) {
    case materialpath::basecolour:
        out.push_back(material + "/pbrMetallicRoughness/baseColorFactor");
        break;
    case materialpath::emission:
        out.push_back(material + "/emissiveFactor");
        break;
    default:
        if (use.textured)
            out.push_back(material +
                          "/pbrMetallicRoughness/baseColorTexture/extensions/"
                          "KHR_texture_transform/" +
                          part);
        if (use.emissive)
            out.push_back(material + "/emissiveTexture/extensions/KHR_texture_transform/" + part);
    }
    return out;
}

struct animbuild {
    gltfbuild& b;
    const std::multimap<int, int>& copies; // a node and each copy that moves with it
    json samplers = json::array(), channels = json::array();
    std::map<std::vector<int>, int> inputs{}; // the time accessor of each set of key frames

    int times(const std::vector<int>& keys)
    {
        auto [at, fresh] = inputs.try_emplace(keys, -1);
        if (fresh) {
            std::vector<float> t;
            for (int f : keys)
                t.push_back(static_cast<float>(f / framerate));
            at->second = addkeys(b, t, 1, true);
        }
        return at->second;
    }
    // A channel on `node` and on each of its copies, each with a sampler of its own over the
    // same keys.
    void channel(int node, const char* path, int input, int output, const char* interpolation)
    {
        auto one = [&](int target) {
            json sampler;
            sampler["input"] = input;
            sampler["output"] = output;
            sampler["interpolation"] = interpolation;
            json c;
            c["sampler"] = samplers.size();
            c["target"] = {{"node", target}, {"path", path}};
            samplers.push_back(std::move(sampler));
            channels.push_back(std::move(c));
        };
        one(node);
        for (auto [at, end] = copies.equal_range(node); at != end; ++at)
            one(at->second);
    }
    void add(int node, trspath p, const std::vector<float>& values)
    {
        const std::size_t components = p == trspath::rotation ? 4 : 3;
        const std::vector<int> keys = keyframes(values, components);
        std::vector<float> kept;
        for (int f : keys)
            for (std::size_t c = 0; c < components; ++c)
                kept.push_back(values[static_cast<std::size_t>(f) * components + c]);
        const int input = times(keys);
        channel(node, pathname(p), input, addkeys(b, kept, static_cast<int>(components), false),
                "LINEAR");
    }
    // The scale of each of a group's nodes: 1 at the frames it is shown, 0 at the others.
    void add(const std::vector<int>& nodes, const std::vector<bool>& shown)
    {
        const std::vector<int> keys = stepframes(shown);
        std::vector<float> scales;
        for (int f : keys)
            scales.insert(scales.end(), 3, shown[static_cast<std::size_t>(f)] ? 1.0f : 0.0f);
        const int input = times(keys), output = addkeys(b, scales, 3, false);
        for (int node : nodes)
            channel(node, "scale", input, output, "STEP");
    }
    // The channels of the groups that `v` shows or hides otherwise than at rest.
    void add(const playedvis& v, const visplan& plan, const hidenodes& h)
    {
        for (std::size_t g = 0; g < plan.groups.size(); ++g) {
            const std::vector<bool>& shown = v.shown[g];
            if (std::any_of(shown.begin(), shown.end(),
                            [&](bool on) { return on != plan.groups[g].rest; }))
                add(h.nodes[g], shown);
        }
    }
    // A STEP channel through KHR_animation_pointer for each of `pointers`, over one sampler's
    // keys each.
    void pointer(const std::vector<std::string>& pointers, int input, int output)
    {
        for (const std::string& p : pointers) {
            json sampler;
            sampler["input"] = input;
            sampler["output"] = output;
            sampler["interpolation"] = "STEP";
            json c;
            c["sampler"] = samplers.size();
            c["target"]["path"] = "pointer";
            c["target"]["extensions"]["KHR_animation_pointer"]["pointer"] = p;
            samplers.push_back(std::move(sampler));
            channels.push_back(std::move(c));
        }
        if (!pointers.empty()) b.extensions.insert("KHR_animation_pointer");
    }
    // The channels of a name's material animations, on the glTF materials of `mats`.
    void add(const materialgroup& g, const materialset& mats)
    {
        for (const materialchannel& c : g.channels) {
            const std::vector<std::string> pointers = pointersof(c, mats.use(c.material));
            if (pointers.empty()) continue;
            const int n = c.path == materialpath::rotation     ? 1
                          : c.path == materialpath::basecolour ? 4
                          : c.path == materialpath::emission   ? 3
                                                               : 2;
            pointer(pointers, times(c.frames), addkeys(b, c.values, n, false));
        }
    }
    // An animation that moves nothing holds the model's own node still, keeping its frames.
    void holdstill(int root, std::size_t frames)
    {
        if (channels.empty()) add(root, trspath::translation, std::vector<float>(3 * frames, 0.0f));
    }
    void write(const std::string& name)
    {
        json anim;
        anim["name"] = utf8name(name);
        anim["samplers"] = std::move(samplers);
        anim["channels"] = std::move(channels);
        b.animations.push_back(std::move(anim));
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
                  const std::vector<playedanim>& played, const visplan& vis, const hidenodes& h,
                  const materialplan& plan, const materialset& mats)
{
    const std::multimap<int, int> copies(h.copies.begin(), h.copies.end());
    std::vector<bool> merged(vis.played.size()), mergedgroups(plan.groups.size());
    // the visibility and material animations of the name of `out`, not yet played, play in it
    auto join = [&](animbuild& out, const std::string& name) {
        for (std::size_t v = 0; v < vis.played.size(); ++v)
            if (!merged[v] && vis.played[v].name == name) {
                out.add(vis.played[v], vis, h);
                merged[v] = true;
            }
        for (std::size_t g = 0; g < plan.groups.size(); ++g)
            if (!mergedgroups[g] && plan.groups[g].name == name) {
                out.add(plan.groups[g], mats);
                mergedgroups[g] = true;
            }
    };
    int count = 0;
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
        animbuild out{b, copies};
        for (const target& t : targets) {
            const trs& rest = b.nodes[static_cast<std::size_t>(t.node)].transform;
            for (trspath p : {trspath::translation, trspath::rotation, trspath::scale})
                if (std::any_of(t.at.begin(), t.at.end(),
                                [&](const trs& v) { return departs(rest, v, p); }))
                    out.add(t.node, p, channelvalues(t, a, p, rest, b.scale));
        }
        join(out, a.anim->name);
        out.holdstill(map.root, a.frame.size());
        out.write(a.anim->name);
        ++count;
    }
    for (std::size_t v = 0; v < vis.played.size(); ++v) {
        if (merged[v]) continue;
        animbuild out{b, copies};
        join(out, vis.played[v].name);
        out.holdstill(map.root, static_cast<std::size_t>(vis.played[v].frames));
        out.write(vis.played[v].name);
        ++count;
    }
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        if (mergedgroups[g]) continue;
        animbuild out{b, copies};
        join(out, plan.groups[g].name);
        out.holdstill(map.root, static_cast<std::size_t>(plan.groups[g].frames));
        out.write(plan.groups[g].name);
        ++count;
    }
    return count;
}

} // namespace tavrik::ds
