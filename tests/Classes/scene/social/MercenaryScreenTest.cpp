// The mercenary screen (main-scene state 6), its training and skill
// popups, and the training rebate activity, driven through the main scene
// with the fake game server.
#include <gtest/gtest.h>

#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/activities/DlgYBFZActivity.h"
#include "Classes/scene/social/LayerPet.h"
#include "Classes/scene/social/PetEnforce.h"
#include "Classes/scene/social/PetSkillSelect.h"
#include "Classes/scene/items/ReplaceEquipment.h"
#include "Classes/scene/TaggedNodes.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "tests/support/MainSceneHarness.h"

namespace mercenary_screen_test {

using namespace mainscenetest;
using namespace protocol::game_server;

namespace {

// Fixture on top of MainSceneTest. It registers the format strings that the mercenary screen, its
// popups and the rebate dialog fill in, and it adds helpers to open the screen, read the top
// popup, and count or pick out what the client sent.
class MercenaryScreenTest : public MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        // When the base SetUp hit a fatal assertion, it stops here so nothing more is set up on a
        // half-built fixture.
        if (HasFatalFailure()) return;
        // The expected label texts in the tests come from these formats. For example, "Lv%u %s
        // (%s)" with level 25, the table name and "Mage" gives "Lv25 <name> (Mage)", and "%u gold"
        // with 25000 gives "25000 gold".
        strings({{"MER_NAME_TIP", "Lv%u %s (%s)"},
                 {"MER_NAME_TIP2", "Lv%u %s"},
                 {"SD_Warrior", "Warrior"},
                 {"SD_Mage", "Mage"},
                 {"SD_Priest", "Priest"},
                 {"SD_RACE", "Class %s"},
                 {"SKILL_MP_COST", "MP %u"},
                 {"SKILL_LV_REQUIRED", "Needs %u"},
                 {"SKILL_LV_REQUIRED2", "Opens at %u"},
                 {"MERC_GOLD_TXT", "%u gold"},
                 {"MERC_CRIS_TXT", "%u crystals"},
                 {"TEN_TIMES_FREE", "%u free"},
                 {"YBFZ_NAME_ENFORCE_200", "200"},
                 {"YBFZ_NAME_ENFORCE_FREE", "free"},
                 {"SYNC_CREDIT_TEN_MERCENARY_CULTURE", "No more ten-times"},
                 {"SD_ACTIVITY_PRI", "Until %s"},
                 {"YBFZ_NAME_0", "Normal "},
                 {"YBFZ_NAME_1", "Silver "},
                 {"YBFZ_NAME_2", "Super "},
                 {"YBFZ_NAME_DES", "%d/%d/%d"},
                 {"YBFZ_GET_TOTTLE", "Total %d"},
                 {"GF_LEVEL_NEED", "Level %d needed"}});
    }

    // The sample character with abilities on its second mercenary (the
    // fighting one, id 2, a mage).
    static S2C_CharacterData character()
    {
        S2C_CharacterData c = chartest::sampleCharacter();
        // Points into the second mercenary's ability array of the local copy, so the writes below
        // end up in the character that is returned.
        uint32_t* a = c.mercenaryList.mercenaries[1].statusData.abilityData;
        a[ABILITY_TYPE_POWER] = 11;
        a[ABILITY_TYPE_DAMAGE_MIN] = 3;
        // The screen joins these two values as "3 - 5".
        a[ABILITY_TYPE_DAMAGE_MAX] = 5;
        a[ABILITY_TYPE_BATTLE_POWER] = 777;
        // These four values are what the training popup shows in lbl_1 to lbl_4. They are also the
        // base a roll is compared against: a rolled 15 against the 10 here shows "15(+5)".
        c.mercenaryList.mercenaries[1].baseData.property4[0] = 10;
        c.mercenaryList.mercenaries[1].baseData.property4[1] = 20;
        c.mercenaryList.mercenaries[1].baseData.property4[2] = 30;
        c.mercenaryList.mercenaries[1].baseData.property4[3] = 40;
        return c;
    }

    // The default argument is evaluated on each call, so each test gets a fresh character. The
    // dynamic_cast returns nullptr when pressing btn_hire left some other layer current.
    LayerPet* openScreen(S2C_CharacterData c = character())
    {
        startMainScene(nullptr, c);
        press("btn_hire");
        return dynamic_cast<LayerPet*>(sceneMain()->GetCurrentLayer());
    }

    template <class P>
    P* popup()
    {
        // With no current layer there is no popup stack to read, so this returns null instead of
        // dereferencing.
        UILayerEx* layer = sceneMain()->GetCurrentLayer();
        // The cast yields null when the current layer's GetPopupStack result is not a P, so a test
        // can ask for one popup type and get null while another is shown.
        return layer ? dynamic_cast<P*>(layer->GetPopupStack()) : nullptr;
    }

