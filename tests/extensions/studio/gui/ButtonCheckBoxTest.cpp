// Buttons and check boxes: the three looks of a button with its title read
// back, the press zoom with and without a pressed image, tinting that
// spares the title, scale-9 buttons, check boxes toggled by taps and their
// events, and clones.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "tests/extensions/studio/gui/LeafWidgetTestSupport.h"

namespace button_check_box_test {

using namespace engine;
using namespace engine::gui;
using namespace scenetest;
using namespace widgettest;

namespace {

// Writes down touch and state events in the order they arrive.
class EventLog : public EventList {
public:
    // Looks up the name by the event's numeric value, so the table must stay in the same order as
    // TouchEventType.
    void onTouch(CCObject*, TouchEventType type)
    {
        static const char* const names[] = {"began", "moved", "ended", "canceled"};
        events.push_back(names[type]);
    }
    void onState(CCObject*, CheckBoxEventType type)
    {
        // Any state other than selected is logged as unselected.
        events.push_back(type == CHECKBOX_STATE_EVENT_SELECTED ? "selected" : "unselected");
    }
};

// log.take() hands back the events logged since the previous take, which is why consecutive checks
// see only the newest events.
typedef std::vector<std::string> Events;

class ButtonCheckBoxTest : public LeafWidgetTest {
protected:
    // Each look is a solid 40x20 colour, so one pixel read tells which look is drawn: red for
    // normal, green for pressed, blue for disabled. The caller places the button.
    Button* threeLookButton()
    {
        Button* button = Button::create();
        button->loadTextures(images.solid("normal.png", 40, 20, kRedRGBA).c_str(),
                             images.solid("pressed.png", 40, 20, kGreenRGBA).c_str(),
                             images.solid("disabled.png", 40, 20, kBlueRGBA).c_str());
        return button;
    }
    // Runs the actions for a while, long enough to finish a press zoom.
    void settle()
    {
        // Three steps of 0.1 s advance the scheduler by 0.3 s in total.
        for (int i = 0; i < 3; ++i) {
            director->getScheduler()->update(0.1f);
        }
    }

    // Whether some pixel of the box is near white (title text).
    bool anyWhiteIn(int x0, int y0, int x1, int y1)
    {
        // Both bounds are inclusive, so the box spans x0..x1 by y0..y1.
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (readPixel(x, y) == Pixel{255, 255, 255}) {
                    return true;
                }
            }
        }
        return false;
    }

    // Listeners attached by the tests write into this log, and it lives as long as the fixture.
    EventLog log;
};

TEST_F(ButtonCheckBoxTest, ButtonShowsItsThreeLooksUnderItsTitle)
{
    Button* button = place(threeLookButton(), 100, 100);
    button->setTouchEnabled(true);
    button->addTouchEventListener(&log, toucheventselector(EventLog::onTouch));
    button->setTitleText("OK");
    button->setTitleFontSize(16);
    // The size follows the normal texture, so the title sits at half of it, (20, 10).
    EXPECT_TRUE(button->getSize().equals(CCSize(40, 20)));
    EXPECT_TRUE(button->getTitleRenderer()->getPosition().equals(CCPoint(20, 10))) << "over the centre";

    drawFrame();
    EXPECT_EQ(readPixel(102, 102), kRed);
    // The button covers 100..140 by 100..120, so this box lies around its centre at (120, 110),
    // where the title is drawn.
    EXPECT_TRUE(anyWhiteIn(110, 102, 130, 118)) << "the title shows over the image";

    down(102, 102);
    drawFrame();
    EXPECT_EQ(readPixel(102, 102), kGreen);
    EXPECT_TRUE(anyWhiteIn(110, 102, 130, 118));
    // Moving off the button drops it back to the normal look. The release outside then reports
    // canceled, not ended.
    move(300, 300);
    drawFrame();
    EXPECT_EQ(readPixel(102, 102), kRed) << "back to normal once the finger leaves";
    up(300, 300);
    EXPECT_EQ(log.take(), (Events{"began", "moved", "canceled"}));

    button->setBright(false);
    drawFrame();
    EXPECT_EQ(readPixel(102, 102), kBlue);
    // While not bright, the virtual renderer is the disabled one, and it must be shown.
    CCNode* disabled = button->getVirtualRenderer();
    ASSERT_NE(disabled, nullptr);
    EXPECT_TRUE(disabled->isVisible());
    button->setBright(true);
    drawFrame();
    EXPECT_EQ(readPixel(102, 102), kRed);

    // A size of its own stretches the images; the title stays centred.
    button->ignoreContentAdaptWithSize(false);
    // At 100x40 the button covers 100..200 by 100..140. Pixel (198, 138) is near its far corner,
    // and the title moves to (50, 20), or (150, 120) on screen.
    button->setSize(CCSize(100, 40));
    EXPECT_TRUE(button->getTitleRenderer()->getPosition().equals(CCPoint(50, 20)));
    drawFrame();
    EXPECT_EQ(readPixel(198, 138), kRed);
    EXPECT_TRUE(anyWhiteIn(140, 110, 160, 130));
}

