// Artifact devour and inherit in the running main scene: the levels, bars
// and prices they show, the materials and pieces their pickers offer, the
// requests they send and their redraw from the server's item changes, and
// what each sends when it closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Classes/item/ItemManager.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/SQEatEquip.h"
#include "Classes/scene/items/SQInheritEquip.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "tests/Classes/scene/items/WorkshopTestSupport.h"

namespace artifact_popups_test {

using namespace workshoptest;
using tables::sample::equipmentId;

namespace {

class ArtifactPopupsTest : public WorkshopTest {
protected:
    // An artifact (or, with no experience, a plain piece) of that type and
    // level into the bag, through the server.
    boost::shared_ptr<pgs::ItemEquipment> giveArtifact(uint64_t uid, uint32_t type, uint32_t level, uint32_t first,
                                                       uint32_t second, bool bound = false)
    {
        auto e = chartest::equipment(uid, equipmentId(type, 0, level));
        e->m_specialProperty = first;
        e->m_2specialProperty = second;
        e->SetBind(bound);
        fromServer(itemSync(pgs::PACKAGE_TYPE_BACKPACK, uid, e));
        EXPECT_TRUE(waitUntil([&] { return ItemManager::GetInstance()->GetItem(uid) != nullptr; })) << uid;
        return e;
    }

    std::string text(UILayerEx::UIPopupLayer* p, const char* name) { return textOf(in(p, name)); }
    static engine::gui::LoadingBar* bar(UILayerEx::UIPopupLayer* p, const char* name)
    {
        return dynamic_cast<engine::gui::LoadingBar*>(in(p, name));
    }
    static uint64_t slotUid(UILayerEx::UIPopupLayer* p, const char* slot)
    {
        UIItemImageView* icon = artifact::slotIcon(p, slot);
        return icon ? icon->getUniqueId() : 0;
    }
    static std::vector<uint64_t> materials(SQEatEquip* p) { return p->materialIds(); }

    // The unique ids of a picker's cells, in list order, and which are
    // ticked and enabled.
    struct Cell {
        uint64_t uid;
        bool ticked;
        bool enabled;
    };
    static std::vector<Cell> cells(artifact::Picker* picker)
    {
        std::vector<Cell> out;
        engine::CCArray* items = picker && picker->list() ? picker->list()->getItems() : nullptr;
        for (unsigned int i = 0; items && i < items->count(); ++i) {
            auto* cell = static_cast<engine::gui::Widget*>(items->objectAtIndex(i));
            auto* image = engine::gui::UIHelper::seekWidgetByName(cell, "item_img");
            auto* icon = image ? dynamic_cast<UIItemImageView*>(image->getChildByName("itemView")) : nullptr;
            auto* box = dynamic_cast<engine::gui::CheckBox*>(engine::gui::UIHelper::seekWidgetByName(cell, "chk_box"));
            out.push_back({icon ? icon->getUniqueId() : 0, box && box->getSelectedState(), box && box->isEnabled()});
        }
        return out;
    }
    static engine::gui::Widget* cellOf(artifact::Picker* picker, uint64_t uid)
    {
        std::vector<Cell> all = cells(picker);
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].uid == uid) return picker->list()->getItem(static_cast<unsigned int>(i));
        return nullptr;
    }
    // A touch on the cell of the item, scrolled to the top of the list
    // first (a cell may be taller than the list).
    void tick(artifact::Picker* picker, uint64_t uid)
    {
        engine::gui::Widget* cell = cellOf(picker, uid);
        ASSERT_NE(cell, nullptr) << uid;
        director->mainLoop();
        engine::gui::ListView* list = picker->list();
        auto top = [](engine::gui::Widget* w) {
            return w->getWorldPosition().y + (1 - w->getAnchorPoint().y) * w->getSize().height;
        };
        engine::gui::Layout* inner = list->getInnerContainer();
        inner->setPositionY(inner->getPositionY() + top(list) - top(cell));
        const float x = list->getWorldPosition().x + (0.5f - list->getAnchorPoint().x) * list->getSize().width;
        tapAt(picker->GetRootLayer(), x, top(list) - 10);
    }
    // The bag's pieces that pass the devour filter, in the store's order.
    static std::vector<uint64_t> bagMaterials(uint64_t mainUid, uint32_t eatSqType)
    {
        std::vector<uint64_t> out;
        for (uint64_t uid : ItemManager::GetInstance()->GetEquipList())
            if (SQEatEquip::isMaterial(ItemManager::GetInstance()->GetItem(uid), mainUid, eatSqType)) out.push_back(uid);
        return out;
    }
    void closeAll()
    {
        while (UILayerEx::UIPopupLayer* p = owner()->GetPopupStack()) p->close(true, false);
        advance(0.4f);
    }
};

} // namespace

