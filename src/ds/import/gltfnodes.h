// A glTF scene's nodes as a DS model's: which glTF nodes are DS nodes (the export's extras say
// which are its own parts), their parents, and their rest transforms in the records' fixed
// point, taken from the glTF's world matrices. Used by the glTF model reading.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include "core/result.h"
#include "ds/export/decompose.h"
#include "ds/import/modelrecords.h"

namespace tavrik::ds
{

struct scenenodes {
    std::string name;              // the model's name, as the document gives it
    std::vector<int> order;        // the scene's glTF nodes, parents before children
    std::vector<glm::dmat4> world; // per glTF node: its rest world (identity: not in the scene)
    std::vector<glm::dmat4> shape; // the same, where the export's visibility nodes (which
                                   // scale what they hold to show and hide it) count as none
    std::vector<nlohmann::json> extras; // per glTF node: its tavrik extras (null: none)
    std::vector<int> dsnode;            // per glTF node: the DS node it is; -1: none
    std::vector<int> owner;          // per glTF node: the DS node its meshes and joints move with
    std::vector<noderecord> nodes;   // the DS nodes, the root first
    std::vector<int> gltfnode;       // per DS node: its glTF node; -1: one made for the model
    std::vector<glm::dmat4> dsworld; // per DS node: its rest world as the DS builds it
    std::vector<int> dsorder;        // the DS nodes, parents before children
    std::vector<int> gparent;        // per glTF node: its parent in the walk; -1: none
    std::vector<int> fromextras;     // per DS node: its index in the extras (-1: none)
    int scalingrule = 0;
    std::optional<std::int32_t> posscale; // the extras' position scale
    std::vector<core::diagnostic> notes;  // warnings
    // The DS node of the extras' index `k` (-1: none).
    int ofextras(int k) const;
};

// The DS nodes of scene `scene` (-1: all nodes without a parent). A glTF node with the
// export's extras for a DS node takes its place and, where the glTF's transform is its record's
// within rounding, its record; the export's other nodes are none; every other node is one. A
// single top node with no mesh and no transform is the model's own (it names the model), and
// several top nodes hang from one made for the model. Names are cut to 16 bytes and made unique,
// with a warning; `fallback` names a model that the document does not name.
core::result<scenenodes> readnodes(const tinygltf::Model& g, int scene,
                                   const std::string& fallback);

// The translation, rotation and scale of every glTF node: at rest, or at a frame of an
// animation.
using gltfpose = std::vector<trs>;
gltfpose restpose(const tinygltf::Model& g);

// The glTF nodes' worlds at `pose`, the export's visibility nodes counting as none.
std::vector<glm::dmat4> shapes(const scenenodes& s, const gltfpose& pose);

// The DS nodes' records and worlds at `pose`: a node's own transform where its glTF node hangs
// right below its DS parent's, else the nearest translation, rotation and scale of its world
// under its parent's DS world (under segment scale compensation, of its part below the parent's
// scale). With `rest`, the extras' record where it gives the same transform.
// With `frame`, a rotation is rounded as a joint animation stores it: the compressed form where
// its fx16 values take it, else the basis form (`basis`), whose third row the DS makes from the
// first two; the worlds are built from what the DS decodes.
struct posed {
    std::vector<noderecord> nodes;
    std::vector<glm::dmat4> world;
    std::vector<std::optional<std::array<std::uint16_t, 5>>> basis; // per node, with `frame`
};
enum class poseof { rest, frame };
core::result<posed> posenodes(const scenenodes& s, const gltfpose& pose,
                              std::vector<core::diagnostic>* notes, poseof kind);

// The DS bytes of a glTF name: UTF-8 whose characters all lie below 256 as Latin-1, as the
// export writes the file's bytes, any other as its UTF-8 bytes.
std::string dsname(const std::string& utf8);

// A glTF node's own matrix (its matrix, or T · R · S).
glm::dmat4 localof(const tinygltf::Node& n);

} // namespace tavrik::ds
