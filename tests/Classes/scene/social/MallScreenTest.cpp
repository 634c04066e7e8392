// The mall (main-scene state 10) and the coin exchange (state 11), driven
// through the main scene with the fake game server.
#include <gtest/gtest.h>

#include "Classes/item/UIItemImageView.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/social/LayerMall.h"
#include "Classes/scene/social/LayerMallBuyCoin.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "tests/support/MainSceneHarness.h"

namespace mall_screen_test {

using namespace mainscenetest;
using namespace protocol::game_server;

namespace {

// useCoin is 1 for a gold price and 0 otherwise; level defaults to 0 for items that are not
// equipment.
SMallItem offer(uint32_t templateId, uint32_t count, uint32_t price, uint32_t discount, bool gold, uint32_t level = 0)
{
    SMallItem o;
    o.itemTemplateId = templateId;
    o.count = count;
    o.price = price;
    o.discount = discount;
    o.useCoin = gold ? 1 : 0;
    o.level = level;
    return o;
}

// The settings record that leads every list: base cost, cap, fixed price.
SMallItem settings(uint32_t base, uint32_t cap, bool fixed)
{
    // The record reuses the offer fields: template id 1 marks a fixed price, count holds the base
    // cost and price holds the cap. So settings(30, 0, true) gives id 1, count 30 and price 0.
    return offer(fixed ? 1 : 0, base, cap, 0, false);
}

class MallScreenTest : public MainSceneTest {
protected:
    SPlayerBaseData& player() { return DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData; }

    // Enters the mall from the HUD and takes its opening request.
    LayerMall* openMall()
    {
        press("btn_shop");
        C2S_MallRequestItemList ask;
        EXPECT_TRUE(toServer(ask));
        // The result is null when the shop button left some other layer current.
        return dynamic_cast<LayerMall*>(sceneMain()->GetCurrentLayer());
    }

