// The guild ranking, shop and boss damage ranking, and the manor battle:
// what each asks for when it opens, how it fills itself from the replies,
// and the buttons the player's career opens in each manor state.
#include <gtest/gtest.h>

#include "Classes/DPlayerData.h"
#include "Classes/scene/social/DlgFactionBattle.h"
#include "Classes/scene/social/DlgFactionRank.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "tools/tables/SampleTables.h"
#include "tests/Classes/scene/social/GuildScreenTestSupport.h"

namespace guild_list_dialogs_test {

using namespace guildtest;
namespace pgs = protocol::game_server;

namespace {

// Template id of the second entry after the sample supplement base; the shop cases expect its name
// to show as "Potion 2" and its id to be carried as the buy button's tag.
constexpr unsigned int kPotion = tables::sample::kSupplementBase + 2; // "Potion 2"

// Fixture for the ranking, shop, damage ranking and manor battle popups, all opened from the guild
// home screen; it adds a shop offer builder and a counter of the item icons in a shop slot.
class GuildListsTest : public GuildScreenTest {
protected:
    // Starts the main scene as member(77, career) and opens the guild screen from the HUD. The
    // manor cases set career 2 for a leader and 0 for an ordinary member.
    void enterHome(uint32_t career)
    {
        startMainScene(nullptr, member(77, career));
        press("btn_union");
        ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_FACTION);
    }

    // With the defaults, a slot is expected to show "x3" in lbl_num and "40 pts" in lbl_price,
    // since the shop reads the limit into the count and the price into the points text.
    pgs::SFactionShopItem offer(uint32_t templateId, uint32_t limit = 3, uint32_t price = 40)
    {
        pgs::SFactionShopItem i;
        i.itemTemplateId = templateId;
        i.buyLimit = limit;
        i.price = price;
        return i;
    }

    // The icons under a shop slot's image.
    int icons(int slot)
    {
        // Widgets are addressed as "panel:child", so slot 3 reads "pnl_buy_3:Image_18"; -1 tells a
        // missing image apart from an image with no icons, and only children named itemView are
        // counted, so other decorations under the image do not add to the total.
        engine::gui::Widget* image = widget(("pnl_buy_" + std::to_string(slot) + ":Image_18").c_str());
        if (!image) return -1;
        int n = 0;
        engine::CCObject* child = nullptr;
        CCARRAY_FOREACH(image->getChildren(), child)
        {
            auto* w = dynamic_cast<engine::gui::Widget*>(child);
            if (w && std::string(w->getName()) == "itemView") ++n;
        }
        return n;
    }
};

// Fixed fields behind every manor case: secondsLeft 7260 is 2 h 1 min 0 s, so the time labels read
// "2" and "1"; "Bears" with 8 and 9 fills the state texts as "found Bears 8 9"; enduranceLevel 4
// gives "Lv.4"; manor 3 has a row named "Forge", while manor 99 has none.
pgs::S2C_SyncFactionBattleHome manorState(uint32_t state, uint32_t active, uint32_t manor = 3)
{
    pgs::S2C_SyncFactionBattleHome m;
    m.activeValue = active;
    m.powerLevel = 1;
    m.agilityLevel = 2;
    m.intellectLevel = 3;
    m.enduranceLevel = 4;
    m.state = state;
    m.secondsLeft = 7260;
    m.manorId = manor;
    m.encourageCount = 6;
    m.opponentName = "Bears";
    m.opponentInfoA = 8;
    m.opponentInfoB = 9;
    return m;
}

} // namespace