    // How many messages of that class the client has sent so far.
    template <class C>
    size_t sentCount()
    {
        size_t n = 0;
        // Reads every frame the fake server has received so far, including the ones already taken
        // through toServer, so the count covers the whole test.
        for (const testsupport::ClientFrame& f : server->received()) {
            C decoded;
            // A frame counts only when decoding it as C yields an empty string. Frames of other
            // message classes do not count.
            if (testsupport::decodeClientFrame(f.bytes, decoded).empty()) ++n;
        }
        return n;
    }

    // The next JSON request the client sent whose text holds the word (the
    // HUD sends its own ones meanwhile).
    std::string jsonToServer(const std::string& word)
    {
        C2S_JsonMsg msg;
        // Each JSON message that does not hold the word is consumed and dropped. A later call
        // therefore starts after the last match.
        while (toServer(msg))
            if (msg.json.find(word) != std::string::npos) return msg.json;
        // An empty string means no queued JSON message held the word.
        return std::string();
    }

    // Lets the client's frames of the last actions reach the server.
    void settle() { advance(0.3f); }

    std::string buttonImage(const char* path)
    {
        // Returns "?" when the path is not a button, so a comparison with an image name fails
        // instead of dereferencing null.
        engine::gui::Button* b = dynamic_cast<engine::gui::Button*>(widget(path));
        return b ? b->getNormalFile() : std::string("?");
    }

    bool hasIcon(const char* slot)
    {
        engine::gui::Widget* w = widget(slot);
        engine::CCObject* child = nullptr;
        // A missing slot widget gives a null array, and the loop then runs zero times. The if
        // statement on the next line is the whole loop body.
        CCARRAY_FOREACH(w ? w->getChildren() : nullptr, child)
        if (dynamic_cast<UIItemImageView*>(child)) return true;
        return false;
    }

};

// Builds a player-status sync carrying one property change, for example the fighting mercenary's
// id.
S2C_SyncPlayerStatus propSync(SYNC_PROP_TYPE type, int64_t value)
{
    S2C_SyncPlayerStatus m;
    PropModify p;
    p.propType = type;
    p.value = value;
    m.props.push_back(p);
    return m;
}

} // namespace

TEST_F(MercenaryScreenTest, OpensOnTheFightingMercenaryWithItsStatsSlotsAndSkill)
{
    LayerPet* pet = openScreen();
    ASSERT_NE(pet, nullptr);
    // The screen opens on the fighting mercenary: list position 1, whose id is 2.
    EXPECT_EQ(pet->GetSelectedIndex(), 1);
    EXPECT_EQ(pet->GetCurrentMercID(), 2u);
    const SMercenaryCfg* row = SMercenaryManager::GetMercenaryCfg(2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(labelText("lbl_name"), "Lv25 " + row->name + " (Mage)");
    EXPECT_EQ(labelText("lbl_1"), "11");
    EXPECT_EQ(labelText("lbl_power"), "777");
    EXPECT_EQ(labelText("lbl_dmg"), "3 - 5");
    // Worn: the weapon (position 0) and the greaves (position 3); the empty
    // slots keep their touchable image, tagged with the slot's type.
    struct Slot {
        const char* slot;
        bool filled;
        int type;
    } slots[] = {{"equip_1", true, 0}, {"equip_2", false, 1}, {"equip_3", false, 3}, {"equip_4", true, 4}};
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.slot);
        EXPECT_EQ(hasIcon(s.slot), s.filled);
        engine::gui::Widget* item = widget((std::string(s.slot) + ":item").c_str());
        ASSERT_NE(item, nullptr);
        // A filled slot's item widget is disabled but stays touchable. An empty one is both
        // enabled and touchable.
        EXPECT_EQ(item->isEnabled(), !s.filled);
        EXPECT_TRUE(item->isTouchEnabled());
        EXPECT_EQ(item->getTag(), s.type);
    }
    // 1101 is the skill the sample gives the mage. Its name and MP cost are read from the table,
    // not hard-coded.
    const SSkillCfg* skill = SkillAndBuffManager::GetSkillCfg(1101);
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(labelText("lbl_skill"), skill->name);
    EXPECT_EQ(labelText("lbl_mp"), "MP " + std::to_string(skill->costMp));
    // The shown one is the fighting one.
    EXPECT_EQ(buttonImage("btn_rest"), "btn_czz.png");
}

