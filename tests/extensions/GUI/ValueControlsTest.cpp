// The slider, the potentiometer and the stepper: injected touches become
// values and value-changed events, ranges and clamping, the stepper's
// auto-repeat on a stepped clock, and creation that refuses missing parts.
#include <cmath>

#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/misc_nodes/CCProgressTimer.h"
#include "extensions/GUI/CCControlExtension/CCControlPotentiometer.h"
#include "extensions/GUI/CCControlExtension/CCControlSlider.h"
#include "extensions/GUI/CCControlExtension/CCControlStepper.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/support/LogCapture.h"

namespace value_controls_test {

using namespace engine;
using namespace engine::extension;
using namespace controltest;

namespace {

// Records each value a control reports with its value-changed event.
template <class Control>
struct ValueTrace : CCObject {
    // Values in the order the events came, each read with getValue at the time of its event.
    std::vector<double> values;
    void onEvent(CCObject* sender, unsigned int event)
    {
        // Any event other than value-changed that reaches the target fails here.
        EXPECT_EQ(CCControlEventValueChanged, event);
        values.push_back(static_cast<Control*>(sender)->getValue());
    }
    void listenTo(Control* control)
    {
        control->addTargetWithActionForControlEvents(this, cccontrol_selector(ValueTrace::onEvent), 0x1FF);
    }
    // Returns the values recorded so far and empties the record, so each check sees only what
    // happened since the last take.
    std::vector<double> take()
    {
        std::vector<double> out;
        out.swap(values);
        return out;
    }
};

void expectValues(const std::vector<double>& expected, const std::vector<double>& actual)
{
    // Sizes must match first; ASSERT returns from this helper only. Values are compared to 1e-6
    // because they come from float positions.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(expected[i], actual[i], 1e-6) << "value " << i;
    }
}

class ValueControlsTest : public ControlSceneTest {
protected:
    // A 200-wide track (30 high with its thumb) centred at (480, 320): its
    // left end is at x = 380.
    CCControlSlider* slider()
    {
        // Track and progress are 200 x 20 and the thumb is 20 x 30, giving the 200 x 30 content
        // checked below.
        CCControlSlider* s = CCControlSlider::create(solidSprite(200, 20), solidSprite(200, 20), solidSprite(20, 30));
        // A null from create is passed straight through, so callers can assert on it.
        return s ? place(s, 480, 320) : nullptr;
    }
};

TEST_F(ValueControlsTest, SliderTurnsTouchesIntoValuesFromTheStart)
{
    CCControlSlider* s = slider();
    ASSERT_NE(nullptr, s);
    EXPECT_TRUE(s->getContentSize().equals(CCSize(200, 30)));
    EXPECT_EQ(0, s->getMinimumAllowedValue());
    EXPECT_EQ(1, s->getMaximumAllowedValue()) << "a fresh slider takes touches over its whole range";
    ValueTrace<CCControlSlider> trace;
    trace.listenTo(s);

    // 50 of 200 is 0.25 and 150 is 0.75. At 260 the touch is past the right end and the value
    // clamps to 1; the release reports 1 again, making four values.
    down(380 + 50, 320);
    EXPECT_TRUE(s->isSelected());
    move(380 + 150, 320);
    move(380 + 260, 320); // beyond the right end
    up(380 + 260, 320);
    EXPECT_FALSE(s->isSelected());
    expectValues({0.25, 0.75, 1.0, 1.0}, trace.take());
    // At value 1 the thumb sits at the track's right end, x 200, and the progress sprite shows its
    // full width.
    EXPECT_FLOAT_EQ(200, s->getThumbSprite()->getPositionX());
    EXPECT_FLOAT_EQ(200, s->getProgressSprite()->getTextureRect().size.width);

    // Half a thumb beyond the track still counts; the far left is the minimum.
    down(380 - 9, 320);
    up(380 - 9, 320);
    EXPECT_EQ((std::vector<double>{0.0, 0.0}), trace.take());
    EXPECT_FLOAT_EQ(0, s->getProgressSprite()->getTextureRect().size.width);
    down(380 - 11, 320);
    EXPECT_TRUE(trace.take().empty());
    up(380 - 11, 320);

    // Allowed range narrower than the range.
    s->setMaximumAllowedValue(0.5f);
    // 190 of 200 would be 0.95, but it is clamped to the allowed maximum of 0.5.
    down(380 + 190, 320);
    up(380 + 190, 320);
    expectValues({0.5, 0.5}, trace.take());
}

TEST_F(ValueControlsTest, SliderRangesClampTheValueAndAlwaysSendTheEvent)
{
    CCControlSlider* s = slider();
    ASSERT_NE(nullptr, s);
    ValueTrace<CCControlSlider> trace;
    trace.listenTo(s);
    // 5 is clamped to the maximum 1, and setting 1 again still reports, so two events of 1.
    s->setValue(5);
    s->setValue(1);
    EXPECT_EQ((std::vector<double>{1.0, 1.0}), trace.take());

    // A minimum of 2 above the maximum of 1 raises the maximum to 3, and the allowed minimum and
    // the value follow. A maximum of 1 below the minimum of 2 then lowers the minimum to 0 and
    // clamps the value to 1.
    s->setMinimumValue(2);
    EXPECT_EQ(2, s->getMinimumValue());
    EXPECT_EQ(3, s->getMaximumValue());
    EXPECT_EQ(2, s->getMinimumAllowedValue());
    EXPECT_EQ(2, s->getValue());
    s->setMaximumValue(1);
    EXPECT_EQ(0, s->getMinimumValue());
    EXPECT_EQ(1, s->getValue());

    s->setEnabled(false);
    EXPECT_EQ(128, s->getThumbSprite()->getOpacity());
    // Drops what the range setters reported, so the tap is checked alone.
    trace.take();
    tap(380 + 100, 320);
    EXPECT_TRUE(trace.take().empty()) << "a disabled slider takes no touch";
}

TEST_F(ValueControlsTest, SliderOverATrackWithoutWidthStaysAtItsMinimum)
{
    CCSprite* track = solidSprite(4, 20);
    // The track's content width is forced to 0 while its texture stays 4 wide.
    track->setContentSize(CCSize(0, 20));
    CCControlSlider* s = CCControlSlider::create(track, solidSprite(4, 20), solidSprite(20, 30));
    ASSERT_NE(nullptr, s);
    place(s, 480, 320);
    ValueTrace<CCControlSlider> trace;
    trace.listenTo(s);
    down(480, 320);
    move(485, 320);
    up(485, 320);
    const std::vector<double> values = trace.take();
    // Down, move and up each report a value. Each must be 0, and the thumb x must not be NaN.
    ASSERT_EQ(3u, values.size());
    for (double v : values) {
        EXPECT_EQ(0.0, v);
    }
    EXPECT_FALSE(std::isnan(s->getThumbSprite()->getPositionX()));
}

TEST_F(ValueControlsTest, ControlsWithMissingPartsAreNotMade)
{
    testsupport::LogCapture log;
    // Missing image files and null sprites alike make create return null, each logging one line
    // that names the missing part.
    EXPECT_EQ(nullptr, CCControlSlider::create("no_track.png", "no_bar.png", "no_thumb.png"));
    EXPECT_EQ(nullptr, CCControlSlider::create(solidSprite(8, 8), nullptr, solidSprite(8, 8)));
    EXPECT_EQ(nullptr, CCControlPotentiometer::create("no_track.png", "no_bar.png", "no_thumb.png"));
    EXPECT_EQ(nullptr, CCControlStepper::create(solidSprite(8, 8), nullptr));
    EXPECT_EQ(1, log.count("CCControlSlider: the background sprite is missing"));
    EXPECT_EQ(1, log.count("CCControlSlider: the progress sprite is missing"));
    EXPECT_EQ(1, log.count("CCControlPotentiometer: the track sprite is missing"));
    EXPECT_EQ(1, log.count("CCControlStepper: the plus sprite is missing"));
}

// A 100 x 100 dial whose centre (the progress timer's place) is at (480, 320).
class PotentiometerTest : public ValueControlsTest {
protected:
    void SetUp() override
    {
        ValueControlsTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Built with new and init rather than create, so the init result can be asserted.
        // autorelease follows only once init has passed.
        CCControlPotentiometer* p = new CCControlPotentiometer();
        ASSERT_TRUE(p->initWithTrackSprite_ProgressTimer_ThumbSprite(
            solidSprite(100, 100), CCProgressTimer::create(solidSprite(100, 100)), solidSprite(10, 10)));
        p->autorelease();
        dial = place(p, 480, 320);
        // A maximum of 10 makes a full turn span the range: a quarter turn moves the value by 2.5.
        dial->setMaximumValue(10);
    }
    // A point at `degrees` clockwise from the top, 40 from the centre.
    CCPoint at(double degrees)
    {
        // Degrees are clockwise from the top, so sin gives x and cos gives y: at(90) is (520,
        // 320).
        const double r = degrees * M_PI / 180.0;
        return CCPoint(static_cast<float>(480 + 40 * std::sin(r)), static_cast<float>(320 + 40 * std::cos(r)));
    }
    CCControlPotentiometer* dial = nullptr;
};

TEST_F(PotentiometerTest, CircularDragsTurnTheValue)
{
    ValueTrace<CCControlPotentiometer> trace;
    trace.listenTo(dial);
    dial->setValue(5);
    trace.take();

    down(at(0).x, at(0).y);
    EXPECT_TRUE(dial->isSelected());
    move(at(90).x, at(90).y); // a quarter turn clockwise
    EXPECT_NEAR(7.5, dial->getValue(), 1e-4);
    EXPECT_NEAR(75, dial->getProgressTimer()->getPercentage(), 1e-3);
    EXPECT_NEAR(270, dial->getThumbSprite()->getRotation(), 1e-2);
    move(at(0).x, at(0).y);
    EXPECT_NEAR(5, dial->getValue(), 1e-4);
    up(at(0).x, at(0).y);
    EXPECT_FALSE(dial->isSelected());
    // Down and up report nothing; the two values come from the two moves.
    EXPECT_EQ(2u, trace.take().size()) << "only the moves change the value";

    // Across the bottom: 170 to 190 degrees is 20 degrees, not -340.
    down(at(170).x, at(170).y);
    move(at(190).x, at(190).y);
    up(at(190).x, at(190).y);
    // 20 of 360 degrees of a range of 10 adds about 0.556.
    EXPECT_NEAR(5 + 20.0 / 360 * 10, dial->getValue(), 1e-3);

    // Outside the dial's circle nothing is taken.
    tap(480 + 49, 320 + 10);
    EXPECT_TRUE(trace.take().size() == 1u);
}

TEST_F(PotentiometerTest, NewBoundsMoveTheValueToTheOtherEnd)
{
    dial->setValue(3);
    dial->setMinimumValue(0);
    // From 3, a minimum of 0 sends the value to 10, and a maximum of 10 then sends it to 0. A
    // minimum of 20 above the maximum pushes the maximum to 21.
    EXPECT_EQ(10, dial->getValue());
    dial->setMaximumValue(10);
    EXPECT_EQ(0, dial->getValue());
    dial->setMinimumValue(20);
    EXPECT_EQ(21, dial->getMaximumValue());
}

// Minus 40 wide, plus 60 wide, 30 high, centred at (480, 320): the minus
// half spans x 430 to 470, the plus half 470 to 530.
class StepperTest : public ValueControlsTest {
protected:
    void SetUp() override
    {
        ValueControlsTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Minus is 40 wide and plus 60, giving the 100-wide content checked in the first stepper
        // test.
        CCControlStepper* s = CCControlStepper::create(solidSprite(40, 30), solidSprite(60, 30));
        ASSERT_NE(nullptr, s);
        stepper = place(s, 480, 320);
        trace.listenTo(stepper);
    }
    CCControlStepper* stepper = nullptr;
    ValueTrace<CCControlStepper> trace;
};

TEST_F(StepperTest, HoldingPlusRepeatsSlowlyThenFastAndReleaseStepsOnceMore)
{
    EXPECT_FLOAT_EQ(100, stepper->getContentSize().width);
    // x 500 lies in the plus half. The pressed plus part is tinted grey 166.
    down(500, 320);
    EXPECT_TRUE(ccc3BEqual(ccc3(166, 166, 166), stepper->getPlusSprite()->getColor()));
    // A clock stepped in frames of one repeat interval (0.15 s). The first
    // frame starts the timer; three frames later (0.45 s) comes the first
    // tick, then one tick a frame: a step every third tick up to the
    // twelfth, then every tick.
    std::vector<double> perFrame;
    // Steps land at frames 4, 7, 10 and 13, which are ticks 1, 4, 7 and 10. They then come every
    // frame from 16 on, ticks 13 to 15.
    for (int frame = 1; frame <= 18; ++frame) {
        director->getScheduler()->update(0.15f);
        perFrame.push_back(stepper->getValue());
    }
    EXPECT_EQ((std::vector<double>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 6, 7}), perFrame);
    up(500, 320);
    // Releasing inside the plus half adds one more step, 7 to 8. The down reported nothing, so the
    // trace holds 1 to 8.
    EXPECT_EQ(8, stepper->getValue());
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}), trace.take());
    EXPECT_TRUE(ccc3BEqual(ccWHITE, stepper->getPlusSprite()->getColor()));
    advance(1.0f);
    EXPECT_EQ(8, stepper->getValue()) << "the repeat stops with the touch";
}

