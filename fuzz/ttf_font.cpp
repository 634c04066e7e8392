// fuzz-max-len: 65536
// fuzz-smoke-runs: 400
// Font files, as a layout names them ("fonts/x.ttf", found in the bundle or
// the writable folder): any bytes in a .ttf file must render a text that
// uses the face as a premultiplied picture of at least the requested box,
// or be refused (the face unusable, the default face used instead), never
// crash. Byte 0 picks the size, the box, the stroke and the shadow; the
// rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCImage.h"
#include "fuzz/ImageFuzzSupport.h"

using namespace engine;

namespace {

void quietLog(const char*) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    CCLogSetHook(quietLog);
    // Each file is a new face: faces are opened once per file name and kept.
    // The file goes once the face is open; the face keeps what it read.
    static unsigned long count = 0;
    const std::string path =
        "/tmp/fuzz-ttf-" + std::to_string(getpid()) + "-" + std::to_string(count++) + ".ttf";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    const int sizes[] = {1, 12, 20, 47};
    const int fontSize = sizes[data[0] & 3];
    const int width = (data[0] & 4) ? 64 : 0;
    const int height = (data[0] & 8) ? 40 : 0;
    const bool stroke = (data[0] & 16) != 0;
    const bool shadow = (data[0] & 32) != 0;
    CCImage* image = new CCImage();
    if (image->initWithStringShadowStroke("Abc xyz\n0123 \xE6\xB5\x8B\xE8\xAF\x95", width, height,
                                          CCImage::kAlignCenter, path.c_str(), fontSize, 1, 0.5f, 0, shadow, 2,
                                          -2, 1, 2, stroke, 0, 0, 1, 1.5f)) {
        imagefuzz::trapUnlessTextPicture(image, width, height);
    }
    image->release();
    std::remove(path.c_str());
    return 0;
}