TEST_F(MercenaryScreenTest, HeadPlacesShowOwnedAndLockedMercenaries)
{
    startMainScene(nullptr, character());
    // The sample mercenary table has three rows, opening at 15, 20 and 25.
    struct Case {
        unsigned owned;
        // Per place 1 to 5: 'o' owned, 'l' locked with its level, 'x' off,
        // '-' as the layout has it.
        const char* places;
        const char* lockedText[5];
    } cases[] = {
        {0, "-llxx", {nullptr, "Opens at 20", "Opens at 25", nullptr, nullptr}},
        {2, "oolxx", {nullptr, nullptr, "Opens at 25", nullptr, nullptr}},
        {5, "ooooo", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owned);
        // The list is cut or grown to the case's size, and ids 1 to owned are written, so growing
        // from 3 to 5 still gives every entry an id.
        auto& list = DPlayerData::GetInstance()->m_PlayerData.mercenaryList.mercenaries;
        list.resize(c.owned);
        for (unsigned i = 0; i < c.owned; ++i) list[i].baseData.id = i + 1;
        // With no mercenaries the fighting id is 0. Otherwise the first one fights.
        DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.activeMercenary = c.owned ? 1 : 0;
        // Leaving for the root state and coming back makes the screen build the head places again
        // from the changed list.
        sceneMain()->ChangeState(MSS_ROOT);
        advance(0.1f);
        sceneMain()->ChangeState(MSS_PET);
        ASSERT_NE(dynamic_cast<LayerPet*>(sceneMain()->GetCurrentLayer()), nullptr);
        // Owned places beyond the table's three rows still show as owned. Places past the table
        // that are not owned are switched off.
        for (unsigned p = 0; p < 5; ++p) {
            SCOPED_TRACE(p + 1);
            const std::string n = std::to_string(p + 1);
            engine::gui::Widget* back = widget(("head_back_" + n).c_str());
            engine::gui::Widget* head = widget(("head_back_" + n + ":btn_head_" + n).c_str());
            engine::gui::Widget* label = widget(("head_back_" + n + ":head_lbl_" + n).c_str());
            ASSERT_TRUE(back && head && label);
            switch (c.places[p]) {
            case 'o':
                EXPECT_TRUE(back->isEnabled());
                EXPECT_TRUE(head->isEnabled());
                EXPECT_TRUE(head->isTouchEnabled());
                // The head's tag is its 0-based place, both for owned and for locked heads.
                EXPECT_EQ(head->getTag(), static_cast<int>(p));
                EXPECT_FALSE(label->isEnabled());
                break;
            case 'l':
                EXPECT_TRUE(back->isEnabled());
                EXPECT_FALSE(head->isEnabled());
                EXPECT_EQ(head->getTag(), static_cast<int>(p));
                EXPECT_TRUE(label->isEnabled());
                EXPECT_EQ(labelText(("head_back_" + n + ":head_lbl_" + n).c_str()), c.lockedText[p]);
                break;
            case 'x':
                EXPECT_FALSE(back->isEnabled());
                break;
            default:
                break;
            }
        }
    }
}

TEST_F(MercenaryScreenTest, AnotherHeadIsShownAndTheRestButtonMakesItTheFightingOne)
{
    LayerPet* pet = openScreen();
    ASSERT_NE(pet, nullptr);
    // Place 1 holds the warrior (id 1), so the selected index becomes 0 and the warrior's name and
    // slots are shown.
    press("head_back_1:btn_head_1");
    EXPECT_EQ(pet->GetSelectedIndex(), 0);
    EXPECT_EQ(labelText("lbl_name"), "Lv25 " + SMercenaryManager::GetMercenaryCfg(1)->name + " (Warrior)");
    EXPECT_FALSE(hasIcon("equip_1"));
    // btn_xxz is shown for a mercenary that is not the fighting one.
    EXPECT_EQ(buttonImage("btn_rest"), "btn_xxz.png");
    // The head already shown changes nothing.
    press("head_back_1:btn_head_1");
    EXPECT_EQ(pet->GetSelectedIndex(), 0);

    press("btn_rest");
    C2S_SetCurrentMercenary set;
    // Pressing rest only sends the request. The image does not change until the server's property
    // sync arrives below.
    ASSERT_TRUE(toServer(set));
    EXPECT_EQ(set.mercenaryId, 1u);
    // The button follows the server's change of the fighting mercenary.
    fromServer(propSync(SYNC_PROP_TYPE_activeMercenary, 1));
    EXPECT_TRUE(waitUntil([&] { return buttonImage("btn_rest") == "btn_czz.png"; }));
}

TEST_F(MercenaryScreenTest, ShowingAnotherHeadRecomputesTheBetterItemsForItsRace)
{
    // The list holds the mage (id 2) first and the warrior (id 1) second:
    // the marks of the warrior's head are for race 0, not for its place 1.
    S2C_CharacterData c = character();
    // Swapping and cutting to two leaves the mage (id 2) at place 0 and the warrior (id 1) at
    // place 1. The active id is still 2, so the mage opens.
    std::swap(c.mercenaryList.mercenaries[0], c.mercenaryList.mercenaries[1]);
    c.mercenaryList.mercenaries.resize(2);
    for (SMercenaryData& m : c.mercenaryList.mercenaries)
        for (uint64_t& worn : m.baseData.inventory) worn = 0;
    LayerPet* pet = openScreen(c);
    ASSERT_NE(pet, nullptr);
    ASSERT_EQ(pet->GetCurrentMercID(), 2u);
    press("head_back_2:btn_head_2");
    ASSERT_EQ(pet->GetCurrentMercID(), 1u);
    // The recomputed mark for the main weapon is the sample's bag weapon for the warrior's race.
    EXPECT_EQ(DPlayerData::GetInstance()->haveBetterMercenaryEquip(EQUIPMENT_TYPE_MAIN_WEAPON), chartest::kBagWeapon);
}

