// A walk through the running main scene: every state entered from the HUD
// and left again, and every dialog of the HUD, the fights and the items
// opened once on the screen that hosts it and closed again. Each dialog must
// find every widget it asks its layout for, be on screen while open, and be
// gone (unchained, off the node tree, held by nobody) once closed. Under
// the sanitizers the walk doubles as a leak check of the screens.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "Classes/item/ItemManager.h"
#include "Classes/scene/items/BagPopups.h"
#include "Classes/scene/battle/BattelStatistics.h"
#include "Classes/scene/battle/BattleMap.h"
#include "Classes/scene/items/BoxPopups.h"
#include "Classes/scene/items/ChangeGoodEquipment.h"
#include "Classes/scene/items/CreditMakeEquipment.h"
#include "Classes/scene/battle/DlgBattleEnd.h"
#include "Classes/scene/battle/DlgBattleFieldReady.h"
#include "Classes/scene/battle/DlgBattleList.h"
#include "Classes/scene/battle/DlgEliteFbMap.h"
#include "Classes/scene/battle/DlgEliteTeamers.h"
#include "Classes/scene/main/DlgMailBox.h"
#include "Classes/scene/main/DlgViewPlayer.h"
#include "Classes/scene/social/DlgLayerFriend.h"
#include "Classes/scene/social/DlgBattlePowerRank.h"
#include "Classes/scene/activities/VIPDetail.h"
#include "Classes/scene/activities/DlgGift.h"
#include "Classes/scene/activities/DlgActivityList.h"
#include "Classes/scene/items/EnhanceEquip.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/GemEmbed.h"
#include "Classes/scene/items/GemLevelup.h"
#include "Classes/scene/items/ItemDetail.h"
#include "Classes/scene/social/LayerArena.h"
#include "Classes/scene/items/LayerBag.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "Classes/scene/items/LayerEquip.h"
#include "Classes/scene/social/LayerFaction.h"
#include "Classes/scene/social/LayerFactionList.h"
#include "Classes/scene/battle/LayerGroupFight.h"
#include "Classes/scene/social/LayerPet.h"
#include "Classes/scene/battle/LayerSkill.h"
#include "Classes/scene/items/MakeEquipment.h"
#include "Classes/scene/main/PlayerInfo.h"
#include "Classes/scene/main/PopupSendSuona.h"
#include "Classes/scene/main/PopupSendVoice.h"
#include "Classes/scene/main/QuickBattleInfo.h"
#include "Classes/scene/items/RefreshEquip.h"
#include "Classes/scene/items/RemakeEquipment.h"
#include "Classes/scene/items/ReplaceEquipment.h"
#include "Classes/scene/items/SQCombinEquipment.h"
#include "Classes/scene/items/SQEatEquip.h"
#include "Classes/scene/items/SQInheritEquip.h"
#include "Classes/scene/social/LayerMall.h"
#include "Classes/scene/social/LayerMallBuyCoin.h"
#include "tests/Classes/scene/items/WorkshopTestSupport.h"

namespace main_scene_walk_through_test {

using namespace workshoptest;
using chartest::kBagHelm;
using chartest::kWornWeapon;
using tables::sample::equipmentId;

namespace {

using Popup = UILayerEx::UIPopupLayer;

class MainSceneWalkThroughTest : public WorkshopTest {
protected:
    void SetUp() override
    {
        WorkshopTest::SetUp();
        // The base set-up reports its own assertion failures only by returning early, so this
        // check stops the layouts from being written into a harness that never finished setting
        // up.
        if (HasFatalFailure()) return;
        // The HUD dialogs whose layouts the harness does not write.
        for (const char* file : {"mail.txt", "mail-item.txt", "mail-item_H.txt", "player-info.txt",
                                 "player-info-change-sig.txt", "newbility.txt", "newbility_item.txt",
                                 "alert-yesnook-quickbattle.txt"})
            layoutFromSample(file);
    }

