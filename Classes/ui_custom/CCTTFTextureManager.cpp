/*
 * Caches rasterised characters in two-byte atlases shared by every text that draws them. getText
 * draws a character's UTF-8 bytes with the platform image, copies its coverage into a free cell of
 * an atlas with an outline spread two texels around it, and keeps a record keyed by the code.
 * getTex builds an atlas's texture on demand, and that texture is dropped whenever a new glyph
 * lands in its atlas. A record counts down through TextCoord::release, which hands its cell back
 * and erases it at zero. init must come before getText; the one instance sits in a global block,
 * and its serial tells holders which instance their references came from.
 */
#include "Classes/ui_custom/CCTTFTextureManager.h"

#include <algorithm>

#include "Classes/gdefine.h"
#include "engine/platform/CCCommon.h"
#include "engine/textures/CCTexture2D.h"

using engine::CCLog;

namespace {

// The face every glyph is drawn with; the platform falls back to its
// default face where it is not installed.
constexpr const char* kGlyphFace = "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91";  // 微软雅黑
// The sample character whose size sets the cell size.
constexpr const char* kSampleCharacter = "\xE8\x97\x8F";  // 藏

struct GlyphCacheBlock {
    CCTTFTextureManager* instance;
};

gdefine<GlyphCacheBlock> g_glyphCache;

// The one to three UTF-8 bytes of a code, first byte highest.
std::string utf8Bytes(uint32_t code)
{
    // Leading zero bytes are skipped and later ones kept, and the lowest byte is always written:
    // 0xE4B880 gives the three bytes E4 B8 80, 0x41 gives one byte, and 0 gives a single zero
    // byte.
    std::string bytes;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const uint32_t byte = (code >> shift) & 0xFF;
        if (byte || !bytes.empty() || shift == 0) bytes.push_back(static_cast<char>(byte));
    }
    return bytes;
}

} // namespace

// --- TextCoord ------------------------------------------------------------------------

int TextCoord::release() const
{
    // The count stops at zero rather than wrapping, and it is copied out first because giveBack
    // erases this very record.
    if (refCount > 0) --refCount;
    const int left = refCount;
    if (left == 0 && owner) owner->giveBack(*this);  // erases this record
    return left;
}

// --- TextAlphaWithStrokeImage ---------------------------------------------------------

TextAlphaWithStrokeImage::TextAlphaWithStrokeImage(unsigned int width, unsigned int height)
    : m_width(width), m_height(height), m_pixels(size_t(width) * height, 0)
{
}

// A rectangle that starts outside the image clears nothing; one that runs over its edge is cut at
// the edge.
void TextAlphaWithStrokeImage::clearRect(unsigned int x, unsigned int y, unsigned int width, unsigned int height)
{
    if (x >= m_width || y >= m_height) return;
    const unsigned int right = std::min(m_width, x + width), bottom = std::min(m_height, y + height);
    for (unsigned int row = y; row < bottom; ++row)
        std::fill(m_pixels.begin() + long(size_t(row) * m_width + x), m_pixels.begin() + long(size_t(row) * m_width + right),
                  uint16_t{0});
}

