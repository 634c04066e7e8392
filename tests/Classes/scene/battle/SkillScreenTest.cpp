// The skill screen (state 5) and its picker: the rows for active, empty and
// locked cells, the order request and the server's answer, and the picker's
// limits and the order of the set it sends.
#include <gtest/gtest.h>

#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/scene/battle/LayerSkill.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "tests/support/MainSceneHarness.h"

namespace skill_screen_test {

using namespace mainscenetest;
namespace pgs = protocol::game_server;

namespace {

class SkillScreenTest : public MainSceneTest {
protected:
    void openSkills(uint32_t level, std::vector<uint32_t> active)
    {
        strings({{"SKILL_MP_COST", "MP %u"}, {"SKILL_LV_REQUIRED", "Lv %u"}});
        pgs::S2C_CharacterData c = chartest::sampleCharacter();
        c.playerFullData.playerBaseData.level = level;
        for (size_t i = 0; i < active.size() && i < 4; ++i) c.playerFullData.playerBaseData.skillSet[i] = active[i];
        startMainScene(nullptr, c);
        ASSERT_FALSE(HasFatalFailure());
        press("btn_skill");
        ASSERT_EQ(sceneMain()->GetCurrentState(), MSS_SKILL);
        advance(0.3f);
    }

    LayerSkill* screen() { return dynamic_cast<LayerSkill*>(sceneMain()->GetCurrentLayer()); }

    static std::vector<engine::gui::Widget*> rows(engine::gui::Widget* listWidget)
    {
        std::vector<engine::gui::Widget*> out;
        auto* list = dynamic_cast<engine::gui::ListView*>(listWidget);
        if (!list) return out;
        for (unsigned int i = 0; i < list->getItems()->count(); ++i)
            out.push_back(static_cast<engine::gui::Widget*>(list->getItems()->objectAtIndex(i)));
        return out;
    }

    static engine::gui::Widget* part(engine::gui::Widget* row, const char* name)
    {
        return UIHelperOverlayer::seekWidgetByName(row, name).get();
    }

    static std::string text(engine::gui::Widget* row, const char* name)
    {
        auto* l = dynamic_cast<engine::gui::Label*>(part(row, name));
        return l ? l->getStringValue() : "?";
    }

    // A row of the screen as "skill <id> <name> <mp> <order button>",
    // "empty" or "locked <text>". The order button is "movable" when it can
    // be pressed and shows, "fixed" when it neither shows nor takes a touch;
    // anything else is a button that misleads the player.
    static std::string describe(engine::gui::Widget* row)
    {
        if (std::string(row->getName()) == "skill_item") {
            engine::gui::Widget* order = part(row, "btn_order");
            const engine::CCSize size = order->getSize();
            const bool drawn = order->isVisible() && order->isEnabled() && size.width > 0 && size.height > 0;
            const char* state = order->isTouchEnabled() ? (drawn ? " movable" : " invisible but movable")
                                                        : (drawn ? " shown but dead" : " fixed");
            return "skill " + std::to_string(order->getTag()) + " " + text(row, "txt_mp") + state;
        }
        if (part(row, "img_lock")->isVisible()) return "locked " + text(row, "txt_info");
        return "empty";
    }

    std::vector<std::string> screenRows()
    {
        std::vector<std::string> out;
        for (engine::gui::Widget* row : rows(part(screen()->GetRoot(), "skill_list"))) out.push_back(describe(row));
        return out;
    }

    engine::gui::CheckBox* pickerBox(SkillSelect* picker, unsigned int id)
    {
        for (engine::gui::Widget* row : rows(dialogWidget(picker, "list_skill")))
            if (row->getTag() == static_cast<int>(id)) return dynamic_cast<engine::gui::CheckBox*>(part(row, "checkbox"));
        return nullptr;
    }

