// The director: scene stack and the exact enter/exit/cleanup calls, frame
// pacing on a stepped 60 Hz display link, pause and resume, the screen-edge
// images and their viewport, statistics, coordinates, drawing through a full
// frame and touches from the GL view to the delegates.
#include <cmath>
#include <memory>
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCSet.h"
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDelegateProtocol.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_director_test {

using namespace engine;
using namespace scenetest;

namespace {

typedef std::vector<std::string> Lines;

// ---- A clock stepped by the test ------------------------------------------------

double g_now = 1000.0;
bool g_clockFails = false;

bool steppedClock(cc_timeval* tv)
{
    if (g_clockFails) {
        return false;
    }
    setTimeval(g_now, tv);
    return true;
}

// One screen refresh of a 60 Hz display: time moves on, the display link
// hears of it.
void refresh(int count = 1)
{
    for (int i = 0; i < count; ++i) {
        g_now += 1.0 / 60;
        CCDirectorCaller::sharedDirectorCaller()->onRefresh();
    }
}

// ---- Scene content standing in for labels and sprite batches ---------------------

class TextNode : public CCNode {
public:
    std::string text;
};

// Records the GL viewport it is drawn in.
class ViewportProbe : public CCNode {
public:
    void draw() override
    {
        GLint vp[4];
        CC_GL(GetIntegerv)(GL_VIEWPORT, vp);
        viewports().push_back({vp[0], vp[1], vp[2], vp[3]});
    }
    static std::vector<std::vector<int>>& viewports()
    {
        static std::vector<std::vector<int>> v;
        return v;
    }
};

class FakeContent : public CCDirectorContent {
public:
    void setTextureDefaults(const char* format, bool premultiplied) override
    {
        textureDefaults = std::string(format) + (premultiplied ? " premultiplied" : "");
    }
    CCNode* createStatsLabel(const char* text, float scale) override
    {
        TextNode* label = new TextNode();
        label->text = text;
        label->setScale(scale);
        return label;
    }
    void setStatsLabelText(CCNode* label, const char* text) override
    {
        static_cast<TextNode*>(label)->text = text;
        ++textChanges;
    }
    void releaseStatsTexture() override { ++statsTextureReleases; }
    CCNode* createEdgeNode(const char* file, unsigned int) override
    {
        files.push_back(file);
        return new CCNode();
    }
    bool reinitEdgeNode(CCNode*, const char* file, unsigned int capacity) override
    {
        files.push_back(std::string(file) + " x" + std::to_string(capacity));
        return true;
    }
    CCNode* createEdgeImage(CCNode*) override
    {
        ViewportProbe* image = new ViewportProbe();
        image->setContentSize(CCSize(100, 50));
        image->autorelease();
        return image;
    }
    void purgeCachedData(bool withGLView) override { purges.push_back(withGLView ? "cached+gl" : "cached"); }
    void purgeSharedContent() override { purges.push_back("shared"); }

    std::string textureDefaults;
    int textChanges = 0;
    int statsTextureReleases = 0;
    std::vector<std::string> files;
    std::vector<std::string> purges;
};

class TraceTransition : public Traced<CCTransitionScene> {
public:
    explicit TraceTransition(std::string name) : Traced<CCTransitionScene>(std::move(name)) { init(); }
};

class TestApplication : public CCApplication {
public:
    explicit TestApplication(bool* deleted) : m_deleted(deleted) {}
    ~TestApplication() override { *m_deleted = true; }
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

private:
    bool* m_deleted;
};

// Counts its per-frame updates.
class UpdateCounter : public CCNode {
public:
    void update(float dt) override
    {
        ++updates;
        lastDt = dt;
    }
    int updates = 0;
    float lastDt = -1;
};

class DirectorTest : public GLSceneTest {
protected:
    void SetUp() override
    {
        g_now = 1000.0;
        g_clockFails = false;
        CCDirector::setClock(&steppedClock);
        GLSceneTest::SetUp();
    }
    void TearDown() override
    {
        GLSceneTest::TearDown();
        CCDirector::setContent(nullptr);
        CCDirector::setClock(nullptr);
    }

    // A frame as the display link runs it.
    void frame() { director->mainLoop(); }

    FakeContent content;
};

// ---- Scene stack ---------------------------------------------------------------------

TEST_F(DirectorTest, PushPopAndReplaceMakeTheExactLifeCycleCalls)
{
    director->runWithScene(TraceScene::create("A"));
    EXPECT_EQ(director->getRunningScene(), nullptr); // from the next frame on
    frame();
    EXPECT_EQ(takeTrace(), (Lines{"A onEnter", "A onEnterTransitionDidFinish", "A draw"}));

    director->pushScene(TraceScene::create("B"));
    frame();
    EXPECT_EQ(takeTrace(), (Lines{"A onExitTransitionDidStart", "A onExit", "B onEnter",
                                  "B onEnterTransitionDidFinish", "B draw"}));

    director->popScene();
    frame();
    EXPECT_EQ(takeTrace(), (Lines{"B onExitTransitionDidStart", "B onExit", "B cleanup", "B destroyed", "A onEnter",
                                  "A onEnterTransitionDidFinish", "A draw"}));

    // Something autoreleased while the new scene enters lives through the
    // frame and its swap, and goes with the pool's drain at the very end.
    TraceScene* c = TraceScene::create("C");
    c->onEnterHook = [] { traceNode("temp"); };
    director->replaceScene(c);
    frame();
    EXPECT_EQ(takeTrace(), (Lines{"A onExitTransitionDidStart", "A onExit", "A cleanup", "A destroyed", "C onEnter",
                                  "C onEnterTransitionDidFinish", "C draw", "temp destroyed"}));
    EXPECT_EQ(director->getSceneStack()->count(), 1u);
}

TEST_F(DirectorTest, TransitionScenesMakeTheEnterAndExitCallsThemselves)
{
    director->runWithScene(TraceScene::create("A"));
    frame();
    takeTrace();

    TraceTransition* t = new TraceTransition("T");
    director->replaceScene(t);
    t->release();
    frame();
    // The outgoing scene hears nothing from the director.
    EXPECT_EQ(takeTrace(), (Lines{"A destroyed", "T onEnter", "T onEnterTransitionDidFinish", "T draw"}));

    director->replaceScene(TraceScene::create("B"));
    frame();
    // B is not a scene the transition entered: the director enters it.
    EXPECT_EQ(takeTrace(), (Lines{"T onExitTransitionDidStart", "T onExit", "T cleanup", "T destroyed", "B onEnter",
                                  "B onEnterTransitionDidFinish", "B draw"}));
}

TEST_F(DirectorTest, PopToRootExitsEveryPoppedSceneExactlyOnce)
{
    director->runWithScene(TraceScene::create("A"));
    frame();
    director->pushScene(TraceScene::create("B"));
    frame();
    director->pushScene(TraceScene::create("C"));
    frame();
    takeTrace();

    director->popToSceneStackLevel(3); // at or above the count: nothing
    director->popToSceneStackLevel(7);
    EXPECT_TRUE(takeTrace().empty());

    director->popToRootScene();
    EXPECT_EQ(takeTrace(), (Lines{"C onExitTransitionDidStart", "C onExit", "C cleanup", "B cleanup", "B destroyed"}));
    frame();
    // C already left the stage: no second exit when A comes back.
    EXPECT_EQ(takeTrace(), (Lines{"C destroyed", "A onEnter", "A onEnterTransitionDidFinish", "A draw"}));
}

TEST_F(DirectorTest, PoppingTheLastSceneEndsTheDirectorAtTheNextFrame)
{
    bool appDeleted = false;
    new TestApplication(&appDeleted);
    director->runWithScene(TraceScene::create("A"));
    frame();
    director->popScene();
    EXPECT_EQ(CCDirector::existingDirector(), director); // not yet
    takeTrace();
    frame();
    EXPECT_EQ(takeTrace(), (Lines{"A onExitTransitionDidStart", "A onExit", "A cleanup", "A destroyed"}));
    EXPECT_EQ(CCDirector::existingDirector(), nullptr);
    EXPECT_TRUE(appDeleted);
    EXPECT_EQ(CCApplication::existingApplication(), nullptr);
}

TEST_F(DirectorTest, PopToLevelZeroEndsAndNullScenesAreRefused)
{
    testsupport::LogCapture log;
    director->runWithScene(nullptr);
    director->pushScene(nullptr);
    director->replaceScene(nullptr);
    director->popScene();
    EXPECT_EQ(log.count("CCDirector::"), 4);

    director->runWithScene(TraceScene::create("A"));
    frame();
    director->popToSceneStackLevel(0);
    frame();
    EXPECT_EQ(CCDirector::existingDirector(), nullptr);
}

// ---- Frame pacing --------------------------------------------------------------------

TEST_F(DirectorTest, SteppedDisplayLinkDrawsEverySecondRefreshAndEveryFifteenthWhilePaused)
{
    director->setAnimationInterval(1.0 / 24);
    TraceScene* scene = TraceScene::create("S");
    UpdateCounter* counter = new UpdateCounter();
    counter->autorelease();
    scene->addChild(counter);
    counter->scheduleUpdate();
    director->runWithScene(scene);
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 2);

    refresh(60);
    EXPECT_EQ(director->getTotalFrames(), 30u);
    EXPECT_NEAR(director->getDeltaTime(), 1.0 / 30, 1e-5);
    EXPECT_NEAR(counter->lastDt, 1.0 / 30, 1e-5);
    const int updatesBeforePause = counter->updates;

    director->pause();
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 15);
    refresh(60);
    EXPECT_EQ(director->getTotalFrames(), 34u); // still drawn, four a second
    EXPECT_EQ(counter->updates, updatesBeforePause);

    director->resume();
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 2);
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    refresh(2);
    EXPECT_EQ(director->getTotalFrames(), 35u);
    // The first frame after the pause measures from the resume, not across
    // the second spent paused.
    EXPECT_NEAR(counter->lastDt, 1.0 / 30, 1e-5);
}