TEST_F(ArtifactPopupsTest, DevourChoosesMaterialsPricesThemSendsAndRedrawsFromTheServersChange)
{
    startMainScene();
    // Experience per level 1, 1, 3, 5, 10, 20, 999: 3 points are level 2
    // with 1 point of the 3 toward level 3.
    giveArtifact(9101, 0, 20, 3, 0);
    giveArtifact(9102, 1, 10, 2, 0);
    giveArtifact(9103, 2, 10, 0, 1);      // the other kind: not wanted
    giveArtifact(9104, 3, 10, 4, 0, true); // bound: never devoured
    giveArtifact(9105, 4, 10, 5, 0);
    giveArtifact(9106, 5, 10, 0, 0);       // no special property
    ShowSQEatEquip(owner(), 9101);
    auto* devour = top<SQEatEquip>();
    ASSERT_NE(devour, nullptr);
    EXPECT_EQ(slotUid(devour, "item_img_main:item"), 9101u);
    EXPECT_EQ(text(devour, "lbl_lv"), "Artifact Lv2");
    EXPECT_EQ(text(devour, "lbl_exp"), "EXP : 1");
    EXPECT_EQ(bar(devour, "expbar")->getPercent(), 33);
    EXPECT_TRUE(bar(devour, "expbar")->isVisible());
    EXPECT_EQ(devour->getEatSqType(), pgs::EST_SQ_NOR);
    EXPECT_EQ(text(devour, "lbl_coin"), "Choose artifacts to devour") << "no material, no price";

    press(in(devour, "btn_auto_select"));
    EXPECT_EQ(materials(devour), (std::vector<uint64_t>{bagMaterials(9101, pgs::EST_SQ_NOR)}));
    std::vector<uint64_t> chosen = materials(devour);
    std::sort(chosen.begin(), chosen.end());
    EXPECT_EQ(chosen, (std::vector<uint64_t>{9102, 9105}));
    // 100000 gold per point of the first kind, 2 + 5 points.
    EXPECT_EQ(text(devour, "lbl_coin"), "Gold 700000 (you have 5000)");

    press(in(devour, "btn_do"));
    pgs::C2S_SQEatEquip sent;
    ASSERT_TRUE(toServer(sent));
    EXPECT_EQ(sent.uniqueId, 9101u);
    EXPECT_EQ(sent.eatenIds, materials(devour));

    // The server adds the 7 points (10: level 4, none toward level 5) and
    // takes the materials.
    auto fed = chartest::equipment(9101, equipmentId(0, 0, 20));
    fed->m_specialProperty = 10;
    pgs::S2C_SyncPlayerStatus answer = itemSync(pgs::PACKAGE_TYPE_BACKPACK, 9101, fed);
    for (uint64_t uid : {9102, 9105}) answer.items.push_back(itemSync(pgs::PACKAGE_TYPE_BACKPACK, uid, pgs::ItemPtr()).items[0]);
    fromServer(answer);
    ASSERT_TRUE(waitUntil([&] { return text(devour, "lbl_lv") == "Artifact Lv4"; }));
    EXPECT_EQ(text(devour, "lbl_exp"), "EXP : 0");
    EXPECT_FALSE(bar(devour, "expbar")->isVisible()) << "the bar hides at 0 % below the top level";
    EXPECT_TRUE(materials(devour).empty()) << "the devoured pieces leave their slots";
    EXPECT_TRUE(devour->isChanged());

    // A bag piece: closing sends no attribute refresh even after a change.
    flush();
    const size_t before = heroRefreshes();
    closeAll();
    flush();
    EXPECT_EQ(heroRefreshes(), before);
}

