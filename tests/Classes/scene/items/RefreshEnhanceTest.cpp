// The refresh and enhance popups of one piece of equipment: what they ask
// the server, how they show its price answer and their own price, and how
// they follow the piece's change notices.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>

#include "Classes/item/ItemManager.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/items/EnhanceEquip.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/RefreshEquip.h"
#include "tests/Classes/scene/items/WorkshopTestSupport.h"
#include "tests/support/ItemNotices.h"

namespace refresh_enhance_test {

using namespace workshoptest;
using chartest::kBagHelm;
using chartest::kMercWeapon;
using chartest::kWornWeapon;

namespace {

boost::shared_ptr<pgs::ItemEquipment> changed(uint64_t uid, uint32_t quality, uint32_t enhanced)
{
    pgs::ItemPtr now = DPlayerData::GetInstance()->GetItem(uid);
    auto e = boost::shared_ptr<pgs::ItemEquipment>(new pgs::ItemEquipment(*dynamic_cast<pgs::ItemEquipment*>(now.get())));
    e->m_randomPropertyCount = quality;
    e->m_enhancedLevel = enhanced;
    return e;
}

} // namespace

TEST_F(WorkshopTest, RefreshAsksThePriceOnceAndShowsTheAnswer)
{
    startMainScene();
    ShowRefreshEquip(owner(), kWornWeapon);
    RefreshEquip* popup = top<RefreshEquip>();
    ASSERT_NE(popup, nullptr);
    const std::string ask = "{\"ptype\":\"xilian_ask\",\"uniqueId\":\"" + std::to_string(kWornWeapon) + "\"}";
    const std::string paid = "{\"ptype\":\"xilian_cristal\",\"uniqueId\":\"" + std::to_string(kWornWeapon) + "\"}";
    flush();
    EXPECT_EQ(jsonSent(ask), 1u);
    EXPECT_EQ(textOf(in(popup, "lbl_xilian")), "Asking the server for the price...");
    EXPECT_EQ(in(popup, "btn_help")->getTag(), 8);

    // An answer of no gold keeps asking; another ptype or a text that is no
    // JSON changes nothing; then the price shows with the player's purse.
    server->sendJson(R"({"ptype":"xilian_ask","data":{"needmoney":0,"needcristal":9}})")
        .sendJson(R"({"ptype":"other","data":{"needmoney":1}})")
        .sendJson("not json")
        .sendJson(R"({"ptype":"xilian_ask","data":{"needmoney":"300","needcristal":[1]}})");
    flush();
    advance(0.5f);
    EXPECT_EQ(textOf(in(popup, "lbl_xilian")), "Asking the server for the price...");
    server->sendJson(R"({"ptype":"xilian_ask","data":{"needmoney":300,"needcristal":20}})");
    ASSERT_TRUE(waitUntil([&] { return popup->getMoneyNeeded() == 300; }));
    EXPECT_EQ(textOf(in(popup, "lbl_xilian")), "Gold 300 (you have 5000), diamonds 20 (you have 300)");

    // The two rerolls: the plain request and the paid one; neither asks the
    // price again.
    press(in(popup, "btn_enforce"));
    pgs::C2S_RefreshEquipProperty reroll;
    ASSERT_TRUE(toServer(reroll));
    EXPECT_EQ(reroll.uniqueId, kWornWeapon);
    press(in(popup, "btn_enforce_yb"));
    flush();
    EXPECT_EQ(jsonSent(paid), 1u);
    EXPECT_EQ(jsonSent(ask), 1u);
    EXPECT_TRUE(popup->isChanged());
}

TEST_F(WorkshopTest, WorkshopPopupsOpenOnlyForItemsThePlayerHas)
{
    startMainScene();
    ShowRefreshEquip(owner(), 424242);
    ShowEnhanceEquip(owner(), 424242);
    EXPECT_EQ(owner()->GetPopupStack(), nullptr);
    ShowRefreshEquip(owner(), kMercWeapon);
    RefreshEquip* refresh = top<RefreshEquip>();
    ASSERT_NE(refresh, nullptr);
    EXPECT_EQ(refresh->getPlace(), 2);
    EXPECT_EQ(refresh->getMercenaryId(), 2u);
    ShowEnhanceEquip(owner(), kBagHelm);
    EnhanceEquip* enhance = top<EnhanceEquip>();
    ASSERT_NE(enhance, nullptr);
    EXPECT_FALSE(enhance->isWornByHero());
}

TEST(EnhancePrice, GrowsWithEachLevelAndNeverWraps)
{
    struct Case {
        uint32_t quality, level, enhancement;
        uint64_t money, essence;
    } const cases[] = {
        {2, 10, 0, 14000, 5},
        {2, 10, 1, 19600, 8},
        {2, 10, 2, 27440, 12},
        {0, 0, 0, 0, 1},
        // 32-bit arithmetic would wrap here: (4 * 200 + 1000) * 3000000 is
        // beyond 2^32, and so is the next level's price.
        {4, 3000000, 0, 5400000000ull, 600005},
        {4, 3000000, 1, 7560000000ull, 960008},
        // An absurd enhancement stops at the limit (and does not loop for
        // billions of steps).
        {5, 60, 4000000000u, EnhanceEquip::kPriceLimit, EnhanceEquip::kPriceLimit},
    };
    for (const Case& c : cases) {
        const EnhanceEquip::Price p = EnhanceEquip::ComputePrice(c.quality, c.level, c.enhancement);
        EXPECT_EQ(p.money, c.money) << c.quality << "/" << c.level << "/" << c.enhancement;
        EXPECT_EQ(p.essence, c.essence) << c.quality << "/" << c.level << "/" << c.enhancement;
    }
}

TEST_F(WorkshopTest, EnhanceShowsItsPriceAndFollowsTheItemsNotices)
{
    startMainScene();
    // The worn weapon: template level 10, enhanced twice, no random
    // property yet.
    ShowEnhanceEquip(owner(), kWornWeapon);
    EnhanceEquip* popup = top<EnhanceEquip>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(in(popup, "btn_help")->getTag(), 9);
    EXPECT_EQ(textOf(in(popup, "lbl_msg")), "Each level adds 2% to the attributes");
    EXPECT_EQ(textOf(in(popup, "lbl_coin")), "Gold 19600 (you have 5000)");
    EXPECT_EQ(textOf(in(popup, "lbl_jinghua")), "Essence 6 (you have 0)");

    press(in(popup, "btn_enforce"));
    pgs::C2S_EnhanceEquip enhance;
    ASSERT_TRUE(toServer(enhance));
    EXPECT_EQ(enhance.uniqueId, kWornWeapon);
    // Nothing changes before the server's answer.
    EXPECT_EQ(textOf(in(popup, "lbl_coin")), "Gold 19600 (you have 5000)");

    itemnotice::send(SyncCallback::SUET_UPDATE, pgs::PACKAGE_TYPE_INVENTORY, kWornWeapon, changed(kWornWeapon, 2, 0));
    EXPECT_EQ(textOf(in(popup, "lbl_msg")), "Each level adds 6% to the attributes");
    EXPECT_EQ(textOf(in(popup, "lbl_coin")), "Gold 14000 (you have 5000)");
    EXPECT_EQ(textOf(in(popup, "lbl_jinghua")), "Essence 5 (you have 0)");
    // A notice of another item changes nothing; a money change redraws the
    // purse.
    itemnotice::send(SyncCallback::SUET_UPDATE, pgs::PACKAGE_TYPE_BACKPACK, kBagHelm, changed(kBagHelm, 5, 5));
    EXPECT_EQ(textOf(in(popup, "lbl_coin")), "Gold 14000 (you have 5000)");
    fromServer(propSync(pgs::SYNC_PROP_TYPE_money, 20000));
    ASSERT_TRUE(waitUntil([&] { return textOf(in(popup, "lbl_coin")) == "Gold 14000 (you have 20000)"; }));
    // The piece leaving closes the popup.
    itemnotice::send(SyncCallback::SUET_REMOVE, pgs::PACKAGE_TYPE_INVENTORY, kWornWeapon, pgs::ItemPtr());
    EXPECT_EQ(top<EnhanceEquip>(), nullptr);
}

// A piece whose quality, template level and enhancement are all 0 is drawn
// and priced on opening like any other.
TEST_F(WorkshopTest, RefreshAndEnhanceKeepTheDetailInItsPanel)
{
    startMainScene();
    const struct {
        const char* popup;
        std::function<void()> show;
        std::initializer_list<const char*> around;
        engine::CCSize room;  // the panel's size in the layout
    } cases[] = {
        {"refresh", [&] { ShowRefreshEquip(owner(), kWornWeapon); },
         {"item_img", "lbl_xilian", "btn_enforce", "btn_enforce_yb"}, engine::CCSize(340, 360)},
        {"enhance", [&] { ShowEnhanceEquip(owner(), kWornWeapon); },
         {"item_img", "lbl_msg", "lbl_jinghua", "lbl_coin", "btn_enforce"}, engine::CCSize(340, 320)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.popup);
        c.show();
        auto* popup = top<UILayerEx::UIPopupLayer>();
        ASSERT_NE(popup, nullptr);
        advance(0.5f);  // the popup's opening has ended
        bool scrolls = false;
        expectDetailInPanel(popup, in(popup, "pnl_equip_props"), c.room, c.around, &scrolls);
        popup->close(false, false);
        advance(0.5f);
    }
}

TEST_F(WorkshopTest, EnhanceDrawsAPieceOfNothingButZerosOnOpening)
{
    startMainScene();
    const uint64_t kPlain = 6099;
    ASSERT_TRUE(ItemManager::GetInstance()->AddItem(chartest::equipment(kPlain, 999999)));
    ShowEnhanceEquip(owner(), kPlain);
    EnhanceEquip* popup = top<EnhanceEquip>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(textOf(in(popup, "lbl_msg")), "Each level adds 2% to the attributes");
    EXPECT_EQ(textOf(in(popup, "lbl_coin")), "Gold 0 (you have 5000)");
    EXPECT_EQ(textOf(in(popup, "lbl_jinghua")), "Essence 1 (you have 0)");
}

TEST_F(WorkshopTest, RefreshRedrawsFromNoticesAndClosesWhenThePieceGoes)
{
    startMainScene();
    ShowRefreshEquip(owner(), kBagHelm);
    RefreshEquip* popup = top<RefreshEquip>();
    ASSERT_NE(popup, nullptr);
    fromServer(propSync(pgs::SYNC_PROP_TYPE_cristal, 77));
    server->sendJson(R"({"ptype":"xilian_ask","data":{"needmoney":10,"needcristal":2}})");
    ASSERT_TRUE(waitUntil([&] { return textOf(in(popup, "lbl_xilian")) == "Gold 10 (you have 5000), diamonds 2 (you have 77)"; }));
    itemnotice::send(SyncCallback::SUET_UPDATE, pgs::PACKAGE_TYPE_BACKPACK, kBagHelm, changed(kBagHelm, 3, 0));
    EXPECT_EQ(top<RefreshEquip>(), popup);
    itemnotice::send(SyncCallback::SUET_REMOVE, pgs::PACKAGE_TYPE_BACKPACK, kBagHelm, pgs::ItemPtr());
    EXPECT_EQ(top<RefreshEquip>(), nullptr);
}

} // namespace refresh_enhance_test
