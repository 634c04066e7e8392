// The box, gem-failure and bag-full popups in the running main scene: the
// server's notices open them with their text, each button closes its popup
// and leads where it should (or opens the next box), the box popup's panels
// follow the height of its text, and a touch beside the popup closes all
// but the bag-full tip.
#include <functional>
#include <typeinfo>
#include <string>

#include "Classes/item/ItemManager.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/BagPopups.h"
#include "Classes/scene/items/BoxPopups.h"
#include "Classes/scene/items/RemakeEquipment.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "tests/support/MainSceneHarness.h"

namespace box_popups_test {

namespace {

namespace pgs = protocol::game_server;
using engine::gui::Widget;

// Fixture on the main-scene harness. Each test starts the scene itself, and every helper works on
// the popup at the top of the current layer's popup stack.
class BoxPopupsTest : public mainscenetest::MainSceneTest {
protected:
    // Returns null when no popup is open. The tests take a null head after a button press as proof
    // that the popup closed.
    UILayerEx::UIPopupLayer* head() { return sceneMain()->GetCurrentLayer()->GetPopupStack(); }

    // Feeds the JSON in as a server notice and waits until some popup opens. The assertion is
    // fatal only inside this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop
    // the test when nothing opens.
    void notice(const std::string& json)
    {
        pgs::S2C_JsonMsg m;
        m.json = json;
        fromServer(m);
        // The JSON goes into the failure message, so the log names the notice that opened nothing.
        ASSERT_TRUE(waitUntil([&] { return head() != nullptr; })) << json;
    }

    // The text shown in the popup's message panel.
    static std::string message(UILayerEx::UIPopupLayer* popup)
    {
        // Finds the first rich-text child of pnl_message and returns its string. A missing panel
        // or a panel without rich text gives an empty string, which fails the comparison instead
        // of crashing.
        Widget* panel = dialogWidget(popup, "pnl_message");
        engine::CCArray* children = panel ? panel->getChildren() : nullptr;
        for (unsigned int i = 0; children && i < children->count(); ++i)
            if (auto* text = dynamic_cast<UIStaticRichText*>(children->objectAtIndex(i)))
                return text->getStringValue();
        return std::string();
    }

    // A touch of a button of the popup, and the state switch it starts.
    void pressButton(UILayerEx::UIPopupLayer* popup, const char* name)
    {
        pressIn(popup, name);
        // Advancing 0.6 s of scene time lets a state change started by the button finish before
        // the test reads the state.
        advance(0.6f);
    }

    // A touch on the dim area beside the popup.
    void touchBeside()
    {
        // Point (3,3) near the layer's corner is taken as lying outside every popup's dialog.
        tapAt(sceneMain()->GetCurrentLayer(), 3, 3);
        advance(0.6f);
    }

