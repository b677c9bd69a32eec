// The view's model switching, camera reset, rebuilds for poses and billboards, and frame.
#include "gl/ds/view.h"

#include "ds/scene/stream.h"
#include "gl/ds/play.h"

namespace tavrik::gl
{

using core::image;
using ds::modelanims;
using ds::restpose;
using ds::runstream;
using ds::scene;
using ds::scenemodel;
using ds::scenetexture;
using ds::showframe;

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
    if (img.width <= 0 || img.height <= 0 || img.texels.size() != w * h) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // rows in the order of the texel data: v = 0 is the first row
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 img.texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // whole texels where it is shown without the view's samplers (tavrik-view's panel)
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

} // namespace

void startview(dsview& v, scene s, int model, std::vector<modelanims> anims)
{
    v.s = std::move(s);
    v.anims = std::move(anims);
    v.restboxes.clear();
    for (const scenemodel& m : v.s.models)
        v.restboxes.push_back(m.box);
    glDeleteTextures(static_cast<GLsizei>(v.texturenames.size()), v.texturenames.data());
    v.texturenames.clear();
    for (const scenetexture& t : v.s.textures)
        v.texturenames.push_back(maketexture(t.img));
    showmodel(v, model);
}

void showmodel(dsview& v, int model)
{
    v.model = model >= 0 && static_cast<std::size_t>(model) < v.s.models.size() ? model : 0;
    v.meshview.reset();
    setjoint(v, 0);
    resetcamera(v);
}

void resetcamera(dsview& v)
{
    const std::size_t i = static_cast<std::size_t>(v.model);
    v.camera = framebox(i < v.restboxes.size() ? v.restboxes[i] : std::nullopt);
}

void drawview(const dscontext& c, dsview& v, int width, int height, int left)
{
    glViewport(left, 0, width, height);
    glClearColor(v.background.r, v.background.g, v.background.b, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (v.s.models.empty()) return;
    scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    const glm::mat4 view = viewmatrix(v.camera);
    const modelanims* a = playing(v);
    const bool newpose = a && (v.meshjoint != v.joint || v.meshframe != v.frame);
    if (!v.meshview || newpose || (m.billboards && *v.meshview != view)) {
        // billboards turn to face this view; other models keep the geometry they were built with
        if (a)
            showframe(v.s, m, *a, v.joint, v.frame, view);
        else if (m.billboards)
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
             projectionmatrix(v.camera, width, height), v.settings);
}

} // namespace tavrik::gl