TEST_F(ButtonCheckBoxTest, PressZoomDependsOnThePressedImageAndAction)
{
    struct Case {
        const char* what;
        bool pressedImage;
        bool pressedAction;
        // Expected scales of the normal renderer and of the renderer current while held. The last
        // field says whether the normal image stays shown under the pressed one.
        float normalWhilePressed;
        float pressedWhilePressed;
        bool normalShownWhilePressed;
    };
    const Case cases[] = {
        {"no pressed image zooms the normal one", false, false, 1.1f, 1.0f, true},
        {"no pressed image, action on", false, true, 1.1f, 1.0f, true},
        {"pressed image, action off: a plain swap", true, false, 1.0f, 1.0f, false},
        {"pressed image, action on: both zoom", true, true, 1.1f, 1.1f, false},
    };
    for (const Case& c : cases) {
        Button* button = Button::create();
        button->loadTextureNormal(images.solid("n.png", 40, 20, kRedRGBA).c_str());
        if (c.pressedImage) {
            button->loadTexturePressed(images.solid("p.png", 40, 20, kGreenRGBA).c_str());
        }
        button->setPressedActionEnabled(c.pressedAction);
        button->setTouchEnabled(true);
        place(button, 100, 100);
        // The normal renderer is captured before the press. The one captured while held is checked
        // separately, so the two can differ.
        CCNode* normal = button->getVirtualRenderer();

        down(110, 110);
        settle();
        CCNode* pressed = button->getVirtualRenderer();
        // The table expects 1.1 for a zoomed image and 1.0 for one that does not zoom. Without a
        // pressed image the held renderer stays at 1.0 while the normal one zooms, so the two are
        // not the same renderer.
        EXPECT_FLOAT_EQ(normal->getScaleX(), c.normalWhilePressed) << c.what;
        EXPECT_FLOAT_EQ(normal->getScaleY(), c.normalWhilePressed) << c.what;
        EXPECT_FLOAT_EQ(pressed->getScaleX(), c.pressedWhilePressed) << c.what;
        EXPECT_EQ(normal->isVisible(), c.normalShownWhilePressed) << c.what;
        EXPECT_TRUE(pressed->isVisible()) << c.what;

        up(110, 110);
        settle();
        EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f) << c.what;
        EXPECT_FLOAT_EQ(pressed->getScaleX(), 1.0f) << c.what;
        EXPECT_TRUE(normal->isVisible()) << c.what;
        // Each case's button is removed so that the next case's touches at the same spot reach
        // only the new button.
        button->removeFromParent();
    }

    // A resize while the zoom back runs: the image keeps the scale of its
    // new size, not the one the zoom set out for.
    Button* button = Button::create();
    button->loadTextureNormal(images.solid("n.png", 40, 20, kRedRGBA).c_str());
    button->setTouchEnabled(true);
    place(button, 100, 100);
    // With no pressed image, this tap starts the zoom back of the normal image. The resize below
    // lands while that zoom is still running.
    tap(110, 110);
    button->ignoreContentAdaptWithSize(false);
    button->setSize(CCSize(80, 40));
    settle();
    // A 40x20 image stretched to 80x40 needs a scale of 2 each way. The zoom must end there, not
    // at 1.
    EXPECT_FLOAT_EQ(button->getVirtualRenderer()->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(button->getVirtualRenderer()->getScaleY(), 2.0f);
}

