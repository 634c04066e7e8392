// The item detail popup: what it offers by where the item lies and where it
// is opened, the requests its buttons send, and how item notices redraw or
// close it, with the refresh request of a changed worn piece at its close.
#include <gtest/gtest.h>

#include <typeinfo>

#include "Classes/item/ItemManager.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/ItemDetail.h"
#include "Classes/scene/items/ReplaceEquipment.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "tests/support/ItemNotices.h"
#include "tests/support/MainSceneHarness.h"

namespace item_detail_test {

using namespace mainscenetest;
using namespace protocol::game_server;
using chartest::equipment;

namespace {

void notice(SyncCallback::SYNC_UPDATE_EVENT_TYPE event, PACKAGE_TYPE package, uint64_t uid, ItemPtr item,
            ItemPtr old = ItemPtr())
{
    itemnotice::send(event, package, uid, item, old);
}

class ItemDetailTest : public MainSceneTest {
protected:
    template <class P>
    P* top()
    {
        UILayerEx* layer = sceneMain() ? sceneMain()->GetCurrentLayer() : nullptr;
        return layer ? dynamic_cast<P*>(layer->GetPopupStack()) : nullptr;
    }
    ItemDetail* detail() { return top<ItemDetail>(); }
    engine::gui::Widget* part(const char* name)
    {
        return detail() ? detail()->seekWidgetByName(name).get() : nullptr;
    }
    bool enabled(const char* name)
    {
        engine::gui::Widget* w = part(name);
        EXPECT_NE(w, nullptr) << name;
        return w && w->isEnabled();
    }
    void open(uint64_t uid, unsigned int mercenary = 0)
    {
        ShowItemDetail(sceneMain()->GetCurrentLayer(), uid, mercenary);
    }
    // A bag item put into the store for the test.
    boost::shared_ptr<ItemEquipment> bagItem(uint64_t uid, uint32_t quality, uint32_t special = 0)
    {
        auto e = equipment(uid, tables::sample::equipmentId(2, 0, 10));
        e->m_randomPropertyCount = quality;
        e->m_specialProperty = special;
        ItemManager::GetInstance()->AddItem(e);
        return e;
    }
};

TEST_F(ItemDetailTest, TheButtonsFollowTheItemAndTheScreenItIsOpenedFrom)
{
    startMainScene();
    struct Case {
        int state;
        uint32_t quality, special;
        bool worn;
        bool sell, change, up, refresh, devour, fuse;
    } cases[] = {
        // From the bag: a red (quality 5) piece or an artifact is not sold.
        {MSS_BAG, 4, 0, false, true, false, true, true, false, false},
        {MSS_BAG, 5, 0, false, false, false, true, true, false, false},
        {MSS_BAG, 1, 0, false, true, false, true, false, false, false},
        {MSS_BAG, 0, 0, false, true, false, false, false, false, false},
        {MSS_BAG, 0, 300, false, false, false, true, false, true, true},
        // A worn piece from the hero screen is taken off and changed.
        {MSS_EQUIP, 0, 0, true, true, true, false, false, false, false},
    };
    uint64_t uid = 9100;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " quality " << c.quality << " special " << c.special);
        sceneMain()->ChangeState(c.state);
        const uint64_t shown = c.worn ? chartest::kWornWeapon : ++uid;
        if (!c.worn) bagItem(shown, c.quality, c.special);
        open(shown);
        ASSERT_NE(detail(), nullptr);
        EXPECT_EQ(detail()->getPlace(), c.worn ? ItemDetail::kWornByHero : ItemDetail::kInBag);
        EXPECT_EQ(enabled("btn_sell"), c.sell);
        EXPECT_EQ(enabled("btn_change"), c.change);
        EXPECT_EQ(enabled("btn_up"), c.up);
        EXPECT_EQ(enabled("btn_xilian"), c.refresh);
        EXPECT_EQ(enabled("btn_sq_up"), c.devour);
        EXPECT_EQ(enabled("btn_sq_pass"), c.devour);
        EXPECT_EQ(enabled("btn_sq_rh"), c.fuse);
        EXPECT_TRUE(enabled("btn_lock"));
        if (c.state == MSS_BAG) {
            // Enhance takes the place of the hidden change button.
            EXPECT_EQ(part("btn_up")->getPosition().x, part("btn_change")->getPosition().x);
        }
        detail()->close(true, false);
    }
}

