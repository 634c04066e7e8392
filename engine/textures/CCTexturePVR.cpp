// PVR file reading: header checks, format lookup and mipmap levels.
#include "engine/textures/CCTexturePVR.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/CCConfiguration.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/support/CCByteOrder.h"
#include "engine/support/ccUtils.h"
#include "engine/support/zip_support/ZipUtils.h"

namespace engine {

namespace {

// Both header versions are read as 52 bytes. Pixel data, or the version 3 metadata, follows.
const size_t kPVRHeaderSize = 52;

// The row order must match kFormats and kRowNames, since rowIndex and the log lines index both by
// position.
enum FormatRow {
    kRowBGRA8888,
    kRowRGBA8888,
    kRowRGBA4444,
    kRowRGBA5551,
    kRowRGB565,
    kRowRGB888,
    kRowA8,
    kRowI8,
    kRowAI88,
    kRowPVRTC2RGB,
    kRowPVRTC2RGBA,
    kRowPVRTC4RGB,
    kRowPVRTC4RGBA,
    kRowCount
};

// bpp is bits per pixel and drives levelBytes. The compressed column selects block sizing, and the
// alpha column gives version 3 files their alpha flag.
const ccPVRTexturePixelFormatInfo kFormats[kRowCount] = {
    {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kCCTexture2DPixelFormat_RGBA4444},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kCCTexture2DPixelFormat_RGB5A1},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kCCTexture2DPixelFormat_RGB565},
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kCCTexture2DPixelFormat_RGB888},
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_A8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_I8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true, kCCTexture2DPixelFormat_AI88},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 2, true, false, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 2, true, true, kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 4, true, false, kCCTexture2DPixelFormat_PVRTC4},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 4, true, true, kCCTexture2DPixelFormat_PVRTC4},
};

const char* const kRowNames[kRowCount] = {
    "BGRA8888", "RGBA8888", "RGBA4444", "RGBA5551", "RGB565", "RGB888", "A8", "I8", "AI88",
    "PVRTC 2bpp RGB", "PVRTC 2bpp RGBA", "PVRTC 4bpp RGB", "PVRTC 4bpp RGBA",
};

struct V2Entry {
    unsigned int type;
    FormatRow row;
};
// Maps the low byte of the version 2 pixel-type word to rows. The opaque PVRTC rows are not
// reachable from version 2.
const V2Entry kV2Types[] = {
    {0x1A, kRowBGRA8888}, {0x12, kRowRGBA8888}, {0x10, kRowRGBA4444}, {0x11, kRowRGBA5551},
    {0x13, kRowRGB565},   {0x15, kRowRGB888},   {0x1B, kRowA8},       {0x16, kRowI8},
    {0x17, kRowAI88},     {0x18, kRowPVRTC2RGBA}, {0x19, kRowPVRTC4RGBA},
};

// The version 3 key: channel letters padded to four bytes, then the four
// bit counts, read as a little-endian 64-bit value.
constexpr uint64_t v3Key(char c0, char c1, char c2, char c3, unsigned b0, unsigned b1, unsigned b2, unsigned b3)
{
    // Example: v3Key('l','a',0,0,8,8,0,0) puts 'l' and 'a' in the two low bytes and 8 in bytes 4
    // and 5, which is what readLE64 yields from the header.
    return uint64_t(uint8_t(c0)) | uint64_t(uint8_t(c1)) << 8 | uint64_t(uint8_t(c2)) << 16 |
           uint64_t(uint8_t(c3)) << 24 | uint64_t(b0) << 32 | uint64_t(b1) << 40 | uint64_t(b2) << 48 |
           uint64_t(b3) << 56;
}