TEST_F(DirectorTest, DeltaTimeNeverGoesNegativeAndAFailedClockGivesZero)
{
    director->runWithScene(TraceScene::create("A"));
    g_now += 0.1;
    frame();
    EXPECT_NEAR(director->getDeltaTime(), 0.1, 1e-5);

    g_now -= 5; // the clock went backwards
    frame();
    EXPECT_EQ(director->getDeltaTime(), 0.0f);

    testsupport::LogCapture log;
    g_now += 0.25;
    g_clockFails = true;
    frame();
    EXPECT_EQ(director->getDeltaTime(), 0.0f);
    EXPECT_EQ(log.count("clock"), 1);
    g_clockFails = false;
    frame(); // measured from the last good reading
    EXPECT_NEAR(director->getDeltaTime(), 0.25, 1e-5);
}

TEST_F(DirectorTest, PauseResumeAndIntervalChangesWhileStopped)
{
    director->setAnimationInterval(1.0 / 24);
    director->pause();
    director->pause(); // keeps the first saved interval
    director->resume();
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 24);
    director->resume(); // not paused: nothing
    EXPECT_FALSE(director->isPaused());

    director->stopAnimation();
    director->setAnimationInterval(0.1);
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 2);
    unsigned int frames = director->getTotalFrames();
    refresh(10);
    EXPECT_EQ(director->getTotalFrames(), frames); // stopped: ticks are ignored
    director->startAnimation();
    EXPECT_EQ(CCDirectorCaller::sharedDirectorCaller()->getInterval(), 6);
}