// Base data first gives the guild block factionId 77 and leader "Ann". The ranking then marks a
// rank and names a leader only while the player's current guild id matches an entry, not the
// block's stale guild.
TEST_F(GuildListsTest, RankingMarksTheGuildThePlayerIsInNow)
{
    enterHome(0);
    pgs::S2C_FactionDataBase base;
    base.info.factionId = 77;
    base.info.leaderName = "Ann";
    fromServer(base);
    ASSERT_TRUE(waitUntil([&] { return guildBlock().factionId == 77; }));

    pgs::S2C_FactionRankList list;
    // The list order decides the rank: guild 77 is the second entry, so its row reads "2" and the
    // player's rank is "rank 2". Each guild's level equals its id, hence "Lv.77", and guild 9 has
    // an empty leader, which shows as " ".
    for (uint64_t id : {5, 77, 9}) {
        pgs::SFactionInfo g;
        g.factionId = id;
        g.name = "G" + std::to_string(id);
        g.level = static_cast<uint32_t>(id);
        g.leaderName = id == 9 ? "" : "boss";
        list.factions.push_back(g);
    }
    // Rank and leader both follow the guild the player is in now.
    struct Case {
        uint64_t currentGuild;
        const char* myRank;
        const char* leader;
    } cases[] = {
        {77, "rank 2", "led by Ann"},
        {0, "no rank", " "},  // left the guild: the block's stale guild neither ranks nor leads
        {12, "no rank", " "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentGuild);
        // Set before the button is pressed, so each opening and its fill see this case's guild; 0
        // stands for having left, and 12 is a guild that is not in the list.
        DPlayerData::GetInstance()->m_PlayerData.factionId = c.currentGuild;
        press("btn_rank");
        pgs::C2S_RequestFactionRankList ask;
        ASSERT_TRUE(toServer(ask));
        fromServer(list);
        ASSERT_TRUE(waitUntil([&] { return rows("item_list").size() == 3; }));
        EXPECT_EQ(labelText("lbl_myrank"), c.myRank);
        const std::vector<engine::gui::Widget*> r = rows("item_list");
        EXPECT_EQ(textOf(r[1], "lbl_rank"), "2");
        EXPECT_EQ(textOf(r[1], "lbl_lv"), "Lv.77");
        EXPECT_EQ(textOf(r[1], "lbl_name"), "G77");
        EXPECT_EQ(textOf(r[2], "lbl_leader"), " ");
        // Reads the dialog's own header lbl_leader under the root widget, which is a different
        // label from the lbl_leader in each row.
        EXPECT_EQ(textOf(topDialog<DlgFactionRank>()->GetRootWidget()->getChildByName("lbl_leader"), "lbl_leader"),
                  c.leader);
        // Closing the popup makes the next case reopen it, which sends a fresh list request and
        // fills new rows.
        closeTop();
    }
}

