// The main scene's JSON notices through the fake game server (boxes, gems,
// buff items, the tutorial guide), notices of the wrong shape dropped with
// a log line, the guide hand, and the scene's small services.
#include <gtest/gtest.h>

#include "Classes/TemplateData.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "tests/Classes/scene/main/MainSceneHubTestSupport.h"

namespace main_scene_json_test {

using namespace hubtest;
namespace gui = engine::gui;

namespace {

// The fixture adds two helpers to HubTest: one delivers a JSON notice and waits for its effects,
// the other counts the guide hands on a widget.
class MainSceneJsonTest : public HubTest {
protected:
    // Wraps the text in an S2C_JsonMsg and delivers it as if the fake server sent it. It then
    // calls settle() so that the handling, any popup and any log line are in place before the
    // caller checks them.
    void notice(const std::string& json)
    {
        S2C_JsonMsg m;
        m.json = json;
        fromServer(m);
        settle();
    }
    // Counts the widget's nodes, from getNodes() and not its children, whose tag is -9875. A null
    // widget, or one with no nodes, gives 0. Only direct nodes are counted, so a node nested one
    // level deeper is not seen.
    static int hands(engine::CCNode* widget)
    {
        int n = 0;
        engine::CCArray* nodes = widget ? static_cast<gui::Widget*>(widget)->getNodes() : nullptr;
        for (unsigned int i = 0; nodes && i < nodes->count(); ++i)
            if (static_cast<engine::CCNode*>(nodes->objectAtIndex(i))->getTag() == -9875) ++n;
        return n;
    }
};

} // namespace

// The popups that well-formed box and gem notices open are tested with the
// popups (BoxPopupsTest).
TEST_F(MainSceneJsonTest, MalformedBoxGemAndBuffNoticesAreDropped)
{
    startMainScene();
    // Each case pairs a notice with a fragment of the log line its refusal must write: a non-text
    // guide, an afteropenbox with a negative item id, a number tip or an array body, and a buff
    // answer with an unknown template, a non-number item, a missing retain or a null body.
    const struct {
        const char* json;
        const char* line;
    } cases[] = {
        {R"({"ptype":"cannotopenbox","data":12})", "the \"cannotopenbox\" notice carries no text"},
        {R"({"ptype":"guide","data":{"name":"equip"}})", "the \"guide\" notice carries no text"},
        {R"({"ptype":"afteropenbox","data":{"tip":"Another?","itemId":-1}})", "\"afteropenbox\" notice lacks"},
        {R"({"ptype":"afteropenbox","data":{"tip":5,"itemId":51}})", "\"afteropenbox\" notice lacks"},
        {R"({"ptype":"afteropenbox","data":[]})", "\"afteropenbox\" notice lacks"},
        {R"({"ptype":"UserBuffItemResult","data":{"item":777,"id":1,"result":1,"retain":""}})",
         "names item template 777, which the item table lacks"},
        {R"({"ptype":"UserBuffItemResult","data":{"item":"x","id":1,"result":0,"retain":"?"}})",
         "\"UserBuffItemResult\" notice lacks"},
        {R"({"ptype":"UserBuffItemResult","data":{"item":530,"id":1,"result":0}})", "has no \"retain\" text"},
        {R"({"ptype":"UserBuffItemResult","data":null})", "\"UserBuffItemResult\" notice lacks"},
    };
    // The log is cleared for each case, so the fragment cannot match a line left by an earlier
    // case. No case may leave a message box open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        log->clear();
        notice(c.json);
        EXPECT_TRUE(log->contains(c.line));
        EXPECT_EQ(topBox(), nullptr);
    }
}

TEST_F(MainSceneJsonTest, ABuffItemAnswerAsksBeforeTheItemIsUsed)
{
    startMainScene();
    S2C_SyncPlayerStatus add;
    // The warehouse first receives a stack of two of template 530 under unique id 9601, so the
    // answer below names an item the player holds.
    add.items = {change(PACKAGE_TYPE_WAREHOUSE, 9601, chartest::stack(9601, 530, 2, false))};
    fromServer(add);
    // The id arrives here as the text "9601" and still resolves to unique id 9601, as the use
    // request below shows.
    notice(R"({"ptype":"UserBuffItemResult","data":{"item":530,"id":"9601","result":0,"retain":"Use it now?"}})");
    PopupMessageBox* box = topBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getType(), MBT_OKCANCEL);
    EXPECT_EQ(boxText(box), "Use it now?");
    pressBox("btn_yes");
    C2S_UseItem use;
    // Pressing yes in the OK/Cancel box is what sends C2S_UseItem for that single stack; useAll
    // stays false.
    ASSERT_TRUE(toServer(use));
    EXPECT_EQ(use.uniqueId, 9601u);
    EXPECT_FALSE(use.useAll);

    // A result of 1 with an empty retain asks nothing and shows the item's own text from the item
    // table.
    notice(R"({"ptype":"UserBuffItemResult","data":{"item":530,"id":9601,"result":1,"retain":""}})");
    EXPECT_EQ(boxText(topBox()), "More damage for an hour");
}