struct V3Entry {
    uint64_t key;
    FormatRow row;
};
// Uncompressed formats are keyed by channel letters and bit counts. PVRTC is keyed by the plain
// values 0 to 3, which no lettered key can equal because a letter is in its low byte.
const V3Entry kV3Formats[] = {
    {v3Key('b', 'g', 'r', 'a', 8, 8, 8, 8), kRowBGRA8888},
    {v3Key('r', 'g', 'b', 'a', 8, 8, 8, 8), kRowRGBA8888},
    {v3Key('r', 'g', 'b', 'a', 4, 4, 4, 4), kRowRGBA4444},
    {v3Key('r', 'g', 'b', 'a', 5, 5, 5, 1), kRowRGBA5551},
    {v3Key('r', 'g', 'b', 0, 5, 6, 5, 0), kRowRGB565},
    {v3Key('r', 'g', 'b', 0, 8, 8, 8, 0), kRowRGB888},
    {v3Key('a', 0, 0, 0, 8, 0, 0, 0), kRowA8},
    {v3Key('l', 0, 0, 0, 8, 0, 0, 0), kRowI8},
    {v3Key('l', 'a', 0, 0, 8, 8, 0, 0), kRowAI88},
    {0, kRowPVRTC2RGB},
    {1, kRowPVRTC2RGBA},
    {2, kRowPVRTC4RGB},
    {3, kRowPVRTC4RGBA},
};

uint64_t readLE64(const unsigned char* p)
{
    return uint64_t(readLE32(p)) | uint64_t(readLE32(p + 4)) << 32;
}

int rowIndex(const ccPVRTexturePixelFormatInfo* info)
{
    // The row's position in kFormats, found by pointer difference. It is only meaningful for
    // pointers returned by the two lookup functions.
    return info ? static_cast<int>(info - kFormats) : -1;
}

// Bytes of one level. PVRTC data comes in blocks (8x4 pixels at 2 bpp, 4x4
// at 4 bpp) of 8 bytes, at least 2x2 blocks per level; other formats hold
// exactly width x height pixels.
uint64_t levelBytes(const ccPVRTexturePixelFormatInfo* info, uint32_t width, uint32_t height)
{
    if (info->compressed) {
        // Example: PVRTC 4 bpp at 256x256 gives 64*64 blocks * 8 = 32768 bytes. At 2 bpp and 8x8,
        // 1x2 blocks are raised to 2x2, giving 32 bytes.
        uint64_t blockW = info->bpp == 2 ? width / 8 : width / 4;
        uint64_t blockH = height / 4;
        blockW = std::max<uint64_t>(blockW, 2);
        blockH = std::max<uint64_t>(blockH, 2);
        return blockW * blockH * 8;
    }
    // For RGB888, bpp is 24, so each pixel takes 3 bytes. A 64x32 RGBA4444 level takes 64*32*2 =
    // 4096 bytes.
    return uint64_t(width) * height * (info->bpp / 8);
}

} // namespace

const ccPVRTexturePixelFormatInfo* CCTexturePVR::formatInfoForV2Type(unsigned int pixelType)
{
    for (const V2Entry& e : kV2Types)
        if (e.type == pixelType)
            return &kFormats[e.row];
    return nullptr;
}

const ccPVRTexturePixelFormatInfo* CCTexturePVR::formatInfoForV3Format(uint64_t pixelFormat)
{
    for (const V3Entry& e : kV3Formats)
        if (e.key == pixelFormat)
            return &kFormats[e.row];
    return nullptr;
}

ccPVRGPUSupport ccPVRGPUSupport::fromConfiguration()
{
    // The support flags are copied when the reader is constructed; later configuration changes do
    // not reach an existing reader.
    CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
    ccPVRGPUSupport support;
    support.npot = configuration->supportsNPOT();
    support.pvrtc = configuration->supportsPVRTC();
    support.bgra8888 = configuration->supportsBGRA8888();
    return support;
}

