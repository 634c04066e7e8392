// Sliders and loading bars: touches and drags turned into percents and read
// back on screen, clamping, a slider of no length, bars filling from either
// side, plain and scale-9, percents that are ignored, a new image cut to
// the bar's percent, and clones.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "extensions/studio/GUI/UIWidgets/UISlider.h"
#include "tests/extensions/studio/gui/LeafWidgetTestSupport.h"

namespace slider_loading_bar_test {

using namespace engine;
using namespace engine::gui;
using namespace scenetest;
using namespace widgettest;

namespace {

class PercentLog : public CCObject {
public:
    void onPercent(CCObject* sender, SliderEventType)
    {
        percents.push_back(static_cast<Slider*>(sender)->getPercent());
    }
    std::vector<int> percents;
};

class SliderLoadingBarTest : public LeafWidgetTest {
protected:
    void SetUp() override
    {
        LeafWidgetTest::SetUp();
        // Touches land exactly where they are sent under the 2D projection,
        // which matters for fractions of a point.
        director->setProjection(kCCDirectorProjection2D);
    }

    // A 200 x 10 slider centred on (300, 300): red bar, green progress,
    // blue ball of 10 x 10.
    Slider* slider()
    {
        Slider* s = Slider::create();
        s->loadBarTexture(images.solid("bar.png", 200, 10, kRedRGBA).c_str());
        s->loadProgressBarTexture(images.solid("progress.png", 200, 10, kGreenRGBA).c_str());
        s->loadSlidBallTextures(images.solid("ball.png", 10, 10, kBlueRGBA).c_str(), nullptr, nullptr);
        s->setTouchEnabled(true);
        s->setPosition(CCPoint(300, 300));
        s->addEventListenerSlider(&log, sliderpercentchangedselector(PercentLog::onPercent));
        group->addWidget(s);
        return s;
    }

    // A bar of 100 x 10 centred on (300, 300) from an image of 20 x 10
    // whose left half is red and right half green.
    LoadingBar* bar(bool scale9)
    {
        LoadingBar* b = LoadingBar::create();
        b->setScale9Enabled(scale9);
        b->loadTexture(halfAndHalf().c_str());
        b->ignoreContentAdaptWithSize(false);
        b->setSize(CCSize(100, 10));
        b->setPosition(CCPoint(300, 300));
        group->addWidget(b);
        return b;
    }
    std::string halfAndHalf()
    {
        return images.png("halves.png", 20, 10, [](int x, int) { return x < 10 ? kRedRGBA : kGreenRGBA; });
    }