TEST_F(MercenaryScreenTest, TheOneKeyChangeDressesTheMercenaryShown)
{
    // The list holds the mage (id 2) first and the warrior (id 1) second:
    // the put-on requests carry the shown mercenary's id, not its place + 1.
    S2C_CharacterData c = character();
    std::swap(c.mercenaryList.mercenaries[0], c.mercenaryList.mercenaries[1]);
    c.mercenaryList.mercenaries.resize(2);
    LayerPet* pet = openScreen(c);
    ASSERT_NE(pet, nullptr);
    struct Case {
        const char* head;
        uint32_t id;
    } cases[] = {{"head_back_1:btn_head_1", 2}, {"head_back_2:btn_head_2", 1}, {"head_back_1:btn_head_1", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.head);
        press(k.head);
        ASSERT_EQ(pet->GetCurrentMercID(), k.id);
        // One marked item: one request a press.
        for (unsigned int type : DPlayerData::kMercenarySlotTypes)
            DPlayerData::GetInstance()->setBetterMercenaryEquip(type, 0, true);
        DPlayerData::GetInstance()->setBetterMercenaryEquip(EQUIPMENT_TYPE_MAIN_WEAPON, chartest::kBagWeapon, true);
        // Called directly because the marks were changed outside the screen. This refreshes
        // whether the one-key button is enabled.
        pet->ShowChangeAllEquipBtn();
        ASSERT_TRUE(widget("btn_changeAllEquip")->isEnabled());
        press("btn_changeAllEquip");
        C2S_MercenaryPutOnEquip put;
        ASSERT_TRUE(toServer(put));
        EXPECT_EQ(put.mercenaryId, k.id);
        EXPECT_EQ(put.itemUniqueId, chartest::kBagWeapon);
    }
}

TEST_F(MercenaryScreenTest, TouchingASlotOpensThePickerAndDropsItsNewBadge)
{
    LayerPet* pet = openScreen();
    ASSERT_NE(pet, nullptr);
    // Marks a better body item for the fighting mercenary before the badge is refreshed for
    // position 2.
    DPlayerData::GetInstance()->setBetterMercenaryEquip(EQUIPMENT_TYPE_BODY, chartest::kBagBody, true);
    pet->UpdateNewEquipState(2, false);
    engine::gui::Widget* third = widget("equip_3");
    // Position 2 puts its badge on equip_3 under tag -300. equip_2 gets no badge under -200.
    EXPECT_NE(tagged::find(third, -300), nullptr);
    EXPECT_EQ(tagged::find(widget("equip_2"), -200), nullptr);
    // A badge already there stays the one there.
    engine::CCNode* badge = tagged::find(third, -300);
    pet->UpdateNewEquipState(2, false);
    EXPECT_EQ(tagged::find(third, -300), badge);
    // Calling with position 9 has no slot to badge, and the following checks show nothing else
    // changed.
    pet->UpdateNewEquipState(9, false); // no such position: nothing

    // Touching the slot's item removes the badge, clears the body-type mark and opens the
    // equipment picker.
    press("equip_3:item");
    EXPECT_EQ(tagged::find(third, -300), nullptr);
    EXPECT_EQ(DPlayerData::GetInstance()->haveBetterMercenaryEquip(EQUIPMENT_TYPE_BODY), 0u);
    // The picker of the slot's type for the mercenary's race.
    EXPECT_NE(popup<ReplaceEquipment>(), nullptr);
}

TEST_F(MercenaryScreenTest, TheServersSkillChoiceRedrawsTheSkillOfThatMercenaryOnly)
{
    LayerPet* pet = openScreen();
    ASSERT_NE(pet, nullptr);
    S2C_MercenarySetSkill other;
    // A set-skill message for an unknown id changes no mercenary and no label.
    other.mercenaryId = 99; // no such mercenary
    other.skillId = 1103;
    fromServer(other);
    S2C_MercenarySetSkill set;
    set.mercenaryId = 2;
    set.skillId = 1103;
    fromServer(set);
    const std::string name = SkillAndBuffManager::GetSkillCfg(1103)->name;
    ASSERT_TRUE(waitUntil([&] { return labelText("lbl_skill") == name; }));
    // Only the mercenary with id 2, at list position 1, takes the new skill. Position 0 keeps its
    // 1001.
    EXPECT_EQ(DPlayerData::GetInstance()->m_PlayerData.mercenaryList.mercenaries[1].baseData.skillid, 1103u);
    EXPECT_EQ(DPlayerData::GetInstance()->m_PlayerData.mercenaryList.mercenaries[0].baseData.skillid, 1001u);
}

