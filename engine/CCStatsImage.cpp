#include "engine/CCStatsImage.h"

#include <vector>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCImage.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

const char* const kStatsImageKey = "cc_fps_images";

namespace {

// 5 x 7 glyphs of ". / 0 1 2 3 4 5 6 7 8 9", one row of bits per line, the
// leftmost pixel in the highest of five bits.
const unsigned char kGlyphs[12][7] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C},  // .
    {0x01, 0x02, 0x02, 0x04, 0x08, 0x08, 0x10},  // /
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E},  // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},  // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F},  // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},  // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02},  // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},  // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E},  // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},  // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E},  // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},  // 9
};

// Each font pixel becomes 2 x 2 image pixels. The glyph sits near the foot
// of its 12 x 32 cell, within its lowest 17 rows: the director stacks the
// three labels 17 cell rows apart, so taller glyphs would run into the line
// above.
const int kImageWidth = 256;
const int kImageHeight = 32;
const int kScaleX = 2, kScaleY = 2;
const int kLeft = 1, kTop = 16;

} // namespace

CCTexture2D* ccStatsTexture()
{
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    if (CCTexture2D* texture = cache->textureForKey(kStatsImageKey)) {
        return texture;
    }
    std::vector<unsigned char> pixels(kImageWidth * kImageHeight * 4, 0);
    for (int g = 0; g < 12; ++g) {
        for (int row = 0; row < 7; ++row) {
            for (int col = 0; col < 5; ++col) {
                if (!(kGlyphs[g][row] & (0x10 >> col))) {
                    continue;
                }
                for (int dy = 0; dy < kScaleY; ++dy) {
                    for (int dx = 0; dx < kScaleX; ++dx) {
                        const int x = g * static_cast<int>(kStatsCellWidth) + kLeft + col * kScaleX + dx;
                        const int y = kTop + row * kScaleY + dy;
                        unsigned char* p = &pixels[(y * kImageWidth + x) * 4];
                        p[0] = p[1] = p[2] = p[3] = 255;
                    }
                }
            }
        }
    }
    CCImage* image = new CCImage();
    CCTexture2D* texture = nullptr;
    if (image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData, kImageWidth,
                                 kImageHeight, 8)) {
        texture = cache->addUIImage(image, kStatsImageKey);
    }
    image->release();
    if (texture == nullptr) {
        CCLog("CCDirector: the statistics picture could not be made");
    }
    return texture;
}

void ccStatsTextureRemove()
{
    CCTextureCache::sharedTextureCache()->removeTextureForKey(kStatsImageKey);
}

} // namespace engine
