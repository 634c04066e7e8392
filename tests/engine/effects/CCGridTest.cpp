// Grids: the window-sized texture, the mesh and tile layouts, moving and
// reusing vertices, and a node drawn through a grid: captured into the
// texture and shown as a mesh, warped when a vertex moves.
#include <gtest/gtest.h>

#include "engine/effects/CCGrabber.h"
#include "engine/effects/CCGrid.h"
#include "engine/textures/CCTexture2D.h"
#include "tests/engine/draw_nodes/DrawingTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_grid_test {

using namespace engine;
using namespace scenetest;
using testsupport::GLRecorder;

namespace {

class GridTest : public drawtest::DrawingTest {};

void expectVertex(const ccVertex3F& v, float x, float y)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, 0);
}

TEST_F(GridTest, TextureCoversTheWindowInPowersOfTwo)
{
    CCGrid3D* grid = CCGrid3D::create(CCSize(2, 1));
    ASSERT_NE(grid, nullptr);
    CCTexture2D* texture = grid->getTexture();
    EXPECT_EQ(texture->getPixelsWide(), 1024u);
    EXPECT_EQ(texture->getPixelsHigh(), 1024u);
    EXPECT_FLOAT_EQ(texture->getContentSizeInPixels().width, 960);
    EXPECT_FLOAT_EQ(texture->getContentSizeInPixels().height, 640);
    EXPECT_FLOAT_EQ(grid->getStep().x, 480);
    EXPECT_FLOAT_EQ(grid->getStep().y, 640);
    EXPECT_FALSE(grid->isActive());
    EXPECT_EQ(grid->getReuseGrid(), 0);
}

TEST_F(GridTest, MeshLayoutOfATwoByOneGrid)
{
    CCGrid3D* grid = CCGrid3D::create(CCSize(2, 1));
    ASSERT_NE(grid, nullptr);
    const GLushort* indices = grid->getIndices();
    EXPECT_EQ(std::vector<GLushort>(indices, indices + 12), (std::vector<GLushort>{0, 2, 1, 2, 3, 1, 2, 4, 3, 4, 5, 3}));

    expectVertex(grid->vertex(CCPoint(0, 0)), 0, 0);
    expectVertex(grid->vertex(CCPoint(1, 0)), 480, 0);
    expectVertex(grid->vertex(CCPoint(1, 1)), 480, 640);
    expectVertex(grid->vertex(CCPoint(2, 1)), 960, 640);

    // Vertex (x, y) is entry x * 2 + y; its texture coordinates are its
    // position over the texture's pixel size.
    const GLfloat* tex = grid->getTexCoordinates();
    EXPECT_FLOAT_EQ(tex[3 * 2], 480.0f / 1024);
    EXPECT_FLOAT_EQ(tex[3 * 2 + 1], 640.0f / 1024);
    EXPECT_FLOAT_EQ(tex[4 * 2 + 1], 0);
}

TEST_F(GridTest, FlippedTextureTurnsTheTextureRowsOver)
{
    CCGrid3D* plain = CCGrid3D::create(CCSize(2, 1));
    CCGrid3D* flipped = CCGrid3D::create(CCSize(2, 1), plain->getTexture(), true);
    ASSERT_NE(flipped, nullptr);
    // The bottom row (y = 0) samples the top of the picture.
    EXPECT_FLOAT_EQ(flipped->getTexCoordinates()[1], 640.0f / 1024);
    EXPECT_FLOAT_EQ(flipped->getTexCoordinates()[3], 0);
    // Switching back computes the coordinates again.
    flipped->setTextureFlipped(false);
    EXPECT_FLOAT_EQ(flipped->getTexCoordinates()[1], 0);
}

