// The engine binding seen from scripts: layers, labels, menus, scenes and
// transitions, render textures, progress timers and actions, grid effects,
// frame, curve and camera actions, the motion streak and the text field are
// made and driven by Lua snippets on the real stack, with a GL window and a
// director behind them; every object they make reads as null once the
// engine lets it go, arguments the engine can not take are refused, and
// layer handlers given by scripts receive the layer's input.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/platform/CCAccelerometerDelegate.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/engine/label_nodes/LabelTestSupport.h"
#include "tests/scripting/LuaTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"

namespace engine_binding_test {

using namespace engine;

namespace {

// Fixture on a GL scene test with a director. Each test gets a temporary folder holding a bitmap
// font and a character map, and the Lua globals dir (the folder, with a trailing slash) and made
// (an empty table).
class EngineBindingTest : public testsupport::LuaTestOn<scenetest::GLSceneTest> {
protected:
    void SetUp() override
    {
        LuaTestOn::SetUp();
        const std::string folder = testsupport::makeTemporaryFolder("engine-binding-");
        ASSERT_FALSE(folder.empty());
        // The trailing slash lets scripts write dir .. 'blocks.fnt'.
        m_dir = folder + "/";
        // A bitmap font whose "A", "V" and "W" are blocks, and a character
        // map of 8 x 8 cells starting at "0".
        std::ofstream(m_dir + "blocks.fnt") << labeltest::fntText("blocks.png");
        // The font file names blocks.png, so the page image must sit in the same folder; the page
        // is 64 x 16 pixels.
        texturetest::writePNG(m_dir + "blocks.png", 64, 16, labeltest::fontPagePixels());
        // 32 x 16 pixels in 8 x 8 cells gives 4 columns and 2 rows.
        texturetest::writePNG(m_dir + "digits.png", 32, 16, labeltest::cellPixels());
        // The folder path is placed between single quotes in Lua code, so it must contain no quote
        // or backslash.
        run("dir = '" + m_dir + "'; made = {}");
    }
    void TearDown() override
    {
        // The base tear-down runs first, and the folder is removed after it.
        LuaTestOn::TearDown();
        std::filesystem::remove_all(m_dir);
    }

