// The arena screen (main-scene state 9), its ranking popup and the honour
// shop, driven through the main scene with the fake game server.
#include <gtest/gtest.h>

#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/CreditMakeEquipment.h"
#include "Classes/scene/social/DlgArenaRank.h"
#include "Classes/scene/social/DlgHonorExchange.h"
#include "Classes/scene/main/DlgViewPlayer.h"
#include "Classes/scene/social/LayerArena.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "tests/support/MainSceneHarness.h"

namespace arena_screen_test {

using namespace mainscenetest;
using namespace protocol::game_server;

namespace {

// Builds a ranking row: roleId is 1000 + rank, battle power 5000 − rank, level 30, mercenary power
// 900. For example, ranked(3, "alpha") has roleId 1003 and power 4997.
SRankPlayerInfo ranked(uint32_t rank, const std::string& name, uint32_t mercenary = 0, uint32_t head = 0)
{
    SRankPlayerInfo p;
    p.rank = rank;
    p.name = name;
    p.roleId = 1000 + rank;
    p.battlePower = 5000 - rank;
    p.level = 30;
    p.mercenaryBattlePower = 900;
    p.headIndex = head;
    p.mercenaryTemplateId = mercenary;
    return p;
}

class ArenaScreenTest : public MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        // Registers the format strings so the tests can compare whole texts. SD02_ARENA_MY_INFO
        // takes level, name, rank, power and mercenary power in that order.
        strings({{"SD02_ARENA_MY_INFO", "Lv%u %s #%u power %u merc %u"},
                 {"SD02_ARENA_MY_INFO_NO_RANK", "Lv%u %s unranked power %u merc %u"},
                 {"SD02_ARENA_REMAIN_CHALLENGE_TIMES", "%u left"},
                 {"SD02_ARENA_BUY_CHALLENGE_TIMES", "Buy for %d?"},
                 {"SD02_ARENA_NO_CHALLENGE_TIMES", "None left; buy for %d?"},
                 {"SD02_ARENA_NOTIFY_NEXT_CHALLENGE", "Next: %s"},
                 {"SD02_HONOR_SHOP_HONOR", "%u honour"},
                 {"SD02_HONOR_SHOP_CONFIRM_REFRESH", "Refresh for %u?"}});
    }

    // Enters the arena with the sample character (5 challenges left, the
    // fighting mercenary at position 2 with battle power 321) and takes the
    // opening request.
    LayerArena* openArena()
    {
        S2C_CharacterData c = chartest::sampleCharacter();
        c.playerFullData.playerBaseData.arenaChallengeTimes = 5;
        // The second mercenary's battle power becomes 321, which shows as the "merc" figure in the
        // player's own line.
        c.mercenaryList.mercenaries[1].statusData.abilityData[ABILITY_TYPE_BATTLE_POWER] = 321;
        startMainScene(nullptr, c);
        // Entering the arena sends a refresh request. EXPECT rather than ASSERT lets the helper
        // still return the layer when the request is missing.
        press("btn_pk");
        C2S_ArenaRefreshRankPlayer refresh;
        EXPECT_TRUE(toServer(refresh));
        // Null when the current layer is not the arena.
        return dynamic_cast<LayerArena*>(sceneMain()->GetCurrentLayer());
    }

    template <class P>
    P* popup()
    {
        UILayerEx* layer = sceneMain()->GetCurrentLayer();
        // Null-safe when no layer is current.
        return layer ? dynamic_cast<P*>(layer->GetPopupStack()) : nullptr;
    }

    template <class C>
    size_t sentCount()
    {
        // Counts every frame the client sent over the whole test that decodes as C. An empty error
        // string from the decoder means the decode succeeded.
        size_t n = 0;
        for (const testsupport::ClientFrame& f : server->received()) {
            C decoded;
            if (testsupport::decodeClientFrame(f.bytes, decoded).empty()) ++n;
        }
        return n;
    }

    static std::string richText(engine::CCNode* parent, int tag)
    {
        auto* text = dynamic_cast<CCStaticRichText*>(tagged::find(parent, tag));
        // Gives "(none)" when the tag is missing or the node is not rich text.
        return text ? text->getString() : std::string("(none)");
    }

