// The system-font label: it renders only when what it shows changes, at
// pixel sizes under a content scale, and places its text in a box as
// aligned; Chinese and Latin text render together.
#include <string>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "tests/engine/label_nodes/LabelTestSupport.h"

namespace cc_label_ttf_test {

using namespace engine;
using namespace texturetest;

namespace {

class LabelTTFTest : public GLTest {
protected:
    // The first and last column (window pixels) holding bright text pixels
    // in the rows [y0, y1); -1, -1 when none.
    std::pair<int, int> inkColumns(int y0, int y1)
    {
        int first = -1, last = -1;
        for (int x = 0; x < kWindowSize; ++x) {
            for (int y = y0; y < y1; ++y) {
                const Pixel p = readPixel(x, y);
                if (p.r + p.g + p.b > 3 * 128) {
                    if (first < 0) {
                        first = x;
                    }
                    last = x;
                    break;
                }
            }
        }
        return {first, last};
    }
};

TEST_F(LabelTTFTest, RendersOnlyWhenThePictureChanges)
{
    CCLabelTTF* label = CCLabelTTF::create("Hi", "DejaVu Sans", 12);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getRenderCount(), 1u);
    EXPECT_EQ(label->getHorizontalAlignment(), kCCTextAlignmentCenter);
    label->setString("Hi");
    label->setFontSize(12);
    label->setFontName("DejaVu Sans");
    label->setDimensions(CCSize(0, 0));
    label->setHorizontalAlignment(kCCTextAlignmentCenter);
    label->setVerticalAlignment(kCCVerticalTextAlignmentTop);
    EXPECT_EQ(label->getRenderCount(), 1u);
    label->setString("Ho");
    label->setFontSize(14);
    EXPECT_EQ(label->getRenderCount(), 3u);
    EXPECT_GT(label->getContentSize().width, 0);

    // Empty: settings are kept and nothing renders until there is text.
    CCLabelTTF* empty = new CCLabelTTF();
    ASSERT_TRUE(empty->initWithString("", "DejaVu Sans", 12));
    EXPECT_EQ(empty->getHorizontalAlignment(), kCCTextAlignmentLeft);
    empty->setFontSize(20);
    EXPECT_EQ(empty->getRenderCount(), 0u);
    empty->setString("x");
    EXPECT_EQ(empty->getRenderCount(), 1u);
    empty->release();

    CCLabelTTF* blank = CCLabelTTF::create();
    ASSERT_NE(blank, nullptr);
    EXPECT_STREQ(blank->getFontName(), "Helvetica");
    EXPECT_FLOAT_EQ(blank->getFontSize(), 12);
    EXPECT_EQ(blank->getRenderCount(), 0u);
}

TEST_F(LabelTTFTest, ALabelInABatchOfItsPictureTakesANewText)
{
    // In the batch the label draws the batch's texture and keeps none of its
    // own: the picture of the new text must last while it is measured.
    CCLabelTTF* label = CCLabelTTF::create("Hi", "DejaVu Sans", 12);
    ASSERT_NE(label, nullptr);
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(label->getTexture(), 0);
    batch->addChild(label);
    ASSERT_EQ(label->getBatchNode(), batch);
    label->setString("Hello there");
    EXPECT_STREQ(label->getString(), "Hello there");
    EXPECT_GT(label->getTextureRect().size.width, 0);
}

TEST_F(LabelTTFTest, SizesAreRenderedInPixels)
{
    CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
    CCLabelTTF* label = CCLabelTTF::create("", "DejaVu Sans", 15.5f, CCSize(100, 0), kCCTextAlignmentLeft);
    ccFontDefinition def = label->_prepareTextDefinition(true);
    EXPECT_EQ(def.m_fontSize, 31);
    EXPECT_FLOAT_EQ(def.m_dimensions.width, 200);
    EXPECT_FLOAT_EQ(def.m_dimensions.height, 0);
    label->setFontSize(12.3f);
    EXPECT_EQ(label->_prepareTextDefinition(true).m_fontSize, 24);
    EXPECT_EQ(label->_prepareTextDefinition(false).m_fontSize, 12);
    label->setString("W");
    // Rendered at 24 pixels, shown at half: the label's size is in points.
    EXPECT_NEAR(label->getContentSize().height * 2, label->getTexture()->getContentSizeInPixels().height, 0.5);
    CCDirector::sharedDirector()->setContentScaleFactor(1.0f);
}

TEST_F(LabelTTFTest, TextIsAlignedInItsBox)
{
    struct Case {
        CCTextAlignment alignment;
        // Where the ink may start and end in the 60-wide box.
        int firstMin, firstMax, lastMin, lastMax;
    };
    const Case cases[] = {
        {kCCTextAlignmentLeft, 0, 3, 8, 24},
        {kCCTextAlignmentRight, 36, 52, 56, 60},
        {kCCTextAlignmentCenter, 18, 28, 32, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        CCLabelTTF* label = CCLabelTTF::create("HH", "DejaVu Sans", 16, CCSize(60, 40), c.alignment,
                                               kCCVerticalTextAlignmentBottom);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->getContentSize().equals(CCSize(60, 40)));
        label->setAnchorPoint(CCPoint(0, 0));
        startFrame();
        labeltest::drawAlone(label);
        const std::pair<int, int> ink = inkColumns(0, 40);
        EXPECT_GE(ink.first, c.firstMin);
        EXPECT_LE(ink.first, c.firstMax);
        EXPECT_GE(ink.second, c.lastMin);
        EXPECT_LE(ink.second, c.lastMax);
        // Bottom aligned: the upper half of the box is empty.
        EXPECT_EQ(inkColumns(24, 40).first, -1);
    }
}

TEST_F(LabelTTFTest, ChineseAndLatinRenderTogether)
{
    CCLabelTTF* latin = CCLabelTTF::create("AB", "simhei", 16);
    CCLabelTTF* mixed = CCLabelTTF::create("\xe4\xb8\xad\xe6\x96\x87" "AB", "simhei", 16);  // "中文AB"
    ASSERT_NE(latin, nullptr);
    ASSERT_NE(mixed, nullptr);
    // Two full-width characters in front of the Latin ones.
    EXPECT_GT(mixed->getContentSize().width, latin->getContentSize().width + 24);
    mixed->setAnchorPoint(CCPoint(0, 0));
    startFrame();
    labeltest::drawAlone(mixed);
    const int latinStart = static_cast<int>(mixed->getContentSize().width - latin->getContentSize().width);
    int chineseInk = 0;
    int latinInk = 0;
    for (int x = 0; x < static_cast<int>(mixed->getContentSize().width) && x < kWindowSize; ++x) {
        for (int y = 0; y < static_cast<int>(mixed->getContentSize().height); ++y) {
            const Pixel p = readPixel(x, y);
            if (p.r > 128) {
                (x < latinStart ? chineseInk : latinInk)++;
            }
        }
    }
    EXPECT_GT(chineseInk, 40);
    EXPECT_GT(latinInk, 20);
}

} // namespace

} // namespace cc_label_ttf_test
