// maketexture: decodes, traces and uploads the textures of one model; called by the viewer's
// start-up.
#include "gl/classic/maketexture.h"

#include "core/decode.h"
#include "core/printable.h"

#include <GL/gl.h>

#include <new>

namespace tavrik::gl
{

// Works through the materials in index order, and each one is decoded, traced, uploaded and then
// stripped of its source data before the next, so a failed allocation leaves the earlier ones
// finished.
int maketexture(classic::modelinfo& model, core::tracesink dump)
{
    core::trace(dump, "DEBUG: making texture for model '%s'...\n",
                core::printable(model.name).c_str());
    for (std::size_t i = 0; i < model.mats.size(); ++i) {
        core::matinfo& m = model.mats[i];
        if (m.format == 0) continue;
        core::image img;
        try {
            img = core::decodematerial(m);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        // Taken before the decoded size replaces the material's own: a 64 x 32 material that
        // decodes to 128 x 32 still traces pixelnum = 2048.
        const int pixelnum = m.width * m.height;
        m.width = img.width;
        m.height = img.height;
        core::trace(dump, "convert matid = %d\n", int(i));
        core::trace(dump, "\ttex '%s': %s [%d,%d] texsize = %08x\n",
                    core::printable(m.texname).c_str(), core::formatname(m.format), m.width,
                    m.height, m.texsize);
        core::trace(dump, "\tpal '%s': pixelnum = %d, repeat = %02x\n",
                    core::printable(m.palname).c_str(), pixelnum, m.repeat);

        // Name 0 is OpenGL's default texture, hence the + 1, which drawpoly repeats when it binds.
        glBindTexture(GL_TEXTURE_2D, GLuint(i + 1));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m.width, m.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.texels.data());
        // Only level 0 is uploaded, and the default minifying filter would need mipmaps.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        // Swapping with an empty temporary gives the memory back, where clear() would keep the
        // capacity.
        std::vector<std::uint8_t>().swap(m.texdata);
        std::vector<core::rgba>().swap(m.paldata);
    }
    return 1;
}

} // namespace tavrik::gl
