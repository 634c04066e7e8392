// The control button: the background fits the title with margins or takes
// the preferred size, per-state titles, colours, labels and backgrounds with
// the Normal state's as fallback, the touch events in their order with the
// zoom, and creation that refuses a missing or wrong title or background.
#include <memory>

#include "engine/base/CCString.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "extensions/GUI/CCControlExtension/CCControlButton.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScriptEngine.h"

namespace button_test {

using namespace engine;
using namespace engine::extension;
using namespace controltest;

namespace {

// A label of a fixed size: the layout's numbers do not depend on fonts.
class FixedLabel : public CCNodeRGBA, public CCLabelProtocol {
public:
    // The content size is fixed at w x h (40 x 20 by default) whatever the text is. The label is
    // autoreleased like the engine's create functions.
    static FixedLabel* create(const char* text, float w = 40, float h = 20)
    {
        FixedLabel* label = new FixedLabel();
        label->init();
        label->setContentSize(CCSize(w, h));
        label->setString(text);
        label->autorelease();
        return label;
    }
    // A null text is stored as "", so getString always has a string to return.
    void setString(const char* text) override { m_text = text ? text : ""; }
    const char* getString() override { return m_text.c_str(); }

private:
    std::string m_text;
};

class ButtonTest : public ControlSceneTest {
protected:
    // A button with a 40 x 20 title "OK" centred at (480, 320): 56 x 24, so
    // x 452 to 508 and y 308 to 332.
    CCControlButton* button()
    {
        // create returns null when it refuses its arguments, so place is only called on a button
        // that was made.
        CCControlButton* b = CCControlButton::create(FixedLabel::create("OK"), CCScale9Sprite::create());
        return b ? place(b, 480, 320) : nullptr;
    }
    // Reads the text through the label protocol, so it works for FixedLabel and for the engine's
    // font labels.
    static std::string text(CCNode* label) { return dynamic_cast<CCLabelProtocol*>(label)->getString(); }
};

// The title sits at (28, 12), the centre of the 56 x 24 button.
TEST_F(ButtonTest, TheBackgroundFitsTheTitleOrTakesThePreferredSize)
{
    CCControlButton* b = button();
    ASSERT_NE(nullptr, b);
    EXPECT_TRUE(b->getBackgroundSprite()->getContentSize().equals(CCSize(56, 24))) << "margins 8 and 2 each side";
    EXPECT_TRUE(b->getContentSize().equals(CCSize(56, 24)));
    EXPECT_TRUE(b->getTitleLabel()->getPosition().equals(CCPoint(28, 12)));
    EXPECT_STREQ("OK", b->getCurrentTitle()->getCString());

    // A preferred width of 100 turns fitting off. With a preferred height of 0, the height comes
    // out as the title's 20, without margins.
    b->setPreferredSize(CCSize(100, 0));
    EXPECT_FALSE(b->doesAdjustBackgroundImage());
    EXPECT_TRUE(b->getBackgroundSprite()->getContentSize().equals(CCSize(100, 20)));
    EXPECT_TRUE(b->getContentSize().equals(CCSize(100, 20)));
    // A zero preferred size turns fitting back on. Margins of 10 and 5 on each side then give 40 +
    // 20 by 20 + 10, that is 60 x 30.
    b->setPreferredSize(CCSize(0, 0));
    EXPECT_TRUE(b->doesAdjustBackgroundImage());
    EXPECT_TRUE(b->getContentSize().equals(CCSize(56, 24)));
    b->setMargins(10, 5);
    EXPECT_TRUE(b->getContentSize().equals(CCSize(60, 30)));
}

TEST_F(ButtonTest, TouchesSendTheirEventsInOrderAndZoomWhilePressed)
{
    // Handler 5 is registered for touch up inside, so the script call is recorded right after the
    // target's upInside.
    std::shared_ptr<testsupport::ScriptRecord> record = testsupport::RecordingScriptEngine::install();
    CCControlButton* b = button();
    ASSERT_NE(nullptr, b);
    std::vector<std::string> lines;
    EventTrace target("target", &lines);
    target.listenTo(b);
    b->addHandleOfControlEvent(5, CCControlEventTouchUpInside);
    record->onCall = [&](const testsupport::ScriptCall& call) {
        if (call.op == "eventWithArgs") {
            lines.push_back("script " + std::to_string(call.handler));
        }
    };

    // A press inside highlights the button, and after 0.1 s it has zoomed to 1.1. Moving to 485
    // stays inside (dragInside). Moving to 700 leaves (dragExit) and drops the highlight; 710 is
    // still outside (dragOutside); back at 480 it re-enters (dragEnter) and highlights again.
    down(480, 320);
    EXPECT_EQ(CCControlStateHighlighted, b->getState());
    advance(0.1f);
    EXPECT_FLOAT_EQ(1.1f, b->getScale());
    move(485, 320);
    move(700, 320);
    EXPECT_EQ(CCControlStateNormal, b->getState());
    move(710, 320);
    move(480, 320);
    EXPECT_EQ(CCControlStateHighlighted, b->getState());
    up(480, 320);
    EXPECT_EQ(CCControlStateNormal, b->getState());
    advance(0.1f);
    EXPECT_FLOAT_EQ(1.0f, b->getScale());
    EXPECT_EQ((std::vector<std::string>{"target down", "target dragInside", "target dragExit", "target dragOutside",
                                        "target dragEnter", "target upInside", "script 5"}),
              lines);
    lines.clear();

    // A release outside sends upOutside, and a cancel sends cancel; both leave the button Normal.
    down(480, 320);
    up(700, 320);
    down(480, 320);
    cancel(480, 320);
    EXPECT_EQ((std::vector<std::string>{"target down", "target upOutside", "target down", "target cancel"}), lines);
    EXPECT_EQ(CCControlStateNormal, b->getState());
    // Cleared so the recorder no longer refers to the local lines once the test ends.
    record->onCall = nullptr;
}

TEST_F(ButtonTest, EachStateShowsItsOwnEntriesOrTheNormalOnes)
{
    CCControlButton* b = button();
    ASSERT_NE(nullptr, b);
    CCScale9Sprite* normalBackground = b->getBackgroundSprite();
    CCScale9Sprite* pressedBackground = CCScale9Sprite::create();
    b->setBackgroundSpriteForState(pressedBackground, CCControlStateHighlighted);
    b->setTitleColorForState(ccc3(255, 0, 0), CCControlStateHighlighted);
    b->setTitleForState(CCString::create("Off"), CCControlStateDisabled);
    // A 60 x 30 label, so the disabled button is 60 + 16 by 30 + 4, that is 76 x 34.
    FixedLabel* disabledLabel = FixedLabel::create("", 60, 30);
    b->setTitleLabelForState(disabledLabel, CCControlStateDisabled);
    EXPECT_FALSE(disabledLabel->isVisible()) << "only the current state's label shows";
    EXPECT_FALSE(pressedBackground->isVisible());

    down(480, 320);
    // Highlighted has no title of its own and shows Normal's "OK", but it does have its own red
    // title colour and background.
    EXPECT_EQ("OK", text(b->getTitleLabel())) << "no Highlighted title: the Normal one";
    EXPECT_TRUE(ccc3BEqual(ccc3(255, 0, 0), dynamic_cast<CCRGBAProtocol*>(b->getTitleLabel())->getColor()));
    EXPECT_EQ(pressedBackground, b->getBackgroundSprite());
    EXPECT_TRUE(pressedBackground->isVisible());
    EXPECT_FALSE(normalBackground->isVisible());
    up(480, 320);
    EXPECT_EQ(normalBackground, b->getBackgroundSprite());
    // Back in Normal, the title is white again.
    EXPECT_TRUE(ccc3BEqual(ccWHITE, dynamic_cast<CCRGBAProtocol*>(b->getTitleLabel())->getColor()));

    b->setEnabled(false);
    // The disabled label takes the disabled title "Off", not its own empty text.
    EXPECT_EQ(disabledLabel, b->getTitleLabel());
    EXPECT_EQ("Off", text(disabledLabel));
    EXPECT_TRUE(b->getContentSize().equals(CCSize(76, 34)));
    EventTrace trace;
    trace.listenTo(b);
    tap(480, 320);
    EXPECT_TRUE(trace.take().empty()) << "a disabled button takes no touch";
    b->setEnabled(true);
    EXPECT_EQ("OK", text(b->getTitleLabel()));
}

// Selected, the button highlights on press but does not zoom. Leaving only removes the highlight,
// with no dragExit, so the trace holds just down and upOutside.
TEST_F(ButtonTest, ASelectedButtonHighlightsWithoutZoomAndMovesOnlyDropTheHighlight)
{
    CCControlButton* b = button();
    ASSERT_NE(nullptr, b);
    b->setSelected(true);
    EventTrace trace;
    trace.listenTo(b);
    down(480, 320);
    EXPECT_TRUE(b->isHighlighted());
    advance(0.1f);
    EXPECT_FLOAT_EQ(1.0f, b->getScale());
    move(700, 320);
    EXPECT_FALSE(b->isHighlighted());
    up(700, 320);
    EXPECT_EQ((std::vector<std::string>{"target down", "target upOutside"}), trace.take());
}

TEST_F(ButtonTest, FontLabelsForAStateTakeItsTitleOrTheNormalOne)
{
    CCControlButton* b = button();
    ASSERT_NE(nullptr, b);
    // A font label is made for Highlighted from Normal's title "OK", at the default size 12;
    // changing the size resizes that same label.
    b->setTitleTTFForState("Arial", CCControlStateHighlighted);
    CCLabelTTF* label = dynamic_cast<CCLabelTTF*>(b->getTitleLabelForState(CCControlStateHighlighted));
    ASSERT_NE(nullptr, label);
    EXPECT_STREQ("OK", label->getString());
    EXPECT_STREQ("Arial", b->getTitleTTFForState(CCControlStateHighlighted));
    EXPECT_FLOAT_EQ(12, b->getTitleTTFSizeForState(CCControlStateHighlighted));
    b->setTitleTTFSizeForState(20, CCControlStateHighlighted);
    EXPECT_FLOAT_EQ(20, label->getFontSize());
    // The fixed label of Normal is no font label.
    EXPECT_STREQ("", b->getTitleTTFForState(CCControlStateNormal));
    EXPECT_FLOAT_EQ(0, b->getTitleTTFSizeForState(CCControlStateNormal));
    EXPECT_STREQ("", b->getTitleBMFontForState(CCControlStateNormal));

    // With Normal's title cleared, a new font label for Selected has nothing to fall back to and
    // shows "".
    b->setTitleForState(nullptr, CCControlStateNormal);
    b->setTitleTTFForState("Arial", CCControlStateSelected);
    EXPECT_STREQ("", dynamic_cast<CCLabelTTF*>(b->getTitleLabelForState(CCControlStateSelected))->getString());
}

// Opacity and colour set on the button reach the background of every state, including
// Highlighted's, which is not showing.
TEST_F(ButtonTest, OpacityAndColourReachEveryBackground)
{
    CCControlButton* b = button();
    ASSERT_NE(nullptr, b);
    CCSprite* image = solidSprite(30, 30);
    CCScale9Sprite* pressed = CCScale9Sprite::createWithSpriteFrame(
        CCSpriteFrame::createWithTexture(image->getTexture(), CCRect(0, 0, 30, 30)));
    ASSERT_NE(nullptr, pressed);
    b->setBackgroundSpriteForState(pressed, CCControlStateHighlighted);
    b->setOpacity(100);
    b->setColor(ccc3(10, 20, 30));
    EXPECT_EQ(100, b->getOpacity());
    EXPECT_TRUE(ccc3BEqual(ccc3(10, 20, 30), b->getColor()));
    EXPECT_EQ(100, pressed->getOpacity()) << "a background of another state";
    EXPECT_TRUE(ccc3BEqual(ccc3(10, 20, 30), pressed->getColor()));
}

TEST_F(ButtonTest, ButtonsWithoutATitleLabelOrBackgroundAreNotMade)
{
    testsupport::LogCapture log;
    // Each refusal below returns null and logs one message: no title, a title that is no coloured
    // label, and twice no background.
    EXPECT_EQ(nullptr, CCControlButton::create(nullptr, CCScale9Sprite::create()));
    EXPECT_EQ(nullptr, CCControlButton::create(CCNode::create(), CCScale9Sprite::create()));
    EXPECT_EQ(nullptr, CCControlButton::create(FixedLabel::create("x"), nullptr));
    EXPECT_EQ(nullptr, CCControlButton::create(static_cast<CCScale9Sprite*>(nullptr)));
    EXPECT_EQ(1, log.count("the title label is missing"));
    EXPECT_EQ(1, log.count("the title node is not a label with a colour"));
    EXPECT_EQ(2, log.count("the background sprite is missing"));

    // Without arguments, the Normal title uses the default font Helvetica; the three-argument form
    // makes a font title from the given text.
    CCControlButton* plain = CCControlButton::create();
    ASSERT_NE(nullptr, plain);
    EXPECT_STREQ("Helvetica", plain->getTitleTTFForState(CCControlStateNormal));
    CCControlButton* titled = CCControlButton::create("Go", "Arial", 14);
    ASSERT_NE(nullptr, titled);
    EXPECT_STREQ("Go", titled->getCurrentTitle()->getCString());
}

} // namespace

} // namespace button_test