    static engine::gui::Widget* in(engine::gui::Widget* parent, const char* name)
    {
        return engine::gui::UIHelper::seekWidgetByName(parent, name);
    }
    static std::string text(engine::gui::Widget* parent, const char* name)
    {
        auto* label = dynamic_cast<engine::gui::Label*>(in(parent, name));
        return label ? label->getStringValue() : std::string("(no label)");
    }
    unsigned shownCells()
    {
        engine::gui::Widget* list = widget("list_item");
        // Shown cells are the list's children; the count is 0 when the list or its child array is
        // missing.
        return list && list->getChildren() ? list->getChildren()->count() : 0;
    }
    // Waits until the list shows that many cells.
    bool cellsShown(unsigned n)
    {
        return waitUntil([&] { return shownCells() == n; });
    }
    void notice(SYNC_PROP_TYPE type, int64_t value)
    {
        // Each notice carries a single property change.
        S2C_SyncPlayerStatus sync;
        PropModify p;
        p.propType = type;
        p.value = value;
        sync.props.push_back(p);
        fromServer(sync);
    }
};

} // namespace

TEST_F(MallScreenTest, OffersShowTheirPricesDiscountsAndPreviewsInTheirSlots)
{
    startMainScene();
    LayerMall* mall = openMall();
    ASSERT_NE(mall, nullptr);
    using tables::sample::equipmentId;
    using tables::sample::kSupplementBase;
    S2C_MallSyncItemList list;
    list.items = {settings(50, 1000, false),
                  offer(kSupplementBase + 2, 1, 999, 3, false),
                  offer(kSupplementBase + 3, 5, 999, 1, true),
                  offer(999999, 1, 10, 0, true), // not in the item table
                  offer(equipmentId(0, 0, 10), 1, 999, 2, false, 305),
                  offer(equipmentId(3, 0, 10), 1, 0xFFFFFFFFu, 3, true, 206),
                  offer(equipmentId(6, 0, 1), 1, 10, 0, false, 100),
                  offer(kSupplementBase + 4, 1, 10, 0, false),
                  offer(kSupplementBase + 5, 1, 10, 0, false)};
    fromServer(list);
    // Five cells appear, for slots 0, 1, 3, 4 and 5: slot 2 holds the item missing from the table,
    // and the entries past slot 5 get none.
    ASSERT_TRUE(cellsShown(5));
    EXPECT_EQ(labelText("lab_lv"), "Lv.25");
    EXPECT_EQ(labelText("lab_money"), "5000");
    EXPECT_EQ(labelText("lab_zuan"), "300");
    EXPECT_EQ(labelText("lab_vip"), "VIP 5");

    struct Case {
        int slot;
        const char* name;
        const char* cost;
        bool gold;
        int cheap; // the discount mark shown, 0 none
        float x, y;
        int stars, randomProperties;
        bool special;
    } cases[] = {
        // 999 at eight tenths is 799; a count of 2 or more follows the name.
        {0, "Potion 2", "799", false, 3, 18, 224, -1, 0, false},
        {1, "Potion 3*5", "99", true, 1, 208, 224, -1, 0, false},
        // Slot 2 is left out: the cells after it move one place forward.
        {3, nullptr, "499", false, 2, 398, 224, 3, 4, false},
        // Eight tenths of the largest price, worked out without wrapping.
        {4, nullptr, "3435973836", true, 3, 18, 0, 2, 4, true},
        // Quality 0 reads as four random properties.
        {5, nullptr, "10", false, 0, 208, 0, 1, 4, false},
    };
    // Cells sit three to a row at x 18, 208 and 398, with the first row at y 224 and the second at
    // y 0, so slot 4, the fourth cell shown, starts the second row. Discounts 1, 2 and 3 show
    // img_cheap_1, _5 and _8 and charge one, five and eight tenths, rounded down: 999 gives 99,
    // 499 and 799.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        engine::gui::Widget* cell = mall->GetItemCellWidget(c.slot);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(widget("list_item")->getChildren()->containsObject(cell));
        EXPECT_TRUE(cell->isVisible() && cell->isEnabled());
        // The cell and its buy button both carry the slot as their tag, and the buy handler reads
        // the button's tag.
        EXPECT_EQ(cell->getTag(), c.slot);
        EXPECT_EQ(in(cell, "btn_buy")->getTag(), c.slot);
        EXPECT_FLOAT_EQ(cell->getPosition().x, c.x);
        EXPECT_FLOAT_EQ(cell->getPosition().y, c.y);
        if (c.name) {
            EXPECT_EQ(text(cell, "lbl_name"), c.name);
        }
        EXPECT_EQ(text(cell, "txt_cost"), c.cost);
        EXPECT_EQ(in(cell, "icon_cost2")->isVisible(), c.gold);
        EXPECT_EQ(in(cell, "icon_cost")->isVisible(), !c.gold);
        EXPECT_EQ(in(cell, "img_cheap_1")->isVisible(), c.cheap == 1);
        EXPECT_EQ(in(cell, "img_cheap_5")->isVisible(), c.cheap == 2);
        EXPECT_EQ(in(cell, "img_cheap_8")->isVisible(), c.cheap == 3);
        engine::gui::Widget* holder = in(cell, "item");
        ASSERT_EQ(holder->getChildren()->count(), 1u);
        auto* icon = dynamic_cast<UIItemImageView*>(holder->getChildren()->objectAtIndex(0));
        ASSERT_NE(icon, nullptr);
        // Slot n maps to list entry n + 1 because the settings record takes entry 0.
        EXPECT_EQ(icon->getTemplateId(), list.items[c.slot + 1].itemTemplateId);
        auto* piece = dynamic_cast<ItemEquipment*>(icon->getItem().get());
        // stars -1 marks an offer that is not equipment, whose icon holds no ItemEquipment.
        ASSERT_EQ(piece != nullptr, c.stars >= 0);
        if (piece) {
            EXPECT_EQ(piece->m_starNum, c.stars);
            EXPECT_EQ(piece->m_randomPropertyCount, static_cast<uint32_t>(c.randomProperties));
            EXPECT_EQ(piece->m_specialProperty, c.special ? 1u : 0u);
        }
    }
    // Slot 2's cell exists but is not attached to the list.
    EXPECT_EQ(mall->GetItemCellWidget(2)->getParent(), nullptr);
    // The player data keeps the six offers, the one without a row too.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(player().mallItems[i].itemTemplateId, list.items[i + 1].itemTemplateId) << i;

