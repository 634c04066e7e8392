// PKM reading and ETC1 decoding: any bytes give images of the announced size
// that decode, or a refusal.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/textures/CCTextureETC.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CCTextureETC* etc = new CCTextureETC();
    if (etc->initWithData(data, size, "fuzz.pkm")) {
        if (etc->getImageCount() < 1 || etc->getCompressedSize() + 16 != size)
            __builtin_trap();
        std::vector<unsigned char> pixels;
        if (!etc->decodeRGB565(&pixels) || pixels.size() != etc->getDecodedSize())
            __builtin_trap();
    }
    etc->release();
    return 0;
}
