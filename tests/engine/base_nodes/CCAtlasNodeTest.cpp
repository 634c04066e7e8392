// The atlas node: tiles drawn headless in one call, colour with the opacity
// multiplied in, texture dispose and restore by name, and the program a
// texture with ETC1 alpha chooses.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/base_nodes/CCAtlasNode.h"
#include "engine/textures/CCTextureAtlas.h"
#include "tests/engine/textures/TextureTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_atlas_node_test {

using namespace engine;
using namespace texturetest;

namespace {

// Opaque tile colours for the image helpers; the strip below lays them out in this order, so tile
// n covers pixels 8n to 8n + 7.
const unsigned int kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kWhite = 0xFFFFFFFF;

// Shows the tiles of a strip of 8 x 8 tiles side by side, the i-th quad
// showing tile tiles[i].
class TileRow : public CCAtlasNode {
public:
    // Returns an autoreleased node, or nullptr when init fails; the tile list is stored first
    // because the atlas capacity is taken from its size and updateAtlasValues reads it.
    static TileRow* create(const char* file, const std::vector<unsigned int>& tiles)
    {
        TileRow* node = new TileRow();
        node->m_tiles = tiles;
        if (!node->initWithTileFile(file, 8, 8, static_cast<unsigned int>(tiles.size()))) {
            // Drops the reference from new on failure, so a refused node is freed rather than left
            // to a pool.
            node->release();
            return nullptr;
        }
        // Fills the quads once at creation; later colour or opacity changes do not rewrite the
        // tile coordinates.
        node->updateAtlasValues();
        node->autorelease();
        return node;
    }

    // Writes one quad per tile into slot i, placed side by side along x and sampling the tile's
    // column range of the texture.
    void updateAtlasValues() override
    {
        CCTextureAtlas* atlas = getTextureAtlas();
        const float texWide = static_cast<float>(atlas->getTexture()->getPixelsWide());
        for (unsigned int i = 0; i < m_tiles.size(); ++i) {
            // Example: a 32-pixel-wide strip with 8-wide items and tile 2 gives u0 = 16 / 32 = 0.5
            // and u1 = 24 / 32 = 0.75, the blue tile.
            const float u0 = static_cast<float>(m_tiles[i] * m_uItemWidth) / texWide;
            const float u1 = static_cast<float>((m_tiles[i] + 1) * m_uItemWidth) / texWide;
            const float x = static_cast<float>(i * m_uItemWidth);
            const float h = static_cast<float>(m_uItemHeight);
            const ccColor4B white = ccc4(255, 255, 255, 255);
            ccV3F_C4B_T2F_Quad quad;
            // The top corners take v 0 and the bottom ones v 1, so the texture's first row shows
            // at the quad's top.
            quad.tl = {{x, h, 0}, white, {u0, 0}};
            quad.bl = {{x, 0, 0}, white, {u0, 1}};
            quad.tr = {{x + m_uItemWidth, h, 0}, white, {u1, 0}};
            quad.br = {{x + m_uItemWidth, 0, 0}, white, {u1, 1}};
            atlas->updateQuad(&quad, i);
        }
    }

private:
    std::vector<unsigned int> m_tiles;
};

class AtlasNodeTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // With a fatal failure in GLTest::SetUp the strip is not written and the test body is
        // skipped.
        if (HasFatalFailure()) {
            return;
        }
        // Four opaque tiles: red, green, blue, white.
        strip = writePNG(dir.file("strip.png"), 32, 8, makePixels(32, 8, [](int x, int) {
                             // x / 8 maps columns 0..31 onto the four tiles.
                             const unsigned int tiles[] = {kRed, kGreen, kBlue, kWhite};
                             return tiles[x / 8];
                         }));
    }

    // Draws the node as the frame would (its transform is the identity at
    // the origin).
    void drawNode(CCNode* node)
    {
        // Starts a frame before the bare draw, since draw alone neither clears nor sets up the
        // frame.
        startFrame();
        node->draw();
    }

    TempDir dir;
    std::string strip;
};

