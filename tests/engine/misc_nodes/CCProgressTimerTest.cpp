// Progress timers: the area a radial or bar timer covers at 0 to 100 percent,
// forward and reversed, with moved midpoints, read back from the screen; the
// vertex lists of the common cases; and lists rebuilt, never overrun, when
// the direction or the midpoint changes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/misc_nodes/CCProgressTimer.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTexture2D.h"
#include "tests/engine/draw_nodes/DrawingTestSupport.h"

namespace cc_progress_timer_test {

using namespace engine;
using scenetest::Pixel;

namespace {

const float kSide = 160; // the sprite's size in points
const CCPoint kOrigin(100, 100);

class ProgressTimerTest : public drawtest::DrawingTest {
protected:
    // A timer over a white square, its corner at kOrigin.
    CCProgressTimer* timer()
    {
        std::vector<unsigned char> white(16 * 16 * 4, 255);
        CCTexture2D* texture = new CCTexture2D();
        texture->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CCSize(16, 16));
        texture->autorelease();
        CCSprite* sprite = CCSprite::createWithTexture(texture);
        CCProgressTimer* t = CCProgressTimer::create(sprite);
        // The sprite's quad is in its own 16-point space: scale the timer.
        t->setAnchorPoint(CCPoint(0, 0));
        t->setScale(kSide / 16);
        t->setPosition(kOrigin);
        return t;
    }
};

struct Case {
    const char* name;
    CCProgressTimerType type;
    bool reverse;
    CCPoint midpoint;
    CCPoint rate;
};

// Whether the unit-square point (u, v) is covered, with the distance to the
// nearest boundary of the covered area (in unit lengths) in *margin.
bool covered(const Case& c, float percent, float u, float v, float* margin)
{
    const float alpha = percent / 100;
    if (c.type == kCCProgressTimerTypeRadial) {
        const float dx = u - c.midpoint.x, dy = v - c.midpoint.y;
        // Angle from twelve o'clock, clockwise (forward) or not (reversed).
        float a = std::atan2(dx, dy);
        if (c.reverse) {
            a = -a;
        }
        if (a < 0) {
            a += 2 * 3.14159265f;
        }
        const float sweep = alpha * 2 * 3.14159265f;
        // Distance to the two rays from the midpoint that bound the sector.
        auto rayDistance = [dx, dy](float rx, float ry) {
            const float along = dx * rx + dy * ry;
            return along > 0 ? std::fabs(dx * ry - dy * rx) : std::sqrt(dx * dx + dy * dy);
        };
        const float sx = (c.reverse ? -1 : 1) * std::sin(sweep);
        *margin = std::fmin(rayDistance(0, 1), rayDistance(sx, std::cos(sweep)));
        return a < sweep;
    }
    float lo[2], hi[2];
    const float mid[2] = {c.midpoint.x, c.midpoint.y};
    const float rate[2] = {c.rate.x, c.rate.y};
    for (int axis = 0; axis < 2; ++axis) {
        const float half = ((1 - rate[axis]) + alpha * rate[axis]) / 2;
        lo[axis] = mid[axis] - half;
        hi[axis] = mid[axis] + half;
        if (lo[axis] < 0) {
            hi[axis] -= lo[axis];
            lo[axis] = 0;
        }
        if (hi[axis] > 1) {
            lo[axis] -= hi[axis] - 1;
            hi[axis] = 1;
        }
    }
    *margin = std::fmin(std::fmin(std::fabs(u - lo[0]), std::fabs(u - hi[0])),
                        std::fmin(std::fabs(v - lo[1]), std::fabs(v - hi[1])));
    const bool inBand = u >= lo[0] && u <= hi[0] && v >= lo[1] && v <= hi[1];
    return c.reverse ? !inBand : inBand;
}

TEST_F(ProgressTimerTest, CoveredAreaAtEachQuarter)
{
    const Case cases[] = {
        {"radial", kCCProgressTimerTypeRadial, false, {0.5f, 0.5f}, {1, 1}},
        {"radial reversed", kCCProgressTimerTypeRadial, true, {0.5f, 0.5f}, {1, 1}},
        {"radial, midpoint moved", kCCProgressTimerTypeRadial, false, {0.3f, 0.7f}, {1, 1}},
        {"radial reversed, midpoint moved", kCCProgressTimerTypeRadial, true, {0.75f, 0.25f}, {1, 1}},
        {"bar from the left", kCCProgressTimerTypeBar, false, {0, 0.5f}, {1, 0}},
        {"bar from the middle", kCCProgressTimerTypeBar, false, {0.5f, 0.5f}, {1, 1}},
        {"bar from the top", kCCProgressTimerTypeBar, false, {0.5f, 1}, {0, 1}},
        {"bar sliding back inside", kCCProgressTimerTypeBar, false, {0.9f, 0.5f}, {1, 0}},
        {"bar reversed", kCCProgressTimerTypeBar, true, {0.5f, 0.5f}, {1, 0}},
        {"bar reversed, midpoint moved", kCCProgressTimerTypeBar, true, {0.2f, 0.5f}, {1, 0}},
    };
    const float percents[] = {0, 25, 50, 75, 100};
    const int grid = 12;
    for (const Case& c : cases) {
        for (float percent : percents) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(percent)));
            CCProgressTimer* t = timer();
            t->setType(c.type);
            t->setReverseProgress(c.reverse);
            t->setMidpoint(c.midpoint);
            t->setBarChangeRate(c.rate);
            t->setPercentage(percent == 0 ? 1 : 0); // force a build at 0 too
            t->setPercentage(percent);
            scene->addChild(t);

