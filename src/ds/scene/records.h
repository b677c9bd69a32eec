// The scene: every model of a file as the DS draws it, in plain records with no OpenGL and no
// printing. Built by buildscene (scene/build.h); read by the DS drawing, tavrik-scene and the
// export.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/decode.h"
#include "core/diagnostic.h"
#include "core/records.h"
#include "core/widen.h"

namespace tavrik::ds
{

enum class billboard { none, full, yaxis }; // yaxis: turns about its Y axis only
enum class rotationform { none, full, pivot };

// A node's local transform parts; the local matrix is T · R · S.
struct nodetransform {
    glm::vec3 translation{0.0f};
    glm::mat3 rotation{1.0f}; // column-vector form (the stored 3 x 3 transposed)
    glm::vec3 scale{1.0f};
    bool operator==(const nodetransform&) const = default;
};

struct scenenode {
    std::string name;
    int parent = -1; // -1: none; else the parent that the last node command naming it gives
    nodetransform rest;
    rotationform form = rotationform::none;
    billboard board = billboard::none;
    bool compensate = false; // inherits its parent's scale only in its translation (scaling rule 1)
    bool placed = false;     // a node command sets its matrix; else `world` is its local matrix
    bool visible = true;     // what the last visibility command for it made of it: its stored
                             // bit, or the visibility animation's in its place
    glm::mat4 world{1.0f};   // rest pose in model space: the current matrix after its command
};

// One term of what moves a vertex: a node's world matrix times `bind`, weighted.
struct influence {
    int node = -1;        // -1: model space (a matrix that no node command made)
    float weight = 1.0f;  // the terms of a source add up to the file's weights / 256
    glm::mat4 bind{1.0f}; // from the vertex's own space to the node's: an envelope matrix
                          // (times the scale applied to the slot) in a skin blend
};

// The matrix behind a group of vertices: a single node for rigid geometry, or a skin blend.
struct matrixsource {
    std::vector<influence> influences;
    bool blend = false; // made by a skin blend command
};

struct scenevertex {
    glm::vec3 position{0.0f};    // rest pose, model space
    glm::vec3 normal{0.0f};      // model space, unit length; zero when the list gave no normal
    glm::vec3 colour{1.0f};      // 0..1: the colour command, or the diffuse colour (bit 15)
    glm::vec2 uv{0.0f};          // normalised to the bound texture; v = 0 is the first texel row
    int source = -1;             // index into the model's sources; -1 model space itself
    glm::vec3 local{0.0f};       // the position in the source's own space, before its matrix
    glm::vec3 localnormal{0.0f}; // the same for the normal (unit length or zero)
};

// One draw of a polygon's display list by the render command stream.
struct scenepolygon {
    std::string name;     // the polygon's dictionary name
    int polygon = -1;     // its index in the polygon dictionary
    int material = -1;    // index into the model's materials; -1: none was set
    int node = -1;        // the one node whose matrix draws every vertex; -1: none or several
    int visnode = -1;     // the node of the last visibility command before the draw; -1: none
    bool hidden = false;  // that command hides the draw: the DS does not make it
    bool skinned = false; // some vertex is moved by a skin blend
    bool hasnormals = false;
    bool hascolours = false;            // the list sets vertex colours
    std::vector<scenevertex> vertices;  // one per vertex command, in list order
    std::vector<std::uint32_t> indices; // three per triangle, front faces counter-clockwise
    std::vector<std::uint32_t> edges;   // two per edge of the triangles and quads as drawn (a
                                        // quad's four, no diagonal), each once in a strip
    int triangles = 0, quads = 0;       // as drawn, before quads are split into triangles
    // the vertices in the list's groups, one after another: each group's primitive (0
    // triangles, 1 quads, 2 triangle strip, 3 quad strip; -1 vertices outside any group) and
    // its vertex count
    std::vector<std::pair<int, int>> groups;
};

enum class alphakind { opaque, cutout, translucent }; // cutout: texels only 0 or 255 alpha

struct scenetexture {
    std::string texname, palname; // palname empty for a format without palette
    int format = 0;               // 1..7
    core::image img;              // decoded, not mirrored: the sampler mirrors
    alphakind alpha = alphakind::opaque;
};

enum class texwrap { clamp, repeat, mirror };

// How a texture wraps along one axis: its flip bit shows only where it repeats.
inline texwrap wrapof(bool repeat, bool flip)
{
    return !repeat ? texwrap::clamp : flip ? texwrap::mirror : texwrap::repeat;
}

struct scenematerial {
    std::string name;
    glm::vec3 diffuse{1.0f}, ambient{0.0f}, specular{0.0f}, emission{0.0f}; // 0..1
    bool vertexdiffuse = false;      // the diffuse colour is also the vertex colour
    bool shininess = false;          // the shininess table is on
    unsigned lights = 0;             // bits 0-3: lights 0-3 on
    int mode = 0;                    // 0 modulate, 1 decal, 2 toon or highlight, 3 shadow
    bool front = true, back = false; // faces drawn
    int alpha = 31;                  // 0..31; at 0 the hardware draws the edges, the games nothing
    int polygonid = 0;
    bool fog = false; // the game's fog applies (polygon attribute bit 15)
    bool repeats = false, repeatt = false, flips = false, flipt = false;
    int texgen = 0;         // texture coordinates: 0 as given, 1 through the texture matrix, 2 from
                            // normals, 3 from positions
    bool texmatrix = false; // the texture matrix is used (flags bit 0)
    glm::vec2 texscale{1.0f};       // the texture matrix: uv' = translation + R · (scale · uv)
    float texsin = 0, texcos = 1;   // R's rotation
    glm::vec2 textranslation{0.0f}; // in texture sizes
    // the effect matrix (flags bit 13) in column-vector form, through which coordinates made
    // from normals or positions pass: q = effect · (x, y, z, 1), q.x and q.y in texture sizes
    std::optional<glm::mat4> effect;
    int texwidth = 0, texheight = 0; // the texture's size as the material records it
    std::string texname, palname;    // what the texture and palette dictionaries give it
    int texture = -1;                // index into the scene's textures; -1: untextured
};

// What is made of a material at alpha 0: nothing, as the games' drawing does (they fade such
// materials in with colour animations), or its polygons' edges, the hardware's own rule.
enum class alphazero { hidden, wire };

// One of the DS's four lights, as a game sets it at run time: the file holds none.
struct light {
    glm::vec3 direction{0, 0, -1}; // where its light travels, in view space (made unit length
                                   // where it is used; zero: no diffuse or specular light)
    glm::ivec3 colour{20};         // 0..31 each, as the DS takes it
    bool operator==(const light&) const = default;
};
constexpr int lightcount = 4;
using lightset = std::array<light, lightcount>;

// A light's colour as the DS widens its 5-bit values, on 0..1.
inline glm::vec3 lightcolour(const light& l)
{
    auto unit = [](int v) { return core::unitof(static_cast<std::uint32_t>(v)); };
    return glm::vec3(unit(l.colour.r), unit(l.colour.g), unit(l.colour.b));
}

struct counts {
    int vertices = 0, polygons = 0, triangles = 0, quads = 0;
    bool operator==(const counts&) const = default;
};

struct extents {
    glm::vec3 min{0.0f}, max{0.0f};
};

// Where building a model stopped or skipped something: the first such place.
struct damage {
    std::size_t offset = 0; // absolute byte offset in the model file
    std::string what;       // e.g. "render command stream: unknown code 1f"
};

// The bytes a model is rebuilt from for a pose or a view: copied out of the file.
struct polygonsource {
    std::string name;
    std::size_t offset = 0; // absolute offset of the display list
    std::vector<std::uint8_t> list;
};
struct modelsource {
    std::size_t streamoffset = 0; // absolute offset of the render command stream
    std::vector<std::uint8_t> stream;
    std::vector<polygonsource> polygons;
    std::size_t envelopeoffset = 0;      // absolute offset of the envelope matrices
    std::vector<std::uint8_t> envelopes; // what the file holds of them, up to the model's end
    std::optional<damage> readdamage;    // found while reading, before the stream ran
};

struct scenemodel {
    std::string name;
    int index = 0;            // its place in the model dictionary
    int scalingrule = 0;      // 0 plain, 1 segment scale compensation, 2 another tool's rule
    float posscale = 1.0f;    // what render code 0x0B scales by
    float invposscale = 1.0f; // what render code 0x2B scales by
    std::vector<scenenode> nodes;
    std::vector<scenematerial> materials;
    std::vector<scenepolygon> polygons; // in draw order, the hidden ones too
    std::vector<matrixsource> sources;
    bool billboards = false;    // some node faces the viewer: the geometry depends on the view
    bool normaluvs = false;     // some draw makes texture coordinates from view-space normals:
                                // they depend on the view
    counts counted;             // over what the stream draws
    counts hidden;              // over the draws that a visibility command hides
    counts header;              // as the model header records them (hidden draws included)
    std::optional<extents> box; // of every drawn vertex at rest; none when nothing is drawn
    extents headerbox;          // the header's box times its box scale
    float boxscale = 1.0f;      // the header's box values are steps of boxscale / 4096
    std::optional<damage> damaged;
    modelsource source;
};

// What went wrong outside the models: a block, the texture block or the companion file.
struct scenewarning {
    std::string what;        // one line, without what a program does about it
    bool notextures = false; // the models go on without textures (warningline says so)
};

struct scene {
    std::vector<scenemodel> models;
    std::vector<scenetexture> textures;      // one per texture and palette pair that materials use
    std::vector<scenewarning> warnings;      // in file order
    std::vector<core::diagnostic> failures;  // an error for each model that could not be read
    std::optional<core::texturetable> table; // where the textures came from, for texture patterns
};

} // namespace tavrik::ds
