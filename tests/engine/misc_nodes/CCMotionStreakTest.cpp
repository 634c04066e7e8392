// Motion streaks: points appended as the position moves far enough, fading
// and dropped, the bound on live points, the strip drawn, and streaks that
// are refused.
#include <gtest/gtest.h>

#include "engine/misc_nodes/CCMotionStreak.h"
#include "engine/particle_nodes/CCParticleExamples.h"
#include "tests/engine/draw_nodes/DrawingTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_motion_streak_test {

using namespace engine;

namespace {

class MotionStreakTest : public drawtest::DrawingTest {
protected:
    CCMotionStreak* streak(float fade, float minSeg, float stroke)
    {
        CCMotionStreak* s = CCMotionStreak::create(fade, minSeg, stroke, ccc3(255, 0, 0), getDefaultTexture());
        EXPECT_NE(s, nullptr);
        s->unscheduleUpdate(); // stepped by hand
        return s;
    }
};

TEST_F(MotionStreakTest, SettingsFromTheFadeAndStroke)
{
    CCMotionStreak* s = streak(0.5f, -1, 20);
    EXPECT_EQ(s->getMaxPoints(), 32u);
    EXPECT_FLOAT_EQ(s->getMinSegSquared(), 16);
    s->setPosition(CCPoint(100, 100));
    s->update(0.01f);
    s->setPosition(CCPoint(103.9f, 100)); // below the minimum segment of 4
    s->update(0.01f);
    EXPECT_EQ(s->getPointsCount(), 1u);
    s->setPosition(CCPoint(110, 100));
    s->update(0.01f);
    EXPECT_EQ(s->getPointsCount(), 2u);
    // The node itself never moves.
    EXPECT_FLOAT_EQ(s->getPosition().x, 0);
    EXPECT_EQ(s->getOpacity(), 0);
}

TEST_F(MotionStreakTest, PointsFadeAndDie)
{
    CCMotionStreak* s = streak(1, 1, 10);
    s->setPosition(CCPoint(10, 10));
    s->update(0);
    ASSERT_EQ(s->getPointsCount(), 1u);
    s->update(0.5f);
    EXPECT_EQ(s->getPointsCount(), 1u); // same place: nothing new
    EXPECT_EQ(s->getColorPointer()[3], 127);
    EXPECT_EQ(s->getColorPointer()[7], 127);
    EXPECT_EQ(s->getColorPointer()[0], 255);
    s->update(0.5f);
    EXPECT_EQ(s->getPointsCount(), 1u); // the old one died, the same place came back
    s->reset();
    EXPECT_EQ(s->getPointsCount(), 0u);
}

TEST_F(MotionStreakTest, LivePointsAreBoundedAndTheOldestGoFirst)
{
    CCMotionStreak* s = streak(0.05f, 1, 10); // 3 + 2 = 5 points at most
    ASSERT_EQ(s->getMaxPoints(), 5u);
    for (int i = 0; i < 8; ++i) {
        s->setPosition(CCPoint(10.0f * i, 0));
        s->update(0.001f);
    }
    EXPECT_EQ(s->getPointsCount(), 5u);
    EXPECT_FLOAT_EQ(s->getPointVertexes()[4].x, 40); // full: later positions were not added
    // The two oldest fade out (lives left 0.86 and 0.88 of 1, the others
    // 0.90 and more); the rest move down in order and the position, now
    // free, is appended.
    s->update(0.05f * 0.89f);
    ASSERT_EQ(s->getPointsCount(), 4u);
    EXPECT_FLOAT_EQ(s->getPointVertexes()[0].x, 20);
    EXPECT_FLOAT_EQ(s->getPointVertexes()[2].x, 40);
    EXPECT_FLOAT_EQ(s->getPointVertexes()[3].x, 70);
    EXPECT_NEAR(s->getColorPointer()[0 * 8 + 3], (0.90f - 0.89f) * 255, 1);
}

TEST_F(MotionStreakTest, DrawsOneStripOfTwoVerticesPerPoint)
{
    CCMotionStreak* s = streak(1, 1, 10);
    scene->addChild(s);
    s->setPosition(CCPoint(100, 300));
    s->update(0.01f);
    s->setPosition(CCPoint(400, 300));
    s->update(0.01f);
    s->setPosition(CCPoint(800, 300));
    s->update(0.01f);
    testsupport::GLRecorder gl(true);
    const std::vector<scenetest::Pixel> pixels = pixelsAfterFrame({CCPoint(400, 300), CCPoint(400, 400)});
    EXPECT_EQ(drawtest::countCalls(gl, "DrawArrays(0x0005, 0, 6)"), 1);
    // Red through the soft dot texture.
    EXPECT_GT(pixels[0].r, 0);
    EXPECT_EQ(pixels[0].g, 0);
    EXPECT_EQ(pixels[1], scenetest::kBlack);
}

TEST_F(MotionStreakTest, RefusedStreaks)
{
    testsupport::LogCapture log;
    EXPECT_EQ(CCMotionStreak::create(1, 1, 10, ccc3(1, 2, 3), static_cast<CCTexture2D*>(nullptr)), nullptr);
    EXPECT_EQ(CCMotionStreak::create(1, 1, 10, ccc3(1, 2, 3), "no/such/image.png"), nullptr);
    EXPECT_EQ(CCMotionStreak::create(0, 1, 10, ccc3(1, 2, 3), getDefaultTexture()), nullptr);
    EXPECT_TRUE(log.contains("CCMotionStreak"));
}

} // namespace

} // namespace cc_motion_streak_test