    // A dialog of the walk: how it is opened, what the head of the chain
    // must then be, and the server's answer that fills it (none: it is
    // closed as it opened).
    struct Dialog {
        // Label for SCOPED_TRACE, so every failure inside the step names the dialog it belongs to.
        const char* name;
        // May open more than one dialog: some steps open a host dialog first and then press a
        // button inside it, so the head of the chain is the last one opened.
        std::function<void()> open;
        // Run on the head of the chain after opening and after any answer.
        std::function<bool(Popup*)> is;
        // When set, it runs after the dialog opens and must return true without closing the head
        // or putting another dialog on top of it; left null, the step skips the answer.
        std::function<bool()> answer = nullptr; // true once the dialog shows it
    };

    // The predicate is true when the popup's dynamic type is D or derives from D, so it is looser
    // than the exact typeid checks used on the state screens; a null popup gives false.
    template <class D>
    static std::function<bool(Popup*)> isA()
    {
        return [](Popup* p) { return dynamic_cast<D*>(p) != nullptr; };
    }

    // The lines the layout loader logged for names a layout lacks.
    size_t missingNames() const
    {
        // The log keeps every line of the run, so this count only grows; walk compares it before
        // and after each step rather than expecting zero.
        size_t n = 0;
        for (const std::string& line : log->lines())
            if (line.find("has no widget") != std::string::npos) ++n;
        return n;
    }

    // Visible itself and every parent, up to the running scene.
    bool onScreen(engine::CCNode* node) const
    {
        // Walks from the node up through each parent; any hidden ancestor hides the node too.
        engine::CCNode* last = nullptr;
        for (engine::CCNode* n = node; n; n = n->getParent()) {
            if (!n->isVisible()) return false;
            last = n;
        }
        // The topmost node reached must be the running scene, so a node that was detached, or
        // hangs under a scene that is not running, counts as not shown.
        return last == director->getRunningScene();
    }

    // Opens each dialog on the layer and closes it again, with whatever
    // it opened on top of itself.
    void walk(UILayerEx* layer, const std::vector<Dialog>& dialogs)
    {
        // An ASSERT in a void helper returns from walk only: the rest of this list is skipped, but
        // the calling test goes on.
        ASSERT_NE(layer, nullptr);
        for (const Dialog& d : dialogs) {
            SCOPED_TRACE(d.name);
            // Each step needs an empty chain; if the step before left a dialog open, this stops
            // the rest of the list instead of letting it pile onto the leftover.
            ASSERT_EQ(layer->GetPopupStack(), nullptr) << "a dialog of the step before is still open";
            // Snapshot taken before opening, so names missed while opening, answering or closing
            // are all charged to this dialog.
            const size_t missingBefore = missingNames();
            d.open();
            // Lets 0.4 s of scene time run so the dialog is in place before the head is read.
            advance(0.4f);
            Popup* popup = layer->GetPopupStack();
            ASSERT_NE(popup, nullptr) << "did not open";
            if (d.answer) {
                // Runs before the type check, so the check also covers the dialog after it has
                // taken the answer.
                EXPECT_TRUE(d.answer()) << "the answer did not reach the dialog";
                ASSERT_EQ(layer->GetPopupStack(), popup) << "the answer closed it or opened another";
            }
            // typeid on the dereferenced pointer reports the dynamic type, so the message names
            // the class that actually opened.
            EXPECT_TRUE(d.is(popup)) << "the head is a " << typeid(*popup).name();
            EXPECT_TRUE(onScreen(popup)) << "open but not shown";
            // The extra hold keeps the object alive after it is closed, so its parent and retain
            // count can still be read; with only this hold left, the count must be exactly 1.
            popup->retain();
            // Closes the head repeatedly, because opening may have stacked several dialogs. The
            // bound of 8 ends the loop even if a close never takes the head off the chain.
            for (int i = 0; i < 8 && layer->GetPopupStack(); ++i) {
                layer->GetPopupStack()->close(false, false);
                advance(0.4f);
            }
            EXPECT_EQ(layer->GetPopupStack(), nullptr) << "did not close";
            EXPECT_EQ(popup->getParent(), nullptr) << "closed but still on the node tree";
            EXPECT_EQ(popup->retainCount(), 1u) << "closed but still held";
            // Drops the test's own hold; if the checks above passed, this is the last one.
            popup->release();
            EXPECT_EQ(missingNames(), missingBefore) << "its layout lacks a name it asked for";
            // Refusals and confirmations the dialog raised on the overlay.
            overlay->ClearPopup();
            // A shorter wait than after each close, enough for the overlay to settle before the
            // next step.
            advance(0.1f);
        }
    }

