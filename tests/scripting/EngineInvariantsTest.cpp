// Scripts call into the engine as they like; the engine keeps its own
// invariants at each call: the node tree has no cycles, its arrays hold
// objects of the class it casts them to, counts are bounded before use, and
// a node lives through its own event. Each attack runs in the real script
// engine on a running scene, then a frame is drawn: a refusal is one log
// line and the tree stays as it was.
#include <string>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/scripting/LuaTestSupport.h"
#include "tests/support/LogCapture.h"

namespace engine_invariants_test {

using testsupport::LogCapture;

namespace {

class EngineInvariantsTest : public testsupport::LuaTestOn<controltest::ControlSceneTest> {
protected:
    void SetUp() override
    {
        LuaTestOn<controltest::ControlSceneTest>::SetUp();
        m_stack->pushCCObject(scene, "CCScene");
        lua_setglobal(L, "scene");
    }
    // A frame, after the script's autoreleased objects are let go.
    void frame() { director->mainLoop(); }
    void clearScene()
    {
        scene->removeAllChildren();
        frame();
    }
};

struct Attack {
    const char* code;
    const char* refusal; // logged exactly once (null: nothing to log)
    const char* check;   // an expression on the state after the attack
    const char* expected;
};

TEST_F(EngineInvariantsTest, NoScriptMakesACycleInTheNodeTree)
{
    const char* const cycle = "a node cannot be a child of itself or of a node under it";
    const Attack attacks[] = {
        {"n = CCNode:create() scene:addChild(n) n:addChild(scene)", cycle,
         "scene:getParent() == nil and n:getChildrenCount() == 0", "true"},
        {"n = CCNode:create() scene:addChild(n) n:addChild(n)", cycle, "n:getChildrenCount()", "0"},
        {"a = CCNode:create() b = CCNode:create() scene:addChild(a) a:addChild(b) b:addChild(a)",
         cycle, "b:getChildrenCount()", "0"},
        {"a = CCNode:create() b = CCNode:create() a:addChild(b) b:addChild(a) scene:addChild(a)", cycle,
         "b:convertToWorldSpace(CCPoint(1, 2)).y", "2"},
        {"a = CCNode:create() b = CCNode:create() c = CCNode:create() a:addChild(b) b:addChild(c) c:addChild(a) "
         "scene:addChild(a)",
         cycle, "c:getChildrenCount() .. ' ' .. tostring(a:getParent() == scene)", "0 true"},
        {"outer = Layout:create() inner = Layout:create() outer:addChild(inner) inner:addChild(outer) "
         "scene:addChild(outer)",
         cycle, "inner:getChildrenCount()", "0"},
        {"outer = Layout:create() n = CCNode:create() n:addChild(outer) outer:addNode(n) scene:addChild(n)", cycle,
         "outer:getChildrenCount()", "0"},
        {"holder = Layout:create() list = ListView:create() holder:addChild(list) list:pushBackCustomItem(holder) "
         "scene:addChild(holder)",
         cycle, "list:getItems():count()", "0"},
        {"holder = Layout:create() list = ListView:create() holder:addChild(list) list:insertCustomItem(holder, 0) "
         "scene:addChild(holder)",
         cycle, "list:getItems():count()", "0"},
        {"holder = Layout:create() pages = PageView:create() holder:addChild(pages) pages:addPage(holder) "
         "scene:addChild(holder)",
         cycle, "pages:getPages():count()", "0"},
        {"holder = Layout:create() view = ScrollView:create() holder:addChild(view) view:addChild(holder) "
         "scene:addChild(holder)",
         cycle, "view:getChildrenCount()", "0"},
        {"outer = CCNode:create() outer:setAnchorPoint(CCPoint(0.5, 0.5)) view = CCScrollView:create() "
         "outer:addChild(view) view:addChild(outer) scene:addChild(outer)",
         cycle, "outer:getAnchorPoint().x", "0.5"},
        {"outer = CCNode:create() p = CCParallaxNode:create() outer:addChild(p) "
         "p:addChild(outer, 0, CCPoint(1, 1), CCPoint(0, 0)) scene:addChild(outer)",
         cycle, "p:getChildrenCount()", "0"},
        {"root = Layout:create() group = TouchGroup:create() root:addNode(group) group:addWidget(root) "
         "scene:addChild(root)",
         cycle, "root:getParent() == scene", "true"},
        // Links other than a parent's draw a node too: a bone's display, a
        // render texture's sprite. A node drawn so is under what draws it.
        {"a = CCArmature:create() b = CCBone:create('b') a:addBone(b, '') holder = CCNode:create() "
         "scene:addChild(holder) b:addDisplay(holder, 0) b:changeDisplayWithIndex(0, true) holder:addChild(a) "
         "kept = a",
         cycle, "tostring(a:getParent()) .. ' ' .. tostring(rawequal(b:getDisplayRenderNode(), holder))", "nil true"},
        {"a = CCArmature:create() b = CCBone:create('b') a:addBone(b, '') holder = CCNode:create() "
         "scene:addChild(holder) inner = CCNode:create() holder:addChild(inner) b:addDisplay(holder, 0) "
         "b:changeDisplayWithIndex(0, true) inner:addChild(a) kept = a",
         cycle, "tostring(a:getParent())", "nil"},
        {"s = CCSprite:create() scene:addChild(s) rt = CCRenderTexture:create(4, 4) s:addChild(rt) rt:setSprite(s)",
         cycle, "tostring(rawequal(rt:getSprite(), s))", "false"},
        {"s = CCSprite:create() rt = CCRenderTexture:create(4, 4) rt:setSprite(s) scene:addChild(s) s:addChild(rt) "
         "kept = rt",
         cycle, "tostring(rt:getParent())", "nil"},
        {"image = CCSprite:create() item = CCMenuItemSprite:create(image, nil) scene:addChild(item) "
         "item:setNormalImage(scene)",
         cycle, "tostring(rawequal(item:getNormalImage(), image)) .. ' ' .. tostring(scene:getParent())", "true nil"},
        {"label = CCLabelTTF:create('x', 'sans', 12) item = CCMenuItemLabel:create(label) scene:addChild(item) "
         "item:setLabel(scene)",
         cycle, "tostring(rawequal(item:getLabel(), label))", "true"},
        {"outer = CCNode:create() scene:addChild(outer) view = CCScrollView:create() outer:addChild(view) "
         "view:setContainer(outer)",
         cycle, "tostring(rawequal(view:getContainer(), outer)) .. ' ' .. tostring(outer:getParent() == scene)",
         "false true"},
    };
    for (const Attack& a : attacks) {
        LogCapture log;
        // What the attack keeps in "kept" lives until it is checked.
        run(a.code);
        run("if kept then kept:retain() end");
        frame();
        EXPECT_EQ(a.expected, eval(a.check)) << a.code;
        EXPECT_EQ(1, log.count(a.refusal)) << a.code;
        run("scene:removeAllChildren() if kept then kept:release() kept = nil end");
        frame();
    }
}

TEST_F(EngineInvariantsTest, ArraysReachTheEngineOnlyWithTheClassItCasts)
{
    run("strings = CCArray:create() strings:retain() "
        "strings:addObject(CCString:create('a')) strings:addObject(CCString:create('b')) "
        "mixed = CCArray:create() mixed:retain() "
        "mixed:addObject(CCDelayTime:create(1)) mixed:addObject(CCString:create('c'))");
    const Attack attacks[] = {
        // The engine's own arrays: a script gets a copy to write into.
        {"n = CCNode:create() scene:addChild(n) scene:getChildren():addObject(CCString:create('x'))", nullptr,
         "scene:getChildrenCount()", "1"},
        {"n = CCNode:create() scene:addChild(n) scene:getChildren():removeAllObjects()", nullptr,
         "scene:getChildrenCount() .. ' ' .. tostring(n:getParent() == scene)", "1 true"},
        {"holder = Layout:create() list = ListView:create() holder:addChild(list) scene:addChild(holder) "
         "list:pushBackDefaultItem() list:getItems():addObject(CCString:create('x'))",
         nullptr, "list:getItems():count()", "0"},
        // Arrays handed to the engine.
        {"r = CCSequence:create(strings)", "CCSequence::create: every element of the array must be an action",
         "r == nil", "true"},
        {"r = CCSequence:create(mixed)", "CCSequence::create: every element of the array must be an action",
         "r == nil", "true"},
        {"r = CCSpawn:create(strings)", "CCSpawn::create: every element of the array must be an action",
         "r == nil", "true"},
        {"r = CCMenu:createWithArray(strings)", "CCMenu: every element of the array must be a menu item",
         "r == nil", "true"},
        {"r = CCAnimation:createWithSpriteFrames(strings, 0.1)",
         "CCAnimation: every element of the array must be a sprite frame", "r == nil", "true"},
        {"t = CCMenuItemToggle:create() t:retain() t:setSubItems(strings)",
         "CCMenuItemToggle::setSubItems: every element of the array must be a menu item",
         "t:selectedItem() == nil", "true"},
        {"d = CCColliderDetector:create() d:addContourDataList(strings)",
         "CCColliderDetector::addContourDataList: every element of the array must be contour data",
         "tostring(d:getColliderBodyList() == nil or d:getColliderBodyList():count() == 0)", "true"},
        // A sequence made right still plays.
        {"good = CCArray:create() good:addObject(CCDelayTime:create(0.01)) good:addObject(CCDelayTime:create(0.01)) "
         "n = CCNode:create() scene:addChild(n) n:runAction(CCSequence:create(good))",
         nullptr, "n:numberOfRunningActions()", "1"},
        // Counts and capacities.
        {"r = CCArray:createWithCapacity(4294967295) r:retain()", "CCArray::createWithCapacity: 4294967295 slots asked for",
         "r:capacity() .. ' ' .. r:count()", "4096 0"},
    };
    for (const Attack& a : attacks) {
        LogCapture log;
        run(a.code);
        EXPECT_EQ(a.expected, eval(a.check)) << a.code;
        frame();
        frame();
        if (a.refusal) {
            EXPECT_EQ(1, log.count(a.refusal)) << a.code;
        }
        run("scene:removeAllChildren()");
        frame();
    }
    run("strings:release() mixed:release() t:release() r:release()");
}

// Handlers of a node's events remove the node, its siblings or its children
// while the engine walks the tree; each node stays alive through its own
// event (the sanitizer build sees any use after free), nodes removed before
// their turn get no event, and the tree ends as the handlers left it.
TEST_F(EngineInvariantsTest, ANodeRemovedInsideItsOwnEventLivesUntilTheEventReturns)
{
    struct Case {
        const char* event;  // the event whose handler removes
        const char* action; // what the handler of a's event does
        const char* finish; // what brings the event about, after the tree is built
        const char* seen;   // events in the order they came
    } cases[] = {
        {"enter", "holder:removeChild(b, true) holder:removeChild(c, true) holder:removeChild(a, true)",
         "scene:addChild(holder)",
         "holder:enter a:enter b:cleanup c:cleanup a:exitTransitionStart a:exit a:cleanup "
         "holder:enterTransitionFinish"},
        {"enter", "holder:removeAllChildrenWithCleanup(true)", "scene:addChild(holder)",
         "holder:enter a:enter a:exitTransitionStart a:exit a:cleanup b:cleanup c:cleanup "
         "holder:enterTransitionFinish"},
        {"enterTransitionFinish", "holder:removeChild(b, true) holder:removeChild(a, true)",
         "scene:addChild(holder)",
         "holder:enter a:enter b:enter c:enter holder:enterTransitionFinish a:enterTransitionFinish "
         "b:exitTransitionStart b:exit b:cleanup a:exitTransitionStart a:exit a:cleanup c:enterTransitionFinish"},
        // Removed while the exit runs: a child that had entered still
        // exits, once.
        {"exit", "holder:removeChild(b, true) holder:removeChild(a, true)",
         "scene:addChild(holder) events = {} scene:removeChild(holder, true)",
         "a:exitTransitionStart b:exitTransitionStart c:exitTransitionStart holder:exitTransitionStart "
         "a:exit b:exitTransitionStart b:exit b:cleanup a:cleanup c:exit holder:exit holder:cleanup c:cleanup"},
        {"cleanup", "holder:removeChild(b, true) holder:removeChild(a, false)",
         "scene:addChild(holder) events = {} scene:removeChild(holder, true)",
         "a:exitTransitionStart b:exitTransitionStart c:exitTransitionStart holder:exitTransitionStart "
         "a:exit b:exit c:exit holder:exit holder:cleanup a:cleanup b:cleanup c:cleanup"},
        // Children added by the handlers of a removal stay.
        {"exit", "a:addChild(CCNode:create()) holder:addChild(CCNode:create())",
         "scene:addChild(holder) events = {} holder:removeAllChildrenWithCleanup(true) "
         "events[#events + 1] = holder:getChildrenCount()",
         "a:exitTransitionStart a:exit a:cleanup b:exitTransitionStart b:exit b:cleanup "
         "c:exitTransitionStart c:exit c:cleanup 1"},
    };
    for (const Case& c : cases) {
        // The nodes are made in a frame of their own, so that nothing but
        // the tree holds them when the event comes.
        run(std::string("events = {} "
                        "local function watch(node, name, act) "
                        "  node:registerScriptHandler(function(event) "
                        "    events[#events + 1] = name .. ':' .. event "
                        "    if act and event == '") +
            c.event + "' then act() end "
                      "  end) "
                      "end "
                      "holder = CCNode:create() holder:retain() watch(holder, 'holder') "
                      "a = CCNode:create() b = CCNode:create() c = CCNode:create() "
                      "a:addChild(CCNode:create()) "
                      "watch(a, 'a', function() " +
            c.action +
            " end) watch(b, 'b') watch(c, 'c') "
            "holder:addChild(a) holder:addChild(b) holder:addChild(c)");
        frame();
        run(c.finish);
        EXPECT_EQ(c.seen, eval("table.concat(events, ' ')")) << c.event << ": " << c.action;
        run("holder:release()");
        frame();
        clearScene();
    }
}

} // namespace

} // namespace engine_invariants_test
