// The quick-battle report's growth with its message, its title forms and
// its ways out, and the purchase wait popup's open, update and close.
#include <string>

#include "Classes/scene/items/BagPopups.h"
#include "Classes/scene/main/QuickBattleInfo.h"
#include "Classes/scene/items/RemakeEquipment.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "tests/support/MainSceneHarness.h"

namespace quick_battle_report_test {

namespace {

using engine::gui::Widget;

class QuickBattleReportTest : public mainscenetest::MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        // The report's layout is loaded and the main scene started here, so every test begins with
        // the HUD running.
        layoutFromSample("alert-yesnook-quickbattle.txt");
        ASSERT_NO_FATAL_FAILURE(startMainScene());
    }
    // The top popup of the current layer, or null when none is open.
    UILayerEx::UIPopupLayer* head() { return sceneMain()->GetCurrentLayer()->GetPopupStack(); }
    // Null when the top popup is not a quick-battle report, which is how a closed report is
    // detected.
    QuickBattleInfo* report() { return dynamic_cast<QuickBattleInfo*>(head()); }
    void pressIn(Widget* w)
    {
        frame()();
        ASSERT_NE(w, nullptr);
        engine::CCNode* host = w;
        while (host && !dynamic_cast<engine::gui::TouchGroup*>(host)) host = host->getParent();
        ASSERT_NE(host, nullptr);
        tap(static_cast<engine::gui::TouchGroup*>(host), w);
    }
    // A message of that many lines of text.
    static std::string lines(int n)
    {
        std::string text;
        for (int i = 0; i < n; ++i) text += "line " + std::to_string(i) + "\n";
        return text;
    }
};

TEST_F(QuickBattleReportTest, TheBoxGrowsWithItsMessageUpToSixHundredPointsAndScrollsTheRest)
{
    // Base heights from the layout: the frame image is 340 and the message panel 170. Growth is
    // measured against these.
    const float frameHeight = 340, panelHeight = 170;
    // 1 line fits the base box, 12 lines make it grow, and 80 lines reach the 600-point cap.
    for (int n : {1, 12, 80}) {
        QuickBattleInfo::Show(sceneMain()->GetCurrentLayer(), "Report", lines(n).c_str());
        QuickBattleInfo* r = report();
        ASSERT_NE(r, nullptr) << n;
        Widget* panel = r->seekWidgetByName("pnl_message").get();
        Widget* frameImage = r->seekWidgetByName("Image_15").get();
        // grown is the frame image's extra height. The message panel and pnl_frame must grow by
        // exactly the same amount, e.g. 170 + 600 = 770 at the cap.
        const float grown = frameImage->getSize().height - frameHeight;
        EXPECT_GE(grown, 0) << n;
        EXPECT_LE(grown, 600) << n;
        EXPECT_FLOAT_EQ(panel->getSize().height, panelHeight + grown) << n;
        EXPECT_FLOAT_EQ(r->seekWidgetByName("pnl_frame")->getSize().height, panelHeight + grown) << n;
        bool scrolls = false;
        engine::CCArray* children = panel->getChildren();
        // Looks for a scroll view among the panel's children. One must exist only when the text
        // overflows the capped box.
        for (unsigned i = 0; children && i < children->count(); ++i)
            scrolls |= dynamic_cast<engine::gui::ScrollView*>(children->objectAtIndex(i)) != nullptr;
        if (n == 1) {
            EXPECT_FLOAT_EQ(grown, 0);
        }
        if (n == 12) {
            EXPECT_GT(grown, 0);
            EXPECT_LT(grown, 600);
        }
        EXPECT_EQ(scrolls, n == 80) << n;
        if (n == 80) {
            EXPECT_FLOAT_EQ(grown, 600);
        }
        // Closes each report before the next Show, so that report() finds the new one.
        r->close(true, false);
    }
}

TEST_F(QuickBattleReportTest, TheTitleShowsAsAPictureForTheTwoReportsAndAsTextOtherwise)
{
    const struct {
        std::string title;
        bool picture;
    } cases[] = {{"Quick battle report", true}, {"Offline battle report", true}, {"Something else", false}};
    for (const auto& c : cases) {
        QuickBattleInfo::Show(sceneMain()->GetCurrentLayer(), c.title.c_str(), "text");
        QuickBattleInfo* r = report();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->seekWidgetByName("img_title")->isVisible(), c.picture) << c.title;
        EXPECT_EQ(r->seekWidgetByName("lbl_title")->isVisible(), !c.picture) << c.title;
        if (!c.picture) {
            auto* label = dynamic_cast<engine::gui::Label*>(r->seekWidgetByName("lbl_title").get());
            EXPECT_EQ(std::string(label->getStringValue()), c.title);
        }
        // The Image_4 title bar is enabled whenever a title is given. The empty title below
        // disables it.
        EXPECT_TRUE(r->seekWidgetByName("Image_4")->isEnabled());
        r->close(true, false);
    }
    QuickBattleInfo::Show(sceneMain()->GetCurrentLayer(), "", "text");
    ASSERT_NE(report(), nullptr);
    EXPECT_FALSE(report()->seekWidgetByName("Image_4")->isEnabled()) << "no title, no title bar";
    report()->close(true, false);
}

