// Layers: registration for touches, keys and acceleration only while on a
// running scene, events reaching overrides and the recording script engine,
// cascading colour and opacity, colour and gradient layers read back, and
// the multiplex.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/platform/linux/AccelerometerDispatcher.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "engine/touch_dispatcher/CCTouchHandler.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScriptEngine.h"

namespace cc_layer_test {

using namespace engine;
using namespace scenetest;

namespace {

// Records what reaches it.
class InputLayer : public CCLayer {
public:
    // The layer is returned autoreleased, so a parent's reference or a retain is what keeps it
    // alive.
    static InputLayer* create()
    {
        InputLayer* layer = new InputLayer();
        layer->init();
        layer->autorelease();
        return layer;
    }
    bool ccTouchBegan(CCTouch* touch, CCEvent*) override
    {
        events.push_back("began " + where(touch));
        // Returning true claims the touch, which in one-by-one mode lets moved and ended reach
        // this layer.
        return true;
    }
    void ccTouchMoved(CCTouch* touch, CCEvent*) override { events.push_back("moved " + where(touch)); }
    void ccTouchEnded(CCTouch* touch, CCEvent*) override { events.push_back("ended " + where(touch)); }
    void keyBackClicked() override { events.push_back("back"); }
    void keyMenuClicked() override { events.push_back("menu"); }
    // x is scaled by 10 and truncated, so a sample of 0.5 records "accel 5".
    void didAccelerate(CCAcceleration* a) override { events.push_back("accel " + std::to_string(int(a->x * 10))); }

    static std::string where(CCTouch* touch)
    {
        const CCPoint p = touch->getLocation();
        // getLocation gives GL coordinates; they are truncated to whole numbers.
        return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
    }
    std::vector<std::string> events;
};

class LayerTest : public RunningSceneTest {
protected:

    // This is null when the dispatcher holds no handler for the layer.
    CCTouchHandler* handlerOf(CCLayer* layer) { return director->getTouchDispatcher()->findHandler(layer); }

    // One finger down, moved and up, in view coordinates (y down).
    void tap(float x, float y, float x2, float y2)
    {
        // Id 0 names the single finger. The move and the end both report the second point.
        const int id = 0;
        view->handleTouchesBegin(1, &id, &x, &y);
        view->handleTouchesMove(1, &id, &x2, &y2);
        view->handleTouchesEnd(1, &id, &x2, &y2);
    }

};

TEST_F(LayerTest, RegistersOnlyWhileRunning)
{
    InputLayer* layer = InputLayer::create();
    // A new layer takes the 960 x 640 size, whose height is the one the GL y conversion below
    // uses.
    EXPECT_TRUE(layer->getContentSize().equals(CCSize(960, 640)));
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    // Enabling input before the layer is on a running scene registers nothing yet.
    EXPECT_EQ(handlerOf(layer), nullptr) << "not on the stage yet";

    scene->addChild(layer);
    ASSERT_NE(handlerOf(layer), nullptr);
    // By default the layer registers as a standard, all-at-once delegate.
    EXPECT_EQ(director->getTouchDispatcher()->getStandardHandlers()->count(), 1u) << "all at once by default";

    // One by one at a priority: re-registered as a swallowing targeted
    // delegate.
    layer->setTouchMode(kCCTouchesOneByOne);
    layer->setTouchPriority(-7);
    ASSERT_NE(handlerOf(layer), nullptr);
    EXPECT_EQ(handlerOf(layer)->getPriority(), -7);
    // The layer now appears among the targeted handlers, at priority -7.
    EXPECT_EQ(director->getTouchDispatcher()->getTargetedHandlers()->count(), 1u);

    tap(100, 600, 120, 590);  // GL y = 640 - view y
    director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeMenuClicked);
    CCDeviceAccelerometer::sharedAccelerometer()->feedSample(0.5, 0, 0, 1);
    // View (100, 600) becomes GL (100, 40) and (120, 590) becomes (120, 50). Both keys and the 0.5
    // sample follow in that order.
    EXPECT_EQ(layer->events, (std::vector<std::string>{"began 100,40", "moved 120,50", "ended 120,50", "back",
                                                       "menu", "accel 5"}));

    // Off the stage: nothing arrives.
    layer->retain();
    // The retain just above keeps the layer alive once removal drops the scene's reference; it is
    // balanced by the release at the end.
    layer->removeFromParent();
    // Leaving the running scene unregisters the touch handler, and keys and acceleration stop
    // arriving too.
    EXPECT_EQ(handlerOf(layer), nullptr);
    layer->events.clear();
    tap(100, 600, 120, 590);
    director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    CCDeviceAccelerometer::sharedAccelerometer()->feedSample(0.5, 0, 0, 1);
    EXPECT_TRUE(layer->events.empty());

