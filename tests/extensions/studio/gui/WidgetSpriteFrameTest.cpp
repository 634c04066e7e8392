// Widget images taken by frame name from the shared sprite-frame cache: a
// frame is a region of a sheet, so images, button looks and cut bars must
// show that region and no other part of the sheet; a name the cache does
// not hold is logged and leaves a plain image empty.
#include <string>

#include <gtest/gtest.h>

#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureCache.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "tests/extensions/studio/gui/LeafWidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace widget_sprite_frame_test {

using namespace engine;
using namespace engine::gui;
using namespace scenetest;
using namespace widgettest;

namespace {

class WidgetSpriteFrameTest : public LeafWidgetTest {
protected:
    void SetUp() override
    {
        LeafWidgetTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // Pixels land exactly where they are placed under the 2D projection.
        director->setProjection(kCCDirectorProjection2D);
        // A sheet of 16 x 8: the frame "sheet-red" is its left half, the
        // frame "sheet-green" its right half.
        const std::string sheet =
            images.png("sheet.png", 16, 8, [](int x, int) { return x < 8 ? kRedRGBA : kGreenRGBA; });
        CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(sheet.c_str());
        ASSERT_NE(texture, nullptr);
        CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
        frames->addSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 8, 8)), "sheet-red");
        frames->addSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(8, 0, 8, 8)), "sheet-green");
    }
    void TearDown() override
    {
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        LeafWidgetTest::TearDown();
    }
};

TEST_F(WidgetSpriteFrameTest, WidgetsShowTheirFrameAndNoOtherPartOfTheSheet)
{
    ImageView* image = place(ImageView::create(), 100, 100);
    image->loadTexture("sheet-green", UI_TEX_TYPE_PLIST);
    EXPECT_TRUE(image->getSize().equals(CCSize(8, 8)));
    image->ignoreContentAdaptWithSize(false);
    image->setSize(CCSize(40, 40));

    ImageView* nine = place(ImageView::create(), 200, 100);
    nine->setScale9Enabled(true);
    nine->loadTexture("sheet-red", UI_TEX_TYPE_PLIST);
    nine->setSize(CCSize(40, 40));

    Button* button = place(Button::create(), 300, 100);
    button->loadTextures("sheet-red", "sheet-green", "sheet-red", UI_TEX_TYPE_PLIST);
    button->setTouchEnabled(true);

    // A bar at 50 % cut from the green frame shows green only.
    LoadingBar* bar = LoadingBar::create();
    bar->loadTexture("sheet-green", UI_TEX_TYPE_PLIST);
    bar->ignoreContentAdaptWithSize(false);
    bar->setSize(CCSize(80, 8));
    bar->setPercent(50);
    bar->setPosition(CCPoint(440, 104));
    group->addWidget(bar);

    down(304, 104);
    drawFrame();
    // Probes keep clear of the edges, where filtering blends in the
    // neighbouring texels of the sheet.
    for (int x : {104, 120, 136}) {
        EXPECT_EQ(readPixel(x, 120), kGreen) << "image at x " << x;
    }
    for (int x : {205, 220, 235}) {
        EXPECT_EQ(readPixel(x, 120), kRed) << "scale-9 image at x " << x;
    }
    EXPECT_EQ(readPixel(304, 104), kGreen) << "the pressed look";
    for (int x : {406, 420, 434}) {
        EXPECT_EQ(readPixel(x, 104), kGreen) << "bar at x " << x;
    }
    EXPECT_EQ(readPixel(460, 104), kBlack) << "the bar's empty half";
    up(304, 104);
}

TEST_F(WidgetSpriteFrameTest, UnknownFrameNamesAreLoggedOnce)
{
    ImageView* image = place(ImageView::create(), 100, 100);
    image->loadTexture("sheet-green", UI_TEX_TYPE_PLIST);
    struct Case {
        bool scale9;
    };
    for (const Case& c : {Case{false}, Case{true}}) {
        image->setScale9Enabled(c.scale9);
        testsupport::LogCapture log;
        image->loadTexture("no-such-frame", UI_TEX_TYPE_PLIST);
        // The widget's own message once; the engine's line of the frame the
        // bundle lacks (once a process) is apart from it.
        EXPECT_EQ(log.count("no-such-frame") - log.count("missing frame: \"no-such-frame\""), 1) << c.scale9;
        EXPECT_STREQ(image->getTextureFile(), "no-such-frame") << "the name is kept all the same";
    }
    image->setScale9Enabled(false);
    image->ignoreContentAdaptWithSize(false);
    image->setSize(CCSize(20, 20));
    drawFrame();
    EXPECT_EQ(readPixel(110, 110), kBlack) << "no frame, nothing shown";
}

} // namespace

} // namespace widget_sprite_frame_test