CCTexturePVR::CCTexturePVR()
    : m_uNumberOfMipmaps(0)
    , m_uWidth(0)
    , m_uHeight(0)
    , m_bHasAlpha(false)
    , m_bHasPremultipliedAlpha(false)
    , m_bForcePremultipliedAlpha(false)
    , m_nVersion(0)
    , m_eFormat(kCCTexture2DPixelFormat_Default)
    , m_pPixelFormatInfo(nullptr)
    , m_support(ccPVRGPUSupport::fromConfiguration())
    , m_pData(nullptr)
    , m_bDataFromNew(false)
{
    // An empty level table, so an unloaded reader reports no addresses.
    std::memset(m_asMipmaps, 0, sizeof(m_asMipmaps));
}

CCTexturePVR::~CCTexturePVR()
{
    reset();
}

void CCTexturePVR::reset()
{
    // Buffers from getFileData or initWithData are freed with delete[], and inflated CCZ or gzip
    // buffers with free, as m_bDataFromNew records.
    if (m_pData) {
        if (m_bDataFromNew)
            delete[] m_pData;
        else
            std::free(m_pData);
    }
    m_pData = nullptr;
    m_bDataFromNew = false;
    std::memset(m_asMipmaps, 0, sizeof(m_asMipmaps));
    m_uNumberOfMipmaps = 0;
    m_uWidth = 0;
    m_uHeight = 0;
    m_bHasAlpha = false;
    m_bHasPremultipliedAlpha = false;
    m_bForcePremultipliedAlpha = false;
    m_nVersion = 0;
    m_eFormat = kCCTexture2DPixelFormat_Default;
    m_pPixelFormatInfo = nullptr;
}

// Checks that the GPU takes the format of a row; logs when it does not.
static bool gpuTakes(const ccPVRTexturePixelFormatInfo* info, const ccPVRGPUSupport& support, const char* name)
{
    int row = rowIndex(info);
    // Compressed rows need PVRTC support and the BGRA8888 row needs BGRA support; every other row
    // is accepted.
    if (info->compressed && !support.pvrtc) {
        CCLog("CCTexturePVR: \"%s\" holds %s data, which this GPU does not support (no PVRTC)", name,
              kRowNames[row]);
        return false;
    }
    if (row == kRowBGRA8888 && !support.bgra8888) {
        CCLog("CCTexturePVR: \"%s\" holds BGRA8888 data, which this GPU does not support", name);
        return false;
    }
    return true;
}

bool CCTexturePVR::cutLevels(const unsigned char* data, size_t offset, size_t end, unsigned int count,
                             bool untilEnd)
{
    uint32_t w = m_uWidth;
    uint32_t h = m_uHeight;
    unsigned int n = 0;
    // Version 2 cuts levels until its data runs out; version 3 cuts exactly its header's count.
    // Each level halves both sides but never goes below 1: 64x16 gives 32x8, 16x4, 8x2, 4x1, 2x1,
    // 1x1.
    while (untilEnd ? offset < end : n < count) {
        // Checked before writing, since m_asMipmaps holds only CC_PVRMIPMAP_MAX entries.
        if (n == CC_PVRMIPMAP_MAX) {
            CCLog("CCTexturePVR: \"%s\" has more than %d mipmap levels", m_name.c_str(), CC_PVRMIPMAP_MAX);
            return false;
        }
        uint64_t bytes = levelBytes(m_pPixelFormatInfo, w, h);
        // offset never passes end, so end - offset can not wrap. Comparing in 64 bits keeps an
        // oversized level from being truncated before the test.
        if (bytes > end - offset) {
            CCLog("CCTexturePVR: \"%s\" is truncated: level %u (%ux%u) needs %llu bytes, %zu remain",
                  m_name.c_str(), n, w, h, static_cast<unsigned long long>(bytes), end - offset);
            return false;
        }
        m_asMipmaps[n].address = data + offset;
        // The addresses point into the owned buffer and stay valid until reset.
        m_asMipmaps[n].len = static_cast<unsigned int>(bytes);
        offset += static_cast<size_t>(bytes);
        ++n;
        w = std::max<uint32_t>(w >> 1, 1);
        h = std::max<uint32_t>(h >> 1, 1);
    }
    m_uNumberOfMipmaps = n;
    return true;
}