// The glyph's alpha (the fourth byte of each RGBA pixel) goes to the low byte at (x+2, y+2), and
// its outline to the high byte over a block four texels wider and higher. False for no data, no
// room, or a glyph with no covered pixel. In an atlas 1024 wide, x = 1000 allows at most 20
// columns, so the outline's extra four columns stay inside.
bool TextAlphaWithStrokeImage::CopyImg(engine::CCImage* glyph, unsigned int x, unsigned int y, unsigned int maxWidth,
                                       unsigned int maxHeight)
{
    if (!glyph || !glyph->getData()) return false;
    const long W = m_width, H = m_height;
    if (long(x) + 2 >= W || long(y) + 2 >= H) return false;
    const long glyphWidth = glyph->getWidth();
    const long columns = std::min({glyphWidth, W - long(x) - 4, long(std::min<unsigned int>(maxWidth, INT_MAX))});
    const long rows = std::min({long(glyph->getHeight()), H - long(y) - 4, long(std::min<unsigned int>(maxHeight, INT_MAX))});
    if (rows <= 0) return false;
    const unsigned char* data = glyph->getData();
    bool copied = false;
    if (columns <= 0) return false;
    // The outline is the coverage spread two texels every way: the largest
    // coverage within a 5 x 5 square. Taken as a 5-wide maximum along each
    // row, then a 5-high maximum down each column of those, it costs a few
    // comparisons a texel instead of 25 per covered pixel.
    const long outW = columns + 4, outH = rows + 4;
    // Kept between calls so each glyph reuses one buffer.
    static std::vector<uint8_t> alongRows;
    alongRows.assign(size_t(rows) * size_t(outW), 0);
    for (long r = 0; r < rows; ++r) {
        const unsigned char* line = data + size_t(r) * size_t(glyphWidth) * 4 + 3;
        uint16_t* texels = &m_pixels[size_t(long(y) + 2 + r) * m_width + size_t(long(x) + 2)];
        uint8_t* spread = &alongRows[size_t(r) * size_t(outW)];
        for (long c = 0; c < columns; ++c) {
            const uint8_t a = line[size_t(c) * 4];
            if (!a) continue;
            copied = true;
            // The cell was cleared before the copy, so this sets the coverage.
            texels[c] |= a;
            // Glyph column c sits at atlas column x+2+c; marking spread columns c to c+4 reaches
            // atlas columns x+c to x+c+4, two either side.
            for (long j = c; j < c + 5; ++j) spread[j] = std::max(spread[j], a);
        }
    }
    if (!copied) return false;
    for (long i = 0; i < outH; ++i) {
        // Output row i lies two rows above glyph row i-2, so it takes glyph rows i-4 to i, cut to
        // the glyph: with 10 rows, row 0 reads row 0 only and row 13 reads row 9 only.
        const long first = std::max(0L, i - 4), last = std::min(rows - 1, i);
        uint16_t* texels = &m_pixels[size_t(long(y) + i) * m_width + size_t(x)];
        for (long j = 0; j < outW; ++j) {
            uint8_t v = 0;
            for (long r = first; r <= last; ++r) v = std::max(v, alongRows[size_t(r) * size_t(outW) + size_t(j)]);
            // Only the outline byte is raised, and only when the spread is larger; coverage stays.
            if ((texels[j] >> 8) < v) texels[j] = static_cast<uint16_t>((v << 8) | (texels[j] & 0xFF));
        }
    }
    return true;
}

// --- CCTTFTextureManager --------------------------------------------------------------

CCTTFTextureManager* CCTTFTextureManager::sharedTTFTextureManager()
{
    GlyphCacheBlock* block = g_glyphCache.get();
    // Built on first use.
    if (!block->instance) block->instance = new CCTTFTextureManager();
    return block->instance;
}

CCTTFTextureManager* CCTTFTextureManager::existingTTFTextureManager()
{
    // Never builds one: null before the block exists or after releaseTTFTextureManager.
    return g_glyphCache.created() ? g_glyphCache->instance : nullptr;
}

CCTTFTextureManager::CCTTFTextureManager()
{
    static unsigned long s_lastSerial = 0;
    // Each new instance gets the next serial, so references from a released cache can be told
    // apart from a new one's.
    m_serial = ++s_lastSerial;
}

void CCTTFTextureManager::releaseTTFTextureManager()
{
    if (!g_glyphCache.created()) return;
    GlyphCacheBlock* block = g_glyphCache.get();
    delete block->instance;
    // Clearing the pointer lets the next sharedTTFTextureManager build a fresh instance with a new
    // serial.
    block->instance = nullptr;
}

void CCTTFTextureManager::reloadFontTexture()
{
    sharedTTFTextureManager()->reloadAllTexture();
}