    // A stack of boxes of the template into the warehouse, from the server.
    void giveBoxes(uint64_t uid, uint32_t templateId)
    {
        pgs::S2C_SyncPlayerStatus sync;
        pgs::ItemModify m;
        m.packageType = pgs::PACKAGE_TYPE_WAREHOUSE;
        m.uniqueId = uid;
        m.item = chartest::stack(uid, templateId, 2, true);
        sync.items.push_back(m);
        fromServer(sync);
        // Waits until the item manager knows the uid, so notices and uses that come later can find
        // the box.
        ASSERT_TRUE(waitUntil([&] { return ItemManager::GetInstance()->GetMiscItem(uid) != nullptr; }));
    }
};

} // namespace

// Each case first returns to MSS_ROOT, so a state of 0 in the table means the button must leave
// the scene at MSS_ROOT.
TEST_F(BoxPopupsTest, TheServersNoticesOpenTheirPopupsWhoseButtonsLeadOn)
{
    startMainScene();
    giveBoxes(9405, 51);
    const struct Case {
        const char* json;
        const char* text;
        std::function<bool(UILayerEx::UIPopupLayer*)> kind;
        const char* button;
        int state; // where the button leads; 0: the state stays
    } cases[] = {
        {R"({"ptype":"cannotopenbox","data":"No key"})", "No key",
         [](UILayerEx::UIPopupLayer* p) { return dynamic_cast<CanNotOpenBox*>(p) != nullptr; }, "btn_jxkq", MSS_ARENA},
        {R"({"ptype":"hcsqspbz","data":"Too few shards"})", "Too few shards",
         [](UILayerEx::UIPopupLayer* p) { return dynamic_cast<CanNotOpenBox*>(p) != nullptr; }, "btn_qbkq", MSS_MALL},
        {R"({"ptype":"leveupgemnot","data":"Unlucky"})", "Unlucky",
         [](UILayerEx::UIPopupLayer* p) { return dynamic_cast<LevelUpGemFailed*>(p) != nullptr; }, "btn_jxkq",
         MSS_ARENA},
        {R"({"ptype":"dkczbz","data":"No stone"})", "No stone",
         [](UILayerEx::UIPopupLayer* p) { return dynamic_cast<LevelUpGemFailed*>(p) != nullptr; }, "btn_qbkq",
         MSS_MALL},
        {R"({"ptype":"leveupgemnot","data":"Unlucky"})", "Unlucky",
         [](UILayerEx::UIPopupLayer* p) { return dynamic_cast<LevelUpGemFailed*>(p) != nullptr; }, "btn_ghsd",
         MSS_FACTION},
        {R"({"ptype":"afteropenbox","data":{"tip":"Another?","itemId":51}})", "Another?",
         [](UILayerEx::UIPopupLayer* p) { return dynamic_cast<ContinueOpenBox*>(p) != nullptr; }, "btn_jxkq", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Resetting to MSS_ROOT before every notice keeps one case's destination from carrying
        // into the next case's state check.
        sceneMain()->ChangeState(MSS_ROOT);
        advance(0.6f);
        ASSERT_NO_FATAL_FAILURE(notice(c.json));
        UILayerEx::UIPopupLayer* popup = head();
        EXPECT_TRUE(c.kind(popup));
        EXPECT_EQ(message(popup), c.text);
        pressButton(popup, c.button);
        // A zero state is read as MSS_ROOT. For example, the afteropenbox case presses btn_jxkq
        // and must stay at MSS_ROOT.
        EXPECT_EQ(sceneMain()->GetCurrentState(), c.state ? c.state : MSS_ROOT);
        EXPECT_EQ(head(), nullptr) << "the popup closed";
    }

    // Without a guild the guild button leads to the guild list.
    DPlayerData::GetInstance()->m_PlayerData.factionId = 0;
    // The same btn_ghsd press that led to MSS_FACTION in the table must now reach
    // MSS_FACTION_LIST, because factionId was cleared.
    sceneMain()->ChangeState(MSS_ROOT);
    advance(0.6f);
    ASSERT_NO_FATAL_FAILURE(notice(R"({"ptype":"dkczbz","data":"No stone"})"));
    pressButton(head(), "btn_ghsd");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_FACTION_LIST);
}

// The warehouse holds uid 9405 of template 51, so a notice with itemId 51 finds a box and one with
// itemId 52 finds none.
TEST_F(BoxPopupsTest, TheBoxPopupOpensTheNextBoxOfItsTemplateWhileOneIsLeft)
{
    startMainScene();
    giveBoxes(9405, 51);
    ASSERT_NO_FATAL_FAILURE(notice(R"({"ptype":"afteropenbox","data":{"tip":"Another?","itemId":51}})"));
    auto* popup = dynamic_cast<ContinueOpenBox*>(head());
    ASSERT_NE(popup, nullptr);
    Widget* again = dialogWidget(popup, "btn_qbkq");
    EXPECT_TRUE(again->isEnabled());
    // With both buttons shown, btn_jxkq sits at x 165. The itemId 0 case below checks that it
    // moves to the centre.
    EXPECT_FLOAT_EQ(dialogWidget(popup, "btn_jxkq")->getPositionX(), 165);
    pressButton(popup, "btn_qbkq");
    pgs::C2S_UseItem use;
    // toServer fills use with the next C2S_UseItem sent. The box uid 9405 must be used, with
    // useAll false.
    ASSERT_TRUE(toServer(use));
    EXPECT_EQ(use.uniqueId, 9405u);
    EXPECT_FALSE(use.useAll);
    EXPECT_EQ(head(), nullptr);

    // No box of the template is left: the button only closes.
    ASSERT_NO_FATAL_FAILURE(notice(R"({"ptype":"afteropenbox","data":{"tip":"Another?","itemId":52}})"));
    pressButton(head(), "btn_qbkq");
    EXPECT_EQ(head(), nullptr);
    // sentSince checks that no use message went out after the press.
    EXPECT_FALSE(sentSince<pgs::C2S_UseItem>());

    // No template at all: only the close button, in the middle.
    ASSERT_NO_FATAL_FAILURE(notice(R"({"ptype":"afteropenbox","data":{"tip":"Opened","itemId":0}})"));
    popup = dynamic_cast<ContinueOpenBox*>(head());
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(dialogWidget(popup, "btn_qbkq")->isEnabled());
    // The button passes whether it is hidden or only disabled.
    EXPECT_FALSE(dialogWidget(popup, "btn_qbkq")->isVisible() && dialogWidget(popup, "btn_qbkq")->isEnabled());
    // The lone close button is centred at half of Panel_3_0's width.
    EXPECT_FLOAT_EQ(dialogWidget(popup, "btn_jxkq")->getPositionX(),
                    dialogWidget(popup, "Panel_3_0")->getSize().width / 2);
}

TEST_F(BoxPopupsTest, TheBoxPopupsPanelsAndFrameFollowTheHeightOfItsText)
{
    startMainScene();
    // The base heights: 150 for each panel and 300 for the frame image.
    const float panelHeight = 150, frameHeight = 300;
    for (const char* tip : {"one line", "line one\nline two\nline three\nline four\nline five\nline six"}) {
        SCOPED_TRACE(tip);
        ContinueOpenBox::Show(sceneMain()->GetCurrentLayer(), tip, 51);
        auto* popup = dynamic_cast<ContinueOpenBox*>(head());
        ASSERT_NE(popup, nullptr);
        Widget* panel = dialogWidget(popup, "pnl_message");
        UIStaticRichText* text = nullptr;
        for (unsigned int i = 0; i < panel->getChildren()->count() && !text; ++i)
            text = dynamic_cast<UIStaticRichText*>(panel->getChildren()->objectAtIndex(i));
        ASSERT_NE(text, nullptr);
        const float textHeight = text->getStaticRichText()->getContentSize().height;
        // d is how much the box grows: text height minus 150, plus 50. For a text 40 high, d =
        // -60, giving panels of 90 and a frame of 240.
        const float d = textHeight - panelHeight + 50;
        EXPECT_FLOAT_EQ(panel->getSize().height, panelHeight + d);
        EXPECT_FLOAT_EQ(dialogWidget(popup, "Panel_5")->getSize().height, panelHeight + d);
        EXPECT_FLOAT_EQ(dialogWidget(popup, "Panel_3_0")->getSize().height, panelHeight + d);
        EXPECT_FLOAT_EQ(dialogWidget(popup, "Image_15")->getSize().height, frameHeight + d);
        // The panel width stays 400 whatever the text's height.
        EXPECT_FLOAT_EQ(dialogWidget(popup, "Panel_5")->getSize().width, 400);
        if (std::string(tip) == "one line") EXPECT_LT(d, 0) << "a short text shrinks the box";
        else EXPECT_GT(d, 0) << "a long text grows it";
        // Closing each popup keeps head() on the newly shown popup in the next round.
        popup->close(true, false);
    }
}

TEST_F(BoxPopupsTest, AFullBagOpensTheTipWhoseButtonsLeadToSellingOrSmelting)
{
    startMainScene();
    giveBoxes(9404, 6);
    // Setting the capacity to the current equipment count makes the bag count as full.
    DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.packageCapacity =
        static_cast<uint32_t>(ItemManager::GetInstance()->GetEquipMap().size());
    // Each call returns to MSS_ROOT and confirms a use of 9404. It returns the BagFullTip, or null
    // if a full-bag tip did not open.
    auto useFragment = [&] {
        sceneMain()->ChangeState(MSS_ROOT);
        advance(0.6f);
        sceneMain()->OnUseItemConfirm(CCUint64::create(9404));
        return dynamic_cast<BagFullTip*>(head());
    };

    BagFullTip* tip = useFragment();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(message(tip), StringTableText("SD02_BAG_BAGFULL"));
    // The confirmation must not send any C2S_UseItem while the bag is full.
    EXPECT_FALSE(sentSince<pgs::C2S_UseItem>()) << "nothing is used with a full bag";
    touchBeside();
    EXPECT_EQ(head(), tip) << "a touch beside the tip keeps it";
    pressButton(tip, "btn_jxkq");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_BAG);
    EXPECT_NE(dynamic_cast<SellMulti*>(head()), nullptr);
    // The sell popup is closed so that the next useFragment sees only the new tip.
    head()->close(true, false);

