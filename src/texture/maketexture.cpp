// maketexture: decodes, traces and uploads the textures of one model; called by the viewer's
// start-up.
#include "texture/maketexture.h"

#include "formats/trace.h"
#include "texture/decode.h"

#include <GL/gl.h>

#include <new>

// Each material with a format is decoded, uploaded under its own texture name and then loses its
// compressed data, so a second call could not decode it again. The result is 1, or 0 at the first
// failed allocation, with earlier uploads left in place.
int maketexture(modelinfo& model)
{
    trace("DEBUG: making texture for model '%s'...\n", model.name.c_str());
    for (std::size_t i = 0; i < model.mats.size(); ++i) {
        matinfo& m = model.mats[i];
        if (m.format == 0) continue;
        image img;
        try {
            img = decodematerial(m);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        // Taken before the stored size is replaced by the decoded one, which mirroring can double.
        const int pixelnum = m.width * m.height;
        m.width = img.width;
        m.height = img.height;
        trace("convert matid = %d\n", int(i));
        trace("\ttex '%s': %s [%d,%d] texsize = %08x\n", m.texname.c_str(), formatname(m.format),
              m.width, m.height, m.texsize);
        trace("\tpal '%s': pixelnum = %d, repeat = %02x\n", m.palname.c_str(), pixelnum, m.repeat);

        glBindTexture(GL_TEXTURE_2D, GLuint(i + 1));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m.width, m.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     img.texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

        // Swapping with a temporary frees the memory; clear() would keep the capacity.
        std::vector<std::uint8_t>().swap(m.texdata);
        std::vector<rgba>().swap(m.paldata);
    }
    return 1;
}