            std::vector<CCPoint> points;
            std::vector<bool> expected;
            for (int i = 0; i < grid; ++i) {
                for (int j = 0; j < grid; ++j) {
                    const float u = (i + 0.5f) / grid, v = (j + 0.5f) / grid;
                    float margin = 0;
                    const bool in = covered(c, percent, u, v, &margin);
                    if (margin * kSide < 3) {
                        continue; // on an edge: either answer is right
                    }
                    points.push_back(CCPoint(kOrigin.x + u * kSide, kOrigin.y + v * kSide));
                    expected.push_back(in);
                }
            }
            const std::vector<Pixel> pixels = pixelsAfterFrame(points);
            for (size_t k = 0; k < points.size(); ++k) {
                const bool shown = pixels[k].r == 255;
                EXPECT_EQ(shown, expected[k]) << "at (" << (points[k].x - kOrigin.x) / kSide << ", "
                                              << (points[k].y - kOrigin.y) / kSide << ")";
            }
            scene->removeChild(t, true);
        }
    }
}

TEST_F(ProgressTimerTest, RadialQuarterVertices)
{
    CCProgressTimer* t = timer();
    t->setPercentage(25);
    ASSERT_EQ(t->getVertexDataCount(), 4);
    const ccV2F_C4B_T2F* v = t->getVertexData();
    // Midpoint, top middle, the top right corner, the hit on the right edge
    // (in the sprite's 16-point space).
    const float want[4][2] = {{8, 8}, {8, 16}, {16, 16}, {16, 8}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].vertices.x, want[i][0], 1e-4) << i;
        EXPECT_NEAR(v[i].vertices.y, want[i][1], 1e-4) << i;
    }
    t->setPercentage(100);
    EXPECT_EQ(t->getVertexDataCount(), 7);
    t->setPercentage(150);
    EXPECT_EQ(t->getPercentage(), 100);
}

TEST_F(ProgressTimerTest, DirectionAndMidpointChangesRebuildTheList)
{
    CCProgressTimer* t = timer();
    t->setType(kCCProgressTimerTypeBar);
    t->setBarChangeRate(CCPoint(1, 0));
    t->setPercentage(50);
    ASSERT_EQ(t->getVertexDataCount(), 4);
    // Reversed, a bar needs eight vertices: a new list, never the old one.
    t->setReverseDirection(true);
    ASSERT_EQ(t->getVertexDataCount(), 8);
    EXPECT_NEAR(t->getVertexData()[2].vertices.x, 4, 1e-4); // band from 0.25 to 0.75
    EXPECT_NEAR(t->getVertexData()[4].vertices.x, 12, 1e-4);
    t->setReverseDirection(false);
    ASSERT_EQ(t->getVertexDataCount(), 4);

    // A radial list keeps its size when the midpoint moves; every vertex
    // follows the new midpoint all the same.
    t->setType(kCCProgressTimerTypeRadial);
    t->setPercentage(30);
    const int count = t->getVertexDataCount();
    t->setMidpoint(CCPoint(0.25f, 0.5f));
    ASSERT_EQ(t->getVertexDataCount(), count);
    EXPECT_NEAR(t->getVertexData()[0].vertices.x, 4, 1e-4);
    EXPECT_NEAR(t->getVertexData()[1].vertices.x, 4, 1e-4);
    EXPECT_NEAR(t->getVertexData()[1].vertices.y, 16, 1e-4);
}

} // namespace

} // namespace cc_progress_timer_test
