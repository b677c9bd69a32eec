// tavrik-view's saves: the picture of the model's area, the model as glTF and the texture shown
// large, each under a new name in the current folder with one status line naming it.
#include <cstdio>

#include "core/diagnostic.h"
#include "core/printable.h"
#include "gl/ds/play.h"
#include "gl/ds/readback.h"
#include "programs/shared/report.h"
#include "programs/view/savefiles.h"
#include "programs/view/window.h"

namespace tavrik::programs::viewer
{

using core::counted;
using core::printable;

namespace
{

const char* const here = "."; // where the files go
const reporter lines{"tavrik-view"};

// The PNG of `img` under a new name; its name, or none with a line on standard error.
std::optional<std::string> savehere(const core::image& img, const std::string& base)
{
    core::result<std::string> name = savepng(here, base, img);
    if (!name) lines.say(name.error().text);
    return std::move(name).value();
}

// `what` is printed as it stands, so names in it must have gone through printable already. The
// flush shows the line at once even when the output is a pipe.
void saved(const std::string& name, const std::string& what)
{
    std::printf("\tSaved %s: %s\n", printable(name).c_str(), what.c_str());
    std::fflush(stdout);
}

// The number shown is the model's own `index`, which need not be its place in the scene's list,
// v.model.
std::string modelof(const gl::dsview& v)
{
    const ds::scenemodel& m = v.s.models[static_cast<std::size_t>(v.model)];
    return "model " + std::to_string(m.index) + " '" + printable(m.name) + "'";
}

} // namespace

void savepicture(const window& w)
{
    // Starts at the left edge of the model's area, so that the panel is not in the picture.
    const core::image pic = gl::readframe(arealeft(w), 0, areawidth(w), w.height);
    const std::optional<std::string> name = savehere(pic, "tavrik-view");
    if (!name) return;
    std::string what =
        modelof(w.view) + ", " + std::to_string(pic.width) + "x" + std::to_string(pic.height);
    if (gl::playing(w.view)) what += ", frame " + std::to_string(w.view.frame);
    saved(*name, what);
}

void savegltf(const window& w)
{
    const gl::dsview& v = w.view;
    const std::size_t i = static_cast<std::size_t>(v.model);
    std::vector<std::string> warnings;
    // view.anims holds what plays now, so animations switched off in the panel are not exported;
    // w.bound would bring them back. A model without an entry is exported with none.
    core::result<ds::gltfdocument> d =
        exportmodel(v.s, i, i < v.anims.size() ? &v.anims[i] : nullptr, warnings);
    // An export that failed hands its error on as the name's, so the one check below covers both
    // steps, and past it `d` holds a document.
    core::result<std::string> name =
        d ? savenew(here, "tavrik-view", ".glb", ds::glbbytes(*d)) : d.error();
    if (!name) {
        lines.say(name.error().text);
        return;
    }
    // Reported only after the save, because each warning is given under the name of the file
    // written.
    for (const std::string& warning : warnings)
        lines.report({core::severity::warning, *name, {}, warning});
    saved(*name, modelof(v) + ", " +
                     counted(static_cast<std::size_t>(d->meshes), "mesh", "meshes") + ", " +
                     counted(static_cast<std::size_t>(d->textures), "texture", "textures") + ", " +
                     counted(static_cast<std::size_t>(d->animations), "animation", "animations"));
}

void savetexture(const window& w)
{
    const int t = w.panel.texture;
    // The panel keeps its texture index while hidden, so being shown is tested too. The index is
    // checked again here because bigtexture drops one that no longer fits only when it runs.
    if (!w.panel.shown || t < 0 || static_cast<std::size_t>(t) >= w.view.s.textures.size()) {
        say("No texture shown large");
        return;
    }
    const ds::scenetexture& tex = w.view.s.textures[static_cast<std::size_t>(t)];
    // Saves the texture's own image at its own size, whatever zoom the window shows it at.
    if (const std::optional<std::string> name = savehere(tex.img, "tavrik-view-texture"))
        saved(*name, "texture '" + printable(tex.texname) + "', " + std::to_string(tex.img.width) +
                         "x" + std::to_string(tex.img.height));
}

} // namespace tavrik::programs::viewer