TEST_F(MercenaryScreenTest, AnOddFightingMercenaryLeavesThePanelsEmptyAndTheButtonsIdle)
{
    // activeMercenary 9 is no position of the list and no mercenary's id.
    S2C_CharacterData c = character();
    // activeMercenary 9 matches no mercenary, so the screen selects none and the current id reads
    // 0.
    c.playerFullData.playerBaseData.activeMercenary = 9;
    LayerPet* pet = openScreen(c);
    ASSERT_NE(pet, nullptr);
    EXPECT_EQ(pet->GetCurrentMercID(), 0u);
    // With no mercenary selected, the property, equipment and skill panels are disabled.
    EXPECT_FALSE(widget("pros_back0")->isEnabled());
    EXPECT_FALSE(widget("equip_back")->isEnabled());
    EXPECT_FALSE(widget("skill_back")->isEnabled());
    press("btn_enforce");
    press("btn_rest");
    // Called directly with a null sender because the one-key button is not pressable here. It must
    // still send nothing without a selected mercenary.
    pet->OnchangeAllEquip(nullptr, engine::gui::TOUCH_EVENT_ENDED);
    // Lets any frames from the presses reach the server before the counts below.
    settle();
    EXPECT_EQ(popup<PetEnforce>(), nullptr);
    EXPECT_EQ(sentCount<C2S_SetCurrentMercenary>(), 0u);
    EXPECT_EQ(sentCount<C2S_MercenaryPutOnEquip>(), 0u);
}

TEST_F(MercenaryScreenTest, TrainingSendsTheOptionAndItsModeAndWaitsForTheServer)
{
    openScreen();
    press("btn_enforce");
    PetEnforce* enforce = popup<PetEnforce>();
    ASSERT_NE(enforce, nullptr);
    C2S_MercenaryEnforceOk opened;
    // Opening the popup sends an EnforceOk with code 1000 and then a JSON question about the
    // ten-times count.
    ASSERT_TRUE(toServer(opened));
    EXPECT_EQ(opened.code, 1000u);
    EXPECT_EQ(jsonToServer("TenTimes"), "{\"ptype\":\"TenTimes_ask\"}");
    // lbl_1 now shows property4[0] (10), while on the screen below it showed the power ability
    // (11).
    EXPECT_EQ(labelText("lbl_1"), "10");
    EXPECT_EQ(labelText("lbl_4"), "40");
    // Option 0 costs 1000 gold a player level; option 2 1000 crystals.
    EXPECT_EQ(labelText("lbl_coin_cost1"), "25000 gold");
    EXPECT_EQ(labelText("lbl_coin_cost3"), "3000 crystals");

    struct Case {
        const char* button;
        bool tenTimes;
        uint32_t target, option;
    } cases[] = {
        {"btn_enforce_1", false, 2 + 100000, 0},
        {"btn_enforce_1", true, 2 + 1000000, 0},
        {"btn_enforce_2", false, 2, 1},
        {"btn_enforce_3", false, 2, 2},
        // The box marks only the first option's mode.
        {"btn_enforce_4", true, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        auto* box = dynamic_cast<engine::gui::CheckBox*>(widget("btn_enforce_1:checkbox"));
        ASSERT_NE(box, nullptr);
        // Set directly so the checkbox's own handler, which can refuse the tick, does not run.
        box->setSelectedState(c.tenTimes);
        press(c.button);
        C2S_MercenaryEnforce sent;
        ASSERT_TRUE(toServer(sent));
        EXPECT_EQ(sent.target, c.target);
        EXPECT_EQ(sent.option, c.option);
        // After a send the popup waits: it stays unready until the server answers.
        EXPECT_FALSE(enforce->isReady());
        // During the wait the fourth cost shows the "200" string.
        EXPECT_EQ(labelText("lbl_coin_cost4"), "200");
        // A second press before the answer sends nothing.
        press(c.button);
        S2C_MercenaryEnforce again;
        // kMayTrainAgain makes the popup ready. Without it the next case's press would send
        // nothing.
        again.code = S2C_MercenaryEnforce::kMayTrainAgain;
        fromServer(again);
        ASSERT_TRUE(waitUntil([&] { return enforce->isReady(); }));
    }
    // A button whose tag names no option (0 to 3) sends nothing.
    widget("btn_enforce_2")->setTag(4);
    press("btn_enforce_2");
    settle();
    // Five sends: one for each case. The second presses while waiting and the tag-4 press sent
    // nothing.
    EXPECT_EQ(sentCount<C2S_MercenaryEnforce>(), 5u);
    EXPECT_TRUE(enforce->isReady());
    S2C_MercenaryEnforce free;
    // kNextTrainingFree turns the fourth cost into the "free" string.
    free.code = S2C_MercenaryEnforce::kNextTrainingFree;
    fromServer(free);
    EXPECT_TRUE(waitUntil([&] { return labelText("lbl_coin_cost4") == "free"; }));
}

TEST_F(MercenaryScreenTest, ARollIsComparedAndAcceptedOrDropped)
{
    openScreen();
    press("btn_enforce");
    PetEnforce* enforce = popup<PetEnforce>();
    ASSERT_NE(enforce, nullptr);
    press("btn_enforce_2");
    S2C_MercenaryEnforce roll;
    // Code 2 carries the four rolled values.
    roll.code = 2;
    // Against the mercenary's 10, 20, 30, 40: 15 is +5 and shown green, 25 is -5 and shown red,
    // and the equal ones stay white with no suffix.
    const uint32_t rolled[4] = {15, 20, 25, 40};
    std::copy(rolled, rolled + 4, roll.property4);
    fromServer(roll);
    ASSERT_TRUE(waitUntil([&] { return widget("panel_after")->isEnabled(); }));
    EXPECT_FALSE(widget("panel_before")->isEnabled());
    struct Shown {
        const char* label;
        const char* text;
        engine::ccColor3B colour;
    } shown[] = {{"lbl_1_new", "15(+5)", engine::ccColor3B{0, 255, 0}},
                 {"lbl_2_new", "20", engine::ccWHITE},
                 {"lbl_3_new", "25(-5)", engine::ccColor3B{255, 0, 0}},
                 {"lbl_4_new", "40", engine::ccWHITE}};
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.label);
        EXPECT_EQ(labelText(s.label), s.text);
        const engine::ccColor3B c = widget(s.label)->getColor();
        EXPECT_TRUE(c.r == s.colour.r && c.g == s.colour.g && c.b == s.colour.b);
    }
    // Dropping the roll sends nothing and shows the options again.
    press("btn_cancel");
    EXPECT_TRUE(widget("panel_before")->isEnabled());
    EXPECT_FALSE(widget("panel_after")->isEnabled());
    settle();
    // Cancelling sent no EnforceOk; only the one from opening is there.
    EXPECT_EQ(sentCount<C2S_MercenaryEnforceOk>(), 1u); // the one at opening

    press("btn_enforce_2");
    fromServer(roll);
    ASSERT_TRUE(waitUntil([&] { return widget("panel_after")->isEnabled(); }));
    press("btn_accept");
    C2S_MercenaryEnforceOk accept;
    // The first read takes the EnforceOk sent when the popup opened. The second read takes the
    // acceptance with code 2.
    ASSERT_TRUE(toServer(accept)); // the one at opening
    ASSERT_TRUE(toServer(accept));
    EXPECT_EQ(accept.code, 2u);
    // The accepted values come back for the trained mercenary; others are
    // not this popup's.
    S2C_MercenaryUpdateProp4 other;
    // Mercenary 3 is not the one being trained, so the popup's labels must not show its 99.
    other.mercenaryId = 3;
    other.property4[0] = 99;
    fromServer(other);
    S2C_MercenaryUpdateProp4 update;
    update.mercenaryId = 2;
    std::copy(rolled, rolled + 4, update.property4);
    fromServer(update);
    // The popup's lbl_1 switches to the accepted 15 for mercenary 2.
    ASSERT_TRUE(waitUntil([&] { return labelText("lbl_1") == "15"; }));
    const auto& list = DPlayerData::GetInstance()->m_PlayerData.mercenaryList.mercenaries;
    EXPECT_EQ(list[1].baseData.property4[2], 25u);
    // The main scene's data-sync hub keeps every mercenary's values; the
    // popup showed only the trained one's.
    EXPECT_EQ(list[2].baseData.property4[0], 99u);
}