TEST_F(ArtifactPopupsTest, WhatDevourAcceptsFollowsTheKindsTheMainItemCanStillGain)
{
    startMainScene();
    // Both kinds at the top level (1+1+3+5+10+20 = 40 points is level 6).
    giveArtifact(9201, 0, 20, 40, 40);
    // Both kinds, the first at the top.
    giveArtifact(9202, 0, 30, 40, 3);
    for (uint64_t uid = 9210; uid < 9218; ++uid) giveArtifact(uid, uid % 10, 10, uid % 2 ? 1 : 0, uid % 2 ? 0 : 1);

    ShowSQEatEquip(owner(), 9201);
    auto* devour = top<SQEatEquip>();
    ASSERT_NE(devour, nullptr);
    EXPECT_EQ(devour->getEatSqType(), pgs::EST_SQ_NULL);
    EXPECT_EQ(text(devour, "lbl_exp"), "EXP : MAX");
    EXPECT_EQ(bar(devour, "expbar")->getPercent(), 100);
    press(in(devour, "btn_auto_select"));
    EXPECT_TRUE(materials(devour).empty());
    press(in(devour, "item_img_1:item"));
    auto* picker = top<SelectEquipmentForSQEat>();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(cells(picker).empty());
    closeAll();

    ShowSQEatEquip(owner(), 9202);
    devour = top<SQEatEquip>();
    ASSERT_NE(devour, nullptr);
    EXPECT_EQ(devour->getEatSqType(), pgs::EST_SQ_CRIDET);
    press(in(devour, "btn_auto_select"));
    const std::vector<uint64_t> second = bagMaterials(9202, pgs::EST_SQ_CRIDET);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(materials(devour), second);
    for (uint64_t uid : second)
        EXPECT_EQ(dynamic_cast<pgs::ItemEquipment*>(ItemManager::GetInstance()->GetItem(uid).get())->getSqType(),
                  static_cast<uint32_t>(pgs::EST_SQ_CRIDET));
    closeAll();

    // A main item of the first kind: more than six materials, the first six
    // in the store's order are chosen.
    giveArtifact(9203, 0, 40, 3, 0);
    for (uint64_t uid = 9220; uid < 9224; ++uid) giveArtifact(uid, uid % 10, 1, 1, 0);
    ShowSQEatEquip(owner(), 9203);
    devour = top<SQEatEquip>();
    ASSERT_NE(devour, nullptr);
    press(in(devour, "btn_auto_select"));
    std::vector<uint64_t> all = bagMaterials(9203, pgs::EST_SQ_NOR);
    ASSERT_GT(all.size(), 6u);
    all.resize(6);
    EXPECT_EQ(materials(devour), all);

    // With six slots filled the picker lets only the ticked rows change; a
    // row unticked and handed back empties the last slot, after which every
    // row is offered again.
    press(in(devour, "item_img_3:item"));
    picker = top<SelectEquipmentForSQEat>();
    ASSERT_NE(picker, nullptr);
    for (const Cell& c : cells(picker)) {
        const bool chosen = std::find(all.begin(), all.end(), c.uid) != all.end();
        EXPECT_EQ(c.ticked, chosen) << c.uid;
        EXPECT_EQ(c.enabled, chosen) << c.uid;
    }
    tick(picker, all[5]);
    press(in(picker, "btn_close"));
    advance(0.4f);
    EXPECT_EQ(materials(devour), std::vector<uint64_t>(all.begin(), all.begin() + 5));
    press(in(devour, "item_img_6:item"));
    picker = top<SelectEquipmentForSQEat>();
    ASSERT_NE(picker, nullptr);
    for (const Cell& c : cells(picker)) EXPECT_TRUE(c.enabled) << c.uid;
}

TEST_F(ArtifactPopupsTest, InheritOffersLowerPiecesOfTheTypePricesThemAndSendsThePair)
{
    startMainScene();
    giveArtifact(9301, 0, 1, 3, 0); // a level-1 weapon with level 2 of the first kind
    ShowSQInheritEquip(owner(), 9301);
    auto* inherit = top<SQInheritEquip>();
    ASSERT_NE(inherit, nullptr);
    EXPECT_EQ(slotUid(inherit, "item_img_0:item"), 9301u);
    EXPECT_EQ(text(inherit, "lbl_coin"), "Choose the piece that inherits");

    press(in(inherit, "item_img_main:item"));
    auto* picker = top<SelectEquipmentForInherit>();
    ASSERT_NE(picker, nullptr);
    std::vector<uint64_t> offered;
    for (const Cell& c : cells(picker)) offered.push_back(c.uid);
    // The hero's weapon first, then the bag's weapons, then the mercenaries'.
    ASSERT_GE(offered.size(), 3u);
    EXPECT_EQ(offered.front(), chartest::kWornWeapon);
    EXPECT_EQ(offered.back(), chartest::kMercWeapon);
    EXPECT_NE(std::find(offered.begin(), offered.end(), chartest::kBagWeapon), offered.end());
    EXPECT_EQ(std::find(offered.begin(), offered.end(), chartest::kBagHelm), offered.end()) << "another type";
    EXPECT_EQ(std::find(offered.begin(), offered.end(), 9301u), offered.end()) << "the artifact itself";
    EXPECT_FALSE(shown("lbl_message"));

    tick(picker, chartest::kWornWeapon);
    press(in(picker, "btn_close"));
    advance(0.4f);
    EXPECT_EQ(inherit->getTargetUid(), chartest::kWornWeapon);
    EXPECT_EQ(slotUid(inherit, "item_img_main:item"), chartest::kWornWeapon);
    // 10000 x 2^2, and 10000 for each of the 9 levels the worn weapon has
    // over the artifact.
    EXPECT_EQ(text(inherit, "lbl_coin"), "Gold 130000 (you have 5000)");

    press(in(inherit, "btn_do"));
    pgs::C2S_SQInheritEquip sent;
    ASSERT_TRUE(toServer(sent));
    EXPECT_EQ(sent.uniqueId, 9301u);
    EXPECT_EQ(sent.otherUniqueId, chartest::kWornWeapon);

    // The properties move: the worn weapon now carries them, so its slot no
    // longer opens the picker.
    auto given = chartest::equipment(chartest::kWornWeapon, equipmentId(0, 0, 10), 2);
    given->m_specialProperty = 3;
    auto left = chartest::equipment(9301, equipmentId(0, 0, 1));
    pgs::S2C_SyncPlayerStatus answer = itemSync(pgs::PACKAGE_TYPE_INVENTORY, chartest::kWornWeapon, given);
    answer.items.push_back(itemSync(pgs::PACKAGE_TYPE_BACKPACK, 9301, left).items[0]);
    fromServer(answer);
    ASSERT_TRUE(waitUntil([&] { return inherit->targetCarriesSq(); }));
    EXPECT_TRUE(inherit->isChanged());
    press(in(inherit, "item_img_main:item"));
    EXPECT_EQ(top<SQInheritEquip>(), inherit) << "no picker once the piece carries the properties";

    // A worn piece changed: closing asks for the hero's attributes.
    flush();
    const size_t before = heroRefreshes();
    closeAll();
    flush();
    EXPECT_EQ(heroRefreshes(), before + 1);
}

