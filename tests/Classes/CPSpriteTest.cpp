// The pooled sprite: its scale with a base scale, its recycling back to the
// state of a new sprite, the program each mode takes for each kind of
// texture, and the colours its three shader modes draw, read back from the
// frame.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/AddressSanitizerBuild.h"

#include "Classes/CPActions.h"
#include "Classes/CPObjectPool.h"
#include "Classes/CPSprite.h"
#include "Classes/GameShaders.h"
#include "engine/CCDirector.h"
#include "engine/actions/CCActionManager.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCEGLView.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "tests/engine/textures/TextureTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cp_sprite_test {

using texturetest::pixelIs;

namespace {

// Looks up a program in the shared shader cache by key, so tests can check a sprite's program by
// pointer identity against the program stored under that key.
engine::CCGLProgram* program(const char* key)
{
    return engine::CCShaderCache::sharedShaderCache()->programForKey(key);
}

// Each test gets a GL context from GLTest, the game's programs in the shader cache, and a director
// on the window. Teardown empties the sprite pool, purges the director and the frame cache, and
// only then drops the textures the test made.
class CPSpriteTest : public texturetest::GLTest {
protected:
    void SetUp() override
    {
        texturetest::GLTest::SetUp();
        // Puts the game's keyed programs into the shader cache, so the mode tests can look them up
        // by name.
        buildGameShaders();
        texturetest::directorOnWindow();
    }
    void TearDown() override
    {
        // Pooled sprites from one test must not carry over, because a later test counts the pool's
        // free and in-use sprites as if it started empty.
        ClearCPObjectPool();
        if (engine::CCDirector* director = engine::CCDirector::existingDirector()) director->purgeDirector();
        engine::CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        // Each texture still holds the reference it got from new. It is released last, after the
        // frame cache is purged, because that cache can hold frames built on these textures.
        for (engine::CCTexture2D* t : m_textures) t->release();
        texturetest::GLTest::TearDown();
    }

    // A texture of w x h pixels, each from colourAt(x, y) as 0xRRGGBBAA.
    template <class F>
    engine::CCTexture2D* texture(int w, int h, F colourAt)
    {
        // makePixels lays the colours out as w*h RGBA bytes, read as raw data with 8 bits per
        // component. Alias parameters give nearest sampling, so a pixel read inside a texel gets
        // that texel's exact colour, with no blending across the edge of the mask's two halves.
        std::vector<unsigned char> pixels = texturetest::makePixels(w, h, colourAt);
        auto* image = new engine::CCImage();
        EXPECT_TRUE(image->initWithImageData(pixels.data(), int(pixels.size()), engine::CCImage::kFmtRawData, w, h, 8));
        auto* t = new engine::CCTexture2D();
        EXPECT_TRUE(t->initWithImage(image));
        t->setAliasTexParameters();
        // The texture has been built from the image, so only the texture is kept.
        image->release();
        m_textures.push_back(t);
        return t;
    }
    engine::CCTexture2D* solid(unsigned int colour)
    {
        // An 8 x 8 texture of one colour.
        return texture(8, 8, [colour](int, int) { return colour; });
    }
    engine::CCTexture2D* fixtureTexture(const char* name)
    {
        auto* t = new engine::CCTexture2D();
        // Streaming the file name into the failure message shows which fixture failed to load.
        EXPECT_TRUE(t->initWithETCFile((std::string(TEST_FIXTURES_DIR) + "/images/" + name).c_str())) << name;
        m_textures.push_back(t);
        return t;
    }

    // Draws the sprite alone, 16 x 16 pixels at (8, 8), and reads the pixel
    // at (x, y).
    void drawAlone(CPSprite* sprite)
    {
#if TEST_UNDER_ASAN
        // The driver keeps a little memory from the first draw with each
        // program to the end of the process.
        __lsan::ScopedDisabler driverAllocations;
#endif
        // With the anchor at (0, 0), position (8, 8) and scale 2, an 8 x 8 texture covers x and y
        // from 8 to 24. So (16, 16) is inside and (4, 4) is outside. For the mask, (12, 16) falls
        // on texel column 2, in the left half, and (20, 16) falls on column 6, in the right half.
        // glFinish makes sure the frame is complete before the pixels are read back.
        startFrame();
        sprite->setAnchorPoint(engine::CCPoint(0, 0));
        sprite->setPosition(engine::CCPoint(8, 8));
        sprite->setScale(2);
        sprite->visit();
        glFinish();
    }

private:
    // Textures made by this test, each holding one reference until TearDown.
    std::vector<engine::CCTexture2D*> m_textures;
};

} // namespace

