// Immediate drawing: the vertices and primitive of each function (counted
// through the GL recorder), the colour and point-size state, and what a
// frame shows for a segment, a dot and a solid rectangle.
#include <gtest/gtest.h>

#include "engine/actions/CCActionCatmullRom.h"
#include "engine/draw_nodes/CCDrawingPrimitives.h"
#include "tests/engine/draw_nodes/DrawingTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_drawing_primitives_test {

using namespace engine;
using namespace scenetest;
using drawtest::VertexCapture;
using testsupport::GLRecorder;

namespace {

// Each test runs on the director and hidden window that drawtest::DrawingTest sets up, so every GL
// call reaches a real context.
class PrimitivesTest : public drawtest::DrawingTest {};

// Compares within 1e-3 because the curve vertices below come out of float arithmetic.
void expectVertex(const ccVertex2F& v, float x, float y)
{
    EXPECT_NEAR(v.x, x, 1e-3);
    EXPECT_NEAR(v.y, y, 1e-3);
}

TEST_F(PrimitivesTest, EachFunctionDrawsItsPrimitiveWithTheVertexCount)
{
    CCPointArray* spline = CCPointArray::create(4);
    spline->addControlPoint(CCPoint(0, 0));
    spline->addControlPoint(CCPoint(100, 0));
    spline->addControlPoint(CCPoint(100, 100));
    spline->addControlPoint(CCPoint(0, 100));
    // Five points, used as a point list, as a closed outline, as an open outline and as a filled
    // shape.
    const CCPoint poly[5] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(10, 10), CCPoint(5, 15), CCPoint(0, 10)};