TEST_F(ButtonCheckBoxTest, TintingAButtonSparesItsTitle)
{
    Button* button = place(threeLookButton(), 100, 100);
    button->setTitleText("Go");
    button->setTitleColor(ccc3(255, 0, 0));
    button->setColor(ccc3(0, 128, 255));
    CCLabelTTF* title = button->getTitleRenderer();
    // The widget colour (0, 128, 255) must not reach the title, which keeps its own red.
    const ccColor3B& shown = title->getDisplayedColor();
    EXPECT_EQ(shown.r, 255);
    EXPECT_EQ(shown.g, 0);
    EXPECT_EQ(shown.b, 0);
    auto* normal = static_cast<CCSprite*>(button->getVirtualRenderer());
    // The image shows the tint's green of 128. White is used on reload below so the tint alone
    // decides the displayed colour.
    EXPECT_EQ(normal->getDisplayedColor().g, 128) << "the images take the tint";

    // A reloaded image takes the tint, and the title still keeps its colour.
    button->loadTextureNormal(images.solid("other.png", 40, 20, 0xFFFFFFFF).c_str());
    EXPECT_EQ(static_cast<CCSprite*>(button->getVirtualRenderer())->getDisplayedColor().g, 128);
    EXPECT_EQ(title->getDisplayedColor().g, 0);
}

TEST_F(ButtonCheckBoxTest, ScaleNineButtonStretchesItsImagesAndFlipsOnlyItsTitle)
{
    Button* button = place(threeLookButton(), 100, 100);
    button->setCapInsets(CCRect(4, 4, 32, 12));
    button->setScale9Enabled(true);
    // Turning on scale-9 forces content adapt off, and the next lines show that it refuses to be
    // turned back on.
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
    button->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(button->isIgnoreContentAdaptWithSize()) << "refused in scale-9 mode";
    button->setSize(CCSize(120, 50));
    // Switching to scale-9 replaces the renderer with a CCScale9Sprite that carries the caps and
    // the preferred size.
    auto* normal = dynamic_cast<extension::CCScale9Sprite*>(button->getVirtualRenderer());
    ASSERT_NE(normal, nullptr) << "the normal look is applied again";
    EXPECT_TRUE(normal->getPreferredSize().equals(CCSize(120, 50)));
    EXPECT_TRUE(normal->getCapInsets().equals(CCRect(4, 4, 32, 12)));
    drawFrame();
    EXPECT_EQ(readPixel(101, 101), kRed);
    // The stretched button covers 100..220 by 100..150. Both near-corner pixels show the red
    // normal look.
    EXPECT_EQ(readPixel(218, 148), kRed);

    button->setFlipX(true);
    // In scale-9 mode the button does not flip, while its title still does.
    EXPECT_FALSE(button->isFlipX());
    EXPECT_TRUE(button->getTitleRenderer()->isFlipX());

    button->setScale9Enabled(false);
    // The adapt setting from before scale-9 returns. threeLookButton never changed it, and the
    // size goes back to the 40x20 texture.
    EXPECT_TRUE(button->isIgnoreContentAdaptWithSize()) << "the setting before scale-9";
    EXPECT_TRUE(button->getSize().equals(CCSize(40, 20)));
}

TEST_F(ButtonCheckBoxTest, ButtonClonesLookAndTitleAlike)
{
    Button* button = threeLookButton();
    button->setTitleText("Clone");
    button->setTitleFontSize(22);
    button->setTitleColor(ccc3(0, 255, 0));
    button->setPressedActionEnabled(true);
    button->setScale9Enabled(true);
    button->setSize(CCSize(70, 30));
    // The title text, font, colour, scale-9 flag, file names and size must all come across.
    // Changing the copy's title below must leave the model's alone.
    Button* copy = static_cast<Button*>(button->clone());
    EXPECT_STREQ(copy->getTitleText(), "Clone");
    EXPECT_FLOAT_EQ(copy->getTitleFontSize(), 22.0f);
    EXPECT_EQ(copy->getTitleColor().g, 255);
    EXPECT_EQ(copy->getTitleRenderer()->getDisplayedColor().r, 0);
    EXPECT_TRUE(copy->isPressedActionEnabled());
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_STREQ(copy->getPressedFile(), button->getPressedFile());
    EXPECT_STREQ(copy->getDisabledFile(), button->getDisabledFile());
    EXPECT_TRUE(copy->getSize().equals(CCSize(70, 30)));
    copy->setTitleText("Other");
    EXPECT_STREQ(button->getTitleText(), "Clone");
}