bool CCTexturePVR::unpackPVRv2Data(const unsigned char* data, size_t len, bool* ok)
{
    *ok = false;
    // False means the data is not version 2, and takeData then tries version 3. Every later return
    // is true, with *ok carrying the verdict.
    if (len < kPVRHeaderSize || std::memcmp(data + 44, "PVR!", 4) != 0)
        return false;

    const char* name = m_name.c_str();
    uint32_t height = readLE32(data + 4);
    uint32_t width = readLE32(data + 8);
    // Only the low byte of this word selects the pixel type.
    uint32_t pixelType = readLE32(data + 16) & 0xFF;
    uint32_t dataLength = readLE32(data + 20);
    uint32_t alphaMask = readLE32(data + 40);

    if (width == 0 || height == 0) {
        CCLog("CCTexturePVR: \"%s\" has an empty size %ux%u", name, width, height);
        return true;
    }
    if (!m_support.npot && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        CCLog("CCTexturePVR: \"%s\" is %ux%u, not a power of two, which this GPU does not support", name, width,
              height);
        return true;
    }
    const ccPVRTexturePixelFormatInfo* info = formatInfoForV2Type(pixelType);
    if (info == nullptr) {
        CCLog("CCTexturePVR: \"%s\" has the unknown pixel type 0x%02X", name, pixelType);
        return true;
    }
    if (!gpuTakes(info, m_support, name))
        return true;
    // The announced data length must fit in what follows the header.
    if (dataLength > len - kPVRHeaderSize) {
        CCLog("CCTexturePVR: \"%s\" is truncated: its header announces %u bytes of data, %zu are there", name,
              dataLength, len - kPVRHeaderSize);
        return true;
    }

    m_pPixelFormatInfo = info;
    m_eFormat = info->ccPixelFormat;
    m_uWidth = width;
    m_uHeight = height;
    m_bHasAlpha = alphaMask != 0;
    // Levels are cut between the header's end and the announced data length; any bytes after that
    // are ignored.
    if (!cutLevels(data, kPVRHeaderSize, kPVRHeaderSize + dataLength, 0, true))
        return true;
    m_nVersion = 2;
    *ok = true;
    return true;
}

bool CCTexturePVR::unpackPVRv3Data(const unsigned char* data, size_t len, bool* ok)
{
    *ok = false;
    if (len < kPVRHeaderSize) {
        CCLog("CCTexturePVR: \"%s\" is too short for a PVR header (%zu bytes)", m_name.c_str(), len);
        return true;
    }
    // Compared as a little-endian word. A mismatch here means neither version was recognised.
    if (readLE32(data) != 0x03525650u) {
        CCLog("CCTexturePVR: \"%s\" is not a PVR file (neither version 2 nor 3)", m_name.c_str());
        return true;
    }

    const char* name = m_name.c_str();
    uint32_t flags = readLE32(data + 4);
    uint64_t pixelFormat = readLE64(data + 8);
    uint32_t height = readLE32(data + 24);
    uint32_t width = readLE32(data + 28);
    uint32_t mipmapCount = readLE32(data + 44);
    uint32_t metadataLength = readLE32(data + 48);

    const ccPVRTexturePixelFormatInfo* info = formatInfoForV3Format(pixelFormat);
    if (info == nullptr) {
        CCLog("CCTexturePVR: \"%s\" has the unknown pixel format 0x%016llX", name,
              static_cast<unsigned long long>(pixelFormat));
        return true;
    }
    if (!gpuTakes(info, m_support, name))
        return true;
    if (mipmapCount > CC_PVRMIPMAP_MAX) {
        CCLog("CCTexturePVR: \"%s\" has %u mipmap levels; at most %d are supported", name, mipmapCount,
              CC_PVRMIPMAP_MAX);
        return true;
    }
    // The metadata is only skipped, but it must fit inside the buffer, because levels start after
    // it.
    if (metadataLength > len - kPVRHeaderSize) {
        CCLog("CCTexturePVR: \"%s\" has %u bytes of metadata but only %zu bytes follow its header", name,
              metadataLength, len - kPVRHeaderSize);
        return true;
    }
    if (mipmapCount > 0 && (width == 0 || height == 0)) {
        CCLog("CCTexturePVR: \"%s\" has an empty size %ux%u", name, width, height);
        return true;
    }

    m_pPixelFormatInfo = info;
    m_eFormat = info->ccPixelFormat;
    m_uWidth = width;
    m_uHeight = height;
    m_bHasAlpha = info->alpha;
    m_bForcePremultipliedAlpha = true;
    // Version 3 always sets the forced flag, and the premultiplied value comes from bit 0x02 of
    // the header flags.
    m_bHasPremultipliedAlpha = (flags & 0x02) != 0;
    // Cuts exactly mipmapCount levels after the metadata. The buffer end bounds each level, and
    // bytes past the last level stay unused.
    if (!cutLevels(data, kPVRHeaderSize + metadataLength, len, mipmapCount, false))
        return true;
    m_nVersion = 3;
    *ok = true;
    return true;
}