TEST_F(MercenaryScreenTest, TheTenTimesBoxFollowsTheFreeTrainingsAndTheVipLevel)
{
    // The sample character is VIP 5, whose row has no ten-times privilege.
    openScreen();
    press("btn_enforce");
    PetEnforce* enforce = popup<PetEnforce>();
    ASSERT_NE(enforce, nullptr);
    auto* box = dynamic_cast<engine::gui::CheckBox*>(widget("btn_enforce_1:checkbox"));
    ASSERT_NE(box, nullptr);

    // One ten-times training used: the label shows 2 free and the free image is visible.
    server->sendJson(R"({"ptype":"TenTimes_result","data":{"ten_times":1}})");
    ASSERT_TRUE(waitUntil([&] { return enforce->tenTimesUsed() == 1; }));
    EXPECT_EQ(labelText("Label_20"), "2 free");
    EXPECT_TRUE(widget("img_free")->isVisible());
    // A free ten-times training costs nothing.
    press("btn_enforce_1:checkbox");
    EXPECT_TRUE(box->getSelectedState());
    EXPECT_EQ(labelText("lbl_coin_cost1"), "0 gold");
    press("btn_enforce_1:checkbox");
    EXPECT_EQ(labelText("lbl_coin_cost1"), "25000 gold");

    // The box is ticked before the update so the next step shows that running out of free
    // trainings unticks it.
    box->setSelectedState(true);
    server->sendJson(R"({"ptype":"TenTimes_result","data":{"ten_times":3}})");
    ASSERT_TRUE(waitUntil([&] { return enforce->tenTimesUsed() == 3; }));
    EXPECT_FALSE(widget("img_free")->isVisible());
    EXPECT_FALSE(box->getSelectedState());
    // Without the privilege the box is refused.
    press("btn_enforce_1:checkbox");
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_EQ(messageText(), "No more ten-times");
    // Dismisses the refusal message before the VIP change.
    answerMessage(true);

    // With it, ten paid trainings cost ten times the single price.
    DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.totalCharge = tables::sample::vipCharge(6);
    press("btn_close");
    advance(0.5f);
    press("btn_enforce");
    enforce = popup<PetEnforce>();
    ASSERT_NE(enforce, nullptr);
    server->sendJson(R"({"ptype":"TenTimes_result","data":{"ten_times":3}})");
    ASSERT_TRUE(waitUntil([&] { return enforce->tenTimesUsed() == 3; }));
    press("btn_enforce_1:checkbox");
    // Ten paid trainings: 10 × 25000 = 250000 gold.
    EXPECT_EQ(labelText("lbl_coin_cost1"), "250000 gold");
    // A member of the wrong type counts as none used.
    server->sendJson(R"({"ptype":"TenTimes_result","data":{"ten_times":"lots"}})");
    // A non-number "ten_times" resets the used count to 0 instead of keeping 3.
    ASSERT_TRUE(waitUntil([&] { return enforce->tenTimesUsed() == 0; }));
}

