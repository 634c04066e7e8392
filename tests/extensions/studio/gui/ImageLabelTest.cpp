// Image views and the three labels: following the content or stretching to
// a size of their own, scale-9 images, colour passed on to a reloaded
// image, refused empty texts, the press zoom of a label, character maps
// read back (a start character above 0x7F included), bitmap-font text
// waiting for its font, and clones.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/label_nodes/CCLabelAtlas.h"
#include "engine/label_nodes/CCLabelBMFont.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelAtlas.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
#include "tests/extensions/studio/gui/LeafWidgetTestSupport.h"

namespace image_label_test {

using namespace engine;
using namespace engine::gui;
using namespace scenetest;
using namespace widgettest;

namespace {

bool sameSize(const CCSize& a, const CCSize& b)
{
    // Sizes count as equal when both sides are within 1e-3, strictly.
    return std::abs(a.width - b.width) < 1e-3f && std::abs(a.height - b.height) < 1e-3f;
}

class ImageLabelTest : public LeafWidgetTest {};

// The red channel of the frame at (x, y), unrounded.
int rawRed(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    // Reads one pixel of the frame last drawn, in window coordinates with the origin at the bottom
    // left, so drawFrame must come first.
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return rgba[0];
}

TEST_F(ImageLabelTest, ImageViewFollowsItsImageOrStretchesItToItsSize)
{
    const std::string red = images.solid("red.png", 8, 4, kRedRGBA);
    ImageView* image = place(ImageView::create(), 100, 100);
    CCSprite* sprite = dynamic_cast<CCSprite*>(image->getVirtualRenderer());
    ASSERT_NE(sprite, nullptr);

    // Nothing loaded, a size of its own: a renderer of no size stays at 1.
    image->ignoreContentAdaptWithSize(false);
    image->setSize(CCSize(40, 20));
    // With nothing loaded the renderer has no size, so the stretch is not applied and the scale
    // stays 1.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 1.0f);

    image->loadTexture(red.c_str());
    EXPECT_TRUE(sameSize(image->getContentSize(), CCSize(8, 4)));
    EXPECT_TRUE(sameSize(image->getSize(), CCSize(40, 20))) << "its own size stays";
    // The stretch is 40 / 8 = 5 across and 20 / 4 = 5 up.
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 5.0f);
    EXPECT_FLOAT_EQ(sprite->getScaleY(), 5.0f);
    drawFrame();
    EXPECT_EQ(readPixel(101, 101), kRed);
    EXPECT_EQ(readPixel(138, 118), kRed);
    // The image covers 100..140 by 100..120, so x = 142 is just outside it.
    EXPECT_EQ(readPixel(142, 110), kBlack);

    // Following the content: the image's size at scale 1.
    image->ignoreContentAdaptWithSize(true);
    EXPECT_TRUE(sameSize(image->getSize(), CCSize(8, 4)));
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 1.0f);
    drawFrame();
    EXPECT_EQ(readPixel(106, 102), kRed);
    // At its own 8x4 size, the image ends at x = 108.
    EXPECT_EQ(readPixel(110, 102), kBlack);

    // Empty names change nothing.
    image->loadTexture("");
    image->loadTexture(nullptr);
    // An empty name and a null name both leave the loaded file in place.
    EXPECT_EQ(std::string(image->getTextureFile()), red);
}