// setScale multiplies the own scale by the base scale: 2 x 1.5 = 3 on both axes.
TEST_F(CPSpriteTest, OwnScaleTimesBaseScale)
{
    CPSprite* s = CPSprite::createWithTexture(solid(0xFFFFFFFF));
    ASSERT_NE(s, nullptr);
    s->setBaseScale(1.5f);
    s->setScale(2);
    EXPECT_FLOAT_EQ(s->getScaleX(), 3);
    EXPECT_FLOAT_EQ(s->getScaleY(), 3);
    // Calling CCSprite's setScaleX directly sets the raw scale and skips the base scale. Setting
    // the same base scale of 1.5 again then changes nothing.
    s->engine::CCSprite::setScaleX(7);
    s->setBaseScale(1.5f);
    EXPECT_FLOAT_EQ(s->getScaleX(), 7) << "an unchanged base scale rescales nothing";
    // A new base scale is applied to the remembered own scale of 2, not to the raw 7: 2 x 2 = 4.
    s->setBaseScale(2);
    EXPECT_FLOAT_EQ(s->getScaleX(), 4);
    EXPECT_FLOAT_EQ(s->getScaleY(), 4);
    // Only X changes, to 1 x 2 = 2. getOwnScale then reports the 1.
    s->setScaleX(1);
    EXPECT_FLOAT_EQ(s->getScaleX(), 2);
    EXPECT_FLOAT_EQ(s->getScaleY(), 4);
    EXPECT_FLOAT_EQ(s->getOwnScale(), 1);
}

TEST_F(CPSpriteTest, ARecycledSpriteComesBackAsNew)
{
    engine::CCTexture2D* t = solid(0xFF0000FF);
    // The frame is the 4 x 4 top-left of the red texture. It is what the reused sprite is later
    // built from.
    engine::CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
        engine::CCSpriteFrame::createWithTexture(t, engine::CCRect(0, 0, 4, 4)), "red.png");
    CPSprite* s = CPSprite::createWithTexture(solid(0x00FF00FF));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->retainCount(), 1u);
    CPSprite* child = CPSprite::createWithTexture(t);
    s->addChild(child);
    CPSprite* blender = CPSprite::createWithTexture(t);
    s->addExtBlender(blender);
    s->setPosition(engine::CCPoint(5, 6));
    s->setRotation(30);
    s->setTag(9);
    s->setBaseScale(3);
    s->setZOrder(4);
    s->setVisible(false);
    s->setUserObject(engine::CCNode::create());
    // Before this pass the sprite holds a child, a blender and a user object, and has every field
    // below changed away from its default.
    UpdateCPObjectPool();  // never added to a node: recycled, and with it what it held
    EXPECT_EQ(s->getChildrenCount(), 0u);
    EXPECT_EQ(s->getExtBlender(), nullptr);
    EXPECT_EQ(s->getUserObject(), nullptr);
    // After this second pass the child and the blender, no longer held by s, are free as well,
    // which makes three free sprites.
    UpdateCPObjectPool();
    EXPECT_EQ(cpPool<CPSprite>().freeCount(), 3u);
    EXPECT_EQ(cpPool<CPSprite>().inUseCount(), 0u);

    // The pool hands back one of its three free sprites, whichever it is. Every field checked
    // below is back at a new sprite's value: tag -1, z 0, base scale 1, content size 4 from the
    // frame's rect, and the default program.
    CPSprite* again = CPSprite::createWithSpriteFrameName("red.png");
    EXPECT_TRUE(again == s || again == child || again == blender);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getTexture(), t);
    EXPECT_EQ(again->getPosition().x, 0);
    EXPECT_EQ(again->getRotation(), 0);
    EXPECT_EQ(again->getTag(), -1);
    EXPECT_EQ(again->getZOrder(), 0);
    EXPECT_TRUE(again->isVisible());
    EXPECT_FLOAT_EQ(again->getBaseScale(), 1);
    EXPECT_FLOAT_EQ(again->getScaleX(), 1);
    EXPECT_FALSE(again->isAddColorMode());
    EXPECT_EQ(again->getContentSize().width, 4);
    EXPECT_EQ(again->getShaderProgram(), program(kCCShader_PositionTextureColor));

    // A missing frame name and a null texture each give null instead of a sprite.
    testsupport::LogCapture log;
    EXPECT_EQ(CPSprite::createWithSpriteFrameName("missing.png"), nullptr);
    EXPECT_EQ(CPSprite::createWithTexture(nullptr), nullptr);
}