    engine::gui::ListView* list(const char* name) { return dynamic_cast<engine::gui::ListView*>(widget(name)); }
    static engine::gui::Widget* in(engine::gui::Widget* row, const char* name)
    {
        return engine::gui::UIHelper::seekWidgetByName(row, name);
    }
};

} // namespace

TEST_F(ArenaScreenTest, TheOwnStandingFollowsTheRankTheServerGives)
{
    LayerArena* arena = openArena();
    ASSERT_NE(arena, nullptr);
    // The reward tip of the first award entry, used when the player holds rank 0.
    const std::string tip1 = SAreanAwardConfig::GetConfig(1)->tip.c_str();
    struct Case {
        uint32_t myRank;
        const char* info;
        bool rewardShown;
    } cases[] = {
        {S2C_ArenaRankPlayer::kNotRanked, "Lv25 \xE6\xB5\x8B\xE8\xAF\x95 unranked power 1234 merc 321", false},
        {0, "Lv25 \xE6\xB5\x8B\xE8\xAF\x95 #1 power 1234 merc 321", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.myRank);
        S2C_ArenaRankPlayer rank;
        rank.myRank = c.myRank;
        fromServer(rank);
        engine::gui::Widget* info = widget("pnl_info");
        // Waits because the rank notice is handled on later frames.
        ASSERT_TRUE(waitUntil([&] { return richText(info, LayerArena::kTagInfoText) == c.info; }));
        EXPECT_EQ(tagged::find(info, LayerArena::kTagRewardText)->isVisible(), c.rewardShown);
        if (c.rewardShown) {
            EXPECT_EQ(richText(info, LayerArena::kTagRewardText), tip1);
        }
    }
    // The 5 challenges set in openArena are shown through the "%u left" format.
    EXPECT_EQ(labelText("lbl_times"), "5 left");
    EXPECT_TRUE(widget("img_player")->isVisible());
    EXPECT_EQ(widget("img_player")->getNodes()->count(), 1u);
}

TEST_F(ArenaScreenTest, OpponentRowsAreRebuiltFromEveryList)
{
    LayerArena* arena = openArena();
    ASSERT_NE(arena, nullptr);
    S2C_ArenaRankPlayer rank;
    rank.myRank = 7;
    // alpha holds rank 3 with mercenary 2 and head 9; beta holds rank 12 with neither.
    rank.opponents = {ranked(3, "alpha", 2, 9), ranked(12, "beta")};
    fromServer(rank);
    engine::gui::ListView* rows = list("pvp_list");
    ASSERT_NE(rows, nullptr);
    ASSERT_TRUE(waitUntil([&] { return rows->getItems()->count() == 2u; }));
    engine::gui::Widget* first = rows->getItem(0);
    // Rank 3 is outside the top three, so none of the gold, silver or bronze images shows.
    for (const char* medal : {"img_mingci", "Image_yin", "Image_tong"}) EXPECT_FALSE(in(first, medal)->isVisible());
    // Rank 3 is shown as #4, and power 5000 − 3 = 4997.
    EXPECT_EQ(richText(in(first, "pnl_info1"), LayerArena::kTagInfoText), "Lv30 alpha #4 power 4997 merc 900");
    // The reward tip is looked up by the shown rank, 4, not the wire rank, 3.
    EXPECT_EQ(richText(in(first, "pnl_info1"), LayerArena::kTagRewardText), SAreanAwardConfig::GetConfig(4)->tip.c_str());
    // A mercenary picture only where the player has one; a head index past
    // the pictures still shows a head.
    EXPECT_TRUE(in(first, "img_merc")->isVisible());
    // Tag −99 marks the mercenary picture node. It exists only for opponents whose mercenary
    // template is nonzero.
    EXPECT_NE(tagged::find(in(first, "img_merc"), -99), nullptr);
    EXPECT_EQ(in(first, "img_icon")->getNodes()->count(), 1u);
    engine::gui::Widget* second = rows->getItem(1);
    EXPECT_FALSE(in(second, "img_merc")->isVisible());
    EXPECT_EQ(tagged::find(in(second, "img_merc"), -99), nullptr);
    EXPECT_TRUE(in(second, "btn_attack")->isEnabled());

    // An empty list leaves no rows.
    rank.opponents.clear();
    // The same notice with no opponents must remove every row.
    fromServer(rank);
    EXPECT_TRUE(waitUntil([&] { return rows->getItems()->count() == 0u; }));
}

