// The draw node: the vertices a polygon adds (fill, soft edges or outline),
// buffer growth, one draw per frame, and what a frame shows.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/draw_nodes/CCDrawNode.h"
#include "tests/engine/draw_nodes/DrawingTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_draw_node_test {

using namespace engine;
using namespace scenetest;
using testsupport::GLRecorder;

namespace {

// Lets the test read the vertices the node holds.
class InspectedDrawNode : public CCDrawNode {
public:
    static InspectedDrawNode* create()
    {
        InspectedDrawNode* node = new InspectedDrawNode();
        node->init();
        node->autorelease();
        return node;
    }
    const ccV2F_C4B_T2F& vertexAt(unsigned int i) const { return m_pBuffer[i]; }
};

class DrawNodeTest : public drawtest::DrawingTest {
protected:
    // The square (x, y) to (x + size, y + size), clockwise: the winding for
    // which the edge normals point outward.
    static std::vector<CCPoint> square(float x, float y, float size)
    {
        return {CCPoint(x, y), CCPoint(x, y + size), CCPoint(x + size, y + size), CCPoint(x + size, y)};
    }
};

const ccColor4F kRedF = {1, 0, 0, 1};
const ccColor4F kGreenF = {0, 1, 0, 1};
const ccColor4F kClear = {0, 0, 0, 0};

TEST_F(DrawNodeTest, SoftEdgedSquareVertices)
{
    InspectedDrawNode* node = InspectedDrawNode::create();
    auto pts = square(0, 0, 10);
    node->drawPolygon(pts.data(), 4, ccc4f(1, 0.5f, 0, 1), 0, kClear);
    ASSERT_EQ(node->getVertexCount(), 30u); // 2 fill triangles, 8 edge triangles

    // Fill: corners pulled in by half a point along their offset (1, 1).
    const ccV2F_C4B_T2F& first = node->vertexAt(0);
    EXPECT_FLOAT_EQ(first.vertices.x, 0.5f);
    EXPECT_FLOAT_EQ(first.vertices.y, 0.5f);
    EXPECT_EQ(first.colors.r, 255);
    EXPECT_EQ(first.colors.g, 127); // 0.5 x 255 truncated
    EXPECT_FLOAT_EQ(first.texCoords.u, 0);

    // First edge (left side, outward normal (-1, 0)): inner corner, inner
    // next corner, outer next corner.
    const ccV2F_C4B_T2F& inner = node->vertexAt(6);
    const ccV2F_C4B_T2F& outer = node->vertexAt(8);
    EXPECT_FLOAT_EQ(inner.vertices.x, 0.5f);
    EXPECT_FLOAT_EQ(inner.vertices.y, 0.5f);
    EXPECT_FLOAT_EQ(inner.texCoords.u, 0);
    EXPECT_FLOAT_EQ(inner.texCoords.v, 0);
    EXPECT_FLOAT_EQ(outer.vertices.x, -0.5f);
    EXPECT_FLOAT_EQ(outer.vertices.y, 10.5f);
    EXPECT_FLOAT_EQ(outer.texCoords.u, -1);
    EXPECT_FLOAT_EQ(outer.texCoords.v, 0);
}

TEST_F(DrawNodeTest, OutlineOnlyWithVisibleBorder)
{
    InspectedDrawNode* node = InspectedDrawNode::create();
    auto pts = square(0, 0, 10);
    // Width 1 but transparent: drawn as without outline (fill inset 0.5).
    node->drawPolygon(pts.data(), 4, kRedF, 1, kClear);
    EXPECT_FLOAT_EQ(node->vertexAt(0).vertices.x, 0.5f);
    EXPECT_EQ(node->vertexAt(6).colors.r, 255);

    // A visible border: the fill is not inset, the band is 2 x width wide in
    // the border colour, its inner side marked as an edge too.
    node->drawPolygon(pts.data(), 4, kRedF, 2, kGreenF);
    EXPECT_FLOAT_EQ(node->vertexAt(30).vertices.x, 0.0f);
    const ccV2F_C4B_T2F& inner = node->vertexAt(36);
    const ccV2F_C4B_T2F& outer = node->vertexAt(38);
    EXPECT_FLOAT_EQ(inner.vertices.x, 2.0f);
    EXPECT_FLOAT_EQ(inner.vertices.y, 2.0f);
    EXPECT_FLOAT_EQ(outer.vertices.x, -2.0f);
    EXPECT_FLOAT_EQ(outer.vertices.y, 12.0f);
    EXPECT_EQ(inner.colors.g, 255);
    EXPECT_EQ(inner.colors.r, 0);
    EXPECT_FLOAT_EQ(inner.texCoords.u, 1);
    EXPECT_FLOAT_EQ(outer.texCoords.u, -1);
}

TEST_F(DrawNodeTest, BufferGrowsByDoubling)
{
    CCDrawNode* node = CCDrawNode::create();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getCapacity(), 512u);
    std::vector<unsigned int> capacities;
    for (int i = 0; i < 60; ++i) {
        auto pts = square(static_cast<float>(i), 0, 5);
        node->drawPolygon(pts.data(), 4, kRedF, 0, kClear);
        if (capacities.empty() || capacities.back() != node->getCapacity()) {
            capacities.push_back(node->getCapacity());
        }
    }
    EXPECT_EQ(capacities, (std::vector<unsigned int>{512, 1024, 2048}));
    EXPECT_EQ(node->getVertexCount(), 1800u);
}