    // Enters the state, checks its screen is shown with the main bar in it,
    // and hands the screen over.
    UILayerEx* enter(int state)
    {
        // Goes straight to the state with ChangeState, without pressing any button.
        SceneMain* s = sceneMain();
        s->ChangeState(state);
        advance(0.3f);
        // EXPECT rather than ASSERT, so a wrong state still returns the layer, and a null layer
        // comes back as nullptr for the caller's ASSERT to stop on.
        EXPECT_EQ(s->GetCurrentState(), state);
        UILayerEx* layer = s->GetCurrentLayer();
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        EXPECT_TRUE(onScreen(layer)) << state;
        // The main bar must have been moved under the new screen's root widget, not left on the
        // previous screen.
        EXPECT_EQ(s->GetMainBar()->getParent(), layer->getRootWidget()) << state;
        return layer;
    }

    // Returns to the root state and checks that the shared root layer is both current and on
    // screen.
    void backHome()
    {
        sceneMain()->ChangeState(MSS_ROOT);
        advance(0.3f);
        EXPECT_EQ(sceneMain()->GetCurrentLayer(), LayerRoot::sharedLayerRoot());
        EXPECT_TRUE(onScreen(LayerRoot::sharedLayerRoot()));
    }

    // A JSON notice from the server.
    void notice(const std::string& ptype, const std::string& data)
    {
        // The payload is inserted as raw JSON text, so data must already be valid JSON; ptype is
        // inserted unescaped and must hold no quote or backslash.
        server->sendJson("{\"ptype\":\"" + ptype + "\",\"data\":" + data + "}");
    }