    PercentLog log;
};

TEST_F(SliderLoadingBarTest, SliderFollowsTheFingerInWholePercents)
{
    Slider* s = slider();
    EXPECT_TRUE(s->getSize().equals(CCSize(200, 10)));
    EXPECT_FLOAT_EQ(s->getBarLength(), 200.0f);

    // The bar spans x 200..400.
    struct Step {
        bool press;
        float x;
        int percent;
    };
    const Step steps[] = {
        {true, 201.0f, 0},    {false, 300.5f, 50}, {false, 301.9f, 50}, {false, 399.0f, 99},
        {false, 450.0f, 100}, {false, 150.0f, 0},  {false, 350.5f, 75},
    };
    for (const Step& step : steps) {
        if (step.press) {
            down(step.x, 300);
        } else {
            move(step.x, 300);
        }
        EXPECT_EQ(s->getPercent(), step.percent) << step.x;
        EXPECT_FLOAT_EQ(s->getBallRenderer()->getPositionX(), -100.0f + 2.0f * step.percent) << step.x;
    }
    EXPECT_EQ(log.percents, (std::vector<int>{0, 50, 50, 99, 100, 0, 75})) << "each move reports";
    up(350.5f, 300);

    // 75 %: progress to x 350, the ball over that point, the bar beyond.
    drawFrame();
    EXPECT_EQ(readPixel(205, 300), kGreen);
    EXPECT_EQ(readPixel(340, 300), kGreen);
    EXPECT_EQ(readPixel(350, 300), kBlue);
    EXPECT_EQ(readPixel(360, 300), kRed);
    EXPECT_EQ(readPixel(395, 300), kRed);

    // From code: clamped, no event; kept across a new size.
    log.percents.clear();
    s->setPercent(150);
    EXPECT_EQ(s->getPercent(), 100);
    s->setPercent(-5);
    EXPECT_EQ(s->getPercent(), 0);
    s->setPercent(25);
    s->ignoreContentAdaptWithSize(false);
    s->setSize(CCSize(400, 10));
    EXPECT_EQ(s->getPercent(), 25);
    EXPECT_FLOAT_EQ(s->getBallRenderer()->getPositionX(), -100.0f);
    EXPECT_TRUE(log.percents.empty());
    drawFrame();
    EXPECT_EQ(readPixel(105, 300), kGreen);
    EXPECT_EQ(readPixel(210, 300), kRed);
}

TEST_F(SliderLoadingBarTest, SliderOfNoLengthGivesZero)
{
    // A drag goes on after the slider has shrunk to no length: every move
    // reports 0 and keeps the ball at the bar's one point.
    Slider* s = slider();
    down(300.5f, 300);
    s->ignoreContentAdaptWithSize(false);
    s->setSize(CCSize(0, 10));
    ASSERT_FLOAT_EQ(s->getBarLength(), 0.0f);
    EXPECT_EQ(s->getPercent(), 50) << "a new size keeps the percent";
    for (float x : {350.0f, 300.0f, 250.0f, 5000.0f}) {
        move(x, 300);
        EXPECT_EQ(s->getPercent(), 0) << x;
        EXPECT_FLOAT_EQ(s->getBallRenderer()->getPositionX(), 0.0f) << x;
    }
    up(300, 300);
    EXPECT_EQ(log.percents, (std::vector<int>{50, 0, 0, 0, 0}));

    // A bar of no length keeps its percent.
    LoadingBar* b = LoadingBar::create();
    b->setPercent(40);
    b->setDirection(LoadingBarTypeRight);
    EXPECT_EQ(b->getPercent(), 100);
}

TEST_F(SliderLoadingBarTest, SliderScaleNineAndClones)
{
    Slider* s = slider();
    s->setPercent(40);
    s->setCapInsets(CCRect(2, 2, 4, 4));
    s->setScale9Enabled(true);
    s->setSize(CCSize(300, 20));
    auto* barNine = dynamic_cast<extension::CCScale9Sprite*>(s->getVirtualRenderer());
    auto* progressNine = dynamic_cast<extension::CCScale9Sprite*>(s->getProgressBarRenderer());
    ASSERT_NE(barNine, nullptr);
    ASSERT_NE(progressNine, nullptr);
    EXPECT_TRUE(barNine->getCapInsets().equals(CCRect(2, 2, 4, 4)));
    EXPECT_TRUE(barNine->getPreferredSize().equals(CCSize(300, 20)));
    EXPECT_TRUE(progressNine->getPreferredSize().equals(CCSize(120, 10))) << "40 % of the length";
    EXPECT_FLOAT_EQ(s->getBallRenderer()->getPositionX(), -30.0f);
    drawFrame();
    EXPECT_EQ(readPixel(155, 300), kGreen);
    EXPECT_EQ(readPixel(445, 308), kRed);

    // A new bar image comes with the default insets until they are set.
    s->loadBarTexture(images.solid("bar2.png", 30, 10, kRedRGBA).c_str());
    barNine = static_cast<extension::CCScale9Sprite*>(s->getVirtualRenderer());
    EXPECT_TRUE(barNine->getCapInsets().equals(CCRect(0, 0, 0, 0)));
    s->setCapInsetsBarRenderer(CCRect(2, 2, 4, 4));
    EXPECT_TRUE(barNine->getCapInsets().equals(CCRect(2, 2, 4, 4)));

    Slider* copy = static_cast<Slider*>(s->clone());
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getPercent(), 40);
    EXPECT_TRUE(copy->getSize().equals(CCSize(300, 20)));
    EXPECT_FLOAT_EQ(copy->getBallRenderer()->getPositionX(), -30.0f);
    copy->setPercent(90);
    EXPECT_EQ(s->getPercent(), 40);
}

TEST_F(SliderLoadingBarTest, BarShowsItsPercentFromEitherSide)
{
    struct Case {
        const char* what;
        bool scale9;
        LoadingBarType direction;
        int percent;
        std::vector<std::pair<int, Pixel>> probes;  // x on the row y = 300
    };
    const Case cases[] = {
        {"plain, left, 30 %: the leftmost 30 % of the image", false, LoadingBarTypeLeft, 30,
         {{252, kRed}, {278, kRed}, {283, kBlack}, {345, kBlack}}},
        {"plain, left, 80 %", false, LoadingBarTypeLeft, 80,
         {{252, kRed}, {290, kRed}, {310, kGreen}, {328, kGreen}, {333, kBlack}}},
        {"plain, right, 30 %: mirrored at the right end", false, LoadingBarTypeRight, 30,
         {{348, kRed}, {322, kRed}, {317, kBlack}, {255, kBlack}}},
        {"plain, left, 0 %", false, LoadingBarTypeLeft, 0, {{252, kBlack}, {300, kBlack}}},
        {"scale-9, left, 30 %: the whole image in 30 points", true, LoadingBarTypeLeft, 30,
         {{252, kRed}, {278, kGreen}, {283, kBlack}}},
        {"scale-9, right, 30 %", true, LoadingBarTypeRight, 30,
         {{322, kRed}, {348, kGreen}, {317, kBlack}}},
        {"plain, left, full", false, LoadingBarTypeLeft, 100, {{252, kRed}, {348, kGreen}}},
    };
    for (const Case& c : cases) {
        LoadingBar* b = bar(c.scale9);
        b->setDirection(c.direction);
        b->setPercent(c.percent);
        EXPECT_EQ(b->getPercent(), c.percent) << c.what;
        drawFrame();
        for (const auto& probe : c.probes) {
            EXPECT_EQ(readPixel(probe.first, 300), probe.second) << c.what << " at x " << probe.first;
        }
        b->removeFromParent();
    }
}

TEST_F(SliderLoadingBarTest, BarPercentRulesAndDirectionSwitch)
{
    LoadingBar* b = bar(false);
    b->setPercent(30);
    b->setPercent(150);
    b->setPercent(-1);
    EXPECT_EQ(b->getPercent(), 30) << "out of range: ignored";

    // Switching direction moves the bar to the right end and mirrors it.
    auto* sprite = static_cast<CCSprite*>(b->getVirtualRenderer());
    b->setDirection(LoadingBarTypeRight);
    EXPECT_TRUE(sprite->getAnchorPoint().equals(CCPoint(1, 0.5f)));
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(50, 0)));
    EXPECT_TRUE(sprite->isFlipX());
    b->setDirection(LoadingBarTypeLeft);
    EXPECT_TRUE(sprite->getPosition().equals(CCPoint(-50, 0)));
    EXPECT_FALSE(sprite->isFlipX());

    // A new image shows the percent the bar holds, not a whole image.
    b->loadTexture(images.solid("blue.png", 20, 10, kBlueRGBA).c_str());
    drawFrame();
    EXPECT_EQ(readPixel(275, 300), kBlue);
    EXPECT_EQ(readPixel(285, 300), kBlack);

    // Following its image: the bar's length is the image's width.
    b->ignoreContentAdaptWithSize(true);
    EXPECT_FLOAT_EQ(b->getTotalLength(), 20.0f);
    EXPECT_TRUE(b->getSize().equals(CCSize(20, 10)));

    // A percent given before the bar has a length is lost.
    LoadingBar* fresh = LoadingBar::create();
    fresh->setPercent(30);
    fresh->loadTexture(halfAndHalf().c_str());
    EXPECT_EQ(fresh->getPercent(), 100);

    b->setPercent(60);
    b->setDirection(LoadingBarTypeRight);
    LoadingBar* copy = static_cast<LoadingBar*>(b->clone());
    EXPECT_EQ(copy->getPercent(), 60);
    EXPECT_EQ(copy->getDirection(), LoadingBarTypeRight);
    EXPECT_TRUE(static_cast<CCSprite*>(copy->getVirtualRenderer())->isFlipX());
    EXPECT_FLOAT_EQ(static_cast<CCSprite*>(copy->getVirtualRenderer())->getTextureRect().size.width, 12.0f);
}

} // namespace

} // namespace slider_loading_bar_test
