// The walk's look at a screen: which shown texts still hold a placeholder,
// which buttons lie outside the design area or under another button, and
// that each fault is logged once in the fixed form the walk's report reads.
#include <string>

#include <gtest/gtest.h>

#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "proj.linux/ScreenCheck.h"
#include "tests/proj.linux/WalkTestSupport.h"
#include "tests/support/LogCapture.h"

namespace screen_check_test {

namespace {

TEST(ScreenCheckTest, TellsAPlaceholderFromATextThatMerelyHoldsItsSigns)
{
    const struct {
        const char* text;
        bool placeholder;
    } cases[] = {
        {"Welcome, %s", true},
        {"Opens at level %d", true},
        {"%sPieces to smelt: %u%s", true},
        {"%02d:%02d", true},
        {"%ld gold", true},
        {"Reward {0}", true},
        {"#{race_0}", true},
        {"100% done", false},
        {"50%", false},
        {"{a} and {}", false},
        {"# of wins", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ScreenCheck::hasPlaceholder(c.text), c.placeholder) << c.text;
}

using walktest::addButton;

TEST(ScreenCheckTest, FindsButtonsCutOffByTheEdgeOrLyingUnderAnotherButtonOnce)
{
    engine::CCNode* root = engine::CCNode::create();
    addButton(root, "inside", 100, 100, 80, 40);
    addButton(root, "cut_off", 950, 100, 80, 40);   // reaches 990 on a 960 wide area
    addButton(root, "tall", 480, 320, 80, 700);     // taller than the area
    addButton(root, "under", 300, 300, 80, 40);
    addButton(root, "over", 310, 300, 80, 40);      // drawn later, over the middle of "under"
    engine::gui::Button* hidden = addButton(root, "hidden", 2000, 2000, 80, 40);
    hidden->setVisible(false);

    testsupport::LogCapture log;
    ScreenCheck::setScreen("sample");
    EXPECT_EQ(ScreenCheck::check(root, 960, 640), 3);
    EXPECT_EQ(log.count("walk: fault sample cut_off: lies outside the design area 960x640 at 910,80 80x40"), 1);
    EXPECT_EQ(log.count("walk: fault sample tall: lies outside the design area"), 1);
    EXPECT_EQ(log.count("walk: fault sample under: is covered by over"), 1);
    EXPECT_EQ(log.count("walk: fault sample inside"), 0);
    EXPECT_EQ(log.count("walk: fault sample over"), 0) << "the button on top is the one a player presses";
    EXPECT_EQ(log.count("hidden"), 0) << "what is not shown is not judged";

    // The same screen looked at again adds no line; another screen's does.
    ScreenCheck::check(root, 960, 640);
    EXPECT_EQ(log.count("walk: fault sample cut_off"), 1);
    ScreenCheck::setScreen("again");
    ScreenCheck::check(root, 960, 640);
    EXPECT_EQ(log.count("walk: fault again cut_off"), 1);
}

TEST(ScreenCheckTest, JudgesEachWidgetAgainstTheDesignAreaOfTheOrientationShown)
{
    // One screen with a button that only a wide screen holds, one that only
    // a tall one holds and one that both hold.
    engine::CCNode* root = engine::CCNode::create();
    addButton(root, "wide_only", 800, 100, 80, 40);
    addButton(root, "tall_only", 100, 800, 80, 40);
    addButton(root, "both", 100, 100, 80, 40);
    const struct {
        float width, height;
        const char* screen;
        const char* cut;   // the button lying outside
        const char* where; // as the fault gives it
    } cases[] = {
        {960, 640, "landscape", "tall_only", "lies outside the design area 960x640 at 60,780 80x40"},
        {640, 960, "portrait", "wide_only", "lies outside the design area 640x960 at 760,80 80x40"},
    };
    for (const auto& c : cases) {
        testsupport::LogCapture log;
        ScreenCheck::setScreen(c.screen);
        EXPECT_EQ(ScreenCheck::check(root, c.width, c.height), 1) << c.screen;
        EXPECT_EQ(log.count(std::string("walk: fault ") + c.screen + " " + c.cut + ": " + c.where), 1) << c.screen;
        EXPECT_EQ(log.count(std::string("walk: fault ") + c.screen + " both"), 0) << c.screen;
    }
}

TEST(ScreenCheckTest, ADialogHostingAScreenIsJudgedAloneAndItsRichTextsAreRead)
{
    // A screen below with a button cut off, and above it a dialog without a
    // layout of its own that hosts a screen (as character creation does):
    // a button of that screen cut off and a rich text still holding a
    // placeholder.
    engine::CCNode* root = engine::CCNode::create();
    addButton(root, "below_cut", 1000, 100, 80, 40);
    UILayerEx::UIPopupLayer* dialog = UILayerEx::UIPopupLayer::create();
    ASSERT_NE(dialog, nullptr);
    root->addChild(dialog);
    engine::gui::Widget* hosted = engine::gui::Widget::create();
    hosted->setName("hosted");
    dialog->addChild(hosted);
    addButton(hosted, "hosted_cut", 1000, 300, 80, 40);
    UIStaticRichText* text = UIStaticRichText::createWithString("Opens at level %d", 400, 3);
    ASSERT_NE(text, nullptr);
    text->setName("message");
    hosted->addChild(text);

    EXPECT_EQ(ScreenCheck::topDialog(root), dialog);
    testsupport::LogCapture log;
    ScreenCheck::setScreen("hosting");
    ScreenCheck::check(root, 960, 640);
    EXPECT_EQ(log.count("walk: fault hosting hosted:hosted_cut: lies outside the design area"), 1);
    EXPECT_EQ(log.count("walk: fault hosting hosted:message: shows a placeholder: \"Opens at level %d\""), 1);
    EXPECT_EQ(log.count("below_cut"), 0) << "the screen under the dialog is covered on purpose";

    // Once the hosted screen is hidden the dialog is an empty shell: the
    // screen below is what a player sees.
    hosted->setVisible(false);
    EXPECT_EQ(ScreenCheck::topDialog(root), nullptr);
    ScreenCheck::check(root, 960, 640);
    EXPECT_EQ(log.count("walk: fault hosting below_cut: lies outside the design area"), 1);
}

TEST(ScreenCheckTest, AFaultQuotingATextOfTwoLinesIsLoggedOnOneLine)
{
    testsupport::LogCapture log;
    ScreenCheck::setScreen("two-lines");
    ScreenCheck::fault("lbl_caption", "its text \"Lv5\nWarrior\" is wider than its box (67 in 48)");
    EXPECT_EQ(log.count("walk: fault two-lines lbl_caption: its text \"Lv5\\nWarrior\" is wider than its box (67 in 48)"), 1)
        << "the report reads the fault, reason and all, from one line";
}

TEST(ScreenCheckTest, AMissingNameIsLoggedOnceInItsFixedForm)
{
    testsupport::LogCapture log;
    engine::CCLogMissing("text", "SD_SAMPLE_ONCE");
    engine::CCLogMissing("text", "SD_SAMPLE_ONCE");
    engine::CCLogMissing("file", "SD_SAMPLE_ONCE");
    EXPECT_EQ(log.count("missing text: \"SD_SAMPLE_ONCE\""), 1);
    EXPECT_EQ(log.count("missing file: \"SD_SAMPLE_ONCE\""), 1);
}

} // namespace

} // namespace screen_check_test
