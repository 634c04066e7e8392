#pragma once

// The check the PNG, JPEG and TIFF fuzz targets run on any bytes: decoding
// gives a picture of a sane size with 8 bits a component, or a refusal,
// never a crash or a read past the input; premultiplied colours never exceed
// their alpha.

#include <cstddef>
#include <cstdint>

#include "engine/platform/CCImage.h"

namespace imagefuzz {

inline int decodeAndCheck(const uint8_t* data, size_t size, engine::CCImage::EImageFormat format)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    engine::CCImage* image = new engine::CCImage();
    if (image->initWithImageData(const_cast<uint8_t*>(data), static_cast<int>(size), format)) {
        if (image->getData() == nullptr || image->getWidth() == 0 || image->getHeight() == 0 ||
            image->getBitsPerComponent() != 8)
            __builtin_trap();
        const unsigned char* p = image->getData();
        if (image->isPremultipliedAlpha())
            for (int i = 0; i < image->getDataLen(); i += 4)
                if (p[i] > p[i + 3] || p[i + 1] > p[i + 3] || p[i + 2] > p[i + 3])
                    __builtin_trap();
    }
    image->release();
    return 0;
}

} // namespace imagefuzz