    // A list without its settings record changes nothing.
    list.items.clear();
    fromServer(list);
    // The log line is the only sign that the empty list was handled; the cells, and the refresh
    // cost of 50 from the first settings record, stay as they were.
    ASSERT_TRUE(waitUntil([&] { return log->contains("without its settings record"); }));
    EXPECT_EQ(shownCells(), 5u);
    EXPECT_EQ(mall->refreshCost(), 50u);
}

TEST_F(MallScreenTest, RefreshPriceFollowsTheRuleTheRefreshesAndTheVipLevel)
{
    startMainScene();
    LayerMall* mall = openMall();
    ASSERT_NE(mall, nullptr);
    struct Case {
        const char* rule; // null: the default rule, before any list
        SMallItem head;
        unsigned vip, refreshes;
        const char* box;
    } cases[] = {
        {nullptr, {}, 0, 0, "Refresh the offers for 50 diamonds? (refresh 1 today)"},
        {nullptr, {}, 0, 25, "Refresh the offers for 1000 diamonds? (refresh 26 today)"},
        {nullptr, {}, 0, 30, "Refresh the offers for 1000 diamonds? (refresh 31 today)"},
        {nullptr, {}, 1, 0, "Your VIP refresh is free. Refresh the offers?"},
        {nullptr, {}, 3, 4, "Refresh the offers for 200 diamonds? (refresh 5 today)"},
        {"fixed 30", settings(30, 0, true), 5, 9, "Refresh the offers for 30 diamonds? (refresh 10 today)"},
        {"fixed 30", settings(30, 0, true), 0, 0, "Refresh the offers for 30 diamonds? (refresh 1 today)"},
        // A count so large that count * refreshes passes 32 bits still meets the cap.
        {"large", settings(0x80000000u, 700, false), 2, 2, "Refresh the offers for 700 diamonds? (refresh 3 today)"},
        {"free", settings(0, 700, false), 0, 4, "Your VIP refresh is free. Refresh the offers?"},
    };
    // The cases run in order on one mall: the first five use the default rule because no list has
    // arrived yet, and a rule sent later stays until the next list replaces it. In the large case,
    // 0x80000000 times 2 is 2^32, which would wrap to 0 in 32 bits; the expected 700 is the cap.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        if (c.rule) {
            S2C_MallSyncItemList list;
            list.items = {c.head};
            fromServer(list);
            // A list holding only the settings record changes the rule; the wait ends once the
            // mall's refresh cost equals the head's count.
            ASSERT_TRUE(waitUntil([&] { return mall->refreshCost() == c.head.count; }));
        }
        // The VIP level is set through total charge, using the sample tables' charge for that
        // level.
        player().totalCharge = tables::sample::vipCharge(c.vip);
        player().mallRefreshTimes = c.refreshes;
        press("btn_refresh");
        EXPECT_EQ(messageText(), c.box);
        // Every case cancels, so no refresh request may leave.
        answerMessage(false);
        EXPECT_FALSE(sentSince<C2S_MallRefreshItemList>());
    }
    press("btn_refresh");
    answerMessage(true);
    C2S_MallRefreshItemList refresh;
    EXPECT_TRUE(toServer(refresh));
}