// ---- Screen edge -----------------------------------------------------------------------

TEST_F(DirectorTest, ScreenEdgeImagesCoverTheLetterboxBars)
{
    CCDirector::setContent(&content);

    // A wider frame: bars left and right, 88 pixels each.
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(960, 640, kResolutionShowAll);
    director->setEdgeSp("global_edge", 2);
    ASSERT_NE(director->getEdgeNode(), nullptr);
    EXPECT_EQ(content.files, (Lines{"global_edge1.jpg", "global_edge1_H.jpg x2"}));
    CCArray* images = director->getEdgeNode()->getChildren();
    ASSERT_EQ(images->count(), 2u);
    CCNode* left = static_cast<CCNode*>(images->objectAtIndex(0));
    CCNode* right = static_cast<CCNode*>(images->objectAtIndex(1));
    const float k = 960.0f / 1136.0f;
    EXPECT_FLOAT_EQ(left->getRotation(), 0);
    EXPECT_FLOAT_EQ(right->getRotation(), 180);
    EXPECT_NEAR(left->getScaleX(), k * 88 / 100, 1e-5);
    EXPECT_NEAR(left->getScaleY(), k * 640 / 50, 1e-5);
    EXPECT_NEAR(left->getPositionX(), k * 44, 1e-4);
    EXPECT_NEAR(right->getPositionX(), k * (88 + 960 + 44), 1e-4);
    EXPECT_NEAR(right->getPositionY(), k * 320, 1e-4);

    // A taller frame: bars at the top and bottom.
    content.files.clear();
    view->setFrameSize(960, 800);
    view->setDesignResolutionSize(960, 640, kResolutionShowAll);
    director->OnChangeDeviceOrientation();
    EXPECT_EQ(content.files, (Lines{"global_edge1.jpg x2"}));
    right = static_cast<CCNode*>(director->getEdgeNode()->getChildren()->objectAtIndex(1));
    EXPECT_NEAR(right->getPositionY(), 0.8f * (80 + 640 + 40), 1e-3);
    EXPECT_NEAR(right->getScaleX(), 0.8f * 960 / 100, 1e-4);

    // Half a pixel of offset is no letterbox.
    view->setFrameSize(961, 640);
    view->setDesignResolutionSize(960, 640, kResolutionShowAll);
    director->setEdgeSp("global_edge", 2);
    EXPECT_EQ(director->getEdgeNode(), nullptr);
}

