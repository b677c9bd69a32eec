// The view's model switching, hiding and framing, camera reset, rebuilds for poses and
// billboards, and frame.
#include "gl/ds/view.h"

#include <algorithm>

#include "ds/scene/stream.h"
#include "gl/ds/play.h"

namespace tavrik::gl
{

using core::image;
using ds::alphazero;
using ds::extents;
using ds::modelanims;
using ds::restpose;
using ds::runstream;
using ds::scene;
using ds::scenemodel;
using ds::scenepolygon;
using ds::scenetexture;
using ds::showframe;

using boxes = std::vector<std::optional<extents>>;

// Keeps one model of a scene posed, framed and drawn. startview takes the scene and ends in
// showmodel, which resets the per-model state and frames the model; drawview then runs the
// geometry again only where the pose or the view asks for it. Two caches tie the functions
// together: framed holds a box per polygon for the camera, and meshview, meshjoint and meshframe
// tell what the mesh was made for. Sweeping an animation overwrites the model's polygons, so it
// marks the mesh as stale. The destructor deletes textures, so their context must still be
// current.
dsview::~dsview()
{
    glDeleteTextures(static_cast<GLsizei>(texturenames.size()), texturenames.data());
}

namespace
{

GLuint maketexture(const image& img)
{
    const std::size_t w = static_cast<std::size_t>(img.width),
                      h = static_cast<std::size_t>(img.height);
    // An image without texels, or with a count that does not match its size, gives name 0, since
    // glTexImage2D would read w x h texels whatever the vector holds. glDeleteTextures later
    // ignores a 0.
    if (img.width <= 0 || img.height <= 0 || img.texels.size() != w * h) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // rows in the order of the texel data: v = 0 is the first row
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.texels.data());
    // Only level 0 exists; with the default maximum level a mipmapping filter would find the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // whole texels where it is shown without the view's samplers (tavrik-view's panel)
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

void grow(std::optional<extents>& box, const extents& by)
{
    if (!box) {
        box = by;
        return;
    }
    box->min = glm::min(box->min, by.min);
    box->max = glm::max(box->max, by.max);
}

// Grows each polygon's box by its vertices where the view draws it.
void growboxes(boxes& out, const scenemodel& m, const drawsettings& s)
{
    // Keeps the boxes already there, so sweep can call this frame after frame and collect their
    // union; a polygon that is not drawn in any frame keeps an empty box.
    if (out.size() < m.polygons.size()) out.resize(m.polygons.size());
    for (std::size_t i = 0; i < m.polygons.size(); ++i) {
        const scenepolygon& p = m.polygons[i];
        if (!shows(m, p, s)) continue;
        for (const ds::scenevertex& x : p.vertices)
            grow(out[i], extents{x.position, x.position});
    }
}

// Sets flag `i` of `flags`, sized to `count` first; false when `i` is out of range.
bool mark(std::vector<char>& flags, std::size_t count, int i, bool on)
{
    if (i < 0 || static_cast<std::size_t>(i) >= count) return false;
    // An empty vector stands for nothing hidden, so the flags get their full size on the first
    // change; later calls keep the flags already set.
    flags.resize(count, 0);
    flags[static_cast<std::size_t>(i)] = on;
    return true;
}

// The boxes of every model at rest, as the view draws them.
void measurerest(dsview& v)
{
    v.restboxes.clear();
    for (const scenemodel& m : v.s.models)
        growboxes(v.restboxes.emplace_back(), m, v.settings);
}

} // namespace

void startview(dsview& v, scene s, int model, std::vector<modelanims> anims)
{
    v.s = std::move(s);
    v.anims = std::move(anims);
    // Comes before showmodel, as its sweep either copies these boxes or overwrites the model with
    // animation frames.
    measurerest(v);
    glDeleteTextures(static_cast<GLsizei>(v.texturenames.size()), v.texturenames.data());
    v.texturenames.clear();
    for (const scenetexture& t : v.s.textures)
        v.texturenames.push_back(maketexture(t.img));
    showmodel(v, model);
}

void showmodel(dsview& v, int model)
{
    v.model = model >= 0 && static_cast<std::size_t>(model) < v.s.models.size() ? model : 0;
    // Makes the next drawview build the mesh from this model instead of refilling the old one.
    v.meshview.reset();
    v.hiddennodes.clear();
    v.hiddenmaterials.clear();
    v.outlined = -1;
    if (!v.s.models.empty() && !v.hide.empty()) {
        const scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
        auto named = [&](const std::string& name) {
            return std::find(v.hide.begin(), v.hide.end(), name) != v.hide.end();
        };
        for (const ds::scenenode& n : m.nodes)
            v.hiddennodes.push_back(named(n.name));
        for (const ds::scenematerial& t : m.materials)
            v.hiddenmaterials.push_back(named(t.name));
    }
    v.framed.clear();
    v.framedjoint = -2; // none yet: setjoint sweeps for fit::all
    setjoint(v, 0);
    // setjoint has swept only under fit::all, where -2 differs from every joint it can set (-1 and
    // up); for fit::rest the boxes are still to be taken here.
    if (v.framedjoint == -2) sweep(v);
    // Comes last, because the refit inside setjoint only scales the camera left from before.
    resetcamera(v);
}

void resetcamera(dsview& v)
{
    v.camera = framebox(shownbox(v));
}

void hidenode(dsview& v, int node, bool hidden)
{
    if (v.s.models.empty()) return;
    const scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    if (mark(v.hiddennodes, m.nodes.size(), node, hidden)) refit(v);
}

void hidematerial(dsview& v, int material, bool hidden)
{
    if (v.s.models.empty()) return;
    const scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    if (mark(v.hiddenmaterials, m.materials.size(), material, hidden)) refit(v);
}

void setalphazero(dsview& v, alphazero rule)
{
    if (v.settings.alpha0 == rule) return;
    v.settings.alpha0 = rule;
    measurerest(v);
    sweep(v);
    refit(v);
}

void refit(dsview& v)
{
    const dscamera c = framebox(shownbox(v));
    // Keeps the pan in proportion to the radius: from radius 2 to 4 the scale is 2, so a pan of
    // 0.5 becomes 1.
    const float scale = c.radius / v.camera.radius; // radii are never 0
    v.camera.centre = c.centre;
    v.camera.pan *= scale;
    v.camera.radius = c.radius;
}

void sweep(dsview& v)
{
    v.framed.clear();
    // Noted before the early returns, so that setjoint can tell which joint animation the boxes
    // belong to and sweeps only on a change.
    v.framedjoint = v.joint;
    if (v.s.models.empty()) return;
    const std::size_t at = static_cast<std::size_t>(v.model);
    const modelanims* a = playing(v);
    const int frames = framecycle(v);
    if (v.framing == fit::rest || !a || frames <= 0) {
        if (at < v.restboxes.size()) v.framed = v.restboxes[at];
        return;
    }
    scenemodel& m = v.s.models[at];
    const glm::mat4 view = viewmatrix(v.camera);
    for (int f = 0; f < frames; ++f) {
        showframe(v.s, m, *a, v.joint, f, view);
        growboxes(v.framed, m, v.settings);
    }
    v.meshjoint = -2; // the model holds the last frame swept: drawview runs it again
}

std::optional<extents> shownbox(const dsview& v)
{
    if (v.s.models.empty()) return std::nullopt;
    const scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    std::optional<extents> box;
    for (std::size_t i = 0; i < v.framed.size() && i < m.polygons.size(); ++i) {
        const scenepolygon& p = m.polygons[i];
        // Hidden parts are left out here and not in framed, so hiding a node needs no new sweep.
        if (v.framed[i] && !hiddenby(p, v.hiddennodes, v.hiddenmaterials)) grow(box, *v.framed[i]);
    }
    return box;
}

bool hasname(const scenemodel& m, const std::string& name)
{
    for (const ds::scenenode& n : m.nodes)
        if (n.name == name) return true;
    for (const ds::scenematerial& t : m.materials)
        if (t.name == name) return true;
    return false;
}

void drawview(const dscontext& c, dsview& v, int width, int height, int left)
{
    glViewport(left, 0, width, height);
    glClearColor(v.background.r, v.background.g, v.background.b, 0.0f);
    glClearStencil(0);
    // glClear ignores the viewport, so the part of the framebuffer outside it is cleared too.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (v.s.models.empty()) return;
    scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    const glm::mat4 view = viewmatrix(v.camera);
    const modelanims* a = playing(v);
    // The -2 left by a sweep equals no joint, not even -1, so it forces a new pose here even when
    // joint and frame are as before.
    const bool newpose = a && (v.meshjoint != v.joint || v.meshframe != v.frame);
    const bool turns = m.billboards || m.normaluvs;
    // A model with neither animations nor geometry that depends on the view is built once and then
    // only drawn, however the camera moves.
    if (!v.meshview || newpose || (turns && *v.meshview != view)) {
        // billboards turn to face this view, and coordinates made from normals follow it; other
        // models keep the geometry they were built with
        if (a)
            showframe(v.s, m, *a, v.joint, v.frame, view);
        else if (turns)
            runstream(m, restpose(m), view, v.s.textures);
        if (v.meshview)
            updatemesh(v.mesh, m);
        else
            buildmesh(v.mesh, m);
        v.meshview = view;
        v.meshjoint = v.joint;
        v.meshframe = v.frame;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    drawmesh(c, v.mesh, m, v.s.textures, v.texturenames, view,
             projectionmatrix(v.camera, width, height), v.settings,
             {v.hiddennodes, v.hiddenmaterials, v.outlined});
}

} // namespace tavrik::gl
