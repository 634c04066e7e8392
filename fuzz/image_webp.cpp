// WebP decoding: any bytes give a picture with straight alpha or a refusal,
// never a crash or a read past the input.
#include <cstddef>
#include <cstdint>

#include "engine/platform/CCImage.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    CCImage* image = new CCImage();
    if (image->initWithImageData(const_cast<uint8_t*>(data), static_cast<int>(size), CCImage::kFmtWebp)) {
        if (image->getData() == nullptr || image->getWidth() == 0 || image->getHeight() == 0 ||
            image->isPremultipliedAlpha())
            __builtin_trap();
        // Every pixel is readable.
        unsigned sum = 0;
        for (int i = 0; i < image->getDataLen(); ++i)
            sum += image->getData()[i];
        (void)sum;
    }
    image->release();
    return 0;
}