TEST_F(ItemDetailTest, SellingFromTheBagWaitsForTheRemovalAndALockedPieceIsRefused)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_BAG);
    auto piece = bagItem(9200, 2);
    open(9200);
    ASSERT_NE(detail(), nullptr);
    press(part("btn_sell"));
    C2S_ShopSellItem sell;
    ASSERT_TRUE(toServer(sell));
    EXPECT_EQ(sell.uniqueId, 9200u);
    EXPECT_EQ(sell.sellMode, 0u);
    EXPECT_NE(detail(), nullptr); // open until the removal arrives
    notice(SyncCallback::SUET_REMOVE, PACKAGE_TYPE_BACKPACK, 9200, ItemPtr(), piece);
    EXPECT_EQ(detail(), nullptr);
    advance(0.5f); // the fade-out

    // Locking goes to the server; the change notice shows the lock, and a
    // locked piece is not offered for sale.
    auto locked = bagItem(9201, 2);
    open(9201);
    ASSERT_NE(detail(), nullptr);
    EXPECT_FALSE(detail()->isLocked());
    press(part("btn_lock"));
    C2S_UseLuckItem lock;
    ASSERT_TRUE(toServer(lock));
    EXPECT_EQ(lock.uniqueId, 9201u);
    EXPECT_TRUE(lock.firstFlag);
    auto now = boost::shared_ptr<ItemEquipment>(new ItemEquipment(*locked));
    now->baseFlag = 1;
    notice(SyncCallback::SUET_UPDATE, PACKAGE_TYPE_BACKPACK, 9201, now, locked);
    EXPECT_TRUE(detail()->isLocked());
    press(part("btn_sell"));
    EXPECT_NE(overlay->GetPopupStack(), nullptr) << "the locked-piece message";
    advance(0.5f);
    EXPECT_EQ(sentCount<C2S_ShopSellItem>(), 1u);
}

TEST_F(ItemDetailTest, AWornPieceAsksForARefreshAtItsCloseOnlyAfterAChange)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_EQUIP);
    DPlayerData* player = DPlayerData::GetInstance();
    player->setBetterEquip(EQUIPMENT_TYPE_MAIN_WEAPON, chartest::kWornWeapon);
    ItemPtr weapon = player->GetEquipment(chartest::kWornWeapon);

    // Looking at it answers the mark that names it; closing it unchanged
    // asks for nothing.
    open(chartest::kWornWeapon);
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(player->haveBetterEquip(EQUIPMENT_TYPE_MAIN_WEAPON), 0u);
    press(part("btn_close"));
    advance(0.5f);
    EXPECT_EQ(sentCount<C2S_RefreshEquipProperty>(), 0u);

    // A change notice (an enhancement made in a workshop popup) redraws it;
    // the close then asks once.
    open(chartest::kWornWeapon);
    notice(SyncCallback::SUET_UPDATE, PACKAGE_TYPE_INVENTORY, chartest::kWornWeapon, weapon, weapon);
    EXPECT_TRUE(detail()->isChanged());
    // A notice of another item or a notice without its item changes nothing.
    notice(SyncCallback::SUET_UPDATE, PACKAGE_TYPE_INVENTORY, chartest::kWornBody, weapon, weapon);
    notice(SyncCallback::SUET_ADD, PACKAGE_TYPE_INVENTORY, 4242, ItemPtr());
    EXPECT_TRUE(detail()->isChanged());
    press(part("btn_close"));
    C2S_RefreshEquipProperty refresh;
    ASSERT_TRUE(toServer(refresh));
    EXPECT_EQ(refresh.uniqueId, 0u);

    // Taking it off sends the take-off and no refresh, even after a change.
    open(chartest::kWornWeapon);
    notice(SyncCallback::SUET_UPDATE, PACKAGE_TYPE_INVENTORY, chartest::kWornWeapon, weapon, weapon);
    press(part("btn_sell"));
    C2S_TakeOffEquipment takeOff;
    ASSERT_TRUE(toServer(takeOff));
    EXPECT_EQ(takeOff.uniqueId, chartest::kWornWeapon);
    EXPECT_EQ(detail(), nullptr);
    advance(0.5f);
    EXPECT_EQ(sentCount<C2S_RefreshEquipProperty>(), 1u);
}