TEST_F(ImageLabelTest, ScaleNineImageViewKeepsItsImageAndGivesBackTheIgnoreSetting)
{
    const std::string green = images.solid("green.png", 12, 12, kGreenRGBA);
    struct Case {
        bool ignoreBefore;
    };
    // Runs once with each adapt setting, to show that scale-9 restores whichever one was set
    // before.
    for (const Case& c : {Case{true}, Case{false}}) {
        ImageView* image = place(ImageView::create(), 200, 200);
        image->loadTexture(green.c_str());
        image->ignoreContentAdaptWithSize(c.ignoreBefore);
        image->setSize(CCSize(60, 30));

        image->setScale9Enabled(true);
        auto* nine = dynamic_cast<extension::CCScale9Sprite*>(image->getVirtualRenderer());
        ASSERT_NE(nine, nullptr);
        EXPECT_FALSE(image->isIgnoreContentAdaptWithSize());
        // Enabling scale-9 reloads the texture into a CCScale9Sprite sized to the widget's 60x30.
        EXPECT_TRUE(sameSize(nine->getPreferredSize(), CCSize(60, 30))) << "the image was loaded again";
        image->ignoreContentAdaptWithSize(true);
        EXPECT_FALSE(image->isIgnoreContentAdaptWithSize()) << "refused in scale-9 mode";
        image->setFlipX(true);
        image->setTextureRect(CCRect(0, 0, 2, 2));
        // In scale-9 mode, flipping is ignored.
        EXPECT_FALSE(image->isFlipX());
        image->setSize(CCSize(80, 40));
        EXPECT_TRUE(sameSize(nine->getPreferredSize(), CCSize(80, 40)));
        drawFrame();
        EXPECT_EQ(readPixel(201, 201), kGreen);
        // At 80x40 the image covers 200..280 by 200..240.
        EXPECT_EQ(readPixel(278, 238), kGreen);

        image->setScale9Enabled(false);
        EXPECT_EQ(image->isIgnoreContentAdaptWithSize(), c.ignoreBefore);
        ASSERT_NE(dynamic_cast<CCSprite*>(image->getVirtualRenderer()), nullptr);
        EXPECT_EQ(std::string(image->getTextureFile()), green);
        // Each case's image is removed so the next case draws alone at the same spot.
        image->removeFromParent();
    }
}

TEST_F(ImageLabelTest, ReloadedImageTakesTheWidgetsColourOnce)
{
    // A grey widget shows its image at grey, not at grey times grey.
    const std::string white = images.solid("white.png", 8, 8, 0xFFFFFFFF);
    ImageView* image = place(ImageView::create(), 100, 100);
    image->setColor(ccc3(128, 128, 128));
    image->setOpacity(200);
    image->loadTexture(white.c_str());
    CCSprite* sprite = static_cast<CCSprite*>(image->getVirtualRenderer());
    EXPECT_EQ(sprite->getDisplayedColor().r, 128);
    // The colour and opacity set before loading reach the new sprite.
    EXPECT_EQ(sprite->getDisplayedOpacity(), 200);
    image->setOpacity(255);
    drawFrame();
    // Opacity is reset so the red channel shows the colour alone. White times 128 / 255 gives
    // about 128; applying the grey twice would give about 64.
    EXPECT_NEAR(rawRed(104, 104), 128, 10);

    image->setScale9Enabled(true);
    image->setSize(CCSize(8, 8));
    drawFrame();
    EXPECT_NEAR(rawRed(104, 104), 128, 10);
}