TEST_F(ArtifactPopupsTest, InheritPriceGrowsWithTheLevelsAndNeverWrapsAround)
{
    startMainScene();
    DPlayerData* player = DPlayerData::GetInstance();
    player->sqinherit = 100;
    player->sq2inherit = 1000;
    const struct {
        uint32_t sqLevel, sq2Level, itemLevel, targetLevel;
        uint64_t price;
    } cases[] = {
        {3, 0, 40, 45, 100 * 8 + 100 * 5},
        {3, 0, 40, 40, 800},
        {3, 0, 40, 30, 800},
        {0, 2, 40, 41, 1000 * 4 + 1000},
        {1, 1, 10, 12, 100 * 2 + 200 + 1000 * 2 + 2000},
        {0, 0, 10, 50, 0},
        {70, 0, 10, 10, UINT64_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SQInheritEquip::Price(c.sqLevel, c.sq2Level, c.itemLevel, c.targetLevel), c.price)
            << c.sqLevel << " " << c.sq2Level << " " << c.itemLevel << " " << c.targetLevel;
    EXPECT_EQ(artifact::shownPrice(UINT64_MAX), 4294967295u) << "shown as the largest price, not a wrapped one";
}

TEST_F(ArtifactPopupsTest, ArtifactPopupsOpenOnlyForPiecesTheyCanWorkOn)
{
    startMainScene();
    giveArtifact(9401, 0, 10, 0, 0);
    ShowSQInheritEquip(owner(), 9401);
    EXPECT_EQ(owner()->GetPopupStack(), nullptr) << "inherit needs an artifact";
    ShowSQInheritEquip(owner(), 424242);
    ShowSQEatEquip(owner(), 424242);
    EXPECT_EQ(owner()->GetPopupStack(), nullptr) << "an item the player does not have";
    SelectEquipmentForInherit::Show(owner(), 0);
    EXPECT_EQ(owner()->GetPopupStack(), nullptr);
    // A devour of a worn piece asks for the hero's attributes on close once
    // the piece changed, and a removal of the piece closes the popup.
    ShowSQEatEquip(owner(), chartest::kWornWeapon);
    auto* devour = top<SQEatEquip>();
    ASSERT_NE(devour, nullptr);
    EXPECT_TRUE(devour->isHeroWorn());
    flush();
    const size_t before = heroRefreshes();
    auto changed = chartest::equipment(chartest::kWornWeapon, equipmentId(0, 0, 10), 3);
    fromServer(itemSync(pgs::PACKAGE_TYPE_INVENTORY, chartest::kWornWeapon, changed));
    ASSERT_TRUE(waitUntil([&] { return devour->isChanged(); }));
    fromServer(itemSync(pgs::PACKAGE_TYPE_INVENTORY, chartest::kWornWeapon, pgs::ItemPtr()));
    ASSERT_TRUE(waitUntil([&] { return owner()->GetPopupStack() == nullptr; }));
    flush();
    EXPECT_EQ(heroRefreshes(), before + 1);
}

} // namespace artifact_popups_test
