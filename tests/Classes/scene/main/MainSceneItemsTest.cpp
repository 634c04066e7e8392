// The main scene's item hub through the fake game server: item changes
// land in their stores and reach the callbacks with the right event and
// package, gains are marked better and float up, the main bar's badges
// follow, item icons open what their item asks for, and the pickers' cells
// put equipment on and limit the choice.
#include <gtest/gtest.h>

#include "Classes/item/UIItemImageView.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/BoxPopups.h"
#include "Classes/scene/items/GemLevelup.h"
#include "Classes/scene/items/ItemDetail.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "tests/Classes/scene/main/MainSceneHubTestSupport.h"

namespace main_scene_items_test {

using namespace hubtest;
using chartest::equipment;
using chartest::stack;
using tables::sample::equipmentId;
namespace gui = engine::gui;

namespace {

class MainSceneItemsTest : public HubTest {
protected:
    void TearDown() override
    {
        if (recorder) recorder->release();
        HubTest::TearDown();
    }

    // Starts the scene and puts a recorder under it.
    void start()
    {
        startMainScene();
        recorder = new Recorder("r", &heard);
        sceneMain()->GetCurrentLayer()->addChild(recorder);
    }

    // Sends the status sync and waits until it is complete.
    void sync(const S2C_SyncPlayerStatus& m)
    {
        heard.clear();
        fromServer(m);
        ASSERT_TRUE(waitUntil([&] { return !heard.empty() && heard.back().find(" complete ") != std::string::npos; }));
        heard.pop_back();
    }
    void sync(std::vector<ItemModify> items, uint32_t flags = 0)
    {
        S2C_SyncPlayerStatus m;
        m.syncFlags = flags;
        m.items = std::move(items);
        sync(m);
    }

    static gui::Widget* bar(const char* name) { return sceneMain()->GetMainBar()->getChildByName(name); }

