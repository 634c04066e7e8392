// Tiled maps and their tile layers, drawn headless on the director's 960x640
// window: orthogonal, isometric and hexagonal maps put the expected tiles at
// known pixels with one draw call per layer; flipped tiles turn and mirror as
// the map format says; cells are read, set and removed; layers that can not be
// drawn are left out with a log line; object groups and properties are
// reachable through the map.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/tilemap_parallax_nodes/CCTMXLayer.h"
#include "engine/tilemap_parallax_nodes/CCTMXObjectGroup.h"
#include "engine/tilemap_parallax_nodes/CCTMXTiledMap.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/engine/textures/TextureTestSupport.h"
#include "tests/engine/tilemap_parallax_nodes/TMXTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cctmx_tiled_map_test {

using namespace engine;
using namespace scenetest;
using tmxtest::layerText;
using tmxtest::mapText;

namespace {

// The three flip flags, ORed into a GID to flip a tile as it is drawn.
const uint32_t H = kCCTMXTileHorizontalFlag, V = kCCTMXTileVerticalFlag, D = kCCTMXTileDiagonalFlag;

// The tile image: four tiles of tw x th side by side. Tile 1 shows red,
// green, blue and white quadrants (top-left, top-right, bottom-left,
// bottom-right); tiles 2, 3 and 4 are red, green and blue.
std::string writeTiles(const std::string& path, int tw, int th)
{
    // The image is four tiles wide; x / tw picks the image tile, and x % tw and y pick the
    // quadrant within tile 0.
    return texturetest::writePNG(path, tw * 4, th, texturetest::makePixels(tw * 4, th, [tw, th](int x, int y) {
                                     const int tile = x / tw;
                                     const bool right = x % tw >= tw / 2;
                                     const bool bottom = y >= th / 2;
                                     const unsigned int quadrants[2][2] = {{0xFF0000FF, 0x00FF00FF},
                                                                           {0x0000FFFF, 0xFFFFFFFF}};
                                     const unsigned int solid[] = {0, 0xFF0000FF, 0x00FF00FF, 0x0000FFFF};
                                     // With firstgid 1, image tile 0 is GID 1, so GIDs 2, 3 and 4
                                     // draw the solid tiles. The 0 entry in `solid` is never read,
                                     // because tile 0 uses `quadrants`.
                                     return tile == 0 ? quadrants[bottom][right] : solid[tile];
                                 }));
}

// A pixel colour kept beside the others that the tests compare against.
const Pixel kWhite{255, 255, 255};

class TMXTiledMapTest : public GLSceneTest {
protected:
    void SetUp() override
    {
        GLSceneTest::SetUp();
        // If the base fixture failed fatally, the image is not written.
        if (HasFatalFailure()) {
            return;
        }
        // This is the image that the default `tileset()` names.
        writeTiles(dir.file("tiles.png"), 16, 16);
    }

    void TearDown() override
    {
        // The current autorelease pool is popped before the base fixture tears down, so objects
        // the test autoreleased are released first.
        CCPoolManager::sharedPoolManager()->pop();
        GLSceneTest::TearDown();
    }

    // Builds an inline tileset element. The defaults match tiles.png: 16-pixel tiles, with
    // firstgid 1.
    std::string tileset(int firstGid = 1, const std::string& image = "tiles.png", int tw = 16, int th = 16,
                        const std::string& name = "t")
    {
        return " <tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"" + name + "\" tilewidth=\"" +
               std::to_string(tw) + "\" tileheight=\"" + std::to_string(th) + "\"><image source=\"" + image +
               "\"/></tileset>\n";
    }

    CCTMXTiledMap* mapOf(const std::string& body, const std::string& attributes)
    {
        // The temp directory is the base path, so relative image sources in the XML are looked up
        // there.
        return CCTMXTiledMap::createWithXML(mapText(body, attributes).c_str(), dir.path().c_str());
    }

