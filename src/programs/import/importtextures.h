// tavrik-import's texture path: PNG images to one "BTX0" texture file.
#pragma once

#include <string>
#include <vector>

#include "ds/import/encode.h"

namespace tavrik::programs
{

struct importrun {
    std::vector<std::string> inputs; // the images
    std::string output;              // -o: the file to write
    std::string format;              // --format: a format's word; "": each image's own
    std::string palette;             // --palette: the one palette's name; "": one per texture
    bool dither = false;             // --dither
    std::string quality = "best";    // --quality: fast or best
    bool resize = false;             // --resize: other sizes made the nearest texture size
};

// Reads, checks and encodes every image of `run` and writes the texture file, with the lines
// that tavrik-import prints; gives the exit status. Nothing is written when an image fails.
int importtextures(const importrun& run);

// How near an encoded texture is, as its line says it: "exact" or "PSNR X dB".
std::string psnrtext(const ds::encodedtexture& e);

} // namespace tavrik::programs
