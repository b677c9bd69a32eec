// The DS view of a scene: the model shown, its animations and frame, its camera, switches and
// GL objects. tavrik-view and tavrik-render --ds both draw through drawview, so that the window
// and the picture match.
#pragma once

#include <optional>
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

struct dsview {
    ds::scene s;
    std::vector<std::optional<ds::extents>> restboxes; // each model's box at rest: what is framed
    int model = 0;                                     // index into s.models
    std::vector<ds::modelanims> anims; // one per model when animations were given, else none
    int joint = -1; // the joint animation shown: index into the model's anims' joints; -1: none
    int frame = 0;  // each animation of the model shows this frame wrapped at its own count
    dscamera camera;
    drawsettings settings;
    glm::vec3 background{cleargrey};   // cleared to before the model
    std::vector<char> hiddennodes;     // per node of the model shown, 1 hides the polygons it
                                       // draws; empty: none
    int outlined = -1;                 // a node whose polygons are outlined; -1: none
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
// Shows another model, framed afresh, with its first joint animation from frame 0.
void showmodel(dsview& v, int model);
// The default camera of the model shown.
void resetcamera(dsview& v);
// One frame of width x height into the current framebuffer, `left` pixels from its left edge:
// the background over the whole framebuffer, then the model from the camera. The model is run
// again first at a new frame or joint animation, and with billboards when the view has changed.
void drawview(const dscontext& c, dsview& v, int width, int height, int left = 0);

} // namespace tavrik::gl
