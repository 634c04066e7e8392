// Scene transitions on a stepped clock: every ready-made transition takes the
// director from one scene to the next with the exact enter and exit calls,
// touches off while it runs, and the old scene cleaned up and gone; then the
// details of single transitions: scene order, grids, the fade's midpoint,
// slide offsets, and a transition that can not make its render texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/effects/CCGrid.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/layers_scenes_transitions_nodes/CCTransitionPageTurn.h"
#include "engine/layers_scenes_transitions_nodes/CCTransitionProgress.h"
#include "engine/platform/CCGL.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_transition_test {

using namespace engine;
using namespace scenetest;

namespace {

typedef std::vector<std::string> Lines;
typedef std::function<CCTransitionScene*(float, CCScene*)> Factory;

// Time in seconds that the director reads through steppedClock. Only frame() advances it, and
// SetUp resets it to 1000, so every test starts from the same instant.
double g_now = 1000.0;

// Handed to CCDirector::setClock in place of the real clock. It reports g_now and always succeeds,
// so the delta between two main loops is exactly what frame() added.
bool steppedClock(cc_timeval* tv)
{
    setTimeval(g_now, tv);
    return true;
}

// The life-cycle lines of the trace (drawing left out).
Lines lifeCycle(const Lines& lines)
{
    Lines out;
    for (const std::string& line : lines) {
        // Every drawing line contains " draw", so this keeps only the enter, exit, cleanup and
        // destruction lines.
        if (line.find(" draw") == std::string::npos) {
            out.push_back(line);
        }
    }
    return out;
}

class TransitionTest : public GLSceneTest {
protected:
    void SetUp() override
    {
        g_now = 1000.0;
        // The stepped clock is installed before GLSceneTest::SetUp, so whatever that setup does
        // already runs on it.
        CCDirector::setClock(&steppedClock);
        GLSceneTest::SetUp();
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the base fixture goes first, and the real
        // clock returns afterwards.
        GLSceneTest::TearDown();
        CCDirector::setClock(nullptr);
    }

    // One 60 Hz frame.
    void frame()
    {
        // 1.0 makes this a double division, so each frame adds about 0.01667 s and 30 frames make
        // half a second.
        g_now += 1.0 / 60;
        director->mainLoop();
    }

    bool touchesOn() { return director->getTouchDispatcher()->isDispatchEvents(); }