    std::vector<std::string> heard;
    Recorder* recorder = nullptr;
};

} // namespace

TEST_F(MainSceneItemsTest, ItemsArriveChangeAndLeaveEachStore)
{
    start();
    const std::string weapon = std::to_string(equipmentId(0, 0, 10)), ring = std::to_string(equipmentId(6, 0, 1));
    const std::string bagWeapon = std::to_string(equipmentId(0, 0, 20)), mercWeapon = std::to_string(equipmentId(0, 1, 10));
    const std::string helm = std::to_string(equipmentId(2, 0, 10));
    sync({
        change(PACKAGE_TYPE_INVENTORY, chartest::kWornWeapon, equipment(chartest::kWornWeapon, equipmentId(0, 0, 10), 5)),
        change(PACKAGE_TYPE_BACKPACK, chartest::kBagWeapon, equipment(chartest::kBagWeapon, equipmentId(0, 0, 20), 1)),
        change(PACKAGE_TYPE_MERCINVENTORY, chartest::kMercWeapon, equipment(chartest::kMercWeapon, equipmentId(0, 1, 10), 3)),
        change(PACKAGE_TYPE_MERCINVENTORY, chartest::kMercLeg, ItemPtr()),
        change(PACKAGE_TYPE_INVENTORY, chartest::kWornRing, ItemPtr()),
        change(PACKAGE_TYPE_BACKPACK, 424242, ItemPtr()),
        change(PACKAGE_TYPE_BACKPACK, 9100, equipment(9100, 123)),
        change(PACKAGE_TYPE_MERCINVENTORY, 9101, equipment(9101, equipmentId(1, 1, 10))),
        change(PACKAGE_TYPE_INVENTORY, 9102, equipment(9102, equipmentId(2, 0, 10))),
        change(7, 9103, equipment(9103, equipmentId(2, 0, 10))),
        change(4294967295u, 9104, ItemPtr()),
        change(PACKAGE_TYPE_BACKPACK, 9105, equipment(9105, equipmentId(2, 0, 10)), 4294967295u),
    });
    const std::vector<std::string> expected = {
        "r item remove 3 7004 new=- old=-",
        "r item remove 1 5006 new=- old=" + ring,
        "r item update 1 5001 new=" + weapon + " old=" + weapon,
        "r item update 0 6001 new=" + bagWeapon + " old=" + bagWeapon,
        "r item update 3 7001 new=" + mercWeapon + " old=" + mercWeapon,
        "r item add 3 9101 new=" + std::to_string(equipmentId(1, 1, 10)) + " old=-",
        "r item add 1 9102 new=" + helm + " old=-",
    };
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(log->contains("removed item 424242, which no store holds"));
    EXPECT_TRUE(log->contains("template 123, which the item table lacks"));
    // Package and source numbers that name no kind are refused before
    // anything is stored.
    EXPECT_TRUE(log->contains("item 9103 names package 7 (0 to 3)"));
    EXPECT_TRUE(log->contains("item 9104 names package 4294967295 (0 to 3)"));
    EXPECT_TRUE(log->contains("item 9105 names package 0 (0 to 3) and source 4294967295 (0 to 7); ignored"));

    DPlayerData* player = DPlayerData::GetInstance();
    EXPECT_EQ(static_cast<ItemEquipment*>(player->GetEquipmentData(0).get())->m_enhancedLevel, 5u);
    EXPECT_EQ(player->GetEquipmentData(6), nullptr);
    EXPECT_EQ(player->GetEquipmentData(2)->uniqueId, 9102u);
    EXPECT_EQ(player->GetMercenaryEquipment(chartest::kMercLeg), nullptr);
    // The lookup of the bag hub: bag, worn, mercenaries, never the warehouse.
    const struct {
        uint64_t uid;
        PACKAGE_TYPE package;
    } lookups[] = {{chartest::kBagWeapon, PACKAGE_TYPE_BACKPACK}, {chartest::kWornWeapon, PACKAGE_TYPE_INVENTORY},
                   {9101, PACKAGE_TYPE_MERCINVENTORY}, {chartest::kPotions, PACKAGE_TYPE_MAX_PACKAGE},
                   {424242, PACKAGE_TYPE_MAX_PACKAGE}};
    for (const auto& l : lookups) {
        PACKAGE_TYPE package = PACKAGE_TYPE_BACKPACK;
        const ItemPtr item = sceneMain()->GetItem(l.uid, package);
        EXPECT_EQ(package, l.package) << l.uid;
        EXPECT_EQ(item != nullptr, l.package != PACKAGE_TYPE_MAX_PACKAGE) << l.uid;
    }
}

TEST_F(MainSceneItemsTest, GainsAreMarkedBetterAndFloatUnlessTheSyncIsQuiet)
{
    start();
    strings({{"SD_GetEquip", "Got %s"}, {"SD_GetItem", "Got item %s"}, {"REMAKE_SUCC", "Smelted %s"}});
    DPlayerData* player = DPlayerData::GetInstance();
    struct Case {
        uint64_t uid;
        unsigned int slot;
        uint32_t source, flags;
        const char* text; // the float's format, or null
    } cases[] = {
        {9201, 5, ITEM_SOURCE_PICKUP, 0, "Got %s"},
        {9202, 7, ITEM_SOURCE_PICKUP, 1, nullptr},
        {9203, 8, ITEM_SOURCE_REMAKE, 1, "Smelted %s"},
        {9204, 9, ITEM_SOURCE_MAIL, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uid);
        ItemPtr item = equipment(c.uid, equipmentId(c.slot, 0, 10));
        sync({change(PACKAGE_TYPE_BACKPACK, c.uid, item, c.source)}, c.flags);
        EXPECT_EQ(player->haveBetterEquip(c.slot), c.source == ITEM_SOURCE_MAIL ? 0u : c.uid);
        std::vector<std::string> floats;
        if (c.text) floats.push_back(formater<256>(c.text, item->getColorName().c_str()).c_str());
        EXPECT_EQ(recorder->floats, floats);
    }

    // Stacking more of an item that is not equipment floats the gain.
    const uint64_t scroll = 9205;
    sync({change(PACKAGE_TYPE_WAREHOUSE, scroll, stack(scroll, 60, 2, false))});
    EXPECT_TRUE(recorder->floats.empty()) << "an addition from no source of gains";
    sync({change(PACKAGE_TYPE_WAREHOUSE, scroll, stack(scroll, 60, 5, false))});
    EXPECT_EQ(recorder->floats, std::vector<std::string>{"Got item Experience scroll*3"});
    sync({change(PACKAGE_TYPE_WAREHOUSE, scroll, stack(scroll, 60, 4, false))});
    EXPECT_TRUE(recorder->floats.empty());

    // Removing the item marked better for its slot clears the mark.
    sync({change(PACKAGE_TYPE_BACKPACK, 9201, ItemPtr())});
    EXPECT_EQ(player->haveBetterEquip(5), 0u);
}

TEST_F(MainSceneItemsTest, MainBarBadgesFollowTheBagAndTheBetterEquipment)
{
    start();
    gui::Widget* full = bar("img_max_bag");
    gui::Widget* newEquip = bar("img_new_equip");
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(full->isVisible());
    EXPECT_TRUE(newEquip->isVisible()) << "the sample bag holds better equipment";

    // A bag of four items with room for five fills up with the fifth.
    S2C_SyncPlayerStatus room;
    room.props = {prop(SYNC_PROP_TYPE_packageCapacity, 5)};
    sync(room);
    sync({change(PACKAGE_TYPE_BACKPACK, 9301, equipment(9301, equipmentId(4, 2, 1)))});
    EXPECT_TRUE(full->isVisible());
    EXPECT_NE(tagged::find(full, -100), nullptr);
    gui::Widget* nBadge = sceneMain()->GetMainBar()->getChildByName("imgBagN");
    ASSERT_NE(nBadge, nullptr);
    EXPECT_FALSE(nBadge->isVisible());
    EXPECT_TRUE(full->getPosition().equals(engine::CCPoint(399, 94)));

    // A rename scroll in the warehouse shows the N badge when the bag
    // changes next, and the full mark moves below it.
    sync({change(PACKAGE_TYPE_WAREHOUSE, 9302, stack(9302, 2, 1, true))});
    sync({change(PACKAGE_TYPE_BACKPACK, 9301, ItemPtr())});
    EXPECT_FALSE(full->isVisible());
    EXPECT_TRUE(nBadge->isVisible());
    EXPECT_TRUE(full->getPosition().equals(engine::CCPoint(399, 20)));

    // Without better equipment in the bag the hero's badge goes.
    sync({change(PACKAGE_TYPE_BACKPACK, chartest::kBagWeapon, ItemPtr()),
          change(PACKAGE_TYPE_BACKPACK, chartest::kBagHelm, ItemPtr()),
          change(PACKAGE_TYPE_BACKPACK, chartest::kBagBody, ItemPtr()),
          change(PACKAGE_TYPE_BACKPACK, chartest::kBagMageWeapon, ItemPtr())});
    EXPECT_FALSE(newEquip->isVisible());
    sync({change(PACKAGE_TYPE_BACKPACK, 9303, equipment(9303, equipmentId(2, 0, 20)), ITEM_SOURCE_PICKUP)});
    EXPECT_TRUE(newEquip->isVisible());

    // The equipment glow is one node however often it is asked for.
    SceneMain::ShowEquipEffects(newEquip);
    engine::CCNode* glow = tagged::find(newEquip, -200);
    SceneMain::ShowEquipEffects(newEquip);
    EXPECT_NE(tagged::find(newEquip, -200), nullptr);
    EXPECT_NE(tagged::find(newEquip, -200), glow);
}

TEST_F(MainSceneItemsTest, ItemIconsOpenWhatTheirItemAsksFor)
{
    start();
    strings({{"SD_ArtifactFragment", "Join the fragments?"}, {"SD_BOX_OEPN_S", "Open the silver box?"},
             {"SD02_BAG_BAGFULL", "The bag is full"}});
    sync({change(PACKAGE_TYPE_WAREHOUSE, 9401, stack(9401, 901, 1, true)),
          change(PACKAGE_TYPE_WAREHOUSE, 9402, stack(9402, 902, 1, true)),
          change(PACKAGE_TYPE_WAREHOUSE, 9403, stack(9403, 60, 4, false)),
          change(PACKAGE_TYPE_WAREHOUSE, 9404, stack(9404, 6, 12, true)),
          change(PACKAGE_TYPE_WAREHOUSE, 9405, stack(9405, 51, 2, true)),
          change(PACKAGE_TYPE_WAREHOUSE, 9406, stack(9406, 530, 1, false))});
    ItemManager* store = ItemManager::GetInstance();
    UILayerEx* layer = sceneMain()->GetCurrentLayer();
    // Touches an icon of the item with the kind, as a screen shows it.
    auto touch = [&](const ItemPtr& item, TipsLayerType kind) {
        UIItemImageView* icon = UIItemImageView::create(item, kind, 0);
        ASSERT_NE(icon, nullptr);
        layer->addWidget(icon);
        // On the stage the icon takes touches, bound to the scene's router.
        EXPECT_TRUE(icon->getIconHolder()->isTouchEnabled());
        sceneMain()->OnItemImageViewClicked(icon->getIconHolder(), gui::TOUCH_EVENT_ENDED);
        layer->removeWidget(icon);
    };
    struct Box {
        MessageBoxType type;
        const char* text;
    };
    auto expectBox = [&](const Box& box) {
        PopupMessageBox* top = topBox();
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->getType(), box.type);
        EXPECT_EQ(boxText(top), box.text);
    };