TEST_F(CPSpriteTest, EachModeTakesTheProgramOfItsTexture)
{
    // One case per kind of texture, either an 8 x 8 RGBA texture or one of two ETC fixtures. Each
    // case names the program that each mode should pick for that kind.
    struct Case {
        const char* texture;
        const char* add;
        const char* gray;
        const char* plain;
        const char* item;  // by the blender's texture
    } cases[] = {
        {nullptr, "ShaderPositionTexture_AddColorMode", "ShaderPositionTexture_GrayColorMode", "ShaderPositionTexture",
         "ShaderPositionTexture_ItemColorMode"},
        {"etc_11_8x16.pkm", "ShaderPositionTexture_AtlasAlpha_AddColorMode",
         "ShaderPositionTexture_AtlasAlpha_GrayColorMode", "ShaderPositionTexture_AtlasAlpha",
         "ShaderPositionTexture_ItemColorMode_AtlasAlpha"},
        {"etc_12_8x8.pkm", "ShaderPositionTexture_SeparateAlpha_AddColorMode",
         "ShaderPositionTexture_SeparateAlpha_GrayColorMode", "ShaderPositionTexture_SeparateAlpha",
         "ShaderPositionTexture_ItemColorMode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture ? c.texture : "plain");
        engine::CCTexture2D* t = c.texture ? fixtureTexture(c.texture) : solid(0xFFFFFFFF);
        CPSprite* s = CPSprite::createWithTexture(t);
        ASSERT_NE(s, nullptr);
        // The modes exclude each other. Grey turns add mode off, and grey turned off goes back to
        // the plain program of the texture's kind, not to the engine's default program.
        s->setAddColorMode();
        EXPECT_TRUE(s->isAddColorMode());
        EXPECT_EQ(s->getShaderProgram(), program(c.add));
        s->setGrayColorMode(true);
        EXPECT_FALSE(s->isAddColorMode());
        EXPECT_EQ(s->getShaderProgram(), program(c.gray));
        s->setGrayColorMode(false);
        EXPECT_EQ(s->getShaderProgram(), program(c.plain));
        // Adding s as a blender takes the host out of grey and into item mode. The item program is
        // chosen by the blender's texture, so the SeparateAlpha case falls back to the plain item
        // program.
        CPSprite* host = CPSprite::createWithTexture(solid(0xFFFFFFFF));
        host->setGrayColorMode(true);
        host->addExtBlender(s);
        EXPECT_FALSE(host->isGrayColorMode());
        EXPECT_EQ(host->getShaderProgram(), program(c.item));
    }

    // A mode outlives a change of texture, with the program of the new kind,
    // and the add colour starts again from black.
    CPSprite* s = CPSprite::createWithTexture(solid(0xFFFFFFFF));
    s->setAddColorMode();
    s->setAddColor(engine::ccc3(10, 20, 30));
    s->setTexture(fixtureTexture("etc_11_8x16.pkm"));
    EXPECT_EQ(s->getShaderProgram(), program("ShaderPositionTexture_AtlasAlpha_AddColorMode"));
    EXPECT_EQ(s->getAddColor().r, 0);
    // Going back to an RGBA texture picks the plain add program again.
    s->setTexture(solid(0x000000FF));
    EXPECT_EQ(s->getShaderProgram(), program("ShaderPositionTexture_AddColorMode"));
    s->setGrayColorMode(true);
    s->setTexture(fixtureTexture("etc_12_8x8.pkm"));
    EXPECT_EQ(s->getShaderProgram(), program("ShaderPositionTexture_SeparateAlpha_GrayColorMode"));
    // While a mode is on, setting the engine's default program is ignored, and the mode's program
    // stays.
    s->setShaderProgram(program(kCCShader_PositionTextureColor));
    EXPECT_EQ(s->getShaderProgram(), program("ShaderPositionTexture_SeparateAlpha_GrayColorMode"));
}

TEST_F(CPSpriteTest, GreyReachesEveryPooledSpriteBelowANode)
{
    engine::CCNode* layer = engine::CCNode::create();
    engine::CCNode* group = engine::CCNode::create();
    CPSprite* top = CPSprite::createWithTexture(solid(0xFFFFFFFF));
    CPSprite* deep = CPSprite::createWithTexture(solid(0xFFFFFFFF));
    engine::CCSprite* plain = engine::CCSprite::createWithTexture(solid(0xFFFFFFFF));
    layer->addChild(top);
    layer->addChild(group);
    group->addChild(deep);
    group->addChild(plain);
    // Walks the whole subtree. It reaches pooled sprites at any depth, including through a plain
    // CCNode, and leaves the plain CCSprite on the default program.
    CPSprite::enableGrayColorMode(layer, true);
    EXPECT_TRUE(top->isGrayColorMode());
    EXPECT_TRUE(deep->isGrayColorMode());
    EXPECT_EQ(plain->getShaderProgram(), program(kCCShader_PositionTextureColor));
    CPSprite::enableGrayColorMode(layer, false);
    EXPECT_FALSE(deep->isGrayColorMode());
    // Turning grey off sets the game's plain program, not the engine default that the sprite
    // started with.
    EXPECT_EQ(deep->getShaderProgram(), program("ShaderPositionTexture"));
}

TEST_F(CPSpriteTest, TheThreeModesDrawTheirColours)
{
    // Add colour: the texel plus the add colour.
    CPSprite* add = CPSprite::createWithTexture(solid(0x402000FF));
    ASSERT_NE(add, nullptr);
    add->setAddColorMode();
    add->setAddColor(engine::ccc3(128, 0, 200));
    drawAlone(add);
    // 0x402000FF is (64, 32, 0); adding (128, 0, 200) gives (192, 32, 200).
    EXPECT_TRUE(pixelIs(16, 16, 64 + 128, 32, 200));
    EXPECT_TRUE(pixelIs(4, 4, 0, 0, 0)) << "outside the sprite";
    add->setAddColor(engine::ccc3(0, 0, 0));
    drawAlone(add);
    EXPECT_TRUE(pixelIs(16, 16, 64, 32, 0));

    // Grey: the texel's luminance; switched off, the texel again.
    CPSprite* gray = CPSprite::createWithTexture(solid(0xC86432FF));  // (200, 100, 50)
    gray->setGrayColorMode(true);
    drawAlone(gray);
    // Weights 0.299, 0.587 and 0.114 give 59.8 + 58.7 + 5.7 = 124.2, and adding 0.5 before
    // truncating rounds this to 124.
    const int g = int(0.299 * 200 + 0.587 * 100 + 0.114 * 50 + 0.5);
    EXPECT_TRUE(pixelIs(16, 16, g, g, g));
    gray->setGrayColorMode(false);
    drawAlone(gray);
    EXPECT_TRUE(pixelIs(16, 16, 200, 100, 50));

    // Item colour: the sprite's texel weighted by the blender's alpha, here
    // opaque on the left half and clear on the right.
    CPSprite* item = CPSprite::createWithTexture(solid(0xC86432FF));
    // The colour is white in every texel. The alpha is 0xFF in texel columns 0 to 3 and 0 in
    // columns 4 to 7.
    CPSprite* mask = CPSprite::createWithTexture(texture(8, 8, [](int x, int) { return x < 4 ? 0xFFFFFFFFu : 0xFFFFFF00u; }));
    item->addExtBlender(mask);
    // One reference comes from creation and one from the item sprite that holds the mask as its
    // blender.
    EXPECT_EQ(mask->retainCount(), 2u);
    drawAlone(item);
    EXPECT_TRUE(pixelIs(12, 16, 200, 100, 50));
    EXPECT_TRUE(pixelIs(20, 16, 0, 0, 0));

    // A plain sprite drawn after the blended one is unaffected by it.
    CPSprite* after = CPSprite::createWithTexture(solid(0x00FF00FF));
    drawAlone(after);
    // Full green at (20, 16), where the mask was clear, shows that no blender state carried over
    // to the next draw.
    EXPECT_TRUE(pixelIs(20, 16, 0, 255, 0));
}

TEST_F(CPSpriteTest, WhiteFlashFlashesGrowsFadesAndGoes)
{
    CPSprite* sprite = CPSprite::createWithTexture(solid(0x808080FF));
    {
        testsupport::LogCapture log;
        WhiteFlash(sprite, engine::CCPoint(20, 30));
        // With no running scene the flash logs once and adds the sprite nowhere.
        EXPECT_EQ(log.count("no running scene"), 1);
        EXPECT_EQ(sprite->getParent(), nullptr);
    }
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    engine::CCScene* scene = engine::CCScene::create();
    director->runWithScene(scene);
    // The director only reports the scene as running after a frame has been drawn, so one frame is
    // drawn here.
    director->drawScene();
    ASSERT_EQ(director->getRunningScene(), scene);

    WhiteFlash(sprite, engine::CCPoint(20, 30));
    EXPECT_EQ(sprite->getParent(), scene);
    EXPECT_EQ(sprite->getZOrder(), 10000);
    EXPECT_EQ(sprite->getPosition().x, 20);
    EXPECT_TRUE(sprite->isAddColorMode());
    // Two actions run at once: the colour and scale changes, and the fade that ends with removal.
    EXPECT_EQ(sprite->numberOfRunningActions(), 2u);
    engine::CCActionManager* actions = director->getActionManager();
    // update(0) starts both actions. The later steps sample them at 0.1, 0.2, 0.3 and 0.45 seconds
    // of elapsed time.
    actions->update(0);
    actions->update(0.1f);
    EXPECT_EQ(sprite->getAddColor().r, 255);
    EXPECT_NEAR(sprite->getScaleX(), 1.1f, 0.01f);
    actions->update(0.1f);
    EXPECT_EQ(sprite->getAddColor().g, 0);
    EXPECT_NEAR(sprite->getScaleX(), 1.0f, 0.01f);
    actions->update(0.1f);
    EXPECT_LT(sprite->getOpacity(), 255);
    actions->update(0.15f);
    EXPECT_EQ(sprite->getParent(), nullptr) << "removed at the end";
    // Nothing holds it any more: the pool takes it back.
    for (int i = 0; i < 3; ++i) UpdateCPObjectPool();
    EXPECT_EQ(cpPool<CPSprite>().inUseCount(), 0u);
}

TEST_F(CPSpriteTest, AnAddColourProgramWithoutTheUniformLeavesTheModeOff)
{
    // The key holds a program that lacks "uAddColor".
    auto* lacking = new engine::CCGLProgram();
    // The shaders compile and link with only a position attribute and the matrix uniform.
    ASSERT_TRUE(lacking->initWithVertexShaderByteArray(
        "attribute vec4 a_position;\nvoid main() { gl_Position = CC_MVPMatrix * a_position; }\n",
        "#ifdef GL_ES\nprecision lowp float;\n#endif\nvoid main() { gl_FragColor = vec4(1.0); }\n"));
    lacking->addAttribute(kCCAttributeNamePosition, engine::kCCVertexAttrib_Position);
    ASSERT_TRUE(lacking->link());
    lacking->updateUniforms();
    engine::CCShaderCache::sharedShaderCache()->addProgram(lacking, "ShaderPositionTexture_AddColorMode");
    // The cache keeps the program under the add-mode key, so this reference can go.
    lacking->release();

    CPSprite* s = CPSprite::createWithTexture(solid(0xFFFFFFFF));
    s->setGrayColorMode(true);
    engine::CCGLProgram* before = s->getShaderProgram();
    // The switch fails as a whole: add mode stays off and the grey flag is cleared. The program
    // stays the grey program that was set before, as the next checks show.
    s->setAddColorMode();
    EXPECT_FALSE(s->isAddColorMode());
    EXPECT_FALSE(s->isGrayColorMode());
    EXPECT_EQ(s->getShaderProgram(), before);
}

} // namespace cp_sprite_test