    // An artifact of that type and level into the bag, through the server.
    void giveArtifact(uint64_t uid, uint32_t type, uint32_t level, uint32_t first, uint32_t second)
    {
        // For example, giveArtifact(9501, 0, 20, 3, 0) builds item 9501 from equipmentId(0, 0,
        // 20), with 3 as its first special property and 0 as its second.
        auto e = chartest::equipment(uid, equipmentId(type, 0, level));
        e->m_specialProperty = first;
        e->m_2specialProperty = second;
        // The item goes through a backpack sync from the server rather than being put into the
        // manager directly, so the client's own receiving path adds it.
        fromServer(itemSync(pgs::PACKAGE_TYPE_BACKPACK, uid, e));
        // Waits for the sync to be handled; on timeout the fatal failure ends only this helper,
        // and the uid is printed to tell the calls apart.
        ASSERT_TRUE(waitUntil([&] { return ItemManager::GetInstance()->GetItem(uid) != nullptr; })) << uid;
    }
};

} // namespace

// Walks the main-bar states by their buttons, then the states reached by ChangeState, then the
// dialogs hosted on the root HUD.
TEST_F(MainSceneWalkThroughTest, EveryStateAndEveryHudDialogOpensAndCloses)
{
    startMainScene();
    ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_ROOT);
    // The states with a main-bar button are entered through it.
    const struct {
        const char* button;
        int state;
        const std::type_info& layer;
    } buttons[] = {
        {"btn_equip", MSS_EQUIP, typeid(LayerEquip)}, {"btn_bag", MSS_BAG, typeid(LayerBag)},
        {"btn_battle", MSS_BATTLE, typeid(LayerBattle)}, {"btn_skill", MSS_SKILL, typeid(LayerSkill)},
        {"btn_hire", MSS_PET, typeid(LayerPet)},
    };
    // Each button must lead to its state and exact screen class, and btn_main must bring the root
    // layer back before the next button is pressed.
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button);
        press(b.button);
        advance(0.3f);
        ASSERT_EQ(sceneMain()->GetCurrentState(), b.state);
        UILayerEx* layer = sceneMain()->GetCurrentLayer();
        ASSERT_NE(layer, nullptr);
        // Compares exact dynamic types, so a subclass of the expected screen fails here.
        EXPECT_EQ(typeid(*layer), b.layer);
        EXPECT_TRUE(onScreen(layer));
        press("btn_main");
        advance(0.3f);
        EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ROOT);
        EXPECT_TRUE(onScreen(LayerRoot::sharedLayerRoot()));
    }
    // The others are reached from screens and notices.
    const struct {
        int state;
        const std::type_info& layer;
    } others[] = {
        {MSS_FACTION, typeid(LayerFaction)},   {MSS_FACTION_LIST, typeid(LayerFactionList)},
        {MSS_ARENA, typeid(LayerArena)},       {MSS_MALL, typeid(LayerMall)},
        {MSS_MALL_BUY_COIN, typeid(LayerMallBuyCoin)}, {MSS_BATTLE_FIELD, typeid(DlgBattleField)},
        {MSS_ELITE_BATTLE_FIELD, typeid(DlgEliteBattleField)},
    };
    // These states have no main-bar button, so enter switches to them directly and backHome
    // restores the root between them.
    for (const auto& o : others) {
        SCOPED_TRACE(o.state);
        UILayerEx* layer = enter(o.state);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(typeid(*layer), o.layer);
        backHome();
    }

    // The root layer is the host for every dialog in this list.
    UILayerEx* hud = LayerRoot::sharedLayerRoot();
    walk(hud, {
        {"mail box", [&] { press("btn_mail"); }, isA<DlgMailBox>(),
         [&] {
             rapidjson::Document mails;
             // Two mails, the second carrying money and crystal, so the list must end up with
             // exactly two rows.
             mails.Parse(R"([{"id":7,"text":"news"},{"id":8,"text":"a gift","money":500,"crystal":20}])");
             // The list is handed to the scene's handler directly rather than coming from the
             // server.
             sceneMain()->OnRecvMsgMailList(mails);
             auto* list = dynamic_cast<engine::gui::ListView*>(in(dialog<DlgMailBox>(), "maillist"));
             // A null or wrongly typed widget named maillist gives false instead of crashing.
             return list && list->getItems()->count() == 2;
         }},
        {"profile", [&] { press("btn_userdetail"); }, isA<PlayerInfo>()},
        {"titles", [&] {
             // Opens the profile and waits for it, so the title panel opens on top of it and the
             // close loop must take both down.
             press("btn_userdetail");
             advance(0.4f);
             pressIn(dialog<PlayerInfo>(), "btn_changeChen");
         }, isA<NewBility_Panel>()},
        {"signature", [&] {
             press("btn_userdetail");
             advance(0.4f);
             pressIn(dialog<PlayerInfo>(), "btn_changesig");
         }, isA<PlayerInfo_ChangeSI>()},
        {"another player", [&] { DlgViewPlayer::Show(hud, 777); }, isA<DlgViewPlayer>()},
        {"world chat players", [&] { sceneMain()->ShowChatPlayerList(false); }, isA<DlgChatPlayerList>()},
        {"guild chat players", [&] { DlgChatPlayerList::Show(hud, true); }, isA<DlgChatPlayerList>()},
        {"loudspeaker", [&] { PopupSendSuona::Show("hear me"); }, isA<PopupSendSuona>()},
        {"voice message", [&] { PopupSendVoice::Show(false, 0); }, isA<PopupSendVoice>()},
        {"quick-battle report", [&] { QuickBattleInfo::Show(hud, "Report", "two fights won"); },
         isA<QuickBattleInfo>()},
        {"charge wait", [&] { _showChargeWaitPopup("waiting for the server"); }, isA<ChargeWaitPopup>()},
    });
}

