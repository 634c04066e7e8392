// Energy bars: the kept part and the lost chunk for both directions, the
// chunk's flash, fade and shrink in time, layout bars taken over (a plain
// image, or a scale-9 one drawn into a texture the right way up), clones,
// the clip action and the loading-bar tween.
#include <gtest/gtest.h>

#include <string>

#include "Classes/CPClipTo.h"
#include "Classes/CPObjectPool.h"
#include "Classes/CPSprite.h"
#include "Classes/GameShaders.h"
#include "Classes/ui_custom/UIEnergyBar.h"
#include "engine/CCScheduler.h"
#include "engine/base/CCArray.h"
#include "tests/extensions/studio/gui/LeafWidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace energy_bar_test {

using namespace engine;
using namespace engine::gui;

namespace {

class EnergyBarTest : public widgettest::LeafWidgetTest {
protected:
    void SetUp() override
    {
        widgettest::LeafWidgetTest::SetUp();
        if (HasFatalFailure()) return;
        buildGameShaders();
        // 100 x 10, red.
        picture = images.solid("bar.png", 100, 10, widgettest::kRedRGBA);
    }
    void TearDown() override
    {
        // Pooled objects outlive a test's director; the next test starts with
        // empty pools.
        ClearCPObjectPool();
        widgettest::LeafWidgetTest::TearDown();
    }

    UIEnergyBar* fullBar(LoadingBarType direction)
    {
        UIEnergyBar* bar = UIEnergyBar::create();
        bar->loadTexture(picture.c_str());
        bar->setDirection(direction);
        bar->setPercent(100, false);
        group->addWidget(bar);
        return bar;
    }

    void step(float seconds)
    {
        for (float t = 0; t < seconds - 1e-4f; t += 0.01f) director->getScheduler()->update(0.01f);
    }

    static CPSprite* chunkOf(UIEnergyBar* bar)
    {
        CCArray* chunks = bar->getEffectsNode()->getChildren();
        return chunks && chunks->count() == 1 ? static_cast<CPSprite*>(chunks->objectAtIndex(0)) : nullptr;
    }