TEST_F(ArenaScreenTest, ChallengeAnswersFollowTheirCodes)
{
    openArena();
    S2C_ArenaRankPlayer rank;
    // Rank 0 gives roleId 1000, which the challenge request must carry.
    rank.opponents = {ranked(0, "alpha")};
    fromServer(rank);
    engine::gui::ListView* rows = list("pvp_list");
    ASSERT_TRUE(waitUntil([&] { return rows->getItems()->count() == 1u; }));
    tap(sceneMain()->GetCurrentLayer(), in(rows->getItem(0), "btn_attack"));
    C2S_ArenaChallenge challenge;
    ASSERT_TRUE(toServer(challenge));
    EXPECT_EQ(challenge.roleId, 1000u);

    // An answer that is not the arena's shows nothing.
    S2C_ArenaChallenge other;
    other.result = 2014;
    fromServer(other);
    // No times left: the offer to buy, whose OK buys.
    S2C_ArenaChallenge none;
    // The buy offer shows a price of 50 and the OK sends a purchase.
    none.result = S2C_ArenaChallenge::kNoChallengesLeft;
    fromServer(none);
    ASSERT_TRUE(waitUntil([&] { return messageBox() != nullptr; }));
    EXPECT_EQ(messageText(), "None left; buy for 50?");
    answerMessage(true);
    C2S_ArenaBuyChallengeTimes buy;
    ASSERT_TRUE(toServer(buy));
    // Buying keeps the arena state; only an accepted challenge leaves it.
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ARENA);

    // Accepted: the battle screen, with the next challenge on the HUD.
    S2C_ArenaChallenge accepted;
    accepted.result = S2C_ArenaChallenge::kAccepted;
    // The answer's text fills the %s of the HUD's next-challenge line.
    accepted.text = "12:30";
    fromServer(accepted);
    ASSERT_TRUE(waitUntil([&] { return sceneMain()->GetCurrentState() == MSS_BATTLE; }));
    engine::gui::Widget* state =
        engine::gui::UIHelper::seekWidgetByName(LayerRoot::sharedLayerRoot()->GetLayout(), "lbl_state");
    ASSERT_NE(state, nullptr);
    EXPECT_STREQ(dynamic_cast<engine::gui::Label*>(state)->getStringValue(), "Next: 12:30");
}

TEST_F(ArenaScreenTest, RefreshAndBuyingAreLeftToTheServer)
{
    openArena();
    press("btn_refresh");
    C2S_ArenaRefreshRankPlayer refresh;
    ASSERT_TRUE(toServer(refresh));
    // Each press asks for confirmation, and each OK sends one purchase request.
    for (int i = 0; i < 2; ++i) {
        press("btn_buy");
        EXPECT_EQ(messageText(), "Buy for 50?");
        answerMessage(true);
        C2S_ArenaBuyChallengeTimes buy;
        ASSERT_TRUE(toServer(buy));
    }
    // The times shown change with the server's notice only.
    EXPECT_EQ(labelText("lbl_times"), "times");
    S2C_SyncPlayerStatus sync;
    PropModify p;
    p.propType = SYNC_PROP_TYPE_arenaChallengeTimes;
    p.value = 7;
    sync.props.push_back(p);
    fromServer(sync);
    EXPECT_TRUE(waitUntil([&] { return labelText("lbl_times") == "7 left"; }));
    // Button_60_0 leaves the arena for the root state.
    press("Button_60_0");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ROOT);
}

