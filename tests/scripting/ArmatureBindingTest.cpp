// The armature runtime and the colour picker's parts as scripts see them:
// scripts written against the generated binding change a bone's displays,
// play movement lists, read the collider bodies and the data manager's
// registries, and reach the picker's hue and saturation-brightness parts,
// on the walker armature of the fixtures on a running scene.

#include <string>

#include "engine/platform/CCFileUtils.h"
#include "tests/extensions/studio/armature/ArmatureStageSupport.h"
#include "tests/scripting/LuaTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/colour_picker/ColourPickerSheet.h"

#include <filesystem>
#include <unistd.h>

namespace armature_binding_test {

namespace {

// Fixture for the armature tests. Each test starts with a walker armature in the global a, placed
// at (200, 100) on the stage's scene, with its animation in anim. A global started list is filled
// by the movement callback whenever a movement of kind START begins; tests that count starts clear
// started themselves first.
class ArmatureBindingTest : public testsupport::LuaTestOn<armaturestage::ArmatureStage> {
protected:
    void SetUp() override
    {
        // The base fixture's set-up runs first, since the Lua state L, m_stack and scene used
        // below come from it.
        LuaTestOn<armaturestage::ArmatureStage>::SetUp();
        // After a fatal failure in the base set-up there is nothing to build on, so the walker is
        // neither loaded nor created.
        if (HasFatalFailure()) {
            return;
        }
        // Has to come before the script, which creates the armature by the name 'walker'.
        loadWalker();
        // The scene is handed to Lua as a global so the script can add the armature under it.
        m_stack->pushCCObject(scene, "CCScene");
        lua_setglobal(L, "scene");
        // The callback ignores its first argument and uses only the kind and the movement id.
        run(R"(
            a = CCArmature:create('walker')
            a:setPosition(200, 100)
            scene:addChild(a)
            anim = a:getAnimation()
            started = {}
            anim:setMovementEventCallFunc(function(_, kind, id)
                if kind == START then started[#started + 1] = id end
            end)
        )");
    }
    // Tear-down runs in this order: the scene's children are removed with clean-up, the Lua stack
    // is emptied and the autorelease pool is popped, all before the base fixture's own tear-down.
    void TearDown() override
    {
        if (scene) {
            // Removing the children with clean-up stops the armatures the test added, so none of
            // them is left on the scene for the base tear-down.
            scene->removeAllChildrenWithCleanup(true);
        }
        lua_settop(L, 0);
        // Lets go of the objects that the scripts created and autoreleased during the test.
        engine::CCPoolManager::sharedPoolManager()->pop();
        LuaTestOn<armaturestage::ArmatureStage>::TearDown();
    }
};

TEST_F(ArmatureBindingTest, AScriptAddsShowsAndRemovesABonesDisplaysAtRunTime)
{
    // before holds how many displays hand already has (2, as checked below). Adding the skin at
    // index before appends it as the third display, and the forced change makes it the shown one.
    run(R"(
        hand = a:getBone('hand')
        manager = hand:getDisplayManager()
        before = manager:getDecorativeDisplayList():count()
        skin = CCSkin:createWithSpriteFrameName('leg.png')
        hand:addDisplay(skin, before)
        hand:changeDisplayWithIndex(before, true)
    )");
    // Read as: 2 displays before, the shown node is the skin itself, it is of sprite type, the
    // current index is 2 and the force flag is on.
    EXPECT_EQ("2 true true 2 true",
              eval("table.concat({before, tostring(rawequal(hand:getDisplayRenderNode(), skin)), "
                   "tostring(hand:getDisplayRenderNodeType() == DISPLAY_SPRITE), manager:getCurrentDisplayIndex(), "
                   "tostring(manager:getForceChangeDisplay())}, ' ')"));
    // Adding the skin to the bone links it back to hand, and the skin keeps the frame name it was
    // made from.
    EXPECT_EQ("true leg.png", eval("tostring(rawequal(skin:getBone(), hand)) .. ' ' .. skin:getDisplayName()"));
    // Forced, the display stays while the animation runs its key frames.
    run("anim:play('wave')");
    // Eight frames of wave run its key frames, yet the shown node is still the forced skin.
    step(8);
    EXPECT_EQ("true", eval("rawequal(hand:getDisplayRenderNode(), skin)"));

    // A display made from data replaces the one at its index at once.
    run(R"(
        local data = CCSpriteDisplayData:create()
        data.displayName = 'torso.png'
        hand:addDisplay(data, before)
    )");
    // Display data given at an index that is already taken replaces the display there instead of
    // appending. The list stays at 3, and the shown node is a new CCSkin named torso.png.
    EXPECT_EQ("torso.png CCSkin 3",
              eval("tolua.cast(hand:getDisplayRenderNode(), 'CCSkin'):getDisplayName() .. ' ' .. "
                   "tolua.type(hand:getDisplayRenderNode()) .. ' ' .. manager:getDecorativeDisplayList():count()"));

    // Collects the log lines written from here on, so refusals can be checked by their text.
    testsupport::LogCapture log;
    // Removing index 2, the shown display, leaves no shown node and a current index of -1, and the
    // list drops from 3 to 2. Index 17 is out of range, so that call only writes a line.
    run("hand:removeDisplay(before); hand:removeDisplay(17)");
    EXPECT_EQ("nil -1 2", eval("tostring(hand:getDisplayRenderNode()) .. ' ' .. manager:getCurrentDisplayIndex() .. "
                               "' ' .. manager:getDecorativeDisplayList():count()"));
    EXPECT_TRUE(log.contains("bone \"hand\" has no display 17 to remove"));
    // A lookup out of range answers nil instead of raising an error.
    EXPECT_EQ("nil", eval("manager:getDecorativeDisplayByIndex(17)"));
}

TEST_F(ArmatureBindingTest, MovementListsInEveryFormPlayTheirMovementsOneAfterTheOther)
{
    // wave (12 frames, once) then stand (6 frames, looping): wave starts on
    // the first frame, stand once wave has completed.
    const struct {
        const char* form;
        const char* call;
    } forms[] = {
        {"names", "anim:playWithNames({'wave', 'stand'}, 0, false)"},
        {"indexes", "anim:playWithIndexes({1, 2}, 0, false)"},
        {"array of names", "local list = CCArray:create(); list:addObject(CCString:create('wave')); "
                           "list:addObject(CCString:create('stand')); anim:playWithArray(list, 0, false)"},
        {"array of indexes",
         "local list = CCArray:create(); list:addObject(CCInteger:create(1)); list:addObject(CCInteger:create(2)); "
         "anim:playWithIndexArray(list, 0, false)"},
    };
    // Each form starts from walk, played for one frame, and then started is cleared, so only the
    // list's own movements are counted.
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        run("anim:play('walk')");
        step(1);
        run("started = {}");
        // Every form passes a durationTo of 0 and asks for no looping of the list itself.
        run(f.call);
        step(1);
        EXPECT_EQ("wave", eval("anim:getCurrentMovementID()"));
        // 1 + 16 = 17 frames is past wave's 12, so stand has started. The index forms, given 1 and
        // 2, must produce the same two movements, which the expected text checks.
        step(16);
        EXPECT_EQ("wave stand", eval("table.concat(started, ' ')"));
        EXPECT_EQ("stand", eval("anim:getCurrentMovementID()"));
    }

