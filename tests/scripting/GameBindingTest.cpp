// The game's script binding seen from scripts, through the real stack: the
// player data with its records and packages, items held by weak reference,
// tab tables, pooled sprites and actions, the packer against the fake game
// server, and the named constants. Every snippet runs as the client runs
// scripts; what it leaves is compared as text.
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Classes/CPObjectPool.h"
#include "Classes/DPlayerData.h"
#include "Classes/LuaSupport.h"
#include "Classes/LuaSupportManual.h"
#include "Classes/ScriptEntryPoints.h"
#include "Classes/item/ItemManager.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCTTFTextureManager.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/ServerLink.h"
#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/actions/CCActionManager.h"
#include "tests/Classes/CharacterDataSample.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/scripting/LuaTestSupport.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/NetTestUtil.h"
#include "tests/support/PollUntil.h"

namespace game_binding_test {

namespace {

// Fixture for every test below: one Lua state on the GL scene fixture, with the game's bindings
// opened over the engine's, the sample tab tables loaded and the singleton player data filled from
// the sample character. Snippets reach that player only through the globals P, C and B, which
// SetUp defines.
class GameBindingTest : public testsupport::LuaTestOn<scenetest::GLSceneTest> {
protected:
    // The order of steps matters. The tables and the net services are set up before the base SetUp
    // runs. The game bindings are opened after it, because they register into L, which exists only
    // once the base SetUp has run.
    void SetUp() override
    {
        // The bundle holds the sample tables for the length of one test. TearDown resets it as its
        // very last step, after the singletons are released.
        m_bundle = std::make_unique<tabletest::SampleBundle>();
        tabletest::SampleBundle::loadAll();
        // The table's first header column is marked with '$', followed by two rows: id 7 'sword'
        // with spot 3,4 and tint 10,20,30, and id 8 'axe' with an empty spot and tint. The
        // snippets open it as 'config/script_table.txt' and expect a count of 2, 'sword' in row 0
        // and 'axe' in row 1. Reading row 1's empty spot into a point gives false.
        m_bundle->table("script_table.txt", "$id\tname\tspot\ttint\n7\tsword\t3,4\t10,20,30\n8\taxe\t\t\n");
        // Cleared before the Lua state exists, so no handler or state set by an earlier test is
        // still installed. TearDown clears it once more.
        resetNetServices();
        LuaTestOn::SetUp();
        // The generated part of the game binding is opened first. The hand-written part follows on
        // the same state.
        tolua_Game_open(L);
        tolua_Game_open_manual(L);
        // Empties whatever the open calls left on the stack, so each run and eval in the tests
        // starts from an empty stack.
        lua_settop(L, 0);
        // The sample character passes through chartest::throughTheWire before InitData sees it.
        // The player data is therefore built from that result rather than from the sample object
        // itself.
        chartest::S2C_CharacterData sample = chartest::sampleCharacter();
        DPlayerData::GetInstance()->InitData(chartest::throughTheWire(sample));
        // P is the player data singleton, C its m_PlayerData record, and B the base data inside
        // C's full data. Every snippet and case below is written against these three names.
        run("P = DPlayerData:GetInstance(); C = P.m_PlayerData; B = C.playerFullData.playerBaseData");
    }
    // The base TearDown runs first. The singletons the snippets brought up are released only after
    // it.
    void TearDown() override
    {
        LuaTestOn::TearDown();
        // The singletons the snippets brought up go with the test.
        FuncAssemble::purge();
        // Empties the pool that the CP sprites and actions come from, so the next test starts
        // without objects left over from this one.
        ClearCPObjectPool();
        CCTTFTextureManager::releaseTTFTextureManager();
        resetNetServices();
        // Releases the sample tables last of all. It leaves the member null until the next SetUp.
        m_bundle.reset();
    }

    // The error a snippet raises, or "no error".
    std::string raised(const std::string& code)
    {
        // errorOf gives an empty string when the snippet runs without raising.
        std::string error = errorOf(code);
        // Mapping the empty result to "no error" lets a failed find print a readable value instead
        // of an empty one.
        return error.empty() ? "no error" : error;
    }

