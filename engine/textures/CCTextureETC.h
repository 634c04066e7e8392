#pragma once

// Reader of PKM files holding ETC1 data, in three variants:
//   "10"  one ETC1 image, opaque colour;
//   "11"  one image of twice the height: colour above, alpha (in the red
//         channel) below; the texture reports half the height, atlas alpha
//         and premultiplied alpha;
//   "12"  two images of the same size back to back, colour then alpha (in
//         the red channel); the alpha becomes a second texture.
// The reader checks the header and the file length and keeps the data; it
// makes no GL call. The texture object uploads it, compressed while the GPU
// takes ETC1 and decoded otherwise:
//
//   CCTextureETC* etc = new CCTextureETC();
//   if (etc->initWithFile(path)) {
//       if (ETC1_supported) {                    // -1 (unknown) or 1
//           for each image i < etc->getImageCount():
//               glCompressedTexImage2D(GL_TEXTURE_2D, 0, kCCETC1PixelFormat,
//                   etc->getImageWidth(), etc->getImageHeight(), 0,
//                   etc->getImageSize(), etc->getImageData(i));
//           // size for the live totals: etc->getCompressedSize()
//           // on a GL error: ETC1_supported = 0 and take the path below
//       } else {
//           std::vector<unsigned char> pixels;   // RGB565, image after image
//           etc->decodeRGB565(&pixels);
//           // upload getImageWidth() x getImageHeight() of RGB / 5-6-5
//           // from pixels.data() + i * etc->getDecodedImageSize();
//           // unpack alignment from the row of width * 2 bytes;
//           // size for the live totals: etc->getDecodedSize()
//       }
//       // the texture reports getWidth() x getHeight() (half the image
//       // height for "11"), getHasAtlasAlpha(), getHasPremultAlpha()
//   }
//   etc->release();
//
// Header (16 bytes, big-endian 16-bit fields): "PKM ", the version as two
// ASCII digits, data type (ignored), encoded width and height (multiples of
// 4: the size rounded up), width and height (powers of two; even height for
// "11"). The file holds exactly 16 + the ETC1 data.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/CCObject.h"

namespace engine {

class CCTextureETC : public CCObject {
public:
    CCTextureETC();
    ~CCTextureETC() override;

    // Resolves the path with the file utilities and loads it.
    bool initWithFile(const char* file);
    // Reads and checks a PKM file (full path). False when the file can not
    // be read or is refused; "load ETC texture with NPOT %s(%dx%d)" is
    // logged for a size that is not a power of two, one line with the
    // reason for every other refusal. The reader is empty after a failure.
    bool loadTexture(const char* fullPath);
    // The same for a PKM file in memory (copied); `name` labels log lines.
    bool initWithData(const unsigned char* data, size_t length, const char* name = "PKM data");

    // 10, 11 or 12 after a successful load, 0 before.
    int getVersion() const { return m_nVersion; }
    // The size the texture reports: for "11" half the stored height.
    unsigned int getWidth() const { return m_uWidth; }
    unsigned int getHeight() const { return m_uHeight; }
    bool getHasAtlasAlpha() const { return m_bHasAtlasAlpha; }
    bool getHasPremultAlpha() const { return m_bHasPremultAlpha; }

    // The stored images: one ("10", "11") or two ("12": colour, alpha), each
    // getImageWidth() x getImageHeight() pixels of getImageSize() bytes.
    int getImageCount() const { return m_nVersion == 12 ? 2 : (m_nVersion ? 1 : 0); }
    unsigned int getImageWidth() const { return m_uImageWidth; }
    unsigned int getImageHeight() const { return m_uImageHeight; }
    unsigned int getImageSize() const { return m_uImageSize; }
    // Null for an index out of range.
    const unsigned char* getImageData(int index) const;

    // Bytes the textures occupy when the GPU holds the ETC1 data, and when
    // it holds the decoded RGB565 pixels (both images of "12" counted).
    size_t getCompressedSize() const { return size_t(m_uImageSize) * getImageCount(); }
    size_t getDecodedImageSize() const { return size_t(m_uImageWidth) * 2 * m_uImageHeight; }
    size_t getDecodedSize() const { return getDecodedImageSize() * getImageCount(); }

    // Decodes every image into RGB565 pixels (2 bytes each, little-endian,
    // rows of width * 2 bytes, no padding), image after image. False
    // (logged, *out emptied) when nothing is loaded or decoding fails.
    bool decodeRGB565(std::vector<unsigned char>* out) const;

private:
    bool takeData(unsigned char* data, size_t length, const char* name);
    void reset();

    unsigned char* m_pData;     // the whole file, owned (delete[])
    int m_nVersion;
    unsigned int m_uWidth;
    unsigned int m_uHeight;
    unsigned int m_uImageWidth;
    unsigned int m_uImageHeight;
    unsigned int m_uImageSize;
    bool m_bHasAtlasAlpha;
    bool m_bHasPremultAlpha;
    std::string m_name;
};

} // namespace engine