    // Draws the node as the only thing in a cleared frame.
    void drawAlone(CCNode* node)
    {
        // Clears depth as well as colour, because the layers can set vertex z.
        CC_GL(Clear)(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        node->visit();
    }

    // The colour at the centre of an orthogonal cell of 16-pixel tiles in a
    // map `rows` high drawn at the origin.
    Pixel cellColour(int x, int y, int rows) { return readPixel(x * 16 + 8, (rows - y - 1) * 16 + 8); }

    // Temp directory holding the images and map files each test writes.
    filetest::TempDir dir;
};

// A 4 x 3 map of 16-pixel tiles, which covers 64 x 48 pixels.
const char* const kOrtho4x3 = "orientation=\"orthogonal\" width=\"4\" height=\"3\" tilewidth=\"16\" tileheight=\"16\"";

} // namespace

TEST_F(TMXTiledMapTest, AnOrthogonalMapDrawsItsVisibleLayersWithOneDrawCallEach)
{
    // The tile set in a file of its own, next to the map file.
    filetest::writeFile(dir.file("tiles.tsx"), "<tileset name=\"t\" tilewidth=\"16\" tileheight=\"16\">"
                                               "<image source=\"tiles.png\"/></tileset>");
    // The hidden layer uses zlib and the top layer uses gzip, so both compressions are read.
    const std::string body = " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n" +
                             layerText("ground", 4, 3, {2, 2, 2, 2, 3, 3, 0, 3, 4, 4, 4, 4}) +
                             layerText("hidden", 4, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "zlib", " visible=\"0\"") +
                             layerText("top", 4, 3, {0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0}, "gzip");
    CCTMXTiledMap* map = CCTMXTiledMap::create(filetest::writeFile(dir.file("town.tmx"), mapText(body, kOrtho4x3)).c_str());
    ASSERT_NE(map, nullptr);
    // The invisible layer is not made into a child.
    ASSERT_EQ(map->getChildrenCount(), 2u);
    CCTMXLayer* ground = map->layerNamed("ground");
    CCTMXLayer* top = map->layerNamed("top");
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(map->layerNamed("hidden"), nullptr);
    EXPECT_EQ(ground->getTag(), 0);
    EXPECT_EQ(ground->getZOrder(), 0);
    // Tags and z orders count only the layers that are shown, so "top" gets 1, not 2.
    EXPECT_EQ(top->getTag(), 1);
    EXPECT_EQ(top->getZOrder(), 1);
    EXPECT_TRUE(map->getContentSize().equals(CCSize(64, 48)));
    // The tile image is four 16-pixel tiles wide.
    EXPECT_TRUE(ground->getTileSet()->m_tImageSize.equals(CCSize(64, 16)));
    // The ground layer has 12 cells, and one of them has GID 0 and gets no quad.
    EXPECT_EQ(ground->getTextureAtlas()->getTotalQuads(), 11u);
    EXPECT_EQ(top->getTextureAtlas()->getTotalQuads(), 1u);

    testsupport::GLRecorder gl(true);
    drawAlone(map);
    // One DrawElements per shown layer.
    EXPECT_EQ(gl.count("DrawElements"), 2);
    // Cell (2, 1) is empty in the ground layer but has GID 2 in the top layer, so it shows red
    // over black.
    const Pixel expected[3][4] = {{kRed, kRed, kRed, kRed}, {kGreen, kGreen, kRed, kGreen}, {kBlue, kBlue, kBlue, kBlue}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(cellColour(x, y, 3), expected[y][x]) << "cell " << x << "," << y;
        }
    }
    // x 72 lies past the map's 64-pixel width.
    EXPECT_EQ(readPixel(72, 8), kBlack);
}

