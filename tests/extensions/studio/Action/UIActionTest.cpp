// UI animation timelines read from a layout's "animation" section and
// played by name on a stepped scheduler: key frames reached at their
// times, seeking, looping, replacing and releasing timelines, and the
// easing of frames.
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/base/CCAutoreleasePool.h"
#include "extensions/studio/Action/CCActionEaseEx.h"
#include "extensions/studio/Action/UIAction.h"
#include "extensions/studio/Action/UIActionFrame.h"
#include "extensions/studio/Action/UIActionManager.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/Json/DictionaryHelper.h"
#include "tests/support/LogCapture.h"

namespace ui_action_test {

using namespace engine;
using namespace engine::extension;
using engine::gui::Widget;

namespace {

// "slide": widget 11 moves from (0, 0) to (100, 50) and fades from 255 to
// 55 over frames 0 to 10; widget 12 scales, turns and changes colour over
// frames 10 to 20 (a track that starts at once, index differences being
// durations; "colorr" 300 keeps its low byte, 44); tag 99 has no widget.
// "pulse" loops widget 11's scale from 1 to 2 over 4 frames.
const char* const kAnimation = R"({"actionlist": [
  {"name": "slide", "loop": false, "unittime": 0.1, "actionnodelist": [
    {"ActionTag": 11, "actionframelist": [
      {"frameid": 0, "positionx": 0, "positiony": 0, "opacity": 255},
      {"frameid": 10, "positionx": 100, "positiony": 50, "opacity": 55}]},
    {"ActionTag": 12, "actionframelist": [
      {"frameid": 10, "scalex": 1, "scaley": 1, "rotation": 0, "colorr": 300, "colorg": 0, "colorb": 255},
      {"frameid": 20, "scalex": 3, "scaley": 2, "rotation": 90, "colorr": 0, "colorg": 255, "colorb": 0}]},
    {"ActionTag": 99, "actionframelist": [{"frameid": 0, "positionx": 5, "positiony": 5}]}]},
  {"name": "pulse", "loop": true, "unittime": 0.1, "actionnodelist": [
    {"ActionTag": 11, "actionframelist": [
      {"frameid": 0, "scalex": 1, "scaley": 1}, {"frameid": 4, "scalex": 2, "scaley": 2}]}]}
]})";

class UIActionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        animation.Parse(kAnimation);
        ASSERT_FALSE(animation.HasParseError());
        root = Widget::create();
        root->retain();
        a = Widget::create();
        a->setActionTag(11);
        b = Widget::create();
        b->setActionTag(12);
        root->addChild(a);
        a->addChild(b);
        // Running, so that the widgets' actions tick.
        root->onEnter();
    }
    void TearDown() override
    {
        if (root) {
            root->onExit();
            root->release();
        }
        ActionManager::purge();
        DictionaryHelper::purgeDictionaryHelper();
        CCDirector::sharedDirector()->purgeDirector();
        CCPoolManager::sharedPoolManager()->pop();
    }

    static ActionManager* manager() { return ActionManager::shareManager(); }

    // One frame of the main loop.
    static void frame(float dt = 0.25f)
    {
        CCDirector::sharedDirector()->getScheduler()->update(dt);
        CCPoolManager::sharedPoolManager()->pop();
    }

    rapidjson::Document animation;
    Widget* root = nullptr;
    Widget* a = nullptr;
    Widget* b = nullptr;
};

// What the two widgets show at one moment.
struct Look {
    float ax, ay;
    int aOpacity;
    float bScaleX, bScaleY, bRotation;
    int r, g, b;
};

void expectLook(Widget* a, Widget* b, const Look& want)
{
    EXPECT_NEAR(a->getPosition().x, want.ax, 0.01f);
    EXPECT_NEAR(a->getPosition().y, want.ay, 0.01f);
    EXPECT_NEAR(a->getOpacity(), want.aOpacity, 1);
    EXPECT_NEAR(b->getScaleX(), want.bScaleX, 0.01f);
    EXPECT_NEAR(b->getScaleY(), want.bScaleY, 0.01f);
    EXPECT_NEAR(b->getRotation(), want.bRotation, 0.01f);
    EXPECT_NEAR(b->getColor().r, want.r, 1);
    EXPECT_NEAR(b->getColor().g, want.g, 1);
    EXPECT_NEAR(b->getColor().b, want.b, 1);
}