TEST_F(ImageLabelTest, LabelTextSizeAndPressZoom)
{
    Label* label = place(Label::create(), 300, 300);
    label->setFontSize(20);
    label->setText("Hello");
    const CCSize hello = label->getSize();
    EXPECT_GT(hello.width, 0.0f);
    EXPECT_TRUE(sameSize(hello, label->getVirtualRenderer()->getContentSize()));

    label->setText("");
    label->setText(nullptr);
    // Both an empty text and a null text are refused, so the old text stays.
    EXPECT_STREQ(label->getStringValue(), "Hello") << "a label can not be emptied";
    label->setText(std::string("Hello, world"));
    EXPECT_GT(label->getSize().width, hello.width) << "the size follows the text";
    EXPECT_EQ(label->getStringLength(), 12);

    // A size of its own stretches the text.
    label->ignoreContentAdaptWithSize(false);
    const CCSize text = label->getContentSize();
    // Twice the text's width at the same height gives a renderer scale of 2 by 1.
    label->setSize(CCSize(text.width * 2, text.height));
    EXPECT_FLOAT_EQ(label->getVirtualRenderer()->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(label->getVirtualRenderer()->getScaleY(), 1.0f);

    // Pressed, the label grows by 0.5 each way, and shrinks back when the
    // finger leaves it; an unset zoom leaves the scale alone.
    label->setTouchEnabled(true);
    label->setScale(1.5f);
    label->setTouchScaleChangeEnabled(true);
    down(301, 301);
    // The press adds 0.5 to the set scale of 1.5, giving 2.0.
    EXPECT_FLOAT_EQ(label->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(label->getScaleY(), 2.0f);
    move(900, 600);
    // Leaving drops the scale back to 1.5 at once. The release then happens off the label.
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.5f);
    up(900, 600);
    label->setTouchScaleChangeEnabled(false);
    tap(301, 301);
    EXPECT_FLOAT_EQ(label->getScaleX(), 1.5f);
}

TEST_F(ImageLabelTest, CharacterMapCellsFromTheStartCharacter)
{
    const std::string map = images.charMap();
    struct Case {
        const char* text;
        const char* start;
        unsigned int startCode;
        // Expected colour at the middle of each of the three 8x8 cells.
        Pixel cells[3];
    };
    // Cells: red, green, blue, white / black, red, green, blue.
    const Case cases[] = {
        {"012", "0", '0', {kRed, kGreen, kBlue}},
        {"546", "0", '0', {kRed, kBlack, kGreen}},
        // A start at or above 0x80 keeps its code.
        {"\xA1\xA0\xA7", "\xA0", 0xA0, {kGreen, kRed, kBlue}},
        {"\xFF\xFE\xFD", "\xF8", 0xF8, {kBlue, kGreen, kRed}},
    };
    for (const Case& c : cases) {
        LabelAtlas* label = place(LabelAtlas::create(), 100, 100);
        label->setProperty(c.text, map, 8, 8, c.start);
        auto* renderer = dynamic_cast<CCLabelAtlas*>(label->getVirtualRenderer());
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->getMapStartChar(), c.startCode) << c.start;
        // Three 8x8 cells make 24 by 8.
        EXPECT_TRUE(sameSize(label->getSize(), CCSize(24, 8)));
        drawFrame();
        for (int i = 0; i < 3; ++i) {
            // 100 + 8i + 4 is the middle of cell i, and y = 104 is the middle row.
            EXPECT_EQ(readPixel(100 + 8 * i + 4, 104), c.cells[i]) << c.start << " cell " << i;
        }
        label->removeFromParent();
    }
}

TEST_F(ImageLabelTest, CharacterMapWithoutAMapDrawsNothingAndTakesTextLater)
{
    LabelAtlas* label = place(LabelAtlas::create(), 100, 100);
    label->setStringValue("12");
    // Without a map, text is not stored and nothing is drawn.
    EXPECT_STREQ(label->getStringValue(), "");
    drawFrame();
    EXPECT_EQ(readPixel(104, 104), kBlack);

    label->setProperty("1", images.charMap(), 8, 8, "0");
    label->setStringValue("21");
    EXPECT_STREQ(label->getStringValue(), "21");
    // Two cells make 16 by 8. The clone below keeps both the text and the size.
    EXPECT_TRUE(sameSize(label->getSize(), CCSize(16, 8)));
    LabelAtlas* copy = static_cast<LabelAtlas*>(label->clone());
    EXPECT_STREQ(copy->getStringValue(), "21");
    EXPECT_TRUE(sameSize(copy->getSize(), CCSize(16, 8)));
}