    std::string m_dir;
};

// One family of engine objects: a chunk that makes and drives it, a check and the check's expected
// text.
struct Case {
    // Names the trace and is the key under which o is kept in made.
    const char* family;
    // Makes the object as `o` (kept in `made` to be checked once released)
    // and drives it.
    const char* code;
    // Evaluated after the code; its text must equal `expected`.
    const char* result;
    const char* expected;
};

// Worked examples. The character map showing '76' draws 2 quads of width 8, so the width is 16,
// and its start char is string.byte('0') = 48. The grid loop counts all 23 listed effects whose
// duration is 0 or more. Two frames at 0.25 give 0.5, and the second frame's rect starts at x 4.
// The transitions collect the names of any whose type or duration differ, so [] means all of them
// matched.
const Case kCases[] = {
    {"layer",
     "o = CCLayer:create(); o:setTouchPriority(-7); o:setTouchMode(kCCTouchesOneByOne); o:setKeypadEnabled(true)",
     "table.concat({tolua.type(o), o:getTouchPriority(), o:getTouchMode(), tostring(o:isKeypadEnabled()), "
     "tostring(o:isTouchEnabled())}, ' ')",
     "CCLayer -7 1 true false"},
    {"colour layer",
     "o = CCLayerColor:create(ccc4(10, 20, 30, 128), 100, 50); o:changeWidth(70); "
     "local b = o:getBlendFunc(); b.src = 1; b.dst = 0; o:setBlendFunc(b)",
     "table.concat({o:getOpacity(), o:getColor().g, o:getContentSize().width, o:getContentSize().height, "
     "o:getBlendFunc().src, o:getBlendFunc().dst}, ' ')",
     "128 20 70 50 1 0"},
    {"gradient layer",
     "o = CCLayerGradient:create(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 100), CCPoint(1, 0)); "
     "o:setStartOpacity(200); o:setCompressedInterpolation(false)",
     "table.concat({o:getEndColor().b, o:getEndOpacity(), o:getStartOpacity(), o:getStartColor().r, "
     "o:getVector().x, tostring(o:isCompressedInterpolation())}, ' ')",
     "255 100 200 255 1 false"},
    {"layer multiplex",
     "o = CCLayerMultiplex:createWithLayer(CCLayer:create()); o:addLayer(CCLayerColor:create(ccc4(1, 2, 3, 4))); "
     "o:switchTo(1)",
     "o:getEnabledLayer() .. ' ' .. o:getChildrenCount() .. ' ' .. tolua.type(o:getChildren():objectAtIndex(0))",
     "1 1 CCLayerColor"},
    {"system-font label",
     "o = CCLabelTTF:create('Hello', 'DejaVu Sans', 12, CCSize(0, 0), kCCTextAlignmentRight); o:setString('Bye'); "
     "o:setFontSize(14)",
     "table.concat({o:getString(), o:getFontSize(), o:getFontName(), o:getHorizontalAlignment(), "
     "o:getVerticalAlignment(), tostring(o.__CCLabelProtocol__)}, ' ')",
     // No separate protocol view, which could outlive the label.
     "Bye 14 DejaVu Sans 2 0 nil"},
    {"bitmap-font label",
     "o = CCLabelBMFont:create('AV', dir .. 'blocks.fnt'); o:setString('WA'); o:setOpacity(60); "
     "o:setColor(ccc3(9, 8, 7))",
     "table.concat({o:getString(), o:getOpacity(), o:getColor().r, o:getChildrenCount(), "
     "tostring(o:getFntFile() == dir .. 'blocks.fnt'), tostring(o.__CCRGBAProtocol__)}, ' ')",
     "WA 60 9 2 true nil"},
    {"character-map label",
     "o = CCLabelAtlas:create('0123', dir .. 'digits.png', 8, 8, string.byte('0')); o:setString('76')",
     "table.concat({o:getString(), o:getMapStartChar(), o:getContentSize().width, o:getQuadsToDraw()}, ' ')",
     "76 48 16 2"},
    {"menu",
     "o = CCMenu:createWithItem(CCMenuItemFont:create('Play')); "
     "o:addChild(CCMenuItemLabel:create(CCLabelTTF:create('Quit', 'DejaVu Sans', 12))); "
     "local rows = CCArray:create(); rows:addObject(CCInteger:create(1)); rows:addObject(CCInteger:create(1)); "
     "o:alignItemsInColumnsWithArray(rows); o:setEnabled(false)",
     "table.concat({o:getChildrenCount(), tostring(o:isEnabled()), o:getState(), "
     "tostring(o:getChildren():objectAtIndex(0):getPositionY() > o:getChildren():objectAtIndex(1):getPositionY())}, "
     "' ')",
     "2 false 0 true"},
    {"menu item tap",
     "o = CCMenuItemFont:create('Go'); o:setTag(9); o:setString('Went'); "
     "o:registerScriptTapHandler(function(tag, sender) tapped = tag .. ' ' .. tostring(rawequal(sender, o)) end); "
     "o:activate(); o:setEnabled(false); o:activate()",
     "tapped .. ' ' .. tolua.cast(o:getLabel(), 'CCLabelTTF'):getString() .. ' ' .. tostring(o:isEnabled())",
     "9 true Went false"},
    {"toggle and sprite items",
     "local a = CCMenuItemSprite:create(CCSprite:create(), CCSprite:create()); "
     "local b = CCMenuItemImage:create(); o = CCMenuItemToggle:create(a); o:addSubItem(b); "
     "o:addSubItem(CCMenuItemAtlasFont:create('12', dir .. 'digits.png', 8, 8, string.byte('0'))); "
     "o:setSelectedIndex(1)",
     "table.concat({o:getSelectedIndex(), o:getSubItems():count(), tolua.type(o:selectedItem()), "
     "tostring(o:getSubItems():objectAtIndex(0):getDisabledImage()), "
     "tolua.cast(tolua.cast(o:getSubItems():objectAtIndex(2), 'CCMenuItemLabel'):getLabel(), 'CCLabelAtlas'):getString()}, "
     "' ')",
     "1 3 CCMenuItemImage nil 12"},
    {"transitions",
     "o = CCTransitionFade:create(1.5, CCScene:create(), ccc3(255, 255, 255)); durations = {}; "
     "for _, name in ipairs({'CCTransitionScene', 'CCTransitionRotoZoom', 'CCTransitionJumpZoom', "
     "'CCTransitionMoveInL', 'CCTransitionMoveInR', 'CCTransitionMoveInT', 'CCTransitionMoveInB', "
     "'CCTransitionSlideInL', 'CCTransitionSlideInR', 'CCTransitionSlideInT', 'CCTransitionSlideInB', "
     "'CCTransitionShrinkGrow', 'CCTransitionFade', 'CCTransitionCrossFade', 'CCTransitionTurnOffTiles', "
     "'CCTransitionSplitCols', 'CCTransitionSplitRows', 'CCTransitionFadeTR', 'CCTransitionFadeBL', "
     "'CCTransitionFadeUp', 'CCTransitionFadeDown', 'CCTransitionProgressRadialCCW', "
     "'CCTransitionProgressRadialCW', 'CCTransitionProgressHorizontal', 'CCTransitionProgressVertical', "
     "'CCTransitionProgressInOut', 'CCTransitionProgressOutIn'}) do "
     "  local t = _G[name]:create(0.25, CCScene:create()) "
     "  if tolua.type(t) ~= name or t:getDuration() ~= 0.25 then durations[#durations + 1] = name end "
     "end "
     "for _, name in ipairs({'CCTransitionSceneOriented', 'CCTransitionFlipX', 'CCTransitionFlipY', "
     "'CCTransitionFlipAngular', 'CCTransitionZoomFlipX', 'CCTransitionZoomFlipY', "
     "'CCTransitionZoomFlipAngular'}) do "
     "  local t = _G[name]:create(0.5, CCScene:create(), kCCTransitionOrientationUpOver) "
     "  if tolua.type(t) ~= name or t:getDuration() ~= 0.5 then durations[#durations + 1] = name end "
     "end "
     "local page = CCTransitionPageTurn:create(2, CCScene:create(), true) "
     "if page:getDuration() ~= 2 then durations[#durations + 1] = 'CCTransitionPageTurn' end",
     "o:getDuration() .. ' ' .. tolua.type(o:getInScene()) .. ' ' .. tolua.type(o:getOutScene()) .. ' [' .. "
     "table.concat(durations, ',') .. ']'",
     "1.5 CCScene CCScene []"},
    {"render texture",
     "o = CCRenderTexture:create(32, 16, kCCTexture2DPixelFormat_RGBA8888); o:beginWithClear(1, 0, 0, 1); "
     "o:endToLua()",
     "table.concat({o:getTexture():getPixelsWide(), o:getTexture():getPixelsHigh(), "
     "o:getSprite():getContentSize().width, tolua.type(o:getSprite())}, ' ')",
     "32 16 32 CCSprite"},
    {"progress timer",
     "o = CCProgressTimer:create(CCSprite:create()); o:setType(kCCProgressTimerTypeBar); o:setPercentage(42); "
     "o:setMidpoint(CCPoint(0, 0.5)); o:setBarChangeRate(CCPoint(1, 0)); o:setReverseDirection(true)",
     "table.concat({o:getPercentage(), o:getType(), o:getMidpoint().y, o:getBarChangeRate().x, "
     "tostring(o:isReverseDirection()), tolua.type(o:getSprite())}, ' ')",
     "42 1 0.5 1 true CCSprite"},
    {"progress actions",
     "o = CCProgressFromTo:create(2, 10, 90); to = CCProgressTo:create(0.5, 80)",
     "o:getDuration() .. ' ' .. o:reverse():getDuration() .. ' ' .. to:getDuration()",
     "2 2 0.5"},
    {"grid effects",
     "o = CCWaves3D:create(2, CCSize(4, 3), 5, 10); o:setAmplitude(12); "
     "lens = CCLens3D:create(1, CCSize(2, 2), CCPoint(5, 6), 20); lens:setLensEffect(0.25); "
     "wrapped = CCAccelAmplitude:create(CCRipple3D:create(1, CCSize(2, 2), CCPoint(1, 1), 5, 2, 3), 4); "
     "wrapped:setRate(2); grid = CCGrid3D:create(CCSize(2, 2)); grid:setVertex(CCPoint(1, 1), vertex3(1, 2, 3)); "
     "effects = 0; "
     "for _, e in ipairs({CCShaky3D:create(1, CCSize(2, 2), 3, false), CCLiquid:create(1, CCSize(2, 2), 1, 2), "
     "CCWaves:create(1, CCSize(2, 2), 1, 2, true, false), CCTwirl:create(1, CCSize(2, 2), CCPoint(0, 0), 1, 2), "
     "CCFlipX3D:create(1), CCFlipY3D:create(1), CCPageTurn3D:create(1, CCSize(2, 2)), "
     "CCShakyTiles3D:create(1, CCSize(2, 2), 1, false), CCShatteredTiles3D:create(1, CCSize(2, 2), 1, true), "
     "CCShuffleTiles:create(1, CCSize(2, 2), 7), CCFadeOutTRTiles:create(1, CCSize(2, 2)), "
     "CCFadeOutBLTiles:create(1, CCSize(2, 2)), CCFadeOutUpTiles:create(1, CCSize(2, 2)), "
     "CCFadeOutDownTiles:create(1, CCSize(2, 2)), CCTurnOffTiles:create(1, CCSize(2, 2), 3), "
     "CCWavesTiles3D:create(1, CCSize(2, 2), 1, 2), CCJumpTiles3D:create(1, CCSize(2, 2), 1, 2), "
     "CCSplitRows:create(1, 2), CCSplitCols:create(1, 2), "
     "CCDeccelAmplitude:create(CCWaves3D:create(1, CCSize(2, 2), 1, 1), 1), "
     "CCAccelDeccelAmplitude:create(CCWaves3D:create(1, CCSize(2, 2), 1, 1), 1), "
     "CCStopGrid:create(), CCReuseGrid:create(1)}) do "
     "  if e:getDuration() >= 0 then effects = effects + 1 end "
     "end",
     "table.concat({o:getAmplitude(), o:getGridSize().width, o:getGridSize().height, tolua.type(o:getGrid()), "
     "lens:getPosition().y, lens:getLensEffect(), wrapped:getRate(), tolua.type(wrapped:getInnerAction()), "
     "grid:vertex(CCPoint(1, 1)).z, grid:getGridSize().width, effects}, ' ')",
     "12 4 3 CCGridBase 6 0.25 2 CCRipple3D 3 2 23"},
    {"frame, curve and camera actions",
     "local canvas = CCRenderTexture:create(8, 8); local frames = CCArray:create(); "
     "for i = 0, 1 do frames:addObject(CCSpriteFrame:createWithTexture(canvas:getTexture(), CCRect(i * 4, 0, 4, 4))) end "
     "o = CCAnimate:create(CCAnimation:createWithSpriteFrames(frames, 0.25)); "
     "local c = ccBezierConfig(); c.endPosition = CCPoint(30, 0); c.controlPoint_1 = CCPoint(10, 20); "
     "c.controlPoint_2 = CCPoint(20, 20); bezier = CCBezierTo:create(1.5, c); "
     "points = CCPointArray:create(4); points:addControlPoint(CCPoint(0, 0)); "
     "points:addControlPoint(CCPoint(10, 0)); points:addControlPoint(CCPoint(10, 10)); "
     "spline = CCCatmullRomBy:create(2, points); orbit = CCOrbitCamera:create(0.75, 1, 0, 0, 90, 0, 0); "
     "flips = tolua.type(CCFlipX:create(true)) .. CCFlipY:create(false):getDuration(); "
     "particles = CCParticleBatchNode:createWithTexture(canvas:getTexture(), 10)",
     "table.concat({o:getDuration(), o:getAnimation():getFrames():count(), "
     "tolua.cast(o:getAnimation():getFrames():objectAtIndex(1), 'CCAnimationFrame'):getSpriteFrame():getRect().origin.x, "
     "bezier:getDuration(), spline:getPoints():count(), spline:getPoints():getControlPointAtIndex(1).x, "
     "points:reverse():getControlPointAtIndex(0).y, orbit:getDuration(), flips, "
     "particles:getTexture():getPixelsWide()}, ' ')",
     "0.5 2 4 1.5 3 10 10 0.75 CCFlipX0 8"},
    {"motion streak",
     "local canvas = CCRenderTexture:create(8, 8); "
     "o = CCMotionStreak:create(0.5, 1, 8, ccc3(1, 2, 3), canvas:getTexture()); o:setFastMode(true); "
     "o:tintWithColor(ccc3(4, 5, 6)); o:reset(); same = rawequal(o:getTexture(), canvas:getTexture()); "
     // A streak updates itself every frame until it is cleaned up.
     "o:cleanup()",
     "tostring(o:isFastMode()) .. ' ' .. tostring(same) .. ' ' .. tostring(o:isStartingPositionInitialized())",
     "true true false"},
    {"text field",
     "o = CCTextFieldTTF:textFieldWithPlaceHolder('<name>', 'DejaVu Sans', 12); o:setString('abc'); "
     "o:deleteBackward(); o:setColorSpaceHolder(ccc3(7, 7, 7))",
     "table.concat({o:getString(), o:getCharCount(), o:getPlaceHolder(), o:getColorSpaceHolder().g, "
     "tolua.type(o)}, ' ')",
     "ab 2 <name> 7 CCTextFieldTTF"},
};

TEST_F(EngineBindingTest, ScriptsMakeAndDriveEveryFamilyAndSeeReleasedObjectsAsNull)
{
    // Each case runs, is checked, and stores its o under the family name.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.family);
        run(c.code);
        EXPECT_EQ(c.expected, eval(c.result));
        run(std::string("made['") + c.family + "'] = o");
    }
    // While the pool still holds the objects, none of them reads as null.
    EXPECT_EQ("", eval("(function() local gone = {} for k, v in pairs(made) do "
                       "if tolua.isnull(v) then gone[#gone + 1] = k end end "
                       "table.sort(gone) return table.concat(gone, ',') end)()"));