    // Switched off while away, back on the stage: nothing is registered.
    layer->setKeypadEnabled(false);
    layer->setTouchEnabled(false);
    // On re-entry only what is still enabled registers, so the switched-off touches and keys stay
    // unregistered.
    scene->addChild(layer);
    EXPECT_EQ(handlerOf(layer), nullptr);
    director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    EXPECT_TRUE(layer->events.empty());
    layer->release();
}

TEST_F(LayerTest, ScriptMadeLayersHandTheirEventsToTheScriptEngine)
{
    std::shared_ptr<testsupport::ScriptRecord> record = testsupport::RecordingScriptEngine::install();
    CCLayer* layer = CCLayer::create();
    // The arguments are handler 11, single touch, priority -128 and swallowing, so the layer
    // registers as a targeted handler at -128.
    layer->registerScriptTouchHandler(11, false, -128, true);
    layer->registerScriptKeypadHandler(12);
    layer->setTouchEnabled(true);
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    scene->addChild(layer);
    ASSERT_NE(handlerOf(layer), nullptr);
    EXPECT_EQ(handlerOf(layer)->getPriority(), -128);
    ASSERT_EQ(director->getTouchDispatcher()->getTargetedHandlers()->count(), 1u);

    // The recording engine answers 0 to "began", so the touch is not
    // claimed and nothing more of it arrives.
    tap(10, 10, 20, 20);
    director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeBackClicked);
    director->getKeypadDispatcher()->dispatchKeypadMSG(kTypeMenuClicked);
    CCDeviceAccelerometer::sharedAccelerometer()->feedSample(0.5, 0, 0, 1);
    std::vector<std::string> calls;
    for (const testsupport::ScriptCall& c : record->calls) {
        // Node enter and exit calls are dropped, leaving the input events. Each is written as its
        // operation and event number.
        if (c.subject == layer && c.op != "nodeEvent") {
            calls.push_back(c.op + " " + std::to_string(c.event));
        }
    }
    // Touch event 0 is the began. Keypad 1 and 2 are the back and menu keys, and the sample
    // arrives as accelerometer event 0.
    EXPECT_EQ(calls, (std::vector<std::string>{"touch 0", "keypad 1", "keypad 2", "accelerometer 0"}));

    // A claimed touch goes on to the script too.
    record->calls.clear();
    // The handlers are called directly, as the dispatcher would after a claim. Moved, ended and
    // the all-at-once cancel reach the script as events 1, 2 and 3.
    layer->ccTouchMoved(nullptr, nullptr);
    layer->ccTouchEnded(nullptr, nullptr);
    layer->ccTouchesCancelled(nullptr, nullptr);
    ASSERT_EQ(record->calls.size(), 3u);
    EXPECT_EQ(record->calls[0].op + std::to_string(record->calls[0].event), "touch1");
    EXPECT_EQ(record->calls[1].op + std::to_string(record->calls[1].event), "touch2");
    EXPECT_EQ(record->calls[2].op + std::to_string(record->calls[2].event), "touches3");
}

TEST_F(LayerTest, OpacityAndColourCascade)
{
    CCLayerRGBA* parent = CCLayerRGBA::create();
    CCLayerRGBA* child = CCLayerRGBA::create();
    parent->addChild(child);
    parent->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    parent->setOpacity(128);
    // Displayed opacity is the product, 128 x 128 / 255 = 64, while the child's own opacity stays
    // 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    child->setColor(ccc3(255, 128, 0));
    parent->setColor(ccc3(128, 255, 255));
    // Each channel is multiplied by the parent's: red 255 x 128 / 255 = 128, green 128 x 255 / 255
    // = 128, blue 0.
    EXPECT_EQ(child->getDisplayedColor().r, 128);
    EXPECT_EQ(child->getDisplayedColor().g, 128);
    EXPECT_EQ(child->getDisplayedColor().b, 0);

    // Had the cascade stayed on, a black parent would take the child's green to 0.
    parent->setCascadeColorEnabled(false);
    parent->setColor(ccc3(0, 0, 0));
    EXPECT_EQ(child->getDisplayedColor().g, 128) << "no cascade: the child keeps its colour";
}

