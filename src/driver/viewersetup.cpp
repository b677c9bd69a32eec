// setglstate and texturepass: the GL side of the viewer's start-up, before any frame is drawn.
#include "driver/viewersetup.h"

#include <GL/gl.h>

#include "formats/trace.h"
#include "texture/maketexture.h"

void setglstate()
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_ALPHA_TEST);
    glClearColor(0.2f, 0.2f, 0.2f, 0.0f);
}

void texturepass(tables& t)
{
    static const char* const equals =
        "===================================================================";
    if (!t.textures) return;
    traceline(equals);
    for (modelinfo& model : t.models) {
        maketexture(model);
        for (std::size_t i = 0; i < model.polys.size(); ++i) {
            const polyinfo& poly = model.polys[i];
            if (poly.matid == -1) continue;
            if (poly.matid < 0 || static_cast<std::size_t>(poly.matid) >= model.mats.size()) {
                // the readers refuse such a polygon; say so rather than read past the materials
                trace("poly %d '%s': matid = %d, no such material\n", static_cast<int>(i),
                      poly.name.c_str(), poly.matid);
                continue;
            }
            const matinfo& mat = model.mats[static_cast<std::size_t>(poly.matid)];
            trace("poly %d '%s': matid = %d, texname = '%s', palname = '%s'\n",
                  static_cast<int>(i), poly.name.c_str(), poly.matid, mat.texname.c_str(),
                  mat.palname.c_str());
        }
    }
    traceline(equals);
}