TEST_F(TMXTiledMapTest, FlippedTilesTurnAndMirrorAsTheMapSays)
{
    // Every combination of the three flags on tile 1, one per cell.
    std::vector<uint32_t> gids;
    for (uint32_t flags = 0; flags < 8; ++flags) {
        // Bit 0 selects H, bit 1 V and bit 2 D; for example, flags 5 gives 1 | H | D.
        gids.push_back(1 | (flags & 1 ? H : 0) | (flags & 2 ? V : 0) | (flags & 4 ? D : 0));
    }
    CCTMXTiledMap* map = mapOf(tileset() + layerText("l", 8, 1, gids),
                               "orientation=\"orthogonal\" width=\"8\" height=\"1\" tilewidth=\"16\" tileheight=\"16\"");
    ASSERT_NE(map, nullptr);
    drawAlone(map);
    for (uint32_t flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        // Quadrants [row][column], top row first; the diagonal flip swaps the
        // axes first, then the horizontal and vertical flips mirror.
        Pixel q[2][2] = {{kRed, kGreen}, {kBlue, kWhite}};
        // Example: diagonal alone (flags 4) swaps green and blue, giving {{red, blue}, {green,
        // white}}.
        if (flags & 4) {
            std::swap(q[0][1], q[1][0]);
        }
        if (flags & 1) {
            std::swap(q[0][0], q[0][1]);
            std::swap(q[1][0], q[1][1]);
        }
        if (flags & 2) {
            std::swap(q[0][0], q[1][0]);
            std::swap(q[0][1], q[1][1]);
        }
        // Each cell is 16 pixels wide, starting at x0. y 12 falls in a tile's top half and y 4 in
        // its bottom half, because the one-row map is drawn at the origin.
        const int x0 = static_cast<int>(flags) * 16;
        EXPECT_EQ(readPixel(x0 + 4, 12), q[0][0]);
        EXPECT_EQ(readPixel(x0 + 12, 12), q[0][1]);
        EXPECT_EQ(readPixel(x0 + 4, 4), q[1][0]);
        EXPECT_EQ(readPixel(x0 + 12, 4), q[1][1]);
    }
}

TEST_F(TMXTiledMapTest, IsometricAndHexagonalMapsPlaceTheirTiles)
{
    // These are tile images for 32 x 16 isometric tiles and 32 x 32 hexagonal tiles, with the same
    // colour layout.
    writeTiles(dir.file("iso.png"), 32, 16);
    writeTiles(dir.file("hex.png"), 32, 32);
    // Isometric 2 x 2 of 32 x 16: (0, 0) at (16, 16), (1, 0) at (32, 8),
    // (0, 1) at (0, 8).
    CCTMXTiledMap* iso = mapOf(tileset(1, "iso.png", 32, 16) + layerText("l", 2, 2, {2, 3, 4, 0}),
                               "orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"32\" tileheight=\"16\"");
    ASSERT_NE(iso, nullptr);
    drawAlone(iso);
    // Cell (0, 0) spans x 16 to 48 and y 16 to 32 from its corner at (16, 16), so (24, 28) falls
    // inside it.
    EXPECT_EQ(readPixel(24, 28), kRed);
    EXPECT_EQ(readPixel(56, 12), kGreen);
    EXPECT_EQ(readPixel(4, 12), kBlue);
    // (4, 28) lies left of cell (0, 0) and above cell (0, 1), where no tile is drawn.
    EXPECT_EQ(readPixel(4, 28), kBlack);

    // Hexagonal 3 x 2 of 32: (0, 0) at (0, 32), (1, 0) half a tile lower at
    // (24, 16), (2, 0) at (48, 32).
    CCTMXTiledMap* hex = mapOf(tileset(1, "hex.png", 32, 32) + layerText("l", 3, 2, {2, 3, 4, 0, 0, 0}),
                               "orientation=\"hexagonal\" width=\"3\" height=\"2\" tilewidth=\"32\" tileheight=\"32\"");
    ASSERT_NE(hex, nullptr);
    drawAlone(hex);
    EXPECT_EQ(readPixel(8, 56), kRed);
    EXPECT_EQ(readPixel(40, 20), kGreen);
    EXPECT_EQ(readPixel(72, 56), kBlue);
    // (8, 20) lies below cell (0, 0), where cell (0, 1) has GID 0.
    EXPECT_EQ(readPixel(8, 20), kBlack);
}

