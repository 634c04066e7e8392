// The tutorial guides: the table, the step order kept in the user defaults,
// the hand that moves from button to button, and the one-time messages.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Classes/DPlayerData.h"
#include "Classes/GameDataServices.h"
#include "Classes/TemplateData.h"
#include "engine/base_nodes/CCNode.h"
#include "tests/Classes/GameDataTestSupport.h"

namespace guide_test {

using engine::CCNode;
using tabletest::SampleBundle;

namespace {

// Widgets as the UI toolkit would describe them: names, kinds and buttons.
struct FakeWidgets {
    // One widget as the fake describes it: the name that seekWidgetByName matches, the kind number
    // that widgetType returns, and whether isButton answers true.
    struct Info {
        std::string name;
        int type;
        bool button;
    };
    // Registered widgets keyed by node. messages records each showMessage call as "title|text".
    std::map<CCNode*, Info> widgets;
    std::vector<std::string> messages;

    // Creates a node with the given tag, attaches it under parent when one is given, and registers
    // it. A node added with no parent sits outside any tree, like the stray button in the hand
    // test.
    CCNode* add(CCNode* parent, const std::string& name, int type, bool button, int tag = 0)
    {
        CCNode* node = CCNode::create();
        node->setTag(tag);
        if (parent) parent->addChild(node);
        widgets[node] = {name, type, button};
        return node;
    }

    // Points the game-data hooks at this object. The lambdas capture this, so the object must
    // outlive every call until resetGameDataServices.
    void install()
    {
        GameDataServices& s = gameDataServices();
        s.mainSceneExists = [] { return true; };
        s.widgetName = [this](CCNode* n) { return widgets.count(n) ? widgets[n].name : std::string(); };
        // An unregistered node reports kind -1, an empty name and no button.
        s.widgetType = [this](CCNode* n) { return widgets.count(n) ? widgets[n].type : -1; };
        s.isButton = [this](CCNode* n) { return widgets.count(n) && widgets[n].button; };
        // The root argument is ignored. When two nodes share a name, the map's pointer order
        // decides which one is returned.
        s.seekWidgetByName = [this](CCNode*, const char* name) -> CCNode* {
            for (auto& [node, info] : widgets)
                if (info.name == name) return node;
            return nullptr;
        };
        s.showMessage = [this](const char* title, const char* text, engine::CCObject*) {
            messages.push_back(std::string(title) + "|" + text);
        };
    }
};

// The hand is the child the guide manager tags with kHandTag. A nullptr result means no hand is
// shown on that button.
CCNode* hand(CCNode* button)
{
    return button->getChildByTag(TemplateGuideManager::kHandTag);
}

// The sample guides on a fresh load. The user defaults, where the steps and
// the one-time messages are marked, outlive a test in the process: the marks
// of the sample guides are cleared before and after each test.
class Guides : public ::testing::Test {
protected:
    // The tables load first so that forgetMarks can read each guide's buttons.
    void SetUp() override
    {
        SampleBundle::loadAll();
        forgetMarks();
    }
    void TearDown() override { forgetMarks(); }

    // Clears the guide flag and every step flag of the listed guides. Step keys come from StepKey,
    // which for panel_equip and btn_weapon gives "panel_equip_btn_weapon_Index".
    static void forgetMarks()
    {
        TemplateGuideManager& guides = TemplateData::Instance()->guides();
        engine::CCUserDefault* defaults = engine::CCUserDefault::sharedUserDefault();
        for (const char* name : {"btn_bag", "panel_equip", "panel_skill", "equip", "equip-ronglian", "battle"}) {
            defaults->setBoolForKey(name, false);
            if (const TemplateGuideData* g = guides.GetGuideData(name))
                for (const std::string& button : g->buttons)
                    defaults->setBoolForKey(TemplateGuideManager::StepKey(name, button).c_str(), false);
        }
    }

