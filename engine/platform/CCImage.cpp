// The platform-independent half of CCImage: reading files, WebP and raw
// pixels. PNG, JPEG and TIFF decoding, saving and text rendering live in the
// platform layer.
#include "engine/platform/CCImage.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <webp/decode.h>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"

namespace engine {

// Starts empty: no pixel buffer, zero size and both flags false, so the getters and the destructor
// work on an image that never loaded.
CCImage::CCImage()
    : m_nWidth(0)
    , m_nHeight(0)
    , m_nBitsPerComponent(0)
    , m_pData(nullptr)
    , m_bHasAlpha(false)
    , m_bPreMulti(false)
{
}

// The pixel buffer is owned by the image and came from malloc (see adopt), so it is released with
// std::free. A null pointer from an image that never loaded is a no-op here.
CCImage::~CCImage()
{
    std::free(m_pData);
}

void CCImage::adopt(unsigned char* pixels, int width, int height, int bitsPerComponent, bool hasAlpha,
                    bool premultiplied)
{
    // The old buffer is freed only here, after a decoder has succeeded, so a failed load leaves
    // the previous picture in place. The unsigned short casts do not lose bits because every
    // caller first limits the sides to 65535 or less.
    std::free(m_pData);
    m_pData = pixels;
    m_nWidth = static_cast<unsigned short>(width);
    m_nHeight = static_cast<unsigned short>(height);
    m_nBitsPerComponent = bitsPerComponent;
    m_bHasAlpha = hasAlpha;
    m_bPreMulti = premultiplied;
}

bool CCImage::initWithImageFile(const char* strPath, EImageFormat imageType)
{
    if (strPath == nullptr) {
        CCLog("CCImage: load called without a path");
        return false;
    }
    // Only this entry point resolves the name through the file utilities; the thread-safe variant
    // takes the full path as given.
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(strPath);
    return initWithImageFileThreadSafe(fullPath.c_str(), imageType);
}

bool CCImage::initWithImageFileThreadSafe(const char* fullpath, EImageFormat imageType)
{
    if (fullpath == nullptr) {
        CCLog("CCImage: load called without a path");
        return false;
    }
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(fullpath, "rb", &size);
    if (data == nullptr) {
        CCLog("CCImage: can not read \"%s\"", fullpath);
        return false;
    }
    std::string error;
    // A file of zero bytes is never handed to a decoder; it fails with its own message. Raw format
    // is not usable from a file: the size passed here is 0x0, which the raw decoder refuses.
    bool ok = size > 0 ? decodeData(data, size, imageType, 0, 0, 8, &error) : false;
    if (size == 0)
        error = "the file is empty";
    delete[] data;
    if (!ok)
        CCLog("CCImage: can not load \"%s\": %s", fullpath, error.c_str());
    return ok;
}

bool CCImage::initWithImageData(void* pData, int nDataLen, EImageFormat eFmt, int nWidth, int nHeight,
                                int nBitsPerComponent)
{
    std::string error;
    // Checking below 1 also rejects a negative length before it is cast to size_t, where it would
    // become huge.
    if (pData == nullptr || nDataLen < 1)
        error = "no data";
    else if (decodeData(static_cast<const unsigned char*>(pData), static_cast<size_t>(nDataLen), eFmt, nWidth,
                        nHeight, nBitsPerComponent, &error))
        return true;
    CCLog("CCImage: can not decode image data: %s", error.c_str());
    return false;
}

bool CCImage::decodeData(const unsigned char* data, size_t length, EImageFormat format, int width, int height,
                         int bitsPerComponent, std::string* error)
{
    // Width, height and bits per component reach only the raw decoder. PNG, JPEG, TIFF and
    // kFmtUnKnown all go to the platform decoder, which identifies the data by its signature.
    switch (format) {
    case kFmtWebp:
        return _initWithWebpData(data, length, error);
    case kFmtRawData:
        return _initWithRawData(data, length, width, height, bitsPerComponent, error);
    default:
        return _initWithPlatformData(data, length, error);
    }
}

bool CCImage::_initWithWebpData(const unsigned char* data, size_t length, std::string* error)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        *error = "the WebP decoder does not match its library";
        return false;
    }
    // This reads only the header, so an oversized or broken image is refused before any pixel
    // memory is allocated.
    if (WebPGetFeatures(data, length, &config.input) != VP8_STATUS_OK) {
        *error = "not WebP data, or its header is corrupt";
        return false;
    }
    const int width = config.input.width;
    const int height = config.input.height;
    // The product is taken in unsigned long long so that two large sides cannot overflow int. For
    // example, 2048x2048 is exactly kMaxPixels and passes, while 4096x2048 stays within kMaxSide
    // per side but is 8388608 pixels and is refused.
    if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxSide) || height > static_cast<int>(kMaxSide) ||
        static_cast<unsigned long long>(width) * height > kMaxPixels) {
        *error = "the WebP image has an unusable size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    const size_t bytes = size_t(width) * size_t(height) * 4;
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (pixels == nullptr) {
        *error = "no memory for " + std::to_string(bytes) + " bytes of pixels";
        return false;
    }
    config.output.colorspace = MODE_RGBA;
    // The decoder writes straight into our malloc'd buffer. With external memory set,
    // WebPFreeDecBuffer leaves that buffer alone, so it is still ours to free on failure or to
    // adopt on success.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = pixels;
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = bytes;
    VP8StatusCode status = WebPDecode(data, length, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) {
        std::free(pixels);
        *error = status == VP8_STATUS_NOT_ENOUGH_DATA ? "the WebP data ends early"
                                                      : "the WebP data is corrupt (status " +
                                                            std::to_string(static_cast<int>(status)) + ")";
        return false;
    }
    adopt(pixels, width, height, 8, true, false);
    return true;
}