CCTTFTextureManager::~CCTTFTextureManager()
{
    for (TextAlphaWithStrokeImage* image : m_images) image->release();
    for (engine::CCTexture2D* texture : m_textures)
        if (texture) texture->release();
    if (m_rasteriser) m_rasteriser->release();
}

bool CCTTFTextureManager::rasterise(const char* text)
{
    // Pixels are dropped before each draw, so a failed draw leaves nothing for the getData check
    // to find.
    m_rasteriser->discardPixels();
    return m_rasteriser->initWithStringShadowStroke(text, 0, 0, engine::CCImage::kAlignBottomRight, kGlyphFace,
                                                     static_cast<int>(m_fontSize), 1.0f, 1.0f, 1.0f, false, 0, 0, 0,
                                                     0, false, 0, 0, 0, 0) &&
           m_rasteriser->getData();
}

bool CCTTFTextureManager::init(const char* fontName, unsigned int fontSize)
{
    if (!fontName || !*fontName) return false;
    // A second init succeeds at once and keeps the first font and size.
    if (m_rasteriser) return true;
    m_rasteriser = new MyImage();
    m_fontSize = fontSize;
    // Every cell is sized by this one sample character; larger characters are clipped later.
    if (!rasterise(kSampleCharacter)) {
        CCLog("glyph cache: the sample character does not draw at font size %u; no glyphs can be cached", fontSize);
        m_rasteriser->release();
        m_rasteriser = nullptr;
        m_fontSize = 0;
        return false;
    }
    m_fontName = fontName;
    m_cellWidth = m_rasteriser->getWidth();
    m_cellHeight = m_rasteriser->getHeight();
    // The height the font size drew at is logged beside the size asked for.
    CCLog("init font size %u -> %u", fontSize, static_cast<unsigned int>(m_cellHeight));
    return true;
}

void CCTTFTextureManager::buyImg()
{
    const int n = static_cast<int>(m_images.size());
    m_images.push_back(new TextAlphaWithStrokeImage(kAtlasSize, kAtlasSize));
    m_textures.push_back(nullptr);
    // A cell is the sample glyph plus a margin on each side; cells 40 wide in an atlas 1024 wide
    // give 25 columns. Each position packs x into the low 16 bits and y into the high 16.
    const unsigned int cellW = static_cast<unsigned int>(m_cellWidth) + 2 * kMargin;
    const unsigned int cellH = static_cast<unsigned int>(m_cellHeight) + 2 * kMargin;
    const unsigned int columns = kAtlasSize / cellW, rows = kAtlasSize / cellH;
    for (unsigned int row = 0; row < rows; ++row)
        for (unsigned int column = 0; column < columns; ++column)
            m_freeCells.push_back({n, (column * cellW) | ((row * cellH) << 16)});
}