TEST_F(ImageLabelTest, BitmapFontTextWaitsForItsFont)
{
    LabelBMFont* label = place(LabelBMFont::create(), 100, 100);
    label->setText("AB");
    EXPECT_STREQ(label->getStringValue(), "AB");
    // Before a font is set, the text is kept while the size stays zero.
    EXPECT_TRUE(sameSize(label->getSize(), CCSize(0, 0)));

    label->setFntFile("");
    label->setFntFile(images.blockFont().c_str());
    // An empty font name is ignored. Setting the real font renders the text that was stored
    // earlier.
    EXPECT_STREQ(static_cast<CCLabelBMFont*>(label->getVirtualRenderer())->getString(), "AB");
    EXPECT_GT(label->getSize().width, 10.0f);
    drawFrame();
    EXPECT_EQ(readPixel(104, 104), kRed);
    // The test expects the first glyph to draw red and the second green.
    EXPECT_EQ(readPixel(114, 104), kGreen);

    LabelBMFont* copy = static_cast<LabelBMFont*>(label->clone());
    EXPECT_STREQ(copy->getStringValue(), "AB");
    EXPECT_STREQ(copy->getFntFile(), label->getFntFile());
    EXPECT_TRUE(sameSize(copy->getSize(), label->getSize()));
}

TEST_F(ImageLabelTest, ClonesCarryTheLeafState)
{
    const std::string red = images.solid("red.png", 8, 8, kRedRGBA);
    ImageView* image = ImageView::create();
    image->loadTexture(red.c_str());
    image->setScale9Enabled(true);
    image->setCapInsets(CCRect(2, 2, 4, 4));
    image->setSize(CCSize(30, 20));
    ImageView* imageCopy = static_cast<ImageView*>(image->clone());
    EXPECT_TRUE(imageCopy->isScale9Enabled());
    EXPECT_EQ(std::string(imageCopy->getTextureFile()), red);
    EXPECT_TRUE(imageCopy->getCapInsets().equals(CCRect(2, 2, 4, 4)));
    EXPECT_TRUE(sameSize(imageCopy->getSize(), CCSize(30, 20)));
    imageCopy->setScale9Enabled(false);
    // The model never changed its adapt setting before scale-9, so the copy gets back the default
    // setting of true.
    EXPECT_TRUE(imageCopy->isIgnoreContentAdaptWithSize()) << "the model's setting comes back";

    Label* label = Label::create();
    label->setFontName("sans");
    label->setFontSize(18);
    label->setText("copy me");
    label->setTextAreaSize(CCSize(200, 40));
    label->setTextHorizontalAlignment(kCCTextAlignmentRight);
    label->setTextVerticalAlignment(kCCVerticalTextAlignmentCenter);
    Label* labelCopy = static_cast<Label*>(label->clone());
    auto* renderer = static_cast<CCLabelTTF*>(labelCopy->getVirtualRenderer());
    auto* modelRenderer = static_cast<CCLabelTTF*>(label->getVirtualRenderer());
    // The copy renders its text once, with every property of the model,
    // into a texture the size of the model's.
    EXPECT_EQ(renderer->getRenderCount(), 1u);
    ASSERT_NE(renderer->getTexture(), nullptr);
    EXPECT_TRUE(sameSize(renderer->getTexture()->getContentSize(), modelRenderer->getTexture()->getContentSize()));
    EXPECT_TRUE(sameSize(labelCopy->getContentSize(), label->getContentSize()));
    EXPECT_EQ(renderer->getVerticalAlignment(), kCCVerticalTextAlignmentCenter);
    EXPECT_STREQ(labelCopy->getStringValue(), "copy me");
    EXPECT_STREQ(labelCopy->getFontName(), "sans");
    EXPECT_FLOAT_EQ(renderer->getFontSize(), 18.0f);
    EXPECT_EQ(renderer->getHorizontalAlignment(), kCCTextAlignmentRight);
    EXPECT_TRUE(sameSize(renderer->getDimensions(), CCSize(200, 40)));
    // Each clone must report the description of its own widget type.
    EXPECT_EQ(labelCopy->getDescription(), "Label");
}

} // namespace

} // namespace image_label_test
