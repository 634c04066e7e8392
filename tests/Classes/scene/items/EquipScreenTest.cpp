// The hero equipment screen and the slot picker: worn pieces in their
// slots, the attribute panel, the better-equipment badges and the
// change-all button, the picker of an empty slot, the notices that redraw
// them, and the more-details text.
#include <gtest/gtest.h>

#include <cstring>

#include "Classes/item/ItemManager.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/LayerEquip.h"
#include "Classes/scene/items/ReplaceEquipment.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "tests/support/ItemNotices.h"
#include "tests/support/MainSceneHarness.h"

namespace equip_screen_test {

using namespace mainscenetest;
using namespace protocol::game_server;
using chartest::equipment;
using tables::sample::equipmentId;

namespace {

// Templates whose equipment type is no slot (10) or outside the types (12).
const unsigned int kNoSlotTemplate = 90, kBadTypeTemplate = 91;

std::string itemTableWithOddTypes()
{
    std::string table = tables::sampleTables()["item.txt"];
    for (const auto& row : {std::make_pair(kNoSlotTemplate, 10u), std::make_pair(kBadTypeTemplate, 12u)}) {
        table += std::to_string(row.first) + "\tOdd\tAn odd piece\tmisc.png\t0\t" + std::to_string(row.second) + "\t1\t3";
        for (int i = 0; i < 16; ++i) table += "\t";
        table += "\t1\n";
    }
    return table;
}

bool validUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

class EquipScreenTest : public MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        bundle.table("item.txt", itemTableWithOddTypes());
        tabletest::SampleBundle::loadAll();
    }

    LayerEquip* openEquip()
    {
        press("btn_equip");
        return dynamic_cast<LayerEquip*>(sceneMain()->GetCurrentLayer());
    }
    // The icon in a slot's frame (by the frame's widget number).
    UIItemImageView* slotIcon(int n)
    {
        engine::gui::Widget* holder = widget(("equip_" + std::to_string(n) + ":item").c_str());
        return holder ? dynamic_cast<UIItemImageView*>(holder->getChildByName("itemView")) : nullptr;
    }
    bool badge(int n) { return tagged::find(widget(("equip_" + std::to_string(n)).c_str()), -100) != nullptr; }
    ReplaceEquipment* picker() { return dynamic_cast<ReplaceEquipment*>(sceneMain()->GetCurrentLayer()->GetPopupStack()); }
};

TEST_F(EquipScreenTest, SlotsShowTheWornPiecesAndEmptySlotsTakeTheTouch)
{
    startMainScene();
    ASSERT_NE(openEquip(), nullptr);
    // Slot 0 is frame 1, slot 3 frame 5, slot 6 frame 14.
    const struct {
        int n;
        uint64_t worn; // 0: empty
    } cases[] = {{1, chartest::kWornWeapon}, {5, chartest::kWornBody}, {14, chartest::kWornRing},
                 {2, 0}, {3, 0}, {7, 0}, {10, 0}, {12, 0}, {6, 0}, {8, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        engine::gui::Widget* holder = widget(("equip_" + std::to_string(c.n) + ":item").c_str());
        ASSERT_NE(holder, nullptr);
        UIItemImageView* icon = slotIcon(c.n);
        if (c.worn) {
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(icon->getUniqueId(), c.worn);
            EXPECT_TRUE(holder->isVisible());
            EXPECT_FALSE(holder->isTouchEnabled());
        } else {
            EXPECT_EQ(icon, nullptr);
            EXPECT_FALSE(holder->isVisible());
            EXPECT_TRUE(holder->isTouchEnabled());
        }
    }

    // The empty head slot opens the picker with an empty header and the
    // warrior's helms of the bag; it answers the slot's mark.
    DPlayerData::GetInstance()->setBetterEquip(EQUIPMENT_TYPE_HEAD, chartest::kBagHelm);
    press("equip_3:item");
    ReplaceEquipment* p = picker();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->seekWidgetByName("pnl_head")->getChildrenCount(), 0u);
    auto* list = dynamic_cast<engine::gui::ListView*>(p->seekWidgetByName("equip_list").get());
    ASSERT_EQ(list->getItems()->count(), 1u);
    EXPECT_EQ(DPlayerData::GetInstance()->haveBetterEquip(EQUIPMENT_TYPE_HEAD), 0u);
    EXPECT_FALSE(p->seekWidgetByName("lbl_message")->isVisible());
    p->close(true, false);

    // A slot without bag equipment shows only the note.
    ReplaceEquipment::Show(sceneMain()->GetCurrentLayer(), EQUIPMENT_TYPE_BOOTS, 0, PACKAGE_TYPE_INVENTORY,
                           RACE_TYPE_WARRIOR);
    ASSERT_NE(picker(), nullptr);
    EXPECT_TRUE(picker()->seekWidgetByName("lbl_message")->isVisible());
}