const TextCoord* CCTTFTextureManager::getText(unsigned int code)
{
    auto found = m_records.find(code);
    if (found != m_records.end()) return &found->second;
    // Only codes of up to three bytes are drawn; no record is stored for larger ones.
    if (code >= (1u << 24)) {
        CCLog("can not support");
        return nullptr;
    }
    TextCoord record;
    record.owner = this;
    record.code = code;
    const std::string text = utf8Bytes(code);
    const bool fits = m_cellWidth + 2 * int(kMargin) <= int(kAtlasSize) && m_cellHeight + 2 * int(kMargin) <= int(kAtlasSize);
    if (!m_rasteriser) {
        CCLog("glyph cache: a character was asked for before init; it shows nothing");
    } else if (!fits) {
        // No atlas can hold a cell: buying one would add an atlas per
        // character and still leave the free list empty.
        if (!m_noRoomLogged)
            CCLog("glyph cache: a %dx%d glyph cell does not fit a %ux%u atlas; characters show nothing", m_cellWidth,
                  m_cellHeight, kAtlasSize, kAtlasSize);
        m_noRoomLogged = true;
    } else if (rasterise(text.c_str())) {
        // A new atlas is bought only when no freed or unused cell is left.
        if (m_freeCells.empty()) buyImg();
        const FreeCell cell = m_freeCells.front();
        const unsigned int x = cell.position & 0xFFFF, y = cell.position >> 16;
        TextAlphaWithStrokeImage* image = m_images[static_cast<size_t>(cell.image)];
        image->clearRect(x, y, static_cast<unsigned int>(m_cellWidth) + 2 * kMargin,
                         static_cast<unsigned int>(m_cellHeight) + 2 * kMargin);
        const int glyphWidth = m_rasteriser->getWidth(), glyphHeight = m_rasteriser->getHeight();
        // The copy below is limited to the cell, so an oversized glyph loses its right and bottom
        // edges.
        if (glyphWidth > m_cellWidth || glyphHeight > m_cellHeight)
            CCLog("glyph cache: character %s is %dx%d, larger than its %dx%d cell; it is clipped", text.c_str(),
                  glyphWidth, glyphHeight, m_cellWidth, m_cellHeight);
        // A glyph with no covered pixel (a space, for one) takes no cell and leaves the cell for
        // the next character.
        if (image->CopyImg(m_rasteriser, x, y, static_cast<unsigned int>(m_cellWidth),
                           static_cast<unsigned int>(m_cellHeight))) {
            m_freeCells.pop_front();
            engine::CCTexture2D*& texture = m_textures[static_cast<size_t>(cell.image)];
            // The atlas changed, so its texture is rebuilt by the next getTex.
            if (texture) texture->release();
            texture = nullptr;
            record.texIndex = static_cast<int16_t>(cell.image);
            // The rectangle covers the clipped glyph plus two texels of outline on each side.
            record.rect = engine::CCRect(float(x), float(y), float(std::min(glyphWidth, m_cellWidth) + 4),
                                         float(std::min(glyphHeight, m_cellHeight) + 4));
        }
    }
    // A record is kept even when nothing was drawn, so the character is not tried again; its
    // texIndex then keeps its default and giveBack frees no cell.
    return &m_records.emplace(code, record).first->second;
}

engine::CCTexture2D* CCTTFTextureManager::getTex(unsigned int index)
{
    // Null for an atlas that does not exist.
    if (index >= m_images.size()) return nullptr;
    engine::CCTexture2D*& texture = m_textures[index];
    if (!texture) {
        const TextAlphaWithStrokeImage* image = m_images[index];
        texture = new engine::CCTexture2D();
        // Each two-byte texel holds coverage and outline, read as the two channels of this format.
        texture->initWithData(image->pixels(), engine::kCCTexture2DPixelFormat_AI88, image->width(), image->height(),
                              engine::CCSize(float(image->width()), float(image->height())));
    }
    return texture;
}

void CCTTFTextureManager::reloadAllTexture()
{
    for (size_t i = 0; i < m_textures.size(); ++i) {
        // Only textures already built are filled again; the others are built when getTex next
        // asks.
        if (!m_textures[i]) continue;
        const TextAlphaWithStrokeImage* image = m_images[i];
        m_textures[i]->initWithData(image->pixels(), engine::kCCTexture2DPixelFormat_AI88, image->width(),
                                    image->height(), engine::CCSize(float(image->width()), float(image->height())));
    }
}

void CCTTFTextureManager::giveBack(const TextCoord& record)
{
    if (record.texIndex >= 0) {
        const uint32_t x = static_cast<uint32_t>(record.rect.origin.x), y = static_cast<uint32_t>(record.rect.origin.y);
        // The cell goes to the back of the free list, after the cells freed earlier.
        m_freeCells.push_back({record.texIndex, x | (y << 16)});
    }
    // Erasing by code destroys the record passed in, so no holder may use it afterwards.
    m_records.erase(record.code);
}
