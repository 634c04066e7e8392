// The glyph cache: characters rasterised once into outlined cells of shared
// atlases, cells reused without a trace, textures uploaded lazily, glyphs
// kept inside their cells, and no cells at all handled.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/GameShaders.h"
#include "Classes/ui_custom/CCTTFTextureManager.h"
#include "engine/CCDirector.h"
#include "engine/platform/CCEGLView.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTexture2D.h"
#include "tests/engine/textures/TextureTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

#include "tests/support/AddressSanitizerBuild.h"

namespace glyph_cache_test {

using texturetest::pixelIs;

namespace {

constexpr unsigned int kFontSize = 20;
const char* const kFace = "\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91";

// The code of a character: its UTF-8 bytes as one big-endian number.
uint32_t codeOf(const std::string& utf8)
{
    uint32_t code = 0;
    for (unsigned char c : utf8) code = (code << 8) | c;
    return code;
}

// The UTF-8 bytes of a Unicode code point of the basic plane.
std::string utf8(uint32_t cp)
{
    std::string s;
    if (cp < 0x80) {
        s += char(cp);
    } else if (cp < 0x800) {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    } else {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    return s;
}

// A character drawn as the cache draws it.
struct Drawn {
    MyImage* image = new MyImage();
    explicit Drawn(const std::string& text, unsigned int size = kFontSize)
    {
        image->initWithStringShadowStroke(text.c_str(), 0, 0, engine::CCImage::kAlignBottomRight, kFace, int(size));
    }
    ~Drawn() { image->release(); }
};

// A glyph of solid coverage, width by height.
engine::CCImage* solidGlyph(int width, int height)
{
    std::vector<unsigned char> rgba(size_t(width) * height * 4, 255);
    auto* image = new engine::CCImage();
    image->initWithImageData(rgba.data(), int(rgba.size()), engine::CCImage::kFmtRawData, width, height);
    return image;
}

// The smallest box holding every texel for which test(texel) holds; empty
// when none does: {minX, minY, maxX + 1, maxY + 1}.
template <class Test>
std::vector<int> box(const TextAlphaWithStrokeImage& img, Test test)
{
    std::vector<int> b = {int(img.width()), int(img.height()), 0, 0};
    for (unsigned int y = 0; y < img.height(); ++y)
        for (unsigned int x = 0; x < img.width(); ++x)
            if (test(img.texel(x, y))) {
                b[0] = std::min(b[0], int(x));
                b[1] = std::min(b[1], int(y));
                b[2] = std::max(b[2], int(x) + 1);
                b[3] = std::max(b[3], int(y) + 1);
            }
    return b;
}

// Every texel's outline byte is the largest glyph byte within two texels.
void expectOutlineIsTheSpreadGlyph(const TextAlphaWithStrokeImage& img)
{
    int wrong = 0;
    for (int y = 0; y < int(img.height()); ++y)
        for (int x = 0; x < int(img.width()); ++x) {
            int spread = 0;
            for (int oy = std::max(0, y - 2); oy <= std::min(int(img.height()) - 1, y + 2); ++oy)
                for (int ox = std::max(0, x - 2); ox <= std::min(int(img.width()) - 1, x + 2); ++ox)
                    spread = std::max(spread, img.texel(unsigned(ox), unsigned(oy)) & 0xFF);
            if ((img.texel(unsigned(x), unsigned(y)) >> 8) != spread && ++wrong < 5)
                ADD_FAILURE() << "outline at " << x << "," << y;
        }
}

class GlyphCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCTTFTextureManager::releaseTTFTextureManager();
        cache = CCTTFTextureManager::sharedTTFTextureManager();
    }
    void TearDown() override { CCTTFTextureManager::releaseTTFTextureManager(); }

    unsigned int cellsPerAtlas() const
    {
        return (128 / unsigned(cache->cellWidth() + 4)) * (128 / unsigned(cache->cellHeight() + 4));
    }

    CCTTFTextureManager* cache = nullptr;
};

class GlyphCacheGLTest : public texturetest::GLTest {
protected:
    void SetUp() override
    {
        texturetest::GLTest::SetUp();
        buildGameShaders();
        texturetest::directorOnWindow();
    }
    void TearDown() override
    {
        CCTTFTextureManager::releaseTTFTextureManager();
        if (engine::CCDirector* director = engine::CCDirector::existingDirector()) director->purgeDirector();
        texturetest::GLTest::TearDown();
    }
};

} // namespace