// Sets player figures and a readiness document, walks the fight dialogs on the HUD, then those of
// the battle and skill screens.
TEST_F(MainSceneWalkThroughTest, EveryFightDialogOpensAndCloses)
{
    startMainScene();
    DPlayerData* p = DPlayerData::GetInstance();
    // These player fields are set before any dialog of the walk opens.
    p->bfenmax = 3;
    p->bfenffhp = 5;
    p->bfenffdam = 2;
    p->bfencost = 50;
    p->bfplimit = 30;
    rapidjson::Document ready;
    // The document handed as-is to the battleground preparation dialog.
    ready.Parse("{\"ent\":3,\"snum\":17,\"time\":3725}");
    // A default-constructed statistics record, shown without any fights in it.
    protocol::game_server::StatisticInfo stats;
    UILayerEx* hud = LayerRoot::sharedLayerRoot();
    walk(hud, {
        {"fight statistics", [&] { BattelStatistics::Show(hud, stats); }, isA<BattelStatistics>()},
        {"fight settings", [&] { BattleSet::Show(hud); }, isA<BattleSet>()},
        {"become stronger", [&] { DlgToBStronger::Show(hud); }, isA<DlgToBStronger>()},
        {"pvp modes", [&] { press("btn_pvm"); }, isA<DlgBattleList>()},
        {"battleground sign-up", [&] { DlgBattleFieldSign::Show(hud); }, isA<DlgBattleFieldSign>()},
        {"battle skill picker", [&] { BattleSkillSelect::Show(hud, 1001, {1001}); }, isA<BattleSkillSelect>()},
        {"battleground preparation", [&] { DlgBattleFieldReady::Show(hud, ready); }, isA<DlgBattleFieldReady>()},
        {"battleground result", [&] { DlgBattleEnd::Show(hud); }, isA<DlgBattleEnd>()},
        {"battleground statistics", [&] { DlgBattleStatistics::Show(hud); }, isA<DlgBattleStatistics>()},
        {"battleground ranking", [&] { DlgBattleRank::Show(hud); }, isA<DlgBattleRank>()},
        {"group-fight lobby", [&] { LayerGroupFight::Show(hud); }, isA<LayerGroupFight>()},
        {"group-fight team", [&] { GroupTeamDetail::Show(hud, 30); }, isA<GroupTeamDetail>()},
    });

    // These dialogs are hosted on the battle screen, so walk checks that screen's chain, not the
    // HUD's.
    UILayerEx* battle = enter(MSS_BATTLE);
    walk(battle, {
        {"battle map", [&] { BattleMapNFBSelectShow(battle); }, isA<BattleMap>()},
        {"drop list", [&] { BattleMap_ItemsPanel::Show(battle, 1); }, isA<BattleMap_ItemsPanel>()},
        {"dungeon choice", [&] { DlgFbSelect::Show(battle); }, isA<DlgFbSelect>()},
        {"elite maps", [&] { DlgEliteFbMap::Show(battle); }, isA<DlgEliteFbMap>(),
         [&] {
             notice("elite_maps", R"([{"name":"Crypt","id":1,"level":10,"teamnum":3,"tip":"easy","star":0},)"
                                  R"({"name":"Tower","id":2,"level":35,"teamnum":3,"tip":"hard","star":12}])");
             // Two maps are sent, so the dialog must end up holding exactly two requirements.
             return waitUntil([&] { return dialog<DlgEliteFbMap>()->GetRequirements().size() == 2; });
         }},
        {"elite drops", [&] { DlgEliteDrop::Show(battle, DlgEliteFbMap::Show(battle), 1); }, isA<DlgEliteDrop>()},
        {"elite team search", [&] { DlgELiteNormalInput::Show(battle, "Find a team", "Team number", "", nullptr, nullptr); },
         isA<DlgELiteNormalInput>()},
        {"elite teams", [&] { DlgEliteMapTesms::Show(battle, 1); }, isA<DlgEliteMapTesms>()},
        {"elite room", [&] { DlgEliteTeamers::Show(battle); }, isA<DlgEliteTeamers>(),
         [&] {
             notice("elite_teamers", R"({"teamers":[{"name":"Hero","playerid":1,"power":1234,"mercid":0,"icon":1},)"
                                     R"({"name":"Ally","playerid":2,"power":900,"mercid":1,"icon":1}],)"
                                     R"("power":900,"leaderid":1,"searchid":17,"autostart":true,"name":"Crypt"})");
             // The notice names player 1 as leader, which is how the wait tells that the dialog
             // has read it.
             return waitUntil([&] { return dialog<DlgEliteTeamers>()->GetLeaderId() == 1; });
         }},
    });
    backHome();

    enter(MSS_SKILL);
    // enter's result is not kept here; the current layer is read again to get the host.
    walk(sceneMain()->GetCurrentLayer(), {
        {"skill picker", [&] { press("btn_change"); }, isA<SkillSelect>()},
    });
    backHome();
}