TEST_F(GridTest, MovedVerticesAndReuse)
{
    CCGrid3D* grid = CCGrid3D::create(CCSize(2, 1));
    const ccVertex3F moved = vertex3(300, 10, 5);
    grid->setVertex(CCPoint(1, 0), moved);
    expectVertex(grid->originalVertex(CCPoint(1, 0)), 480, 0);
    EXPECT_FLOAT_EQ(grid->vertex(CCPoint(1, 0)).x, 300);

    grid->reuse(); // count 0: the start stays
    expectVertex(grid->originalVertex(CCPoint(1, 0)), 480, 0);

    grid->setReuseGrid(1);
    grid->reuse();
    EXPECT_EQ(grid->getReuseGrid(), 0);
    EXPECT_FLOAT_EQ(grid->originalVertex(CCPoint(1, 0)).x, 300);
    EXPECT_FLOAT_EQ(grid->originalVertex(CCPoint(1, 0)).z, 5);
}

TEST_F(GridTest, TilesOfAThreeByTwoGrid)
{
    CCTiledGrid3D* grid = CCTiledGrid3D::create(CCSize(3, 2));
    ASSERT_NE(grid, nullptr);
    EXPECT_FLOAT_EQ(grid->getStep().x, 320);
    EXPECT_FLOAT_EQ(grid->getStep().y, 320);

    // Tile (1, 0) is entry 2: its indices start at 4 x 2.
    const GLushort* indices = grid->getIndices();
    EXPECT_EQ(std::vector<GLushort>(indices + 12, indices + 18), (std::vector<GLushort>{8, 9, 10, 9, 10, 11}));
    const ccQuad3 t = grid->tile(CCPoint(1, 0));
    expectVertex(t.bl, 320, 0);
    expectVertex(t.br, 640, 0);
    expectVertex(t.tl, 320, 320);
    expectVertex(t.tr, 640, 320);
    EXPECT_FLOAT_EQ(grid->getTexCoordinates()[2 * 8 + 6], 640.0f / 1024); // tr.u of entry 2

    ccQuad3 lifted = t;
    lifted.tr.z = 7;
    grid->setTile(CCPoint(1, 0), lifted);
    EXPECT_FLOAT_EQ(grid->tile(CCPoint(1, 0)).tr.z, 7);
    EXPECT_FLOAT_EQ(grid->originalTile(CCPoint(1, 0)).tr.z, 0);
    grid->setReuseGrid(2);
    grid->reuse();
    EXPECT_FLOAT_EQ(grid->originalTile(CCPoint(1, 0)).tr.z, 7);
    EXPECT_EQ(grid->getReuseGrid(), 1);
}

TEST_F(GridTest, PositionsOutsideTheGridAreRefused)
{
    testsupport::LogCapture log;
    CCGrid3D* grid = CCGrid3D::create(CCSize(2, 1));
    CCTiledGrid3D* tiles = CCTiledGrid3D::create(CCSize(2, 1));
    const ccVertex3F far = vertex3(1, 2, 3);
    grid->setVertex(CCPoint(3, 0), far);
    grid->setVertex(CCPoint(0, 2), far);
    grid->setVertex(CCPoint(-1, 0), far);
    ccQuad3 quad = {};
    tiles->setTile(CCPoint(2, 0), quad);
    expectVertex(grid->vertex(CCPoint(2, 1)), 960, 640);
    expectVertex(tiles->tile(CCPoint(1, 0)).br, 960, 0);
    EXPECT_EQ(log.count("is not a vertex of the 2 x 1 mesh"), 3);
    EXPECT_EQ(log.count("is not a tile of the 2 x 1 grid"), 1);
}

TEST_F(GridTest, UnusableSizesMakeNoGrid)
{
    testsupport::LogCapture log;
    EXPECT_EQ(CCGrid3D::create(CCSize(0, 4)), nullptr);
    EXPECT_EQ(CCTiledGrid3D::create(CCSize(-2, 3)), nullptr);
    // 16-bit indices: 256 x 256 cells have 66049 vertices; 128 x 129 tiles 66048.
    EXPECT_EQ(CCGrid3D::create(CCSize(256, 256)), nullptr);
    EXPECT_EQ(CCTiledGrid3D::create(CCSize(128, 129)), nullptr);
    EXPECT_NE(CCTiledGrid3D::create(CCSize(128, 128)), nullptr);
    EXPECT_EQ(log.count("both sides must be at least 1"), 2);
    EXPECT_EQ(log.count("more than 65536"), 2);
}