    SkillSelect* openPicker()
    {
        press("btn_change");
        advance(0.4f);
        return dialog<SkillSelect>();
    }
};

// The sample skill table: race 0 has skills 1001 to 1004 needing levels 5,
// 10, 15 and 20 and costing 10 to 40 mana; cells open at levels 1, 10, 20
// and 35.
TEST_F(SkillScreenTest, RowsForActiveEmptyAndLockedCells)
{
    openSkills(10, {1002});
    EXPECT_EQ(screenRows(), (std::vector<std::string>{"skill 1002 MP 20 fixed", "empty", "locked Lv 20", "locked Lv 35"}));
    EXPECT_FALSE(screen()->GetRoot()->getChildByName("btn_master")->isEnabled());

    struct Case {
        uint32_t level;
        std::vector<uint32_t> active;
        std::vector<std::string> rows;
    } cases[] = {
        {35, {1004, 1003, 1002, 1001},
         {"skill 1004 MP 40 fixed", "skill 1003 MP 30 movable", "skill 1002 MP 20 movable", "skill 1001 MP 10 movable"}},
        // Gaps in the set close up.
        {20, {0, 1001, 0, 1003}, {"skill 1001 MP 10 fixed", "skill 1003 MP 30 movable", "empty", "locked Lv 35"}},
        {1, {}, {"empty", "locked Lv 10", "locked Lv 20", "locked Lv 35"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        pgs::SPlayerBaseData& b = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
        b.level = c.level;
        for (int i = 0; i < 4; ++i) b.skillSet[i] = i < static_cast<int>(c.active.size()) ? c.active[i] : 0;
        screen()->UpdateSkillList();
        EXPECT_EQ(screenRows(), c.rows);
    }
}

TEST_F(SkillScreenTest, MovingASkillUpWaitsForTheServersSetAndRedraws)
{
    openSkills(25, {1001, 1002, 1003});
    std::vector<engine::gui::Widget*> list = rows(part(screen()->GetRoot(), "skill_list"));
    ASSERT_EQ(list.size(), 4u);
    engine::gui::Widget* up = part(list[2], "btn_order");
    pressWidget(up);
    pgs::C2S_SetSkillOrder order;
    ASSERT_TRUE(toServer(order));
    EXPECT_EQ(order.skillOrder, 1003u);
    // No second request before the answer (the pressed button shows but
    // waits); the list is unchanged.
    EXPECT_FALSE(up->isTouchEnabled());
    EXPECT_EQ(screenRows()[2], "skill 1003 MP 30 shown but dead");

    // Two ids rewrite entries 0 and 1 and keep 2 and 3.
    pgs::S2C_SetSkill set;
    set.skillIds = {1003, 1001};
    fromServer(set);
    ASSERT_TRUE(waitUntil([&] { return screenRows()[0] == "skill 1003 MP 30 fixed"; }));
    const uint32_t* skills = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.skillSet;
    EXPECT_EQ(std::vector<uint32_t>(skills, skills + 4), (std::vector<uint32_t>{1003, 1001, 1003, 0}));

    // A list longer than the four slots fills the four and ignores the rest.
    set.skillIds = {1004, 1003, 1002, 1001, 1004};
    fromServer(set);
    ASSERT_TRUE(waitUntil([&] { return screenRows().size() == 4 && screenRows()[0] == "skill 1004 MP 40 fixed"; }));
    EXPECT_EQ(std::vector<uint32_t>(skills, skills + 4), (std::vector<uint32_t>{1004, 1003, 1002, 1001}));
}

TEST_F(SkillScreenTest, PickerLimitsTheTicksToTheOpenCellsAndSendsInTickOrder)
{
    // Level 19: two cells; 1004 needs level 20.
    openSkills(19, {1001, 1002});
    SkillSelect* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    engine::gui::CheckBox* b1 = pickerBox(picker, 1001);
    engine::gui::CheckBox* b2 = pickerBox(picker, 1002);
    engine::gui::CheckBox* b3 = pickerBox(picker, 1003);
    engine::gui::CheckBox* b4 = pickerBox(picker, 1004);
    ASSERT_TRUE(b1 && b2 && b3 && b4);
    EXPECT_TRUE(b1->getSelectedState() && b2->getSelectedState());
    EXPECT_FALSE(b3->isTouchEnabled());
    EXPECT_FALSE(b3->isBright());
    EXPECT_FALSE(b4->isEnabled());
    EXPECT_TRUE(b1->isTouchEnabled());

    pressWidget(b1); // untick 1001: a cell is free again
    EXPECT_TRUE(b3->isTouchEnabled());
    EXPECT_TRUE(b3->isBright());
    pressWidget(b3);
    EXPECT_FALSE(b1->isTouchEnabled());
    EXPECT_EQ(picker->GetSelected(), (std::vector<unsigned int>{1002, 1003}));
    pressIn(picker, "btn_save");
    pgs::C2S_SetSkill set;
    ASSERT_TRUE(toServer(set));
    EXPECT_EQ(set.skillIds, (std::vector<uint32_t>{1002, 1003}));
    advance(0.4f);
    EXPECT_EQ(topDialog(), nullptr);
    // The screen waits for the server.
    EXPECT_EQ(screenRows()[0], "skill 1001 MP 10 fixed");
}

TEST_F(SkillScreenTest, PickerSendsTheTicksInTheOrderTheyWereMade)
{
    openSkills(19, {});
    SkillSelect* picker = openPicker();
    ASSERT_NE(picker, nullptr);
    pressWidget(pickerBox(picker, 1003));
    pressWidget(pickerBox(picker, 1001));
    pressIn(picker, "btn_save");
    pgs::C2S_SetSkill set;
    ASSERT_TRUE(toServer(set));
    EXPECT_EQ(set.skillIds, (std::vector<uint32_t>{1003, 1001}));
}

TEST_F(SkillScreenTest, PickerWithoutAChangeSendsNothing)
{
    openSkills(19, {1001});
    for (const char* button : {"btn_save", "btn_return"}) {
        SCOPED_TRACE(button);
        SkillSelect* picker = openPicker();
        ASSERT_NE(picker, nullptr);
        pressIn(picker, button);
        advance(0.4f);
        EXPECT_EQ(topDialog(), nullptr);
        EXPECT_FALSE(sentSince<pgs::C2S_SetSkill>());
    }
    // An empty row opens the picker too; unticking and ticking back counts
    // as a change.
    std::vector<engine::gui::Widget*> list = rows(part(screen()->GetRoot(), "skill_list"));
    ASSERT_GE(list.size(), 2u);
    pressWidget(part(list[1], "Panel_70"));
    advance(0.4f);
    SkillSelect* picker = dialog<SkillSelect>();
    ASSERT_NE(picker, nullptr);
    pressWidget(pickerBox(picker, 1001));
    pressWidget(pickerBox(picker, 1001));
    pressIn(picker, "btn_save");
    pgs::C2S_SetSkill set;
    ASSERT_TRUE(toServer(set));
    EXPECT_EQ(set.skillIds, (std::vector<uint32_t>{1001}));
}

} // namespace

} // namespace skill_screen_test
