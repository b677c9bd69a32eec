// The material animations by name: every frame's materials and, where a colour changes the
// vertex colours, the stream run again; each patterned material's atlas over every state it
// shows; each channel's values at every frame, kept where they change.
#include "ds/export/materialanims.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <type_traits>

#include "ds/export/materials.h"
#include "ds/scene/stream.h"

namespace tavrik::ds
{

namespace
{

// The animations of `a` named `name`, with the images of its patterns.
modelanims named(const modelanims& a, const std::string& name)
{
    modelanims out;
    out.rest = a.rest;
    // Gone through by index, because patternimages[p] belongs to patterns[p] and the two must stay
    // in step.
    for (std::size_t p = 0; p < a.patterns.size(); ++p)
        if (a.patterns[p].anim->name == name) {
            out.patterns.push_back(a.patterns[p]);
            out.patternimages.push_back(a.patternimages[p]);
        }
    for (const boundanim<srtanim>& b : a.srts)
        if (b.anim->name == name) out.srts.push_back(b);
    for (const boundanim<materialanim>& b : a.colours)
        if (b.anim->name == name) out.colours.push_back(b);
    return out;
}

// The longest animation counts: 30 and 45 frames give 45. It is at least 1, so that play makes at
// least one frame.
int framesof(const modelanims& a)
{
    int frames = 1;
    eachmaterial(a, [&](const auto& list) {
        for (const auto& b : list)
            frames = std::max(frames, b.anim->framecount);
    });
    return frames;
}

// The materials that the bound entries of `list` drive (a pattern's with keys).
template <class A> void markdriven(std::vector<bool>& out, const std::vector<boundanim<A>>& list)
{
    for (const boundanim<A>& b : list)
        for (std::size_t k = 0; k < b.material.size(); ++k) {
            // Entry k of the animation drives material b.material[k] of the model; a negative
            // number means that the model has none for it.
            if (b.material[k] < 0) continue;
            // A pattern's entry without keys changes nothing and must not count as driven. The
            // test is compiled for patterns alone, as the other kinds need not have such keys.
            if constexpr (std::is_same_v<A, patternanim>)
                if (b.anim->materials[k].keys.empty()) continue;
            out[static_cast<std::size_t>(b.material[k])] = true;
        }
}

// Per material of the model: whether the animations of `a` drive it, per kind.
struct driven {
    std::vector<bool> pattern, srt, colour;
    driven(const modelanims& a, std::size_t materials)
        : pattern(materials), srt(materials), colour(materials)
    {
        markdriven(pattern, a.patterns);
        markdriven(srt, a.srts);
        markdriven(colour, a.colours);
    }
};

// What a material shows at one frame.
struct shown {
    texstate tex;
    scenematerial mat;   // its colours, alpha and lights; its names are not copied
    std::size_t run = 0; // the stream run whose vertex colours it has
};

// One run of the stream, with what it gives each material's polygons.
struct run {
    std::vector<colouring> colours; // per material
    std::vector<bool> recoloured;   // per material: some vertex colour differs from the rest's
};

// `rest` is the model as loaded and `m` the one whose stream has run. Given the same model twice,
// as for run 0, it marks nothing as recoloured.
run runof(const scenemodel& rest, const scenemodel& m, const std::vector<bool>& exported)
{
    run r;
    for (std::size_t k = 0; k < m.materials.size(); ++k) {
        r.colours.push_back(colouringof(m, static_cast<int>(k), exported));
        r.recoloured.push_back(false);
    }
    // Polygons and vertices are compared place by place, up to the shorter list. One changed
    // vertex marks the whole material; polygons without a material or not exported don't count.
    for (std::size_t i = 0; i < m.polygons.size() && i < rest.polygons.size(); ++i) {
        const scenepolygon& p = m.polygons[i];
        if (p.material < 0 || !exported[i]) continue;
        const std::vector<scenevertex>& was = rest.polygons[i].vertices;
        for (std::size_t v = 0; v < p.vertices.size() && v < was.size(); ++v)
            if (p.vertices[v].colour != was[v].colour)
                r.recoloured[static_cast<std::size_t>(p.material)] = true;
    }
    return r;
}

// One name's animations played: per frame, per material.
struct played {
    std::string name;
    modelanims anims;
    std::vector<std::vector<shown>> frames;
};

// Adds to `runs` what the frames need beyond run 0, which must be there already and stand for the
// rest colours. `runs` goes on from name to name, so the indices kept in the frames stay valid.
played play(const scene& s, const scenemodel& m, const modelanims& a, const std::string& name,
            const std::vector<bool>& exported, std::vector<run>& runs)
{
    played p{name, named(a, name), {}};
    std::optional<scenemodel> work; // the model whose stream runs with the frame's colours
    // the run of each set of diffuse colours, which may be the vertex colours: the stream gives
    // them again
    std::map<std::vector<std::array<float, 3>>, std::size_t> ran;
    const auto diffuseof = [](const std::vector<scenematerial>& mats) {
        std::vector<std::array<float, 3>> out;
        for (const scenematerial& mat : mats)
            out.push_back({mat.diffuse.r, mat.diffuse.g, mat.diffuse.b});
        return out;
    };
    // Frames with the rest's diffuse colours take run 0, so animations that leave these alone
    // never run the stream.
    ran.emplace(diffuseof(m.materials), 0);
    const int frames = framesof(p.anims);
    p.frames.reserve(static_cast<std::size_t>(frames));
    for (int f = 0; f < frames; ++f) {
        std::vector<scenematerial> mats = materialsat(p.anims, f);
        // runs.size() is the place that a new run is about to take. With run 0 alone, the first
        // new set of colours gets 1, and the push_back below fills runs[1]; a set seen before
        // keeps its old number.
        const auto [at, fresh] = ran.try_emplace(diffuseof(mats), runs.size());
        if (fresh) {
            // The model is copied once per name, when first needed; later runs replace its
            // materials and run over the same copy.
            if (!work) work = m;
            work->materials = mats;
            runstream(*work, restpose(*work), glm::mat4(1.0f), s.textures);
            runs.push_back(runof(m, *work, exported));
        }
        const std::size_t current = at->second;
        std::vector<shown> shows;
        shows.reserve(mats.size());
        for (scenematerial& mat : mats) {
            // The texture state is read while the material still has its names. They are then
            // cleared before the move, so that the frames don't hold three strings per material.
            shown sh{texstateof(mat), {}, current};
            mat.name.clear();
            mat.texname.clear();
            mat.palname.clear();
            sh.mat = std::move(mat);
            shows.push_back(std::move(sh));
        }
        p.frames.push_back(std::move(shows));
    }
    return p;
}

// The box of the texture coordinates of material k's exported polygons; the unit square when
// it draws none.
std::pair<glm::dvec2, glm::dvec2> uvbox(const scenemodel& m, int k,
                                        const std::vector<bool>& exported)
{
    // The infinities give way to the first vertex. If there is none, lo stays above hi, which the
    // test after the loop turns into the unit square.
    glm::dvec2 lo(INFINITY), hi(-INFINITY);
    for (std::size_t i = 0; i < m.polygons.size(); ++i) {
        if (m.polygons[i].material != k || !exported[i]) continue;
        for (const scenevertex& v : m.polygons[i].vertices) {
            lo = glm::min(lo, glm::dvec2(v.uv));
            hi = glm::max(hi, glm::dvec2(v.uv));
        }
    }
    if (lo.x > hi.x) return {glm::dvec2(0.0), glm::dvec2(1.0)};
    return {lo, hi};
}

// Keys at the first frame, at each frame whose value differs from the one before, and at the
// last; `values` holds `n` floats per frame.
materialchannel channelof(int material, materialpath path, const std::vector<float>& values,
                          std::size_t n)
{
    materialchannel c{material, path, {}, {}};
    const std::size_t frames = values.size() / n;
    for (std::size_t f = 0; f < frames; ++f) {
        const auto at = values.begin() + static_cast<std::ptrdiff_t>(f * n);
        // The values 1, 1, 2, 2 keep frames 0, 2 and 3: frame 1 repeats its neighbour, and frame 3
        // does too but is the last. Holding each key until the next gives back every frame, and
        // the last key keeps the full length.
        if (f > 0 && f + 1 < frames &&
            std::equal(at, at + static_cast<std::ptrdiff_t>(n),
                       at - static_cast<std::ptrdiff_t>(n)))
            continue;
        c.frames.push_back(static_cast<int>(f));
        c.values.insert(c.values.end(), at, at + static_cast<std::ptrdiff_t>(n));
    }
    return c;
}

// Callers note the same loss again at each frame or for each name, so a text already in the list
// is not added twice.
void note(std::vector<std::string>& leftout, const std::string& what)
{
    if (std::find(leftout.begin(), leftout.end(), what) == leftout.end()) leftout.push_back(what);
}

std::string quoted(const scenematerial& mat)
{
    return "'" + mat.name + "'";
}

// The channels of one name's animations.
materialgroup channelsof(const scenemodel& m, const materialplan& plan, const played& p,
                         const std::vector<run>& runs, std::vector<std::string>& leftout)
{
    // What this one name drives, while `plan` was made over all names: a material may have an
    // atlas for the patterns of another name, and then gets no texture channels here unless this
    // name drives its texture too.
    const driven d(p.anims, m.materials.size());
    materialgroup g{p.name, static_cast<int>(p.frames.size()), {}};
    for (std::size_t k = 0; k < m.materials.size(); ++k) {
        const int material = static_cast<int>(k);
        const scenematerial& rest = m.materials[k];
        const animatedmaterial& a = plan.of[k];
        const atlasplan* atlas =
            a.atlas >= 0 ? &plan.atlases[static_cast<std::size_t>(a.atlas)] : nullptr;
        if (d.srt[k] || (d.pattern[k] && atlas)) {
            std::vector<float> offset, rotation, scale;
            // A texture matrix animation always gets a rotation channel. A pattern gets one only
            // if some frame's rotation differs from the rest's, as moving between atlas cells may
            // need only offset and scale.
            bool sheared = false, turns = d.srt[k];
            bool shear = false;
            // The rest state goes through the same mapping as the frames, by atlas or without, so
            // that a difference in rotation comes from the animation alone.
            const uvtransform still = atlas ? celltransform(*atlas, texstateof(rest), shear)
                                            : transformof(texstateof(rest));
            for (const std::vector<shown>& frame : p.frames) {
                const texstate& t = frame[k].tex;
                const uvtransform u = atlas ? celltransform(*atlas, t, shear) : transformof(t);
                sheared = sheared || shear;
                turns = turns || u.rotation != still.rotation;
                offset.insert(offset.end(), {float(u.offset.x), float(u.offset.y)});
                rotation.push_back(float(u.rotation));
                scale.insert(scale.end(), {float(u.scale.x), float(u.scale.y)});
            }
            g.channels.push_back(channelof(material, materialpath::offset, offset, 2));
            if (turns)
                g.channels.push_back(channelof(material, materialpath::rotation, rotation, 1));
            g.channels.push_back(channelof(material, materialpath::scale, scale, 2));
            if (sheared)
                note(leftout, "the shear that the atlas of material " + quoted(rest) +
                                  " gives its texture transform");
        }
        // Run 0 has the rest's vertex colours. Rest and frames are looked at with the same
        // a.lines, so the comparisons below show only what the animation changes.
        const materiallook still = lookof(rest, runs[0].colours[k], a.lines);
        std::vector<float> base, emission;
        bool recolours = false, ambient = false, specular = false;
        for (const std::vector<shown>& frame : p.frames) {
            const shown& sh = frame[k];
            const run& r = runs[sh.run];
            const materiallook look = lookof(sh.mat, r.colours[k], a.lines);
            // Catches a look that changes although this name has no colour animation for the
            // material: a frame may use a stream run made for another material's diffuse colour.
            recolours = recolours || look.colour != still.colour || look.alpha != still.alpha;
            base.insert(base.end(),
                        {look.colour.r, look.colour.g, look.colour.b, float(look.alpha)});
            emission.insert(emission.end(), {look.emission.r, look.emission.g, look.emission.b});
            // A base colour is one value for the whole material, so a change in colours that
            // differ between its vertices can't be carried by the channels here.
            if (look.unlit && !r.colours[k].uniform && r.recoloured[k])
                note(leftout, "the vertex colours of material " + quoted(rest));
            // Ambient and specular changes are reported for lit looks only; on an unlit one
            // neither is noted.
            ambient = ambient || (!look.unlit && sh.mat.ambient != rest.ambient);
            specular = specular || (!look.unlit && sh.mat.specular != rest.specular);
        }
        if (d.colour[k] || recolours)
            g.channels.push_back(channelof(material, materialpath::basecolour, base, 4));
        // Whether there is emission was settled over all names, so a name whose own frames have
        // none still writes its zeros when it drives the colours.
        if (a.emission && d.colour[k])
            g.channels.push_back(channelof(material, materialpath::emission, emission, 3));
        if (ambient) note(leftout, "the ambient colour of material " + quoted(rest));
        if (specular) note(leftout, "the specular colour of material " + quoted(rest));
    }
    return g;
}

} // namespace

// Names come in the order first met and once each, even when animations of several kinds share
// one. This order becomes the order of the plan's groups.
std::vector<std::string> materialnames(const modelanims& a)
{
    std::vector<std::string> out;
    eachmaterial(a, [&](const auto& list) {
        for (const auto& b : list)
            if (std::find(out.begin(), out.end(), b.anim->name) == out.end())
                out.push_back(b.anim->name);
    });
    return out;
}

// Works in three passes: play every name, decide per material over all names together, then make
// the channels. The decisions must cover all names because the exported material is one and the
// same for each animation.
materialplan planmaterials(const scene& s, const scenemodel& m, const modelanims& a,
                           const std::vector<bool>& exported, alphazero alpha0)
{
    materialplan plan;
    plan.of.resize(m.materials.size());
    const bool wire = alpha0 == alphazero::wire;
    // Done before the early return, as a model without material animations needs its lines too.
    // The animations can take them back further down.
    for (std::size_t k = 0; k < m.materials.size(); ++k)
        plan.of[k].lines = wire && m.materials[k].alpha == 0;
    if (a.patterns.empty() && a.srts.empty() && a.colours.empty()) return plan;
    // Run 0 compares the model with itself. play and channelsof count on finding the rest's
    // colours at this index.
    std::vector<run> runs{runof(m, m, exported)};
    std::vector<played> names;
    for (const std::string& name : materialnames(a))
        names.push_back(play(s, m, a, name, exported, runs));

    const driven d(a, m.materials.size());
    for (std::size_t k = 0; k < m.materials.size(); ++k) {
        const scenematerial& rest = m.materials[k];
        animatedmaterial& out = plan.of[k];
        std::vector<texstate> states;
        bool blend = false, emission = rest.emission != glm::vec3(0.0f);
        bool zero = rest.alpha == 0, raised = false;
        for (const played& p : names)
            for (const std::vector<shown>& frame : p.frames) {
                // States of all names go into one list, so that a single atlas serves every
                // animation of the material.
                states.push_back(frame[k].tex);
                // 31 is taken as opaque: one frame at 30 is enough to ask for blending, and the
                // material then has it in all frames.
                blend = blend || frame[k].mat.alpha < 31;
                zero = zero || frame[k].mat.alpha == 0;
                raised = raised || frame[k].mat.alpha > 0;
                emission = emission || frame[k].mat.emission != glm::vec3(0.0f);
            }
        const bool lit = !lookof(rest, runs[0].colours[k], false).unlit;
        // Lines remain only if no frame rises above alpha 0. With rest 0 and driven frames 0 and
        // 16, `raised` makes the material filled, blend becomes true, and with `wire` the loss of
        // its edges at alpha 0 is noted. Blend and the note read this flag, so it is settled
        // first.
        out.lines = out.lines && !raised;
        out.blend = d.colour[k] && blend && !out.lines;
        if (wire && zero && !out.lines && d.colour[k])
            note(plan.leftout, "the edges of material " + quoted(rest) +
                                   " in its frames at alpha 0 (its polygons are filled for the "
                                   "others)");
        out.emission = d.colour[k] && lit && emission;
        out.transform = d.srt[k];
        if (!d.pattern[k]) continue;
        const auto [lo, hi] = uvbox(m, static_cast<int>(k), exported);
        atlasplan atlas = planatlas(s.textures, rest, states, lo, hi);
        // With fewer than two cells there is nothing to switch between, so the material gets no
        // atlas; a texture matrix animation still works, its flag being set above.
        if (atlas.cells.size() < 2) continue;
        if (toolarge(atlas)) {
            note(plan.leftout, "the texture patterns of material " + quoted(rest) +
                                   " (an atlas of " + std::to_string(atlas.size.x) + " x " +
                                   std::to_string(atlas.size.y) + " texels is too large)");
            continue;
        }
        // The atlas is still used when it is cut; only the loss of the repeat is reported.
        if (atlas.cut)
            note(plan.leftout,
                 "the repeat of patterned material " + quoted(rest) + " past its atlas cells");
        out.atlas = static_cast<int>(plan.atlases.size());
        // Cells are shown by moving the texture transform, so a patterned material needs one even
        // without a texture matrix animation.
        out.transform = true;
        plan.atlases.push_back(std::move(atlas));
    }
    // Last, since the channels read each material's final lines, emission and atlas from the plan.
    // Losses found here are added after those noted above.
    for (const played& p : names)
        plan.groups.push_back(channelsof(m, plan, p, runs, plan.leftout));
    return plan;
}

} // namespace tavrik::ds
