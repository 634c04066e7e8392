// The engine's own scene content behind the real director: the
// configuration's texture defaults reach the textures, purgeCachedData
// frees what only unused animations and frames held, purgeDirector empties
// the texture cache, and a whole scene's textures dropped and taken back by
// name come back with the same live count, bytes and pixels.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCConfiguration.h"
#include "engine/CCSceneContent.h"
#include "engine/CCStatsImage.h"
#include "engine/base/CCString.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/engine/sprite_nodes/SpriteTestSupport.h"

namespace cc_scene_content_test {

using namespace engine;
using namespace scenetest;

namespace {

class SceneContentTest : public GLSceneTest {
protected:
    void SetUp() override
    {
        // The configuration is read when the director is made: one left by
        // a test before (a sprite made one for its content scale) goes.
        if (CCDirector* lingering = CCDirector::existingDirector()) {
            lingering->purgeDirector();
        }
        configure();
        GLSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_EQ(CCDirector::getContent(), CCSceneContent::sharedSceneContent());
        filetest::writeFile(dir.file("sheet.plist"), spritetest::sheetPlist(2, "sheet.png"));
        texturetest::writePNG(dir.file("sheet.png"), 64, 64, spritetest::sheetPixels());
        texturetest::writePNG(dir.file("other.png"), 8, 8, 0x00FF00FF);
        filetest::writeFile(
            dir.file("anim.plist"),
            spritetest::plistDocument(
                "<key>animations</key><dict><key>turn</key><dict><key>delayPerUnit</key><real>0.1</real>"
                "<key>frames</key><array><dict><key>spriteframe</key><string>plain.png</string>"
                "<key>delayUnits</key><real>1</real></dict><dict><key>spriteframe</key>"
                "<string>rotated.png</string><key>delayUnits</key><real>1</real></dict></array></dict></dict>"
                "<key>properties</key><dict><key>format</key><integer>2</integer><key>spritesheets</key>"
                "<array><string>sheet.plist</string></array></dict>"));
    }
    void TearDown() override
    {
        GLSceneTest::TearDown();
        CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA8888);
        CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
    }
    virtual void configure() {}