TEST_F(LayerTest, ColourAndGradientLayersReadBack)
{
    struct Case {
        const char* name;
        CCLayerColor* layer;
        // Expected colours at the left, right, top and bottom middles.
        Pixel left, right, top, bottom;
    };
    CCLayerGradient* horizontal = CCLayerGradient::create(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255), CCPoint(1, 0));
    // A zero direction vector leaves the whole layer in the start colour.
    CCLayerGradient* zero = CCLayerGradient::create(ccc4(0, 255, 0, 255), ccc4(0, 0, 255, 255), CCPoint(0, 0));
    // The start's own opacity is replaced: transparent at the top.
    CCLayerGradient* faded = CCLayerGradient::create(ccc4(255, 255, 255, 255), ccc4(255, 255, 255, 255));
    // Start opacity 0 replaces the 255 given in the start colour.
    faded->setStartOpacity(0);
    const Case cases[] = {
        {"solid", CCLayerColor::create(ccc4(0, 0, 255, 255), 200, 100), kBlue, kBlue, kBlue, kBlue},
        {"half transparent", CCLayerColor::create(ccc4(255, 255, 255, 128), 200, 100), {128, 128, 128},
         {128, 128, 128}, {128, 128, 128}, {128, 128, 128}},
        // Default direction: the start colour at the top.
        {"vertical", CCLayerGradient::create(ccc4(255, 0, 0, 255), ccc4(0, 255, 0, 255)), {128, 128, 0},
         {128, 128, 0}, kRed, kGreen},
        {"horizontal", horizontal, kRed, kBlue, {128, 0, 128}, {128, 0, 128}},
        {"zero vector", zero, kGreen, kGreen, kGreen, kGreen},
        {"transparent start", faded, {128, 128, 128}, {128, 128, 128}, kBlack, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        c.layer->retain();  // the frames drain the autorelease pool
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each layer is sized 200 x 100 and placed at (100, 100), covering x 100 to 300 and y 100
        // to 200. Samples sit a pixel or two inside each edge, plus two just outside.
        c.layer->changeWidthAndHeight(200, 100);
        c.layer->setPosition(CCPoint(100, 100));
        scene->addChild(c.layer);
        // One main loop iteration draws the scene before the pixels are read back.
        director->mainLoop();
        EXPECT_EQ(readPixel(101, 150), c.left);
        EXPECT_EQ(readPixel(298, 150), c.right);
        EXPECT_EQ(readPixel(200, 198), c.top);
        EXPECT_EQ(readPixel(200, 101), c.bottom);
        EXPECT_EQ(readPixel(97, 150), kBlack) << "nothing outside the box";
        EXPECT_EQ(readPixel(200, 202), kBlack);
        // Removing the layer before the next case keeps only one layer on screen.
        scene->removeChild(c.layer, true);
        c.layer->release();
    }
}

TEST_F(LayerTest, ColourLayersWithoutTheirProgramAreNotMade)
{
    // With no colour program to draw with, create gives nothing rather than
    // a layer that would draw through a null program.
    const CCGLFunctions saved = g_ccGL;
    // Every shader status query now reports 0, so rebuilding the cache leaves its programs
    // unusable.
    g_ccGL.GetShaderiv = [](GLuint, GLenum, GLint* value) { *value = 0; };
    CCShaderCache::purgeSharedShaderCache();
    CCShaderCache::sharedShaderCache();
    // The real GL functions come back right after the rebuild, so the calls that follow behave
    // normally.
    g_ccGL = saved;
    {
        testsupport::LogCapture log;
        EXPECT_EQ(nullptr, CCLayerColor::create(ccc4(0, 0, 255, 255), 200, 100));
        EXPECT_EQ(nullptr, CCLayerGradient::create(ccc4(255, 0, 0, 255), ccc4(0, 255, 0, 255)));
        // Each refusal logs the colour layer's message once.
        EXPECT_EQ(2, log.count("CCLayerColor: the program"));
    }
    CCShaderCache::purgeSharedShaderCache();
    CCShaderCache::sharedShaderCache();
    // A working cache is rebuilt, and the GL state cache is invalidated so no state remembered
    // from the failed programs is reused.
    ccGLInvalidateStateCache();
    EXPECT_NE(nullptr, CCLayerColor::create(ccc4(0, 0, 255, 255), 200, 100));
}

TEST_F(LayerTest, MultiplexShowsOneLayerAndRefusesMissingOnes)
{
    CCLayer* a = CCLayer::create();
    CCLayer* b = CCLayer::create();
    CCLayer* c = CCLayer::create();
    // The list ends with nullptr, and the first layer is shown at once.
    CCLayerMultiplex* multiplex = CCLayerMultiplex::create(a, b, c, nullptr);
    ASSERT_NE(multiplex, nullptr);
    EXPECT_EQ(a->getParent(), multiplex);
    // Switching detaches the shown layer and attaches the layer at index 2.
    multiplex->switchTo(2);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(c->getParent(), multiplex);

    b->retain();
    // The extra retains let the test keep reading b and c after the multiplex lets go of them.
    c->retain();
    const unsigned int cRefs = c->retainCount();
    multiplex->switchToAndReleaseMe(1);
    EXPECT_EQ(b->getParent(), multiplex);
    EXPECT_EQ(c->retainCount(), cRefs - 2) << "off the stage and out of the multiplex";

    testsupport::LogCapture log;
    multiplex->switchTo(2);  // released
    multiplex->switchToAndReleaseMe(7);
    multiplex->switchToAndReleaseMe(1);  // the one shown
    multiplex->switchTo(3);
    // Index 2 after its release, 7 and 3 are all absent, and 1 is refused only because it is
    // shown. None of these calls changes the shown layer.
    EXPECT_EQ(log.count("there is no layer"), 3);
    EXPECT_EQ(log.count("is the one shown"), 1);
    EXPECT_EQ(b->getParent(), multiplex);
    EXPECT_EQ(multiplex->getEnabledLayer(), 1u);
    b->release();
    c->release();

    // An empty array and a lone nullptr both give no multiplex.
    EXPECT_EQ(CCLayerMultiplex::createWithArray(CCArray::create()), nullptr);
    EXPECT_EQ(CCLayerMultiplex::create(nullptr), nullptr);
}

} // namespace

} // namespace cc_layer_test
