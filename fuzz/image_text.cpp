// Text rendering: any text, size, box, alignment, stroke and shadow give a
// premultiplied picture that holds the requested box, or a refusal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/CCImage.h"
#include "fuzz/ImageFuzzSupport.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8 || size > 168)
        return 0;
    // Eight bytes of parameters, then the text.
    const int width = data[0] % 4 == 0 ? 0 : data[0];
    const int height = data[1] % 4 == 0 ? 0 : data[1] / 2;
    const int alignments[] = {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33, 0x44, 0x00};
    const auto align = static_cast<CCImage::ETextAlign>(alignments[data[2] % 11]);
    const int fontSize = data[3] % 48;
    const char* fonts[] = {"simhei", "Helvetica", "微软雅黑", "Marker Felt", "missing", "", "fonts/x.ttf"};
    const char* font = fonts[data[4] % 7];
    const bool stroke = (data[5] & 1) != 0;
    const bool shadow = (data[5] & 2) != 0;
    const float strokeSize = (data[6] % 16) / 4.0f;
    const float offset = static_cast<float>(static_cast<int8_t>(data[7]) / 16);
    std::string text(reinterpret_cast<const char*>(data + 8), size - 8);

    CCImage* image = new CCImage();
    if (image->initWithStringShadowStroke(text.c_str(), width, height, align, font, fontSize, 1, 0.5f, 0, shadow,
                                          offset, -offset, 1, 2, stroke, 0, 0, 1, strokeSize)) {
        imagefuzz::trapUnlessTextPicture(image, width, height);
    }
    image->release();
    return 0;
}