    // Equipment: the detail of an owned item, the view-only detail of one
    // that is not the player's or is shown as another's.
    const struct {
        ItemPtr item;
        TipsLayerType kind;
        unsigned long long detailOf; // 0: the view-only form
    } details[] = {
        {store->GetItem(chartest::kBagWeapon), 1, chartest::kBagWeapon},
        {ItemManager::MakeFakeItem(equipmentId(1, 0, 10), 1), 1, 0},
        {store->GetItem(chartest::kBagWeapon), 7, 0},
    };
    for (const auto& d : details) {
        SCOPED_TRACE(d.detailOf);
        touch(d.item, d.kind);
        ItemDetail* detail = dynamic_cast<ItemDetail*>(layer->GetPopupStack());
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->getUniqueId(), d.detailOf);
        layer->ClearPopup();
    }

    // A gem that can go up a level asks first; the top gem only describes.
    touch(store->GetMiscItem(9401), 1);
    expectBox({MBT_GEMLVUP, "A small gem"});
    pressBox("btn_close");
    GemLevelup* levelUp = dynamic_cast<GemLevelup*>(layer->GetPopupStack());
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->getGemId(), 9401u);
    layer->ClearPopup();
    touch(store->GetMiscItem(9402), 1);
    expectBox({MBT_OK, "A gem"});
    UIHelperOverlayer::sharedLayerEx()->ClearPopup();

    // Use all, or one.
    C2S_UseItem use;
    touch(store->GetMiscItem(9403), 1);
    expectBox({MBT_USEALL, "Gives experience"});
    pressBox("btn_yes");
    ASSERT_TRUE(toServer(use));
    EXPECT_EQ(use.uniqueId, 9403u);
    EXPECT_TRUE(use.useAll);
    touch(store->GetMiscItem(9403), 1);
    pressBox("btn_custom");
    ASSERT_TRUE(toServer(use));
    EXPECT_FALSE(use.useAll);
    // Outside the bag the same item only describes itself.
    touch(store->GetMiscItem(9403), 2);
    expectBox({MBT_OK, "Gives experience"});
    UIHelperOverlayer::sharedLayerEx()->ClearPopup();

    // Boxes.
    touch(store->GetMiscItem(9405), 1);
    expectBox({MBT_BOX, "Open the silver box?"});
    pressBox("btn_yes");
    ASSERT_TRUE(toServer(use));
    EXPECT_EQ(use.uniqueId, 9405u);
    EXPECT_TRUE(use.useAll);

    // Fragments are joined one at a time, and only with room in the bag.
    touch(store->GetMiscItem(9404), 1);
    expectBox({MBT_OKCANCEL, "Join the fragments?"});
    pressBox("btn_yes");
    ASSERT_TRUE(toServer(use));
    EXPECT_EQ(use.uniqueId, 9404u);
    EXPECT_FALSE(use.useAll);
    S2C_SyncPlayerStatus noRoom;
    noRoom.props = {prop(SYNC_PROP_TYPE_packageCapacity, 4)};
    sync(noRoom);
    touch(store->GetMiscItem(9404), 1);
    pressBox("btn_yes");
    auto* tip = dynamic_cast<BagFullTip*>(sceneMain()->GetCurrentLayer()->GetPopupStack());
    ASSERT_NE(tip, nullptr) << "the bag-full tip opens";
    tip->close(true, false);

    // Buff items ask the server at once.
    touch(store->GetMiscItem(9406), 1);
    EXPECT_EQ(topBox(), nullptr);
    C2S_JsonMsg ask;
    do {
        ASSERT_TRUE(toServer(ask));
    } while (ask.json.find("UserBuffItem") == std::string::npos);
    EXPECT_EQ(ask.json, "{\"ptype\":\"UserBuffItem\",\"item\":\"530\",\"id\":\"9406\"}");
    // Nothing else was used on the way.
    EXPECT_EQ(sentCount<C2S_UseItem>(), 4u);
}

