// The TGA tile map: one quad per non-empty cell in column order, drawn in one
// call; tile indices pick a column and row of the tile image; cells read and
// change; cells outside the map, released maps and unusable files are
// refused with a log line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/textures/CCTextureAtlas.h"
#include "engine/tilemap_parallax_nodes/CCTileMapAtlas.h"
#include "tests/engine/textures/TextureTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TMXWriter.h"

namespace cc_tile_map_atlas_test {

using namespace engine;
using namespace texturetest;

namespace {

// Pixel values for the four tile colours, given to makePixels and writePNG.
const unsigned int kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kWhite = 0xFFFFFFFF;

// SetUp stops at a fatal failure in GLTest::SetUp, and then the tile image is never written.
class TileMapAtlasTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Four opaque 8 x 8 tiles in a row: red, green, blue, white.
        tiles = writePNG(dir.file("tiles.png"), 32, 8, makePixels(32, 8, [](int x, int) {
                             const unsigned int colours[] = {kRed, kGreen, kBlue, kWhite};
                             return colours[x / 8];
                         }));
    }

    // A 24-bit map picture; reds holds the red value of each cell (x + y * w,
    // y upward), green and blue are 7 and 9.
    std::string writeMap(const std::string& name, int w, int h, const std::vector<int>& reds, int depth = 24)
    {
        tmxwriter::Bytes pixels;
        // Each cell is written as red, 7, 9, with an alpha of 255 added for a 32-bit picture; the
        // atlas refuses that depth.
        for (int red : reds) {
            pixels.push_back(static_cast<unsigned char>(red));
            pixels.push_back(7);
            pixels.push_back(9);
            if (depth == 32) {
                pixels.push_back(255);
            }
        }
        const tmxwriter::Bytes file = tmxwriter::tga(w, h, pixels, depth);
        return filetest::writeFile(dir.file(name), std::string(file.begin(), file.end()));
    }

    // The 4 x 3 map: green at (0, 0), blue at (0, 2), white at (1, 1).
    CCTileMapAtlas* smallMap()
    {
        // Index x + y x 4: index 0 is (0, 0) with tile 1 (green), index 5 is (1, 1) with tile 3
        // (white), index 8 is (0, 2) with tile 2 (blue).
        const std::string map = writeMap("small.tga", 4, 3, {1, 0, 0, 0, 0, 3, 0, 0, 2, 0, 0, 0});
        return CCTileMapAtlas::create(tiles.c_str(), map.c_str(), 8, 8);
    }

    void draw(CCNode* node)
    {
        // The frame is started before drawing, and pixelIs reads the result afterwards.
        startFrame();
        node->draw();
    }

    TempDir dir;
    std::string tiles;
};

} // namespace

TEST_F(TileMapAtlasTest, DrawsOneQuadPerNonEmptyCellInOneCall)
{
    CCTileMapAtlas* map = smallMap();
    ASSERT_NE(map, nullptr);
    // Three non-empty cells give three quads, and the atlas capacity is exactly three.
    EXPECT_EQ(map->getTextureAtlas()->getTotalQuads(), 3u);
    EXPECT_EQ(map->getTextureAtlas()->getCapacity(), 3u);
    EXPECT_EQ(map->getQuadsToDraw(), 3u);
    // Column by column from the bottom-left cell.
    EXPECT_EQ(map->atlasIndexAt(CCPoint(0, 0)), 0);
    EXPECT_EQ(map->atlasIndexAt(CCPoint(0, 2)), 1);
    // Column 0 has two cells, so (1, 1) comes third.
    EXPECT_EQ(map->atlasIndexAt(CCPoint(1, 1)), 2);
    EXPECT_EQ(map->atlasIndexAt(CCPoint(1, 0)), -1);
    // 4 x 3 cells of 8 pixels make 32 x 24.
    EXPECT_TRUE(map->getContentSize().equals(CCSize(32, 24)));

    testsupport::GLRecorder gl(true);
    draw(map);
    EXPECT_EQ(gl.count("DrawElements"), 1);
    // Pixel (4, 4) lies in cell (0, 0), (4, 20) in (0, 2) and (12, 12) in (1, 1). (12, 4) is the
    // empty cell (1, 0), and (36, 4) lies past the 32-pixel width.
    EXPECT_TRUE(pixelIs(4, 4, 0, 255, 0));
    EXPECT_TRUE(pixelIs(4, 20, 0, 0, 255));
    EXPECT_TRUE(pixelIs(12, 12, 255, 255, 255));
    EXPECT_TRUE(pixelIs(12, 4, 0, 0, 0));
    EXPECT_TRUE(pixelIs(36, 4, 0, 0, 0));
}