// A node with a red left half and a green right half of the window.
CCNode* halves()
{
    CCNode* node = CCNode::create();
    ColorQuad* red = ColorQuad::create(ccc3(255, 0, 0), 480, 640);
    ColorQuad* green = ColorQuad::create(ccc3(0, 255, 0), 480, 640);
    green->setPosition(480, 0);
    node->addChild(red);
    node->addChild(green);
    return node;
}

TEST_F(GridTest, ActiveGridCapturesTheNodeAndDrawsItAsAMesh)
{
    CCNode* node = halves();
    CCGrid3D* grid = CCGrid3D::create(CCSize(2, 1));
    node->setGrid(grid);
    grid->setActive(true);
    scene->addChild(node);

    GLRecorder gl(true);
    const auto pixels = pixelsAfterFrame({CCPoint(100, 320), CCPoint(470, 600), CCPoint(490, 20), CCPoint(900, 320)});
    EXPECT_EQ(pixels, (std::vector<Pixel>{kRed, kRed, kGreen, kGreen}));

    // Drawn into the grabber's framebuffer, then back to the screen's, and
    // the mesh drawn as 2 cells of 2 triangles.
    const std::string intoTexture = "BindFramebuffer(0x8D40, " + std::to_string(grid->getGrabber()->getFBO()) + ")";
    EXPECT_EQ(drawtest::countCalls(gl, intoTexture), 1);
    EXPECT_EQ(drawtest::countCalls(gl, "DrawElements(0x0004, 12, 0x1403)"), 1);
    EXPECT_EQ(drawtest::countCalls(gl, "ClearColor(0, 0, 0, 0)"), 1);
}

TEST_F(GridTest, MovedVertexWarpsThePicture)
{
    CCNode* node = halves();
    CCGrid3D* grid = CCGrid3D::create(CCSize(2, 1));
    node->setGrid(grid);
    grid->setActive(true);
    scene->addChild(node);

    // The bottom of the middle line moves left to x = 240: the red half is
    // squeezed there, the green half stretched; the top stays at 480.
    grid->setVertex(CCPoint(1, 0), vertex3(240, 0, 0));
    const auto pixels = pixelsAfterFrame({CCPoint(200, 10), CCPoint(300, 10), CCPoint(300, 630), CCPoint(440, 630),
                                          CCPoint(490, 630), CCPoint(900, 10)});
    EXPECT_EQ(pixels, (std::vector<Pixel>{kRed, kGreen, kRed, kRed, kGreen, kGreen}));

    // Inactive, the node draws straight to the screen again.
    grid->setActive(false);
    const auto plain = pixelsAfterFrame({CCPoint(300, 10), CCPoint(490, 10)});
    EXPECT_EQ(plain, (std::vector<Pixel>{kRed, kGreen}));
}

TEST_F(GridTest, TiledGridDrawsEachTile)
{
    CCNode* node = halves();
    CCTiledGrid3D* grid = CCTiledGrid3D::create(CCSize(2, 1));
    node->setGrid(grid);
    grid->setActive(true);
    scene->addChild(node);

    // Swap the two tiles' places: green shows on the left, red on the right.
    ccQuad3 left = grid->originalTile(CCPoint(0, 0));
    ccQuad3 right = grid->originalTile(CCPoint(1, 0));
    grid->setTile(CCPoint(0, 0), right);
    grid->setTile(CCPoint(1, 0), left);
    const auto pixels = pixelsAfterFrame({CCPoint(100, 320), CCPoint(900, 320)});
    EXPECT_EQ(pixels, (std::vector<Pixel>{kGreen, kRed}));
}

} // namespace

} // namespace cc_grid_test
