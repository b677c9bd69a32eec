// An animated WebP written picture by picture: lossless, looping, each picture shown from its
// time on; used by tavrik-render --ds --frames A:B[:S] OUT.webp.
#pragma once

#include <memory>
#include <string>

#include "core/decode.h"
#include "core/writewhole.h"

namespace tavrik::programs
{

struct webpanim; // the encoder and the pictures it holds, encoded

struct webpclose {
    void operator()(webpanim* w) const;
};
using webpanimptr = std::unique_ptr<webpanim, webpclose>;

// An animation of `width` x `height` pictures; none, with `error` set, when the encoder cannot
// be made.
webpanimptr startwebp(int width, int height, std::string& error);
// The picture (its size the animation's, top row first) shown from `ms` milliseconds on, which
// must rise from picture to picture and start at 0. False, with `error` set, when it cannot be
// encoded.
bool addwebp(webpanim& w, const core::image& picture, int ms, std::string& error);
// Writes the animation, the last picture shown until `endms`, to `where` whole, never over one
// of `inputs`; false with `error`.
bool writewebp(webpanim& w, int endms, const core::outpath& where, const core::inputfiles* inputs,
               std::string& error);

} // namespace tavrik::programs