TEST_F(UIActionTest, ATimelinePlayedByNameReachesItsKeyFramesOnTime)
{
    manager()->initWithDictionary("ui/dialog.json", animation, root);
    // Stored without the folder, looked up by the name as given.
    EXPECT_EQ(manager()->playActionByName("ui/dialog.json", "slide"), nullptr);
    EXPECT_EQ(manager()->playActionByName("dialog.json", "missing"), nullptr);

    a->setPosition(CCPoint(7, 7));
    b->setScale(5);
    ActionObject* slide = manager()->playActionByName("dialog.json", "slide");
    ASSERT_NE(slide, nullptr);
    EXPECT_STREQ(slide->getName(), "slide");
    EXPECT_TRUE(slide->isPlaying());

    // Playing starts from every track's first key frame.
    expectLook(a, b, {0, 0, 255, 1, 1, 0, 44, 0, 255});

    // Frames of 0.25 s; the first one starts the clock.
    struct Moment {
        int frames;
        Look look;
    };
    const Moment moments[] = {
        {1, {0, 0, 255, 1, 1, 0, 44, 0, 255}},
        {2, {25, 12.5f, 205, 1.5f, 1.25f, 22.5f, 33, 63, 191}},
        {3, {50, 25, 155, 2, 1.5f, 45, 22, 127, 127}},
        {5, {100, 50, 55, 3, 2, 90, 0, 255, 0}},
        {8, {100, 50, 55, 3, 2, 90, 0, 255, 0}},
    };
    int frames = 0;
    for (const Moment& m : moments) {
        while (frames < m.frames) {
            frame();
            ++frames;
        }
        SCOPED_TRACE(testing::Message() << "after " << frames << " frames");
        expectLook(a, b, m.look);
    }
    // It does not loop: it has finished and stays that way.
    EXPECT_FALSE(slide->isPlaying());
    slide->stop();
}

TEST_F(UIActionTest, SeekingPutsEachTrackWhereItIsAtThatTime)
{
    manager()->initWithDictionary("dialog.json", animation, root);
    ActionObject* slide = manager()->getActionByName("dialog.json", "slide");
    ASSERT_NE(slide, nullptr);

    // Halfway along widget 11's frames; widget 12's first frame lies ahead
    // and is shown as it is.
    slide->updateToFrameByTime(0.5f);
    EXPECT_FLOAT_EQ(slide->getCurrentTime(), 0.5f);
    expectLook(a, b, {50, 25, 155, 1, 1, 0, 44, 0, 255});

    // Past widget 11's last frame it stays; widget 12 is halfway.
    a->setPosition(CCPoint(7, 7));
    slide->updateToFrameByTime(1.5f);
    EXPECT_NEAR(a->getPosition().x, 7, 0.01f);
    EXPECT_NEAR(b->getScaleX(), 2, 0.01f);
    EXPECT_NEAR(b->getScaleY(), 1.5f, 0.01f);
    EXPECT_NEAR(b->getRotation(), 45, 0.01f);
    EXPECT_NEAR(b->getColor().r, 22, 1);
    EXPECT_NEAR(b->getColor().g, 127, 1);
}

TEST_F(UIActionTest, ALoopingTimelineStartsAgainInTheFrameItEnds)
{
    manager()->initWithDictionary("dialog.json", animation, root);
    ActionObject* pulse = manager()->playActionByName("dialog.json", "pulse");
    ASSERT_NE(pulse, nullptr);
    // 0.4 s a round in frames of 0.25 s: the round ends in the third frame,
    // which starts the next at its first key frame.
    const float scales[] = {1, 1.625f, 1, 1, 1.625f, 1, 1};
    for (float want : scales) {
        frame();
        EXPECT_NEAR(a->getScaleX(), want, 0.01f);
    }
    EXPECT_TRUE(pulse->isPlaying());

    pulse->stop();
    EXPECT_FALSE(pulse->isPlaying());
    frame();
    frame();
    EXPECT_NEAR(a->getScaleX(), 1, 0.01f);
}

TEST_F(UIActionTest, ReplacedOrReleasedTimelinesStopStartingOver)
{
    manager()->initWithDictionary("ui/dialog.json", animation, root);
    ActionObject* first = manager()->playActionByName("dialog.json", "pulse");
    ASSERT_NE(first, nullptr);
    frame();
    frame();

    // Loading the file again replaces its timelines; the old loop runs out
    // its round and does not start over.
    manager()->initWithDictionary("other/dialog.json", animation, root);
    ActionObject* second = manager()->getActionByName("dialog.json", "pulse");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    EXPECT_NEAR(a->getScaleX(), 2, 0.01f);

    second->play();
    frame();
    frame();
    manager()->releaseActions();
    EXPECT_EQ(manager()->getActionByName("dialog.json", "pulse"), nullptr);
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    EXPECT_NEAR(a->getScaleX(), 2, 0.01f);
}