    // Runs "A", then replaces it through the transition with "B"; returns
    // the frames it took until B runs (or -1).
    int runTransition(const Factory& make, float duration, TraceScene** in, bool* touchesOffWhileRunning)
    {
        // A is run for one frame so it is the running scene. The trace is then emptied, so later
        // traces start at the replacement.
        director->runWithScene(TraceScene::create("A"));
        frame();
        takeTrace();
        *in = TraceScene::create("B");
        CCTransitionScene* t = make(duration, *in);
        // A helper that returns a value can not use ASSERT. The non-fatal check plus -1 makes the
        // caller's ASSERT_GT fail instead.
        EXPECT_NE(t, nullptr);
        if (t == nullptr) {
            return -1;
        }
        director->replaceScene(t);
        *touchesOffWhileRunning = true;
        // The cap is 600 frames, 10 s at 60 Hz. Counting starts at 1, so the result is the number
        // of ticks after replaceScene, including the one that makes B run.
        for (int frames = 1; frames < 600; ++frames) {
            frame();
            // The swap is checked before the touch state. The frame on which B takes over is
            // therefore not required to have touches off.
            if (director->getRunningScene() == *in) {
                return frames;
            }
            *touchesOffWhileRunning = *touchesOffWhileRunning && !touchesOn();
        }
        return -1;
    }
};

// Used both in the table of every transition and in the scene-order table.
CCTransitionScene* fade(float t, CCScene* s)
{
    return CCTransitionFade::create(t, s);
}

struct Case {
    const char* name;
    Factory make;
};

// One row per ready-made transition. The flips are each given a fixed orientation, and the fade
// and the page turn appear twice with their two options.
const Case kAllTransitions[] = {
    {"RotoZoom", [](float t, CCScene* s) { return CCTransitionRotoZoom::create(t, s); }},
    {"JumpZoom", [](float t, CCScene* s) { return CCTransitionJumpZoom::create(t, s); }},
    {"MoveInL", [](float t, CCScene* s) { return CCTransitionMoveInL::create(t, s); }},
    {"MoveInR", [](float t, CCScene* s) { return CCTransitionMoveInR::create(t, s); }},
    {"MoveInT", [](float t, CCScene* s) { return CCTransitionMoveInT::create(t, s); }},
    {"MoveInB", [](float t, CCScene* s) { return CCTransitionMoveInB::create(t, s); }},
    {"SlideInL", [](float t, CCScene* s) { return CCTransitionSlideInL::create(t, s); }},
    {"SlideInR", [](float t, CCScene* s) { return CCTransitionSlideInR::create(t, s); }},
    {"SlideInT", [](float t, CCScene* s) { return CCTransitionSlideInT::create(t, s); }},
    {"SlideInB", [](float t, CCScene* s) { return CCTransitionSlideInB::create(t, s); }},
    {"ShrinkGrow", [](float t, CCScene* s) { return CCTransitionShrinkGrow::create(t, s); }},
    {"FlipX", [](float t, CCScene* s) { return CCTransitionFlipX::create(t, s, kCCTransitionOrientationRightOver); }},
    {"FlipY", [](float t, CCScene* s) { return CCTransitionFlipY::create(t, s, kCCTransitionOrientationDownOver); }},
    {"FlipAngular",
     [](float t, CCScene* s) { return CCTransitionFlipAngular::create(t, s, kCCTransitionOrientationLeftOver); }},
    {"ZoomFlipX",
     [](float t, CCScene* s) { return CCTransitionZoomFlipX::create(t, s, kCCTransitionOrientationLeftOver); }},
    {"ZoomFlipY",
     [](float t, CCScene* s) { return CCTransitionZoomFlipY::create(t, s, kCCTransitionOrientationUpOver); }},
    {"ZoomFlipAngular",
     [](float t, CCScene* s) { return CCTransitionZoomFlipAngular::create(t, s, kCCTransitionOrientationRightOver); }},
    {"Fade", fade},
    {"Fade white", [](float t, CCScene* s) { return CCTransitionFade::create(t, s, ccc3(255, 255, 255)); }},
    {"CrossFade", [](float t, CCScene* s) { return CCTransitionCrossFade::create(t, s); }},
    {"TurnOffTiles", [](float t, CCScene* s) { return CCTransitionTurnOffTiles::create(t, s); }},
    {"SplitCols", [](float t, CCScene* s) { return CCTransitionSplitCols::create(t, s); }},
    {"SplitRows", [](float t, CCScene* s) { return CCTransitionSplitRows::create(t, s); }},
    {"FadeTR", [](float t, CCScene* s) { return CCTransitionFadeTR::create(t, s); }},
    {"FadeBL", [](float t, CCScene* s) { return CCTransitionFadeBL::create(t, s); }},
    {"FadeUp", [](float t, CCScene* s) { return CCTransitionFadeUp::create(t, s); }},
    {"FadeDown", [](float t, CCScene* s) { return CCTransitionFadeDown::create(t, s); }},
    {"PageTurn", [](float t, CCScene* s) { return CCTransitionPageTurn::create(t, s, false); }},
    {"PageTurn back", [](float t, CCScene* s) { return CCTransitionPageTurn::create(t, s, true); }},
    {"ProgressRadialCCW", [](float t, CCScene* s) { return CCTransitionProgressRadialCCW::create(t, s); }},
    {"ProgressRadialCW", [](float t, CCScene* s) { return CCTransitionProgressRadialCW::create(t, s); }},
    {"ProgressHorizontal", [](float t, CCScene* s) { return CCTransitionProgressHorizontal::create(t, s); }},
    {"ProgressVertical", [](float t, CCScene* s) { return CCTransitionProgressVertical::create(t, s); }},
    {"ProgressInOut", [](float t, CCScene* s) { return CCTransitionProgressInOut::create(t, s); }},
    {"ProgressOutIn", [](float t, CCScene* s) { return CCTransitionProgressOutIn::create(t, s); }},
};

// Parameters print by name.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class EveryTransition : public TransitionTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EveryTransition, RunsFromOneSceneToTheNext)
{
    TraceScene* in = nullptr;
    bool touchesOff = false;
    // Half a second, so a 60 Hz clock needs about 30 ticks.
    const int frames = runTransition(GetParam().make, 0.5f, &in, &touchesOff);
    ASSERT_GT(frames, 0) << "the new scene never ran";
    // Half a second at 60 frames, then the tick that swaps the scenes.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 34);
    EXPECT_TRUE(touchesOff);
    EXPECT_TRUE(touchesOn());
    EXPECT_TRUE(in->isRunning());
    EXPECT_TRUE(in->isVisible());
    // Whatever a transition did to the incoming scene must be undone: position back at the origin,
    // scale 1, rotation 0, and no active grid.
    EXPECT_FLOAT_EQ(in->getPosition().x, 0);
    EXPECT_FLOAT_EQ(in->getPosition().y, 0);
    EXPECT_FLOAT_EQ(in->getScale(), 1);
    EXPECT_FLOAT_EQ(in->getRotation(), 0);
    EXPECT_EQ(in->getGrid() == nullptr || !in->getGrid()->isActive(), true);
    // A's exit starts before B enters, and A is cleaned up and destroyed within the transition's
    // own frames. The pool drain below therefore has nothing left to destroy.
    EXPECT_EQ(lifeCycle(takeTrace()),
              (Lines{"A onExitTransitionDidStart", "B onEnter", "A onExit", "B onEnterTransitionDidFinish",
                     "A cleanup", "A destroyed"}));
    // Nothing of the transition is left waiting in the pool.
    CCPoolManager::sharedPoolManager()->pop();
    EXPECT_TRUE(lifeCycle(takeTrace()).empty());
    frame();
    // The whole trace is compared here, draw lines included: after the swap only B draws.
    EXPECT_EQ(takeTrace(), (Lines{"B draw"}));
}

INSTANTIATE_TEST_SUITE_P(All, EveryTransition, ::testing::ValuesIn(kAllTransitions),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores. Other
                             // characters are dropped, so "Fade white" becomes "Fadewhite".
                             std::string name;
                             for (char c : std::string(info.param.name)) {
                                 // The cast avoids passing a negative char to isalnum, which is
                                 // undefined.
                                 if (std::isalnum(static_cast<unsigned char>(c))) {
                                     name += c;
                                 }
                             }
                             return name;
                         });

