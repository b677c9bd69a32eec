// The model header, the node records, the material records with their texture and palette
// names, and the polygons' display lists, every offset checked against the file.
#include "ds/scene/readmodel.h"

#include "core/dictionary.h"
#include "core/numbers.h"
#include "core/rotation.h"

namespace tavrik::ds
{

using core::bytestream;
using core::colour15;
using core::dictentry;
using core::failure;
using core::fits;
using core::fx16;
using core::fx32;
using core::hex;
using core::pivotrotation;
using core::read16;
using core::read32;
using core::readdictionary;
using core::rowrotation;
using core::seekto;

namespace
{

// Also the distance from the model's start to its node dictionary, which follows the header
// directly.
constexpr std::size_t headersize = 0x40;
constexpr std::size_t materialsize = 0x2C; // up to the optional texture matrix

// Only the first damage is kept and later calls change nothing, so the order of the reads decides
// which one is reported.
void note(scenemodel& m, std::size_t offset, const std::string& what)
{
    if (!m.damaged) m.damaged = damage{offset, what};
}

// A node record: u16 flags, fx16 m00, then the translation, rotation and scale that the flags
// do not rule out.
bool readnode(bytestream& s, scenenode& n)
{
    const std::uint32_t flags = read16(s);
    // Stored ahead of the translation, so it is read even when the flags rule the rotation out.
    const float m00 = fx16(read16(s));
    // A set flag means that the part is absent: its bytes are not in the record and the default
    // stays. Each part begins where the one before ended, so the order of these tests is the order
    // in the file.
    if (!(flags & 1))
        for (int i = 0; i < 3; ++i)
            n.rest.translation[i] = fx32(read32(s));
    if (!(flags & 2)) {
        // The short form has two values and takes the rest from the flags. For 0x148, bit 3
        // selects it, bits 4 to 7 give 4, and of the three switches only 0x100 is set.
        if (flags & 8) {
            const float a = fx16(read16(s));
            const float b = fx16(read16(s));
            n.rest.rotation =
                pivotrotation((flags >> 4) & 15, flags & 0x100, flags & 0x200, flags & 0x400, a, b);
            n.form = rotationform::pivot;
        } else {
            // The full form stores eight values here; the first of the nine is m00, read above.
            std::array<float, 9> stored{m00};
            for (int i = 1; i < 9; ++i)
                stored[i] = fx16(read16(s));
            n.rest.rotation = rowrotation(stored);
            n.form = rotationform::full;
        }
    }
    if (!(flags & 4)) {
        for (int i = 0; i < 3; ++i)
            n.rest.scale[i] = fx32(read32(s));
        skip(s, 12); // the inverses
    }
    return !s.overrun;
}

// A dictionary that cannot be read fails the model, while a single bad node is noted and the
// others are still read.
core::result<void> readnodes(std::span<const std::uint8_t> file, std::size_t start, scenemodel& m)
{
    const std::size_t dict = start + headersize;
    std::optional<std::vector<dictentry>> entries = readdictionary(file, dict, 4);
    if (!entries)
        return failure("its node dictionary at " + hex(dict) + " runs past the end of the file",
                       dict);
    bytestream s{file};
    // One node for each entry, bad ones included, so that a node's index is its place in the
    // dictionary.
    m.nodes.resize(entries->size());
    for (std::size_t i = 0; i < entries->size(); ++i) {
        scenenode& n = m.nodes[i];
        n.name = (*entries)[i].name;
        seekto(s, (*entries)[i].data);
        // Node offsets count from the dictionary, unlike the header's, which count from the
        // model's start.
        const std::size_t at = dict + read32(s);
        seekto(s, at);
        // Cleared so that the result of readnode speaks for this record alone.
        s.overrun = false;
        if (!readnode(s, n)) {
            // Values from a record cut short are dropped; the node falls back to its defaults and
            // keeps its name.
            n = scenenode{};
            n.name = (*entries)[i].name;
            note(m, at, "node '" + n.name + "' runs past the end of the file");
        }
    }
    return {};
}

// Reads the record front to back from where the caller has placed the stream, so fields that are
// not kept must still be skipped.
void readmaterial(bytestream& s, scenematerial& m)
{
    // Two 15-bit colours share a word, one in each half, and bit 15 is a flag of its own. The next
    // word is laid out alike.
    const std::uint32_t colours = read32(s);
    m.diffuse = colour15(colours);
    m.vertexdiffuse = colours & 0x8000;
    m.ambient = colour15(colours >> 16);
    const std::uint32_t shine = read32(s);
    m.specular = colour15(shine);
    m.shininess = shine & 0x8000;
    m.emission = colour15(shine >> 16);
    // For 0x001F00C1, lights is 1, mode 0, back and front are both set, and alpha is 31.
    const std::uint32_t attrs = read32(s);
    m.lights = attrs & 15;
    m.mode = (attrs >> 4) & 3;
    m.back = attrs & 0x40;
    m.front = attrs & 0x80;
    m.fog = attrs & 0x8000;
    m.alpha = static_cast<int>((attrs >> 16) & 31);
    m.polygonid = static_cast<int>((attrs >> 24) & 63);
    skip(s, 4);
    // Only the wrap flags in bits 16 to 19 and the two top bits are taken.
    const std::uint32_t teximage = read32(s);
    m.repeats = teximage & (1u << 16);
    m.repeatt = teximage & (1u << 17);
    m.flips = teximage & (1u << 18);
    m.flipt = teximage & (1u << 19);
    m.texgen = static_cast<int>(teximage >> 30);
    skip(s, 4);
    read16(s); // palette base
    const std::uint32_t flags = read16(s);
    m.texwidth = static_cast<int>(read16(s));
    m.texheight = static_cast<int>(read16(s));
    skip(s, 8); // width and height magnification
    // Bit 0 says that a texture matrix follows; bits 1 to 3 each leave out one part of it. Flags
    // of 5 give a scale and a translation but no sine and cosine.
    m.texmatrix = flags & 1;
    if (m.texmatrix && !(flags & 2)) {
        m.texscale.x = fx32(read32(s));
        m.texscale.y = fx32(read32(s));
    }
    if (m.texmatrix && !(flags & 4)) {
        m.texsin = fx16(read16(s));
        m.texcos = fx16(read16(s));
    }
    if (m.texmatrix && !(flags & 8)) {
        m.textranslation.x = fx32(read32(s));
        m.textranslation.y = fx32(read32(s));
    }
    // This matrix comes after the optional parts, so its place is right only when exactly the
    // parts present were read.
    if (flags & 0x2000) {
        // stored for row vectors, (x, y, z, 1) times it: as columns it is already turned
        glm::mat4 e;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                e[c][r] = fx32(read32(s));
        m.effect = e;
    }
}

// The names of one texture or palette dictionary go to every material that its entries list.
core::result<void> readnamelists(std::span<const std::uint8_t> file, std::size_t section,
                                 std::size_t dict, bool textures, scenemodel& m)
{
    std::optional<std::vector<dictentry>> entries = readdictionary(file, dict, 4);
    if (!entries)
        return failure(std::string("its ") + (textures ? "texture" : "palette") +
                           " dictionary at " + hex(dict) + " runs past the end of the file",
                       dict);
    bytestream s{file};
    for (const dictentry& e : *entries) {
        seekto(s, e.data);
        // An entry holds a 16-bit offset from the section's start, then a byte with the number of
        // materials.
        const std::size_t list = section + read16(s);
        const std::size_t count = static_cast<std::size_t>(readbyte(s) & 0xFF);
        // The ids are taken straight from `file` below, without the stream's checks, so the whole
        // list is tested first.
        if (!fits(list, count, file.size())) {
            note(m, e.data, "the material list of '" + e.name + "' runs past the end of the file");
            continue;
        }
        for (std::size_t k = 0; k < count; ++k) {
            // Each byte is a material index. A material listed by two entries keeps the name of
            // the later one.
            const std::size_t matid = file[list + k];
            // Only this id is passed over; the rest of the list is still applied.
            if (matid >= m.materials.size()) {
                note(m, list + k,
                     "'" + e.name + "' names material " + std::to_string(matid) + " of " +
                         std::to_string(m.materials.size()));
                continue;
            }
            (textures ? m.materials[matid].texname : m.materials[matid].palname) = e.name;
        }
    }
    return {};
}

core::result<void> readmaterials(std::span<const std::uint8_t> file, std::size_t section,
                                 scenemodel& m)
{
    if (!fits(section, 4, file.size()))
        return failure("its material section at " + hex(section) + " lies past the end of the file",
                       section);
    bytestream s{file};
    seekto(s, section);
    // The section opens with two 16-bit offsets, for the texture and palette dictionaries, and its
    // own dictionary follows at byte 4.
    const std::size_t texdict = section + read16(s);
    const std::size_t paldict = section + read16(s);
    std::optional<std::vector<dictentry>> entries = readdictionary(file, section + 4, 4);
    if (!entries)
        return failure("its material dictionary at " + hex(section + 4) +
                           " runs past the end of the file",
                       section + 4);
    m.materials.resize(entries->size());
    for (std::size_t i = 0; i < entries->size(); ++i) {
        scenematerial& mat = m.materials[i];
        mat.name = (*entries)[i].name;
        seekto(s, (*entries)[i].data);
        const std::size_t at = section + read32(s);
        // Covers the part that every material has; a read past the end in the optional parts shows
        // in s.overrun below.
        if (!fits(at, materialsize, file.size())) {
            note(m, at, "material '" + mat.name + "' runs past the end of the file");
            continue;
        }
        // readmaterial starts at the colours, 4 bytes into the record.
        seekto(s, at + 4);
        s.overrun = false;
        readmaterial(s, mat);
        if (s.overrun) {
            // As with nodes, a half-read material goes back to defaults under its own name.
            mat = scenematerial{};
            mat.name = (*entries)[i].name;
            note(m, at, "material '" + mat.name + "' runs past the end of the file");
        }
    }
    // The names come last because readnamelists checks ids against m.materials and writes into it,
    // so it must have its full size by now.
    if (core::result<void> r = readnamelists(file, section, texdict, true, m); !r) return r;
    return readnamelists(file, section, paldict, false, m);
}

core::result<void> readpolygons(std::span<const std::uint8_t> file, std::size_t section,
                                scenemodel& m)
{
    std::optional<std::vector<dictentry>> entries = readdictionary(file, section, 4);
    if (!entries)
        return failure("its polygon dictionary at " + hex(section) +
                           " runs past the end of the file",
                       section);
    bytestream s{file};
    // A polygon whose list cannot be read keeps its place with an empty list, which runlist runs
    // without drawing anything.
    m.source.polygons.resize(entries->size());
    for (std::size_t i = 0; i < entries->size(); ++i) {
        polygonsource& p = m.source.polygons[i];
        p.name = (*entries)[i].name;
        seekto(s, (*entries)[i].data);
        const std::size_t at = section + read32(s);
        // At byte 8 are the list's offset, counted from this polygon's record, and its size in
        // bytes.
        seekto(s, at + 8);
        s.overrun = false;
        const std::size_t list = at + read32(s);
        const std::size_t size = read32(s);
        // Kept so that runlist can report damage as a position in the file.
        p.offset = list;
        // The overrun is tested first, since offset and size mean nothing when their own read
        // failed.
        if (s.overrun || !fits(list, size, file.size())) {
            note(m, at,
                 "the display list of polygon '" + p.name + "' runs past the end of the file");
            continue;
        }
        p.list.assign(file.begin() + static_cast<std::ptrdiff_t>(list),
                      file.begin() + static_cast<std::ptrdiff_t>(list + size));
    }
    return {};
}

// Seeks to its own positions, so it does not depend on where the stream was left. readmodel has
// already checked that the header lies in the file.
void readheaderrecords(bytestream& s, std::size_t start, scenemodel& m)
{
    seekto(s, start + 0x15);
    m.scalingrule = readbyte(s);
    seekto(s, start + 0x1C);
    m.posscale = fx32(read32(s));
    m.invposscale = fx32(read32(s));
    m.header.vertices = static_cast<int>(read16(s));
    m.header.polygons = static_cast<int>(read16(s));
    m.header.triangles = static_cast<int>(read16(s));
    m.header.quads = static_cast<int>(read16(s));
    // The scale follows the box in the file, so the six values wait here until it is read.
    float box[6];
    for (float& v : box)
        v = fx16(read16(s));
    m.boxscale = fx32(read32(s));
    m.headerbox.min = glm::vec3(box[0], box[1], box[2]) * m.boxscale;
    // The box is stored as a corner and a size: a corner of -1 and a size of 2 at scale 4 run from
    // -4 to 4.
    m.headerbox.max = glm::vec3(box[0] + box[3], box[1] + box[4], box[2] + box[5]) * m.boxscale;
}

} // namespace

// A missing header or dictionary gives an error and no model; smaller damage is noted in a model
// that is still returned.
core::result<scenemodel> readmodel(std::span<const std::uint8_t> file, std::size_t start,
                                   const std::string& name)
{
    if (!fits(start, headersize, file.size()))
        return failure("its header at " + hex(start) + " runs past the end of the file", start);
    scenemodel m;
    m.name = name;
    bytestream s{file};
    seekto(s, start);
    const std::size_t size = read32(s);
    // This offset and the next three count from the model's start.
    const std::size_t stream = start + read32(s);
    const std::size_t materials = start + read32(s);
    const std::size_t polygons = start + read32(s);
    const std::size_t envelopes = start + read32(s);
    readheaderrecords(s, start, m);
    // A size that reaches beyond the file is cut to the file's end.
    const std::size_t end = fits(start, size, file.size()) ? start + size : file.size();

    if (core::result<void> r = readnodes(file, start, m); !r) return r.error();
    if (core::result<void> r = readmaterials(file, materials, m); !r) return r.error();
    if (core::result<void> r = readpolygons(file, polygons, m); !r) return r.error();
    m.source.streamoffset = stream;
    // The stream's length is not read from the header: it is taken to run up to the material
    // section. Both comparisons are needed, as assign must not get a reversed range or one past
    // the end.
    if (stream <= materials && materials <= file.size())
        m.source.stream.assign(file.begin() + static_cast<std::ptrdiff_t>(stream),
                               file.begin() + static_cast<std::ptrdiff_t>(materials));
    else
        note(m, start + 4, "its render command stream does not lie in the file");
    m.source.envelopeoffset = envelopes;
    // The envelopes take all that is left of the model; an offset at or past its end leaves them
    // empty and is not noted as damage.
    if (envelopes < end)
        m.source.envelopes.assign(file.begin() + static_cast<std::ptrdiff_t>(envelopes),
                                  file.begin() + static_cast<std::ptrdiff_t>(end));
    // Copied after the last note, so it holds the damage found in reading, apart from what a later
    // run may add to m.damaged.
    m.source.readdamage = m.damaged;
    return m;
}

} // namespace tavrik::ds