TEST_F(ArenaScreenTest, RankingTabsAreFetchedOncePerOpeningAndShowThirtyRows)
{
    openArena();
    press("btn_rank");
    DlgArenaRank* dlg = popup<DlgArenaRank>();
    ASSERT_NE(dlg, nullptr);
    C2S_UseItemByTemplate ask;
    ASSERT_TRUE(toServer(ask));
    // Opening the ranking requests it through C2S_UseItemByTemplate, with 3 in both value fields
    // and useFlag false.
    EXPECT_EQ(ask.firstValue, 3u);
    EXPECT_EQ(ask.secondValue, 3u);
    EXPECT_FALSE(ask.useFlag);
    // While the answer is out every tab waits.
    press("btn_Zs");
    // While the first answer is pending, pressing another tab does not switch away from tab 3.
    EXPECT_EQ(dlg->currentTab(), 3);

    S2C_ArenaRankList all;
    // 40 players go out, with mercenary 1 on odd ranks and 0 on even ones.
    for (uint32_t r = 0; r < 40; ++r) all.players.push_back(ranked(r, "p" + std::to_string(r), r % 2));
    fromServer(all);
    engine::gui::ListView* rows = list("pvp_list");
    // Only the first 30 of the 40 players become rows.
    ASSERT_TRUE(waitUntil([&] { return rows->getItems()->count() == 30u; }));
    EXPECT_FALSE(dlg->requestPending());
    struct Medal {
        unsigned row;
        bool gold, silver, bronze;
    } medals[] = {{0, true, false, false}, {1, false, true, false}, {2, false, false, true}, {3, false, false, false}};
    for (const Medal& m : medals) {
        SCOPED_TRACE(m.row);
        engine::gui::Widget* row = rows->getItem(m.row);
        EXPECT_EQ(in(row, "img_mingci")->isVisible(), m.gold);
        EXPECT_EQ(in(row, "Image_yin")->isVisible(), m.silver);
        EXPECT_EQ(in(row, "Image_tong")->isVisible(), m.bronze);
        // Ranking rows cannot be challenged: their attack buttons are disabled.
        EXPECT_FALSE(in(row, "btn_attack")->isEnabled());
        EXPECT_EQ(in(row, "img_merc")->isVisible(), m.row % 2 == 1);
    }
    auto* player = dynamic_cast<UIStaticRichText*>(in(rows->getItem(1), "sr_player_info"));
    ASSERT_NE(player, nullptr);
    // Row 1 is rank 1, shown as #2 with power 4999.
    EXPECT_STREQ(player->getStringValue(), "Lv30 p1 #2 power 4999 merc 900");

    // The current tab sends nothing; 3 -> 0 -> 3 asks for 0 only.
    press("btn_All");
    press("btn_Zs");
    ASSERT_TRUE(toServer(ask));
    EXPECT_EQ(ask.secondValue, 0u);
    S2C_ArenaRankList warriors;
    warriors.players = {ranked(5, "w")};
    fromServer(warriors);
    ASSERT_TRUE(waitUntil([&] { return rows->getItems()->count() == 1u; }));
    engine::gui::Widget* cell = rows->getItem(0);
    // The kept list is shown again in the same cells.
    press("btn_All");
    EXPECT_EQ(rows->getItems()->count(), 30u);
    // Switching back reuses the same cell widgets for the cached list rather than rebuilding them.
    EXPECT_EQ(rows->getItem(0), cell);
    advance(0.3f);
    // Two requests in total, one for tab 3 and one for tab 0, so cached tabs are never fetched
    // again.
    EXPECT_EQ(sentCount<C2S_UseItemByTemplate>(), 2u);
    EXPECT_EQ(dlg->cachedTabs(), 2u);

    // Closing drops the cache: the next opening asks again.
    press("Button_60");
    advance(0.5f);
    press("btn_rank");
    ASSERT_TRUE(toServer(ask));
    EXPECT_EQ(ask.secondValue, 3u);
}

