// Frame animations on a sprite, and flips.
#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/actions/CCActionAnimate.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/base/CCArray.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "tests/engine/actions/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_action_animate_test {

using namespace engine;
using namespace actiontest;

namespace {

// A sprite that writes down the index of every frame it is shown.
class FrameRecorder : public CCSprite {
public:
    explicit FrameRecorder(std::vector<CCSpriteFrame*> frames) : m_frames(std::move(frames)) { init(); }
    void setDisplayFrame(CCSpriteFrame* frame) override
    {
        for (size_t i = 0; i < m_frames.size(); ++i) {
            if (m_frames[i] == frame) {
                shown.push_back(static_cast<int>(i));
                return;
            }
        }
        shown.push_back(-1);
    }
    std::vector<int> shown;

private:
    std::vector<CCSpriteFrame*> m_frames;
};

// Sprites take a GL program: a hidden window gives them a context.
class AnimateTest : public ActionTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(CCGLWindow::create("animate test", 64, 64, false), nullptr);
        ActionTest::SetUp();
    }
    // Frames of 1, 1 and 2 units of 0.1 s.
    CCAnimation* animation(unsigned loops)
    {
        CCArray* list = CCArray::create();
        const float units[] = {1, 1, 2};
        for (int i = 0; i < 3; ++i) {
            CCAnimationFrame* frame = new CCAnimationFrame();
            frame->initWithSpriteFrame(frames[i], units[i], nullptr);
            list->addObject(frame);
            frame->release();
        }
        return CCAnimation::create(list, 0.1f, loops);
    }
    FrameRecorder* sprite()
    {
        FrameRecorder* s = new FrameRecorder({frames[0], frames[1], frames[2]});
        m_sprites.push_back(s);
        return s;
    }
    void TearDown() override
    {
        ActionTest::TearDown();
        for (FrameRecorder* s : m_sprites) {
            s->release();
        }
        if (CCDirector* d = CCDirector::existingDirector()) {
            d->purgeDirector();
        }
        CCGLWindow::destroy();
    }

    CCSpriteFrame* frames[3] = {CCSpriteFrame::create("a.png", CCRect(0, 0, 1, 1)),
                                CCSpriteFrame::create("b.png", CCRect(0, 0, 1, 1)),
                                CCSpriteFrame::create("c.png", CCRect(0, 0, 1, 1))};

private:
    std::vector<FrameRecorder*> m_sprites;
};

TEST_F(AnimateTest, EveryFrameWhoseTimeHasComeIsShownInOrderEndingOnTheLast)
{
    struct Case {
        const char* name;
        unsigned loops;
        std::vector<float> frames;
        // The frames shown after each update.
        std::vector<std::vector<int>> expect;
    };
    const Case cases[] = {
        {"one loop, frame by frame", 1, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
         {{0}, {0, 1}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}}},
        {"two loops", 2, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
         {{0}, {0, 1}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2, 0}, {0, 1, 2, 0, 1}, {0, 1, 2, 0, 1, 2}, {0, 1, 2, 0, 1, 2},
          {0, 1, 2, 0, 1, 2}}},
        {"one loop, one jump to 0.9", 1, {0.1f, 0.36f, 0.04f}, {{0}, {0, 1, 2}, {0, 1, 2}}},
        {"three loops, one jump into the third", 3, {0.1f, 1.08f, 0.12f},
         {{0}, {0, 1, 2, 0, 1, 2, 0, 1, 2}, {0, 1, 2, 0, 1, 2, 0, 1, 2}}},
        {"three loops, one jump to the end", 3, {0.1f, 5.0f}, {{0}, {0, 1, 2, 0, 1, 2, 0, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameRecorder* s = sprite();
        CCAnimate* animate = CCAnimate::create(animation(c.loops));
        EXPECT_FLOAT_EQ(animate->getDuration(), 0.4f * c.loops);
        run(animate, s);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            tick(c.frames[i]);
            EXPECT_EQ(s->shown, c.expect[i]) << "after update " << i;
        }
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(s), 0u);
    }
}

TEST_F(AnimateTest, ReverseCopyAndFramesAddedLater)
{
    CCAnimation* anim = animation(1);
    CCAnimate* animate = CCAnimate::create(anim);

    // The reverse shows copies of the frames backwards, with the same timing.
    CCAnimate* back = static_cast<CCAnimate*>(animate->reverse());
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), animate->getDuration());
    CCArray* backFrames = back->getAnimation()->getFrames();
    ASSERT_EQ(backFrames->count(), 3u);
    EXPECT_FLOAT_EQ(static_cast<CCAnimationFrame*>(backFrames->objectAtIndex(0))->getDelayUnits(), 2);
    EXPECT_NE(backFrames->objectAtIndex(0), anim->getFrames()->objectAtIndex(2));

    // The copy plays the same frames.
    CCAnimate* copy = static_cast<CCAnimate*>(animate->copy());
    FrameRecorder* s = sprite();
    run(copy, s);
    copy->release();
    tick(1, 2);
    EXPECT_EQ(s->shown, (std::vector<int>{0, 1, 2}));

    // A frame added to the animation after the action was made is never
    // shown: it has no start time.
    CCAnimate* early = CCAnimate::create(anim);
    anim->addSpriteFrame(frames[0]);
    FrameRecorder* t = sprite();
    run(early, t);
    tick(1, 2);
    EXPECT_EQ(t->shown, (std::vector<int>{0, 1, 2}));

    // A node that is not a sprite is left alone.
    testsupport::LogCapture log;
    run(CCAnimate::create(animation(1)), node());
    tick(1, 2);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(AnimateTest, FlipsAndTheirReverses)
{
    FrameRecorder* s = sprite();
    run(CCFlipX::create(true), s);
    run(CCFlipY::create(true)->reverse(), s);
    tick(0.1f);
    EXPECT_TRUE(s->isFlipX());
    EXPECT_FALSE(s->isFlipY());
    run(CCSequence::create(CCFlipX::create(true)->reverse(), CCFlipY::create(true), nullptr), s);
    tick(0.1f);
    EXPECT_FALSE(s->isFlipX());
    EXPECT_TRUE(s->isFlipY());
    CCObject* copy = CCFlipY::create(false)->copy();
    EXPECT_EQ(typeid(*copy), typeid(CCFlipY));
    copy->release();
}

} // namespace

} // namespace cc_action_animate_test