    tip = useFragment();
    ASSERT_NE(tip, nullptr);
    pressButton(tip, "btn_qbkq");
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ROOT);
    ASSERT_NE(dynamic_cast<RemakeEquipment*>(head()), nullptr) << "smelting opens on the home screen";
    head()->close(true, false);
    advance(0.4f);

    // The close button answers already when the touch begins.
    tip = useFragment();
    ASSERT_NE(tip, nullptr);
    // The handler is called directly with TOUCH_EVENT_BEGAN and no ended event, so the tip must
    // close at the start of the touch.
    tip->Onbtn_Close(dialogWidget(tip, "btn_close"), engine::gui::TOUCH_EVENT_BEGAN);
    EXPECT_EQ(head(), nullptr);
    advance(0.6f);

    // The other three close on a touch beside them.
    for (const char* json : {R"({"ptype":"cannotopenbox","data":"No key"})", R"({"ptype":"dkczbz","data":"No stone"})",
                             R"({"ptype":"afteropenbox","data":{"tip":"Another?","itemId":51}})"}) {
        SCOPED_TRACE(json);
        ASSERT_NO_FATAL_FAILURE(notice(json));
        // Unlike the bag-full tip, each of these popups must leave the stack empty after a touch
        // beside it.
        touchBeside();
        auto* left = head();
        // If a popup is still open, the failure prints its dynamic type.
        EXPECT_EQ(left, nullptr) << (left ? typeid(*left).name() : "");
    }
}

} // namespace box_popups_test
