// encodetextures: images to the DS's texel formats, each in the format it asks for or the one
// chosen for it, with the palettes they need; tavrik-import and the model import call it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/decode.h"
#include "ds/import/records.h"

namespace tavrik::ds
{

struct sourceimage {
    std::string name; // the texture's name, at most 16 bytes
    core::image img;  // its sides powers of two from 8 to 1024
};

struct encodeoptions {
    std::optional<texformat> format; // none: each image's own, as formatfor() chooses it
    bool dither = false;             // error diffusion where colours are reduced
    quality q = quality::best;
    std::string palette; // "": a palette per texture, named as it; else one of this name that
                         // every texture shares, all in one format
};

struct encodedtexture {
    texentry tex;
    std::ptrdiff_t palette = -1; // its palette in the set; -1: none (direct colour)
    bool exact = false;          // shows its image exactly, under the DS's widening or the
                                 // classic one
    double psnr = 0;             // of what the DS shows against the image, in dB, when not exact
};

struct textureset {
    std::vector<encodedtexture> textures; // in the order of the images
    std::vector<palentry> palettes;
};

// Without a format, each image (or all together, with a shared palette) takes the palette
// format that holds it exactly in the fewest bytes; else 4x4 or direct colour when one holds it
// exactly (4x4 first); else 4x4 when no pixel is translucent, else a3i5 or a5i3, whichever
// shows it nearer. A format that cannot hold an image exactly holds it as near as it
// can: colours quantised, pixels below alpha 128 transparent where the format has one bit of
// alpha.
textureset encodetextures(std::span<const sourceimage> images, const encodeoptions& o);

} // namespace tavrik::ds
