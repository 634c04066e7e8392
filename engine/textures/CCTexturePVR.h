#pragma once

// Reader of PVR texture files, versions 2 and 3, plain or inside a CCZ or
// gzip container. It checks the header, picks the pixel format and cuts the
// image data into mipmap levels in memory; it makes no GL call. The texture
// object uploads what it finds:
//
//   CCTexturePVR* pvr = new CCTexturePVR();   // GPU abilities from the configuration
//   if (pvr->initWithContentsOfFile(fullPath)) {
//       const ccPVRTexturePixelFormatInfo* f = pvr->getFormatInfo();
//       unsigned w = pvr->getWidth(), h = pvr->getHeight();
//       // unpack alignment 1; min filter LINEAR for one level,
//       // LINEAR_MIPMAP_NEAREST for several; mag LINEAR; both wraps
//       // CLAMP_TO_EDGE
//       for (unsigned i = 0; i < pvr->getNumberOfMipmaps(); ++i) {
//           const ccPVRMipmap& m = pvr->getMipmaps()[i];
//           if (f->compressed)
//               glCompressedTexImage2D(GL_TEXTURE_2D, i, f->internalFormat, w, h, 0, m.len, m.address);
//           else
//               glTexImage2D(GL_TEXTURE_2D, i, f->internalFormat, w, h, 0, f->format, f->type, m.address);
//           w = max(w >> 1, 1); h = max(h >> 1, 1);
//       }
//   }
//   pvr->release();
//
// A file with zero levels (version 3 with a level count of 0, or version 2
// with no data) loads successfully and has nothing to upload. The levels
// point into the loader's own copy of the data, so they stay valid until the
// loader is released or loads again. A loader whose load failed is empty and
// is released by its owner as usual (it never releases itself).
//
// Formats are matched only against what the GPU supports: PVRTC rows only
// with PVRTC support, BGRA8888 only with BGRA support, and version 2 sizes
// must be powers of two without NPOT support. Anything refused is logged
// with the file name and the reason.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/CCObject.h"
#include "engine/textures/CCTexturePixelFormat.h"

namespace engine {

// At most this many levels; a file that has more is refused.
enum { CC_PVRMIPMAP_MAX = 16 };

// One mipmap level: its bytes inside the loader's data.
struct ccPVRMipmap {
    const unsigned char* address;
    unsigned int len;
};

// How a pixel format of a PVR file goes to GL (GLenum values).
struct ccPVRTexturePixelFormatInfo {
    unsigned int internalFormat;
    unsigned int format;        // 0 for compressed formats
    unsigned int type;          // 0 for compressed formats
    unsigned int bpp;           // bits per pixel
    bool compressed;
    bool alpha;
    CCTexture2DPixelFormat ccPixelFormat;
};

// What the GPU can take. A default-constructed value describes a GPU
// without the PVRTC and BGRA8888 extensions; fromConfiguration() reads what
// the configuration reports for the current GPU.
struct ccPVRGPUSupport {
    bool npot = true;
    bool pvrtc = false;
    bool bgra8888 = false;

    static ccPVRGPUSupport fromConfiguration();
};

class CCTexturePVR : public CCObject {
public:
    // Takes the GPU abilities from the configuration.
    CCTexturePVR();
    ~CCTexturePVR() override;

    // Replaces the GPU abilities (tools and tests).
    void setGPUSupport(const ccPVRGPUSupport& support) { m_support = support; }
    const ccPVRGPUSupport& getGPUSupport() const { return m_support; }

    // Reads the file: a path holding ".ccz" (any case) is inflated as CCZ,
    // one holding ".gz" as gzip (path used as given), any other is read
    // through the file utilities. Then the data is taken as version 2 or,
    // when it is not that, version 3. False (logged) when the file can not be
    // read or its data is refused; the loader is then empty.
    bool initWithContentsOfFile(const char* path);

    // The same for PVR data already in memory (copied); `name` labels log
    // lines.
    bool initWithData(const unsigned char* data, size_t length, const char* name = "PVR data");

    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }
    unsigned int getNumberOfMipmaps() const { return m_uNumberOfMipmaps; }
    const ccPVRMipmap* getMipmaps() const { return m_asMipmaps; }
    // The format row of the file, null before a successful load.
    const ccPVRTexturePixelFormatInfo* getFormatInfo() const { return m_pPixelFormatInfo; }
    CCTexture2DPixelFormat getFormat() const { return m_eFormat; }
    bool hasAlpha() const { return m_bHasAlpha; }
    // Version 3 files: the premultiplied flag of the header, and true for
    // "force premultiplied" (version 2 files report false for both; the
    // texture decides their premultiplication by its own switch).
    bool hasPremultipliedAlpha() const { return m_bHasPremultipliedAlpha; }
    bool isForcedPremultipliedAlpha() const { return m_bForcePremultipliedAlpha; }
    // 2 or 3 after a successful load, 0 before.
    int getVersion() const { return m_nVersion; }

    // The table of formats (for tests and tools): version 2 pixel type or
    // version 3 format key of each row.
    static const ccPVRTexturePixelFormatInfo* formatInfoForV2Type(unsigned int pixelType);
    static const ccPVRTexturePixelFormatInfo* formatInfoForV3Format(uint64_t pixelFormat);

protected:
    // Each answers whether the data is of its version at all (false without
    // a log when the signature differs) and, through *ok, whether it was
    // accepted.
    bool unpackPVRv2Data(const unsigned char* data, size_t len, bool* ok);
    bool unpackPVRv3Data(const unsigned char* data, size_t len, bool* ok);

    void reset();
    // Cuts levels from `offset`; false (logged) on too many levels or
    // missing bytes.
    bool cutLevels(const unsigned char* data, size_t offset, size_t end, unsigned int count, bool untilEnd);
    bool takeData(unsigned char* data, size_t length, bool fromNew, const char* name);

    ccPVRMipmap m_asMipmaps[CC_PVRMIPMAP_MAX];
    unsigned int m_uNumberOfMipmaps;
    unsigned int m_uWidth;
    unsigned int m_uHeight;
    bool m_bHasAlpha;
    bool m_bHasPremultipliedAlpha;
    bool m_bForcePremultipliedAlpha;
    int m_nVersion;
    CCTexture2DPixelFormat m_eFormat;
    const ccPVRTexturePixelFormatInfo* m_pPixelFormatInfo;
    ccPVRGPUSupport m_support;

    unsigned char* m_pData;   // owned; the levels point into it
    bool m_bDataFromNew;      // freed with delete[] when set, else free()
    std::string m_name;
};

} // namespace engine
