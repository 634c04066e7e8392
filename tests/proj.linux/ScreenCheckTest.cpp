// The walk's look at a screen: which shown texts still hold a placeholder,
// which buttons lie outside the design area or under another button, and
// that each fault is logged once in the fixed form the walk's report reads.
#include <string>

#include <gtest/gtest.h>

#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "proj.linux/ScreenCheck.h"
#include "tests/support/LogCapture.h"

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

engine::gui::Button* addButton(engine::CCNode* parent, const char* name, float x, float y, float w, float h)
{
    engine::gui::Button* button = engine::gui::Button::create();
    button->setName(name);
    button->setTouchEnabled(true);
    button->ignoreContentAdaptWithSize(false);
    button->setSize(engine::CCSize(w, h));
    button->setPosition(engine::CCPoint(x, y)); // the middle: the anchor is the centre
    parent->addChild(button);
    return button;
}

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
