#pragma once

// The process-wide store of rasterised characters for the rich text. Each
// character is rasterised once by the platform's text drawing, copied into
// a cell of a 128 x 128 two-channel atlas together with a two-texel outline,
// and handed out as a record (TextCoord) naming its atlas and rectangle.
// Atlases are added on demand; their textures are uploaded lazily and again
// after glyphs were added; the cells of glyphs that no text uses any more
// are reused; all textures can be rebuilt from the kept pixels after the GL
// context was lost.
//
// Every cell is the size of the sample character "藏" plus a two-texel
// margin on each side. A glyph larger than that is clipped to its cell, so
// that it never spills into a neighbour.
//
// Main thread only.
#include <climits>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/platform/CCImage.h"

namespace engine {
class CCTexture2D;
}

class CCTTFTextureManager;

// One character of the cache.
struct TextCoord {
    CCTTFTextureManager* owner = nullptr;
    uint32_t code = 0;  // the UTF-8 bytes as one big-endian number
    mutable uint32_t refCount = 0;  // a common character is held by very many texts
    int16_t texIndex = -1;  // the atlas, or -1: the character has no pixels
    engine::CCRect rect;    // in atlas texels: cell corner, glyph size + 4

    // One reference more (a text that shows the character).
    void retain() const { ++refCount; }
    // One reference less; at 0 the record gives its cell back and is erased
    // from its owner (this object is gone then). Returns the new count.
    int release() const;
};

// Atlas pixels: the low byte of a texel is glyph coverage, the high byte
// outline coverage (uploaded as luminance and alpha).
class TextAlphaWithStrokeImage : public engine::CCObject {
public:
    TextAlphaWithStrokeImage(unsigned int width, unsigned int height);

    unsigned int width() const { return m_width; }
    unsigned int height() const { return m_height; }
    const uint16_t* pixels() const { return m_pixels.data(); }
    uint16_t texel(unsigned int x, unsigned int y) const { return m_pixels[size_t(y) * m_width + x]; }

    // Zeroes the part of the rectangle inside the image.
    void clearRect(unsigned int x, unsigned int y, unsigned int width, unsigned int height);
    // Copies the glyph's coverage (its alpha) with its top-left corner at
    // (x + 2, y + 2), at most maxWidth by maxHeight pixels of it and never
    // past the image's two-texel margin, and spreads it two texels in every
    // direction into the outline. True when a visible pixel was copied.
    bool CopyImg(engine::CCImage* glyph, unsigned int x, unsigned int y, unsigned int maxWidth = UINT_MAX,
                 unsigned int maxHeight = UINT_MAX);

private:
    unsigned int m_width;
    unsigned int m_height;
    std::vector<uint16_t> m_pixels;
};

// The image that rasterises one character at a time.
class MyImage : public engine::CCImage {
public:
    // Frees the pixels; the size becomes 0 by 0.
    void discardPixels() { adopt(nullptr, 0, 0, 8, false, false); }
};

class CCTTFTextureManager {
public:
    static constexpr unsigned int kAtlasSize = 128;
    static constexpr unsigned int kMargin = 2;

    // The instance, created empty on first call.
    static CCTTFTextureManager* sharedTTFTextureManager();
    // Destroys the instance, if any; the next call above makes a new one.
    static void releaseTTFTextureManager();
    // The instance when one exists; never creates it.
    static CCTTFTextureManager* existingTTFTextureManager();
    // Rebuilds the textures of the instance after the GL context was lost.
    static void reloadFontTexture();

    ~CCTTFTextureManager();

    // False for a null or empty name, or when the sample character does not
    // rasterise (logged). The first successful call fixes the size for the
    // run; later calls answer true and change nothing.
    bool init(const char* fontName, unsigned int fontSize);
    // The record of a character, made on first request; null for a code of
    // four UTF-8 bytes (logged "can not support").
    const TextCoord* getText(unsigned int code);
    // The texture of an atlas, uploaded on first need after a change; null
    // for an index that names no atlas.
    engine::CCTexture2D* getTex(unsigned int index);
    // Adds one atlas with its cells at the back of the free list.
    void buyImg();
    // Uploads every existing texture again from its atlas pixels.
    void reloadAllTexture();

    // Tells instances apart over the run: each new instance has a larger
    // serial, so a holder of records can tell whether the instance that
    // gave them is still the one alive.
    unsigned long serial() const { return m_serial; }
    unsigned int fontSize() const { return m_fontSize; }
    const std::string& fontName() const { return m_fontName; }
    int cellWidth() const { return m_cellWidth; }
    int cellHeight() const { return m_cellHeight; }
    unsigned int atlasCount() const { return static_cast<unsigned int>(m_images.size()); }
    const TextAlphaWithStrokeImage* atlas(unsigned int index) const
    {
        return index < m_images.size() ? m_images[index] : nullptr;
    }
    size_t freeCellCount() const { return m_freeCells.size(); }
    size_t recordCount() const { return m_records.size(); }

private:
    friend struct TextCoord;
    struct FreeCell {
        int image;
        uint32_t position;  // x in the low 16 bits, y in the high 16 bits
    };

    CCTTFTextureManager();
    CCTTFTextureManager(const CCTTFTextureManager&) = delete;
    CCTTFTextureManager& operator=(const CCTTFTextureManager&) = delete;

    bool rasterise(const char* text);
    void giveBack(const TextCoord& record);

    unsigned int m_fontSize = 0;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    std::string m_fontName;
    std::vector<engine::CCTexture2D*> m_textures;
    std::vector<TextAlphaWithStrokeImage*> m_images;
    std::map<uint32_t, TextCoord> m_records;
    std::deque<FreeCell> m_freeCells;
    MyImage* m_rasteriser = nullptr;
    bool m_noRoomLogged = false;
    unsigned long m_serial = 0;
};