TEST_F(UIActionTest, ATimelineOutlivingItsLayoutStillHasItsWidgets)
{
    manager()->initWithDictionary("dialog.json", animation, root);
    // The layout goes away: nothing but the timeline holds widget 11 now.
    root->onExit();
    root->release();
    root = nullptr;

    a->setPosition(CCPoint(7, 7));
    ASSERT_NE(manager()->playActionByName("dialog.json", "slide"), nullptr);
    EXPECT_NEAR(a->getPosition().x, 0, 0.01f);
    frame();
    manager()->getActionByName("dialog.json", "slide")->stop();
}

TEST_F(UIActionTest, FramesEaseByTheirEasingType)
{
    struct EaseType {
        int type;
        const std::type_info& ease;
    };
    const EaseType types[] = {
        {1, typeid(CCEaseSineIn)},
        {2, typeid(CCEaseSineOut)},
        {3, typeid(CCEaseSineInOut)},
        {4, typeid(CCEaseQuadraticActionIn)},
        {5, typeid(CCEaseQuadraticActionOut)},
        {6, typeid(CCEaseQuadraticActionInOut)},
        {7, typeid(CCEaseCubicActionIn)},
        {8, typeid(CCEaseCubicActionOut)},
        {9, typeid(CCEaseCubicActionInOut)},
        {10, typeid(CCEaseQuarticActionIn)},
        {11, typeid(CCEaseQuadraticActionOut)},
        {12, typeid(CCEaseQuarticActionInOut)},
        {13, typeid(CCEaseQuinticActionIn)},
        {14, typeid(CCEaseQuinticActionOut)},
        {15, typeid(CCEaseQuinticActionInOut)},
        {16, typeid(CCEaseExponentialIn)},
        {17, typeid(CCEaseExponentialOut)},
        {18, typeid(CCEaseExponentialInOut)},
        {19, typeid(CCEaseCircleActionIn)},
        {20, typeid(CCEaseCircleActionOut)},
        {21, typeid(CCEaseCircleActionInOut)},
        {22, typeid(CCEaseElasticIn)},
        {23, typeid(CCEaseElasticOut)},
        {24, typeid(CCEaseElasticInOut)},
        {25, typeid(CCEaseBackIn)},
        {26, typeid(CCEaseBackOut)},
        {27, typeid(CCEaseBackInOut)},
        {28, typeid(CCEaseBounceIn)},
        {29, typeid(CCEaseBounceOut)},
        {30, typeid(CCEaseBounceInOut)},
        {-1, typeid(CCEaseBezierAction)},
        {0, typeid(CCMoveTo)},
        {31, typeid(CCMoveTo)},
    };
    for (const EaseType& t : types) {
        ActionMoveFrame* frame = new ActionMoveFrame();
        frame->setEasingType(t.type);
        CCActionInterval* action = frame->getAction(1);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(typeid(*action), t.ease) << "easing type " << t.type;
        frame->release();
    }
    ActionFrame* plain = new ActionFrame();
    testsupport::LogCapture log;
    EXPECT_EQ(plain->getAction(1), nullptr);
    EXPECT_EQ(log.count("Need a definition of <getAction> for ActionFrame"), 1);
    plain->release();
}

TEST_F(UIActionTest, ABezierEasingWithTooFewParametersUsesOnlyThoseThere)
{
    ActionMoveFrame* frame = new ActionMoveFrame();
    frame->setPosition(CCPoint(100, 0));
    frame->setEasingType(kFrameEaseCustom);
    // Heap parameters, so a read past the end shows under the sanitizers.
    frame->setEasingParameter(std::vector<float>{0.5f, 1});
    testsupport::LogCapture log;
    CCActionInterval* action = frame->getAction(1);
    ASSERT_NE(action, nullptr);
    frame->getAction(1);
    EXPECT_EQ(log.count("Bezier easing wants 4 parameters"), 1);

    // p0 = 0.5, p1 = 1, the missing p2 and p3 are 0.
    const float at[][2] = {{0, 50}, {0.5f, 43.75f}, {1, 0}};
    for (const auto& t : at) {
        action->startWithTarget(a);
        action->update(t[0]);
        EXPECT_NEAR(a->getPosition().x, t[1], 0.01f) << "at t = " << t[0];
        a->setPosition(CCPoint(0, 0));
    }
    frame->release();
}

} // namespace

} // namespace ui_action_test