bool CCImage::_initWithRawData(const unsigned char* data, size_t length, int nWidth, int nHeight,
                               int nBitsPerComponent, std::string* error)
{
    // Sides over 0xFFFF would not fit the unsigned short size fields. kMaxMadePixels (67108864)
    // caps the buffer at 256 MB.
    if (nWidth <= 0 || nHeight <= 0 || nWidth > 0xFFFF || nHeight > 0xFFFF ||
        static_cast<unsigned long long>(nWidth) * nHeight > kMaxMadePixels) {
        *error = "raw pixels need a usable size, not " + std::to_string(nWidth) + "x" + std::to_string(nHeight);
        return false;
    }
    const size_t bytes = size_t(nWidth) * size_t(nHeight) * 4;
    // The data must hold at least width * height * 4 bytes. For 100x50 that is 20000; longer data
    // is accepted, and only its first 20000 bytes are copied.
    if (length < bytes) {
        *error = "raw data of " + std::to_string(length) + " bytes is shorter than the " + std::to_string(bytes) +
                 " bytes of " + std::to_string(nWidth) + "x" + std::to_string(nHeight) + " RGBA pixels";
        return false;
    }
    unsigned char* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (pixels == nullptr) {
        *error = "no memory for " + std::to_string(bytes) + " bytes of pixels";
        return false;
    }
    std::memcpy(pixels, data, bytes);
    adopt(pixels, nWidth, nHeight, nBitsPerComponent, true, false);
    return true;
}

bool CCImage::initWithString(const char* pText, int nWidth, int nHeight, ETextAlign eAlignMask,
                             const char* pFontName, int nSize)
{
    // White tint, no shadow and no stroke, passed through to the full renderer.
    return initWithStringShadowStroke(pText, nWidth, nHeight, eAlignMask, pFontName, nSize, 1, 1, 1, false, 0, 0, 0,
                                      0, false, 1, 1, 1, 1);
}

} // namespace engine