    // Owns the sample tab tables for the current test. It is null between tests.
    std::unique_ptr<tabletest::SampleBundle> m_bundle;
};

// One check against the shared Lua state: code runs first, and then result is evaluated and
// compared as text with expected.
struct Snippet {
    const char* what;
    // An empty string is allowed here. The entry then tests only what result reads from state that
    // already exists.
    const char* code;     // run first (may be empty)
    const char* result;   // then evaluated with tostring
    // The exact text that the evaluated result must produce.
    const char* expected;
};

// The entries run in order in a single Lua state, so later ones depend on globals left by earlier
// ones. 'tab table objects are filled' reuses t from the entry before it, and the test checks
// root, b, d, eb and r after the loop. Gold is 5000, so CheckHaveGold(5000) is true and
// CheckHaveGold(5001) is false. ABILITY_TYPE_BATTLE_POWER is 16, so + 1 reaches index 17 of an
// array counted from 1. getCurrentVipLevel returns four values: the result, 5, and then the three
// reference arguments.
const Snippet kSnippets[] = {
    // Player data: functions, variables, records and arrays.
    {"currencies and level", "", "table.concat({P:GetGold(), P:GetCristal(), P:GetLevel(), "
                                 "tostring(P:CheckHaveGold(5000)), tostring(P:CheckHaveGold(5001))}, ' ')",
     "5000 300 25 true false"},
    {"64-bit ids", "", "tostring(P:GetLocalPlayerid()) .. ' ' .. tostring(P:GetLocalPlayerid() == B.roleId)",
     "1152921504606847042 true"},
    {"base record", "", "B.name .. ' ' .. B.level .. ' ' .. B.packageCapacity .. ' ' .. tolua.type(B)",
     "\xE6\xB5\x8B\xE8\xAF\x95 25 60 SPlayerBaseData"},
    {"status array from 1", "", "C.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER + 1]", "1234"},
    {"reference results come back after the result", "",
     "select('#', P:getCurrentVipLevel(0, 0, 0)) .. ' ' .. P:getCurrentVipLevel(0, 0, 0)", "4 5"},
    {"variables are writable", "P.m_PetID = 7; P.sq2AbilityValues[10] = 3; B.mallItems[1].price = 9; "
                               "P:SetShowPK(true); B.selfIntroduce = 'hi'",
     "table.concat({P.m_PetID, P.sq2AbilityValues[10], B.mallItems[1].price, tostring(P:GetShowPK()), "
     "B.selfIntroduce}, ' ')",
     "7 3 9 true hi"},
    {"worn item", "", "tolua.type(P:GetEquipmentData(EQUIPMENT_TYPE_MAIN_WEAPON)) .. ' ' .. "
                      "tostring(P:GetEquipmentData(EQUIPMENT_TYPE_MAIN_WEAPON).uniqueId)",
     "ItemEquipLua 5001"},
    {"unknown item", "", "P:GetItem(12345)", "nil"},
    {"package elements by class", "",
     "table.concat({tolua.type(C.playerPackage.backpack[1]), tostring(C.playerPackage.backpack[1].uniqueId), "
     "tolua.type(C.playerPackage.warehouse[1]), tolua.type(C.playerPackage.warehouse[2]), "
     "C.playerPackage.warehouse[1].stackCount}, ' ')",
     "ItemEquipLua 6001 ItemSuppleLua ItemMiscLua 12"},
    {"array lengths", "",
     "table.concat({#C.playerPackage.backpack, #C.playerPackage.warehouse, #C.playerPackage.mercenaryEuqip, "
     "#C.mercenaryList.mercenaries, #C.playerStatus.abilityData, #B.mallItems, #P.sq2AbilityValues, "
     "#P:GetItem(6001).m_jewelProperty, #C.mercenaryList.mercenaries[1].baseData.inventory}, ' ')",
     "4 2 2 3 27 6 10 4 4"},
    {"mercenary records", "", "table.concat({C.mercenaryList.mercenaries[2].baseData.id, "
                              "tostring(C.mercenaryList.mercenaries[2].baseData.inventory[1])}, ' ')",
     "2 7001"},
    {"equipment members", "e = P:GetItem(6001); e:SetEnhancedLevel(4); e:SetBind(true)",
     "table.concat({e:GetTypeId(), e.m_enhancedLevel, tostring(e:bind()), tostring(e:DropSafe()), e.baseFlag, "
     "select('#', e:GetSpecialLevel(0)), e.m_jewelProperty[1], ItemEquipLua.STR, ItemEquipLua.RED, "
     "tostring(e:IsItemClass(ITEM_CLASS_EQUIPMENT))}, ' ')",
     "0 4 true false 1 2 0 0 5 true"},
    {"the honour a fusion with a piece costs", "P.sqrhsw = 1500; e = P:GetItem(6001); plain = e:Credit(); "
                                              "e.m_specialProperty = 3",
     "plain .. ' ' .. e:Credit()", "0 1500"},
    {"static and member colour", "", "ItemEquipLua:getColor(0).r .. ' ' .. tolua.type(P:GetItem(6001):getColor())",
     "255 ccColor3B"},
    {"settings", "P:SetFightZw(true); P:SetItemIsProtect(6001, true)",
     "tostring(P:GetFightZw()) .. ' ' .. tostring(P:GetItemIsProtect(6001)) .. ' ' .. "
     "tostring(P:GetItemIsProtect(6002))",
     "true true false"},
    // Tables.
    {"tab table", "t = TFReader:create('config/script_table.txt')",
     "table.concat({t:GetItemCount(), tostring(t:ContainsKey('name')), t:GetItem(1, 'name'), "
     "select(2, t:Read(0, 'name', '')), select(2, t:Read(0, 'id', 0)), tostring(t:Read(1, 'spot', CCPoint(0, 0))), "
     "tolua.type(t)}, ' ')",
     "2 true axe sword 7 false TFReader"},
    {"tab table objects are filled", "p = CCPoint(0, 0); c = ccc3(0, 0, 0); t:Read(0, 'spot', p); "
                                     "t:Read(0, 'tint', c)",
     "p.x .. ',' .. p.y .. ' ' .. c.r .. ',' .. c.g .. ',' .. c.b", "3,4 10,20,30"},
    // Pooled sprites and actions.
    {"pooled sprite", "s = CPSprite:create(); s:setBaseScale(2); s:setGrayColorMode(true)",
     "tolua.type(s) .. ' ' .. s:getScale() .. ' ' .. tolua.type(CPSprite:create('missing.png'))", "CPSprite 2 nil"},
    {"scale overloads", "a2 = CPScaleTo:create(1, 2); a3 = CPScaleTo:create(1, 2, 3)",
     "table.concat({tolua.type(a2), a2:getDuration(), tolua.type(a3)}, ' ')", "CPScaleTo 1 CPScaleTo"},
    {"pooled actions", "",
     "table.concat({tolua.type(CPMoveTo:create(1, CCPoint(1, 2))), tolua.type(CPFadeIn:create(0.5)), "
     "tolua.type(CPTintTo:createForAddColor(1, 1, 2, 3)), tolua.type(CPRemoveSelf:create()), "
     "tolua.type(CPRepeatForever:create(CPRotateBy:create(1, 90))), tolua.type(CPDelayTime:create(2)), "
     "tolua.type(CPCallFuncN:create(function() end)), tolua.type(UILoadingbarTo:create(1, 50))}, ' ')",
     "CPMoveTo CPFadeIn CPTintTo CPRemoveSelf CPRepeatForever CPDelayTime CPCallFuncN UILoadingbarTo"},
    // Widgets, the game's own widgets, dialogs and the widget loader.
    {"widgets found by name come as their own class",
     "root = Layout:create(); b = Button:create(); b:setName('ok'); b:setTitleText('Go'); root:addChild(b); "
     "l = Label:create(); l:setName('text'); l:setText('hi'); root:addChild(l); bar = Slider:create(); "
     "bar:setPercent(30)",
     "table.concat({tolua.type(root:getChildByName('ok')), tolua.type(UIHelper:seekWidgetByName(root, 'text')), "
     "root:getChildByName('ok'):getTitleText(), UIHelper:seekWidgetByName(root, 'text'):getStringValue(), "
     "bar:getPercent(), tostring(rawequal(root:getChildByName('ok'), b))}, ' ')",
     "Button Label Go hi 30 true"},
    {"rich text and its widgets", "r = UIStaticRichText:createWithString('abc', 200, 2); "
                                  "s = UISRTButton:createWithString('go'); s:setString('went')",
     "table.concat({r:getStringValue(), tolua.type(r:getStaticRichText()), r:getStaticRichText():getString(), "
     "s:getStaticRichText():getString(), tolua.type(CCStaticRichText:createWithString('x', 'DejaVu Sans', 12))}, ' ')",
     "abc CCStaticRichText abc went CCStaticRichText"},
    {"energy bar", "eb = UIEnergyBar:create(); eb:setDirection(LoadingBarTypeRight); eb:setPercent(40, false)",
     "eb:getPercent() .. ' ' .. eb:getDirection()", "40 1"},
    {"item icon", "v = UIItemImageView:create(P:GetItem(6001)); v:SetUserData(i64.new(1099511627776) + 1)",
     "table.concat({tolua.type(v), tostring(v:GetUniqueId()), tostring(v:GetUserData()), v:GetItemTemplateId() == P:GetItem(6001).templateId and "
     "'same' or 'other', tolua.type(v:GetDummyItem()), tostring(UIItemImageView:create(999999))}, ' ')",
     "UIItemImageView 6001 1099511627777 same ItemEquipLua nil"},
    {"scene singletons while no scene runs", "",
     "table.concat({tostring(SceneMain:sharedSceneMain()), tostring(SceneLogin:sharedSceneLogin()), "
     "tostring(LayerRoot:sharedLayerRoot()), type(LayerMall.sharedLayerMall), tostring(LayerFaction:sharedInstance()), "
     "tostring(LayerBattle:sharedLayerBattle())}, ' ')",
     "nil nil nil function nil nil"},
    {"dialogs and the loader", "d = UIPopupLayer:create(); d:addLuaHandler('ok', function() end)",
     "table.concat({tolua.type(d), tostring(d:GetRootWidget()), tostring(d:GetParent()), "
     "tolua.type(FuncAssemble:singleton()), tostring(FuncAssemble:singleton():LoadWidgetFromJsonFile('none.json'))}, "
     "' ')",
     "UIPopupLayer nil nil FuncAssemble nil"},
    {"award icons and captions", "iv = ImageView:create()",
     "table.concat({select('#', LoadAwardImageEx(1, 10, 0, iv, 0)), select(2, LoadAwardImageEx(1, 10, 0, iv, 0)), "
     "'[' .. LoadAwardImage(2, 999999, 1, iv) .. ']', '[' .. LoadAwardImage(2, 999999, 1, nil) .. ']'}, ' ')",
     "2 300 [] []"},
};

// Runs every snippet in turn. It then ends the frame and checks that widgets no one holds are now
// read as null.
TEST_F(GameBindingTest, SnippetsReachThePlayerDataItemsTablesAndPooledObjects)
{
    for (const Snippet& s : kSnippets) {
        // Names the failing entry in the output, since every entry shares the same EXPECT line.
        SCOPED_TRACE(s.what);
        // Runs before the result is evaluated, so the result sees any globals and changes the code
        // makes.
        run(s.code);
        EXPECT_EQ(s.expected, eval(s.result));
    }
    // The frame ends: widgets and dialogs nothing holds are gone and read as
    // null, never as freed memory.
    engine::CCPoolManager::sharedPoolManager()->pop();
    // After the pool pop, the widgets and dialog that the snippets made but never added to a
    // running scene or retained must all read as null. The five globals are checked in one string,
    // so a single mismatch shows which one failed.
    EXPECT_EQ("true true true true true", eval("tostring(tolua.isnull(root)) .. ' ' .. tostring(tolua.isnull(b)) .. ' ' "
                                               ".. tostring(tolua.isnull(d)) .. ' ' .. tostring(tolua.isnull(eb)) .. "
                                               "' ' .. tostring(tolua.isnull(r))"));
    // Using a widget after it has gone raises the binding's invalid 'self' error instead of
    // reaching the object.
    EXPECT_NE(std::string::npos, raised("b:getTitleText()").find("invalid 'self' in function 'getTitleText'"));
}

// Each case must raise an error containing its fragment. A case that runs without raising yields
// "no error", and the find then fails.
TEST_F(GameBindingTest, WrongArgumentsAndSelvesRaiseTheBindingErrors)
{
    // Bounds in the cases come from the sample data. The backpack holds 4 items, so both index 0
    // and index 5 are out of range. sq2AbilityValues holds 10 entries, so index 11 is out of
    // range.
    struct Case {
        const char* code;
        // Matched with find, so any prefix Lua adds to the message, such as the chunk position,
        // does not matter.
        const char* fragment;
    } cases[] = {
        {"CPScaleTo:create('x')", "error in function 'create'"},
        {"P:GetItem({})", "error in function 'GetItem'"},
        {"P.GetGold(nil)", "invalid 'self' in function 'GetGold'"},
        {"P:SetShowPK(1, 2)", "error in function 'SetShowPK'"},
        {"P.m_PetID = 'seven'", "invalid type in variable assignment"},
        {"local x = C.playerPackage.backpack[0]", "array indexing out of range."},
        {"local x = C.playerPackage.backpack[5]", "array indexing out of range."},
        {"local x = C.playerPackage.backpack['a']", "invalid type in array indexing."},
        {"local x = P.sq2AbilityValues[11]", "array indexing out of range."},
        {"mp_pack_uint8(nil, 1)", "of 'mp_pack_uint8' is nil"},
        {"g_SendMsgMP(nil)", "of 'g_SendMsgMP' is nil"},
        {"CPRepeatForever:create(nil)", "of 'create' is nil"},
        {"CPSpeed:create(nil, 2)", "of 'create' is nil"},
        // Functions taking an item take no item without following it.
        {"P:SetEquipmnetData(nil, 0) P:UpdateEquipItem(nil, 0) P:AddItemFromMercenary(nil) "
         "P:UpdateMercenaryItem(nil) P:IsEquipmentBetter(nil) P:IsMercenaryEquipmentBetter(nil, 0) "
         "UseItemConfirm(nil) UIItemImageView:create(nil) UIItemImageView:createDetail(nil) "
         "UIItemImageView:MakeItemDetail(nil, Layout:create(), nil, nil, 0, 0, 0, false) "
         "UIItemImageView:create(C.playerPackage.backpack[1].templateId):UpdateUI(nil) error('survived')", "survived"},
        {"P:GetItem(6001).GetTypeId(B)", "error in function 'GetTypeId'"},
    };
    // The long case ends in error('survived'). Getting that error back, and not another one, shows
    // that every earlier call given nil or a bare template id returned without raising.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each case runs through raised, so a case that completes without error reports the text
        // "no error".
        std::string error = raised(c.code);
        EXPECT_NE(std::string::npos, error.find(c.fragment)) << error;
    }
}

// A reference to an item the store and the packages dropped names nothing:
// every use raises the invalid-self error, and views taken earlier neither
// keep the item nor point into the vectors that held it.
TEST_F(GameBindingTest, ReferencesToDroppedItemsRaiseAndViewsNeverDangle)
{
    // Takes views while the item and vectors still exist: e is the item, jewels its jewel array,
    // bag the backpack view, merc one mercenary record, mercs the mercenary vector view, and first
    // the first backpack element.
    run("e = P:GetItem(6001); jewels = e.m_jewelProperty; bag = C.playerPackage.backpack; "
        "merc = C.mercenaryList.mercenaries[2]; mercs = C.mercenaryList.mercenaries; first = bag[1]");
    // Confirms e names an equipment item before the drop, so the errors below can only come from
    // the drop.
    ASSERT_EQ("ItemEquipLua", eval("tolua.type(e)"));
    DPlayerData* player = DPlayerData::GetInstance();
    // Drops the item from the store. The next lines empty the package vectors that also held it.
    ItemManager::GetInstance()->RemoveItem(chartest::kBagWeapon);
    // clear with shrink_to_fit releases the vector storage itself. A view that still pointed into
    // that storage would read freed memory, and the sanitizer build would see it.
    player->m_PlayerData.playerPackage.backpack.clear();
    player->m_PlayerData.playerPackage.backpack.shrink_to_fit();
    player->m_PlayerData.mercenaryList.mercenaries.clear();
    player->m_PlayerData.mercenaryList.mercenaries.shrink_to_fit();
    // A full collection runs before the checks. Only userdata that no global still refers to can
    // be collected; the views taken above all remain in globals.
    lua_gc(L, LUA_GCCOLLECT, 0);

    // The statement form and the return form of the same call both have to raise.
    EXPECT_NE(std::string::npos, raised("e:GetTypeId()").find("invalid 'self' in function 'GetTypeId'"));
    EXPECT_NE(std::string::npos, raised("return e:GetTypeId()").find("invalid 'self' in function 'GetTypeId'"));
    // first was read from bag[1] before the clear. It now names nothing and does not read the old
    // element.
    EXPECT_NE(std::string::npos, raised("return first.uniqueId").find("invalid 'self' in accessing variable 'uniqueId'"));
    // The jewel array view of the dropped item refuses its elements as well.
    EXPECT_NE(std::string::npos, raised("return jewels[1]").find("invalid 'self'"));
    // The backpack view reads the vector as it is now. With zero elements, index 1 is out of range
    // and the length is 0.
    EXPECT_NE(std::string::npos, raised("return bag[1]").find("array indexing out of range."));
    EXPECT_EQ("0", eval("#bag"));
    // The mercenary vector view behaves the same way on the emptied vector.
    EXPECT_NE(std::string::npos, raised("return mercs[1]").find("array indexing out of range."));
    // The record read before the vector changed is a copy of its own.
    EXPECT_EQ("2 7001", eval("merc.baseData.id .. ' ' .. tostring(merc.baseData.inventory[1])"));
    // Functions taking an item see the dropped one as none.
    EXPECT_EQ("false", eval("P:IsEquipmentBetter(e)"));
    // An array view keeps the object it belongs to alive.
    run("local r = C.mercenaryList; r = nil; mercs = nil; merc2 = P:GetItem(6002); "
        "jewels2 = merc2.m_jewelProperty; merc2 = nil; "
        "stats = P.m_PlayerData.playerStatus.abilityData");
    // With r, mercs and merc2 set to nil, a collection could free their userdata. jewels2 and
    // stats must still read through to their owners afterwards.
    lua_gc(L, LUA_GCCOLLECT, 0);
    // 0 is the first jewel value of item 6002, and 1234 is the battle power at index 17.
    EXPECT_EQ("0 1234", eval("jewels2[1] .. ' ' .. stats[ABILITY_TYPE_BATTLE_POWER + 1]"));
}

// Objects from the CP pool that a script still refers to become null once the pool recycles them.
// A pooled action that is still running on a node is not recycled.
TEST_F(GameBindingTest, PooledObjectsScriptsKeptReadAsNullOnceRecycled)
{
    // s and a are held only by script globals. kept is running on node, which is retained, so the
    // action manager also holds kept.
    run("s = CPSprite:create(); a = CPFadeOut:create(1); kept = CPFadeIn:create(1); node = CCNode:create(); "
        "node:retain(); node:runAction(kept)");
    // After three pool updates, s and a must read as null while kept, still running, must not.
    for (int i = 0; i < 3; ++i)
        UpdateCPObjectPool();
    EXPECT_EQ("true true false", eval("tostring(tolua.isnull(s)) .. ' ' .. tostring(tolua.isnull(a)) .. ' ' .. "
                                      "tostring(tolua.isnull(kept))"));
    // A call on the recycled sprite raises the invalid 'self' error instead of reaching the reused
    // object.
    EXPECT_NE(std::string::npos, raised("s:setBaseScale(1)").find("invalid 'self'"));
    // The next request gets a fresh handle for the recycled object.
    EXPECT_EQ("false", eval("tolua.isnull(CPSprite:create())"));
    // Stops kept and then releases node, undoing the retain made at the start of the test.
    run("node:stopAllActions(); node:release()");
}

// CPCallFunc calls its function with no arguments. CPCallFuncN passes the node that runs it.
TEST_F(GameBindingTest, CallFuncActionsCallTheirScriptFunctions)
{
    // node:onEnter() makes the node a running node before its action starts, and onExit at the end
    // undoes it. The sequence array is built inside a function that is called right away, so the
    // array exists only as the argument to CPSequence:create.
    run("got = {}; node = CCNode:create(); node:retain(); node:onEnter(); "
        "node:runAction(CPSequence:create((function() local a = CCArray:create(); "
        "a:addObject(CPCallFunc:create(function() got[#got + 1] = 'func' end)); "
        "a:addObject(CPCallFuncN:create(function(n) got[#got + 1] = tostring(rawequal(n, node)) end)); "
        "return a end)()))");
    // A single action manager update of 0.1 s steps the sequence. Both call actions have to fire
    // in that one update, and in order.
    engine::CCDirector::sharedDirector()->getActionManager()->update(0.1f);
    // 'func' comes first from CPCallFunc. 'true' follows because the node that CPCallFuncN passes
    // is rawequal to node.
    EXPECT_EQ("func true", eval("table.concat(got, ' ')"));
    // Stops the sequence and undoes the onEnter and the retain.
    run("node:stopAllActions(); node:onExit(); node:release()");
}

// Scripts can call any bound function, and any class's metamethods and
// collector, with anything: a nil, the class table, a plain table, a
// userdata of another kind, an object of another class. Every such call is
// refused or answered; none follows a pointer it was not given.
TEST_F(GameBindingTest, EveryBoundFunctionAndMetamethodSurvivesWrongArguments)
{
    // Every function in each listed class gets ten calls: none, nils, the class table, plain
    // tables, an i64 userdata, a sprite, a reader, an item and a mercenary record. pcall catches
    // each error, so the test fails only if a call crashes or corrupts the objects it was given.
    // The skip table leaves out calls that would tear down the fixture. The listed globals then
    // get three calls each.
    run("local classes = {'CPSprite', 'CPRepeatForever', 'CPSequence', 'CPCallFunc', 'CPCallFuncN', 'CPRemoveSelf', "
        "  'CPDelayTime', 'CPHide', 'CPShow', 'CPMoveTo', 'CPMoveBy', 'CPJumpTo', 'CPFadeOut', 'CPFadeIn', "
        "  'CPRotateTo', 'CPRotateBy', 'CPSpeed', 'CPClipTo', 'UILoadingbarTo', 'CPScaleTo', 'CPTintTo', 'CPAnimate', "
        "  'TFReader', 'ItemBaseLua', 'ItemEquipLua', 'SPlayerBaseData', 'SMercenaryData', 'DPlayerData', "
        "  'CCStaticRichText', 'UIStaticRichText', 'UISRTButton', 'UIEnergyBar', 'UIItemImageView', 'FuncAssemble', "
        "  'UILayerEx', 'UIPopupLayer', 'UIHelperOverlayer', 'ImplHelperOverlayer', 'Widget', 'Button', "
        "  'ListView', 'TouchGroup', 'CCNode', 'ccColor3B'} "
        // Calls that would end the fixture's world rather than test a binding.
        "local skip = {purge = true, attachToScene = true, OneKeyChangePlayerEquips = true, "
        "  OneKeyChangeMercenaryEquips = true, CaptureAndFadeOut = true} "
        "local sprite, reader, item = CPSprite:create(), TFReader:create('config/script_table.txt'), P:GetItem(6001) "
        "local record = C.mercenaryList.mercenaries[1] "
        "for _, name in ipairs(classes) do "
        "  local class = _G[name] "
        "  for key, f in pairs(class) do "
        "    if type(f) == 'function' and not skip[key] then "
        "      pcall(f) pcall(f, nil, nil, nil) pcall(f, class, nil, nil, nil) pcall(f, {}, {}, {}) "
        "      pcall(f, i64.new(1), 2) pcall(f, sprite, nil, nil) pcall(f, sprite, {}, 1) pcall(f, reader) "
        "      pcall(f, item, 1) pcall(f, record) "
        "    end "
        "  end "
        "end "
        "for _, name in ipairs({'mp_clear', 'mp_pack_nil', 'mp_unpack_nil', 'mp_unpack_uint64', 'g_SendMsgMP', "
        "  'CreateAnimationOnly', 'CreateAnimation', 'UseItemConfirm', 'LShowMessage', 'LoadAwardImage', 'LoadAwardImageEx'}) do "
        "  pcall(_G[name], nil, nil, nil, nil) pcall(_G[name], {}, 1, 2) pcall(_G[name], sprite, 1, 2) "
        "end");
    // The objects the calls were given are still sound.
    EXPECT_EQ("2 4 ItemEquipLua", eval("TFReader:create('config/script_table.txt'):GetItemCount() .. ' ' .. "
                                       "#C.playerPackage.backpack .. ' ' .. tolua.type(P:GetItem(6001))"));
}

// The constants scripts know by name, with their values.
const struct {
    // The global name a script uses for the constant.
    const char* name;
    // Signed, because SCREENT_INIT is -1. Each value is compared as a lua_Number.
    long value;
} kConstants[] = {
    {"SCREENT_INIT", -1},
    {"SCREEN_PORTRAITOP", 0},
    {"SCREEN_PORTRAIDOWN", 2},
    {"SCREEN_TWITTERLATORRIGHT", 3},
    {"SCREEN_TWITTERLATORLEFT", 1},
    {"UI_TEX_TYPE_LOCAL", 0},
    {"UI_TEX_TYPE_PLIST", 1},
    {"TOUCH_EVENT_BEGAN", 0},
    {"TOUCH_EVENT_MOVED", 1},
    {"TOUCH_EVENT_ENDED", 2},
    {"TOUCH_EVENT_CANCELED", 3},
    {"LoadingBarTypeLeft", 0},
    {"LoadingBarTypeRight", 1},
    {"MBT_OK", 0},
    {"MBT_OKCANCEL", 1},
    {"MBT_LOGINOUTLV", 2},
    {"MBT_LOGINOUTNOM", 3},
    {"MBT_LOGINOUTNOTIME", 4},
    {"MBT_LOGINOUT", 5},
    {"MBT_CUSTOM", 6},
    {"MBT_BOX", 7},
    {"MBT_CHARGE_GIFT", 8},
    {"MBT_USEALL", 9},
    {"MBT_GEMLVUP", 10},
    {"MBT_CANCELCUSTOM", 11},
    {"TLT_Null", 0},
    {"TLT_BAG", 1},
    {"TLT_PlayerBody", 2},
    {"TLT_InheritSelect", 3},
    {"TLT_RemakeSelect", 4},
    {"TLT_EquipSelect", 5},
    {"TLT_EmbedSelect", 6},
    {"TLT_ViewOtherEquip", 7},
    {"TLT_Build", 8},
    {"TLT_Mall", 9},
    {"TLT_Activity", 10},
    {"EST_SQ_NULL", 0},
    {"EST_SQ_NOR", 1},
    {"EST_SQ_CRIDET", 2},
    {"EST_SQ_GOD", 4},
    {"FACTION_PRIVILEGE_BATTLE_POWER_LIMIT", 0},
    {"FACTION_PRIVILEGE_ANNOUNCEMENT", 1},
    {"FACTION_PRIVILEGE_APPOINT", 2},
    {"FACTION_PRIVILEGE_KICKOUT", 3},
    {"FACTION_PRIVILEGE_OPEN_BOSS", 4},
    {"FACTION_PRIVILEGE_MAX", 5},
    {"FACTION_CAREER_CIVILIAN", 0},
    {"FACTION_CAREER_VICE_PRESIDENT", 1},
    {"FACTION_CAREER_PRESIDENT", 2},
    {"FACTION_CAREER_MAX", 3},
    {"CREATE_FACTION_RESULT_OK", 0},
    {"CREATE_FACTION_RESULT_MEMBER_OF_ANOTHER_FACTION", 1},
    {"CREATE_FACTION_RESULT_NOT_ENOUGH_LEVEL", 2},
    {"CREATE_FACTION_RESULT_NOT_ENOUGH_MONEY", 3},
    {"CREATE_FACTION_RESULT_DATABASE_ERROR", 5},
    {"CREATE_FACTION_RESULT_TOO_MANY_FACTION", 6},
    {"CREATE_FACTION_RESULT_NAME_DUPLICATE", 7},
    {"CREATE_FACTION_RESULT_NAME_TOO_LONG", 8},
    {"FACTION_MANOR_STATUS_NONE", 0},
    {"FACTION_MANOR_STATUS_SEARCH", 1},
    {"FACTION_MANOR_STATUS_CAPTURE", 2},
    {"FACTION_MANOR_STATUS_CHALLENGE", 3},
    {"FACTION_MANOR_STATUS_PREPARE", 4},
    {"FIGHT_BUFF_TYPE_FBT_VERTIGO", 0},
    {"FIGHT_BUFF_TYPE_FBT_SHIELDWALL", 1},
    {"FIGHT_BUFF_TYPE_FBT_BATTLESHOUT", 2},
    {"FIGHT_BUFF_TYPE_FBT_MORTALSTRIKE", 3},
    {"FIGHT_BUFF_TYPE_FBT_SUNDERARMOR", 4},
    {"FIGHT_BUFF_TYPE_FBT_FRANTIC", 5},
    {"FIGHT_BUFF_TYPE_FBT_DECDAMAGE", 6},
    {"FIGHT_BUFF_TYPE_FBT_ICEARMOR", 7},
    {"FIGHT_BUFF_TYPE_FBT_FIRESTORM", 8},
    {"FIGHT_BUFF_TYPE_FBT_MANASHIELD", 9},
    {"FIGHT_BUFF_TYPE_FBT_POISON", 10},
    {"FIGHT_BUFF_TYPE_FBT_ARCANESHOT", 11},
    {"FIGHT_BUFF_TYPE_FBT_BLINDING", 12},
    {"FIGHT_BUFF_TYPE_FBT_ASPECTHAWK", 13},
    {"FIGHT_BUFF_TYPE_FBT_SILENCE", 14},
    {"FIGHT_BUFF_TYPE_FBT_HIDE", 15},
    {"FIGHT_BUFF_TYPE_FBT_FROZEN", 16},
    {"FRAME_RESULT_TYPE_FRT_ATTACK", 0},
    {"FRAME_RESULT_TYPE_FRT_SKIP", 1},
    {"FRAME_RESULT_TYPE_FRT_FIRESTORM", 2},
    {"FRAME_RESULT_TYPE_FRT_POISON", 3},
    {"ATTACK_RESULT_TYPE_ART_HIT", 0},
    {"ATTACK_RESULT_TYPE_ART_MISS", 1},
    {"ATTACK_RESULT_TYPE_ART_CRIT", 2},
    {"ATTACK_RESULT_TYPE_ART_ADDHP", 3},
    {"ATTACK_RESULT_TYPE_ART_ADDMP", 4},
    {"ATTACK_RESULT_TYPE_ART_DECMP", 5},
    {"ATTACK_RESULT_TYPE_ART_DECMP_CRIT", 6},
    {"HPMP_RESULT_TYPE_HRT_ADDHP", 0},
    {"HPMP_RESULT_TYPE_HRT_ADDMP", 1},
    {"HPMP_RESULT_TYPE_HRT_DECHP", 2},
    {"HPMP_RESULT_TYPE_HRT_DECMP", 3},
    {"FIGHT_RESULT_TYPE_FRT_WIN", 0},
    {"FIGHT_RESULT_TYPE_FFR_LOSE", 1},
    {"FIGHT_RESULT_TYPE_FFR_ENEMYAWAY", 2},
    {"FIGHT_BATTLE_TYPE_FBT_MONSTERMAP", 0},
    {"FIGHT_BATTLE_TYPE_FBT_MONSTERBOSS", 1},
    {"FIGHT_BATTLE_TYPE_FBT_AREANMAP", 2},
    {"FIGHT_BATTLE_TYPE_FBT_QUICKFIGHT", 3},
    {"GROPFHT_TYPE_GFT_NOOPEN", 0},
    {"GROPFHT_TYPE_GFT_FIGHTING", 1},
    {"FREPORT_WIN_TYPE_FWT_AWIN", 0},
    {"FREPORT_WIN_TYPE_FWT_BWIN", 1},
    {"ADD_ITEM_RESULT_OK", 0},
    {"ADD_ITEM_RESULT_CONFIG_NOT_FOUND", 1},
    {"ADD_ITEM_RESULT_BACKPACK_FULL", 2},
    {"ADD_ITEM_RESULT_ITEM_NOT_EXIST", 3},
    {"ADD_ITEM_RESULT_ITEM_HAS_OWNER", 4},
    {"ADD_ITEM_RESULT_STOREHOUSE_FULL", 5},
    {"LOGIN_RESULT_SUCCEED", 0},
    {"LOGIN_RESULT_AUTHORIZE_FAILED", 1},
    {"LOGIN_RESULT_REQUIRE_UPGRADE", 2},
    {"ROLE_LIST_RESULT_SUCCEED", 0},
    {"ROLE_LIST_RESULT_CREATE_FAILED", 1},
    {"ROLE_LIST_RESULT_CANT_CREATE_MORE_CHARACTER", 2},
    {"ROLE_LIST_RESULT_CANT_DELETE_NOT_EXIST_CHARACTER", 3},
    {"ROLE_LIST_RESULT_SELECT_CHARACTER_NOT_EXIST", 4},
    {"ENFORCE_TYPE_ENF_NORMAL", 0},
    {"ENFORCE_TYPE_ENF_ADVAN", 1},
    {"ENFORCE_TYPE_ENF_PLATINUM", 2},
    {"ENFORCE_TYPE_ENF_GOD", 3},
    {"CurrencyChange_TYPE_INCOME", 0},
    {"CurrencyChange_TYPE_OUTLAY", 1},
    {"CurrencyChange_TYPE_INCOME_BIND", 2},
    {"CurrencyChange_TYPE_OUTLAY_BIND", 3},
    {"SYNC_PROP_TYPE_level", 0},
    {"SYNC_PROP_TYPE_exp", 1},
    {"SYNC_PROP_TYPE_sceneId", 2},
    {"SYNC_PROP_TYPE_cristal", 3},
    {"SYNC_PROP_TYPE_money", 4},
    {"SYNC_PROP_TYPE_mapLine", 5},
    {"SYNC_PROP_TYPE_lastOlDay", 6},
    {"SYNC_PROP_TYPE_skillSet", 7},
    {"SYNC_PROP_TYPE_packageCapacity", 8},
    {"SYNC_PROP_TYPE_remakeValue", 9},
    {"SYNC_PROP_TYPE_gemExp", 10},
    {"SYNC_PROP_TYPE_battleSet", 11},
    {"SYNC_PROP_TYPE_totalCharge", 12},
    {"SYNC_PROP_TYPE_quickFightTimes", 13},
    {"SYNC_PROP_TYPE_activeMercenary", 14},
    {"SYNC_PROP_TYPE_arenaChallengeTimes", 15},
    {"SYNC_PROP_TYPE_honor", 16},
    {"SYNC_PROP_TYPE_remakeRefreshTimes", 17},
    {"SYNC_PROP_TYPE_mallBuyCoinTimes", 18},
    {"SYNC_PROP_TYPE_bossChallengeTimes", 19},
    {"SYNC_PROP_TYPE_mallRefreshTimes", 20},
    {"SYNC_PROP_TYPE_mCardLimitDay", 21},
    {"SYNC_PROP_TYPE_mCardGet", 22},
    {"SYNC_PROP_TYPE_SYNC_PROP_MAX", 23},
    {"ITEM_SOURCE_NOT_CARE", 0},
    {"ITEM_SOURCE_PICKUP", 1},
    {"ITEM_SOURCE_FACTION_SHOP", 2},
    {"ITEM_SOURCE_MAIL", 3},
    {"ITEM_SOURCE_REMAKE", 4},
    {"ITEM_SOURCE_REMAKE_BUILD", 5},
    {"ITEM_SOURCE_ACHIEVEMENT", 6},
    {"ITEM_SOURCE_USE_FEEDBACK", 7},
    {"GM_TYPE_GM_NOTICE", 1},
    {"GM_TYPE_GM_CHAT", 2},
    {"GM_TYPE_GM_USEORDER", 3},
    {"RACE_TYPE_WARRIOR", 0},
    {"RACE_TYPE_MAGE", 1},
    {"RACE_TYPE_HUNTER", 2},
    {"RACE_TYPE_MAX", 3},
    {"PACKAGE_TYPE_BACKPACK", 0},
    {"PACKAGE_TYPE_INVENTORY", 1},
    {"PACKAGE_TYPE_WAREHOUSE", 2},
    {"PACKAGE_TYPE_MERCINVENTORY", 3},
    {"PACKAGE_TYPE_MAX_PACKAGE", 4},
    {"ITEM_CLASS_EQUIPMENT", 0},
    {"ITEM_CLASS_SUPPLEMENT", 1},
    {"ITEM_CLASS_MISC", 2},
    {"EQUIPMENT_TYPE_MAIN_WEAPON", 0},
    {"EQUIPMENT_TYPE_SUB_WEAPON", 1},
    {"EQUIPMENT_TYPE_HEAD", 2},
    {"EQUIPMENT_TYPE_BODY", 3},
    {"EQUIPMENT_TYPE_LEG", 4},
    {"EQUIPMENT_TYPE_GLOVE", 5},
    {"EQUIPMENT_TYPE_RING", 6},
    {"EQUIPMENT_TYPE_NECKLACE", 7},
    {"EQUIPMENT_TYPE_WAIST", 8},
    {"EQUIPMENT_TYPE_BOOTS", 9},
    {"EQUIPMENT_TYPE_MAX_SIZE", 10},
    {"RELATION_TYPE_FRIEND", 0},
    {"RELATION_TYPE_ENEMY", 1},
    {"RELATION_TYPE_SECRETCHAT", 2},
    {"RELATION_TYPE_MAX", 3},
    {"SEX_TYPE_MALE", 0},
    {"SEX_TYPE_FEMALE", 1},
    {"MONEY_TYPE_GOLD", 0},
    {"MONEY_TYPE_CRISTAL", 1},
    {"ABILITY_TYPE_POWER", 0},
    {"ABILITY_TYPE_AGILITY", 1},
    {"ABILITY_TYPE_INTELLIGENCE", 2},
    {"ABILITY_TYPE_ENDURANCE", 3},
    {"ABILITY_TYPE_ARMOR", 4},
    {"ABILITY_TYPE_HP_MAX", 5},
    {"ABILITY_TYPE_MP_MAX", 6},
    {"ABILITY_TYPE_DAMAGE_MIN", 7},
    {"ABILITY_TYPE_DAMAGE_MAX", 8},
    {"ABILITY_TYPE_PHYSICS_DEF", 9},
    {"ABILITY_TYPE_MAGIC_DEF", 10},
    {"ABILITY_TYPE_CRITICAL", 11},
    {"ABILITY_TYPE_TENACITY", 12},
    {"ABILITY_TYPE_ACCURACY", 13},
    {"ABILITY_TYPE_DODGE", 14},
    {"ABILITY_TYPE_MP_RECOVER", 15},
    {"ABILITY_TYPE_BATTLE_POWER", 16},
    {"ABILITY_TYPE_S_HPRECOVER", 17},
    {"ABILITY_TYPE_S_DROPEQUIP", 18},
    {"ABILITY_TYPE_S_GLOD", 19},
    {"ABILITY_TYPE_S_CRITICAL", 20},
    {"ABILITY_TYPE_S_HP_MAX", 21},
    {"ABILITY_TYPE_S_EXP", 22},
    {"ABILITY_TYPE_S_RESIST_DB", 23},
    {"ABILITY_TYPE_S_DRINK_HP", 24},
    {"ABILITY_TYPE_S_SKIP_ARMOR", 25},
    {"ABILITY_TYPE_S_DAMAGE_APP", 26},
    {"ABILITY_TYPE_ABILITY_COUNT", 27}
};

TEST_F(GameBindingTest, NamedConstantsHaveTheirValues)
{
    // Collects name=value for each mismatch, so a single failure lists every wrong constant
    // together.
    std::string wrong;
    for (const auto& c : kConstants) {
        // An unknown name pushes nil. lua_isnumber then fails, and the entry is reported as
        // name=nil.
        lua_getglobal(L, c.name);
        if (!lua_isnumber(L, -1) || lua_tonumber(L, -1) != static_cast<lua_Number>(c.value))
            wrong += std::string(c.name) + "=" + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil") + " ";
        // Pops the value that lua_getglobal pushed, keeping the stack balanced across the loop.
        lua_pop(L, 1);
    }
    // An empty string means every constant exists and has its value.
    EXPECT_EQ("", wrong);
}

// Scripts pack a message with the application's packer and send it, and
// read a received one inside onMsgComing with the unpack functions.
TEST_F(GameBindingTest, ScriptsPackSendAndUnpackMessagesAgainstTheServer)
{
    // Pumps the network frames. The pollUntil calls below drive it through loop.pump().
    testsupport::NetFrameLoop loop;
    ServerLink link;
    // Routes incoming messages to scriptOnMsgComing. The script's global onMsgComing, defined
    // below, receives them.
    netServices().scriptMsgComing = scriptOnMsgComing;
    testsupport::FakeGameServer server;
    std::string sent;
    // The reply body is uint32 101, then 2^40 as uint64, -5, 7.0, true and nil. The script gets
    // 101 as id and reads the rest from position onwards.
    mp_packer* reply = mp_init();
    mp_pack_uint32(reply, 101);
    mp_pack_uint64(reply, 1ull << 40);
    mp_pack_int64(reply, -5);
    mp_pack_double(reply, 7);
    mp_pack_true(reply);
    mp_pack_nil(reply);
    const char* data = nullptr;
    uint32_t length = 0;
    mp_get_buffer(reply, &data, &length);
    // The packed body is sent after a single zero byte.
    server.sendFrame(std::string(1, '\0') + std::string(data, length), true);
    // std::string copied the buffer when the frame was built, so the packer can be freed now.
    mp_free(&reply);
    // Stores the next raw frame the client sends into sent, where the test decodes it at the end.
    server.expectRaw([&](const std::string& bytes) {
        sent = bytes;
        return std::string();
    });

    // Each unpack returns a code and the next position, and the value when there is one. Expected:
    // big 1099511627776 (2^40), small -5, d 7, flag 1 for true, and kind 192, the msgpack byte for
    // nil. The first nil unpack returns 0 and stops at length. The second, already past the end,
    // returns -1 and leaves the position unchanged. A claimed length one past the buffer is
    // refused with -1.
    run("got = {}; function onMsgComing(id, buffer, length, position) "
        "  local rc, pos, big, small, d, flag, kind "
        "  rc, pos, big = mp_unpack_uint64(buffer, length, position) "
        "  rc, pos, small = mp_unpack_int64(buffer, length, pos, i64.new(0)) "
        "  rc, pos, d = mp_unpack_double(buffer, length, pos) "
        "  rc, pos, flag = mp_unpack_bool(buffer, length, pos) "
        "  rc, kind = mp_unpack_peek_type(buffer, length, pos) "
        "  local nilrc, nilpos = mp_unpack_nil(buffer, length, pos) "
        "  local endrc, endpos = mp_unpack_nil(buffer, length, nilpos) "
        "  got[#got + 1] = table.concat({id, tostring(big), tostring(small), d, flag, kind, nilrc, tostring(nilpos == length), "
        "endrc, tostring(endpos == nilpos)}, ' ') "
        "  local badrc = mp_unpack_uint64(buffer, length + 1, position) "
        "  got[#got + 1] = badrc "
        "end");
    // Connects over loopback to the port the fake server listens on.
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    // Both entries of got are filled inside one onMsgComing call. The poll waits until the message
    // has arrived and been handled.
    ASSERT_TRUE(testsupport::pollUntil([&] { return eval("#got") == "2"; }, loop.pump()));
    EXPECT_EQ("101 1099511627776 -5 7 1 192 0 true -1 true;-1", eval("table.concat(got, ';')"));

    // The shared net packer is cleared first, so nothing packed earlier comes in front of the
    // message. 2 * 2^40 is computed with i64, giving 2199023255552.
    run("local p = g_GetNetPacker(); mp_clear(p); mp_pack_uint32(p, 116); mp_pack_uint64(p, i64.new(2) * 1099511627776); "
        "mp_pack_int8(p, -3); mp_pack_float(p, 6); mp_pack_false(p); mp_pack_raw_buffer(p, 'ok'); "
        "sendrc = g_SendMsgMP(p)");
    // done becomes true once the raw frame expected above has arrived and been stored in sent.
    ASSERT_TRUE(testsupport::pollUntil([&] { return server.done(); }, loop.pump()));
    // A return code of 0 means g_SendMsgMP accepted the message.
    EXPECT_EQ("0", eval("sendrc"));
    uint32_t pos = 0;
    uint64_t id = 0, big = 0;
    int64_t small = 0;
    int64_t six = 0;
    // Preset to 1, so reading the packed false must set it to 0.
    int32_t flag = 1;
    const char* text = nullptr;
    uint32_t textLength = 0;
    const uint32_t n = static_cast<uint32_t>(sent.size());
    // The id was packed as uint32 and is read back through mp_unpack_uint64.
    EXPECT_EQ(0, mp_unpack_uint64(sent.data(), n, &pos, &id));
    EXPECT_EQ(0, mp_unpack_uint64(sent.data(), n, &pos, &big));
    // The value packed with mp_pack_int8 is read back as int64.
    EXPECT_EQ(0, mp_unpack_int64(sent.data(), n, &pos, &small));
    // The float 6 has to come back through mp_unpack_int64 as exactly 6.
    EXPECT_EQ(0, mp_unpack_int64(sent.data(), n, &pos, &six));
    EXPECT_EQ(0, mp_unpack_bool(sent.data(), n, &pos, &flag));
    // text points into sent and stays valid only as long as sent does.
    EXPECT_EQ(0, mp_unpack_raw_buffer(sent.data(), n, &pos, &text, &textLength));
    EXPECT_EQ(116u, id);
    EXPECT_EQ(2ull << 40, big);
    EXPECT_EQ(-3, small);
    EXPECT_EQ(6, six);
    EXPECT_EQ(0, flag);
    EXPECT_EQ("ok", std::string(text, textLength));
    // pos equal to the frame size shows that nothing follows the raw buffer.
    EXPECT_EQ(n, pos);
    g_Disconnect();
}

// Two pay requests from one script run must produce a single charge query on the wire.
TEST_F(GameBindingTest, AScriptAsksForARechargeOnceWhileTheFirstAskIsPending)
{
    testsupport::NetFrameLoop loop;
    ServerLink link;
    testsupport::FakeGameServer server;
    // The one query accepted: amount 60 with product 'gems-60'. The second request, for 61, must
    // not arrive.
    server.expect<protocol::game_server::C2S_QueryCharge>([](const protocol::game_server::C2S_QueryCharge& m) {
        EXPECT_EQ(60u, m.amount);
        EXPECT_EQ("gems-60", m.productInfo);
    });
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    // The pay view needs a live connection, so the test waits for it before the script runs.
    ASSERT_TRUE(testsupport::pollUntil([] { return g_IsConnected(); }, loop.pump()));
    // Both purchase flags are cleared, so the state of an earlier test cannot block the first
    // request.
    overlayGlobals().purchaseBusy = false;
    overlayGlobals().purchaseGuardUntil = 0;
    // The second call is made while the first request is still pending.
    run("UIHelperOverlayer:showPayView(60, 'gems-60'); UIHelperOverlayer:showPayView(61, 'gems-61')");
    ASSERT_TRUE(testsupport::pollUntil([&] { return server.done(); }, loop.pump()));
    // One more step of 0.1 s gives a second query, if one was sent, time to arrive before the
    // frames are counted.
    loop.step(0.1f);
    // Any frame the fake server did not expect is reported here.
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    size_t queries = 0;
    for (const auto& f : server.received()) {
        // Counts the received frames whose first byte is the QueryCharge message id.
        queries += !f.bytes.empty() && f.bytes[0] == protocol::game_server::C2S_QueryCharge::kMsgId;
    }
    EXPECT_EQ(1u, queries) << "the second ask waits for the first";
    // A non-number amount with an extra argument raises an error that names showPayView.
    EXPECT_NE(std::string::npos, errorOf("UIHelperOverlayer:showPayView('x', 'y', 3)").find("showPayView"));
    // Clears the busy flag left by the pending request before the test disconnects.
    overlayGlobals().purchaseBusy = false;
    g_Disconnect();
}

} // namespace

} // namespace game_binding_test
