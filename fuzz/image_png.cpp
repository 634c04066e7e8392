// PNG decoding (and the signature sniffing in front of it) under the check
// of ImageFuzzSupport.h.
#include <cstddef>
#include <cstdint>

#include "fuzz/ImageFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return imagefuzz::decodeAndCheck(data, size, engine::CCImage::kFmtPng);
}
