// The switch: taps flip it with a 0.2 s slide, drags follow the finger
// within the strip's range and snap to the half they end in, disabled
// switches ignore touches, and the strip is drawn through its mask.
#include "engine/label_nodes/CCLabelTTF.h"
#include "extensions/GUI/CCControlExtension/CCControlSwitch.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/support/LogCapture.h"

namespace switch_test {

using namespace engine;
using namespace engine::extension;
using namespace controltest;

namespace {

// A 100 x 40 switch centred at (480, 320): x 430 to 530. Red "on" half,
// blue "off" half, a green 40-wide thumb.
class SwitchTest : public ControlSceneTest {
protected:
    void SetUp() override
    {
        ControlSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CCControlSwitch* s = CCControlSwitch::create(solidSprite(100, 40), solidSprite(100, 40, 0xFF0000FF),
                                                     solidSprite(100, 40, 0x0000FFFF),
                                                     solidSprite(40, 40, 0x00FF00FF));
        ASSERT_NE(nullptr, s);
        control = place(s, 480, 320);
        trace.listenTo(control);
    }
    float strip() { return control->getSwitchSprite()->getSliderXPosition(); }

    CCControlSwitch* control = nullptr;
    EventTrace trace{"switch"};
};

TEST_F(SwitchTest, TapsFlipItWithOneEventAtTheStartOfTheSlide)
{
    EXPECT_TRUE(control->isOn());
    EXPECT_FLOAT_EQ(-80, control->getSwitchSprite()->getOffPosition());
    EXPECT_FLOAT_EQ(0, strip());

    tap(450, 320);
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ((std::vector<std::string>{"switch valueChanged"}), trace.take());
    advance(0.1f);
    EXPECT_LT(strip(), 0) << "sliding";
    EXPECT_GT(strip(), -80);
    EXPECT_TRUE(trace.take().empty());
    advance(0.2f);
    EXPECT_FLOAT_EQ(-80, strip());

    tap(450, 320);
    EXPECT_TRUE(control->isOn());
    advance(0.25f);
    EXPECT_FLOAT_EQ(0, strip());
    EXPECT_EQ((std::vector<std::string>{"switch valueChanged"}), trace.take());

    control->setOn(true);
    EXPECT_EQ((std::vector<std::string>{"switch valueChanged"}), trace.take()) << "sent also when unchanged";
}

TEST_F(SwitchTest, DragsFollowTheFingerWithinRangeAndSnapToTheHalfTheyEndIn)
{
    struct Case {
        float releaseX; // in the switch
        bool on;
    };
    // Touch points reach the switch within a few millionths of a point, so
    // the cases keep a point away from the middle (50).
    for (const Case& c : {Case{49, false}, Case{51, true}, Case{10, false}, Case{95, true}}) {
        control->setOn(true);
        advance(0.25f);
        down(430 + 60, 320);
        EXPECT_TRUE(ccc3BEqual(ccc3(166, 166, 166), control->getSwitchSprite()->getThumbSprite()->getColor()));
        move(430 + 20, 320);
        EXPECT_FLOAT_EQ(-40, strip());
        move(430 - 200, 320);
        EXPECT_FLOAT_EQ(-80, strip());
        move(430 + 300, 320);
        EXPECT_FLOAT_EQ(0, strip());
        trace.take();
        up(430 + c.releaseX, 320);
        EXPECT_EQ(c.on, control->isOn()) << "released at " << c.releaseX;
        EXPECT_EQ((std::vector<std::string>{"switch valueChanged"}), trace.take());
        EXPECT_TRUE(ccc3BEqual(ccWHITE, control->getSwitchSprite()->getThumbSprite()->getColor()));
        advance(0.25f);
        EXPECT_FLOAT_EQ(c.on ? 0 : -80, strip());
    }
}

TEST_F(SwitchTest, ADisabledSwitchIgnoresTouchesAndKeepsItsState)
{
    control->setEnabled(false);
    EXPECT_EQ(128, control->getSwitchSprite()->getOpacity());
    EXPECT_EQ(CCControlStateNormal, control->getState());
    tap(450, 320);
    EXPECT_TRUE(control->isOn());
    EXPECT_TRUE(trace.take().empty());
}

TEST_F(SwitchTest, TheStripShowsTheHalfOfItsStateThroughTheMask)
{
    using scenetest::readPixel;
    director->mainLoop();
    // On: the red half fills the switch left of the thumb (x 80 to 120).
    EXPECT_EQ(scenetest::kRed, readPixel(430 + 20, 320));
    EXPECT_EQ(scenetest::kRed, readPixel(430 + 70, 320));
    EXPECT_EQ(scenetest::kGreen, readPixel(430 + 95, 320));
    control->setOn(false);
    director->mainLoop();
    EXPECT_EQ(scenetest::kBlue, readPixel(430 + 70, 320));
    EXPECT_EQ(scenetest::kGreen, readPixel(430 + 10, 320));
    EXPECT_EQ(scenetest::kBlack, readPixel(430 - 5, 320)) << "nothing outside the mask";
}

TEST_F(SwitchTest, MissingSpritesAreRefused)
{
    testsupport::LogCapture log;
    EXPECT_EQ(nullptr, CCControlSwitch::create(solidSprite(10, 10), nullptr, solidSprite(10, 10),
                                               solidSprite(4, 4)));
    EXPECT_EQ(1, log.count("CCControlSwitch: the on sprite is missing"));
    // Labels are optional.
    CCControlSwitch* labelled = CCControlSwitch::create(solidSprite(100, 40), solidSprite(100, 40),
                                                        solidSprite(100, 40), solidSprite(40, 40),
                                                        CCLabelTTF::create("On", "Arial", 12), nullptr);
    ASSERT_NE(nullptr, labelled);
    EXPECT_FLOAT_EQ(50 - 40.0f / 6, labelled->getSwitchSprite()->getOnLabel()->getPositionX());
}

} // namespace

} // namespace switch_test