TEST_F(EquipScreenTest, ThePanelShowsTheRecordAndFollowsAttributeSyncsOnly)
{
    strings({{"ABILITY_TYPE_BATTLE_POWER", "Power"}});
    startMainScene();
    LayerEquip* layer = openEquip();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(labelText("lbl_lv"), "25");
    EXPECT_EQ(labelText("lbl_name"), "Lv25 \xE6\xB5\x8B\xE8\xAF\x95");
    EXPECT_EQ(labelText("lbl_power"), "Power: 1234");
    // Gold: below ten thousand as it is, else its ten-thousands with the
    // mark beside the text.
    struct Case {
        uint32_t money;
        const char* shown;
        bool mark;
    } cases[] = {{9999, "9999", false}, {10000, "1", true}, {123456, "12", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.money = c.money;
        layer->UpdatePropView(0, 0);
        EXPECT_EQ(labelText("lbm_coin"), c.shown);
        EXPECT_EQ(widget("lbm_coin:img_coin")->isVisible(), c.mark);
        if (c.mark) {
            EXPECT_EQ(widget("lbm_coin:img_coin")->getPositionX(), widget("lbm_coin")->getContentSize().width + 10);
        }
    }
    // A sync with a money change only leaves the attributes; one with an
    // attribute change redraws them.
    S2C_SyncPlayerStatus money;
    PropModify gold;
    gold.propType = SYNC_PROP_TYPE_money;
    gold.value = 500;
    money.props.push_back(gold);
    DPlayerData::GetInstance()->m_PlayerData.playerStatus.abilityData[ABILITY_TYPE_POWER] = 77;
    fromServer(money);
    advance(0.5f);
    EXPECT_NE(labelText("lbl_1"), "77");
    S2C_SyncPlayerStatus power;
    AbilityModify a;
    a.abilityType = ABILITY_TYPE_POWER;
    a.value = 88;
    power.abilities.push_back(a);
    fromServer(power);
    EXPECT_TRUE(waitUntil([&] { return labelText("lbl_1") == "88"; }));
}

TEST_F(EquipScreenTest, BadgesAndChangeAllFollowTheMarksAndNotices)
{
    startMainScene();
    DPlayerData* player = DPlayerData::GetInstance();
    for (unsigned int slot = 0; slot < 10; ++slot) player->setBetterEquip(slot, 0);
    player->setBetterEquip(EQUIPMENT_TYPE_HEAD, chartest::kBagHelm);
    LayerEquip* layer = openEquip();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(badge(3));
    EXPECT_FALSE(badge(1));
    EXPECT_TRUE(widget("btn_changeAllEquip")->isVisible());

    // Change all sends one put-on for each marked slot.
    player->setBetterEquip(EQUIPMENT_TYPE_MAIN_WEAPON, chartest::kBagWeapon);
    press("btn_changeAllEquip");
    C2S_PutOnEquipment first, second;
    ASSERT_TRUE(toServer(first));
    ASSERT_TRUE(toServer(second));
    EXPECT_EQ(first.uniqueId, chartest::kBagWeapon);
    EXPECT_EQ(second.uniqueId, chartest::kBagHelm);
    EXPECT_TRUE(first.firstFlag);
    EXPECT_FALSE(first.secondFlag);

    // The server puts the helm on: the slot shows it; with the marks gone
    // the badge and the button go at the next notice.
    ItemPtr helm = ItemManager::GetInstance()->RemoveItem(chartest::kBagHelm);
    ASSERT_TRUE(helm);
    player->SetEquipmnetData(helm, EQUIPMENT_TYPE_HEAD);
    player->setBetterEquip(EQUIPMENT_TYPE_HEAD, 0);
    player->setBetterEquip(EQUIPMENT_TYPE_MAIN_WEAPON, 0);
    itemnotice::send(SyncCallback::SUET_REMOVE, PACKAGE_TYPE_BACKPACK, chartest::kBagHelm, ItemPtr(), helm);
    itemnotice::send(SyncCallback::SUET_ADD, PACKAGE_TYPE_INVENTORY, chartest::kBagHelm, helm);
    ASSERT_NE(slotIcon(3), nullptr);
    EXPECT_EQ(slotIcon(3)->getUniqueId(), chartest::kBagHelm);
    EXPECT_FALSE(badge(3));
    EXPECT_FALSE(widget("btn_changeAllEquip")->isVisible());

    // Worn pieces of no slot or of a type outside the slots change nothing;
    // empty notices neither.
    for (unsigned int templateId : {kNoSlotTemplate, kBadTypeTemplate}) {
        auto odd = equipment(9000 + templateId, templateId);
        itemnotice::send(SyncCallback::SUET_ADD, PACKAGE_TYPE_INVENTORY, odd->uniqueId, odd);
        itemnotice::send(SyncCallback::SUET_ADD, PACKAGE_TYPE_BACKPACK, odd->uniqueId, odd);
    }
    itemnotice::send(SyncCallback::SUET_REMOVE, PACKAGE_TYPE_MERCINVENTORY, 1, ItemPtr(), ItemPtr());
    layer->UpdateNewEquipState(12, false);
    EXPECT_EQ(slotIcon(3)->getUniqueId(), chartest::kBagHelm);

    // Leaving the screen takes every badge away.
    player->setBetterEquip(EQUIPMENT_TYPE_RING, 12345);
    layer->UpdateNewEquipState(EQUIPMENT_TYPE_RING, false);
    EXPECT_TRUE(badge(14));
    engine::gui::Widget* ring = widget("equip_14");
    layer->retain();
    press("btn_main");
    EXPECT_EQ(tagged::find(ring, -100), nullptr);
    layer->release();
}

TEST_F(EquipScreenTest, MoreDetailsFillsItsFormatInOrderAndCutsOnACharacterBoundary)
{
    strings({{"SD_MORE_DETAILS", "%u %s %s|%u|%u %u %u %s|%u %u %u %s|%u %u %u %s|%u %u %u|%u %u %u %u %u %.2f %u %.2f "
                                 "%u %.2f %u %.2f %.1f %u %u %u|%s"},
             {"SD_DAMAGE_VALUE", "dmg %s %s"},
             {"SD_GEM_NOSUIT", "nosuit"}});
    startMainScene();
    LayerEquip* layer = openEquip();
    ASSERT_NE(layer, nullptr);
    DPlayerData* player = DPlayerData::GetInstance();
    uint32_t* a = player->m_PlayerData.playerStatus.abilityData;
    a[ABILITY_TYPE_POWER] = 10;
    a[ABILITY_TYPE_AGILITY] = 20;
    a[ABILITY_TYPE_INTELLIGENCE] = 40;
    struct Case {
        uint32_t race;
        const char* power;        // the second group
        const char* intelligence; // the fourth group
    } cases[] = {
        {RACE_TYPE_WARRIOR, "|10 10 6 dmg <c=00ff00>+5</> <c=00ff00>+10</>|", "|40 40 2 |"},
        {RACE_TYPE_MAGE, "|10 10 6 |", "|40 40 6 dmg <c=00ff00>+20</> <c=00ff00>+40</>|"},
        {RACE_TYPE_HUNTER, "|10 10 6 |", "|40 40 2 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.race);
        player->m_PlayerData.playerFullData.playerBaseData.race = c.race;
        const std::string text = layer->BuildMoreDetails();
        EXPECT_NE(text.find(c.power), std::string::npos) << text;
        EXPECT_NE(text.find(c.intelligence), std::string::npos) << text;
        EXPECT_NE(text.find(" 180.0 "), std::string::npos) << text;
        // No gem suit: the no-suit text, then the first count row in grey.
        EXPECT_NE(text.find("|nosuit\n<c=888888>4 gems</>"), std::string::npos) << text;
    }

    // A long text is cut to the box's 2047 bytes without splitting a
    // character.
    std::string longFormat;
    for (int i = 0; i < 700; ++i) longFormat += "\xE5\xAE\x9D";  // 宝
    strings({{"SD_MORE_DETAILS", "x" + longFormat}});
    const std::string text = layer->BuildMoreDetails();
    EXPECT_LE(text.size(), 2047u);
    EXPECT_EQ(text.size(), 1 + 682 * 3u);
    EXPECT_TRUE(validUtf8(text));
    press("btn_more_detail");
    EXPECT_NE(dynamic_cast<PopupMessageBox*>(overlay->GetPopupStack()), nullptr);
}

TEST_F(EquipScreenTest, TheAbilityStringNamesOnlyTheRacesMainAttribute)
{
    strings({{"SD_DAMAGE_VALUE", "%s/%s"}});
    startMainScene();
    LayerEquip* layer = openEquip();
    ASSERT_NE(layer, nullptr);
    const struct {
        unsigned int race;
        ABILITY_TYPE type;
        bool shown;
    } cases[] = {{0, ABILITY_TYPE_POWER, true},         {2, ABILITY_TYPE_AGILITY, true},
                 {1, ABILITY_TYPE_INTELLIGENCE, true},  {0, ABILITY_TYPE_AGILITY, false},
                 {1, ABILITY_TYPE_POWER, false},        {7, ABILITY_TYPE_POWER, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.race << " " << c.type);
        const std::string s = layer->GetAbilityString(c.race, 31, c.type);
        EXPECT_EQ(s, c.shown ? "<c=00ff00>+15</>/<c=00ff00>+31</>" : "");
    }
}

} // namespace

} // namespace equip_screen_test