TEST_F(GuildListsTest, ShopFillsAtMostSixSlotsReplacingIconsAndReportsPurchases)
{
    enterHome(0);
    press("btn_shop");
    pgs::C2S_RequestFactionShop ask;
    ASSERT_TRUE(toServer(ask));
    pgs::S2C_FactionShopItems shop;
    shop.shopKey = 31;
    shop.contribution = 500;
    // Eight offers, but only six slots, so the last two are dropped. Slot s shows item s-1, with
    // limit 2+s and price 39+s; slot 3, for example, reads "x5" and "42 pts".
    for (int i = 0; i < 8; ++i) shop.items.push_back(offer(kPotion, 3 + i, 40 + i));
    // The fifth item, shown in slot 5, has no item table row: it gets no icon and its name label
    // keeps the layout's "item". Its count, price and button tag still come from the offer: "x3",
    // "40 pts" and tag 987654.
    shop.items[4] = offer(987654); // no row in the item table: no icon, the rest of the slot is filled
    fromServer(shop);
    ASSERT_TRUE(waitUntil([&] { return labelText("lbl_dkp") == "500"; }));
    for (int slot = 1; slot <= 6; ++slot) {
        SCOPED_TRACE(slot);
        const std::string p = "pnl_buy_" + std::to_string(slot);
        EXPECT_EQ(icons(slot), slot == 5 ? 0 : 1);
        EXPECT_EQ(labelText((p + ":lbl_num").c_str()), "x" + std::to_string(slot == 5 ? 3 : 2 + slot));
        EXPECT_EQ(labelText((p + ":lbl_price").c_str()), std::to_string(slot == 5 ? 40 : 39 + slot) + " pts");
        EXPECT_EQ(labelText((p + ":lbl_ug").c_str()), slot == 5 ? "item" : "Potion 2"); // no name: the layout's text
        EXPECT_EQ(widget((p + ":btn_buy").c_str())->getTag(), slot == 5 ? 987654 : static_cast<int>(kPotion));
    }
    // A second list replaces the icons instead of stacking them; a zero
    // template id stops the filling, leaving later slots as they were.
    shop.items = {offer(kPotion, 1), offer(kPotion, 1), offer(0), offer(kPotion, 1)};
    // The first two slots are refilled with limit 1 and keep one icon each, so a refill replaces
    // icons rather than stacking them. The zero template id in third place stops the filling, so
    // slots 3 and 4 keep "x5" and "x6" from the first list.
    fromServer(shop);
    ASSERT_TRUE(waitUntil([&] { return labelText("pnl_buy_1:lbl_num") == "x1"; }));
    EXPECT_EQ(icons(1), 1);
    EXPECT_EQ(icons(2), 1);
    EXPECT_EQ(labelText("pnl_buy_3:lbl_num"), "x5");
    EXPECT_EQ(labelText("pnl_buy_4:lbl_num"), "x6");

    // The buy request carries the shop key from the last list (31) and the template id of the slot
    // whose button was pressed.
    press("pnl_buy_2:btn_buy");
    pgs::C2S_BuyFactionShopItem buy;
    ASSERT_TRUE(toServer(buy));
    EXPECT_EQ(buy.shopKey, 31u);
    EXPECT_EQ(buy.itemTemplateId, kPotion);

    // Each result code maps to the text of its message box. Code 3 is a positive code that still
    // shows "bag full"; -1 and -9 show no box at all.
    struct Result {
        int32_t code;
        const char* box; // null: none
    } results[] = {{0, "bought"}, {-2, "gone"}, {-3, "gone"}, {-4, "too poor"}, {-5, "limit"},
                   {3, "bag full"}, {-1, nullptr}, {-9, nullptr}};
    // Decremented before each reply, so the replies carry 399, 398 and so on. Waiting for lbl_dkp
    // to show that value proves the reply was handled before the box is checked.
    uint32_t left = 400;
    for (const Result& r : results) {
        SCOPED_TRACE(r.code);
        pgs::S2C_BuyFactionShopItem result;
        result.result = r.code;
        result.contribution = --left;
        fromServer(result);
        ASSERT_TRUE(waitUntil([&] { return labelText("lbl_dkp") == std::to_string(left); }));
        if (r.box) {
            EXPECT_EQ(messageText(), r.box);
            // The box is dismissed, so the next result's messageText reads a new box rather than
            // this one.
            answerMessage(true);
        } else {
            EXPECT_EQ(messageBox(), nullptr);
        }
    }
    // One slot's limit changes alone; a slot past the sixth is ignored.
    pgs::S2C_FactionShopItem one;
    // The slot field counts from zero, so slot 1 updates pnl_buy_2. The test waits only on slot
    // 1's change, which arrives after the slot 6 message, so both have been handled before the
    // price is checked.
    one.slot = 6;
    one.item = offer(kPotion, 77);
    fromServer(one);
    one.slot = 1;
    fromServer(one);
    ASSERT_TRUE(waitUntil([&] { return labelText("pnl_buy_2:lbl_num") == "x77"; }));
    EXPECT_EQ(labelText("pnl_buy_2:lbl_price"), "40 pts");
}

// Three lines, each with level 10i and damage 1000/i, and a 37% share for the first. Resending
// only one line shows that a later reply rebuilds the rows instead of appending to them.
TEST_F(GuildListsTest, BossDamageRankingListsLevelsDamageAndShares)
{
    enterHome(0);
    press("btn_view");
    pgs::C2S_FactionBossDamageRank ask;
    ASSERT_TRUE(toServer(ask));
    pgs::S2C_FactionBossDamageRank list;
    for (uint32_t i = 1; i <= 3; ++i) {
        pgs::SFactionBossBattleRankItem line;
        line.level = 10 * i;
        line.damage = 1000 / i;
        line.damagePercent = i == 1 ? 37 : 10;
        line.name = "P" + std::to_string(i);
        list.ranking.push_back(line);
    }
    fromServer(list);
    ASSERT_TRUE(waitUntil([&] { return rows("item_list").size() == 3; }));
    engine::gui::Widget* first = rows("item_list")[0];
    EXPECT_EQ(textOf(first, "lbl_rank"), "1");
    EXPECT_EQ(textOf(first, "lbl_lv"), "Lv.10");
    EXPECT_EQ(textOf(first, "lbl_name"), "P1");
    EXPECT_EQ(textOf(first, "lbl_score"), "1000");
    EXPECT_EQ(textOf(first, "lbl_per"), "37%");
    // A later reply replaces the rows.
    list.ranking.resize(1);
    fromServer(list);
    ASSERT_TRUE(waitUntil([&] { return rows("item_list").size() == 1; }));
}