TEST_F(TMXTiledMapTest, CellPositionsDepthsAndOffsetsFollowTheOrientation)
{
    writeTiles(dir.file("t32.png"), 32, 32);
    struct Case {
        const char* what;
        const char* orientation;
        int w, h, tw, th;
        std::string extra;  // layer attributes and properties
        CCPoint cell, position;
        float depth;
    } cases[] = {
        {"ortho top-left", "orthogonal", 10, 8, 32, 32, "", CCPoint(0, 0), CCPoint(0, 224), 0},
        {"ortho bottom", "orthogonal", 10, 8, 32, 32, "", CCPoint(3, 7), CCPoint(96, 0), 0},
        {"iso top", "isometric", 10, 10, 64, 32, "", CCPoint(0, 0), CCPoint(288, 288), 0},
        {"iso bottom", "isometric", 10, 10, 64, 32, "", CCPoint(9, 9), CCPoint(288, 0), 0},
        {"hex odd column", "hexagonal", 4, 4, 32, 32, "", CCPoint(1, 0), CCPoint(24, 80), 0},
        {"hex even column", "hexagonal", 4, 4, 32, 32, "", CCPoint(2, 0), CCPoint(48, 96), 0},
        {"iso automatic top", "isometric", 10, 10, 64, 32, "auto", CCPoint(0, 0), CCPoint(288, 288), -20},
        {"iso automatic bottom", "isometric", 10, 10, 64, 32, "auto", CCPoint(9, 9), CCPoint(288, 0), -2},
        {"ortho automatic", "orthogonal", 10, 8, 32, 32, "auto", CCPoint(4, 0), CCPoint(128, 224), -8},
        {"fixed depth", "orthogonal", 10, 8, 32, 32, "fixed", CCPoint(4, 3), CCPoint(128, 128), -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every cell gets GID 2, so each one has a quad.
        std::vector<uint32_t> gids(size_t(c.w) * c.h, 2);
        std::string properties;
        // Automatic depth comes with cc_alpha_func, which the check below ties to the alpha-test
        // shader.
        if (c.extra == "auto") {
            properties = "<properties><property name=\"cc_vertexz\" value=\"automatic\"/>"
                         "<property name=\"cc_alpha_func\" value=\"0.5\"/></properties>";
        } else if (c.extra == "fixed") {
            properties = "<properties><property name=\"cc_vertexz\" value=\"-5\"/></properties>";
        }
        std::string layer = layerText("l", c.w, c.h, gids);
        // The properties go inside the layer element, ahead of its data.
        layer.insert(layer.find("<data"), properties);
        CCTMXTiledMap* map = mapOf(tileset(1, "t32.png", 32, 32) + layer,
                                   std::string("orientation=\"") + c.orientation + "\" width=\"" +
                                       std::to_string(c.w) + "\" height=\"" + std::to_string(c.h) +
                                       "\" tilewidth=\"" + std::to_string(c.tw) + "\" tileheight=\"" +
                                       std::to_string(c.th) + "\"");
        ASSERT_NE(map, nullptr);
        CCTMXLayer* l = map->layerNamed("l");
        ASSERT_NE(l, nullptr);
        EXPECT_TRUE(l->positionAt(c.cell).equals(c.position))
            << l->positionAt(c.cell).x << "," << l->positionAt(c.cell).y;
        // Every cell is filled, so the quad of cell z is quad z.
        const unsigned int z = static_cast<unsigned int>(c.cell.x + c.cell.y * c.w);
        const ccV3F_C4B_T2F_Quad& quad = l->getTextureAtlas()->getQuads()[z];
        // The bottom-left vertex carries the cell's depth and its position, so it must match
        // positionAt.
        EXPECT_FLOAT_EQ(quad.bl.vertices.z, c.depth);
        EXPECT_FLOAT_EQ(quad.bl.vertices.x, c.position.x);
        EXPECT_FLOAT_EQ(quad.bl.vertices.y, c.position.y);
        if (c.extra == "auto") {
            EXPECT_EQ(l->getShaderProgram(),
                      CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest));
        }
    }

    // Layer offsets in tiles move the layer node.
    CCTMXTiledMap* shifted = mapOf(tileset(1, "t32.png", 32, 32) + layerText("l", 2, 2, {2, 2, 2, 2}, "", " x=\"2\" y=\"1\""),
                                   "orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"32\" tileheight=\"32\"");
    ASSERT_NE(shifted, nullptr);
    // An offset of x 2 and y 1 tiles moves the layer 64 right and 32 down, and leaves its content
    // size unchanged.
    EXPECT_TRUE(shifted->layerNamed("l")->getPosition().equals(CCPoint(64, -32)));
    EXPECT_TRUE(shifted->layerNamed("l")->getContentSize().equals(CCSize(64, 64)));
}