TEST_F(GlyphCacheTest, InitFixesTheFontSizeOnce)
{
    testsupport::LogCapture log;
    EXPECT_FALSE(cache->init(nullptr, kFontSize));
    EXPECT_FALSE(cache->init("", kFontSize));
    ASSERT_TRUE(cache->init("simhei", kFontSize));
    EXPECT_GT(cache->cellWidth(), 0);
    EXPECT_GT(cache->cellHeight(), 0);
    EXPECT_EQ(log.count("init font size 20 -> " + std::to_string(cache->cellHeight())), 1);
    EXPECT_TRUE(cache->init("arial", 40));
    EXPECT_EQ(cache->fontSize(), kFontSize);
    EXPECT_EQ(cache->fontName(), "simhei");

    // A new instance after release needs init again.
    CCTTFTextureManager::releaseTTFTextureManager();
    cache = CCTTFTextureManager::sharedTTFTextureManager();
    EXPECT_EQ(cache->fontSize(), 0u);
    EXPECT_EQ(cache->atlasCount(), 0u);
}

TEST_F(GlyphCacheTest, CharactersAreDrawnOnceIntoOutlinedCells)
{
    ASSERT_TRUE(cache->init("simhei", kFontSize));
    testsupport::LogCapture log;
    const std::string chars[] = {"A", "g", "\xE4\xB8\xAD" /* 中 */, "\xE5\x9C\x8B" /* 國 */, "%"};
    std::vector<const TextCoord*> records;
    for (const std::string& c : chars) {
        const TextCoord* r = cache->getText(codeOf(c));
        ASSERT_NE(r, nullptr) << c;
        EXPECT_EQ(r->code, codeOf(c));
        EXPECT_EQ(r->owner, cache);
        EXPECT_EQ(r->refCount, 0);
        EXPECT_EQ(r->texIndex, 0) << c;
        records.push_back(r);
    }
    const size_t freeCells = cache->freeCellCount();
    EXPECT_EQ(cache->getText(codeOf("A")), records[0]) << "a second request draws nothing new";
    EXPECT_EQ(cache->freeCellCount(), freeCells);
    EXPECT_EQ(cache->recordCount(), std::size(chars));
    ASSERT_EQ(cache->atlasCount(), 1u);
    const TextAlphaWithStrokeImage& atlas = *cache->atlas(0);

    for (size_t i = 0; i < std::size(chars); ++i) {
        SCOPED_TRACE(chars[i]);
        const TextCoord* r = records[i];
        const engine::CCRect& rc = r->rect;
        // The glyph's coverage sits two texels inside the cell, as drawn.
        Drawn drawn(chars[i]);
        ASSERT_EQ(rc.size.width, float(drawn.image->getWidth() + 4));
        ASSERT_EQ(rc.size.height, float(drawn.image->getHeight() + 4));
        int mismatches = 0;
        for (int y = 0; y < drawn.image->getHeight(); ++y)
            for (int x = 0; x < drawn.image->getWidth(); ++x) {
                const int alpha = drawn.image->getData()[(size_t(y) * drawn.image->getWidth() + size_t(x)) * 4 + 3];
                const int low = atlas.texel(unsigned(rc.origin.x) + 2 + unsigned(x), unsigned(rc.origin.y) + 2 + unsigned(y)) & 0xFF;
                if (alpha != low) ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
        // Cells do not overlap.
        for (size_t j = 0; j < i; ++j) {
            const engine::CCRect& o = records[j]->rect;
            const bool overlap = rc.getMinX() < o.getMaxX() && o.getMinX() < rc.getMaxX() &&
                                 rc.getMinY() < o.getMaxY() && o.getMinY() < rc.getMaxY();
            EXPECT_FALSE(overlap) << chars[j];
        }
    }
    // The outline is the glyph spread two texels, and nothing lies outside
    // the records' rectangles.
    expectOutlineIsTheSpreadGlyph(atlas);
    int stray = 0;
    for (unsigned int y = 0; y < 128; ++y)
        for (unsigned int x = 0; x < 128; ++x) {
            const bool inside = std::any_of(records.begin(), records.end(), [&](const TextCoord* r) {
                return r->rect.containsPoint(engine::CCPoint(float(x) + 0.5f, float(y) + 0.5f));
            });
            if (!inside && atlas.texel(x, y)) ++stray;
        }
    EXPECT_EQ(stray, 0);

    // A blank character has no pixels; a four-byte one is refused.
    const TextCoord* space = cache->getText(' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->texIndex, -1);
    EXPECT_EQ(space->rect.size.width, 0);
    EXPECT_EQ(cache->getText(' '), space);
    EXPECT_EQ(cache->getText(0xF09F9880u), nullptr);
    EXPECT_EQ(log.count("can not support"), 1);
}

TEST_F(GlyphCacheTest, FreedCellsAreReusedWithoutATraceAndNewAtlasesAdded)
{
    ASSERT_TRUE(cache->init("simhei", kFontSize));
    const unsigned int cells = cellsPerAtlas();
    ASSERT_GE(cells, 2u);
    // Fill the first atlas with dense characters.
    std::vector<const TextCoord*> held;
    for (uint32_t cp = 0x9F8D; held.size() < cells; ++cp) {  // 龍 and on
        const TextCoord* r = cache->getText(codeOf(utf8(cp)));
        ASSERT_NE(r, nullptr);
        if (r->texIndex < 0) continue;
        r->retain();
        held.push_back(r);
    }
    EXPECT_EQ(cache->freeCellCount(), 0u);
    EXPECT_EQ(cache->atlasCount(), 1u);

    // Two references: the first release keeps the record.
    const TextCoord* gone = held[3];
    gone->retain();
    EXPECT_EQ(gone->release(), 1);
    EXPECT_EQ(cache->freeCellCount(), 0u);
    const engine::CCPoint freedCorner = gone->rect.origin;
    const uint32_t goneCode = gone->code;
    EXPECT_EQ(gone->release(), 0);
    EXPECT_EQ(cache->freeCellCount(), 1u);
    EXPECT_EQ(cache->recordCount(), size_t(cells - 1));

    // The next character takes that cell and shows no trace of the old one.
    const std::string thin = "\xE4\xB8\x80";  // 一
    const TextCoord* next = cache->getText(codeOf(thin));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->texIndex, 0);
    EXPECT_EQ(next->rect.origin.x, freedCorner.x);
    EXPECT_EQ(next->rect.origin.y, freedCorner.y);
    TextAlphaWithStrokeImage fresh(128, 128);
    Drawn drawn(thin);
    fresh.CopyImg(drawn.image, unsigned(freedCorner.x), unsigned(freedCorner.y), unsigned(cache->cellWidth()),
                  unsigned(cache->cellHeight()));
    int differing = 0;
    for (int y = 0; y < cache->cellHeight() + 4; ++y)
        for (int x = 0; x < cache->cellWidth() + 4; ++x) {
            const unsigned ax = unsigned(freedCorner.x) + unsigned(x), ay = unsigned(freedCorner.y) + unsigned(y);
            if (cache->atlas(0)->texel(ax, ay) != fresh.texel(ax, ay)) ++differing;
        }
    EXPECT_EQ(differing, 0);
    // Asking for the released character again draws it anew.
    EXPECT_NE(cache->getText(goneCode)->texIndex, -1);

    // The atlas is full again: the next character opens a second one.
    EXPECT_EQ(cache->atlasCount(), 2u);
    EXPECT_EQ(cache->getText(goneCode)->texIndex, 1);
    EXPECT_EQ(cache->freeCellCount(), size_t(cells - 1));
}

TEST_F(GlyphCacheTest, ACharacterHeldByMoreThanSixteenBitsOfTextsStays)
{
    // A long scrolling log shows one common character in far more places
    // than a 16-bit count holds.
    ASSERT_TRUE(cache->init("simhei", kFontSize));
    const TextCoord* common = cache->getText(codeOf("\xE7\x9A\x84"));  // 的
    ASSERT_NE(common, nullptr);
    const uint32_t code = common->code;
    const size_t freeCells = cache->freeCellCount();
    const unsigned int holders = 65536 + 2;
    for (unsigned int i = 0; i < holders; ++i) common->retain();
    // One text lets go: the others still show it.
    EXPECT_EQ(common->release(), int(holders - 1));
    EXPECT_EQ(cache->getText(code), common) << "the record is kept, not drawn anew";
    EXPECT_EQ(cache->freeCellCount(), freeCells);
    for (unsigned int i = 1; i < holders; ++i) common->release();
    EXPECT_EQ(cache->recordCount(), 0u);
    EXPECT_EQ(cache->freeCellCount(), freeCells + 1) << "the last holder gives the cell back";
}

TEST_F(GlyphCacheTest, CopiesStayInsideTheirCellAndTheAtlas)
{
    // Solid glyphs of 40 x 40 copied with the cell bounds of a 20 x 26 cell,
    // and without bounds near the atlas edges: the coverage box and the
    // outline box are exactly where they belong.
    engine::CCImage* glyph = solidGlyph(40, 40);
    struct Case {
        unsigned int x, y, maxW, maxH;
        bool copies;
        std::vector<int> glyphBox, outlineBox;
    } cases[] = {
        {24, 26, 20, 26, true, {26, 28, 46, 54}, {24, 26, 48, 56}},
        {0, 0, 20, 26, true, {2, 2, 22, 28}, {0, 0, 24, 30}},
        {100, 110, UINT_MAX, UINT_MAX, true, {102, 112, 126, 126}, {100, 110, 128, 128}},
        {124, 0, UINT_MAX, UINT_MAX, false, {128, 128, 0, 0}, {128, 128, 0, 0}},  // no column fits
        {126, 0, UINT_MAX, UINT_MAX, false, {128, 128, 0, 0}, {128, 128, 0, 0}},
        {0, 124, UINT_MAX, UINT_MAX, false, {128, 128, 0, 0}, {128, 128, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        TextAlphaWithStrokeImage atlas(128, 128);
        EXPECT_EQ(atlas.CopyImg(glyph, c.x, c.y, c.maxW, c.maxH), c.copies);
        EXPECT_EQ(box(atlas, [](uint16_t t) { return (t & 0xFF) != 0; }), c.glyphBox);
        EXPECT_EQ(box(atlas, [](uint16_t t) { return (t >> 8) != 0; }), c.outlineBox);
    }
    glyph->release();

    // Through the cache: a character larger than the sample is clipped to its
    // cell (logged) and its neighbours keep their pixels.
    ASSERT_TRUE(cache->init("simhei", kFontSize));
    std::string wide;
    const char* const candidates[] = {"\xE2\x80\xB0" /* per mille */, "\xD1\xB8" /* Cyrillic Uk */,
                                      "\xE2\x84\xB3" /* script M */};
    for (const char* c : candidates) {
        Drawn d(c);
        if (d.image->getWidth() > cache->cellWidth() || d.image->getHeight() > cache->cellHeight()) {
            wide = c;
            break;
        }
    }
    ASSERT_FALSE(wide.empty()) << "no character larger than the sample to try";
    testsupport::LogCapture log;
    const TextCoord* big = cache->getText(codeOf(wide));
    EXPECT_EQ(log.count("larger than its"), 1);
    ASSERT_EQ(big->texIndex, 0);
    const int cellRight = int(big->rect.origin.x) + cache->cellWidth() + 4;
    const int cellBottom = int(big->rect.origin.y) + cache->cellHeight() + 4;
    EXPECT_LE(big->rect.getMaxX(), float(cellRight));
    EXPECT_LE(big->rect.getMaxY(), float(cellBottom));
    const std::vector<int> used = box(*cache->atlas(0), [](uint16_t t) { return t != 0; });
    EXPECT_GE(used[0], int(big->rect.origin.x));
    EXPECT_GE(used[1], int(big->rect.origin.y));
    EXPECT_LE(used[2], cellRight) << "spilled into the next cell";
    EXPECT_LE(used[3], cellBottom) << "spilled into the next row";
}

TEST_F(GlyphCacheTest, ACellTooLargeForAnAtlasGivesCharactersWithoutPixels)
{
    ASSERT_TRUE(cache->init("simhei", 160));
    ASSERT_GT(cache->cellHeight() + 4, 128);
    testsupport::LogCapture log;
    for (const char* c : {"A", "B", "\xE4\xB8\xAD"}) {
        const TextCoord* r = cache->getText(codeOf(c));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->texIndex, -1);
    }
    EXPECT_EQ(cache->atlasCount(), 0u);
    EXPECT_EQ(log.count("does not fit a 128x128 atlas"), 1);
}

TEST_F(GlyphCacheGLTest, AtlasTexturesUploadOnFirstUseAfterEachChange)
{
    CCTTFTextureManager* cache = CCTTFTextureManager::sharedTTFTextureManager();
    ASSERT_TRUE(cache->init("simhei", kFontSize));
    cache->getText(codeOf("A"));
    testsupport::GLRecorder gl(true);
    engine::CCTexture2D* t = cache->getTex(0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelFormat(), engine::kCCTexture2DPixelFormat_AI88);
    EXPECT_EQ(t->getPixelsWide(), 128u);
    EXPECT_EQ(cache->getTex(0), t);
    EXPECT_EQ(gl.count("TexImage2D"), 1);
    EXPECT_EQ(cache->getTex(1), nullptr);
    EXPECT_EQ(cache->getTex(static_cast<unsigned int>(-1)), nullptr);

    // Several glyphs added: one upload at the next use.
    cache->getText(codeOf("B"));
    cache->getText(codeOf("C"));
    ASSERT_NE(cache->getTex(0), nullptr);
    cache->getTex(0);
    EXPECT_EQ(gl.count("TexImage2D"), 2);

    // After a lost context every existing texture is filled again.
    cache->reloadAllTexture();
    EXPECT_EQ(gl.count("TexImage2D"), 3);
    CCTTFTextureManager::reloadFontTexture();
    EXPECT_EQ(gl.count("TexImage2D"), 4);
}

TEST_F(GlyphCacheGLTest, TheTextProgramShowsTheGlyphInItsColourInsideABlackOutline)
{
    CCTTFTextureManager* cache = CCTTFTextureManager::sharedTTFTextureManager();
    ASSERT_TRUE(cache->init("simhei", kFontSize));
    cache->getText(codeOf("A"));
    const TextCoord* glyph = cache->getText(codeOf("\xE5\x9C\x8B"));  // 國, in the second cell
    ASSERT_EQ(glyph->texIndex, 0);
    const engine::CCRect& cell = glyph->rect;
    engine::CCSprite* sprite = engine::CCSprite::createWithTexture(cache->getTex(0), cell);
    ASSERT_NE(sprite, nullptr);
    sprite->setShaderProgram(
        engine::CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTexture_TextRenderer"));
    sprite->setColor(engine::ccc3(255, 0, 0));
    sprite->setAnchorPoint(engine::CCPoint(0, 0));
    sprite->setPosition(engine::CCPoint(8, 8));
    {
#if TEST_UNDER_ASAN
        __lsan::ScopedDisabler driverAllocations;
#endif
        startFrame();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        sprite->visit();
        glFinish();
    }
    // Each texel of the cell on screen: full coverage red, outline alone
    // black, nothing the blue behind.
    const TextAlphaWithStrokeImage& atlas = *cache->atlas(0);
    int checked[3] = {0, 0, 0}, wrong = 0;
    for (int y = 0; y < int(cell.size.height); ++y)
        for (int x = 0; x < int(cell.size.width); ++x) {
            const uint16_t t = atlas.texel(unsigned(cell.origin.x) + unsigned(x), unsigned(cell.origin.y) + unsigned(y));
            const int low = t & 0xFF, high = t >> 8;
            const int sx = 8 + x, sy = 8 + int(cell.size.height) - 1 - y;
            int kind = -1;
            if (low == 255 && high == 255)
                kind = 0;
            else if (low == 0 && high == 255)
                kind = 1;
            else if (t == 0)
                kind = 2;
            if (kind < 0) continue;
            ++checked[kind];
            const int expected[3][3] = {{255, 0, 0}, {0, 0, 0}, {0, 0, 255}};
            if (!pixelIs(sx, sy, expected[kind][0], expected[kind][1], expected[kind][2], 16) && ++wrong <= 3)
                ADD_FAILURE() << pixelIs(sx, sy, expected[kind][0], expected[kind][1], expected[kind][2], 16).message();
        }
    EXPECT_GT(checked[0], 0);
    EXPECT_GT(checked[1], 0);
    EXPECT_GT(checked[2], 0);
    EXPECT_EQ(wrong, 0);
}

} // namespace glyph_cache_test
