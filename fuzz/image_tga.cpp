// TGA reading: any bytes give a loaded picture whose pixels are all there,
// or a status and no pixels.
#include <cstddef>
#include <cstdint>

#include "engine/support/image_support/TGAlib.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    tImageTGA* tga = tgaLoadBuffer(data, size, "fuzz.tga");
    if (tga == nullptr)
        return 0;
    if (tga->status == TGA_OK) {
        if (tga->imageData == nullptr || tga->width <= 0 || tga->height <= 0)
            __builtin_trap();
        size_t bytes = size_t(tga->width) * size_t(tga->height) * (tga->pixelDepth / 8);
        unsigned sum = 0;
        for (size_t i = 0; i < bytes; ++i)
            sum += tga->imageData[i];
        (void)sum;
    } else if (tga->imageData != nullptr) {
        __builtin_trap();
    }
    tgaDestroy(tga);
    return 0;
}