TEST_F(ArenaScreenTest, HonourShopShowsTheOfferAndExchanges)
{
    openArena();
    DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.honor = 640;
    // Six slot ids set to 11..16 in the player data, which the exchange notices later mark.
    int32_t* ids = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.honorShopItemIds;
    for (int i = 0; i < 6; ++i) ids[i] = 11 + i;
    press("btn_rank_0");
    DlgHonorExchange* shop = popup<DlgHonorExchange>();
    ASSERT_NE(shop, nullptr);
    C2S_HonorShopRequestItemList ask;
    ASSERT_TRUE(toServer(ask));
    EXPECT_EQ(widget("btn_help")->getTag(), 4);
    // Before the first offer a refresh costs 30.
    press("btn_reset");
    // Before any offer arrives the refresh costs 30.
    EXPECT_EQ(messageText(), "Refresh for 30?");
    answerMessage(true);
    C2S_HonorShopRefreshItemList refresh;
    ASSERT_TRUE(toServer(refresh));

    // A header, then seven offers: the third exchanged, the fourth unknown
    // to the item table.
    S2C_HonorShopSyncItemList offer;
    // The first record is a header whose price becomes the refresh cost. The offers follow it.
    SHonorShopItem header;
    header.price = 45;
    offer.items.push_back(header);
    for (int i = 0; i < 7; ++i) {
        SHonorShopItem item;
        // The third offer has a negative exchange id, and the test expects its slot to be treated
        // as already exchanged.
        item.exchangeId = i == 2 ? -13 : 11 + i;
        item.itemTemplateId = i == 3 ? 999999 : tables::sample::kSupplementBase + 1 + i;
        item.price = 100 + i;
        offer.items.push_back(item);
    }
    fromServer(offer);
    // The header's price, 45, is taken as the new refresh cost.
    ASSERT_TRUE(waitUntil([&] { return shop->refreshCost() == 45u; }));
    EXPECT_EQ(labelText("lbl_honor"), "640");
    for (int slot = 1; slot <= 6; ++slot) {
        SCOPED_TRACE(slot);
        const std::string panel = "pnl_buy_" + std::to_string(slot);
        EXPECT_TRUE(widget(panel.c_str())->isVisible());
        EXPECT_FALSE(widget((panel + ":lbl_num").c_str())->isVisible());
        // Slot s shows offer s − 1, priced 100 + (s − 1). Slot 1 shows "100 honour" and slot 6
        // shows "105 honour".
        EXPECT_EQ(labelText((panel + ":lbl_price").c_str()), std::to_string(99 + slot) + " honour");
        engine::gui::Widget* buy = widget((panel + ":btn_buy").c_str());
        // Each buy button's tag is the zero-based slot, 0 to 5.
        EXPECT_EQ(buy->getTag(), slot - 1);
        // The exchanged third slot cannot be bought again.
        EXPECT_EQ(buy->isEnabled(), slot != 3);
        engine::gui::Widget* image = widget((panel + ":Image_18").c_str());
        // The fourth offer's template is missing from the item table, so its slot has no icon.
        EXPECT_EQ(image->getChildByTag(DlgHonorExchange::kTagIcon) != nullptr, slot != 4);
    }
    press("pnl_buy_2:btn_buy");
    C2S_HonorShopExchange exchange;
    ASSERT_TRUE(toServer(exchange));
    // The button of pnl_buy_2 carries tag 1, which goes out as the slot.
    EXPECT_EQ(exchange.slot, 1u);

    // The exchange of slot 2 (the third) marks its id; a repeated notice
    // keeps the mark; a slot past the six is ignored.
    for (uint32_t slot : {2u, 2u, 9u}) {
        S2C_HonorShopExchange done;
        done.slot = slot;
        fromServer(done);
    }
    S2C_SyncPlayerStatus sync;
    PropModify p;
    p.propType = SYNC_PROP_TYPE_honor;
    p.value = 540;
    sync.props.push_back(p);
    fromServer(sync);
    ASSERT_TRUE(waitUntil([&] { return labelText("lbl_honor") == "540"; }));
    // Slot 2's id 13 became −13, and the repeated notice left it at −13. Slot 9 changed nothing.
    const int32_t expected[6] = {11, 12, -13, 14, 15, 16};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ids[i], expected[i]) << i;

    // Only the header: every slot hidden, the refresh cost taken.
    offer.items.resize(1);
    offer.items[0].price = 60;
    fromServer(offer);
    ASSERT_TRUE(waitUntil([&] { return shop->refreshCost() == 60u; }));
    for (int slot = 1; slot <= 6; ++slot) EXPECT_FALSE(widget(("pnl_buy_" + std::to_string(slot)).c_str())->isVisible());
    // No header at all: refused, the shop stays as it was.
    offer.items.clear();
    fromServer(offer);
    // An offer without a header is logged and refused, so the cost stays 60 from before.
    ASSERT_TRUE(waitUntil([&] { return log->contains("without its header record"); }));
    EXPECT_EQ(shop->refreshCost(), 60u);
}