    // The frame ends: nothing holds the objects any more.
    CCPoolManager::sharedPoolManager()->pop();
    // After the pool is popped, every object in made reads as null, so the list of live ones is
    // empty.
    EXPECT_EQ("", eval("(function() local alive = {} for k, v in pairs(made) do "
                       "if not tolua.isnull(v) then alive[#alive + 1] = k end end "
                       "table.sort(alive) return table.concat(alive, ',') end)()"));
    // Calling a method on a released object gives an error about an invalid self.
    EXPECT_NE(std::string::npos, errorOf("made['colour layer']:getOpacity()").find("invalid 'self'"));
}

TEST_F(EngineBindingTest, ArgumentsTheEngineCannotTakeAreRefusedAndChangeNothing)
{
    // A chunk, a check run after it, and the check's expected text.
    struct Refusal {
        const char* code;
        const char* result;
        const char* expected;
    } cases[] = {
        // A number that is no value of the enumeration is a wrong argument.
        {"p = CCProgressTimer:create(CCSprite:create()); p:setType(kCCProgressTimerTypeBar); "
         "ok, err = pcall(p.setType, p, 7)",
         "tostring(ok) .. ' ' .. tostring(string.find(err, 'CCProgressTimerType', 1, true) ~= nil) .. ' ' .. "
         "p:getType()",
         "false true 1"},
        {"ok, err = pcall(CCLabelTTF.create, CCLabelTTF, 'x', 'DejaVu Sans', 10, CCSize(0, 0), 0.5)",
         "tostring(ok) .. ' ' .. tostring(string.find(err, \"function 'create'\", 1, true) ~= nil)", "false true"},
        {"l = CCLayer:create(); ok = pcall(l.setTouchMode, l, -1)", "tostring(ok) .. ' ' .. l:getTouchMode()",
         "false 0"},
        // An animate action without an animation is not made.
        {"a = CCAnimate:create(nil)", "tostring(a)", "nil"},
        // Texts pass by value: nothing comes back beside the result.
        {"d = CCDictionary:create(); d:setObject(CCString:create('v'), 'k')",
         "select('#', CCString:create('x')) .. ' ' .. select('#', d:objectForKey('k')) .. ' ' .. d:count()",
         "1 1 1"},
    };
    // Each chunk catches its own error with pcall, so executeString returns 0. The check then
    // shows that the refused call changed nothing: the timer type stays 1 and the touch mode stays
    // 0.
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(0, m_stack->executeString(c.code));
        EXPECT_EQ(c.expected, eval(c.result));
    }
}