TEST_F(MercenaryScreenTest, TheSkillChoiceAllowsOneReachableSkillAndSendsOnlyAChange)
{
    // Mage skills 1101 and 1103 are for mercenaries, at levels 5 and 15.
    openScreen();
    press("skill_back");
    PetSkillSelect* select = popup<PetSkillSelect>();
    ASSERT_NE(select, nullptr);
    auto* list = dynamic_cast<engine::gui::ListView*>(widget("list_skill"));
    ASSERT_NE(list, nullptr);
    // Only the two mage skills for mercenaries are listed, with 1101 first.
    ASSERT_EQ(list->getItems()->count(), 2u);
    auto box = [&](unsigned row) {
        return dynamic_cast<engine::gui::CheckBox*>(
            engine::gui::UIHelper::seekWidgetByName(list->getItem(row), "checkbox"));
    };
    EXPECT_EQ(list->getItem(0)->getTag(), 1101);
    // The mercenary's current skill starts ticked.
    EXPECT_EQ(select->chosenSkill(), 1101u);
    EXPECT_TRUE(box(0)->getSelectedState());
    EXPECT_TRUE(box(0)->isEnabled());
    // 1103 opens at 15 and the player is level 25, so its box is disabled because one skill is
    // already ticked, not because of the level.
    EXPECT_FALSE(box(1)->isEnabled());

    // Clearing the ticked box frees the others; ticking one locks the rest.
    tap(sceneMain()->GetCurrentLayer(), box(0));
    EXPECT_EQ(select->chosenSkill(), 0u);
    EXPECT_TRUE(box(1)->isEnabled());
    tap(sceneMain()->GetCurrentLayer(), box(1));
    EXPECT_EQ(select->chosenSkill(), 1103u);
    EXPECT_FALSE(box(0)->isEnabled());
    press("btn_save");
    C2S_MercenarySetSkill set;
    ASSERT_TRUE(toServer(set));
    EXPECT_EQ(set.mercenaryId, 2u);
    EXPECT_EQ(set.skillId, 1103u);
    // Saving closes the popup; the wait lets it go.
    advance(0.5f);
    EXPECT_EQ(popup<PetSkillSelect>(), nullptr);

    // Saving the skill the mercenary has sends nothing.
    press("skill_back");
    ASSERT_NE(popup<PetSkillSelect>(), nullptr);
    press("btn_save");
    settle();
    EXPECT_EQ(sentCount<C2S_MercenarySetSkill>(), 1u);
}

TEST_F(MercenaryScreenTest, SkillsAboveThePlayersLevelAreLockedAndAnUnusableSkillChoosesNone)
{
    S2C_CharacterData c = character();
    // 1102 is not a mercenary skill, so neither listed box starts ticked and the chosen skill is
    // 0.
    c.mercenaryList.mercenaries[1].baseData.skillid = 1102; // not for mercenaries
    openScreen(c);
    // Set after the screen opens but before the popup, which reads it: 1101 (level 5) stays
    // reachable, and 1103 (level 15) is locked at level 10.
    DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.level = 10;
    press("skill_back");
    PetSkillSelect* select = popup<PetSkillSelect>();
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->chosenSkill(), 0u);
    auto* list = dynamic_cast<engine::gui::ListView*>(widget("list_skill"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getItems()->count(), 2u);
    engine::gui::Widget* reachable = list->getItem(0);
    engine::gui::Widget* locked = list->getItem(1);
    auto find = [](engine::gui::Widget* row, const char* name) { return engine::gui::UIHelper::seekWidgetByName(row, name); };
    EXPECT_FALSE(find(reachable, "img_lock")->isVisible());
    EXPECT_TRUE(find(reachable, "checkbox")->isEnabled());
    EXPECT_FALSE(dynamic_cast<engine::gui::CheckBox*>(find(reachable, "checkbox"))->getSelectedState());
    EXPECT_TRUE(find(locked, "img_lock")->isVisible());
    EXPECT_FALSE(find(locked, "checkbox")->isEnabled());
    // A locked row shows the level it needs in red in place of its MP cost.
    EXPECT_STREQ(dynamic_cast<engine::gui::Label*>(find(locked, "txt_mp"))->getStringValue(), "Needs 15");
    const engine::ccColor3B red = find(locked, "txt_mp")->getColor();
    EXPECT_TRUE(red.r == 255 && red.g == 0 && red.b == 0);
    // Nothing chosen: saving sends nothing and closes.
    press("btn_save");
    settle();
    EXPECT_EQ(sentCount<C2S_MercenarySetSkill>(), 0u);
    EXPECT_EQ(popup<PetSkillSelect>(), nullptr);
}