TEST_F(ArenaScreenTest, BuyButtonsOutsideTheSixSlotsSendNothing)
{
    openArena();
    press("btn_rank_0");
    DlgHonorExchange* shop = popup<DlgHonorExchange>();
    ASSERT_NE(shop, nullptr);
    engine::gui::Widget* buy = widget("pnl_buy_1:btn_buy");
    // Tags 6 and −1 fall outside slots 0..5 and send nothing. Tag 5 sends slot 5, so exactly one
    // exchange goes out.
    for (int tag : {6, -1}) {
        buy->setTag(tag);
        shop->OnClickBuy(buy, engine::gui::TOUCH_EVENT_ENDED);
    }
    buy->setTag(5);
    shop->OnClickBuy(buy, engine::gui::TOUCH_EVENT_ENDED);
    C2S_HonorShopExchange exchange;
    ASSERT_TRUE(toServer(exchange));
    EXPECT_EQ(exchange.slot, 5u);
    EXPECT_EQ(sentCount<C2S_HonorShopExchange>(), 1u);
}

TEST_F(ArenaScreenTest, HeadsOpenThePlayerViewAndTheShopOpensTheForge)
{
    openArena();
    S2C_ArenaRankPlayer rank;
    rank.opponents = {ranked(4, "alpha")};
    fromServer(rank);
    engine::gui::ListView* rows = list("pvp_list");
    ASSERT_TRUE(waitUntil([&] { return rows->getItems()->count() == 1u; }));

    // A head of the opponents' list and one of the ranking open that
    // player's view over the arena screen, which asks the server for him.
    struct Case {
        const char* where;
        uint64_t roleId;
    } cases[] = {{"opponents", 1004}, {"ranking", 1002}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        engine::gui::Widget* head = nullptr;
        if (std::string(c.where) == "ranking") {
            press("btn_rank");
            ASSERT_NE(popup<DlgArenaRank>(), nullptr);
            S2C_ArenaRankList all;
            all.players = {ranked(0, "gold"), ranked(1, "silver"), ranked(2, "bronze")};
            fromServer(all);
            engine::gui::ListView* ranking = list("pvp_list");
            ASSERT_TRUE(waitUntil([&] { return ranking->getItems()->count() == 3u; }));
            head = in(ranking->getItem(2), "img_icon");
        } else {
            head = in(rows->getItem(0), "img_icon");
        }
        pressWidget(head);
        C2S_ViewPlayer ask;
        ASSERT_TRUE(toServer(ask));
        EXPECT_EQ(ask.roleId, c.roleId);
        auto* view = popup<DlgViewPlayer>();
        ASSERT_NE(view, nullptr);
        // The player view opens on the arena layer itself, not inside the ranking popup.
        EXPECT_EQ(view->GetRootLayer(), sceneMain()->GetCurrentLayer());
        // Clears every popup and lets the closing finish, so each case starts from the bare arena.
        sceneMain()->GetCurrentLayer()->ClearPopup();
        advance(0.5f);
    }

    // The shop's forge button opens the honour-point forge over the arena.
    press("btn_rank_0");
    ASSERT_NE(popup<DlgHonorExchange>(), nullptr);
    // The forge opens on top of the shop and becomes the top popup.
    press("btn_forge");
    EXPECT_NE(popup<CreditMakeEquipment>(), nullptr);
}

} // namespace arena_screen_test