TEST_F(EngineBindingTest, LayerHandlersGivenByScriptsReceiveTheLayersInput)
{
    // The touch handler returns true so the layer claims the touch. The accelerate handler records
    // only x and z.
    run("layer = CCLayer:create(); got = {}; "
        "layer:registerScriptTouchHandler(function(kind, x, y) got[#got + 1] = kind tx, ty = x, y return true end); "
        "layer:registerScriptKeypadHandler(function(kind) got[#got + 1] = kind end); "
        "layer:registerScriptAccelerateHandler(function(x, y, z) got[#got + 1] = 'accel ' .. x .. ' ' .. z end)");
    // The layer's native pointer is taken from the global so that input can be fed to it from C++.
    lua_getglobal(L, "layer");
    CCLayer* layer = static_cast<CCLayer*>(tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
    ASSERT_NE(nullptr, layer);

    // Made with new, so the test holds a reference of its own, which it releases at the end.
    CCTouch* touch = new CCTouch();
    // Touch id 1 at view point (10, 20).
    touch->setTouchInfo(1, 10, 20);
    // x 0.5, y -1, z 2, timestamp 7; the handler reports 0.5 and 2.
    CCAcceleration acceleration{0.5, -1, 2, 7};
    // Returns what the script handler returned, which is true.
    EXPECT_TRUE(layer->ccTouchBegan(touch, nullptr));
    layer->keyBackClicked();
    layer->didAccelerate(&acceleration);
    // One entry per kind of input, in the order the input was given.
    EXPECT_EQ("began;backClicked;accel 0.5 2", eval("table.concat(got, ';')"));
    // The touch arrives in GL coordinates.
    lua_getglobal(L, "tx");
    lua_getglobal(L, "ty");
    EXPECT_FLOAT_EQ(touch->getLocation().x, static_cast<float>(lua_tonumber(L, -2)));
    EXPECT_FLOAT_EQ(touch->getLocation().y, static_cast<float>(lua_tonumber(L, -1)));
    EXPECT_GT(lua_tonumber(L, -1), 20); // measured from the bottom
    lua_settop(L, 0);
    // The same touch is pushed to Lua so that its getters can be read from the script.
    m_stack->pushCCObject(touch, "CCTouch");
    lua_setglobal(L, "touch");
    // The script's location matches the GL location. In view coordinates y stays 20, the start x
    // is 10 and the id is 1.
    EXPECT_EQ("true 10 1", eval("tostring(touch:getLocation().x == tx and touch:getLocation().y == ty and "
                                  "touch:getLocationInView().y == 20) .. ' ' .. touch:getStartLocationInView().x .. "
                                  "' ' .. touch:getID()"));

    // The touch and keypad handlers are removed; the accelerate handler stays.
    run("layer:unregisterScriptTouchHandler(); layer:unregisterScriptKeypadHandler()");
    // With no touch handler, the layer no longer claims the touch.
    EXPECT_FALSE(layer->ccTouchBegan(touch, nullptr));
    layer->keyBackClicked();
    // Still 3 entries: the back click after unregistering reached no handler.
    EXPECT_EQ("3", eval("#got"));
    // Once the test's own reference is dropped, Lua sees the touch as null.
    touch->release();
    EXPECT_EQ("true", eval("tolua.isnull(touch)"));
}

// A sprite batch draws every node under it as a sprite of its texture: a
// script that hands it anything else, however deep under a sprite, is
// refused with a line each time, and the batch goes on drawing what it has.
TEST_F(EngineBindingTest, ABatchRefusesSpritesWithNodesItCannotDrawUnderThem)
{
    // A scene run by the director, so the batch is drawn by mainLoop.
    engine::CCScene* stage = engine::CCScene::create();
    director->runWithScene(stage);
    m_stack->pushCCObject(stage, "CCScene");
    lua_setglobal(L, "stage");
    testsupport::LogCapture log;
    // Four additions are expected to be refused: holder with a node under it, deep with a layer
    // two levels down, and a plain node and a sprite of another texture under kept. child, a
    // sprite of the batch's texture, is accepted and reordered.
    run(R"(
        batch = CCSpriteBatchNode:create(dir .. 'digits.png')
        stage:addChild(batch)
        local tex = batch:getTexture()
        function sprite() return CCSprite:createWithTexture(tex, CCRect(0, 0, 8, 8)) end
        kept = sprite()
        batch:addChild(kept)

        -- A sprite with a plain node under it, straight or deeper.
        holder = sprite()
        holder:addChild(CCNode:create())
        batch:addChild(holder)
        deep = sprite()
        local middle = sprite()
        middle:addChild(CCLayer:create())
        deep:addChild(middle)
        kept:addChild(deep)
        -- A plain node, and a sprite of another texture, under a sprite in the batch.
        kept:addChild(CCNode:create())
        kept:addChild(CCSprite:create(dir .. 'blocks.png'))
        -- Reordering what the batch holds sorts sprites only.
        child = sprite()
        kept:addChild(child)
        kept:reorderChild(child, -1)
        batch:reorderChild(kept, 2)
        refused = tostring(holder:getParent()) .. ' ' .. tostring(deep:getParent())
    )");
    // Two frames are drawn by the director after the refusals.
    director->mainLoop();
    director->mainLoop();
    EXPECT_EQ("nil nil", eval("refused"));
    // Left in the batch are kept and child, so 2 descendants. child's z order of -1 reads 0 once
    // one is added, and kept holds only child.
    EXPECT_EQ("2 0 1", eval("table.concat({batch:getDescendants():count(), child:getZOrder() + 1, "
                            "kept:getChildrenCount()}, ' ')"));
    // One line is written for each of the four refused additions.
    EXPECT_EQ(log.count("only free sprites of the batch's texture, with only such sprites under them"), 4)
        << testing::PrintToString(log.lines());
}

} // namespace

} // namespace engine_binding_test
