// writemdl0: each model's header, node dictionary and records, command stream, material
// section, polygon section with the display lists and envelopes; then the statistics and box of
// the block's own scene written into each header.
#include "ds/import/writemdl0.h"

#include <algorithm>
#include <cmath>

#include "core/numbers.h"
#include "ds/import/commandstream.h"
#include "ds/import/dictionary.h"
#include "ds/import/encodelist.h"
#include "ds/import/materialsection.h"
#include "ds/import/noderecord.h"
#include "ds/scene/build.h"

namespace tavrik::ds
{

namespace
{

// Builds a model block: modelbytes makes each model on its own, writemdl0 sets them behind a
// dictionary of their offsets, and finishheaders completes their headers. For one model, check
// must pass before anything else, since the later steps index by its fields without testing them.
// planstream then chooses the matrix slots that listsof needs for the display lists. The counts
// and box come last because they are taken from the assembled block, read back through buildscene.
constexpr std::size_t headersize = 0x40;
constexpr std::size_t most = 255; // nodes, materials, polygons: their counts and indices are bytes

// The node's record: flags, m00, then the translation, rotation and scale it needs.
bytes noderecordbytes(const noderecord& n)
{
    const bool translation = n.translation != std::array<std::int32_t, 3>{};
    const bool scale = n.scale != std::array<std::int32_t, 3>{fxone, fxone, fxone};
    const bool rotation = !identityrotation(n);
    const std::optional<pivotform> pivot = rotation ? compressed(n) : std::nullopt;
    // Bits 0 to 2 are set for a part that is left out. A node with only a translation gets 0xF806,
    // then m00 and three words, 16 bytes in all.
    std::uint32_t flags = 0xF800 | (translation ? 0 : 1) | (rotation ? 0 : 2) | (scale ? 0 : 4);
    if (pivot)
        flags |= 8 | pivot->pivot << 4 | (pivot->negpivot ? 0x100 : 0) | (pivot->negc ? 0x200 : 0) |
                 (pivot->negd ? 0x400 : 0);
    bytes out;
    put16(out, flags);
    // The first rotation value is written even when the rotation is left out. With the flags it
    // fills one word, so the record stays a multiple of 4 bytes long in every form.
    put16(out, std::uint16_t(n.rotation[0]));
    if (translation)
        for (std::int32_t v : n.translation)
            put32(out, std::uint32_t(v));
    if (pivot) {
        put16(out, std::uint16_t(pivot->a));
        put16(out, std::uint16_t(pivot->b));
    } else if (rotation) {
        // Starts at 1 because value 0 already stands beside the flags.
        for (std::size_t i = 1; i < 9; ++i)
            put16(out, std::uint16_t(n.rotation[i]));
    }
    if (scale) {
        for (std::int32_t v : n.scale)
            put32(out, std::uint32_t(v));
        // The three reciprocals follow the three scales as a group, unlike the joint samples,
        // which alternate them. A scale of 0 is stored with a reciprocal of 0.
        for (std::int32_t v : n.scale)
            put32(out, v ? std::uint32_t(std::lround(double(fxone) * fxone / v)) : 0);
    }
    return out;
}

// A matrix as the envelope holds it: a 3 x 3 laid out for row vectors (each stored row a column
// of the column-vector form), fx32.
void putrows(bytes& out, const glm::dmat3& m)
{
    // glm's first index is the column, so walking columns on the outside writes each column as a
    // stored row.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            put32(out, std::uint32_t(std::int32_t(std::lround(m[c][r] * fxone))));
}

bool fitsfx32(const glm::dmat4& m)
{
    // Only the three rows that are written get tested. The comparison is negated so that a NaN,
    // which compares false, fails too and does not reach lround.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            if (!(std::abs(m[c][r] * fxone) < 2147483647.0)) return false;
    return true;
}

std::string named(const char* what, const std::string& name)
{
    return std::string(what) + " '" + name + "'";
}

bool inrange(std::int32_t v, std::int32_t low, std::int32_t high)
{
    return v >= low && v <= high;
}

// The first thing in the model that its block cannot hold, or "".
std::string check(const modelrecord& m)
{
    // Gives an empty string when the count is within the limit, which the loop below takes as
    // nothing to report.
    auto count = [](std::size_t n, const char* what) {
        return n > most ? std::to_string(n) + " " + what + ": a model holds " + std::to_string(most)
                        : std::string();
    };
    for (std::string why : {count(m.nodes.size(), "nodes"), count(m.materials.size(), "materials"),
                            count(m.polygons.size(), "polygons")})
        if (!why.empty()) return why;
    std::vector<std::string> names;
    for (const noderecord& n : m.nodes)
        names.push_back(n.name);
    if (auto why = badname(names)) return "node names: " + *why;
    names.clear();
    for (const scenematerial& mat : m.materials)
        names.push_back(mat.name);
    if (auto why = badname(names)) return "material names: " + *why;
    names.clear();
    for (const polygonrecord& p : m.polygons)
        names.push_back(p.name);
    if (auto why = badname(names)) return "polygon names: " + *why;
    // Only the upper end is tested, so a negative parent passes.
    for (const noderecord& n : m.nodes)
        if (n.parent >= int(m.nodes.size())) return named("node", n.name) + ": no parent it has";
    // A draw's node and visnode may be negative, but its polygon and material may not: listsof
    // uses the polygon number directly as an index.
    for (const drawrecord& d : m.draws)
        if (d.polygon < 0 || d.polygon >= int(m.polygons.size()) || d.material < 0 ||
            d.material >= int(m.materials.size()) || d.node >= int(m.nodes.size()) ||
            d.visnode >= int(m.nodes.size()))
            return "a draw names a polygon, material or node the model lacks";
    for (const skinmatrix& k : m.matrices) {
        int total = 0;
        for (const auto& [node, weight] : k.terms) {
            if (node < 0 || node >= int(m.nodes.size())) return "a skin matrix names no node";
            // A matrix with one term must carry the whole 256, which is past 255, so the range
            // holds for blends only. Two terms of 128 pass, and so do 85, 85 and 86.
            if (k.terms.size() > 1 && !inrange(weight, 1, 255))
                return "a blend weight is not 1 to 255";
            total += weight;
        }
        if (k.terms.empty() || k.terms.size() > 255 || total != 256)
            return "a skin matrix's weights do not add up to 256";
    }
    // Envelopes are written in node order with nothing to say whose they are, so a skinned model
    // needs exactly one for each node.
    if (!m.matrices.empty() && m.envelopes.size() != m.nodes.size())
        return "a skinned model needs an envelope for every node";
    // Passing this test keeps the later conversions to 32 bits in range. The normal matrix is
    // widened only to use the same test; the column this adds is zeros and a one.
    for (const enveloperecord& e : m.envelopes)
        if (!fitsfx32(e.matrix) || !fitsfx32(glm::dmat4(e.normal)))
            return "an envelope passes what its fixed point holds";
    for (const polygonrecord& p : m.polygons)
        for (const listgroup& g : p.groups) {
            if (g.primitive < 0 || g.primitive > 3)
                return named("polygon", p.name) + ": no primitive";
            for (const listvertex& v : g.vertices) {
                // A negative matrix number passes, as it marks a vertex without one;
                // polygonsection counts a polygon as skinned once a vertex has 0 or more.
                bool ok = v.matrix < int(m.matrices.size());
                for (std::int32_t c : v.position)
                    ok = ok && inrange(c, -32768, 32767);
                // Ten signed bits a component, where positions and texture coordinates have
                // sixteen.
                for (std::int32_t c : v.normal)
                    ok = ok && inrange(c, -512, 511);
                for (std::int32_t c : v.texcoord)
                    ok = ok && inrange(c, -32768, 32767);
                if (!ok) return named("polygon", p.name) + ": a vertex passes its fields";
            }
        }
    return "";
}

bytes dictionaryof(const std::vector<std::string>& names, const std::vector<std::size_t>& offsets)
{
    // Entries are one 32-bit offset each, in the order of the names. The callers run this twice:
    // once with zeros to learn the size, then with the offsets that depend on it.
    bytes entries;
    for (std::size_t v : offsets)
        put32(entries, v);
    return writedictionary(names, 4, entries);
}

// The polygon section: dictionary, the 16-byte records, then the lists, each on 4 bytes.
bytes polygonsection(const modelrecord& m, const std::vector<bytes>& lists)
{
    std::vector<std::string> names;
    for (const polygonrecord& p : m.polygons)
        names.push_back(p.name);
    const std::size_t dict = dictionaryof(names, std::vector<std::size_t>(names.size())).size();
    std::vector<std::size_t> at;
    bytes records, data;
    for (std::size_t i = 0; i < m.polygons.size(); ++i) {
        const polygonrecord& p = m.polygons[i];
        bool skinned = false;
        for (const listgroup& g : p.groups)
            for (const listvertex& v : g.vertices)
                skinned = skinned || v.matrix >= 0;
        // The dictionary's offsets count from the section's start, but a list's offset counts from
        // its own record. With two polygons and a first list of 20 bytes, record 0 stores 32 and
        // record 1 stores 16 + 20 = 36.
        const std::size_t record = dict + 16 * i;
        at.push_back(record);
        put16(records, 0);
        put16(records, 16);
        put32(records, (p.normals ? 1 : 0) | (p.colours ? 2 : 0) | (p.texcoords ? 4 : 0) |
                           (skinned ? 8 : 0));
        put32(records, dict + 16 * m.polygons.size() + data.size() - record);
        // The size stored is the list's own, without the padding added after it.
        put32(records, lists[i].size());
        data.insert(data.end(), lists[i].begin(), lists[i].end());
        padto(data, 4);
    }
    bytes out = dictionaryof(names, at);
    out.insert(out.end(), records.begin(), records.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The display lists, a skinned polygon's with the slots of its draw.
core::result<std::vector<bytes>> listsof(const modelrecord& m, const streamplan& plan)
{
    std::vector<bytes> lists(m.polygons.size());
    // Tells a polygon already given a list from one not yet met, which an empty list alone could
    // not do.
    std::vector<bool> done(m.polygons.size());
    for (std::size_t d = 0; d < m.draws.size(); ++d) {
        const std::size_t p = std::size_t(m.draws[d].polygon);
        const bytes list = packcommands(listcommands(m.polygons[p], plan.slots[d], m.posscale));
        // The section keeps one list for a polygon however often it is drawn. A second draw is
        // therefore accepted only if its slots lead to the very same bytes.
        if (done[p] && list != lists[p])
            return core::failure(named("polygon", m.polygons[p].name) +
                                 ": drawn twice with its matrices in other slots");
        lists[p] = list;
        done[p] = true;
    }
    // Polygons that no draw names still have a record in the section, so they get a list too, made
    // without slots.
    for (std::size_t p = 0; p < lists.size(); ++p)
        if (!done[p]) lists[p] = packcommands(listcommands(m.polygons[p], {}, m.posscale));
    return lists;
}

core::result<bytes> modelbytes(const modelrecord& m)
{
    // An empty answer means the model fits; otherwise the text goes up and writemdl0 puts the
    // model's name in front.
    if (std::string why = check(m); !why.empty()) return core::failure(why);
    core::result<streamplan> plan = planstream(m);
    if (!plan) return plan.error();
    core::result<std::vector<bytes>> lists = listsof(m, *plan);
    if (!lists) return lists.error();

    bytes out(headersize, 0);
    std::vector<std::string> names;
    std::vector<bytes> records;
    std::size_t size = 0;
    for (const noderecord& n : m.nodes) {
        names.push_back(n.name);
        records.push_back(noderecordbytes(n));
    }
    std::vector<std::size_t> offsets;
    const std::size_t dict = dictionaryof(names, std::vector<std::size_t>(names.size())).size();
    // Node offsets count from the start of the node dictionary, not of the model. With records of
    // 16 and 4 bytes the second lies at dict + 16.
    for (const bytes& r : records) {
        offsets.push_back(dict + size);
        size += r.size();
    }
    const bytes nodedict = dictionaryof(names, offsets);
    out.insert(out.end(), nodedict.begin(), nodedict.end());
    for (const bytes& r : records)
        out.insert(out.end(), r.begin(), r.end());
    padto(out, 4);
    // The place of each section is noted just before its bytes are added, as the header is filled
    // in only at the end.
    const std::size_t streamat = out.size();
    out.insert(out.end(), plan->stream.begin(), plan->stream.end());
    const std::size_t materialsat = out.size();
    const bytes mats = materialsection(m.materials);
    out.insert(out.end(), mats.begin(), mats.end());
    padto(out, 4);
    const std::size_t polygonsat = out.size();
    const bytes polys = polygonsection(m, *lists);
    out.insert(out.end(), polys.begin(), polys.end());
    const std::size_t envelopesat = out.size();
    // An envelope is 21 words: nine of the matrix, three of its translation, nine of the normal
    // matrix. That makes 84 bytes, so node n's lies at envelopesat + 84 * n.
    for (const enveloperecord& e : m.envelopes) {
        putrows(out, glm::dmat3(e.matrix));
        for (int r = 0; r < 3; ++r)
            put32(out, std::uint32_t(std::int32_t(std::lround(e.matrix[3][r] * fxone))));
        putrows(out, e.normal);
    }

    // These offsets count from the model's own start, so the finished bytes can be placed anywhere
    // in the block.
    set32(out, 0x00, out.size());
    set32(out, 0x04, streamat);
    set32(out, 0x08, materialsat);
    set32(out, 0x0C, polygonsat);
    set32(out, 0x10, envelopesat);
    out[0x15] = std::uint8_t(m.scalingrule);
    // One byte a count, which holds because check has refused more than 255 of any of the three.
    out[0x17] = std::uint8_t(m.nodes.size());
    out[0x18] = std::uint8_t(m.materials.size());
    out[0x19] = std::uint8_t(m.polygons.size());
    out[0x1A] = std::uint8_t(plan->unused);
    set32(out, 0x1C, std::uint32_t(m.posscale));
    // The reciprocal in the same fixed point: a posscale of 8, stored as 32768, gives 512, which
    // is 1/8.
    set32(out, 0x20, std::uint32_t(std::lround(double(fxone) * fxone / m.posscale)));
    return out;
}

// The counts and the box of each model as its scene draws it, into its header.
core::result<void> finishheaders(bytes& block, std::span<const std::size_t> at,
                                 std::vector<counts>* drawn)
{
    // The count and box fields of the headers are still zero at this point; they are set from the
    // scene that the block's own bytes produce.
    core::result<scene> s = buildscene(block, 0, std::nullopt);
    if (!s) return core::failure("the block written does not read back: " + s.error().text);
    // The loop pairs scene model i with header offset i, so the two must agree in number before
    // any header is touched.
    if (s->models.size() != at.size())
        return core::failure("the block written does not read back: it has " +
                             std::to_string(s->models.size()) + " models");
    for (std::size_t i = 0; i < at.size(); ++i) {
        const scenemodel& m = s->models[i];
        if (m.damaged)
            return core::failure("model '" + m.name + "' does not read back: " + m.damaged->what);
        // What the scene hides is counted along with what it shows, so the header covers both.
        const counts c{m.counted.vertices + m.hidden.vertices,
                       m.counted.polygons + m.hidden.polygons,
                       m.counted.triangles + m.hidden.triangles, m.counted.quads + m.hidden.quads};
        for (int v : {c.vertices, c.polygons, c.triangles, c.quads})
            if (v > 0xFFFF)
                return core::failure("model '" + m.name + "' draws " + std::to_string(c.vertices) +
                                     " vertices and " + std::to_string(c.polygons) +
                                     " polygons: its header counts 65535 of each at most");
        // Appends without clearing, so the caller's vector keeps what it held before, and if a
        // later model fails it also keeps the counts of the earlier ones.
        if (drawn) drawn->push_back(c);
        const std::size_t h = at[i];
        set16(block, h + 0x24, std::size_t(c.vertices));
        set16(block, h + 0x26, std::size_t(c.polygons));
        set16(block, h + 0x28, std::size_t(c.triangles));
        set16(block, h + 0x2A, std::size_t(c.quads));
        // Six 16-bit values, the low corner and then the size, followed by their scale and its
        // reciprocal.
        const headerbox b = boxof(m.box);
        for (std::size_t k = 0; k < 6; ++k)
            set16(block, h + 0x2C + 2 * k, std::uint16_t(b.values[k]));
        set32(block, h + 0x38, std::uint32_t(b.scale));
        set32(block, h + 0x3C, std::uint32_t(std::lround(double(fxone) * fxone / b.scale)));
    }
    return {};
}

} // namespace

headerbox boxof(const std::optional<extents>& box)
{
    headerbox out;
    // Without a box the result is a default headerbox, the same as when no scale in the loop fits.
    if (!box) return out;
    const glm::dvec3 low(box->min), high(box->max);
    // from 1/4096 up, the first scale whose steps hold the corner and the size in 16 bits
    for (int e = -12; e <= 18; ++e) {
        // A stored step is 1/4096 of the scale. For a box from 0 to 10, scale 1 would need 40960
        // steps, too many for 16 bits; scale 2 needs 20480 and is taken. The last scale, 2 to the
        // 18th, is 2 to the 30th in fixed point and still fits 32 bits.
        const double scale = std::ldexp(1.0, e), step = scale / fxone;
        bool fits = true;
        std::array<std::int64_t, 6> v;
        for (int c = 0; c < 3; ++c) {
            // The corner is rounded down and the size, measured from that rounded corner, is
            // rounded up, so the stored box does not cut into the real one. Measuring from the
            // unrounded corner could leave the far side short.
            v[std::size_t(c)] = std::int64_t(std::floor(low[c] / step));
            v[std::size_t(c) + 3] =
                std::int64_t(std::ceil((high[c] - double(v[std::size_t(c)]) * step) / step));
        }
        // The values are kept in 64 bits until this test, since the finest scales turn even modest
        // coordinates into numbers far past 16 bits.
        for (std::int64_t x : v)
            fits = fits && x >= -32768 && x <= 32767;
        if (!fits) continue;
        for (std::size_t k = 0; k < 6; ++k)
            out.values[k] = std::int16_t(v[k]);
        out.scale = std::int32_t(std::lround(scale * fxone));
        return out;
    }
    return out;
}

core::result<bytes> writemdl0(std::span<const modelrecord> models, std::vector<counts>* drawn)
{
    if (models.empty() || models.size() > most)
        return core::failure(std::to_string(models.size()) +
                             " models: a model block holds 1 to 255");
    std::vector<std::string> names;
    for (const modelrecord& m : models)
        names.push_back(m.name);
    if (auto why = badname(names)) return core::failure("model names: " + *why);
    std::vector<bytes> parts;
    for (const modelrecord& m : models) {
        core::result<bytes> b = modelbytes(m);
        if (!b) return core::failure("model '" + m.name + "': " + b.error().text);
        parts.push_back(std::move(*b));
    }
    const std::size_t dict = dictionaryof(names, std::vector<std::size_t>(names.size())).size();
    std::vector<std::size_t> at;
    // Model offsets count from the block's start, after the 8 bytes of magic and size and the
    // dictionary.
    std::size_t size = 8 + dict;
    for (const bytes& p : parts) {
        at.push_back(size);
        size += p.size();
    }
    bytes out{'M', 'D', 'L', '0'};
    put32(out, size);
    const bytes modeldict = dictionaryof(names, at);
    out.insert(out.end(), modeldict.begin(), modeldict.end());
    for (const bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    // This needs the whole block in place and writes into it, so it must follow the last
    // insertion. If it fails, the error is returned and the block is dropped.
    if (core::result<void> done = finishheaders(out, at, drawn); !done) return done.error();
    return out;
}

} // namespace tavrik::ds