bool CCTexturePVR::takeData(unsigned char* data, size_t length, bool fromNew, const char* name)
{
    reset();
    m_name = name ? name : "PVR data";
    // Ownership passes in at once, so every failure below frees the buffer through reset.
    m_pData = data;
    m_bDataFromNew = fromNew;

    bool ok = false;
    // Version 3 is tried only when version 2 did not recognise the data; a recognised but refused
    // version 2 file stops here.
    if (!unpackPVRv2Data(m_pData, length, &ok))
        unpackPVRv3Data(m_pData, length, &ok);
    if (!ok) {
        reset();
        return false;
    }
    return true;
}

bool CCTexturePVR::initWithData(const unsigned char* data, size_t length, const char* name)
{
    if (data == nullptr && length > 0) {
        reset();
        CCLog("CCTexturePVR: no data for \"%s\"", name ? name : "PVR data");
        return false;
    }
    // At least one byte is allocated, so takeData always owns a delete[] buffer. An empty input
    // then fails the header checks.
    unsigned char* copy = new (std::nothrow) unsigned char[length > 0 ? length : 1];
    if (copy == nullptr) {
        reset();
        CCLog("CCTexturePVR: no memory for the %zu bytes of \"%s\"", length, name ? name : "PVR data");
        return false;
    }
    if (length > 0)
        std::memcpy(copy, data, length);
    return takeData(copy, length, true, name);
}

bool CCTexturePVR::initWithContentsOfFile(const char* path)
{
    if (path == nullptr) {
        reset();
        CCLog("CCTexturePVR: load called without a path");
        return false;
    }
    std::string lower(path);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    unsigned char* data = nullptr;
    long length = 0;
    bool fromNew = false;
    // The container is chosen by a substring anywhere in the lowercased path: "a.pvr.ccz" inflates
    // as CCZ, while a plain "a.pvr" is read raw and freed with delete[].
    if (lower.find(".ccz") != std::string::npos) {
        length = ZipUtils::ccInflateCCZFile(path, &data);
    } else if (lower.find(".gz") != std::string::npos) {
        length = ZipUtils::ccInflateGZipFile(path, &data);
    } else {
        unsigned long size = 0;
        data = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
        if (data == nullptr)
            CCLog("CCTexturePVR: can not read \"%s\"", path);
        length = static_cast<long>(size);
        fromNew = true;
    }
    // The inflaters report failure by a negative length; a null buffer counts as failure too.
    if (length < 0 || data == nullptr) {
        reset();
        return false;
    }
    // The path doubles as the name in log lines.
    return takeData(data, static_cast<size_t>(length), fromNew, path);
}

} // namespace engine