TEST_F(MainSceneItemsTest, PickerCellsPutEquipmentOnAndLimitTheChoice)
{
    start();
    UILayerEx* layer = sceneMain()->GetCurrentLayer();
    // A list of cells as the pickers build them: the image "item_img"
    // holding the icon "itemView", the check box "chk_box" and a button.
    auto makeList = [&](const std::vector<ItemPtr>& items, TipsLayerType kind) {
        gui::ListView* list = gui::ListView::create();
        for (const ItemPtr& item : items) {
            gui::Layout* cell = gui::Layout::create();
            gui::ImageView* image = gui::ImageView::create();
            image->setName("item_img");
            UIItemImageView* icon = UIItemImageView::create(item, kind, 0);
            icon->setName("itemView");
            image->addChild(icon);
            cell->addChild(image);
            gui::CheckBox* check = gui::CheckBox::create();
            check->setName("chk_box");
            check->addEventListenerCheckBox(sceneMain(), checkboxselectedeventselector(SceneMain::OnChkEquipClick));
            cell->addChild(check);
            gui::Button* button = gui::Button::create();
            button->setName("btn_sell");
            cell->addChild(button);
            list->pushBackCustomItem(cell);
        }
        layer->addWidget(list);
        return list;
    };
    auto check = [](gui::ListView* list, unsigned int i) {
        return static_cast<gui::CheckBox*>(gui::UIHelper::seekWidgetByName(
            static_cast<gui::Widget*>(list->getItems()->objectAtIndex(i)), "chk_box"));
    };
    auto enabled = [&](gui::ListView* list) {
        std::string states;
        for (unsigned int i = 0; i < list->getItems()->count(); ++i) states += check(list, i)->isEnabled() ? '1' : '0';
        return states;
    };

    // Smelting takes up to six.
    std::vector<ItemPtr> eight;
    for (uint64_t uid = 9501; uid <= 9508; ++uid) eight.push_back(equipment(uid, equipmentId(1, 0, 1)));
    gui::ListView* remake = makeList(eight, 4);
    for (unsigned int i = 0; i < 6; ++i) SetCheckBoxStateAndRiseEvent(check(remake, i), true);
    EXPECT_EQ(enabled(remake), "11111100");
    SetCheckBoxStateAndRiseEvent(check(remake, 2), false);
    EXPECT_EQ(enabled(remake), "11111111");

    // Inheriting takes one.
    gui::ListView* inherit = makeList({eight[0], eight[1], eight[2]}, 3);
    SetCheckBoxStateAndRiseEvent(check(inherit, 1), true);
    EXPECT_EQ(enabled(inherit), "010");
    SetCheckBoxStateAndRiseEvent(check(inherit, 1), false);
    EXPECT_EQ(enabled(inherit), "111");

    // The put-on button of a cell: tag 1 dresses the hero and closes the
    // picker; the server's answer moves the item onto the hero.
    const ItemPtr helm = ItemManager::GetInstance()->GetItem(chartest::kBagHelm);
    gui::ListView* picker = makeList({helm}, 5);
    gui::Button* putOn = static_cast<gui::Button*>(gui::UIHelper::seekWidgetByName(
        static_cast<gui::Widget*>(picker->getItems()->objectAtIndex(0)), "btn_sell"));
    UILayerEx::UIPopupLayer* dialog = UILayerEx::UIPopupLayer::create();
    dialog->doModle(layer);
    putOn->setTag(3); // the mercenary's button does nothing outside the mercenary screen
    sceneMain()->OnBtnEquipClick(putOn, gui::TOUCH_EVENT_ENDED);
    putOn->setTag(1);
    sceneMain()->OnBtnEquipClick(putOn, gui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(layer->GetPopupStack(), nullptr);
    C2S_PutOnEquipment put;
    ASSERT_TRUE(toServer(put));
    EXPECT_EQ(put.uniqueId, chartest::kBagHelm);
    EXPECT_TRUE(put.firstFlag);
    EXPECT_FALSE(put.secondFlag);
    EXPECT_EQ(sentCount<C2S_MercenaryPutOnEquip>(), 0u);
    sync({change(PACKAGE_TYPE_BACKPACK, chartest::kBagHelm, ItemPtr()),
          change(PACKAGE_TYPE_INVENTORY, chartest::kBagHelm, helm)});
    ASSERT_NE(DPlayerData::GetInstance()->GetEquipmentData(2), nullptr);
    EXPECT_EQ(DPlayerData::GetInstance()->GetEquipmentData(2)->uniqueId, chartest::kBagHelm);
    EXPECT_EQ(ItemManager::GetInstance()->GetItem(chartest::kBagHelm), nullptr);
}

} // namespace main_scene_items_test