TEST_F(StepperTest, LeavingTheStepperStopsTheRepeatAndReenteringRestartsIt)
{
    down(500, 320);
    // Four frames of 0.15 s: the first starts the timer and the fourth brings the first tick, step
    // 1.
    advance(0.6f, 0.15f);
    EXPECT_EQ(1, stepper->getValue());
    // y 400 is outside the 30-high stepper, so 1.5 s of frames add nothing.
    move(500, 400); // outside
    advance(1.5f, 0.15f);
    EXPECT_EQ(1, stepper->getValue());
    move(500, 320);
    // Coming back restarts the timer from scratch: again four frames to the next step.
    advance(0.6f, 0.15f);
    EXPECT_EQ(2, stepper->getValue());
    up(500, 400); // released outside: no step
    EXPECT_EQ(2, stepper->getValue());
}

TEST_F(StepperTest, MinusAtTheMinimumStepsOnlyOnReleaseAndWrapsWhenAsked)
{
    // x 440 lies in the minus half, with the value already at its minimum of 0.
    down(440, 320);
    EXPECT_TRUE(ccc3BEqual(ccWHITE, stepper->getMinusSprite()->getColor())) << "no minus part at the minimum";
    advance(1.0f);
    EXPECT_TRUE(trace.take().empty());
    up(440, 320);
    // The release inside steps once and clamps to 0, reporting 0.
    EXPECT_EQ((std::vector<double>{0}), trace.take()) << "released inside: one step, clamped";
    EXPECT_TRUE(ccc3BEqual(ccc3(147, 147, 147), stepper->getMinusLabel()->getColor()));

    stepper->setWraps(true);
    trace.take();
    tap(440, 320);
    // With wrapping on, minus from 0 goes to 100.
    EXPECT_EQ((std::vector<double>{100}), trace.take());
    stepper->setWraps(false);
    stepper->setValue(100);
    // At 100 the plus label shows grey 147 and the minus label grey 55, the reverse of the
    // minimum.
    EXPECT_TRUE(ccc3BEqual(ccc3(147, 147, 147), stepper->getPlusLabel()->getColor()));
    EXPECT_TRUE(ccc3BEqual(ccc3(55, 55, 55), stepper->getMinusLabel()->getColor()));
}

} // namespace

} // namespace value_controls_test