    // Draws a frame and reads the lower left 128 x 128 pixels.
    std::vector<unsigned char> frame()
    {
        director->mainLoop();
        std::vector<unsigned char> pixels(128 * 128 * 4);
        CC_GL(PixelStorei)(GL_PACK_ALIGNMENT, 1);
        CC_GL(ReadPixels)(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    filetest::TempDir dir;
};

class ConfiguredContentTest : public SceneContentTest {
protected:
    void configure() override
    {
        CCConfiguration* conf = CCConfiguration::sharedConfiguration();
        conf->setObject("engine.texture.pixel_format_for_png", CCString::create("rgba4444"));
        conf->setObject("engine.texture.pvrv2_has_alpha_premultiplied", CCString::create("true"));
    }
};

TEST_F(ConfiguredContentTest, TheConfigurationsTextureDefaultsReachTheTextures)
{
    EXPECT_EQ(CCTexture2D::defaultAlphaPixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
    CCTexture2D* png = CCTextureCache::sharedTextureCache()->addImage(dir.file("other.png").c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->getPixelFormat(), kCCTexture2DPixelFormat_RGBA4444);
    CCTexture2D* pvr = CCTextureCache::sharedTextureCache()->addImage(
        (std::string(TEST_FIXTURES_DIR) + "/images/v2_rgba4444.pvr").c_str());
    ASSERT_NE(pvr, nullptr);
    EXPECT_TRUE(pvr->hasPremultipliedAlpha());
}

TEST_F(SceneContentTest, PurgeCachedDataFreesWhatOnlyUnusedAnimationsAndFramesHeld)
{
    const int countBefore = CCTexture2D::getTexCount();
    CCAnimationCache::sharedAnimationCache()->addAnimationsWithFile(dir.file("anim.plist").c_str());
    CCScene* scene = CCScene::create();
    CCSprite* shown = CCSprite::create(dir.file("other.png").c_str());
    shown->setPosition(CCPoint(20, 20));
    scene->addChild(shown);
    director->runWithScene(scene);
    frame();
    const int countLoaded = CCTexture2D::getTexCount();
    const unsigned int bytesLoaded = CCTexture2D::getTexSize();
    ASSERT_EQ(countLoaded, countBefore + 2);

    // The sheet's texture is held by the frames only, two of them also by
    // the animation: the animation goes first, so its frames are free too.
    director->purgeCachedData();
    EXPECT_EQ(CCTexture2D::getTexCount(), countBefore + 1);
    CCAnimation* turn = CCAnimationCache::sharedAnimationCache()->animationByName("turn");
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(CCTexture2D::getTexCount(), countLoaded) << "the lookup brought the sheet back";
    EXPECT_EQ(CCTexture2D::getTexSize(), bytesLoaded);
    EXPECT_NE(shown->getTexture(), nullptr);
}

TEST_F(SceneContentTest, PurgeDirectorEmptiesTheTextureCache)
{
    const int countBefore = CCTexture2D::getTexCount();
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(dir.file("sheet.plist").c_str());
    CCTextureCache::sharedTextureCache()->addImage(dir.file("other.png").c_str());
    ASSERT_EQ(CCTexture2D::getTexCount(), countBefore + 2);
    // The statistics picture, made with the view, goes too.
    const int statsPicture = CCTextureCache::sharedTextureCache()->textureForKey(kStatsImageKey) ? 1 : 0;
    EXPECT_EQ(statsPicture, 1);
    director->purgeDirector();
    EXPECT_EQ(CCTexture2D::getTexCount(), countBefore - statsPicture);
    EXPECT_EQ(CCTextureCache::sharedTextureCache()->count(), 0u);
    EXPECT_EQ(CCSpriteFrameCache::sharedSpriteFrameCache()->frameCount(), 0u);
}

TEST_F(SceneContentTest, DisposedSceneComesBackWithTheSameTexturesAndPixels)
{
    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    CCAnimationCache::sharedAnimationCache()->addAnimationsWithFile(dir.file("anim.plist").c_str());
    CCScene* scene = CCScene::create();
    CCSprite* alone = CCSprite::create(dir.file("other.png").c_str());
    alone->setAnchorPoint(CCPoint(0, 0));
    alone->setPosition(CCPoint(100, 100));
    scene->addChild(alone);
    CCSprite* framed = CCSprite::createWithSpriteFrameName("trimmed.png");
    framed->setAnchorPoint(CCPoint(0, 0));
    scene->addChild(framed);
    CCSpriteBatchNode* batch = CCSpriteBatchNode::create(dir.file("sheet.png").c_str(), 0);
    for (int i = 0; i < 3; ++i) {
        CCSprite* piece = CCSprite::createWithSpriteFrameName(i == 1 ? "rotated.png" : "plain.png");
        piece->setAnchorPoint(CCPoint(0, 0));
        piece->setPosition(CCPoint(40.0f + 20 * i, 50.0f + 10 * i));
        piece->setFlipY(i == 2);
        batch->addChild(piece);
    }
    scene->addChild(batch);
    director->runWithScene(scene);
    const std::vector<unsigned char> before = frame();
    const int count = CCTexture2D::getTexCount();
    const unsigned int bytes = CCTexture2D::getTexSize();

    // Everything drops its textures by name; the cache frees them.
    std::vector<CCNode*> nodes = {alone, framed, batch};
    CCObject* object = nullptr;
    CCARRAY_FOREACH(batch->getChildren(), object)
    {
        nodes.push_back(static_cast<CCNode*>(object));
    }
    for (CCNode* node : nodes) {
        dynamic_cast<CCCacheProtocol*>(node)->dispose();
    }
    CCAnimationCache::sharedAnimationCache()->disposeUnusedAnimations();
    frames->disposeUnusedSpriteFrames();
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_EQ(CCTexture2D::getTexCount(), count - 2);
    EXPECT_NE(frame(), before) << "nothing textured is drawn";

    for (CCNode* node : nodes) {
        dynamic_cast<CCCacheProtocol*>(node)->restore();
    }
    ASSERT_NE(CCAnimationCache::sharedAnimationCache()->animationByName("turn"), nullptr);
    EXPECT_EQ(CCTexture2D::getTexCount(), count);
    EXPECT_EQ(CCTexture2D::getTexSize(), bytes);
    EXPECT_EQ(frame(), before);
}

TEST_F(SceneContentTest, StatisticsDrawRealLabelsOnlyWhenShown)
{
    director->runWithScene(CCScene::create());
    // The lower left 100 x 60 pixels: bright digits on black, or nothing.
    // Three lines of small digits light well over a hundred pixels.
    auto brightInCorner = [&]() {
        director->mainLoop();
        std::vector<unsigned char> pixels(100 * 60 * 4);
        CC_GL(PixelStorei)(GL_PACK_ALIGNMENT, 1);
        CC_GL(ReadPixels)(0, 0, 100, 60, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int bright = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            bright += pixels[i] > 200 && pixels[i + 1] > 200 && pixels[i + 2] > 200;
        }
        return bright;
    };
    director->setDisplayStats(false);
    EXPECT_EQ(brightInCorner(), 0);
    director->setDisplayStats(true);
    EXPECT_GT(brightInCorner(), 100);
    // Rebuilt for a new content scale, the labels still show.
    director->setContentScaleFactor(2.0f);
    EXPECT_GT(brightInCorner(), 100);
    director->setContentScaleFactor(1.0f);
}

TEST_F(SceneContentTest, ScreenEdgeImagesCoverTheBars)
{
    // The edge images are "<prefix>1.jpg" (bars above and below) and
    // "<prefix>1_H.jpg" (bars left and right).
    for (const auto& file : {std::make_pair("edge1_H.jpg", 0xFF0000FFu), std::make_pair("edge1.jpg", 0x0000FFFFu)}) {
        CCImage* image = texturetest::makeImage(16, 16, file.second);
        ASSERT_TRUE(image->saveToFile(dir.file(file.first).c_str(), true));
        image->release();
    }
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(960, 640, kResolutionShowAll);
    director->runWithScene(CCScene::create());
    director->setEdgeSp(dir.file("edge").c_str(), 2);
    ASSERT_NE(director->getEdgeNode(), nullptr);
    ASSERT_EQ(director->getEdgeNode()->getChildrenCount(), 2u);
    director->mainLoop();
    // The left bar is red from top to bottom; the scene beside it black.
    // (The window itself is 960 wide: the right bar lies beyond it.)
    for (int y : {5, 320, 630}) {
        EXPECT_EQ(readPixel(40, y), kRed) << y;
    }
    EXPECT_EQ(readPixel(568, 320), kBlack);
}

} // namespace

} // namespace cc_scene_content_test