TEST_F(DrawNodeTest, TooFewPointsAddNothing)
{
    testsupport::LogCapture log;
    CCDrawNode* node = CCDrawNode::create();
    CCPoint pts[2] = {CCPoint(0, 0), CCPoint(10, 10)};
    for (unsigned int n : {0u, 1u, 2u}) {
        node->drawPolygon(pts, n, kRedF, 1, kGreenF);
    }
    node->drawPolygon(nullptr, 4, kRedF, 1, kGreenF);
    EXPECT_EQ(node->getVertexCount(), 0u);
    EXPECT_EQ(node->getCapacity(), 512u);
    EXPECT_EQ(log.count("a polygon needs at least 3 points"), 4);
}

TEST_F(DrawNodeTest, FilledAndOutlinedPolygonsShowInTheFrame)
{
    CCDrawNode* node = CCDrawNode::create();
    auto plain = square(100, 100, 100);
    node->drawPolygon(plain.data(), 4, kRedF, 0, kClear);
    auto framed = square(400, 100, 100);
    node->drawPolygon(framed.data(), 4, kRedF, 10, kGreenF);
    CCPoint triangle[3] = {CCPoint(700, 100), CCPoint(800, 300), CCPoint(900, 100)};
    node->drawPolygon(triangle, 3, ccc4f(0, 0, 1, 1), 0, kClear);
    scene->addChild(node);

    GLRecorder gl(true);
    const auto pixels = pixelsAfterFrame({
        CCPoint(150, 150), CCPoint(95, 150),                     // plain square: inside, outside
        CCPoint(450, 450), CCPoint(450, 150), CCPoint(404, 150), // framed: far away, fill, inner band
        CCPoint(395, 150), CCPoint(450, 95), CCPoint(385, 150),  // outer band (left, bottom), beyond it
        CCPoint(800, 200), CCPoint(720, 250),                    // triangle: inside, outside
    });
    EXPECT_EQ(pixels, (std::vector<Pixel>{kRed, kBlack, kBlack, kRed, kGreen, kGreen, kGreen, kBlack, kBlue, kBlack}));
    // The whole node is one draw of triangles.
    EXPECT_EQ(drawtest::countCalls(gl, "DrawArrays(0x0004, 0, " + std::to_string(30 + 30 + 21) + ")"), 1);
    EXPECT_EQ(gl.count("DrawArrays"), 1);
}

TEST_F(DrawNodeTest, ClearedNodeDrawsNothing)
{
    CCDrawNode* node = CCDrawNode::create();
    auto pts = square(100, 100, 100);
    node->drawPolygon(pts.data(), 4, kRedF, 0, kClear);
    scene->addChild(node);
    EXPECT_EQ(pixelsAfterFrame({CCPoint(150, 150)}), (std::vector<Pixel>{kRed}));

    node->clear();
    EXPECT_EQ(node->getVertexCount(), 0u);
    EXPECT_EQ(pixelsAfterFrame({CCPoint(150, 150)}), (std::vector<Pixel>{kBlack}));
}

} // namespace

namespace {

TEST_F(DrawNodeTest, DrawsWithoutVertexArrayObjects)
{
    // A context without the extension: the node sets its layout at each draw.
    const CCGLFunctions saved = g_ccGL;
    g_ccGL.GenVertexArraysOES = nullptr;
    g_ccGL.BindVertexArrayOES = nullptr;
    g_ccGL.DeleteVertexArraysOES = nullptr;
    CCDrawNode* node = CCDrawNode::create();
    auto pts = square(100, 100, 100);
    node->drawPolygon(pts.data(), 4, kRedF, 0, kClear);
    scene->addChild(node);
    EXPECT_EQ(pixelsAfterFrame({CCPoint(150, 150), CCPoint(250, 150)}), (std::vector<Pixel>{kRed, kBlack}));
    scene->removeChild(node);
    g_ccGL = saved;
}

} // namespace

} // namespace cc_draw_node_test
