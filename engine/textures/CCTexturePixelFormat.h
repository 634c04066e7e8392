#pragma once

// The pixel formats of textures, shared by the texture object and the
// compressed-texture loaders that tell it what their data holds. The values
// are those the scripts see.

namespace engine {

typedef enum {
    kCCTexture2DPixelFormat_RGBA8888 = 0,
    kCCTexture2DPixelFormat_RGB888 = 1,
    kCCTexture2DPixelFormat_RGB565 = 2,
    kCCTexture2DPixelFormat_A8 = 3,
    kCCTexture2DPixelFormat_I8 = 4,
    kCCTexture2DPixelFormat_AI88 = 5,
    kCCTexture2DPixelFormat_RGBA4444 = 6,
    kCCTexture2DPixelFormat_RGB5A1 = 7,
    kCCTexture2DPixelFormat_PVRTC4 = 8,
    kCCTexture2DPixelFormat_PVRTC2 = 9,
    // ETC1 textures store the GL format constant of their data (the value
    // of kCCETC1PixelFormat below); named here so that the enumeration can
    // hold it.
    kCCTexture2DPixelFormat_ETC1 = 0x8D64,

    kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,
} CCTexture2DPixelFormat;

// The GL format constant of ETC1 data (GL_OES_compressed_ETC1_RGB8_texture),
// which an ETC1 texture stores as its pixel format.
const unsigned int kCCETC1PixelFormat = 0x8D64;

} // namespace engine