TEST_F(DirectorTest, EdgeImagesDrawOverTheWholeFrameAndARotationLeavesNoStaleViewport)
{
    CCDirector::setContent(&content);
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(960, 640, kResolutionShowAll);
    director->setEdgeSp("global_edge", 2);
    director->runWithScene(TraceScene::create("A"));
    ViewportProbe::viewports().clear();
    frame();
    GLint vp[4];
    CC_GL(GetIntegerv)(GL_VIEWPORT, vp);
    // Drawn in a viewport over the whole frame, then back to the letterbox.
    ASSERT_EQ(ViewportProbe::viewports().size(), 2u);
    EXPECT_EQ(ViewportProbe::viewports()[0], (std::vector<int>{0, 0, 1136, 757}));
    EXPECT_EQ((std::vector<int>{vp[0], vp[1], vp[2], vp[3]}), (std::vector<int>{88, 0, 960, 640}));

    // The device turns to portrait and the frame fits the design exactly.
    view->setFrameSize(640, 960);
    view->setDesignResolutionSize(640, 960, kResolutionShowAll);
    director->OnChangeDeviceOrientation();
    ViewportProbe::viewports().clear();
    frame();
    frame();
    CC_GL(GetIntegerv)(GL_VIEWPORT, vp);
    EXPECT_TRUE(ViewportProbe::viewports().empty());
    EXPECT_EQ((std::vector<int>{vp[0], vp[1], vp[2], vp[3]}), (std::vector<int>{0, 0, 640, 960}));
}

// ---- Statistics ------------------------------------------------------------------------