// Prepares the worn weapon, a gem and three artifacts, walks the item dialogs on the owner layer,
// then those of the bag and equipment screens.
TEST_F(MainSceneWalkThroughTest, EveryItemDialogOpensAndCloses)
{
    startMainScene();
    // The worn weapon carries a gem and has a free socket; a gem lies in
    // the bag; three artifacts for fusion, devour and inherit.
    auto* weapon = dynamic_cast<pgs::ItemEquipment*>(DPlayerData::GetInstance()->GetEquipment(kWornWeapon).get());
    ASSERT_NE(weapon, nullptr);
    // Socket 0 holds a gem and socket 1 is marked empty, so the socket dialog has both kinds to
    // show.
    weapon->m_jewelProperty[0] = tables::sample::gemId(0, 1);
    weapon->m_jewelProperty[1] = GemEmbed::kSocketEmpty;
    // Gem stack 9401 is the item the gem level-up step opens.
    ItemManager::GetInstance()->AddMiscItem(chartest::stack(9401, tables::sample::gemId(0, 2), 1, true));
    // Artifact 9501 is the one opened by the fusion, devour and inherit steps.
    giveArtifact(9501, 0, 20, 3, 0);
    // Compared with 9501, this artifact has the lower level and sets the second special property
    // instead of the first.
    giveArtifact(9502, 0, 10, 0, 3);
    giveArtifact(9503, 1, 10, 2, 0);
    // Credit is set to 100 before any dialog of this walk opens.
    DPlayerData::GetInstance()->credit = 100;

    // The layer that hosts the item dialogs in this test.
    UILayerEx* hud = owner();
    walk(hud, {
        {"item detail", [&] { ShowItemDetail(hud, kWornWeapon, 0); }, isA<ItemDetail>()},
        {"another player's item", [&] { ShowItemViewOther(hud, DPlayerData::GetInstance()->GetItem(kBagHelm), 7); },
         isA<ItemDetail>()},
        {"refresh", [&] { ShowRefreshEquip(hud, kWornWeapon); }, isA<RefreshEquip>()},
        {"enhance", [&] { ShowEnhanceEquip(hud, kWornWeapon); }, isA<EnhanceEquip>()},
        {"gem sockets", [&] { ShowGemEmbed(hud, kWornWeapon); }, isA<GemEmbed>()},
        {"gem picker", [&] { SelectGemForEmbed::Show(hud, kWornWeapon, 1); }, isA<SelectGemForEmbed>()},
        {"gem level-up", [&] { ShowGemLevelUp(hud, 9401); }, isA<GemLevelup>()},
        {"fusion", [&] { ShowSQCombinEquipment(hud, 9501); }, isA<SQCombinEquipment>()},
        {"fusion picker", [&] {
             ShowSQCombinEquipment(hud, 9501);
             // Presses a widget inside the fusion dialog on top, so the picker opens over it and
             // the close loop takes both down.
             press(in(top<SQCombinEquipment>(), "equip_icon"));
         }, isA<SelectEquipmentForCombin>()},
        {"devour", [&] { ShowSQEatEquip(hud, 9501); }, isA<SQEatEquip>()},
        {"devour picker", [&] {
             ShowSQEatEquip(hud, 9501);
             press(in(top<SQEatEquip>(), "item_img_1:item"));
         }, isA<SelectEquipmentForSQEat>()},
        {"inherit", [&] { ShowSQInheritEquip(hud, 9501); }, isA<SQInheritEquip>()},
        {"inherit picker", [&] {
             ShowSQInheritEquip(hud, 9501);
             press(in(top<SQInheritEquip>(), "item_img_main:item"));
         }, isA<SelectEquipmentForInherit>()},
        {"smelting", [&] { ShowRemakeEquipment(hud); }, isA<RemakeEquipment>()},
        {"smelting picker", [&] {
             ShowRemakeEquipment(hud);
             // The same widget is pressed twice; the step expects the remake picker to be the head
             // after the second press.
             press(in(top<RemakeEquipment>(), "item_img_1:item"));
             press(in(top<RemakeEquipment>(), "item_img_1:item"));
         }, isA<SelectEquipmentForRemake>()},
        {"forge", [&] { MakeEquipment::Show(hud, DPlayerData::GetInstance()->GetItem(kBagHelm)); }, isA<MakeEquipment>()},
        {"better equipment", [&] { ChangeGoodEquipment::Show(hud, nullptr); }, isA<ChangeGoodEquipment>()},
        {"honour forge", [&] { ShowCreditMake(hud); }, isA<CreditMakeEquipment>()},
        {"bag full", [&] { BagFullTip::Show(hud, "the bag is full"); }, isA<BagFullTip>()},
        {"box refused", [&] { CanNotOpenBox::Show(hud, "no key"); }, isA<CanNotOpenBox>()},
        {"gem level-up failed", [&] { LevelUpGemFailed::Show(hud, "failed"); }, isA<LevelUpGemFailed>()},
        {"box opened", [&] { ContinueOpenBox::Show(hud, "a sword", 51); }, isA<ContinueOpenBox>()},
    });

    // The bag screen hosts its own filter and multi-sell dialogs.
    UILayerEx* bag = enter(MSS_BAG);
    walk(bag, {
        {"bag filter", [&] { press("btn_filter"); }, isA<BagFilter>()},
        {"multi-sell", [&] { press("btn_sellmul"); }, isA<SellMulti>()},
    });
    backHome();

    UILayerEx* equip = enter(MSS_EQUIP);
    walk(equip, {
        {"slot replacement", [&] { press("equip_3:item"); }, isA<ReplaceEquipment>()},
    });
    backHome();
}