TEST_F(MercenaryScreenTest, TrainingRebateShowsTheRebatesAndLeadsToTraining)
{
    startMainScene(nullptr, character());
    // The rebate dialog is shown over the root HUD layer, not over the mercenary screen.
    UILayerEx* hud = LayerRoot::sharedLayerRoot();
    DlgYBFZActivity::Show(hud);
    ASSERT_NE(popup<DlgYBFZActivity>(), nullptr);
    // Showing the dialog asks the server for the activity's list.
    EXPECT_EQ(jsonToServer("YBFZ"), "{\"ptype\":\"YBFZActivity_List\"}");

    struct Case {
        const char* data;
        const char* total;
        const char* normal;
    } cases[] = {
        // Each kind's rebate is truncated before the sum: 100 + 49 + 0.
        {R"({"title":"May 5","normal_value":1000,"silver_value":999,"super_value":0,"normal_per":10,"silver_per":5,"super_per":7})",
         "Total 149", "Normal 1000"},
        // Amount times percentage does not wrap round in 32 bits.
        {R"({"normal_value":2000000000,"normal_per":50})", "Total 1000000000", "Normal 2000000000"},
        // Missing and mistyped members count as 0.
        {R"({"normal_value":"many","silver_per":5})", "Total 0", "Normal 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // Each case's data is wrapped in a YBFZActivity_List message, as the server would send it.
        server->sendJson(std::string(R"({"ptype":"YBFZActivity_List","data":)") + c.data + "}");
        ASSERT_TRUE(waitUntil([&] { return labelText("labcrcost_tottle") == c.total; }));
        EXPECT_EQ(labelText("labcrcost_0"), c.normal);
    }
    // The percentages come from the last message, which set only silver_per (5), so the missing
    // ones read 0.
    EXPECT_EQ(labelText("labcrcost_des"), "0/5/0");
    press("btn_clickget");
    // The claim button sends the YBFZActivity_Get request.
    EXPECT_EQ(jsonToServer("YBFZ"), "{\"ptype\":\"YBFZActivity_Get\"}");

    // The training: from level 15, for the fighting mercenary's position.
    struct Jump {
        unsigned level, active;
        bool opens;
        int index;
    } jumps[] = {{14, 2, false, 0}, {15, 0, true, 0}, {15, 3, true, 2}, {30, 9, false, 0}};
    for (const Jump& j : jumps) {
        SCOPED_TRACE(j.level * 100 + j.active);
        // Clears the HUD's popups so each jump starts from the dialog alone.
        hud->ClearPopup();
        DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.level = j.level;
        DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.activeMercenary = j.active;
        DlgYBFZActivity::Show(hud);
        press("btn_peiyang");
        // Lets the change from the dialog to the training popup finish before the popup is read.
        advance(0.5f);
        PetEnforce* enforce = popup<PetEnforce>();
        EXPECT_EQ(enforce != nullptr, j.opens);
        if (enforce) {
            // The popup trains the fighting mercenary's list position. Active 0 falls back to
            // position 0.
            EXPECT_EQ(enforce->mercenaryIndex(), j.index);
        }
        if (j.level < 15) {
            EXPECT_EQ(messageText(), "Level 15 needed");
            EXPECT_NE(popup<DlgYBFZActivity>(), nullptr);
            // Dismisses the level message shown over everything, so it does not block the next
            // jump.
            overlay->ClearPopup();
        }
    }
    // The fighting mercenary is found by its id, not by taking it for a place.
    hud->ClearPopup();
    std::vector<SMercenaryData>& list = DPlayerData::GetInstance()->m_PlayerData.mercenaryList.mercenaries;
    // After the swap, id 1 sits at position 1. A fighting id of 1 must therefore open position 1,
    // which is found by id and not by taking 1 as a place.
    std::swap(list[0], list[1]); // ids 2, 1, 3
    DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.activeMercenary = 1;
    DlgYBFZActivity::Show(hud);
    press("btn_peiyang");
    advance(0.5f);
    ASSERT_NE(popup<PetEnforce>(), nullptr);
    EXPECT_EQ(popup<PetEnforce>()->mercenaryIndex(), 1);
}

} // namespace mercenary_screen_test