TEST_F(DirectorTest, StatisticsRefreshAtMostTwiceASecondAndCountDrawsPerFrame)
{
    CCDirector::setContent(&content);
    director->createStatsLabel();
    director->setDisplayStats(true);
    director->setAnimationInterval(1.0 / 24);
    CCScene* scene = CCScene::create();
    scene->addChild(ColorQuad::create(ccc3(255, 0, 0), 10, 10));
    director->runWithScene(scene);

    refresh(120); // 2 s, 60 frames
    // Refreshed after every half second or so: three or four times in two
    // seconds, three labels each time.
    EXPECT_GE(content.textChanges, 9);
    EXPECT_LE(content.textChanges, 12);
    EXPECT_EQ(content.textChanges % 3, 0);
    EXPECT_NEAR(director->getFrameRate(), 30.0f, 0.1f);
    EXPECT_EQ(g_uNumberOfDraws, 0u); // reset after every frame

    // Rebuilding the labels drops the old texture first.
    const int releases = content.statsTextureReleases;
    director->createStatsLabel();
    EXPECT_EQ(content.statsTextureReleases, releases + 1);
}

// ---- Coordinates, drawing and touches ------------------------------------------------------

TEST_F(DirectorTest, ViewAndGLCoordinatesConvertBothWays)
{
    // The 3D camera stands at height / 1.1566, a little closer than the
    // distance at which the design would fit the 60 degree view exactly, so
    // its mapping is off by up to a point at the edges; 2D is exact.
    for (ccDirectorProjection projection : {kCCDirectorProjection2D, kCCDirectorProjection3D}) {
        director->setProjection(projection);
        const double tolerance = projection == kCCDirectorProjection2D ? 0.01 : 1.0;
        CCPoint gl = director->convertToGL(CCPoint(100, 40));
        EXPECT_NEAR(gl.x, 100, tolerance);
        EXPECT_NEAR(gl.y, 600, tolerance);
        CCPoint ui = director->convertToUI(gl);
        EXPECT_NEAR(ui.x, 100, 0.01);
        EXPECT_NEAR(ui.y, 40, 0.01);
    }
    EXPECT_NEAR(director->getZEye(), 640 / 1.1566f, 1e-3);
}

// Reads pixels of the frame the director is drawing, before the swap.
class Readback : public CCNode {
public:
    void visit() override
    {
        for (const CCPoint& p : points) {
            pixels.push_back(readPixel(static_cast<int>(p.x), static_cast<int>(p.y)));
        }
    }
    std::vector<CCPoint> points;
    std::vector<Pixel> pixels;
};

TEST_F(DirectorTest, AFrameDrawsQuadsInZOrderAndKeepsARotatedQuadAtTheEdge)
{
    CCScene* scene = CCScene::create();
    ColorQuad* red = ColorQuad::create(ccc3(255, 0, 0), 300, 300);
    ColorQuad* green = ColorQuad::create(ccc3(0, 255, 0), 300, 300);
    ColorQuad* blue = ColorQuad::create(ccc3(0, 0, 255), 300, 300);
    red->setPosition(100, 100);
    green->setPosition(200, 150);
    blue->setPosition(300, 200);
    scene->addChild(green, 0);
    scene->addChild(blue, 1);
    scene->addChild(red, -1);
    ColorQuad* white = ColorQuad::create(ccc3(255, 255, 255), 100, 100);
    white->setPosition(480, 650); // rotated 45 degrees, its lower corner dips into the screen
    white->setRotation(45);
    scene->addChild(white, 2);

    Readback* readback = new Readback();
    readback->points = {CCPoint(150, 120), CCPoint(250, 170), CCPoint(350, 300), CCPoint(550, 630),
                        CCPoint(900, 600)};
    director->setNotificationNode(readback);
    readback->release();
    director->runWithScene(scene);
    frame();
    EXPECT_EQ(readback->pixels, (std::vector<Pixel>{kRed, kGreen, kBlue, Pixel{255, 255, 255}, kBlack}));
}

