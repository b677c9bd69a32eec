// The summary lines; the "model", "counted", "header", "box" and "v" lines are read by other
// tools and keep their form exactly.
#include "programs/scene/printscene.h"

#include "core/numbers.h"
#include "core/printable.h"

#include <algorithm>
#include <string>

namespace tavrik::programs
{

using core::printable;
using core::shortfloat;
using ds::billboard;
using ds::counts;
using ds::influence;
using ds::scene;
using ds::scenematerial;
using ds::scenemodel;
using ds::scenenode;
using ds::scenepolygon;
using ds::scenetexture;
using ds::scenevertex;
using ds::texwrap;
using ds::wrapof;

namespace
{

// Writes the text summary of one model and holds the words and tests that its lines rest on.
// printmodel drives it: the name line first, then printnodes, printmaterials and printpolygons on
// the same stream, then the counts and boxes, and the "v" lines last. The helpers keep no state,
// so the order of the output is the order of those calls. Names pass through printable before they
// are printed. A material or texture index that is not negative must lie inside its vector, since
// just the sign is tested before it is used.
std::string triple(glm::vec3 v)
{
    return "(" + shortfloat(v.x) + ", " + shortfloat(v.y) + ", " + shortfloat(v.z) + ")";
}

// Leaves out c.polygons, though countsdiffer adds up that field as well, so the printed figures
// are not all that the comparison looks at.
std::string countline(const counts& c)
{
    return std::to_string(c.vertices) + " vertices, " + std::to_string(c.triangles) +
           " triangles, " + std::to_string(c.quads) + " quads";
}

const char* boardname(billboard b)
{
    return b == billboard::full    ? ", faces the viewer"
           : b == billboard::yaxis ? ", turns to the viewer about Y"
                                   : "";
}

// An index outside the model's nodes gives "none", so callers may pass a parent of -1 untested;
// node 2 named arm gives "2 'arm'".
std::string nodename(const scenemodel& m, int node)
{
    if (node < 0 || static_cast<std::size_t>(node) >= m.nodes.size()) return "none";
    return std::to_string(node) + " '" + printable(m.nodes[static_cast<std::size_t>(node)].name) +
           "'";
}

void printnodes(std::FILE* out, const scenemodel& m)
{
    std::fprintf(out, "  nodes: %zu\n", m.nodes.size());
    for (std::size_t i = 0; i < m.nodes.size(); ++i) {
        const scenenode& n = m.nodes[i];
        // world[3] is the fourth column of glm's column-major matrix, the translation, and vec3
        // drops its w. The strings behind the c_str() calls are temporaries that live until
        // fprintf returns, so the pointers must not be kept for later.
        std::fprintf(out, "    node %zu '%s': parent %s, at %s%s%s%s\n", i,
                     printable(n.name).c_str(), nodename(m, n.parent).c_str(),
                     triple(glm::vec3(n.world[3])).c_str(), boardname(n.board),
                     n.compensate ? ", compensates its parent's scale" : "",
                     n.placed ? "" : ", not placed by the stream");
    }
}

void printmaterials(std::FILE* out, const scene& s, const scenemodel& m)
{
    std::fprintf(out, "  materials: %zu\n", m.materials.size());
    for (std::size_t i = 0; i < m.materials.size(); ++i) {
        const scenematerial& mat = m.materials[i];
        std::fprintf(out,
                     "    material %zu '%s': diffuse %s, ambient %s, specular %s, emission %s, "
                     "alpha %d%s, lights %s, %s\n",
                     i, printable(mat.name).c_str(), triple(mat.diffuse).c_str(),
                     triple(mat.ambient).c_str(), triple(mat.specular).c_str(),
                     triple(mat.emission).c_str(), mat.alpha, mat.alpha == 0 ? " (wireframe)" : "",
                     mat.lights ? "on" : "off", facesname(mat));
        // Three cases: an index of 0 or more prints the texture, a negative one with a name says
        // that it was not found, and a negative one without a name prints no line.
        if (mat.texture >= 0) {
            const scenetexture& t = s.textures[static_cast<std::size_t>(mat.texture)];
            // The leading space is part of the palette's text, so a texture without a palette
            // leaves no gap before the colon.
            const std::string palette =
                t.palname.empty() ? "" : " palette '" + printable(t.palname) + "'";
            std::fprintf(out, "      texture '%s'%s: %dx%d, s %s, t %s%s%s\n",
                         printable(t.texname).c_str(), palette.c_str(), t.img.width, t.img.height,
                         wrapname(wrapof(mat.repeats, mat.flips)),
                         wrapname(wrapof(mat.repeatt, mat.flipt)),
                         mat.texmatrix ? ", with a texture matrix" : "",
                         mat.texgen == 2   ? ", coordinates from normals"
                         : mat.texgen == 3 ? ", coordinates from positions"
                                           : "");
        } else if (!mat.texname.empty()) {
            std::fprintf(out, "      texture '%s' not found\n", printable(mat.texname).c_str());
        }
    }
}

// A single node comes first; below that test p.node is negative, and an unskinned polygon has
// either no vertices or several nodes. A skinned one lists its nodes by number alone: influences
// on 4, 7 and 4 again give "skin of 4 7".
std::string movedby(const scenemodel& m, const scenepolygon& p)
{
    if (p.node >= 0) return "node " + nodename(m, p.node);
    if (!p.skinned) return p.vertices.empty() ? "no vertices" : "several nodes";
    std::string text = "skin of";
    for (int n : skinnodes(m, p))
        text += " " + std::to_string(n);
    return text;
}

void printpolygons(std::FILE* out, const scenemodel& m)
{
    // Counted ahead of the loop because the total is printed above the list; both use the same
    // hidden test, so the total matches the number of lines that follow.
    const std::size_t drawn = static_cast<std::size_t>(std::count_if(
        m.polygons.begin(), m.polygons.end(), [](const scenepolygon& p) { return !p.hidden; }));
    std::fprintf(out, "  polygons drawn: %zu\n", drawn);
    for (const scenepolygon& p : m.polygons) {
        if (p.hidden) continue;
        const std::string mat =
            p.material >= 0
                ? std::to_string(p.material) + " '" +
                      printable(m.materials[static_cast<std::size_t>(p.material)].name) + "'"
                : "none";
        // The number shown is the polygon's own, not its position among the drawn ones.
        std::fprintf(out, "    polygon %d '%s': material %s, %s, %d triangles, %d quads\n",
                     p.polygon, printable(p.name).c_str(), mat.c_str(), movedby(m, p).c_str(),
                     p.triangles, p.quads);
    }
}

} // namespace

// One hidden polygon is enough, whatever its counts, and printmodel then adds the "hidden" line.
bool hides(const scenemodel& m)
{
    return std::any_of(m.polygons.begin(), m.polygons.end(),
                       [](const scenepolygon& p) { return p.hidden; });
}

// The drawn and hidden counts are added field by field before the comparison: 90 drawn and 6
// hidden vertices agree with a header that says 96.
bool countsdiffer(const scenemodel& m)
{
    const counts& a = m.counted;
    const counts& h = m.hidden;
    return !(counts{a.vertices + h.vertices, a.polygons + h.polygons, a.triangles + h.triangles,
                    a.quads + h.quads} == m.header);
}

// Both sides are tested first, so the later branches mean that just one side is drawn.
const char* facesname(const scenematerial& mat)
{
    return mat.front && mat.back ? "both faces"
           : mat.back            ? "back faces"
           : mat.front           ? "front faces"
                                 : "no faces";
}

const char* wrapname(texwrap w)
{
    return w == texwrap::mirror ? "mirrored repeat" : w == texwrap::repeat ? "repeat" : "clamp";
}

// The linear search keeps each node once and in the order first met, which a sorted set would
// lose. A vertex with a negative source has no entry in m.sources and adds nothing.
std::vector<int> skinnodes(const scenemodel& m, const scenepolygon& p)
{
    std::vector<int> nodes;
    for (const scenevertex& v : p.vertices)
        if (v.source >= 0)
            for (const influence& f : m.sources[static_cast<std::size_t>(v.source)].influences)
                if (std::find(nodes.begin(), nodes.end(), f.node) == nodes.end())
                    nodes.push_back(f.node);
    return nodes;
}

void printmodel(std::FILE* out, const scene& s, const scenemodel& m, bool vertices,
                const std::string& texturesfrom)
{
    std::fprintf(out, "model %d '%s'\n", m.index, printable(m.name).c_str());
    if (!texturesfrom.empty())
        std::fprintf(out, "  textures from %s\n", printable(texturesfrom).c_str());
    printnodes(out, m);
    printmaterials(out, s, m);
    printpolygons(out, m);
    std::fprintf(out, "  counted: %s\n", countline(m.counted).c_str());
    if (hides(m)) std::fprintf(out, "  hidden: %s\n", countline(m.hidden).c_str());
    std::fprintf(out, "  header: %s\n", countline(m.header).c_str());
    if (countsdiffer(m)) std::fprintf(out, "  the counts differ from the header's\n");
    // The box is optional and is read only inside this test; the header's box is a plain value and
    // is printed either way.
    if (m.box)
        std::fprintf(out, "  box: %s to %s\n", triple(m.box->min).c_str(),
                     triple(m.box->max).c_str());
    else
        std::fprintf(out, "  box: none, nothing is drawn\n");
    std::fprintf(out, "  header box: %s to %s\n", triple(m.headerbox.min).c_str(),
                 triple(m.headerbox.max).c_str());
    // These lines carry no indent and follow polygon order, then vertex order, skipping the same
    // hidden polygons as the list above.
    if (vertices)
        for (const scenepolygon& p : m.polygons) {
            if (p.hidden) continue;
            for (const scenevertex& v : p.vertices)
                std::fprintf(out, "v %s %s %s\n", shortfloat(v.position.x).c_str(),
                             shortfloat(v.position.y).c_str(), shortfloat(v.position.z).c_str());
        }
}

} // namespace tavrik::programs
