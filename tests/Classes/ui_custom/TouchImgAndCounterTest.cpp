// The touch area of rich-text images (what it claims, what its command
// does) and the count badges with their registry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/ui_custom/CCTouchImg.h"
#include "Classes/GameDataServices.h"
#include "Classes/network/NetServices.h"
#include "Classes/scene/hoverlayer/UIFrameworkServices.h"
#include "Classes/ui_custom/UICFunCounter.h"
#include "extensions/studio/GUI/UIWidgets/UILabelAtlas.h"
#include "tests/extensions/studio/gui/LeafWidgetTestSupport.h"

namespace touch_img_and_counter_test {

using namespace engine;
using namespace engine::gui;

namespace {

// Each tap on an area ends in `mainSceneHooks().playerVoiceMessage`, so the fixture records the
// ids that reach it in `played`.
class TouchImgTest : public widgettest::LeafWidgetTest {
protected:
    void SetUp() override
    {
        widgettest::LeafWidgetTest::SetUp();
        mainSceneHooks().playerVoiceMessage = [this](const std::string& id) { played.push_back(id); };
    }
    void TearDown() override
    {
        // The hook captures `this`, so it must be cleared before the fixture is destroyed;
        // otherwise a later voice message would call into a dead test object.
        mainSceneHooks().playerVoiceMessage = nullptr;
        widgettest::LeafWidgetTest::TearDown();
    }

    // An area of 50 x 30 at (100, 200) inside parent.
    CCTouchImg* area(CCNode* parent, const std::string& command)
    {
        CCTouchImg* img = CCTouchImg::create();
        img->setContentSize(CCSize(50, 30));
        img->setPosition(CCPoint(100, 200));
        img->setTouchEnabled(true);
        // Priority -1 with one-by-one touches lets the area be asked about each touch on its own
        // and swallow the touches it claims.
        img->setTouchPriority(-1);
        img->setTouchMode(kCCTouchesOneByOne);
        img->setCommand(command);
        parent->addChild(img);
        return img;
    }

    std::vector<std::string> played;
};

// The cases bound the box at x 100 to 150 and y 200 to 230. Both edges are inside, and half a
// point past either side is outside.
TEST_F(TouchImgTest, ClaimsTouchesInsideItsBoxEdgesIncluded)
{
    CCTouchImg* img = area(scene, "voiceid=1");
    struct Case {
        float x, y;
        bool claimed;
    } cases[] = {
        {100, 200, true}, {150, 230, true}, {125, 215, true},   {99.5f, 215, false},
        {150.5f, 215, false}, {125, 199.5f, false}, {125, 230.5f, false},
    };
    // `ccTouchBegan` is called directly with no event, so only the hit test decides; no dispatcher
    // is involved.
    for (const Case& c : cases) EXPECT_EQ(img->ccTouchBegan(at(c.x, c.y), nullptr), c.claimed) << c.x << "," << c.y;
}

TEST_F(TouchImgTest, AHiddenOrDisabledAncestorLetsTheTouchThrough)
{
    // A widget below the area hears what the area does not claim.
    Widget* below = place(sized("below", 400, 400), 0, 0);
    below->setTouchEnabled(true);
    widgettest::TouchRecorder recorder;
    below->addTouchEventListener(&recorder, toucheventselector(widgettest::TouchRecorder::onTouch));

    // As in a rich text: widget, plain node (the text), sprite, area.
    Widget* holder = Widget::create();
    group->addWidget(holder);
    CCNode* text = CCNode::create();
    holder->addNode(text);
    CCTouchImg* img = area(text, "voiceid=77");
    drawFrame();

    // The tap lands inside the area, which plays id 77 (the text after `voiceid=`) and keeps the
    // touch from `below`.
    tap(125, 215);
    EXPECT_EQ(played, std::vector<std::string>{"77"});
    EXPECT_TRUE(recorder.take().empty()) << "the area swallows what it claims";

    // Two taps pass through to `below`: one while the holder ancestor is disabled, one while the
    // area itself is hidden. That gives the two began/ended pairs expected below and leaves
    // `played` at one entry.
    holder->setEnabled(false);
    tap(125, 215);
    holder->setEnabled(true);
    img->setVisible(false);
    tap(125, 215);
    EXPECT_EQ(played.size(), 1u);
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"below began", "below ended", "below began", "below ended"}));
}

