// PNG decoding (and the signature sniffing in front of it): any bytes give a
// picture of a sane size or a refusal, never a crash or a read past the
// input.
#include <cstddef>
#include <cstdint>

#include "engine/platform/CCImage.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    CCImage* image = new CCImage();
    if (image->initWithImageData(const_cast<uint8_t*>(data), static_cast<int>(size), CCImage::kFmtPng)) {
        if (image->getData() == nullptr || image->getWidth() == 0 || image->getHeight() == 0 ||
            image->getBitsPerComponent() != 8)
            __builtin_trap();
        // Premultiplied colours never exceed their alpha.
        const unsigned char* p = image->getData();
        if (image->isPremultipliedAlpha())
            for (int i = 0; i < image->getDataLen(); i += 4)
                if (p[i] > p[i + 3] || p[i + 1] > p[i + 3] || p[i + 2] > p[i + 3])
                    __builtin_trap();
    }
    image->release();
    return 0;
}