TEST_F(MainSceneJsonTest, GuideNoticesPutTheHandOnTheirButton)
{
    startMainScene();
    TemplateGuideManager& guides = TemplateData::Instance()->guides();
    gui::Widget* equip = sceneMain()->GetMainBar()->getChildByName("btn_equip");
    // The data is a bare string naming the guide. "equip" puts exactly one hand on the main bar's
    // btn_equip and makes step 2 of guide "equip" the active one.
    notice(R"({"ptype":"guide","data":"equip"})");
    EXPECT_EQ(hands(equip), 1);
    EXPECT_TRUE(guides.IsAtcitveGuide("equip", 2));

    // "ronglian" marks btn_ronglian and activates step 2 of the guide named "equip-ronglian", not
    // one named "ronglian".
    notice(R"({"ptype":"guide","data":"ronglian"})");
    EXPECT_EQ(hands(widget("btn_ronglian")), 1);
    EXPECT_TRUE(guides.IsAtcitveGuide("equip-ronglian", 2));

    // A "battle" guide notice leaves btn_battle without a hand.
    notice(R"({"ptype":"guide","data":"battle"})");
    EXPECT_EQ(hands(sceneMain()->GetMainBar()->getChildByName("btn_battle")), 0);
}

TEST_F(MainSceneJsonTest, TheGuideHandIsOneAndComesOffOnRequest)
{
    startMainScene();
    gui::Widget* button = sceneMain()->GetMainBar()->getChildByName("btn_bag");
    const struct {
        bool on;
        bool answer;
        int hands;
    } steps[] = {{false, false, 0}, {true, true, 1}, {true, true, 1}, {false, true, 0}, {false, false, 0}};
    for (const auto& s : steps) {
        EXPECT_EQ(OnBtnGuide(button, s.on), s.answer);
        EXPECT_EQ(hands(button), s.hands);
    }
    // A null button is refused with false.
    EXPECT_FALSE(OnBtnGuide(nullptr, true));
    // A pressed main-bar button drops its hand.
    OnBtnGuide(button, true);
    press("btn_bag");
    EXPECT_EQ(hands(button), 0);
}

TEST_F(MainSceneJsonTest, SmallServices)
{
    startMainScene();
    // Sends C2S_UseItemByTemplate carrying the two arguments in order, with useFlag false.
    sceneMain()->SendSpeiclMsg(3, 2);
    C2S_UseItemByTemplate special;
    ASSERT_TRUE(toServer(special));
    EXPECT_EQ(special.firstValue, 3u);
    EXPECT_EQ(special.secondValue, 2u);
    EXPECT_FALSE(special.useFlag);

    strings({{"SD_Warrior", "Warrior"}, {"SD_Priest", "Priest"}});
    const struct {
        int race;
        const char* name;
    } races[] = {{0, "Warrior"}, {2, "Priest"}, {3, ""}, {-1, ""}};
    // Races 0 and 2 read the SD_Warrior and SD_Priest strings; race 3 and a negative race both
    // give an empty name.
    for (const auto& r : races) EXPECT_EQ(mainscene::getRaceStr(r.race), r.name) << r.race;

    SceneMain::ShowLoginTip();
    // ShowLoginTip is static and sets the flag that GetLoginTip reads back.
    EXPECT_TRUE(SceneMain::GetLoginTip());
    // The battle screen's tips wait for the battle screen.
    sceneMain()->ShowBattleWinRateTip();
    sceneMain()->ShowQuickFightTip();
    sceneMain()->ShowToBeStrong();
    // None of the three tip calls changes the state, so the scene stays on MSS_ROOT.
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ROOT);
}

} // namespace main_scene_json_test