// In the table, the four upgrades are enabled only for a leader in states 0, 1 and an unknown
// state 7. Refurbish is enabled for a leader in states 0 and 1, challenge only for a leader in
// state 1, join in states 3 and 4, and inspire always. The time panel shows only in states 2 to 4,
// and state 7 leaves the state text unchecked.
TEST_F(GuildListsTest, ManorBattleOpensTheButtonsOfTheStateAndCareer)
{
    const char* const all[] = {"btn_uppower", "btn_upagility", "btn_upintell", "btn_upenduran",
                               "btn_refurbish", "btn_challenge", "btn_join", "btn_inspire"};
    struct Case {
        bool leader;
        uint32_t state;
        std::vector<std::string> on;
        const char* stateText;
        bool timeShown;
    } cases[] = {
        {true, 0, {"btn_uppower", "btn_upagility", "btn_upintell", "btn_upenduran", "btn_refurbish", "btn_inspire"},
         "idle", false},
        {true, 1,
         {"btn_uppower", "btn_upagility", "btn_upintell", "btn_upenduran", "btn_refurbish", "btn_challenge",
          "btn_inspire"},
         "found Bears 8 9", false},
        {false, 1, {"btn_inspire"}, "found Bears 8 9", false},
        {false, 2, {"btn_inspire"}, " ", true},
        {false, 3, {"btn_join", "btn_inspire"}, "fight Bears 8 9", true},
        {false, 4, {"btn_join", "btn_inspire"}, "ready Bears 8 9", true},
        {true, 7, {"btn_uppower", "btn_upagility", "btn_upintell", "btn_upenduran", "btn_inspire"}, nullptr, false},
    };
    enterHome(0);
    press("btn_bossin");
    pgs::C2S_FactionBattleHome ask;
    ASSERT_TRUE(toServer(ask));
    ASSERT_NE(topDialog<DlgFactionBattle>(), nullptr);
    // Each message carries a new active value, and the test waits for it in txt_activevalue, so
    // the checks run after this case's redraw and not the previous one.
    uint32_t active = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + (c.leader ? " leader" : " member"));
        // Career is set before the message arrives, so the redraw enables buttons by the career of
        // this case.
        DPlayerData::GetInstance()->m_PlayerData.factionCareer = c.leader ? 2 : 0;
        fromServer(manorState(c.state, ++active));
        ASSERT_TRUE(waitUntil([&] { return labelText("txt_activevalue") == std::to_string(active); }));
        for (const char* b : all) {
            // Every button in all is checked both ways: listed ones must be enabled and the rest
            // disabled.
            const bool on = std::find(c.on.begin(), c.on.end(), b) != c.on.end();
            EXPECT_EQ(enabled(b), on) << b;
        }
        if (c.stateText) {
            EXPECT_EQ(labelText("Label_26"), c.stateText);
        }
        EXPECT_EQ(widget("Image_148_0")->isVisible(), c.timeShown);
        if (c.timeShown) {
            EXPECT_EQ(labelText("txt_min"), "2"); // hours
            EXPECT_EQ(labelText("txt_sec"), "1"); // minutes
        }
        EXPECT_EQ(labelText("txt_lvenduran"), "Lv.4");
        EXPECT_EQ(labelText("txt_detailinspire"), "cheers 6");
    }
}