TEST_F(TransitionTest, SceneOrderOfEachKind)
{
    // The out scene is taken from the running scene when the transition is created. These
    // transitions are therefore only created, never handed to the director.
    CCScene* running = CCScene::create();
    director->runWithScene(running);
    frame();
    struct Order {
        const char* name;
        Factory make;
        bool inOnTop;
    } orders[] = {
        {"Fade", fade, true},
        {"SlideInL", [](float t, CCScene* s) { return CCTransitionSlideInL::create(t, s); }, false},
        {"SlideInR", [](float t, CCScene* s) { return CCTransitionSlideInR::create(t, s); }, true},
        {"SlideInT", [](float t, CCScene* s) { return CCTransitionSlideInT::create(t, s); }, false},
        {"SlideInB", [](float t, CCScene* s) { return CCTransitionSlideInB::create(t, s); }, true},
        {"TurnOffTiles", [](float t, CCScene* s) { return CCTransitionTurnOffTiles::create(t, s); }, false},
        {"FadeTR", [](float t, CCScene* s) { return CCTransitionFadeTR::create(t, s); }, false},
        {"PageTurn", [](float t, CCScene* s) { return CCTransitionPageTurn::create(t, s, false); }, false},
        {"PageTurn back", [](float t, CCScene* s) { return CCTransitionPageTurn::create(t, s, true); }, true},
    };
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        // Each transition gets a fresh incoming scene. inOnTop differs by kind, and by direction
        // for the slides and the page turn.
        CCTransitionScene* t = o.make(1, CCScene::create());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->isInSceneOnTop(), o.inOnTop);
        EXPECT_EQ(t->getOutScene(), running);
    }
}

TEST_F(TransitionTest, WithoutARunningSceneTheOutSceneIsAnEmptyOne)
{
    // No scene was run in this test, so the transition has no running scene to take. It gets an
    // empty scene of its own, distinct from the incoming one.
    CCTransitionScene* t = CCTransitionFade::create(1, CCScene::create());
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->getOutScene(), nullptr);
    EXPECT_EQ(t->getOutScene()->getChildrenCount(), 0u);
    EXPECT_NE(t->getOutScene(), t->getInScene());
}

TEST_F(TransitionTest, FadeIsOpaqueAtItsMiddleWhenTheScenesSwap)
{
    director->runWithScene(TraceScene::create("A"));
    frame();
    CCScene* in = TraceScene::create("B");
    CCTransitionScene* t = CCTransitionFade::create(1, in);
    director->replaceScene(t);
    frame(); // entered: the colour starts clear
    // The colour layer is looked up by its tag, and the cast confirms it is a colour layer before
    // its opacity is read.
    CCLayerColor* colour = dynamic_cast<CCLayerColor*>(t->getChildByTag(kSceneFade));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getOpacity(), 0);
    EXPECT_FALSE(in->isVisible());
    // The count starts at 1 for the entering frame; the 60-frame cap stops the loop if B never
    // becomes visible.
    int frames = 1;
    while (!in->isVisible() && frames < 60) {
        frame();
        ++frames;
    }
    // Half a second in (the action's first step is the frame after it
    // starts), fully covered, the scenes swap under the colour.
    EXPECT_EQ(frames, 32);
    // At the swap the colour is fully opaque and the old scene already hidden, so neither scene
    // shows through.
    EXPECT_EQ(colour->getOpacity(), 255);
    EXPECT_FALSE(t->getOutScene()->isVisible());
}

