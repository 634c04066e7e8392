// PKM (ETC1) file reading and software decoding.
#include "engine/textures/CCTextureETC.h"

#include <cstring>
#include <new>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/support/CCByteOrder.h"
#include "engine/support/ccUtils.h"
#include "engine/textures/etc1.h"

namespace engine {

namespace {

// Length of the PKM header, which is also the offset getImageData adds before the first image.
const size_t kETCHeaderSize = 16;

} // namespace

CCTextureETC::CCTextureETC()
    : m_pData(nullptr)
    , m_nVersion(0)
    , m_uWidth(0)
    , m_uHeight(0)
    , m_uImageWidth(0)
    , m_uImageHeight(0)
    , m_uImageSize(0)
    , m_bHasAtlasAlpha(false)
    , m_bHasPremultAlpha(false)
{
}

CCTextureETC::~CCTextureETC()
{
    reset();
}

void CCTextureETC::reset()
{
    // Frees the owned file buffer and zeroes every size and flag. m_name is left for takeData to
    // overwrite.
    delete[] m_pData;
    m_pData = nullptr;
    m_nVersion = 0;
    m_uWidth = m_uHeight = 0;
    m_uImageWidth = m_uImageHeight = 0;
    m_uImageSize = 0;
    m_bHasAtlasAlpha = false;
    m_bHasPremultAlpha = false;
}

const unsigned char* CCTextureETC::getImageData(int index) const
{
    if (m_pData == nullptr || index < 0 || index >= getImageCount())
        return nullptr;
    // Images lie back to back after the header. For a 64x64 "12" file, image 0 starts at byte 16
    // and image 1 at 16 + 2048.
    return m_pData + kETCHeaderSize + size_t(index) * m_uImageSize;
}

bool CCTextureETC::initWithFile(const char* file)
{
    if (file == nullptr) {
        reset();
        CCLog("CCTextureETC: load called without a file name");
        return false;
    }
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(file);
    return loadTexture(fullPath.c_str());
}

bool CCTextureETC::loadTexture(const char* fullPath)
{
    reset();
    if (fullPath == nullptr) {
        CCLog("CCTextureETC: load called without a path");
        return false;
    }
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(fullPath, "rb", &size);
    if (data == nullptr) {
        CCLog("CCTextureETC: can not read \"%s\"", fullPath);
        return false;
    }
    return takeData(data, size, fullPath);
}

bool CCTextureETC::initWithData(const unsigned char* data, size_t length, const char* name)
{
    reset();
    if (name == nullptr)
        name = "PKM data";
    if (data == nullptr && length > 0) {
        CCLog("CCTextureETC: no data for \"%s\"", name);
        return false;
    }
    // At least one byte is allocated, so takeData always gets a buffer it can delete[]. A
    // zero-length input then fails the header-length check.
    unsigned char* copy = new (std::nothrow) unsigned char[length > 0 ? length : 1];
    if (copy == nullptr) {
        CCLog("CCTextureETC: no memory for the %zu bytes of \"%s\"", length, name);
        return false;
    }
    if (length > 0)
        std::memcpy(copy, data, length);
    return takeData(copy, length, name);
}

bool CCTextureETC::takeData(unsigned char* data, size_t length, const char* name)
{
    reset();
    m_name = name;
    // takeData owns `data` from the start: every refusal deletes it, and on success it becomes
    // m_pData.
    auto refuse = [&](void) {
        delete[] data;
        return false;
    };

    if (length < kETCHeaderSize) {
        CCLog("CCTextureETC: \"%s\" is too short for a PKM header (%zu bytes)", name, length);
        return refuse();
    }
    if (std::memcmp(data, "PKM ", 4) != 0) {
        CCLog("CCTextureETC: \"%s\" is not a PKM file", name);
        return refuse();
    }
    int version = 0;
    // Only '1' followed by '0' to '2' is accepted, giving 10, 11 or 12; anything else leaves 0.
    if (data[4] == '1' && data[5] >= '0' && data[5] <= '2')
        version = 10 + (data[5] - '0');
    if (version == 0) {
        CCLog("CCTextureETC: \"%s\" has PKM version \"%c%c\"; \"10\", \"11\" and \"12\" are supported", name,
              data[4] >= 0x20 && data[4] < 0x7F ? data[4] : '?', data[5] >= 0x20 && data[5] < 0x7F ? data[5] : '?');
        return refuse();
    }
    unsigned int encodedWidth = readBE16(data + 8);
    unsigned int encodedHeight = readBE16(data + 10);
    unsigned int width = readBE16(data + 12);
    unsigned int height = readBE16(data + 14);
    // The encoded size must equal the real size rounded up to a multiple of 4: a width of 30 needs
    // an encoded width of 32.
    if ((encodedWidth & 3) || (encodedHeight & 3) || encodedWidth != ((width + 3) & ~3u) ||
        encodedHeight != ((height + 3) & ~3u)) {
        CCLog("CCTextureETC: \"%s\" has an encoded size %ux%u that does not match its size %ux%u", name,
              encodedWidth, encodedHeight, width, height);
        return refuse();
    }
    // ETC1 stores 4 bits per pixel, so a 64x64 image takes 64*64/2 = 2048 bytes. A "12" file holds
    // two such images and is exactly 16 + 4096 bytes long.
    size_t imageSize = size_t(encodedWidth) * encodedHeight / 2;
    size_t dataSize = version == 12 ? imageSize * 2 : imageSize;
    if (length != kETCHeaderSize + dataSize) {
        CCLog("CCTextureETC: \"%s\" is %zu bytes long; a %ux%u PKM \"%d\" file is %zu bytes", name, length, width,
              height, version, kETCHeaderSize + dataSize);
        return refuse();
    }
    // An odd height can not split into equal colour and alpha halves.
    if (version == 11 && (height & 1)) {
        CCLog("CCTextureETC: \"%s\" has the odd height %u; a PKM \"11\" file holds two halves", name, height);
        return refuse();
    }
    if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
        CCLog("load ETC texture with NPOT %s(%dx%d)", name, static_cast<int>(width), static_cast<int>(height));
        return refuse();
    }

    m_pData = data;
    m_nVersion = version;
    m_uImageWidth = width;
    m_uImageHeight = height;
    m_uImageSize = static_cast<unsigned int>(imageSize);
    m_uWidth = width;
    // Example: a "11" file of 64x128 reports 64x64, while the stored image stays 64x128.
    m_uHeight = version == 11 ? height / 2 : height;
    m_bHasAtlasAlpha = version == 11;
    m_bHasPremultAlpha = version == 11;
    return true;
}

bool CCTextureETC::decodeRGB565(std::vector<unsigned char>* out) const
{
    if (out == nullptr)
        return false;
    out->clear();
    if (m_pData == nullptr) {
        CCLog("CCTextureETC: nothing loaded to decode");
        return false;
    }
    const size_t imageBytes = getDecodedImageSize();
    // The output is sized and zero-filled for every image up front. Image i is decoded at offset i
    // * width * 2 * height.
    out->assign(imageBytes * getImageCount(), 0);
    for (int i = 0; i < getImageCount(); ++i) {
        // Asks for 2 bytes per pixel and a row stride of width * 2, which is the tight layout
        // getDecodedImageSize counts.
        if (etc1_decode_image(getImageData(i), out->data() + i * imageBytes, m_uImageWidth, m_uImageHeight, 2,
                              m_uImageWidth * 2) != 0) {
            CCLog("CCTextureETC: can not decode image %d of \"%s\"", i, m_name.c_str());
            out->clear();
            return false;
        }
    }
    return true;
}

} // namespace engine