// Each listening dialog is opened, sent one over-deep notice of its own type, and checked to log
// exactly one refusal for it.
TEST_F(MainSceneWalkThroughTest, ANoticeNestedTooDeepIsRefusedWithOneLineWhileEachListeningScreenIsOpen)
{
    startMainScene();
    giveArtifact(9501, 0, 20, 3, 0);
    // Every JSON notice reaches the overlay, the main scene and each open
    // screen that listens. One whose data nests 200,000 arrays packs into a
    // snappy frame of a few KB and is far deeper than a stack lets a
    // recursive parser go. Each screen gets its own text.
    int refusals = 0;
    // The counter is shared by every step, so the expected count rises by one per dialog: after
    // the third dialog, three refusal lines must be in the log.
    const auto refusedOnce = [&](const char* screen) {
        // screen is captured by value because it is a parameter of the outer lambda and is gone
        // once that returns; refusals is captured by reference and lives until the test ends.
        return [&, screen] {
            const std::string deep = std::string("{\"ptype\":\"") + screen + "\",\"data\":" +
                                     std::string(200000, '[') + std::string(200000, ']') + "}";
            // Sent compressed, so the notice is unpacked on the client before it reaches the
            // parser.
            server->sendJson(deep, /*snappy=*/true);
            // Raised before the wait, so the wait looks for this notice's line and not only for
            // earlier ones.
            ++refusals;
            // A wait that runs out fails the answer.
            if (!waitUntil([&] { return log->count("nests deeper than") >= refusals; })) return false;
            // Gives any further listener time to log, so the exact count below also catches a
            // second refusal of the same notice.
            advance(0.3f);
            return log->count("nests deeper than") == refusals;
        };
    };
    UILayerEx* hud = owner();
    walk(hud, {
        {"another player", [&] { DlgViewPlayer::Show(hud, 777); }, isA<DlgViewPlayer>(), refusedOnce("friendsview")},
        {"friends", [&] { DlgLayerFriendMain::Show(hud); }, isA<DlgLayerFriendMain>(), refusedOnce("friends")},
        {"battle-power ranking", [&] { DlgBattlePowerRank::Show(hud); }, isA<DlgBattlePowerRank>(),
         refusedOnce("bpranklist")},
        {"gifts", [&] { DlgGift::Show(hud); }, isA<DlgGift>(), refusedOnce("DlgGift_showcdk")},
        {"vip details", [&] { VIPDetail::Show(hud); }, isA<VIPDetail>(), refusedOnce("vipgift_state")},
        {"fusion", [&] { ShowSQCombinEquipment(hud, 9501); }, isA<SQCombinEquipment>(), refusedOnce("sqcombin")},
        {"honour forge", [&] { ShowCreditMake(hud); }, isA<CreditMakeEquipment>(), refusedOnce("pointex")},
        {"activities", [&] { DlgActivityList::Show(hud); }, isA<DlgActivityList>(), refusedOnce("activitylist")},
    });
}

} // namespace main_scene_walk_through_test