class WidgetCheckBoxTest : public ButtonCheckBoxTest {
protected:
    void SetUp() override
    {
        ButtonCheckBoxTest::SetUp();
        // If the base set-up failed fatally, no box is made, and the tests see box as null.
        if (HasFatalFailure()) {
            return;
        }
        box = CheckBox::create();
        // A red box, a green cross in its middle, blue when disabled.
        const std::string cross = images.png("cross.png", 40, 40, [](int x, int y) {
            // The cross fills 10..29 on both axes with green and sets 0u on every other pixel.
            // When the cross is shown, the box's corners still read red.
            return x >= 10 && x < 30 && y >= 10 && y < 30 ? kGreenRGBA : 0u;
        });
        // The arguments are, in order: background, pressed background (grey, read back as 128,
        // 128, 128), cross, disabled background, and disabled cross. Passing the same cross twice
        // keeps the middle green when disabled.
        box->loadTextures(images.solid("box.png", 40, 40, kRedRGBA).c_str(),
                          images.solid("box-pressed.png", 40, 40, 0x808080FF).c_str(), cross.c_str(),
                          images.solid("box-disabled.png", 40, 40, kBlueRGBA).c_str(), cross.c_str());
        box->setTouchEnabled(true);
        box->addTouchEventListener(&log, toucheventselector(EventLog::onTouch));
        box->addEventListenerCheckBox(&log, checkboxselectedeventselector(EventLog::onState));
        place(box, 100, 100);
    }
    Pixel middle()
    {
        drawFrame();
        // (120, 120) is the centre of the box at 100..140, inside the cross's square.
        return readPixel(120, 120);
    }

    CheckBox* box = nullptr;
};

TEST_F(WidgetCheckBoxTest, TapsToggleAndReportAfterTheTouch)
{
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_TRUE(box->getSize().equals(CCSize(40, 40)));
    EXPECT_EQ(middle(), kRed);

    tap(120, 120);
    EXPECT_TRUE(box->getSelectedState());
    // The state event comes after ended, once the touch is finished.
    EXPECT_EQ(log.take(), (Events{"began", "ended", "selected"}));
    EXPECT_EQ(middle(), kGreen);
    EXPECT_EQ(readPixel(102, 102), kRed);

    // A point near the corner, but still inside the box, toggles it too.
    tap(101, 139);
    EXPECT_FALSE(box->getSelectedState());
    EXPECT_EQ(log.take(), (Events{"began", "ended", "unselected"}));
    EXPECT_EQ(middle(), kRed);

    // Pressed: the pressed background; leaving before the end changes
    // nothing and reports nothing further.
    down(120, 120);
    EXPECT_EQ(middle(), (Pixel{128, 128, 128}));
    move(400, 400);
    up(400, 400);
    EXPECT_FALSE(box->getSelectedState());
    // Leaving while held changes no state, and the log holds only began and moved.
    EXPECT_EQ(log.take(), (Events{"began", "moved"}));

    // From code: no event.
    box->setSelectedState(true);
    box->setSelectedState(true);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(middle(), kGreen);
}

TEST_F(WidgetCheckBoxTest, DisabledLookKeepsTheStateForLater)
{
    box->setSelectedState(true);
    box->setBright(false);
    drawFrame();
    EXPECT_EQ(readPixel(102, 102), kBlue);
    EXPECT_EQ(readPixel(120, 120), kGreen) << "the disabled cross";
    // The test relies on renderer index 2 being the normal cross, which is hidden while the
    // disabled cross shows.
    EXPECT_FALSE(box->getRenderer(2)->isVisible()) << "the normal cross is hidden";
    box->setBright(true);
    EXPECT_TRUE(box->getRenderer(2)->isVisible());
    EXPECT_EQ(middle(), kGreen);

    // Stretched to a size of its own, every image follows.
    box->ignoreContentAdaptWithSize(false);
    box->setSize(CCSize(80, 80));
    drawFrame();
    // At 80x80 every image is doubled, so the box covers 100..180 and the cross covers 120..160.
    EXPECT_EQ(readPixel(178, 178), kRed);
    EXPECT_EQ(readPixel(140, 140), kGreen);

    // The clone copies the selected state and size. Its state is independent of the model's, and
    // no listener comes with it.
    CheckBox* copy = static_cast<CheckBox*>(box->clone());
    EXPECT_TRUE(copy->getSelectedState());
    EXPECT_TRUE(copy->getRenderer(2)->isVisible());
    EXPECT_TRUE(copy->getSize().equals(CCSize(80, 80)));
    copy->setSelectedState(false);
    EXPECT_TRUE(box->getSelectedState());
    EXPECT_TRUE(log.take().empty()) << "the listener is not copied";
}

} // namespace

} // namespace button_check_box_test