    struct Case {
        const char* what;
        std::function<void()> draw;
        std::vector<std::string> calls;
    };
    // Each entry pairs a drawing call with the DrawArrays calls it must make: a rectangle outline
    // is four separate two-vertex lines, and a curve of n segments sends n + 1 vertices, with one
    // more for a circle whose line to the centre is added (4 segments: 5, then 6).
    const std::vector<Case> cases = {
        {"point", [] { ccDrawPoint(CCPoint(1, 2)); }, {"DrawArrays(0x0000, 0, 1)"}},
        {"points", [&] { ccDrawPoints(poly, 5); }, {"DrawArrays(0x0000, 0, 5)"}},
        {"line", [] { ccDrawLine(CCPoint(0, 0), CCPoint(5, 5)); }, {"DrawArrays(0x0001, 0, 2)"}},
        {"rect", [] { ccDrawRect(CCPoint(0, 0), CCPoint(5, 5)); },
         {"DrawArrays(0x0001, 0, 2)", "DrawArrays(0x0001, 0, 2)", "DrawArrays(0x0001, 0, 2)",
          "DrawArrays(0x0001, 0, 2)"}},
        {"solid rect", [] { ccDrawSolidRect(CCPoint(0, 0), CCPoint(5, 5), ccc4f(1, 0, 0, 1)); },
         {"DrawArrays(0x0006, 0, 4)"}},
        {"closed poly", [&] { ccDrawPoly(poly, 5, true); }, {"DrawArrays(0x0002, 0, 5)"}},
        {"open poly", [&] { ccDrawPoly(poly, 5, false); }, {"DrawArrays(0x0003, 0, 5)"}},
        {"solid poly", [&] { ccDrawSolidPoly(poly, 5, ccc4f(0, 1, 0, 1)); }, {"DrawArrays(0x0006, 0, 5)"}},
        {"circle", [] { ccDrawCircle(CCPoint(50, 50), 10, 0, 4, false); }, {"DrawArrays(0x0003, 0, 5)"}},
        {"circle to centre", [] { ccDrawCircle(CCPoint(50, 50), 10, 0, 4, true); }, {"DrawArrays(0x0003, 0, 6)"}},
        {"quad bezier", [] { ccDrawQuadBezier(CCPoint(0, 0), CCPoint(5, 10), CCPoint(10, 0), 8); },
         {"DrawArrays(0x0003, 0, 9)"}},
        {"cubic bezier", [] { ccDrawCubicBezier(CCPoint(0, 0), CCPoint(0, 10), CCPoint(10, 10), CCPoint(10, 0), 3); },
         {"DrawArrays(0x0003, 0, 4)"}},
        {"catmull-rom", [&] { ccDrawCatmullRom(spline, 10); }, {"DrawArrays(0x0003, 0, 11)"}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder for each case, so its calls hold only that case's drawing.
        GLRecorder gl(true);
        // g_uNumberOfDraws is a global running counter, so the case's count is the difference
        // across the call.
        const unsigned int drawsBefore = g_uNumberOfDraws;
        c.draw();
        std::vector<std::string> draws;
        for (const std::string& call : gl.calls()) {
            // rfind at position 0 is a prefix test: it keeps only the draw calls and drops the
            // state and uniform calls around them.
            if (call.rfind("DrawArrays(", 0) == 0) {
                draws.push_back(call);
            }
        }
        EXPECT_EQ(draws, c.calls);
        // The counter must grow by one per DrawArrays, so by four for the rectangle outline.
        EXPECT_EQ(g_uNumberOfDraws - drawsBefore, c.calls.size());
        // Only the position attribute is on; the program is the uniform-colour one.
        EXPECT_EQ(gl.count("EnableVertexAttribArray(1)"), 0);
        EXPECT_EQ(gl.count("EnableVertexAttribArray(2)"), 0);
    }
}

TEST_F(PrimitivesTest, CurveVertices)
{
    VertexCapture capture;
    // Scale 2 on x and 1 on y stretch the radius-10 circle to 20 sideways and leave it at 10
    // upwards.
    ccDrawCircle(CCPoint(50, 50), 10, 0, 4, false, 2.0f, 1.0f);
    ccDrawCircle(CCPoint(50, 50), 10, 0, 4, true);
    // With zero segments the curve collapses to its end point.
    ccDrawQuadBezier(CCPoint(0, 0), CCPoint(5, 10), CCPoint(10, 0), 0);
    // Two segments put the middle vertex at t = 1/2, where x = 2 x 1/2 x 1/2 x 5 + 1/4 x 10 = 5
    // and y = 2 x 1/2 x 1/2 x 10 = 5.
    ccDrawQuadBezier(CCPoint(0, 0), CCPoint(5, 10), CCPoint(10, 0), 2);
    // At t = 1/2 the cubic weights are 1/8, 3/8, 3/8 and 1/8, so x = 3/8 x 8 + 1/8 x 8 = 4 and y =
    // 3/8 x 8 + 3/8 x 8 = 6.
    ccDrawCubicBezier(CCPoint(0, 0), CCPoint(0, 8), CCPoint(8, 8), CCPoint(8, 0), 2);
    ASSERT_EQ(capture.draws.size(), 5u);

    const auto& ellipse = capture.draws[0].vertices;
    ASSERT_EQ(ellipse.size(), 5u);
    expectVertex(ellipse[0], 70, 50); // radius x scaleX
    expectVertex(ellipse[1], 50, 60);
    expectVertex(ellipse[2], 30, 50);
    expectVertex(ellipse[4], ellipse[0].x, ellipse[0].y); // the first and last are equal

    const auto& toCentre = capture.draws[1].vertices;
    ASSERT_EQ(toCentre.size(), 6u);
    expectVertex(toCentre[5], 50, 50);

    ASSERT_EQ(capture.draws[2].vertices.size(), 1u);
    expectVertex(capture.draws[2].vertices[0], 10, 0); // the destination alone

    const auto& quad = capture.draws[3].vertices;
    ASSERT_EQ(quad.size(), 3u);
    expectVertex(quad[0], 0, 0);
    expectVertex(quad[1], 5, 5);
    expectVertex(quad[2], 10, 0);

    const auto& cubic = capture.draws[4].vertices;
    ASSERT_EQ(cubic.size(), 3u);
    expectVertex(cubic[1], 4, 6);
    expectVertex(cubic[2], 8, 0);
}

TEST_F(PrimitivesTest, SplineRunsFromTheFirstToTheLastControlPoint)
{
    CCPointArray* points = CCPointArray::create(3);
    points->addControlPoint(CCPoint(0, 0));
    points->addControlPoint(CCPoint(100, 50));
    points->addControlPoint(CCPoint(200, 0));
    VertexCapture capture;
    // Six segments give seven vertices, the first and last sitting on the end control points.
    ccDrawCardinalSpline(points, 0.0f, 6);
    ASSERT_EQ(capture.draws.size(), 1u);
    const auto& v = capture.draws[0].vertices;
    ASSERT_EQ(v.size(), 7u);
    expectVertex(v[0], 0, 0);
    expectVertex(v[6], 200, 0);
    // dt = 2/6 is the start of the second segment: the second control point.
    expectVertex(v[2], 100, 50);
    // Its neighbour p0 is the last point (index -1 wraps), so the first
    // segment is pulled towards it: at t = 1/2 with tension 0,
    // s = 1/2 gives (-1/16, 9/16, 9/16, -1/16) for (last, first, second, third).
    CCPoint p0(200, 0), p1(0, 0), p2(100, 50), p3(200, 0);
    const CCPoint expected = ccCardinalSplineAt(p0, p1, p2, p3, 0.0f, 0.5f);
    expectVertex(v[1], expected.x, expected.y);
    // With those weights, x = 9/16 x 0 + 9/16 x 100 - 1/16 x 200 - 1/16 x 200 = 31.25.
    EXPECT_NEAR(expected.x, 100 * 9.0f / 16 - 200.0f / 16 - 200.0f / 16, 1e-3);

    // An empty list draws nothing and says so.
    testsupport::LogCapture log;
    // An empty array and a null pointer are both refused before any draw, and each one logs once.
    ccDrawCatmullRom(CCPointArray::create(0), 4);
    ccDrawCatmullRom(nullptr, 4);
    EXPECT_EQ(capture.draws.size(), 1u);
    EXPECT_EQ(log.count("no control points"), 2);
}

TEST_F(PrimitivesTest, PointSizeFollowsTheContentScale)
{
    // The location is taken from the uniform-colour program that the point is drawn with, so the
    // expected Uniform1f text names the same uniform.
    const GLint location = CCShaderCache::sharedShaderCache()
                               ->programForKey(kCCShader_Position_uColor)
                               ->getUniformLocationForName("u_pointSize");
    director->setContentScaleFactor(2.0f);
    // A size of 2 points at content scale 2 reaches the shader as 4.
    ccPointSize(2);
    GLRecorder gl(true);
    ccDrawPoint(CCPoint(10, 10));
    // countCalls matches the exact text, so the value must print as "4".
    EXPECT_EQ(drawtest::countCalls(gl, "Uniform1f(" + std::to_string(location) + ", 4)"), 1);
}

TEST_F(PrimitivesTest, SegmentDotAndSolidRectShowInTheFrame)
{
    scene->addChild(drawtest::DrawFn::create([] {
        ccDrawColor4B(0, 255, 0, 255);
        ccDrawSolidRect(CCPoint(600, 100), CCPoint(700, 200), ccc4f(1, 0, 0, 1));
        // After the solid shape the current colour is back.
        ccDrawLine(CCPoint(100, 300.5f), CCPoint(400, 300.5f));
        ccDrawColor4F(0, 0, 1, 1);
        ccPointSize(6);
        ccDrawPoint(CCPoint(500, 500));
    }));
    // Each probe sits just inside or just outside a shape: (599, 150) is one pixel left of the
    // rectangle, (250, 305) is off the line at y 300.5, and (498, 501) falls inside the size-6 dot
    // around (500, 500) while (505, 505) does not.
    const auto pixels = pixelsAfterFrame({CCPoint(650, 150), CCPoint(599, 150), CCPoint(250, 300), CCPoint(250, 305),
                                          CCPoint(500, 500), CCPoint(498, 501), CCPoint(505, 505)});
    EXPECT_EQ(pixels, (std::vector<Pixel>{kRed, kBlack, kGreen, kBlack, kBlue, kBlue, kBlack}));
}

TEST_F(PrimitivesTest, FreedStateIsFetchedAgain)
{
    // The first draw sets up the shared drawing state, which ccDrawFree then releases.
    ccDrawLine(CCPoint(0, 0), CCPoint(1, 1));
    ccDrawFree();
    GLRecorder gl(true);
    // A draw after the free must fetch that state again and still issue exactly one draw.
    ccDrawLine(CCPoint(0, 0), CCPoint(1, 1));
    EXPECT_EQ(gl.count("DrawArrays"), 1);
}

} // namespace

} // namespace cc_drawing_primitives_test