    std::string picture;
};

TEST_F(EnergyBarTest, ALossKeepsOneSideAndFlashesTheOther)
{
    struct Case {
        LoadingBarType direction;
        float keptX, keptPosition; // texture rect x and sprite x of the kept part
        float lostX, lostPosition;
    } cases[] = {
        // The left 60 % stays; the chunk is the 40 % to its right.
        {LoadingBarTypeRight, 0, -20, 60, 30},
        // The right 60 % stays; the chunk is on its left.
        {LoadingBarTypeLeft, 40, 20, 0, -30},
    };
    for (const Case& c : cases) {
        UIEnergyBar* bar = fullBar(c.direction);
        bar->setPercent(60, true);
        CPSprite* kept = bar->getBarSprite();
        ASSERT_NE(kept, nullptr);
        EXPECT_FLOAT_EQ(kept->getTextureRect().origin.x, c.keptX);
        EXPECT_FLOAT_EQ(kept->getTextureRect().size.width, 60);
        EXPECT_FLOAT_EQ(kept->getPositionX(), c.keptPosition);

        CPSprite* chunk = chunkOf(bar);
        ASSERT_NE(chunk, nullptr);
        EXPECT_FLOAT_EQ(chunk->getTextureRect().origin.x, c.lostX);
        EXPECT_FLOAT_EQ(chunk->getTextureRect().size.width, 40);
        EXPECT_FLOAT_EQ(chunk->getPositionX(), c.lostPosition);
        EXPECT_TRUE(chunk->isAddColorMode());

        // White in 0.15 s, half faded 0.05 s later, then gone towards the
        // kept part within 0.3 s.
        step(0.17f);
        EXPECT_EQ(chunk->getAddColor().r, 255);
        step(0.04f);
        EXPECT_EQ(chunk->getOpacity(), 127);
        step(0.15f);
        const float midWidth = chunk->getTextureRect().size.width;
        EXPECT_GT(midWidth, 0);
        EXPECT_LT(midWidth, 40);
        // The edge next to the kept part stays put.
        const float keptSideEdge = c.direction == LoadingBarTypeRight
                                       ? chunk->getPositionX() - midWidth / 2
                                       : chunk->getPositionX() + midWidth / 2;
        EXPECT_NEAR(keptSideEdge, c.direction == LoadingBarTypeRight ? 10 : -10, 0.01f);
        step(0.2f);
        EXPECT_EQ(chunkOf(bar), nullptr) << "removed at the end";
        bar->removeFromParent();
    }
}

TEST_F(EnergyBarTest, OnlyAnimatedLossesShowAChunk)
{
    UIEnergyBar* bar = fullBar(LoadingBarTypeRight);
    bar->setPercent(250, false);
    EXPECT_EQ(bar->getPercent(), 100u);
    bar->setPercent(60, false);
    EXPECT_EQ(chunkOf(bar), nullptr);
    bar->setPercent(80, true);
    EXPECT_EQ(chunkOf(bar), nullptr) << "an increase";
    EXPECT_FLOAT_EQ(bar->getBarSprite()->getTextureRect().size.width, 80);
    bar->setPercent(80, true);
    EXPECT_EQ(chunkOf(bar), nullptr) << "no change";

    // Leaving the stage takes running chunks away.
    bar->setPercent(10, true);
    ASSERT_NE(chunkOf(bar), nullptr);
    bar->removeFromParent();
    EXPECT_EQ(bar->getEffectsNode()->getChildrenCount(), 0u);

    // Without an image only the percent is kept.
    UIEnergyBar* bare = UIEnergyBar::create();
    testsupport::LogCapture log;
    bare->loadTexture("/no/such.png");
    EXPECT_EQ(log.count("does not load"), 1);
    bare->setPercent(30, true);
    EXPECT_EQ(bare->getPercent(), 30u);
    EXPECT_EQ(bare->getBarSprite(), nullptr);
}

TEST_F(EnergyBarTest, LayoutBarsAreTakenOver)
{
    // A plain image.
    LoadingBar* plain = LoadingBar::create();
    plain->loadTexture(picture.c_str());
    plain->setPercent(40);
    plain->setPosition(CCPoint(300, 200));
    plain->setRotation(15);
    plain->setDirection(LoadingBarTypeRight);
    group->addWidget(plain);
    UIEnergyBar* bar = UIEnergyBar::create();
    bar->cloneFromLoadingBar(plain);
    EXPECT_EQ(plain->getPercent(), 100);
    ASSERT_NE(bar->getBarSprite(), nullptr);
    EXPECT_FLOAT_EQ(bar->getFullRect().size.width, 100);
    EXPECT_FLOAT_EQ(bar->getPositionX(), 300);
    EXPECT_FLOAT_EQ(bar->getRotation(), 0) << "the image turns, not the widget";
    EXPECT_FLOAT_EQ(bar->getBarSprite()->getRotation(), 15);
    EXPECT_EQ(bar->getDirection(), LoadingBarTypeRight);

    // A scale-9 image is drawn into a texture, the right way up: top half
    // green, bottom half blue.
    const std::string halves = images.png("halves.png", 40, 20, [](int, int y) {
        return y < 10 ? widgettest::kGreenRGBA : widgettest::kBlueRGBA;
    });
    LoadingBar* nine = LoadingBar::create();
    nine->setScale9Enabled(true);
    nine->loadTexture(halves.c_str());
    nine->setSize(CCSize(80, 20));
    nine->setPosition(CCPoint(500, 500));
    group->addWidget(nine);
    drawFrame();
    UIEnergyBar* drawn = UIEnergyBar::create();
    drawn->cloneFromLoadingBar(nine);
    ASSERT_NE(drawn->getBarSprite(), nullptr);
    EXPECT_FLOAT_EQ(drawn->getFullRect().size.width, 80);
    EXPECT_EQ(nine->getParent(), group->getRootWidget()) << "put back where it was";
    EXPECT_FLOAT_EQ(nine->getPositionX(), 500);
    nine->setVisible(false);
    drawn->setPosition(CCPoint(200, 400));
    group->addWidget(drawn);
    drawFrame();
    EXPECT_EQ(scenetest::readPixel(200, 405), scenetest::kGreen);
    EXPECT_EQ(scenetest::readPixel(200, 395), scenetest::kBlue);

    // A bar of another shape is refused.
    LoadingBar* two = LoadingBar::create();
    two->addNode(CCNode::create());
    UIEnergyBar* none = UIEnergyBar::create();
    testsupport::LogCapture log;
    none->cloneFromLoadingBar(two);
    none->cloneFromLoadingBar(nullptr);
    EXPECT_EQ(none->getBarSprite(), nullptr);
    EXPECT_EQ(log.count("exactly one child"), 2);
}

TEST_F(EnergyBarTest, AClonedBarShowsTheFullImageUntilItsPercentChanges)
{
    UIEnergyBar* bar = fullBar(LoadingBarTypeLeft);
    bar->setPercent(50, false);
    UIEnergyBar* copy = dynamic_cast<UIEnergyBar*>(bar->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPercent(), 50u);
    EXPECT_EQ(copy->getDirection(), LoadingBarTypeLeft);
    ASSERT_NE(copy->getBarSprite(), nullptr);
    EXPECT_NE(copy->getBarSprite(), bar->getBarSprite());
    EXPECT_FLOAT_EQ(copy->getBarSprite()->getTextureRect().size.width, 100);
    copy->setPercent(40, false);
    EXPECT_FLOAT_EQ(copy->getBarSprite()->getTextureRect().size.width, 40);
}

TEST_F(EnergyBarTest, TheClipKeepsItsFractionWhateverTheSecondValue)
{
    for (float second : {0.0f, 1.0f, 7.0f}) {
        CPSprite* sprite = CPSprite::create(picture.c_str());
        sprite->setPosition(CCPoint(400, 300));
        scene->addChild(sprite);
        sprite->runAction(CPClipTo::create(0.5f, 0.25f, second, LoadingBarTypeRight));
        step(0.6f);
        EXPECT_FLOAT_EQ(sprite->getTextureRect().size.width, 25);
        // The left edge stays at 400 - 50.
        EXPECT_FLOAT_EQ(sprite->getPositionX() - 12.5f, 350);
        sprite->removeFromParent();
    }
    // Stopped half-way: the final width at once.
    CPSprite* sprite = CPSprite::create(picture.c_str());
    scene->addChild(sprite);
    CPClipTo* clip = CPClipTo::create(1, 0.5f, 0, LoadingBarTypeLeft);
    sprite->runAction(clip);
    step(0.3f);
    clip->stop();
    EXPECT_FLOAT_EQ(sprite->getTextureRect().size.width, 50);
    EXPECT_FLOAT_EQ(sprite->getTextureRect().origin.x, 50);
}

TEST_F(EnergyBarTest, TheLoadingBarTweenStartsAFullBarFromEmpty)
{
    struct Case {
        int from;
        int atHalf;
    } cases[] = {{100, 25}, {20, 35}};
    for (const Case& c : cases) {
        LoadingBar* bar = LoadingBar::create();
        bar->loadTexture(picture.c_str());
        bar->setPercent(c.from);
        group->addWidget(bar);
        bar->runAction(UILoadingbarTo::create(1, 50));
        step(0.5f);
        EXPECT_NEAR(bar->getPercent(), c.atHalf, 1) << "from " << c.from;
        step(0.6f);
        EXPECT_EQ(bar->getPercent(), 50) << "from " << c.from;
        bar->removeFromParent();
    }
}

} // namespace

} // namespace energy_bar_test