    // Lists a script gets wrong: a wrong entry is an argument error, an index
    // the armature lacks is refused with a line; the movement goes on.
    testsupport::LogCapture log;
    // errorOf gives the error text of a chunk. A number among names, a fractional index and a
    // string in place of a table each fail the binding's argument check, before any movement
    // changes.
    EXPECT_NE(std::string::npos, errorOf("anim:playWithNames({'wave', 3})").find("error in function 'playWithNames'"));
    EXPECT_NE(std::string::npos, errorOf("anim:playWithIndexes({0.5})").find("error in function 'playWithIndexes'"));
    EXPECT_NE(std::string::npos, errorOf("anim:playWithNames('wave')").find("error in function 'playWithNames'"));
    // The walker has 3 movements, so 9 is out of range and the whole list is refused, not only the
    // bad entry.
    run("anim:playWithIndexes({0, 9})");
    EXPECT_TRUE(log.contains("has 3 movements; the list with movement 9 is not played"));
    // 5000 entries exceed the limit of 1024, so the call writes one line and plays nothing.
    run("local long = {} for i = 1, 5000 do long[i] = 'wave' end anim:playWithNames(long)");
    EXPECT_TRUE(log.contains("playWithNames: a list of 5000 movements is longer than 1024; nothing is played"));
    // After all these refusals, stand, from the last form's run, is still the current movement.
    EXPECT_EQ("stand", eval("anim:getCurrentMovementID()"));