TEST_F(TileMapAtlasTest, ATileIndexPicksAColumnAndARowOfTheTileImage)
{
    // 128 x 32 pixels of 16 x 16 tiles: 8 a row, so tile 10 is column 2 of
    // the second row.
    const std::string wide = writePNG(dir.file("wide.png"), 128, 32, kBlue);
    const std::string map = writeMap("one.tga", 2, 1, {0, 10});
    CCTileMapAtlas* atlas = CCTileMapAtlas::create(wide.c_str(), map.c_str(), 16, 16);
    ASSERT_NE(atlas, nullptr);
    ASSERT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 1u);
    const ccV3F_C4B_T2F_Quad& q = atlas->getTextureAtlas()->getQuads()[0];
    // Column 2 of 16-pixel tiles gives u = 32 / 128 = 0.25 and v = 16 / 32 = 0.5; the right edge
    // is 48 / 128 = 0.375. Cell 0 holds 0 and stays empty, so the only quad spans x 16 to 32.
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 0.25f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.5f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.375f);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, 1.0f);
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 16);
    EXPECT_FLOAT_EQ(q.bl.vertices.y, 0);
    EXPECT_FLOAT_EQ(q.tr.vertices.x, 32);
    EXPECT_FLOAT_EQ(q.tr.vertices.y, 16);
}

TEST_F(TileMapAtlasTest, ANonEmptyCellTakesAnotherTileAndAnEmptyOneDoesNot)
{
    CCTileMapAtlas* map = smallMap();
    ASSERT_NE(map, nullptr);
    // tileAt gives the whole cell colour as written: tile 3 with green 7 and blue 9.
    EXPECT_TRUE(ccc3BEqual(map->tileAt(CCPoint(1, 1)), ccc3(3, 7, 9)));

    // Red 2 is the blue tile.
    map->setTile(ccc3(2, 1, 1), CCPoint(1, 1));
    EXPECT_TRUE(ccc3BEqual(map->tileAt(CCPoint(1, 1)), ccc3(2, 1, 1)));
    map->setTile(ccc3(1, 0, 0), CCPoint(1, 0));  // empty: refused
    EXPECT_TRUE(ccc3BEqual(map->tileAt(CCPoint(1, 0)), ccc3(0, 7, 9)));
    EXPECT_EQ(map->getTextureAtlas()->getTotalQuads(), 3u);

    draw(map);
    EXPECT_TRUE(pixelIs(12, 12, 0, 0, 255)) << "the cell shows its new tile";
    EXPECT_TRUE(pixelIs(12, 4, 0, 0, 0));
    EXPECT_TRUE(pixelIs(4, 4, 0, 255, 0));
}

TEST_F(TileMapAtlasTest, CellsOutsideTheMapAndAReleasedMapAreRefused)
{
    CCTileMapAtlas* map = smallMap();
    ASSERT_NE(map, nullptr);
    testsupport::LogCapture log;
    // Four cells lie outside the map: x 4 and y 3 are past the edges, -1 and -0.5 are negative.
    // Both tileAt and setTile log, which makes 8 lines.
    for (const CCPoint& p : {CCPoint(4, 0), CCPoint(0, 3), CCPoint(-1, 0), CCPoint(0, -0.5f)}) {
        EXPECT_TRUE(ccc3BEqual(map->tileAt(p), ccc3(0, 0, 0)));
        map->setTile(ccc3(1, 1, 1), p);
    }
    EXPECT_EQ(log.count("lies outside the 4 x 3 map"), 8);

    // Once the map picture is released, each read or write logs a line, while the quads already
    // built keep drawing.
    map->releaseMap();
    EXPECT_EQ(map->getTGAInfo(), nullptr);
    EXPECT_TRUE(ccc3BEqual(map->tileAt(CCPoint(0, 0)), ccc3(0, 0, 0)));
    map->setTile(ccc3(2, 0, 0), CCPoint(0, 0));
    EXPECT_EQ(log.count("has been released"), 2);
    draw(map);
    EXPECT_TRUE(pixelIs(4, 4, 0, 255, 0)) << "the quads stay";
}

TEST_F(TileMapAtlasTest, FilesThatCanNotMakeAMapAreRefused)
{
    // Each case spoils one input: a missing map picture, a 32-bit map picture, a 4-pixel tile
    // image for 8-pixel tiles, a missing tile image, and a tile size of 0.
    const std::string map = writeMap("ok.tga", 2, 1, {1, 0});
    const std::string deep = writeMap("deep.tga", 2, 1, {1, 0}, 32);
    const std::string narrow = writePNG(dir.file("narrow.png"), 4, 8, kRed);
    struct Case {
        std::string tile, map;
        int size;
        const char* logged;
    } cases[] = {
        {tiles, dir.file("none.tga"), 8, "can not be read as a TGA picture"},
        {tiles, deep, 8, "is a 32-bit picture"},
        {narrow, map, 8, "narrower than one tile"},
        {dir.file("none.png"), map, 8, "no texture"},
        {tiles, map, 0, "tile size above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        testsupport::LogCapture log;
        EXPECT_EQ(CCTileMapAtlas::create(c.tile.c_str(), c.map.c_str(), c.size, c.size), nullptr);
        EXPECT_TRUE(log.contains(c.logged)) << ::testing::PrintToString(log.lines());
    }
}

} // namespace cc_tile_map_atlas_test