// The touch starts inside the area and lifts at (600, 600), far outside it, yet the command still
// runs. Only `voiceid=` followed by a value, even an empty one, plays anything.
TEST_F(TouchImgTest, TheCommandRunsWhereverTheTouchEnds)
{
    struct Case {
        const char* command;
        std::vector<std::string> played;
    } cases[] = {
        {"voiceid=123", {"123"}},
        {"voiceid=", {""}},
        {"voiceid", {}},
        {"sound=123", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        CCTouchImg* img = area(scene, c.command);
        drawFrame();
        // `played` is cleared in each pass so that every case is compared on its own.
        played.clear();
        down(125, 215);
        up(600, 600);
        EXPECT_EQ(played, c.played) << c.command;
        // Removing each area keeps it from claiming the next case's touch at the same spot.
        img->removeFromParent();
    }
}

// Builds a badge from a digit atlas 80 by 8 pixels with glyphs 8 wide, which gives ten glyphs
// starting at '0'.
class CounterTest : public widgettest::LeafWidgetTest {
protected:
    UICFunCounter* badge()
    {
        LabelAtlas* digits = LabelAtlas::create();
        const std::string map = images.solid("digits.png", 80, 8, widgettest::kRedRGBA);
        digits->setProperty("0", map, 8, 8, "0");
        return UICFunCounter::create(digits);
    }
};

// A badge starts hidden at count 0, shows for 3, and hides again when -5 is clamped to 0. A
// four-digit count of 1024 prints in full.
TEST_F(CounterTest, ABadgeShowsPositiveCountsAndHidesAtZero)
{
    UICFunCounter* b = badge();
    ASSERT_NE(b, nullptr);
    group->addWidget(b);
    EXPECT_FALSE(b->isVisible());

    b->UpdateCount(3);
    EXPECT_TRUE(b->isVisible());
    EXPECT_STREQ(b->getDigits()->getStringValue(), "3");

    // The same count only refreshes the visibility from the stored count.
    b->setVisible(false);
    b->UpdateCount(3);
    EXPECT_TRUE(b->isVisible());

    b->UpdateCount(-5);
    EXPECT_EQ(b->getCount(), 0);
    EXPECT_FALSE(b->isVisible());
    b->UpdateCount(1024);
    EXPECT_STREQ(b->getDigits()->getStringValue(), "1024");
}

TEST_F(CounterTest, TheRegistryReachesRegisteredBadgesOnly)
{
    UICFunCounter* b = badge();
    // `retain` keeps the badge alive without a parent until the explicit `release` below.
    b->retain();
    UICFunCounter::Register(42, b);
    UICFunCounter::UpdateCount(42, 7);
    // Id 10 was never registered, so its update is dropped; `GetCount` then reads 0 for it, as it
    // does for -1 and 105.
    UICFunCounter::UpdateCount(10, 9);
    EXPECT_EQ(UICFunCounter::GetCount(42), 7);
    EXPECT_EQ(UICFunCounter::GetCount(10), 0);
    EXPECT_EQ(UICFunCounter::GetCount(-1), 0);
    EXPECT_EQ(UICFunCounter::GetCount(105), 0);
    UICFunCounter::RestoreAll();
    EXPECT_STREQ(b->getDigits()->getStringValue(), "7");

    // The game data's badge counts (settings and marks) reach the registry
    // once the UI framework's services are installed.
    InstallUIFrameworkServices();
    gamedata::updateCount(42, 5);
    EXPECT_EQ(gamedata::getCount(42), 5);
    EXPECT_STREQ(b->getDigits()->getStringValue(), "5");
    // The game-data and network services are reset so that later tests do not see the ones
    // installed here.
    resetGameDataServices();
    resetNetServices();

    // A badge that goes away leaves its slot empty, not dangling.
    b->release();
    // The main loop drains the autorelease pool, which frees the badge. After that its slot reads
    // 0, and updating or restoring id 42 must not touch the freed object.
    director->mainLoop();
    EXPECT_EQ(UICFunCounter::GetCount(42), 0);
    UICFunCounter::UpdateCount(42, 1);
    UICFunCounter::RestoreAll();
}

} // namespace

} // namespace touch_img_and_counter_test