TEST_F(QuickBattleReportTest, TheWaysOutLeadToTheBagWithMultiSellTheEquipmentOrSmelting)
{
    // The sample hero has better pieces waiting in the bag: the change
    // button is there and leads to the equipment screen.
    ASSERT_TRUE(DPlayerData::GetInstance()->IsNeedChangePlayerEquips());
    QuickBattleInfo::Show(sceneMain()->GetCurrentLayer(), "Report", "full bag");
    ASSERT_NE(report(), nullptr);
    Widget* change = report()->seekWidgetByName("btn_close").get();
    EXPECT_TRUE(change->isEnabled());
    // A child node on the button is taken as its new mark.
    EXPECT_GT(change->getNodes() ? change->getNodes()->count() : 0u, 0u) << "with its new mark";
    pressIn(change);
    // Gives the state change time to finish before the state is checked.
    advance(0.6f);
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_EQUIP);
    EXPECT_EQ(report(), nullptr);

    QuickBattleInfo::Show(sceneMain()->GetCurrentLayer(), "Report", "full bag");
    ASSERT_NE(report(), nullptr);
    // btn_cancel switches to the bag with the multi-sell popup on top.
    pressIn(report()->seekWidgetByName("btn_cancel").get());
    advance(0.6f);
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_BAG);
    EXPECT_NE(dynamic_cast<SellMulti*>(head()), nullptr);
    head()->close(true, false);

    // Returns to the root state so the smelting path starts from the HUD.
    sceneMain()->ChangeState(MSS_ROOT);
    advance(0.6f);
    QuickBattleInfo::Show(sceneMain()->GetCurrentLayer(), "Report", "full bag");
    // btn_yes keeps the root state, closes the report and opens the smelting dialog.
    pressIn(report()->seekWidgetByName("btn_yes").get());
    advance(0.6f);
    EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ROOT);
    EXPECT_EQ(report(), nullptr);
    ASSERT_NE(dynamic_cast<RemakeEquipment*>(head()), nullptr) << "the smelting dialog opens on the HUD";
    head()->close(true, false);

    // The close button answers already when the touch begins.
    QuickBattleInfo::Show(sceneMain()->GetCurrentLayer(), "Report", "full bag");
    QuickBattleInfo* r = report();
    ASSERT_NE(r, nullptr);
    // Calls the handler directly with only a began event. The report is gone without any ended
    // event.
    r->Onbtn_Close(r->seekWidgetByName("btn_close_0").get(), engine::gui::TOUCH_EVENT_BEGAN);
    EXPECT_EQ(report(), nullptr);
}

TEST_F(QuickBattleReportTest, TheWaitPopupOpensOnceUpdatesAndClosesOnlyTheOneOnTop)
{
    // With nothing open, a null text neither closes nor opens anything.
    _showChargeWaitPopup(nullptr);
    EXPECT_EQ(head(), nullptr) << "nothing to close";
    _showChargeWaitPopup("waiting");
    auto* wait = dynamic_cast<ChargeWaitPopup*>(head());
    ASSERT_NE(wait, nullptr);
    // When a wait popup is already on top, new text reuses it instead of stacking another.
    _showChargeWaitPopup("still waiting");
    EXPECT_EQ(head(), wait) << "the same popup shows the new text";

    // Another popup on top: a text opens a second wait popup; null closes it alone.
    QuickBattleInfo::Show(sceneMain()->GetCurrentLayer(), "Report", "text");
    // The report is now on top, so this text pushes a second wait popup rather than reusing the
    // first.
    _showChargeWaitPopup("waiting again");
    auto* second = dynamic_cast<ChargeWaitPopup*>(head());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, wait);
    // A null text closes only the wait popup on top. The report beneath it stays open.
    _showChargeWaitPopup(nullptr);
    EXPECT_NE(report(), nullptr) << "the report under the second wait popup stays";
}

} // namespace

} // namespace quick_battle_report_test