TEST_F(ItemDetailTest, AMercenaryPieceIsTakenOffForItsMercenaryAndAChangeWithoutItsItemIsSafe)
{
    startMainScene();
    open(chartest::kMercWeapon, 2);
    ASSERT_NE(detail(), nullptr);
    EXPECT_EQ(detail()->getPlace(), ItemDetail::kWornByMercenary);
    // A change notice whose item is missing (a null item on the wire) keeps
    // the detail as it is.
    notice(SyncCallback::SUET_UPDATE, PACKAGE_TYPE_MERCINVENTORY, chartest::kMercWeapon, ItemPtr());
    press(part("btn_sell"));
    C2S_MercenaryTakeEquip takeOff;
    ASSERT_TRUE(toServer(takeOff));
    EXPECT_EQ(takeOff.mercenaryId, 2u);
    EXPECT_EQ(takeOff.itemUniqueId, chartest::kMercWeapon);
    advance(0.5f);
    EXPECT_EQ(sentCount<C2S_RefreshEquipProperty>(), 0u);
}

TEST_F(ItemDetailTest, ChangeOpensThePickerOfTheSlotWithTheWornPieceOnTop)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_EQUIP);
    open(chartest::kWornWeapon);
    ASSERT_NE(detail(), nullptr);
    press(part("btn_change"));
    ReplaceEquipment* picker = top<ReplaceEquipment>();
    ASSERT_NE(picker, nullptr);
    engine::gui::Widget* head = picker->seekWidgetByName("pnl_head").get();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getChildrenCount(), 1u);
    // The warrior's weapons of the bag; the mage's weapon is left out.
    auto* list = dynamic_cast<engine::gui::ListView*>(picker->seekWidgetByName("equip_list").get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems()->count(), 1u);
    auto* icon = dynamic_cast<UIItemImageView*>(
        engine::gui::UIHelper::seekWidgetByName(list->getItem(0), "itemView"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getUniqueId(), chartest::kBagWeapon);
    EXPECT_FALSE(picker->seekWidgetByName("lbl_message")->isVisible());
}

TEST_F(ItemDetailTest, WorkshopButtonsOpenTheirPopupsOverTheDetail)
{
    startMainScene();
    sceneMain()->ChangeState(MSS_EQUIP);
    bagItem(9300, 3, 100); // an artifact with random properties to refresh
    open(9300);
    ASSERT_NE(detail(), nullptr);
    const struct {
        const char* button;
        const char* popup;
    } cases[] = {{"btn_xilian", "RefreshEquip"}, {"btn_up", "EnhanceEquip"},   {"btn_gem", "GemEmbed"},
                 {"btn_sq_up", "SQEatEquip"},    {"btn_sq_rh", "SQCombinEquipment"}, {"btn_sq_pass", "SQInheritEquip"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_NE(detail(), nullptr);
        press(part(c.button));
        // A popup this client has opens above the detail (and is closed
        // again here); the others are announced in the log.
        UILayerEx::UIPopupLayer* head = sceneMain()->GetCurrentLayer()->GetPopupStack();
        if (head && head != detail()) {
            EXPECT_EQ(engine::readableTypeName(typeid(*head)), c.popup);
            head->close(false, false);
            advance(0.5f);
        } else {
            EXPECT_TRUE(log->contains(std::string(c.popup) + " for item 9300"));
        }
    }
    // Inherit closes the detail first.
    EXPECT_EQ(detail(), nullptr);
}

TEST_F(ItemDetailTest, TheViewOnlyFormOffersNothingAndUnknownItemsOpenNothing)
{
    startMainScene();
    UILayerEx* layer = sceneMain()->GetCurrentLayer();
    auto other = equipment(77, tables::sample::equipmentId(5, 2, 30));
    ShowItemViewOther(layer, other, 7);
    ASSERT_NE(detail(), nullptr);
    for (const char* name : {"btn_xilian", "btn_sq_up", "btn_sq_pass", "btn_sell", "btn_change", "btn_gem", "btn_up",
                             "btn_lock", "btn_sq_rh"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(enabled(name));
    }
    // Its unique id is not followed.
    notice(SyncCallback::SUET_REMOVE, PACKAGE_TYPE_BACKPACK, 77, ItemPtr(), other);
    ASSERT_NE(detail(), nullptr);
    press(part("btn_close"));
    EXPECT_EQ(detail(), nullptr);
    advance(0.5f);

    // Nothing opens for an empty item, an item that is not equipment, or a
    // unique id the player does not hold.
    ShowItemViewOther(layer, ItemPtr(), 7);
    ShowItemViewOther(layer, chartest::stack(78, tables::sample::kMiscBase + 1, 1, true), 7);
    ShowItemDetail(layer, chartest::kPotions, 0);
    ShowItemDetail(layer, 123456789, 0);
    EXPECT_EQ(layer->GetPopupStack(), nullptr);
}

} // namespace

} // namespace item_detail_test