class TouchProbe : public CCObject, public CCTouchDelegate {
public:
    TouchProbe(std::string name, bool claim) : m_name(std::move(name)), m_claim(claim) {}
    bool ccTouchBegan(CCTouch* touch, CCEvent*) override
    {
        CCPoint gl = touch->getLocation();
        trace().push_back(m_name + " began " + std::to_string(std::lround(gl.x)) + "," +
                          std::to_string(std::lround(gl.y)));
        return m_claim;
    }
    void ccTouchEnded(CCTouch*, CCEvent*) override { trace().push_back(m_name + " ended"); }
    void ccTouchesBegan(CCSet* touches, CCEvent*) override
    {
        trace().push_back(m_name + " touchesBegan " + std::to_string(touches->count()));
    }
    void ccTouchesEnded(CCSet* touches, CCEvent*) override
    {
        trace().push_back(m_name + " touchesEnded " + std::to_string(touches->count()));
    }

private:
    std::string m_name;
    bool m_claim;
};

TEST_F(DirectorTest, TouchesFromTheViewReachTheDelegatesByPriority)
{
    CCTouchDispatcher* dispatcher = director->getTouchDispatcher();
    ASSERT_EQ(view->getTouchDelegate(), dispatcher);
    director->setProjection(kCCDirectorProjection2D); // exact coordinates
    std::unique_ptr<TouchProbe> dialog(new TouchProbe("dialog", true));
    std::unique_ptr<TouchProbe> hud(new TouchProbe("hud", true));
    std::unique_ptr<TouchProbe> map(new TouchProbe("map", false));
    dispatcher->addTargetedDelegate(hud.get(), 0, false);
    dispatcher->addTargetedDelegate(dialog.get(), -128, true);
    dispatcher->addStandardDelegate(map.get(), 0);

    // A finger as the window reports it: a platform id and a position in
    // pixels, y down (the frame is the design here, one pixel per point).
    const int ids[] = {77};
    const float xs[] = {100};
    const float ys[] = {40};
    view->handleTouchesBegin(1, ids, xs, ys);
    view->handleTouchesEnd(1, ids, xs, ys);
    EXPECT_EQ(takeTrace(), (Lines{"dialog began 100,600", "dialog ended"}));

    // The dialog closes: the touch goes on to the others.
    dispatcher->removeDelegate(dialog.get());
    view->handleTouchesBegin(1, ids, xs, ys);
    view->handleTouchesEnd(1, ids, xs, ys);
    EXPECT_EQ(takeTrace(), (Lines{"hud began 100,600", "map touchesBegan 1", "hud ended", "map touchesEnded 1"}));
    dispatcher->removeAllDelegates();
    CCPoolManager::sharedPoolManager()->pop();
}

TEST_F(DirectorTest, ConfigurationAndPurges)
{
    CCDirector::setContent(&content);
    EXPECT_EQ(director->getProjection(), kCCDirectorProjection3D);
    EXPECT_NE(director->getScheduler(), nullptr);
    EXPECT_NE(director->getActionManager(), nullptr);
    EXPECT_EQ(director->getClassTypeInfo(), getHashCodeByString(typeid(CCDirector).name()));
    ASSERT_NE(director->getKeypadDispatcher(), nullptr);
    ASSERT_NE(director->getAccelerometer(), nullptr);
    CCKeypadDispatcher* keypad = director->getKeypadDispatcher();
    const unsigned int held = keypad->retainCount();
    director->setKeypadDispatcher(keypad); // the same one again keeps it alive
    EXPECT_EQ(keypad->retainCount(), held);
    director->purgeCachedData();
    EXPECT_EQ(content.purges, (Lines{"cached+gl"}));
    director->purgeDirector();
    EXPECT_EQ(content.purges, (Lines{"cached+gl", "shared"}));
    EXPECT_EQ(CCDirector::existingDirector(), nullptr);
}

} // namespace

} // namespace cc_director_test
