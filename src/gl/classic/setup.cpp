// The classic viewer's GL state, texture pass and filters.
#include "gl/classic/setup.h"

#include <GL/gl.h>

#include <algorithm>

#include "core/printable.h"
#include "gl/classic/maketexture.h"

namespace tavrik::gl
{

namespace
{

const char* const equalsline =
    "===================================================================";

// Traces one line per polygon that names a material. A matid of -1 is passed over silently, while
// any other index outside m.mats gets its own line instead of being used to read the vector.
void listpolys(const classic::modelinfo& m, core::tracesink dump)
{
    for (std::size_t i = 0; i < m.polys.size(); ++i) {
        const classic::polyinfo& p = m.polys[i];
        const std::string name = core::printable(p.name);
        if (p.matid == -1) continue;
        if (p.matid < 0 || static_cast<std::size_t>(p.matid) >= m.mats.size()) {
            core::trace(dump, "poly %zu '%s': matid = %d, no such material\n", i, name.c_str(),
                        p.matid);
            continue;
        }
        const core::matinfo& mat = m.mats[p.matid];
        core::trace(dump, "poly %zu '%s': matid = %d, texname = '%s', palname = '%s'\n", i,
                    name.c_str(), p.matid, core::printable(mat.texname).c_str(),
                    core::printable(mat.palname).c_str());
    }
}

} // namespace

void setglstate()
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE);
    // Fragments of zero alpha are dropped before they write colour or depth, so what lies behind a
    // texture's holes can still be drawn.
    glAlphaFunc(GL_GREATER, 0.0f);
    glEnable(GL_ALPHA_TEST);
    glClearColor(0.2f, 0.2f, 0.2f, 0.0f);
}

// Each model starts again at texture name 1, so where two models upload a material of the same
// index, the later model's image stays.
void texturepass(classic::tables& t, core::tracesink dump)
{
    if (!t.textures) return;
    core::traceline(dump, equalsline);
    for (classic::modelinfo& m : t.models) {
        maketexture(m, dump);
        listpolys(m, dump);
    }
    core::traceline(dump, equalsline);
}

// With texcount 5 and models of 3 and 8 materials this gives 8; with texcount 10 it gives 10.
int lasttexname(const classic::tables& t)
{
    int last = t.texcount;
    for (const classic::modelinfo& m : t.models)
        last = std::max(last, static_cast<int>(m.mats.size()));
    return t.textures ? last : 0;
}

// A null table gives last = 0 and the loop does nothing. Otherwise the highest name is left bound
// afterwards.
void setfilters(const classic::tables* t, int on)
{
    GLint filter = on ? GL_LINEAR : GL_NEAREST;
    int last = t ? lasttexname(*t) : 0;
    for (int name = 1; name <= last; ++name) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
}

} // namespace tavrik::gl
