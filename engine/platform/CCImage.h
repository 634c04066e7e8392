#pragma once

// A decoded picture: 8-bit R, G, B, A pixels, rows from top to bottom,
// without padding, ready for a texture to upload. It is made from encoded
// bytes (PNG, JPEG, TIFF, WebP), from raw RGBA pixels, or by rendering a
// text; and it can be written back as a PNG or JPEG file.
//
// What the flags say after each kind of load:
//   PNG, JPEG, TIFF  has alpha = true; premultiplied = whether the source
//                    carries alpha (an alpha channel or a transparent
//                    colour), in which case the colours are multiplied by
//                    alpha; opaque sources get alpha 255.
//   WebP             has alpha = true, premultiplied = false (straight).
//   raw RGBA         has alpha = true, premultiplied = false.
//   text             has alpha = true, premultiplied = true.
//
// Every initialiser answers false, logs the reason once and leaves the image
// as it was when it can not do its work. Decoding touches no shared state,
// so images may be decoded on any thread; text rendering is main-thread
// work.

#include <cstddef>
#include <string>

#include "engine/base/CCObject.h"

namespace engine {

class CCImage : public CCObject {
public:
    CCImage();
    ~CCImage() override;

    typedef enum {
        kFmtJpg = 0,
        kFmtPng,
        kFmtTiff,
        kFmtWebp,
        kFmtRawData,
        kFmtUnKnown,
    } EImageFormat;

    // High nibble vertical (1 top, 2 bottom, 3 centre), low nibble
    // horizontal (1 left, 2 right, 3 centre). Its type holds any int, so an
    // alignment made from a number is a value the renderer can check.
    typedef enum : int {
        kAlignCenter = 0x33,
        kAlignTop = 0x13,
        kAlignTopRight = 0x12,
        kAlignRight = 0x32,
        kAlignBottomRight = 0x22,
        kAlignBottom = 0x23,
        kAlignBottomLeft = 0x21,
        kAlignLeft = 0x31,
        kAlignTopLeft = 0x11,
    } ETextAlign;

    // Resolves the path with the file utilities, reads the file and decodes
    // it.
    bool initWithImageFile(const char* strPath, EImageFormat imageType = kFmtPng);
    // The same for a full path, without path resolution.
    bool initWithImageFileThreadSafe(const char* fullpath, EImageFormat imageType = kFmtPng);

    // Decodes `nDataLen` bytes. WebP and raw data go by the format; every
    // other format (kFmtUnKnown included) is recognised by its signature
    // (PNG, JPEG or TIFF). Width, height and bits per component matter only
    // for raw data, whose length must hold width * height * 4 bytes.
    bool initWithImageData(void* pData, int nDataLen, EImageFormat eFmt = kFmtUnKnown, int nWidth = 0,
                           int nHeight = 0, int nBitsPerComponent = 8);

    // White text without shadow or stroke.
    bool initWithString(const char* pText, int nWidth = 0, int nHeight = 0, ETextAlign eAlignMask = kAlignCenter,
                        const char* pFontName = nullptr, int nSize = 0);

    // Renders text into a new picture. The text is split at "\n" and word-
    // wrapped to nWidth when that is positive; the picture is the requested
    // size, or the text's size where that is larger, plus room for the
    // stroke and the shadow. Colours are 0 to 1, sizes in pixels. The font
    // name may be a family ("simhei", "Helvetica", ...) or a font file
    // ("fonts/x.ttf"); unknown names use the default face, which covers
    // Chinese. The shadow opacity argument is not used: shadows are black
    // at one third opacity.
    bool initWithStringShadowStroke(const char* pText, int nWidth, int nHeight, ETextAlign eAlignMask,
                                    const char* pFontName, int nSize, float textTintR = 1, float textTintG = 1,
                                    float textTintB = 1, bool shadow = false, float shadowOffsetX = 0,
                                    float shadowOffsetY = 0, float shadowOpacity = 0, float shadowBlur = 0,
                                    bool stroke = false, float strokeR = 1, float strokeG = 1, float strokeB = 1,
                                    float strokeSize = 1);

    unsigned char* getData() { return m_pData; }
    const unsigned char* getData() const { return m_pData; }
    // Bytes of pixel data (width * height * 4).
    int getDataLen() const { return int(m_nWidth) * int(m_nHeight) * 4; }
    bool hasAlpha() const { return m_bHasAlpha; }
    bool isPremultipliedAlpha() const { return m_bPreMulti; }

    // Writes a PNG when the path contains ".png", otherwise a JPEG of the
    // best quality. A PNG keeps the alpha channel unless bIsToRGB is set; a
    // JPEG never has one. The file is replaced in one step. False (logged)
    // when there is nothing to write or the write fails.
    bool saveToFile(const char* pszFilePath, bool bIsToRGB = true);
    // The same with the format chosen by the caller (PNG or JPEG), whatever
    // the name says.
    bool saveToFileAs(const char* pszFilePath, bool png, bool bIsToRGB);

    virtual unsigned short getWidth() { return m_nWidth; }
    virtual unsigned short getHeight() { return m_nHeight; }
    virtual int getBitsPerComponent() { return m_nBitsPerComponent; }

    // A decoded picture holds at most this many pixels (16 MB of RGBA) and
    // sides of at most kMaxSide: the most a 960x640 game shows or keeps in
    // one texture. A header asking for more is refused as corrupt before a
    // byte is decoded, however small the file.
    static constexpr unsigned int kMaxPixels = 2048u * 2048u;
    static constexpr unsigned int kMaxSide = 4096;
    // Pictures the process makes itself (raw pixels, drawn text) may be
    // larger: this many pixels, sides of at most 65535.
    static constexpr unsigned int kMaxMadePixels = 1u << 26;

protected:
    // The decoders: each answers false with the reason in *error, leaving
    // the image as it was.
    bool decodeData(const unsigned char* data, size_t length, EImageFormat format, int width, int height,
                    int bitsPerComponent, std::string* error);
    bool _initWithWebpData(const unsigned char* data, size_t length, std::string* error);
    bool _initWithRawData(const unsigned char* data, size_t length, int nWidth, int nHeight, int nBitsPerComponent,
                          std::string* error);
    // PNG, JPEG and TIFF, recognised by their signatures (platform layer).
    bool _initWithPlatformData(const unsigned char* data, size_t length, std::string* error);
    // Takes a malloc'd pixel buffer and the flags in one step.
    void adopt(unsigned char* pixels, int width, int height, int bitsPerComponent, bool hasAlpha,
               bool premultiplied);

    unsigned short m_nWidth;
    unsigned short m_nHeight;
    int m_nBitsPerComponent;
    unsigned char* m_pData;
    bool m_bHasAlpha;
    bool m_bPreMulti;

private:
    CCImage(const CCImage&);
    CCImage& operator=(const CCImage&);
};

} // namespace engine