TEST_F(AtlasNodeTest, DrawsItsTilesInOneCall)
{
    TileRow* row = TileRow::create(strip.c_str(), {2, 0, 3, 1});
    ASSERT_NE(row, nullptr);
    // 32 / 8 = 4 items per row and 8 / 8 = 1 per column.
    EXPECT_EQ(row->getItemsPerRow(), 4u);
    EXPECT_EQ(row->getItemsPerColumn(), 1u);
    EXPECT_EQ(row->getShaderProgram(),
              CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_uColor));
    EXPECT_NE(row->getUniformColor(), -1);

    testsupport::GLRecorder gl(true);
    drawNode(row);
    EXPECT_EQ(gl.count("DrawElements"), 1);
    // Quad 0 shows tile 2 (blue), quad 1 tile 0 (red) and so on; x = 36 lies past the four quads
    // and y = 12 above their height, so both stay black.
    EXPECT_TRUE(pixelIs(4, 4, 0, 0, 255));
    EXPECT_TRUE(pixelIs(12, 4, 255, 0, 0));
    EXPECT_TRUE(pixelIs(20, 4, 255, 255, 255));
    EXPECT_TRUE(pixelIs(28, 4, 0, 255, 0));
    EXPECT_TRUE(pixelIs(36, 4, 0, 0, 0));
    EXPECT_TRUE(pixelIs(4, 12, 0, 0, 0));

    // Half the opacity: the premultiplied texture is tinted by half.
    row->setOpacity(128);
    drawNode(row);
    // Premultiplied drawing scales every channel by the opacity: 255 × 128 / 255 = 128, so red
    // becomes (128, 0, 0) and white (128, 128, 128).
    EXPECT_TRUE(pixelIs(12, 4, 128, 0, 0));
    EXPECT_TRUE(pixelIs(20, 4, 128, 128, 128));

    // Fewer quads to draw leaves the rest out.
    row->setOpacity(255);
    // Only quads 0 and 1 (x 0..16) are drawn, so the third quad at x = 20 stays black.
    row->setQuadsToDraw(2);
    drawNode(row);
    EXPECT_TRUE(pixelIs(12, 4, 255, 0, 0));
    EXPECT_TRUE(pixelIs(20, 4, 0, 0, 0));
}

TEST_F(AtlasNodeTest, ColourIsStoredWithTheOpacityMultipliedIn)
{
    TileRow* row = TileRow::create(strip.c_str(), {0});
    ASSERT_NE(row, nullptr);
    // The opacity is folded into the colour only in premultiplied mode, which the checks below
    // depend on.
    ASSERT_TRUE(row->isOpacityModifyRGB()) << "a PNG with alpha is premultiplied";
    row->setOpacity(128);
    row->setColor(ccc3(200, 100, 50));
    // Each channel is scaled by 128 / 255 and truncated: 200 → 100, 100 → 50, 50 → 25; the stored
    // colour keeps the value that was set.
    EXPECT_TRUE(ccc3BEqual(row->getDisplayedColor(), ccc3(100, 50, 25)));
    EXPECT_TRUE(ccc3BEqual(row->getColor(), ccc3(200, 100, 50)));

    row->setOpacity(64);
    // 64 / 255 gives 200 → 50, 100 → 25 and 50 → 12 (12.5 truncated).
    EXPECT_TRUE(ccc3BEqual(row->getDisplayedColor(), ccc3(50, 25, 12)));

    row->setOpacityModifyRGB(false);
    EXPECT_TRUE(ccc3BEqual(row->getColor(), ccc3(200, 100, 50)));
    EXPECT_TRUE(ccc3BEqual(row->getDisplayedColor(), ccc3(200, 100, 50)));
}

TEST_F(AtlasNodeTest, DisposeDropsTheTextureAndRestoreBringsItBackByName)
{
    TileRow* row = TileRow::create(strip.c_str(), {0, 1});
    ASSERT_NE(row, nullptr);
    // Kept to show that restore hands back the same cached texture object.
    CCTexture2D* texture = row->getTexture();
    EXPECT_EQ(row->getTexname(), strip);

    // Dispose drops the texture but keeps its name, which restore uses to load it again.
    row->dispose();
    EXPECT_EQ(row->getTexture(), nullptr);
    {
        testsupport::GLRecorder gl(true);
        drawNode(row);
        EXPECT_EQ(gl.count("DrawElements"), 0);
    }
    row->dispose();  // nothing more to drop

    row->restore();
    EXPECT_EQ(row->getTexture(), texture) << "the cache still held it";
    drawNode(row);
    EXPECT_TRUE(pixelIs(4, 4, 255, 0, 0));
    EXPECT_TRUE(pixelIs(12, 4, 0, 255, 0));

    // Once the cache let it go and the file is gone, restore leaves the node
    // without a texture.
    row->dispose();
    // With the node no longer holding the texture, the cache releases it, and with the file
    // deleted a reload by name fails.
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    ASSERT_EQ(std::remove(strip.c_str()), 0);
    row->restore();
    EXPECT_EQ(row->getTexture(), nullptr);
    // A failed restore keeps the name, so a later restore can still try.
    EXPECT_EQ(row->getTexname(), strip);
}

TEST_F(AtlasNodeTest, ATextureWithoutANameIsNeverDisposed)
{
    CCImage* image = makeImage(32, 8, kGreen);
    // A texture added without a key has no name, so the node has nothing to restore it by.
    CCTexture2D* unnamed = CCTextureCache::sharedTextureCache()->addUIImage(image, nullptr);
    image->release();
    ASSERT_NE(unnamed, nullptr);
    CCAtlasNode* node = new CCAtlasNode();
    ASSERT_TRUE(node->initWithTexture(unnamed, 8, 8, 1));
    EXPECT_TRUE(node->getTexname().empty());
    // Dispose leaves a nameless texture in place, because restore could not bring it back.
    node->dispose();
    EXPECT_EQ(node->getTexture(), unnamed);
    node->release();
    unnamed->release();
}

