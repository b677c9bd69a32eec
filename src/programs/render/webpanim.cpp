// The animated WebP through libwebp's animation encoder, every picture lossless with its
// colours kept exactly under transparent alpha too.
#include "programs/render/webpanim.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <webp/encode.h>
#include <webp/mux.h>

namespace tavrik::programs
{

// Pictures of one fixed size go one at a time into a libwebp animation encoder: startwebp makes
// it, addwebp feeds it, and writewebp ends and assembles the animation and hands the bytes to
// core::writewhole. The calls must come in that order. The size is kept beside the encoder so that
// addwebp can turn down a picture of another size, and webpclose frees both when the owning
// pointer goes.
struct webpanim {
    WebPAnimEncoder* encoder = nullptr;
    int width = 0, height = 0;
};

void webpclose::operator()(webpanim* w) const
{
    if (w->encoder) WebPAnimEncoderDelete(w->encoder);
    delete w;
}

webpanimptr startwebp(int width, int height, std::string& error)
{
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options)) {
        error = "the WebP library is not the one this program was built with";
        return nullptr;
    }
    options.anim_params.loop_count = 0; // loops for ever
    // Owned before the check, so the early return below frees the struct too, with `encoder` still
    // null.
    webpanimptr w(new webpanim{WebPAnimEncoderNew(width, height, &options), width, height});
    if (!w->encoder) {
        error = "the WebP encoder cannot be made for " + std::to_string(width) + "x" +
                std::to_string(height) + " pictures";
        return nullptr;
    }
    return w;
}

bool addwebp(webpanim& w, const core::image& picture, int ms, std::string& error)
{
    WebPConfig config;
    WebPPicture pic;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&pic)) {
        error = "the WebP library is not the one this program was built with";
        return false;
    }
    config.lossless = 1;
    config.exact = 1; // the colours under alpha 0 as drawn
    pic.use_argb = 1;
    pic.width = w.width;
    pic.height = w.height;
    // The sizes are compared first because the import reads height rows of 4 * width bytes, 2048 a
    // row at width 512, and would run past a smaller picture.
    const bool imported =
        picture.width == w.width && picture.height == w.height &&
        WebPPictureImportRGBA(&pic, reinterpret_cast<const std::uint8_t*>(picture.texels.data()),
                              4 * w.width);
    const bool added = imported && WebPAnimEncoderAdd(w.encoder, &pic, ms, &config);
    if (!added)
        error = imported
                    ? std::string("the WebP encoder failed: ") + WebPAnimEncoderGetError(w.encoder)
                    : "the picture cannot be taken into the WebP encoder";
    WebPPictureFree(&pic);
    return added;
}

bool writewebp(webpanim& w, int endms, const core::outpath& where, const core::inputfiles* inputs,
               std::string& error)
{
    WebPData data;
    WebPDataInit(&data);
    // A null picture ends the animation and sets how long the last one stays: started at 100 with
    // `endms` 150, it shows for 50 ms.
    if (!WebPAnimEncoderAdd(w.encoder, nullptr, endms, nullptr) ||
        !WebPAnimEncoderAssemble(w.encoder, &data)) {
        error = std::string("the WebP encoder failed: ") + WebPAnimEncoderGetError(w.encoder);
        return false;
    }
    // The span only borrows the encoder's bytes, so they are cleared after the write.
    core::result<void> written =
        core::writewhole(where, std::span<const std::uint8_t>(data.bytes, data.size), inputs);
    WebPDataClear(&data);
    if (written) return true;
    error = "cannot write " + core::pathof(where) + ": " + written.error().text;
    return false;
}

} // namespace tavrik::programs
