// The DS view of a scene: the model shown, its animations and frame, the parts hidden, its
// camera, switches and GL objects. tavrik-view and tavrik-render --ds both draw through
// drawview, so that the window and the picture match.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ds/scene/animate.h"
#include "ds/scene/records.h"
#include "gl/ds/camera.h"
#include "gl/ds/context.h"
#include "gl/ds/drawmesh.h"
#include "gl/ds/mesh.h"

namespace tavrik::gl
{

constexpr float cleargrey = 0.2f; // the background, the same as tavrik's window

// What the camera frames: the model at rest, or the box swept over every frame of what plays.
enum class fit { rest, all };

// Hiding parts: a polygon is drawn when its visibility command shows it and neither its node
// nor its material is hidden. A node's polygons are those its visibility command rules and
// those its matrix alone moves (see drawsnode in drawmesh.h). Changing what is hidden rebuilds
// nothing: drawview skips the hidden polygons' draws.
struct dsview {
    ds::scene s;
    // per model, per polygon: the box of its vertices at rest; none where the view does not
    // draw it at rest (hidden by its visibility, or at alpha 0 and left out)
    std::vector<std::vector<std::optional<ds::extents>>> restboxes;
    int model = 0;                     // index into s.models
    std::vector<ds::modelanims> anims; // one per model when animations were given, else none
    int joint = -1; // the joint animation shown: index into the model's anims' joints; -1: none
    int frame = 0;  // each animation of the model shows this frame wrapped at its own count
    dscamera camera;
    drawsettings settings;
    glm::vec3 background{cleargrey}; // cleared to before the model
    std::vector<std::string> hide;   // node and material names (their bytes as stored) hidden in
                                     // every model shown; showmodel applies them
    fit framing = fit::rest;
    std::vector<char> hiddennodes;     // per node of the model shown, 1 hides the polygons it
                                       // draws; empty: none
    std::vector<char> hiddenmaterials; // per material of the model shown, 1 hides its
                                       // polygons; empty: none
    int outlined = -1; // a node of the model shown whose polygons drawview outlines; -1: none
    // per polygon of the model shown: its box over what `framing` frames, at rest or over
    // every frame of joint animation `framedjoint` and the others that play; none where it is
    // never drawn
    std::vector<std::optional<ds::extents>> framed;
    int framedjoint = -2;              // -2: not worked out for the model shown
    std::vector<GLuint> texturenames;  // one per scene texture; 0 where it could not be made
    dsmesh mesh;                       // of the model shown
    std::optional<glm::mat4> meshview; // the view the mesh's billboards face; none: not built
    int meshjoint = -1, meshframe = 0; // the joint animation and frame the mesh shows
    dsview() = default;
    dsview(const dsview&) = delete;
    dsview& operator=(const dsview&) = delete;
    ~dsview();
};

// In the current context: takes the scene, makes its textures and shows model `model`
// (0 when out of range). `anims`, from bindall on the same scene, play on its models.
void startview(dsview& v, ds::scene s, int model, std::vector<ds::modelanims> anims = {});
// Shows another model with its first joint animation from frame 0, the nodes and materials
// named in `hide` hidden, framed afresh.
void showmodel(dsview& v, int model);
// The default camera of what is shown of the model shown.
void resetcamera(dsview& v);

// Hides or shows node `node` (material `material`) of the model shown and frames what is then
// shown, as refit does; an index out of range changes nothing.
void hidenode(dsview& v, int node, bool hidden);
void hidematerial(dsview& v, int material, bool hidden);
// Leaves out the polygons at alpha 0 or draws their edges, and frames what is then shown, as
// refit does.
void setalphazero(dsview& v, ds::alphazero rule);
// The camera's centre and size become those of what is shown (after a change of hiddennodes
// or hiddenmaterials made in place), keeping its direction and zoom; its pan scales with it.
void refit(dsview& v);
// Works out `framed` again for the joint animation shown, when `framing` is fit::all and
// something plays; with fit::rest, or with nothing playing, from the boxes at rest.
void sweep(dsview& v);
// The box of what is shown of the model shown, over what `framing` frames; none when nothing is.
std::optional<ds::extents> shownbox(const dsview& v);
// Whether the model has a node or material named `name`, byte for byte.
bool hasname(const ds::scenemodel& m, const std::string& name);
// One frame of width x height into the current framebuffer, `left` pixels from its left edge:
// the background over the whole framebuffer, then the model from the camera, without the
// polygons hidden, and the outline of node `outlined`'s over it. The model is run again first
// at a new frame or joint animation, and with billboards when the view has changed.
void drawview(const dscontext& c, dsview& v, int width, int height, int left = 0);

} // namespace tavrik::gl