    SampleBundle bundle;
};

} // namespace

TEST_F(Guides, TableRowsStepsAndStates)
{
    TemplateGuideManager& guides = TemplateData::Instance()->guides();
    const TemplateGuideData* equip = guides.GetGuideData("panel_equip");
    ASSERT_NE(equip, nullptr);
    EXPECT_EQ(equip->index, 2u);
    EXPECT_EQ(equip->buttons, (std::vector<std::string>{"btn_weapon", "btn_wear", "btn_close"}));
    // positions holds one entry for each positioned step, so the third button gets none.
    ASSERT_EQ(equip->positions.size(), 2u) << "the third step has no position";
    EXPECT_EQ(equip->positions[0].x, 10);
    EXPECT_EQ(equip->positions[1].y, -5);
    // GetBtnTag gives a button's required tag, or 0 when the table sets none.
    EXPECT_EQ(guides.GetBtnTag("btn_weapon"), 7);
    EXPECT_EQ(guides.GetBtnTag("btn_wear"), 0);
    // GetBtnStep gives the button after the named one. The last button or an unknown guide gives
    // an empty string.
    EXPECT_EQ(guides.GetBtnStep("panel_equip", "btn_weapon"), "btn_wear");
    EXPECT_EQ(guides.GetBtnStep("panel_equip", "btn_close"), "");
    EXPECT_EQ(guides.GetBtnStep("nope", "btn_weapon"), "");
    EXPECT_EQ(guides.GetGuideData(nullptr), nullptr);

    // IsBtnStep is true only for the first unmarked step. Marking it with SetBtnStep moves the
    // pending step to the next button.
    EXPECT_TRUE(guides.IsBtnStep("panel_equip", "btn_weapon"));
    EXPECT_FALSE(guides.IsBtnStep("panel_equip", "btn_wear"));
    guides.SetBtnStep("panel_equip", "btn_weapon");
    EXPECT_FALSE(guides.IsBtnStep("panel_equip", "btn_weapon"));
    EXPECT_TRUE(guides.IsBtnStep("panel_equip", "btn_wear"));
    EXPECT_TRUE(engine::CCUserDefault::sharedUserDefault()->getBoolForKey("panel_equip_btn_weapon_Index"));

    // AtciveGuide succeeds once per guide. A second call or an unknown name returns false.
    EXPECT_TRUE(guides.IsAtcitveGuide("panel_equip", 2));
    EXPECT_TRUE(guides.AtciveGuide("panel_equip", 1));
    EXPECT_TRUE(guides.IsAtcitveGuide("panel_skill", 2)) << "finishing a guide activates its next";
    EXPECT_FALSE(guides.AtciveGuide("panel_equip", 1));
    EXPECT_FALSE(guides.AtciveGuide("nope", 1));
    EXPECT_FALSE(guides.IsAtcitveGuide(nullptr, 0));
}

TEST_F(Guides, TheHandFollowsTheSteps)
{
    TemplateGuideManager& guides = TemplateData::Instance()->guides();
    FakeWidgets ui;
    ui.install();
    CCNode* root = CCNode::create();
    // Retained so the tree stays alive for the whole test, and released at the end.
    root->retain();
    CCNode* panel = ui.add(root, "panel_equip", 1, false);
    CCNode* weapon = ui.add(panel, "btn_weapon", 0, true, 7);
    // Has the real button's name but tag 3 and no parent.
    CCNode* wrongTag = ui.add(nullptr, "btn_weapon", 0, true, 3);
    CCNode* wear = ui.add(panel, "btn_wear", 0, true);
    CCNode* close = ui.add(panel, "btn_close", 0, true);

    guides.OnCreate(wrongTag);
    EXPECT_EQ(hand(wrongTag), nullptr) << "the step needs tag 7";
    guides.OnCreate(wear);
    EXPECT_EQ(hand(wear), nullptr) << "not the pending step";
    guides.OnCreate(weapon);
    ASSERT_NE(hand(weapon), nullptr);
    EXPECT_EQ(hand(weapon)->getPosition().x, 10);
    // The hand's offset and scale come from the guide's first position row: x 10 and scale 1.5.
    EXPECT_EQ(hand(weapon)->getScaleX(), 1.5f);

    // A click before the handler does nothing for a guide that reacts after.
    guides.OnGuideClickedChange(weapon, 0);
    EXPECT_EQ(hand(weapon), nullptr) << "the hand always goes on a click";
    EXPECT_TRUE(guides.IsAtcitveGuide("panel_equip", 2));

    // The active guide does not mark steps; once the first is marked, the
    // click after the handler moves the hand on and finishes the guide.
    guides.SetBtnStep("panel_equip", "btn_weapon");
    // With flag 1 and the first step marked, the hand moves to btn_wear at y -5, and the guide's
    // state becomes 1.
    guides.OnGuideClickedChange(weapon, 1);
    ASSERT_NE(hand(wear), nullptr);
    EXPECT_EQ(hand(wear)->getPosition().y, -5);
    EXPECT_TRUE(guides.IsAtcitveGuide("panel_equip", 1));
    // A finished guide shows no hand.
    guides.SetBtnStep("panel_equip", "btn_wear");
    guides.OnGuideShow("panel_equip", close);
    EXPECT_EQ(hand(close), nullptr);

    // A guide in state 0 marks a step as soon as it shows it.
    CCNode* learn = ui.add(panel, "btn_learn", 0, true);
    // In state 0, OnGuideShow marks the step as well as showing the hand.
    ASSERT_TRUE(guides.AtciveGuide("panel_skill", 0));
    guides.OnGuideShow("panel_skill", learn);
    EXPECT_NE(hand(learn), nullptr);
    EXPECT_TRUE(engine::CCUserDefault::sharedUserDefault()->getBoolForKey("panel_skill_btn_learn_Index"));

    // Without a main scene nothing happens.
    gameDataServices().mainSceneExists = [] { return false; };
    guides.OnGuideClickedChange(wear, 1);
    EXPECT_NE(hand(wear), nullptr);
    root->release();
    // Restores the default hooks so later tests do not call into the destroyed FakeWidgets.
    resetGameDataServices();
}

// The btn_bag message needs player level 5 or more, battle power 100 or more and a click before
// the handler (flag 0). Once shown it is marked and not shown again.
TEST_F(Guides, OneTimeMessagesWaitForLevelAndPower)
{
    TemplateGuideManager& guides = TemplateData::Instance()->guides();
    FakeWidgets ui;
    ui.install();
    auto& data = DPlayerData::GetInstance()->m_PlayerData;
    data.playerFullData.playerBaseData.level = 4;
    data.playerStatus.abilityData[protocol::game_server::ABILITY_TYPE_BATTLE_POWER] = 500;
    guides.OnGuideClicked("btn_bag", nullptr, 0);
    EXPECT_TRUE(ui.messages.empty()) << "level 4 is below 5";
    data.playerFullData.playerBaseData.level = 5;
    guides.OnGuideClicked("btn_bag", nullptr, 1);
    EXPECT_TRUE(ui.messages.empty()) << "the guide reacts before the handler";
    data.playerStatus.abilityData[protocol::game_server::ABILITY_TYPE_BATTLE_POWER] = 99;
    guides.OnGuideClicked("btn_bag", nullptr, 0);
    EXPECT_TRUE(ui.messages.empty()) << "battle power 99 is below 100";
    data.playerStatus.abilityData[protocol::game_server::ABILITY_TYPE_BATTLE_POWER] = 100;
    guides.OnGuideClicked("btn_bag", nullptr, 0);
    guides.OnGuideClicked("btn_bag", nullptr, 0);
    // The title "Guide" and the guide's describe text, joined by the fake's "|".
    EXPECT_EQ(ui.messages, std::vector<std::string>{"Guide|"
                                                    "Open your bag to see what you found."});
    resetGameDataServices();
}

} // namespace guide_test