TEST_F(MallScreenTest, BuyingOneOrAllFollowsTheServersAnswers)
{
    startMainScene();
    LayerMall* mall = openMall();
    ASSERT_NE(mall, nullptr);
    S2C_MallSyncItemList list;
    list.items.push_back(settings(50, 1000, false));
    for (uint32_t i = 0; i < 6; ++i) list.items.push_back(offer(tables::sample::kSupplementBase + 1 + i, 1, 10, 0, true));
    fromServer(list);
    ASSERT_TRUE(cellsShown(6));

    press(in(mall->GetItemCellWidget(4), "btn_buy"));
    C2S_MallBuyItem buy;
    ASSERT_TRUE(toServer(buy));
    // The request carries the slot of the pressed cell.
    EXPECT_EQ(buy.slot, 4u);
    // A button carrying a tag past the six slots sends nothing.
    engine::gui::Widget* stray = in(mall->GetItemCellWidget(0), "btn_buy");
    stray->setTag(6);
    // The handler is called directly with an ended touch, so the stray tag of 6 is read as the
    // slot.
    mall->OnClickBuy(stray, engine::gui::TOUCH_EVENT_ENDED);
    EXPECT_FALSE(sentSince<C2S_MallBuyItem>());
    // Restoring the tag lets cell 0's button stand for slot 0 again in the checks below.
    stray->setTag(0);

    // The answers: slot 4 and slot 1 bought, slot 9 ignored.
    for (uint32_t slot : {4u, 9u, 1u}) {
        S2C_MallBuyItem bought;
        bought.slot = slot;
        fromServer(bought);
    }
    // The wait is on slot 1, answered last, so the answers before it have been handled too.
    ASSERT_TRUE(waitUntil([&] { return !mall->GetItemCellWidget(1)->isVisible(); }));
    for (int slot = 0; slot < 6; ++slot) {
        SCOPED_TRACE(slot);
        const bool sold = slot == 1 || slot == 4;
        EXPECT_EQ(mall->GetItemCellWidget(slot)->isVisible(), !sold);
        EXPECT_EQ(mall->GetItemCellWidget(slot)->isEnabled(), !sold);
        // A sold slot is also cleared in the player data, where its template id becomes 0.
        EXPECT_EQ(player().mallItems[slot].itemTemplateId == 0, sold);
    }

    press("btn_buyall");
    EXPECT_EQ(messageText(), "Buy every offer left?");
    answerMessage(false);
    EXPECT_FALSE(sentSince<C2S_MallBuyItemAll>());
    press("btn_buyall");
    answerMessage(true);
    C2S_MallBuyItemAll all;
    EXPECT_TRUE(toServer(all));

    // Gold and diamonds follow the status notices.
    notice(SYNC_PROP_TYPE_money, 4321);
    notice(SYNC_PROP_TYPE_cristal, 77);
    // Both labels follow the notices without the mall being reopened.
    EXPECT_TRUE(waitUntil([&] { return labelText("lab_money") == "4321" && labelText("lab_zuan") == "77"; }));
}

TEST_F(MallScreenTest, TheCoinExchangeTabAndBackAsksAgainWithTheSameCells)
{
    startMainScene();
    LayerMall* mall = openMall();
    ASSERT_NE(mall, nullptr);
    S2C_MallSyncItemList list;
    list.items = {settings(30, 0, true), offer(tables::sample::kSupplementBase + 1, 1, 10, 0, true)};
    fromServer(list);
    ASSERT_TRUE(cellsShown(1));
    engine::gui::Widget* cell = mall->GetItemCellWidget(0);
    // In the mall, its own tab btn_goblin is drawn not bright, which marks it as the chosen tab.
    EXPECT_FALSE(dynamic_cast<engine::gui::Button*>(widget("btn_goblin"))->isBright());

    press("btn_buycoin");
    ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_MALL_BUY_COIN);
    ASSERT_NE(dynamic_cast<LayerMallBuyCoin*>(sceneMain()->GetCurrentLayer()), nullptr);
    EXPECT_FALSE(dynamic_cast<engine::gui::Button*>(widget("btn_buycoin"))->isBright());
    // The chosen tab draws a picture of its own, the other the plain tab.
    ASSERT_NO_FATAL_FAILURE(expectTabsDrawPictures({"btn_buycoin", "btn_goblin"}));
    press("btn_goblin");
    ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_MALL);
    EXPECT_EQ(sceneMain()->GetCurrentLayer(), mall);
    C2S_MallRequestItemList ask;
    EXPECT_TRUE(toServer(ask));
    // The list is empty until the answer; the cells and the rule are kept.
    EXPECT_EQ(shownCells(), 0u);
    // The same cell object is reused, and the fixed rule from settings(30, 0, true) survives the
    // trip to the exchange.
    EXPECT_EQ(mall->GetItemCellWidget(0), cell);
    EXPECT_TRUE(mall->fixedRefreshPrice());
    fromServer(list);
    ASSERT_TRUE(cellsShown(1));
    // Resending the same list puts the kept cell back into the list.
    EXPECT_TRUE(widget("list_item")->getChildren()->containsObject(cell));
}