    // Setting the animation scale shows up in both getters, so 2 is read back from each.
    run("anim:setAnimationScale(2)");
    EXPECT_EQ("2 2", eval("anim:getAnimationScale() .. ' ' .. anim:getSpeedScale()"));
}

TEST_F(ArmatureBindingTest, ColliderBodiesFollowTheArmatureAndTheRegistriesAnswerByName)
{
    // stand is played with no blend time, and one frame is stepped so that the collider bodies
    // have computed their vertices.
    run("anim:play('stand', 0)");
    step(1);
    // corners rounds each vertex to the nearest whole number (12.5 becomes 13) and joins them as
    // x,y pairs. shifted adds dx only to numbers followed by a comma, which are the x values, so
    // '3,4 5,6' shifted by 10 gives '13,4 15,6'. first is taken before the armature moves 10 to
    // the right.
    run(R"(
        bodies = a:getBone('torso'):getColliderBodyList()
        body = tolua.cast(bodies:objectAtIndex(0), 'ColliderBody')
        function corners()
            local out = {}
            local list = body:getCalculatedVertexList()
            for i = 0, list:count() - 1 do
                local v = tolua.cast(list:objectAtIndex(i), 'CCContourVertex2')
                out[#out + 1] = math.floor(v.x + 0.5) .. ',' .. math.floor(v.y + 0.5)
            end
            return table.concat(out, ' ')
        end
        function shifted(text, dx)
            return (string.gsub(text, '(-?%d+),', function(x) return (tonumber(x) + dx) .. ',' end))
        end
        first = corners()
        a:setPosition(210, 100)
    )");
    // The bodies recompute their vertices on the next frame, not at setPosition.
    step(1);
    // Four corners of the torso's contour, 20 wide, in the scene; moving the
    // armature by 10 moves them by 10 in the next frame.
    EXPECT_EQ("1 4 true", eval("a:getBone('torso'):getColliderBodyList():count() .. ' ' .. body:getCalculatedVertexList():count() .. ' ' .. "
                               "tostring(body:getContourData() ~= nil)"));
    // On failure, the corners from before the move are printed.
    EXPECT_EQ(eval("shifted(first, 10)"), eval("corners()")) << eval("first");
    EXPECT_EQ("nil", eval("a:getBone('leg'):getColliderBodyList()")) << "a texture without contours has no bodies";

    // The shared data manager holds the registries that the walker was loaded into.
    run("manager = CCArmatureDataManager:sharedArmatureDataManager()");
    // Read as: armature name walker, 3 movements, torso's parent root, texture data torso, a
    // contour at index 0 but none at 3, no armature called nobody, and no frame 9 among hand's
    // wave frames. Each lookup that misses answers nil.
    EXPECT_EQ("walker 3 root torso.png 1 nil nil nil",
              eval("table.concat({manager:getArmatureData('walker').name, "
                   "manager:getAnimationData('walker'):getMovementCount(), "
                   "manager:getArmatureData('walker'):getBoneData('torso').parentName, "
                   "manager:getTextureData('torso').name .. '.png', "
                   "manager:getTextureData('torso'):getContourData(0) and 1 or 0, "
                   "tostring(manager:getTextureData('torso'):getContourData(3)), "
                   "tostring(manager:getArmatureData('nobody')), "
                   "tostring(manager:getAnimationData('walker'):getMovement('wave'):getMovementBoneData('hand')"
                   ":getFrameData(9))}, ' ')"));

    // An armature built from records a script registered.
    run(R"(
        local bone = CCBoneData:create()
        bone.name = 'only'
        local display = CCSpriteDisplayData:create()
        display.displayName = 'hand.png'
        bone:addDisplayData(display)
        local data = CCArmatureData:create()
        data.name = 'built'
        data:addBoneData(bone)
        local animation = CCAnimationData:create()
        animation.name = 'built'
        manager:addArmatureData('built', data)
        manager:addAnimationData('built', animation)
        built = CCArmature:create('built')
    )");
    // displayType is read plus one, so the expected 1 means type 0. The registered animation has
    // no movements, so the count is 0.
    EXPECT_EQ("only 1 0", eval("built:getBone('only'):getName() .. ' ' .. "
                               "built:getBone('only'):getBoneData():getDisplayData(0).displayType + 1 .. ' ' .. "
                               "built:getAnimation():getMovementCount()"));
    // After removal by name, the same lookup answers nil.
    run("manager:removeArmatureData('built')");
    EXPECT_EQ("nil", eval("manager:getArmatureData('built')"));
}

TEST_F(ArmatureBindingTest, EveryArmatureFunctionSurvivesWrongArguments)
{
    // Every function of each listed class table, except purge, is called inside pcall. First come
    // no arguments, nils, the class table and plain tables. Then each of seven selves is tried
    // with negative, large, string, table and nil arguments. That makes 4 + 7 x 8 = 60 calls per
    // function. Errors are swallowed; only surviving the sweep matters.
    run(R"(
        local classes = {'CCBaseData', 'CCDisplayData', 'CCSpriteDisplayData', 'CCBoneData', 'CCArmatureData',
            'CCFrameData', 'CCMovementBoneData', 'CCMovementData', 'CCAnimationData', 'CCContourData',
            'CCTextureData', 'ColliderBody', 'CCColliderDetector', 'CCDecorativeDisplay', 'CCDisplayManager',
            'CCSkin', 'CCBatchNode', 'CCBone', 'CCProcessBase', 'CCTween', 'CCArmatureAnimation', 'CCArmature',
            'CCArmatureDataManager'}
        local skip = {purge = true}
        local bone = a:getBone('hand')
        local selves = {a, bone, anim, bone:getDisplayManager(), bone:getTween(), CCSkin:create(), CCBaseData:create()}
        for _, name in ipairs(classes) do
            for key, f in pairs(_G[name]) do
                if type(f) == 'function' and not skip[key] then
                    pcall(f) pcall(f, nil, nil, nil) pcall(f, _G[name], nil, nil) pcall(f, {}, {}, {})
                    for _, self in ipairs(selves) do
                        pcall(f, self) pcall(f, self, -1, true) pcall(f, self, 99, 99) pcall(f, self, 'x', {})
                        pcall(f, self, nil) pcall(f, self, nil, 0) pcall(f, self, 'x', nil) pcall(f, self, nil, nil, 'x')
                    end
                end
            end
        end
    )");
    // Two frames and a render after the sweep show that update and draw still run on whatever
    // state the calls left behind.
    step(2);
    render();
    // The armature is still whole (the calls may have renamed it).
    EXPECT_EQ("4 true", eval("a:getBoneDic():count() .. ' ' .. tostring(a:getAnimation() ~= nil)"));
    // An object the engine would follow is required; where null means none,
    // nil is taken.
    run("a = CCArmature:create('walker')");
    // Where the engine would use the object, nil is an argument error that names the parameter.
    EXPECT_NE(std::string::npos,
              errorOf("a:getBone('hand'):setBoneData(nil)").find("argument #2 ('boneData') of 'setBoneData' is nil"));
    // Bone data refuses a nil display record in the same way.
    EXPECT_NE(std::string::npos, errorOf("CCBoneData:create():addDisplayData(nil)").find("is nil"));
    // An empty error text means both calls took nil without error.
    EXPECT_EQ("", errorOf("a:getBone('hand'):setChildArmature(nil); a:setBatchNode(nil)"));
}

// Bones a script links into a loop or a tree too deep for the per-frame
// walk are refused with a line, and the armature goes on.
TEST_F(ArmatureBindingTest, BoneLoopsAndTreesTooDeepAreRefused)
{
    // Collects the refusal lines written by the script below.
    testsupport::LogCapture log;
    // The torso is an ancestor of the hand, so making it the hand's child is refused. The chain b0
    // to b300 is built one bone under the last. The tall armature's 301 bone records each name the
    // previous bone as parent.
    run(R"(
        hand, torso = a:getBone('hand'), a:getBone('torso')
        hand:addChildBone(torso)
        a:changeBoneParent(torso, 'hand')
        root = CCBone:create('b0')
        local last = root
        for i = 1, 300 do
            local bone = CCBone:create('b' .. i)
            last:addChildBone(bone)
            last = bone
        end
        local data = CCArmatureData:create()
        data.name = 'tall'
        -- Children first: each bone's ancestors are made before it.
        for i = 300, 0, -1 do
            local bone = CCBoneData:create()
            bone.name = 'b' .. i
            if i > 0 then bone.parentName = 'b' .. (i - 1) end
            data:addBoneData(bone)
        end
        local manager = CCArmatureDataManager:sharedArmatureDataManager()
        manager:addArmatureData('tall', data)
        local animation = CCAnimationData:create()
        animation.name = 'tall'
        manager:addAnimationData('tall', animation)
        tall = CCArmature:create('tall')
    )");
    EXPECT_TRUE(log.contains("bone \"torso\" is an ancestor of bone \"hand\" and can not be its child"));
    EXPECT_TRUE(log.contains("bone \"b256\" under bone \"b255\" would make a bone tree deeper than 256"));
    EXPECT_TRUE(log.contains("has more than 256 ancestors; the bone is left out"));
    // levels counts the bones along the first-child path, counting 1 for a bone without children.
    run(R"(
        function levels(bone)
            local children = bone:getChildren()
            if children == nil or children:count() == 0 then return 1 end
            return 1 + levels(tolua.cast(children:objectAtIndex(0), 'CCBone'))
        end
    )");
    // The torso kept no parent bone. The chain from b0 stops at 256 levels, b0 to b255, because
    // b256 under b255 was refused.
    EXPECT_EQ("top 256", eval("(torso:getParentBone() == nil and 'top' or 'moved') .. ' ' .. levels(root)"));
    // Of the 301 records, b257 to b300 (44 bones) have more than 256 ancestors and are left out,
    // leaving 301 - 44 = 257 bones. The walk from b0 still goes only 256 levels deep.
    EXPECT_EQ("257 256", eval("tall:getBoneDic():count() .. ' ' .. levels(tall:getBone('b0'))"))
        << "the bones with too many ancestors are left out, and a tree too deep is cut";
    // Frames and a render run after the refusals.
    step(2);
    render();
    EXPECT_EQ("torso", eval("a:getBone('torso'):getName()")) << "the walker still updates and draws";
}

// A display that is, or holds, the armature that shows it (the bone's own
// armature, an armature above it, a node it sits in) would be drawn and
// updated inside itself without end; a script that makes one, whether by
// adding a display or by setting the links a display makes, is refused
// with a line, and the walker goes on.
TEST_F(ArmatureBindingTest, AnArmatureShownInsideItselfIsRefused)
{
    // Collects the refusal lines written by the script below.
    testsupport::LogCapture log;
    // Four calls write the draw-itself line: hand showing a itself, child's hand showing a (which
    // is above it), hand showing the scene that a sits in, and hand:setChildArmature(a).
    // a:setParentBone and hand:setArmature each write their own line. Adding child and showing it
    // are accepted.
    run(R"(
        hand = a:getBone('hand')
        manager = hand:getDisplayManager()
        before = manager:getDecorativeDisplayList():count()
        hand:addDisplay(a, 0)
        hand:changeDisplayWithIndex(0, true)
        -- An armature of its own under the hand, which is then asked to
        -- show the walker.
        child = CCArmature:create('walker')
        hand:addDisplay(child, before)
        hand:changeDisplayWithIndex(before, true)
        child:getBone('hand'):addDisplay(a, 0)
        hand:addDisplay(scene, 1)
        hand:setChildArmature(a)
        a:setParentBone(child:getBone('hand'))
        hand:setArmature(child)
    )");
    // Frames and a render run after the refusals.
    step(3);
    render();
    // Read as: one display more than before, the child armature is shown by hand, a has no parent
    // bone, and hand still belongs to a.
    EXPECT_EQ("1 true nil true",
              eval("table.concat({manager:getDecorativeDisplayList():count() - before, "
                   "tostring(rawequal(hand:getDisplayRenderNode(), child)), tostring(a:getParentBone()), "
                   "tostring(rawequal(hand:getArmature(), a))}, ' ')"));
    EXPECT_EQ(log.count("it would draw itself without end; the display is refused"), 4)
        << testing::PrintToString(log.lines());
    EXPECT_EQ(log.count("armature \"walker\" can not take bone \"hand\" as its parent bone"), 1);
    EXPECT_EQ(log.count("bone \"hand\" can not belong to armature \"walker\""), 1);
}

// Data that scripts register make no more than 512 armatures in one call:
// armatures that double at each level are refused whole, with one line a
// call, whether a script builds one or gives one to a bone to show.
TEST_F(ArmatureBindingTest, ArmaturesThatDoubleAtEachLevelAreRefusedWhole)
{
    // Collects the refusal lines written by the script below.
    testsupport::LogCapture log;
    // Each of g0 to g19 has two bones that each show the next level's armature, and g20's bones
    // show nothing. Level i therefore holds 2^i armatures, and g0 would make 2^21 - 1 = 2097151 in
    // all, far past 512.
    run(R"(
        local m = CCArmatureDataManager:sharedArmatureDataManager()
        for i = 0, 20 do
            local d = CCArmatureData:create()
            d.name = 'g' .. i
            for _, b in ipairs({'l', 'r'}) do
                local bone = CCBoneData:create()
                bone.name = b
                if i < 20 then
                    local shown = CCArmatureDisplayData:create()
                    shown.displayName = 'g' .. (i + 1)
                    bone:addDisplayData(shown)
                end
                d:addBoneData(bone)
            end
            m:addArmatureData(d.name, d)
            local animation = CCAnimationData:create()
            animation.name = d.name
            m:addAnimationData(d.name, animation)
        end
        made = CCArmature:create('g0')
        local data = CCArmatureDisplayData:create()
        data.displayName = 'g0'
        torso = a:getBone('torso')
        torso:addDisplay(data, 0)
    )");
    // made is nil and torso shows no armature, because both the create call and the display refuse
    // g0 whole.
    EXPECT_EQ("nil false", eval("tostring(made) .. ' ' .. tostring(torso:getDisplayRenderNodeType() == DISPLAY_ARMATURE)"));
    // One line is written for each of the two calls.
    EXPECT_EQ(log.count("armature \"g0\" would make more than 512 armatures"), 2) << testing::PrintToString(log.lines());
    EXPECT_EQ(log.count("CCArmature"), 2);
    // The walker still updates and draws after the refusals.
    step(2);
    render();
}

// Fixture for the control and colour picker bindings. Each test gets a temporary folder holding
// the picker's sheet, added to the file search path. Tear-down drops the file utilities and the
// folder.
class ControlBindingTest : public testsupport::LuaTestOn<armaturestage::ArmatureStage> {
protected:
    void SetUp() override
    {
        LuaTestOn<armaturestage::ArmatureStage>::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        dir = testsupport::makeTemporaryFolder("picker-binding-");
        ASSERT_FALSE(dir.empty());
        // The sheet is written before the search path is added; if it can not be written, the test
        // stops here.
        ASSERT_TRUE(colourpicker::writeSheet(dir));
        engine::CCFileUtils::sharedFileUtils()->addSearchPath(dir.c_str());
    }
    // The base tear-down runs first. The file utilities are then purged, which drops the added
    // search path, and the folder is removed last.
    void TearDown() override
    {
        lua_settop(L, 0);
        engine::CCPoolManager::sharedPoolManager()->pop();
        LuaTestOn<armaturestage::ArmatureStage>::TearDown();
        engine::CCFileUtils::purgeFileUtils();
        // Given an error code, remove_all reports a failure there instead of throwing, so a folder
        // that can not be deleted does not fail tear-down.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::string dir;
};

TEST_F(ControlBindingTest, TheButtonsMarginsAndThePickersPartsAreReachable)
{
    run("b = CCControlButton:create('go', 'sans', 12)");
    // The margin constants read 8 and 2, the same values the button reports for its horizontal
    // origin and vertical margin.
    EXPECT_EQ("8 2 8 2", eval("CCControlButtonMarginLR .. ' ' .. CCControlButtonMarginTB .. ' ' .. "
                              "b:getHorizontalOrigin() .. ' ' .. b:getVerticalMargin()"));
    run(R"(
        p = CCControlColourPicker:create()
        p:setColor(ccc3(0, 255, 255))
        hue, disc = p:getHuePicker(), p:getcolourPicker()
    )");
    // Cyan, (0, 255, 255), has hue 180, which is 180 / 360 = 0.5 of the ring, with full saturation
    // and brightness.
    EXPECT_EQ("CCControlHuePicker CCControlSaturationBrightnessPicker 180 0.5 1 1",
              eval("table.concat({tolua.type(hue), tolua.type(disc), hue:getHue(), hue:getHuePercentage(), "
                   "disc:getSaturation(), disc:getBrightness()}, ' ')"));
    // Hue 90 is 90 / 360 = 0.25. The slider must also sit more than 10 below the start position
    // plus half the background's height.
    run("hue:setHue(90)");
    EXPECT_EQ("90 0.25 true", eval("hue:getHue() .. ' ' .. hue:getHuePercentage() .. ' ' .. "
                                   "tostring(hue:getSlider():getPositionY() < hue:getStartPos().y + "
                                   "hue:getBackground():getContentSize().height / 2 - 10)"))
        << "hue 90 puts the marker at the bottom of the ring";
}

} // namespace

} // namespace armature_binding_test