TEST_F(TMXTiledMapTest, CellsAreReadSetAndRemoved)
{
    CCTMXTiledMap* map = mapOf(tileset() + layerText("ground", 4, 3, {2, 2, 2, 2, 3, 3, 0, 3, 4, 4, 4, 4}), kOrtho4x3);
    ASSERT_NE(map, nullptr);
    CCTMXLayer* layer = map->layerNamed("ground");
    ASSERT_NE(layer, nullptr);
    CCTextureAtlas* atlas = layer->getTextureAtlas();
    // The atlas index array holds cell numbers stored as pointer values; this turns them back into
    // numbers in atlas order.
    auto cells = [layer]() {
        std::vector<unsigned int> out;
        for (unsigned int i = 0; i < layer->getAtlasIndexArray()->num; ++i) {
            out.push_back(static_cast<unsigned int>(reinterpret_cast<intptr_t>(layer->getAtlasIndexArray()->arr[i])));
        }
        return out;
    };
    // Cell 6, which is (2, 1) with GID 0, has no quad.
    EXPECT_EQ(cells(), (std::vector<unsigned int>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
    EXPECT_EQ(layer->tileGIDAt(CCPoint(0, 0)), 2u);
    EXPECT_EQ(layer->tileGIDAt(CCPoint(2, 1)), 0u);

    // A sprite for the last cell, asked for twice, is one sprite.
    CCSprite* last = layer->tileAt(CCPoint(3, 2));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(layer->tileAt(CCPoint(3, 2)), last);
    // Cell 11's quad is at index 10 because cell 6 has none; the sprite's tag is its cell number.
    EXPECT_EQ(last->getAtlasIndex(), 10u);
    EXPECT_EQ(last->getTag(), 11);
    EXPECT_EQ(layer->tileAt(CCPoint(2, 1)), nullptr);

    // Filling the hole inserts a quad in cell order; the later sprite moves
    // up.
    layer->setTileGID(4, CCPoint(2, 1));
    EXPECT_EQ(cells(), (std::vector<unsigned int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(atlas->getTotalQuads(), 12u);
    EXPECT_EQ(last->getAtlasIndex(), 11u);
    layer->setTileGID(4, CCPoint(2, 1));  // the same tile again: nothing
    EXPECT_EQ(atlas->getTotalQuads(), 12u);

    // A sprite for the first cell, made after the last one's.
    CCSprite* first = layer->tileAt(CCPoint(0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getAtlasIndex(), 0u);
    layer->setTileGID(3, CCPoint(0, 0));  // through its sprite
    EXPECT_EQ(layer->tileGIDAt(CCPoint(0, 0)), 3u);

    // Removing: the last cell through its sprite, a plain cell, and GID 0.
    last->retain();
    layer->removeTileAt(CCPoint(3, 2));
    EXPECT_EQ(last->getParent(), nullptr);
    last->release();
    layer->removeTileAt(CCPoint(1, 0));
    layer->setTileGID(0, CCPoint(2, 2));
    layer->removeTileAt(CCPoint(1, 0));  // already empty: nothing
    // Three tiles are gone: (3, 2), (1, 0) and (2, 2), so 12 - 3 = 9 quads remain.
    EXPECT_EQ(atlas->getTotalQuads(), 9u);
    EXPECT_EQ(cells(), (std::vector<unsigned int>{0, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(first->getAtlasIndex(), 0u) << "the first cell's sprite keeps its quad";

    drawAlone(map);
    // Row 0: (0, 0) is now GID 3 and (1, 0) was removed. Row 1: (2, 1) got GID 4. Row 2: (2, 2)
    // and (3, 2) are empty.
    const Pixel expected[3][4] = {{kGreen, kBlack, kRed, kRed}, {kGreen, kGreen, kBlue, kGreen}, {kBlue, kBlue, kBlack, kBlack}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(cellColour(x, y, 3), expected[y][x]) << "cell " << x << "," << y;
        }
    }

    // Removing a tile sprite as a child empties its cell.
    layer->removeChild(first, true);
    EXPECT_EQ(layer->tileGIDAt(CCPoint(0, 0)), 0u);
    EXPECT_EQ(atlas->getTotalQuads(), 8u);
    drawAlone(map);
    EXPECT_EQ(cellColour(0, 0, 3), kBlack);
    EXPECT_EQ(cellColour(2, 0, 3), kRed);
}

TEST_F(TMXTiledMapTest, FlagsOfAChangedCellReachItsSprite)
{
    // Cell 11, which is (3, 2), holds tile 1 flipped horizontally.
    CCTMXTiledMap* map = mapOf(tileset() + layerText("l", 4, 3, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 | H}), kOrtho4x3);
    ASSERT_NE(map, nullptr);
    CCTMXLayer* layer = map->layerNamed("l");
    // Making the sprite of a flipped cell keeps the flip.
    CCSprite* flipped = layer->tileAt(CCPoint(3, 2));
    ASSERT_NE(flipped, nullptr);
    EXPECT_TRUE(flipped->isFlipX());
    // Taking the flags away straightens it; adding them through the GID or
    // the flags argument turns it.
    layer->setTileGID(1, CCPoint(3, 2));
    EXPECT_FALSE(flipped->isFlipX());
    // Here the flag comes from the flags argument, not the GID, and it is stored in the GID for
    // cell 0.
    layer->setTileGID(1, CCPoint(0, 0), static_cast<ccTMXTileFlags>(V));
    layer->setTileGID(1 | H | V, CCPoint(3, 2));
    // The tile array keeps each cell's GID together with its flip flags.
    EXPECT_EQ(layer->getTiles()[11], 1 | H | V);
    EXPECT_EQ(layer->getTiles()[0], 1 | V);
    drawAlone(map);
    // Cell (0, 0), flipped vertically: blue over red on the left.
    EXPECT_EQ(readPixel(4, 44), kBlue);
    EXPECT_EQ(readPixel(4, 36), kRed);
    // Cell (3, 2), flipped both ways: white at its top-left.
    EXPECT_EQ(readPixel(52, 12), kWhite);
    EXPECT_EQ(readPixel(60, 4), kRed);
}

TEST_F(TMXTiledMapTest, CellsOutsideTheLayerAndAReleasedLayerAreRefused)
{
    CCTMXTiledMap* map = mapOf(tileset() + layerText("l", 4, 3, std::vector<uint32_t>(12, 2)), kOrtho4x3);
    ASSERT_NE(map, nullptr);
    CCTMXLayer* layer = map->layerNamed("l");
    testsupport::LogCapture log;
    // These cover too wide, too tall, negative and far out of range; each of the four calls below
    // logs, so 4 x 4 = 16 lines.
    for (const CCPoint& p : {CCPoint(4, 0), CCPoint(0, 3), CCPoint(-1, 2), CCPoint(1e9f, 0)}) {
        EXPECT_EQ(layer->tileAt(p), nullptr);
        EXPECT_EQ(layer->tileGIDAt(p), 0u);
        layer->setTileGID(3, p);
        layer->removeTileAt(p);
    }
    EXPECT_EQ(log.count("lies outside the 4 x 3 layer \"l\""), 16);

    log.clear();
    // A cell inside the layer with flags 0 logs nothing, so the one line counted comes from
    // addChild.
    layer->setTileGID(3, CCPoint(1, 1), static_cast<ccTMXTileFlags>(0));
    // A plain sprite can not be added as a child of the layer.
    layer->addChild(CCSprite::create());
    EXPECT_EQ(log.count("tiles are changed through setTileGID"), 1);
    EXPECT_EQ(layer->getChildrenCount(), 0u);

    // After releaseMap, each of tileAt, setTileGID and removeTileAt logs once, giving the three
    // lines counted below.
    layer->releaseMap();
    EXPECT_EQ(layer->getTiles(), nullptr);
    EXPECT_EQ(layer->tileAt(CCPoint(0, 0)), nullptr);
    layer->setTileGID(3, CCPoint(0, 0));
    layer->removeTileAt(CCPoint(0, 0));
    EXPECT_EQ(log.count("have been released"), 3);
    drawAlone(map);
    EXPECT_EQ(cellColour(0, 0, 3), kRed) << "the quads stay";
    // Cell (1, 1) got GID 3 before the release.
    EXPECT_EQ(cellColour(1, 1, 3), kGreen);
}

TEST_F(TMXTiledMapTest, ALayerDrawsFromTheLastTileSetItUses)
{
    writeTiles(dir.file("other.png"), 16, 16);
    // The second set starts at GID 65, so "low" (GIDs 1 and 64) uses only the first set, while
    // "mixed" (GIDs 3 and 70) reaches the second.
    const std::string sets = tileset(1, "tiles.png", 16, 16, "first") + tileset(65, "other.png", 16, 16, "second");
    CCTMXTiledMap* map = mapOf(sets + layerText("low", 2, 1, {1, 64}) + layerText("mixed", 2, 1, {3, 70}),
                               "width=\"2\" height=\"1\" tilewidth=\"16\" tileheight=\"16\"");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapOrientation(), CCTMXOrientationOrtho);
    EXPECT_EQ(map->layerNamed("low")->getTileSet()->m_sName, "first");
    EXPECT_EQ(map->layerNamed("mixed")->getTileSet()->m_sName, "second");

    testsupport::LogCapture log;
    // GID 5 is below the second set's first GID, 65, so it is refused and the cell keeps GID 3.
    map->layerNamed("mixed")->setTileGID(5, CCPoint(0, 0));
    EXPECT_EQ(log.count("GID 5 is not one of the tile set"), 1);
    EXPECT_EQ(map->layerNamed("mixed")->tileGIDAt(CCPoint(0, 0)), 3u);
}

TEST_F(TMXTiledMapTest, VisibleLayersThatCanNotBeDrawnAreLeftOut)
{
    testsupport::LogCapture log;
    // "empty" has only GID 0 and "csv" uses an encoding whose data is not read; both are left out
    // with a log line.
    CCTMXTiledMap* map = mapOf(tileset() + layerText("empty", 2, 1, {0, 0}) +
                                   " <layer name=\"csv\" width=\"2\" height=\"1\"><data encoding=\"csv\">1,1</data></layer>\n" +
                                   layerText("good", 2, 1, {2, 3}),
                               "width=\"2\" height=\"1\" tilewidth=\"16\" tileheight=\"16\"");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->getChildrenCount(), 1u);
    // With the two layers before it left out, "good" gets tag 0.
    EXPECT_EQ(map->layerNamed("good")->getTag(), 0);
    EXPECT_EQ(log.count("layer \"empty\" uses no tile of the map's tile sets; it is not shown"), 1);
    EXPECT_EQ(log.count("layer \"csv\" has no tile data that could be read; it is not shown"), 1);

    // A map without tile sets, and one without visible layers.
    CCTMXTiledMap* bare = mapOf(layerText("l", 2, 1, {1, 1}), "width=\"2\" height=\"1\" tilewidth=\"16\" tileheight=\"16\"");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getChildrenCount(), 0u);
    EXPECT_TRUE(bare->getContentSize().equals(CCSize(0, 0)));
    CCTMXTiledMap* missingImage = mapOf(tileset(1, "none.png") + layerText("l", 2, 1, {1, 1}),
                                        "width=\"2\" height=\"1\" tilewidth=\"16\" tileheight=\"16\"");
    ASSERT_NE(missingImage, nullptr);
    EXPECT_EQ(missingImage->getChildrenCount(), 0u);
    EXPECT_TRUE(log.contains("none.png\" of the tile set of layer \"l\" can not be loaded"));

    // Made directly, a layer needs a tile set and a size it can hold; a
    // refused layer leaves the tiles with the layer description.
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(
        mapText(tileset() + layerText("l", 2, 1, {2, 3}), "width=\"2\" height=\"1\" tilewidth=\"16\" tileheight=\"16\"")
            .c_str(),
        dir.path().c_str());
    ASSERT_NE(info, nullptr);
    CCTMXTilesetInfo* set = static_cast<CCTMXTilesetInfo*>(info->getTilesets()->objectAtIndex(0));
    CCTMXLayerInfo* layerInfo = static_cast<CCTMXLayerInfo*>(info->getLayers()->objectAtIndex(0));
    EXPECT_EQ(CCTMXLayer::create(nullptr, layerInfo, info), nullptr);
    // A size too large for any layer to hold.
    layerInfo->m_tLayerSize = CCSize(1e30f, 1);
    EXPECT_EQ(CCTMXLayer::create(set, layerInfo, info), nullptr);
    // Both refusals leave tile ownership with the layer description.
    EXPECT_TRUE(layerInfo->m_bOwnTiles);
    EXPECT_EQ(log.count("layer \"l\" has no tile set to draw from"), 1);
    EXPECT_EQ(log.count("which can not be drawn"), 1);

    // Truncated XML and a missing map file both give null.
    EXPECT_EQ(CCTMXTiledMap::createWithXML("<map", dir.path().c_str()), nullptr);
    EXPECT_EQ(CCTMXTiledMap::create(dir.file("none.tmx").c_str()), nullptr);
}

TEST_F(TMXTiledMapTest, ALayerDeclaredPastTheCellLimitIsRefusedWhole)
{
    // 2^24 empty cells pack into some 87 KB of map; the layer says two rows
    // or columns more than the cell limit (the next size a float holds).
    const std::vector<uint32_t> cells(1u << 24, 0);
    const std::string data = "<data encoding=\"base64\" compression=\"zlib\">" +
                             tmxwriter::base64(tmxwriter::deflated(tmxwriter::gidBytes(cells), 15)) + "</data>";
    struct Case {
        const char* what;
        const char* size;
    } cases[] = {{"wide", "width=\"16777218\" height=\"1\""}, {"tall", "width=\"1\" height=\"16777218\""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        CCTMXTiledMap* map = mapOf(tileset() + " <layer name=\"big\" " + c.size + ">" + data + "</layer>\n" +
                                       layerText("good", 2, 1, {2, 3}),
                                   "width=\"2\" height=\"1\" tilewidth=\"16\" tileheight=\"16\"");
        ASSERT_NE(map, nullptr);
        // Only "good" is built, and the refused layer logs its size once.
        EXPECT_EQ(map->getChildrenCount(), 1u);
        EXPECT_NE(map->layerNamed("good"), nullptr);
        EXPECT_EQ(log.count("layer \"big\" has a size of"), 1);
    }
}

TEST_F(TMXTiledMapTest, ObjectGroupsAndPropertiesAreReachedThroughTheMap)
{
    // The tile set gives tile 0 an element without properties, and both object groups are named
    // "spawns", the second one empty.
    const std::string body =
        " <properties><property name=\"music\" value=\"town\"/></properties>\n"
        " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\"><image source=\"tiles.png\"/>"
        "<tile id=\"0\"/><tile id=\"1\"><properties><property name=\"solid\" value=\"1\"/></properties></tile>"
        "</tileset>\n" +
        layerText("l", 4, 3, std::vector<uint32_t>(12, 2)) +
        " <objectgroup name=\"spawns\"><properties><property name=\"kind\" value=\"enemy\"/></properties>"
        "<object name=\"orc\" x=\"1\" y=\"2\"/><object name=\"orc\" x=\"3\" y=\"4\"/></objectgroup>\n"
        " <objectgroup name=\"spawns\"/>\n";
    CCTMXTiledMap* map = mapOf(body, kOrtho4x3);
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->propertyNamed("music")->getCString(), "town");
    EXPECT_EQ(map->propertyNamed("none"), nullptr);
    // With firstgid 1, GID 2 is tile id 1, which carries "solid".
    EXPECT_EQ(tmxtest::describe(map->propertiesForGID(2)), "solid=1");
    EXPECT_EQ(tmxtest::describe(map->propertiesForGID(1)), "") << "a tile element without properties";
    // GID 3 has no tile element, so it gives null rather than an empty dictionary.
    EXPECT_EQ(map->propertiesForGID(3), nullptr);
    EXPECT_EQ(map->getObjectGroups()->count(), 2u);
    CCTMXObjectGroup* spawns = map->objectGroupNamed("spawns");
    // When two groups share a name, the first one is returned.
    ASSERT_EQ(spawns, map->getObjectGroups()->objectAtIndex(0));
    // When two objects share a name, the first one is returned, at x 1.
    EXPECT_STREQ(spawns->objectNamed("orc")->valueForKey("x")->getCString(), "1");
    EXPECT_EQ(map->objectGroupNamed("none"), nullptr);
    // The layer declares no properties, so any name gives null.
    EXPECT_STREQ(map->layerNamed("l")->propertyNamed("none") == nullptr ? "ok" : "set", "ok");
}

} // namespace cctmx_tiled_map_test
