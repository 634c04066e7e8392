// The colour picker on a sheet drawn by the sheet tool: set colours place
// both markers without events, touches on the ring and the disc give the
// colours the picker computes (greys included, never "not a number"), and a
// missing sheet refuses the picker.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/GUI/CCControlExtension/CCControlColourPicker.h"
#include "extensions/GUI/CCControlExtension/CCControlHuePicker.h"
#include "extensions/GUI/CCControlExtension/CCControlSaturationBrightnessPicker.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/colour_picker/ColourPickerSheet.h"

namespace colour_picker_test {

using namespace engine;
using namespace engine::extension;
using namespace controltest;

namespace {

// The picker centred at (480, 320): its own space (and the pickers') has the
// panel's centre at (0, 0); ring and disc share the centre (-10, 0), which
// is (470, 320) on the screen.
class ColourPickerTest : public ControlSceneTest {
protected:
    void SetUp() override
    {
        ControlSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        dir = testsupport::makeTemporaryFolder("controls-picker-");
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(colourpicker::writeSheet(dir));
        CCFileUtils::sharedFileUtils()->addSearchPath(dir.c_str());
    }
    void TearDown() override
    {
        ControlSceneTest::TearDown();
        CCFileUtils::purgeFileUtils();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    CCControlColourPicker* makePicker()
    {
        CCControlColourPicker* p = CCControlColourPicker::create();
        return p ? place(p, 480, 320) : nullptr;
    }
    std::string dir;
};

bool same(const ccColor3B& a, int r, int g, int b)
{
    return a.r == r && a.g == g && a.b == b;
}

TEST_F(ColourPickerTest, SettingAColourPlacesBothMarkersWithoutEvents)
{
    CCControlColourPicker* picker = makePicker();
    ASSERT_NE(nullptr, picker);
    EXPECT_TRUE(picker->getContentSize().equals(CCSize(196, 176)));
    EventTrace trace("picker");
    trace.listenTo(picker);

    picker->setColor(ccc3(255, 0, 0));
    EXPECT_TRUE(trace.take().empty());
    EXPECT_FLOAT_EQ(0, picker->getHuePicker()->getHue());
    const CCPoint hueMarker = picker->getHuePicker()->getSlider()->getPosition();
    EXPECT_NEAR(-10 - 65, hueMarker.x, 1e-3) << "hue 0 sits at the ring's left";
    EXPECT_NEAR(0, hueMarker.y, 1e-3);
    CCControlSaturationBrightnessPicker* disc = picker->getcolourPicker();
    EXPECT_FLOAT_EQ(1, disc->getSaturation());
    EXPECT_FLOAT_EQ(1, disc->getBrightness());
    EXPECT_TRUE(disc->getSlider()->getPosition().equals(CCPoint(-35, 35))) << "the box's upper-left corner";
    EXPECT_TRUE(same(disc->getBackground()->getColor(), 255, 0, 0));

    // White: no hue (0, not "not a number"), no saturation.
    picker->setColor(ccc3(255, 255, 255));
    EXPECT_FLOAT_EQ(0, picker->getHuePicker()->getHue());
    EXPECT_FALSE(std::isnan(picker->getHuePicker()->getSlider()->getPositionX()));
    EXPECT_NEAR(1.0f / 60, disc->getSaturation(), 1e-6) << "the box's right edge is one point short";
    EXPECT_FLOAT_EQ(1, disc->getBrightness());
    EXPECT_TRUE(same(picker->getColor(), 255, 255, 255));
}

TEST_F(ColourPickerTest, TouchesOnTheRingAndTheDiscGiveTheComputedColour)
{
    CCControlColourPicker* picker = makePicker();
    ASSERT_NE(nullptr, picker);
    picker->setColor(ccc3(255, 0, 0));
    std::vector<std::string> lines;
    EventTrace hue("hue", &lines), disc("disc", &lines), whole("picker", &lines);
    hue.listenTo(picker->getHuePicker());
    disc.listenTo(picker->getcolourPicker());
    whole.listenTo(picker);

    // The ring's band lies 59 to 80 from its centre: 70 to the right is hue
    // 180 (cyan at full saturation and value).
    tap(470 + 70, 320);
    EXPECT_FLOAT_EQ(180, picker->getHuePicker()->getHue());
    EXPECT_TRUE(same(picker->getColor(), 0, 255, 255));
    EXPECT_TRUE(same(picker->getcolourPicker()->getBackground()->getColor(), 0, 255, 255)) << "the disc re-tinted";
    // The picker listens to its parts from the start, so within the hue
    // picker's event its own event comes before later listeners'.
    EXPECT_EQ((std::vector<std::string>{"picker valueChanged", "hue valueChanged"}), lines);
    lines.clear();

    // 80 away is outside the band (and the disc): nothing changes.
    tap(470 + 80, 320);
    EXPECT_TRUE(lines.empty());
    EXPECT_FLOAT_EQ(180, picker->getHuePicker()->getHue());

    // Beyond the box's right edge, half way up: saturation 1/60, brightness
    // 1/2. The hue marker stays.
    const CCPoint marker = picker->getHuePicker()->getSlider()->getPosition();
    tap(470 + 40, 320 + 5);
    EXPECT_NEAR(1.0f / 60, picker->getcolourPicker()->getSaturation(), 1e-6);
    EXPECT_NEAR(0.5f, picker->getcolourPicker()->getBrightness(), 1e-6);
    EXPECT_TRUE(same(picker->getColor(), 125, 127, 127));
    EXPECT_TRUE(marker.equals(picker->getHuePicker()->getSlider()->getPosition()));
    EXPECT_EQ((std::vector<std::string>{"picker valueChanged", "disc valueChanged"}), lines);
    lines.clear();

    // A drag on the ring that strays outside is ignored there.
    down(470, 320 - 70); // hue 90, at the bottom
    move(470, 320 + 150);
    up(470, 320 + 150);
    EXPECT_FLOAT_EQ(90, picker->getHuePicker()->getHue());
}

TEST_F(ColourPickerTest, GreysTouchedOnTheDiscStayGrey)
{
    CCControlColourPicker* picker = makePicker();
    ASSERT_NE(nullptr, picker);
    picker->setColor(ccc3(128, 128, 128));
    // The box's left edge, half way up: saturation 1, brightness 1/2 of the
    // grey's hue 0: a dark red, every component a number.
    tap(470 - 25, 320 + 5);
    EXPECT_TRUE(same(picker->getColor(), 127, 0, 0));
}

TEST_F(ColourPickerTest, DisablingThePickerDisablesBothParts)
{
    CCControlColourPicker* picker = makePicker();
    ASSERT_NE(nullptr, picker);
    picker->setEnabled(false);
    EXPECT_FALSE(picker->getHuePicker()->isEnabled());
    EXPECT_EQ(128, picker->getcolourPicker()->getSlider()->getOpacity());
    EventTrace trace("picker");
    trace.listenTo(picker);
    tap(470 + 70, 320);
    EXPECT_TRUE(trace.take().empty());
}

TEST_F(ColourPickerTest, AMissingSheetRefusesThePicker)
{
    std::filesystem::remove(dir + "/extensions/CCControlColourPickerSpriteSheet.png");
    testsupport::LogCapture log;
    EXPECT_EQ(nullptr, CCControlColourPicker::create());
    EXPECT_EQ(1, log.count("CCControlColourPicker: the sprite sheet"));
}

} // namespace

} // namespace colour_picker_test