TEST_F(TransitionTest, TileGridsFollowTheWindowShape)
{
    director->runWithScene(CCScene::create());
    frame();
    CCTransitionScene* t = CCTransitionFadeUp::create(1, CCScene::create());
    director->replaceScene(t);
    // Two frames pass, one to enter and one more tick, before the out scene's grid is checked.
    frame();
    frame();
    ASSERT_NE(t->getOutScene()->getGrid(), nullptr);
    EXPECT_EQ(t->getOutScene()->getGrid()->getGridSize().width, 18); // 12 x 960 / 640
    EXPECT_EQ(t->getOutScene()->getGrid()->getGridSize().height, 12);
}

TEST_F(TransitionTest, PageTurnGridFollowsTheWindowShape)
{
    director->runWithScene(CCScene::create());
    frame();
    CCTransitionScene* page = CCTransitionPageTurn::create(1, CCScene::create(), false);
    director->replaceScene(page);
    frame();
    frame();
    ASSERT_NE(page->getOutScene()->getGrid(), nullptr);
    // With the same 960-wide window the page turn's grid is 16 by 12, not the 18 by 12 of the tile
    // transitions.
    EXPECT_EQ(page->getOutScene()->getGrid()->getGridSize().width, 16);
    EXPECT_EQ(page->getOutScene()->getGrid()->getGridSize().height, 12);
}

TEST_F(TransitionTest, SlideMovesByTheWindowLessHalfAPoint)
{
    director->runWithScene(CCScene::create());
    frame();
    CCScene* in = CCScene::create();
    CCTransitionScene* t = CCTransitionSlideInR::create(1, in);
    director->replaceScene(t);
    frame();
    // After the entering frame the incoming scene sits a whole window, 960, less half a point to
    // the right.
    EXPECT_FLOAT_EQ(in->getPosition().x, 959.5f);
    for (int i = 0; i < 30; ++i) {
        frame();
        // The two scenes move together, a window less half a point apart.
        ASSERT_NEAR(in->getPosition().x - t->getOutScene()->getPosition().x, 959.5f, 1e-3);
    }
    // Thirty ticks into a one-second slide the incoming scene has passed the middle of the
    // 960-wide window.
    EXPECT_LT(in->getPosition().x, 480);
}

TEST_F(TransitionTest, ASceneThatReplacesARunningTransitionIsEnteredAndRuns)
{
    // A transition is replaced half way, once by a plain scene and once by
    // another transition: both scenes of the replaced one stop and go, and
    // what replaced it is entered, ends on the stage and takes touches.
    struct Case {
        const char* name;
        bool throughTransition;
        // These lines are the trace of the replacement frame alone; the later frames are checked
        // through rest.
        Lines lifeCycle; // the frame of the replacement
    } cases[] = {
        {"plain scene", false,
         {"A onExit", "B onEnterTransitionDidFinish", "B onExit", "B cleanup", "A cleanup", "B destroyed",
          "A destroyed", "C onEnter", "C onEnterTransitionDidFinish"}},
        {"transition", true, {"C onEnter"}},
    };
    // The base scene is run once, and each case first replaces whatever is running with A.
    director->runWithScene(CCScene::create());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        director->replaceScene(TraceScene::create("A"));
        frame();
        director->replaceScene(CCTransitionFade::create(1, TraceScene::create("B")));
        // Two frames let the fade enter and tick, so it is mid-way when it is replaced. takeTrace
        // then drops those lines.
        frame();
        frame();
        takeTrace();
        TraceScene* in = TraceScene::create("C");
        // Both branches of the conditional need a common type, hence the cast of the transition to
        // CCScene*.
        director->replaceScene(c.throughTransition ? static_cast<CCScene*>(CCTransitionFade::create(0.5f, in)) : in);
        frame();
        EXPECT_EQ(lifeCycle(takeTrace()), c.lifeCycle);
        // At most 60 frames, one second, is enough for the 0.5 s fade in the transition case.
        for (int i = 0; i < 60 && director->getRunningScene() != in; ++i) frame();
        const Lines rest = lifeCycle(takeTrace());
        EXPECT_EQ(director->getRunningScene(), in);
        EXPECT_TRUE(in->isRunning());
        EXPECT_TRUE(touchesOn());
        if (c.throughTransition) {
            // Through a transition, A and B are not destroyed on the replacement frame. They must
            // appear in the frames that follow.
            for (const char* gone : {"A destroyed", "B destroyed"})
                EXPECT_NE(std::find(rest.begin(), rest.end(), gone), rest.end()) << gone;
        }
    }
}

