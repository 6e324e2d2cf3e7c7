#pragma once

#include "gfx/ImageDecoder.h"

namespace pestrol {

// The picture resampled to `width` x `height` with bilinear filtering, on premultiplied
// alpha so that transparent pixels lend no colour to the edges they border. For a picture
// shown on an output of another scale: drawn there one texel per pixel, it is filtered once
// and clipped exactly wherever a frame cuts it.
DecodedImage ScaleImage(const Colour* pixels, int pitch, int width, int height, int toWidth,
    int toHeight);

} // namespace pestrol