TEST_F(MallScreenTest, CoinExchangeShowsTheTermsAndThePurchasesLeft)
{
    // VIP 5 (seven purchases a day in the sample tables), level 25.
    startMainScene();
    struct Case {
        unsigned made;
        const char* left;
    } cases[] = {{0, "Purchases left today: 7"}, {7, "Purchases left today: 0"}, {12, "Purchases left today: 0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made);
        player().mallBuyCoinTimes = c.made;
        // Each case enters the exchange state anew, so the labels read the count just set.
        sceneMain()->ChangeState(MSS_MALL_BUY_COIN);
        ASSERT_NE(dynamic_cast<LayerMallBuyCoin*>(sceneMain()->GetCurrentLayer()), nullptr);
        EXPECT_EQ(labelText("lbl_left"), c.left);
        EXPECT_EQ(labelText("lbl_vip"), "VIP 5: 7 purchases a day");
        EXPECT_EQ(labelText("lbl_coin"), "100000 gold");
        EXPECT_EQ(labelText("lbl_ug"), "for 20 diamonds");
        EXPECT_EQ(labelText("lab_lv"), "Lv.25");
        EXPECT_EQ(labelText("lab_vip"), "VIP 5");
        // Returning to root and letting the fade run lets the next case enter the exchange from
        // outside it.
        sceneMain()->ChangeState(MSS_ROOT);
        advance(0.3f);
    }
    // A VIP level the table lacks has no allowance to show.
    unsigned left = 99;
    // For an unknown VIP level the call returns false and leaves the out value as it was.
    EXPECT_FALSE(LayerMallBuyCoin::PurchasesLeft(99, 0, &left));
    EXPECT_EQ(left, 99u);

    // All seven purchases are used, yet both buttons still ask and send.
    player().mallBuyCoinTimes = 7;
    sceneMain()->ChangeState(MSS_MALL_BUY_COIN);
    // No check before asking: the server refuses what is not allowed.
    press("btn_refresh");
    EXPECT_EQ(messageText(), "Buy gold for 20 diamonds?");
    answerMessage(true);
    C2S_MallBuyCoin once;
    EXPECT_TRUE(toServer(once));
    press("btn_buyall");
    EXPECT_EQ(messageText(), "Use every gold purchase left today?");
    answerMessage(true);
    C2S_MallBuyCoinAll all;
    EXPECT_TRUE(toServer(all));

    // Three purchases made out of the seven allowed leaves four.
    notice(SYNC_PROP_TYPE_mallBuyCoinTimes, 3);
    notice(SYNC_PROP_TYPE_money, 105000);
    notice(SYNC_PROP_TYPE_cristal, 280);
    EXPECT_TRUE(waitUntil([&] {
        return labelText("lbl_left") == "Purchases left today: 4" && labelText("lab_money") == "105000" &&
               labelText("lab_zuan") == "280";
    }));
}

} // namespace mall_screen_test
