// The item screens with the main scene's item hub and the fake game
// server: an icon opens the item detail, the detail's requests go to the
// server, and the server's status syncs change the bag, the slots and the
// open popups.
#include <gtest/gtest.h>

#include "Classes/item/ItemManager.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/ItemDetail.h"
#include "Classes/scene/items/LayerBag.h"
#include "Classes/scene/items/LayerEquip.h"
#include "Classes/scene/items/ReplaceEquipment.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "tests/support/MainSceneHarness.h"

namespace equipment_flow_test {

using namespace mainscenetest;
using namespace protocol::game_server;

namespace {

// The built bundle, in the build folder beside the local server program.
std::string builtBundle()
{
    const std::string server = GAMESERVER_BINARY;
    return server.substr(0, server.rfind('/')) + "/Resources";
}

ItemModify change(PACKAGE_TYPE package, uint64_t uid, ItemPtr item)
{
    ItemModify m;
    m.packageType = package;
    m.uniqueId = uid;
    m.item = item;
    m.source = ITEM_SOURCE_NOT_CARE;
    return m;
}

class EquipmentFlowTest : public MainSceneTest {
protected:
    template <class P>
    P* top()
    {
        return dynamic_cast<P*>(sceneMain()->GetCurrentLayer()->GetPopupStack());
    }
    // The grid icon of a bag piece.
    static UIItemImageView* bagIcon(engine::gui::ScrollView* grid, uint64_t uid)
    {
        engine::CCArray* children = grid ? grid->getChildren() : nullptr;
        for (unsigned int i = 0; children && i < children->count(); ++i) {
            auto* icon = dynamic_cast<UIItemImageView*>(static_cast<engine::CCObject*>(children->objectAtIndex(i)));
            if (icon && icon->getUniqueId() == uid) return icon;
        }
        return nullptr;
    }
    // A finger on the middle of an icon, through the layer that hosts it:
    // the icon answers only where its picture gives it an area, so the
    // built bundle's item sheets are loaded as the login scene loads them.
    void touch(UIItemImageView* icon)
    {
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(icon->getIconHolder(), nullptr);
        pressWidget(icon->getIconHolder());
    }
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        engine::CCSpriteFrameCache* frames = engine::CCSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet : {"equipment1.plist", "item.plist"})
            frames->addSpriteFramesWithFile((builtBundle() + "/" + sheet).c_str());
        ASSERT_NE(frames->spriteFrameByName("equip_0_0.png"), nullptr) << "the bundle has no item pictures";
    }
    UIItemImageView* slotIcon(const char* holder)
    {
        engine::gui::Widget* w = widget(holder);
        return w ? dynamic_cast<UIItemImageView*>(w->getChildByName("itemView")) : nullptr;
    }
};

TEST_F(EquipmentFlowTest, ABagIconOpensTheDetailWhoseSaleTheServersRemovalCompletes)
{
    startMainScene();
    press("btn_bag");
    auto* grid = dynamic_cast<engine::gui::ScrollView*>(widget("scv_equipList"));
    ASSERT_NE(grid, nullptr);
    UIItemImageView* icon = bagIcon(grid, chartest::kBagHelm);
    ASSERT_NE(icon, nullptr);
    touch(icon);
    ItemDetail* detail = top<ItemDetail>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getUniqueId(), chartest::kBagHelm);
    press(detail->seekWidgetByName("btn_sell").get());
    C2S_ShopSellItem sell;
    ASSERT_TRUE(toServer(sell));
    EXPECT_EQ(sell.uniqueId, chartest::kBagHelm);

    S2C_SyncPlayerStatus sold;
    sold.items.push_back(change(PACKAGE_TYPE_BACKPACK, chartest::kBagHelm, ItemPtr()));
    fromServer(sold);
    ASSERT_TRUE(waitUntil([&] { return bagIcon(grid, chartest::kBagHelm) == nullptr; }));
    EXPECT_EQ(top<ItemDetail>(), nullptr);
    EXPECT_EQ(labelText("bag_capacity"), "3/60");
}

TEST_F(EquipmentFlowTest, AWornIconOpensTheDetailWhoseChangeFillsTheSlotFromTheBag)
{
    startMainScene();
    press("btn_equip");
    UIItemImageView* worn = slotIcon("equip_1:item");
    ASSERT_NE(worn, nullptr);
    touch(worn);
    ItemDetail* detail = top<ItemDetail>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->getPlace(), ItemDetail::kWornByHero);
    press(detail->seekWidgetByName("btn_change").get());
    advance(0.5f); // the detail's fade-out
    ReplaceEquipment* picker = top<ReplaceEquipment>();
    ASSERT_NE(picker, nullptr);
    auto* list = dynamic_cast<engine::gui::ListView*>(picker->seekWidgetByName("equip_list").get());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems()->count(), 1u);
    // The cell's equip button, as the touch hub hands its touch to the main
    // scene.
    engine::gui::Widget* equip = engine::gui::UIHelper::seekWidgetByName(list->getItem(0), "btn_sell");
    ASSERT_NE(equip, nullptr);
    EXPECT_TRUE(dynamic_cast<FuncAssembleImpl*>(FuncAssemble::singleton())->hasTouchHandler(equip));
    sceneMain()->OnBtnEquipClick(equip, engine::gui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(top<ReplaceEquipment>(), nullptr);
    C2S_PutOnEquipment put;
    ASSERT_TRUE(toServer(put));
    EXPECT_EQ(put.uniqueId, chartest::kBagWeapon);
    advance(0.5f);

    // The server's answer: the bag piece goes on, the worn one to the bag.
    ItemPtr newWeapon = ItemManager::GetInstance()->GetItem(chartest::kBagWeapon);
    ItemPtr oldWeapon = DPlayerData::GetInstance()->GetEquipment(chartest::kWornWeapon);
    ASSERT_TRUE(newWeapon && oldWeapon);
    S2C_SyncPlayerStatus moved;
    moved.items.push_back(change(PACKAGE_TYPE_BACKPACK, chartest::kBagWeapon, ItemPtr()));
    moved.items.push_back(change(PACKAGE_TYPE_INVENTORY, chartest::kWornWeapon, ItemPtr()));
    moved.items.push_back(change(PACKAGE_TYPE_BACKPACK, chartest::kWornWeapon, oldWeapon));
    moved.items.push_back(change(PACKAGE_TYPE_INVENTORY, chartest::kBagWeapon, newWeapon));
    fromServer(moved);
    ASSERT_TRUE(waitUntil([&] {
        UIItemImageView* now = slotIcon("equip_1:item");
        return now && now->getUniqueId() == chartest::kBagWeapon;
    }));
}

} // namespace

} // namespace equipment_flow_test
