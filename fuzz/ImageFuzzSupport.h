#pragma once

// The checks the picture fuzz targets run. Decoding (PNG, JPEG, TIFF) any
// bytes gives a picture of a sane size with 8 bits a component, or a
// refusal, never a crash or a read past the input; a rendered text is a
// premultiplied picture that holds its requested box; premultiplied colours
// never exceed their alpha.

#include <cstddef>
#include <cstdint>

#include "engine/platform/CCImage.h"

namespace imagefuzz {

inline void trapUnlessColoursWithinAlpha(const engine::CCImage* image)
{
    const unsigned char* p = image->getData();
    for (int i = 0; i < image->getDataLen(); i += 4)
        if (p[i] > p[i + 3] || p[i + 1] > p[i + 3] || p[i + 2] > p[i + 3])
            __builtin_trap();
}

// A text rendered into the picture: premultiplied, at least width by height.
inline void trapUnlessTextPicture(engine::CCImage* image, int width, int height)
{
    if (image->getData() == nullptr || !image->isPremultipliedAlpha() || image->getWidth() < width ||
        image->getHeight() < height)
        __builtin_trap();
    trapUnlessColoursWithinAlpha(image);
}

inline int decodeAndCheck(const uint8_t* data, size_t size, engine::CCImage::EImageFormat format)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    engine::CCImage* image = new engine::CCImage();
    if (image->initWithImageData(const_cast<uint8_t*>(data), static_cast<int>(size), format)) {
        if (image->getData() == nullptr || image->getWidth() == 0 || image->getHeight() == 0 ||
            image->getBitsPerComponent() != 8)
            __builtin_trap();
        if (image->isPremultipliedAlpha())
            trapUnlessColoursWithinAlpha(image);
    }
    image->release();
    return 0;
}

} // namespace imagefuzz