TEST_F(TransitionTest, FadesWithoutTheirColourLayerFinishAtOnce)
{
    // With no colour program the fades' colour layer can not be made.
    struct Case {
        const char* logName;
        std::function<CCTransitionScene*(CCScene*)> make;
    };
    const Case cases[] = {
        {"CCTransitionFade", [](CCScene* in) { return CCTransitionFade::create(10, in); }},
        {"CCTransitionFade", [](CCScene* in) { return CCTransitionFade::create(10, in, ccc3(255, 255, 255)); }},
        {"CCTransitionCrossFade", [](CCScene* in) { return CCTransitionCrossFade::create(10, in); }},
    };
    director->runWithScene(TraceScene::create("A"));
    frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logName);
        testsupport::LogCapture log;
        const CCGLFunctions saved = g_ccGL;
        // The stub reports 0 for every shader query. Rebuilding the shader cache with it in place
        // leaves the colour program unbuilt.
        g_ccGL.GetShaderiv = [](GLuint, GLenum, GLint* value) { *value = 0; };
        CCShaderCache::purgeSharedShaderCache();
        CCShaderCache::sharedShaderCache();
        // The real functions return as soon as the cache is built, so only that build saw the
        // failing stub.
        g_ccGL = saved;
        CCScene* in = TraceScene::create("B");
        director->replaceScene(c.make(in));
        frame(); // entered without its layer
        // After the entering frame the cache is rebuilt with the real functions and the GL state
        // cache invalidated. The next case and the teardown then start from working programs.
        CCShaderCache::purgeSharedShaderCache();
        CCShaderCache::sharedShaderCache();
        ccGLInvalidateStateCache();
        // The capture lives for one case, so each transition must log its line exactly once.
        EXPECT_EQ(log.count(std::string(c.logName) + ": no colour layer"), 1);
        // The duration is 10 s, yet two more frames are enough for B to run with touches back on.
        frame();
        frame();
        EXPECT_EQ(director->getRunningScene(), in);
        EXPECT_TRUE(touchesOn());
    }
}

TEST_F(TransitionTest, PictureTransitionsWithoutRenderTexturesFinishAtOnce)
{
    // These transitions show a picture of a scene held in a render texture;
    // when none can be made, nothing would ever end them.
    struct Case {
        const char* logName;
        std::function<CCTransitionScene*(CCScene*)> make;
    };
    const Case cases[] = {
        {"CCTransitionCrossFade", [](CCScene* in) { return CCTransitionCrossFade::create(10, in); }},
        {"CCTransitionProgress", [](CCScene* in) { return CCTransitionProgressRadialCCW::create(10, in); }},
        {"CCTransitionProgress", [](CCScene* in) { return CCTransitionProgressHorizontal::create(10, in); }},
        {"CCTransitionProgress", [](CCScene* in) { return CCTransitionProgressInOut::create(10, in); }},
        {"CCTransitionProgress", [](CCScene* in) { return CCTransitionProgressOutIn::create(10, in); }},
    };
    director->runWithScene(TraceScene::create("A"));
    frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logName);
        testsupport::LogCapture log;
        const CCGLFunctions saved = g_ccGL;
        // Every framebuffer reports unsupported, so no render texture can be completed while the
        // stub is in place.
        g_ccGL.CheckFramebufferStatus = [](GLenum) -> GLenum { return GL_FRAMEBUFFER_UNSUPPORTED; };
        CCScene* in = TraceScene::create("B");
        director->replaceScene(c.make(in));
        frame(); // entered; no picture could be made
        // The stub is restored only after the entering frame, because the picture is made when the
        // transition enters.
        g_ccGL = saved;
        EXPECT_TRUE(log.contains(c.logName));
        frame();
        frame();
        EXPECT_EQ(director->getRunningScene(), in);
        EXPECT_TRUE(touchesOn());
    }
}

} // namespace

} // namespace cc_transition_test