// Plays a leader (career 2) in state 1, so challenge and the upgrades are enabled. The four
// upgrade buttons send property indexes 0 to 3 in the order power, agility, intellect, endurance.
TEST_F(GuildListsTest, ManorBattleButtonsSendTheirRequestsAndAnEventBringsARedraw)
{
    enterHome(2);
    press("btn_bossin");
    pgs::C2S_FactionBattleHome ask;
    ASSERT_TRUE(toServer(ask));
    fromServer(manorState(1, 1));
    ASSERT_TRUE(waitUntil([&] { return enabled("btn_challenge"); }));
    // The held manor: its row's name, or none for a manor without a row.
    EXPECT_TRUE(widget("Label_21")->isVisible());
    EXPECT_EQ(labelText("Label_21"), "Forge");
    for (uint32_t kind = 0; kind < 4; ++kind) {
        const char* const buttons[] = {"btn_uppower", "btn_upagility", "btn_upintell", "btn_upenduran"};
        press(buttons[kind]);
        pgs::C2S_FactionPropertyLevelUp up;
        ASSERT_TRUE(toServer(up));
        EXPECT_EQ(up.property, kind);
    }
    press("btn_refurbish");
    pgs::C2S_FactionBattleSearch search;
    EXPECT_TRUE(toServer(search));
    press("btn_challenge");
    pgs::C2S_FactionBattleChallenge challenge;
    EXPECT_TRUE(toServer(challenge));
    press("btn_inspire");
    pgs::C2S_FactionBattleEncourage cheer;
    EXPECT_TRUE(toServer(cheer));

    // Manor 99 has no row, so the held-manor label is hidden; state 3 enables join.
    fromServer(manorState(3, 2, 99));
    ASSERT_TRUE(waitUntil([&] { return enabled("btn_join"); }));
    EXPECT_FALSE(widget("Label_21")->isVisible());
    press("btn_join");
    pgs::C2S_FactionBattleJoin join;
    EXPECT_TRUE(toServer(join));

    // A battle event while the popup is open asks for the state again.
    fromServer(pgs::S2C_FactionBattleEventNotify());
    // The ask variable is reused: the event makes the open popup send another state request.
    EXPECT_TRUE(toServer(ask));
}

// Renames three widgets so the popup cannot find them. It then checks that the redraws still fill
// everything else and that each missing name is logged exactly once across four redraws.
TEST_F(GuildListsTest, ManorBattleNamesAWidgetItsLayoutLacksOnceAndDrawsTheRest)
{
    enterHome(2);
    press("btn_bossin");
    pgs::C2S_FactionBattleHome ask;
    ASSERT_TRUE(toServer(ask));
    DlgFactionBattle* dialog = topDialog<DlgFactionBattle>();
    ASSERT_NE(dialog, nullptr);
    // An older layout without these names: renamed, the popup no longer
    // finds them.
    const char* const lacking[] = {"Label_26", "btn_join", "Image_148_0"};
    for (const char* name : lacking) {
        // Searches the whole popup tree from its root; the assert confirms that the current layout
        // has the name before it is renamed.
        engine::gui::Widget* w = engine::gui::UIHelper::seekWidgetByName(dialog->GetRootWidget(), name);
        ASSERT_NE(w, nullptr) << name;
        w->setName((std::string("old_") + name).c_str());
    }
    struct Case {
        uint32_t state;
        const char* hours; // "txt_min"
    } cases[] = {{3, "2"}, {4, "2"}, {2, "2"}, {1, "2"}}; // state 1 keeps the last time shown
    uint32_t active = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        fromServer(manorState(c.state, ++active));
        ASSERT_TRUE(waitUntil([&] { return labelText("txt_activevalue") == std::to_string(active); }));
        EXPECT_TRUE(enabled("btn_inspire"));
        EXPECT_EQ(labelText("txt_min"), c.hours);
        EXPECT_EQ(labelText("txt_lvpower"), "Lv.1");
    }
    for (const char* name : lacking) {
        EXPECT_EQ(log->count(std::string("has no widget \"") + name + "\""), 1) << name;
    }
    // Clears the expected "has no widget" lines, which the harness would otherwise report as
    // failures.
    log->clear(); // the harness would fail the test on the lines checked here
}

} // namespace guild_list_dialogs_test
