// PVR reading: any bytes, with any GPU abilities, give levels that lie inside
// the data and fit their size, or a refusal.
#include <cstddef>
#include <cstdint>

#include "engine/textures/CCTexturePVR.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    // The first byte picks the GPU abilities; the rest is the file.
    ccPVRGPUSupport support;
    support.npot = (data[0] & 1) != 0;
    support.pvrtc = (data[0] & 2) != 0;
    support.bgra8888 = (data[0] & 4) != 0;
    CCTexturePVR* pvr = new CCTexturePVR();
    pvr->setGPUSupport(support);
    if (pvr->initWithData(data + 1, size - 1, "fuzz.pvr")) {
        const ccPVRTexturePixelFormatInfo* info = pvr->getFormatInfo();
        if (info == nullptr || pvr->getNumberOfMipmaps() > CC_PVRMIPMAP_MAX)
            __builtin_trap();
        if (info->compressed && !support.pvrtc)
            __builtin_trap();
        uint64_t w = pvr->getWidth(), h = pvr->getHeight();
        for (unsigned i = 0; i < pvr->getNumberOfMipmaps(); ++i) {
            const ccPVRMipmap& m = pvr->getMipmaps()[i];
            if (!info->compressed && m.len != w * h * (info->bpp / 8))
                __builtin_trap();
            // Touch every byte: a level outside the loader's copy would be
            // caught by the sanitizers.
            unsigned sum = 0;
            for (unsigned k = 0; k < m.len; ++k)
                sum += m.address[k];
            (void)sum;
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
    }
    pvr->release();
    return 0;
}