TEST_F(AtlasNodeTest, ANewTextureWithoutANameClearsTheOldName)
{
    TileRow* row = TileRow::create(strip.c_str(), {0});
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->getTexname(), strip);

    CCImage* image = makeImage(32, 8, kBlue);
    CCTexture2D* unnamed = CCTextureCache::sharedTextureCache()->addUIImage(image, nullptr);
    image->release();
    // Setting a nameless texture clears the name the file gave, so restore cannot reload the old
    // file.
    row->setTexture(unnamed);
    EXPECT_TRUE(row->getTexname().empty());
    // Nothing could bring this texture back by name, so it stays.
    row->dispose();
    EXPECT_EQ(row->getTexture(), unnamed);
    drawNode(row);
    EXPECT_TRUE(pixelIs(4, 4, 0, 0, 255));

    // The same through a new atlas: a named texture gives its name, an
    // unnamed one clears it.
    row->setTextureAtlas(CCTextureAtlas::create(strip.c_str(), 1));
    EXPECT_EQ(row->getTexname(), strip);
    row->setTextureAtlas(CCTextureAtlas::createWithTexture(unnamed, 1));
    EXPECT_TRUE(row->getTexname().empty());
    unnamed->release();
}

TEST_F(AtlasNodeTest, ANodeWithoutATextureIsRefused)
{
    testsupport::LogCapture log;
    CCAtlasNode* node = new CCAtlasNode();
    EXPECT_FALSE(node->initWithTexture(nullptr, 8, 8, 4));
    EXPECT_EQ(node->getTextureAtlas(), nullptr);
    node->release();
    EXPECT_EQ(CCAtlasNode::create(dir.file("missing.png").c_str(), 8, 8, 4), nullptr);
    // One log line for the null texture and one for the file that cannot be loaded.
    EXPECT_EQ(log.count("no texture to build the node on"), 2);

    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(strip.c_str());
    // A capacity above the atlas maximum is refused after the texture is loaded; a retain count of
    // 1 shows that the refused node left no reference behind.
    EXPECT_EQ(CCAtlasNode::create(strip.c_str(), 8, 8, kCCTextureAtlasMaxQuads + 1), nullptr);
    EXPECT_EQ(texture->retainCount(), 1u) << "nothing kept of the refused node";
}

TEST_F(AtlasNodeTest, AnAtlasAlphaTextureDrawsWithItsProgramAndNoColourUniform)
{
    const std::string file = std::string(TEST_FIXTURES_DIR) + "/images/etc_11_8x16.pkm";
    CCAtlasNode* node = CCAtlasNode::create(file.c_str(), 4, 4, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getShaderProgram(),
              CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_AtlasAlpha));
    // The atlas-alpha program has no colour uniform, so its location is -1 and no colour uniform
    // call is made when drawing.
    EXPECT_EQ(node->getUniformColor(), -1);
    EXPECT_EQ(node->getItemsPerRow(), 2u);
    EXPECT_EQ(node->getItemsPerColumn(), 2u);
    // Premultiplied alpha: blending of premultiplied colour.
    EXPECT_EQ(node->getBlendFunc().src, static_cast<unsigned int>(GL_ONE));

    // Fills slot 0 so the atlas has a quad for the one draw call checked below.
    ccV3F_C4B_T2F_Quad quad = {};
    quad.tr.vertices = {8, 8, 0};
    node->getTextureAtlas()->updateQuad(&quad, 0);
    testsupport::GLRecorder gl(true);
    drawNode(node);
    EXPECT_EQ(gl.count("DrawElements"), 1);
    EXPECT_EQ(gl.count("Uniform4fv"), 0);
    EXPECT_EQ(gl.count("Uniform4f"), 0);
}

TEST_F(AtlasNodeTest, ItemsFollowTheContentScaleUnlessIgnored)
{
    const std::string wide = writePNG(dir.file("wide.png"), 256, 32, kWhite);
    CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
    // At content scale 2 the 256 × 32 texture counts as 128 × 16 points, so 16-point items fit 8
    // across and 1 down.
    CCAtlasNode* scaled = CCAtlasNode::create(wide.c_str(), 16, 16, 1);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->getItemsPerRow(), 8u);
    EXPECT_EQ(scaled->getItemsPerColumn(), 1u);

    scaled->setIgnoreContentScaleFactor(true);
    // The item counts are not updated by the flag alone; calculateMaxItems recomputes them from
    // the full 256 × 32 pixels: 16 by 2.
    scaled->calculateMaxItems();
    EXPECT_EQ(scaled->getItemsPerRow(), 16u);
    EXPECT_EQ(scaled->getItemsPerColumn(), 2u);
    // Restores the director's scale so that later tests start at 1.
    CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
}

} // namespace

} // namespace cc_atlas_node_test
