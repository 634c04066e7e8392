// Frames that would draw what the last one drew are left out: through the
// real director on a small scene (a label, a sprite, a coloured quad), idle
// frames reach no draw call, every visible change draws the next frame, a
// capture of the next swap gets a drawn frame, and the checking mode names
// the scene whose frame was taken as unchanged but drew other pixels.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/textures/CCTexture2D.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_unchanged_frames_test {

using namespace engine;
using namespace scenetest;

namespace {

double g_now = 500.0;

bool steppedClock(cc_timeval* tv)
{
    setTimeval(g_now, tv);
    return true;
}

class MarketScene : public CCScene {
public:
    static MarketScene* create()
    {
        MarketScene* scene = new MarketScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
};

// What reaches GL underneath the director's hashing entries.
struct Reached {
    int clears = 0;
    int draws = 0;
};
Reached g_reached;
CCGLFunctions g_underneath;

void countingClear(GLbitfield mask)
{
    ++g_reached.clears;
    g_underneath.Clear(mask);
}
void countingDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    ++g_reached.draws;
    g_underneath.DrawArrays(mode, first, count);
}
void countingDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    ++g_reached.draws;
    g_underneath.DrawElements(mode, count, type, indices);
}

const char* const kFaultLine = "was taken as unchanged but its pixels differ";

class UnchangedFramesTest : public GLSceneTest {
public:
    void SetUp() override
    {
        g_now = 500.0;
        CCDirector::setClock(&steppedClock);
        GLSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        g_underneath = g_ccGL;
        g_ccGL.Clear = &countingClear;
        g_ccGL.DrawArrays = &countingDrawArrays;
        g_ccGL.DrawElements = &countingDrawElements;

        scene = MarketScene::create();
        label = CCLabelTTF::create("A", "DejaVu Sans", 40);
        label->setPosition(CCPoint(200, 320));
        scene->addChild(label, 1);
        std::vector<unsigned char> white(16 * 16 * 4, 255);
        texture = new CCTexture2D();
        texture->initWithData(white.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CCSize(16, 16));
        texture->autorelease();
        sprite = CCSprite::createWithTexture(texture);
        sprite->setScale(6);
        sprite->setPosition(CCPoint(500, 320));
        scene->addChild(sprite, 2);
        quad = ColorQuad::create(ccc3(0, 0, 255), 100, 100);
        quad->setPosition(CCPoint(700, 100));
        scene->addChild(quad, 3);
        // Kept for the return after another scene replaced it.
        scene->retain();
        director->runWithScene(scene);
    }
    void TearDown() override
    {
        if (scene) {
            scene->release();
        }
        GLSceneTest::TearDown();
        g_ccGL.Clear = g_underneath.Clear;
        g_ccGL.DrawArrays = g_underneath.DrawArrays;
        g_ccGL.DrawElements = g_underneath.DrawElements;
        CCDirector::setClock(nullptr);
    }

    // One frame as the display link runs it, a thirtieth of a second on;
    // true when it reached GL's clear (it was drawn).
    bool frame()
    {
        g_reached = Reached();
        g_now += 1.0 / 30;
        director->mainLoop();
        return g_reached.clears > 0;
    }

    // Runs frames until one is left out; false when none is within a
    // bound far above the two a change takes to settle.
    bool settles()
    {
        for (int i = 0; i < 20; ++i) {
            if (!frame()) {
                return true;
            }
        }
        return false;
    }

    MarketScene* scene = nullptr;
    CCLabelTTF* label = nullptr;
    CCTexture2D* texture = nullptr;
    CCSprite* sprite = nullptr;
    ColorQuad* quad = nullptr;
};

struct Change {
    const char* name;
    std::function<void(UnchangedFramesTest&)> apply;
};

// What a player sees change, each through the engine's own setters.
std::vector<Change> visibleChanges()
{
    return {
        {"label text", [](UnchangedFramesTest& t) { t.label->setString("B"); }},
        {"sprite colour", [](UnchangedFramesTest& t) { t.sprite->setColor(ccc3(255, 0, 0)); }},
        {"sprite opacity", [](UnchangedFramesTest& t) { t.sprite->setOpacity(100); }},
        {"sprite hidden", [](UnchangedFramesTest& t) { t.sprite->setVisible(false); }},
        {"sprite shown", [](UnchangedFramesTest& t) { t.sprite->setVisible(true); }},
        {"sprite scaled", [](UnchangedFramesTest& t) { t.sprite->setScale(5); }},
        {"sprite texture rect", [](UnchangedFramesTest& t) { t.sprite->setTextureRect(CCRect(0, 0, 8, 16)); }},
        {"texture content",
         [](UnchangedFramesTest& t) {
             std::vector<unsigned char> green(16 * 16 * 4, 0);
             for (size_t i = 0; i < green.size(); i += 4) {
                 green[i + 1] = green[i + 3] = 255;
             }
             t.texture->initWithData(green.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CCSize(16, 16));
         }},
        {"quad colour drawn from client arrays", [](UnchangedFramesTest& t) { t.quad->setColor(ccc3(0, 255, 0)); }},
        {"z order", [](UnchangedFramesTest& t) { t.scene->reorderChild(t.quad, 0); }},
        {"node added", [](UnchangedFramesTest& t) { t.scene->addChild(ColorQuad::create(ccc3(255, 0, 0), 40, 40)); }},
        {"scene replaced", [](UnchangedFramesTest&) { CCDirector::sharedDirector()->replaceScene(CCScene::create()); }},
    };
}

} // namespace

TEST_F(UnchangedFramesTest, IdleFramesDrawNothingAndEveryVisibleChangeDrawsTheNextFrame)
{
    director->setSkipsUnchangedFrames(true);
    ASSERT_TRUE(frame()) << "the first frame draws";
    ASSERT_TRUE(settles()) << "an idle scene keeps drawing";
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(frame()) << "idle frame " << i;
        EXPECT_EQ(g_reached.draws, 0) << "idle frame " << i;
    }
    const unsigned int skipped = director->getSkippedFrames();

    for (const Change& change : visibleChanges()) {
        change.apply(*this);
        EXPECT_TRUE(frame()) << change.name << ": the frame after the change was left out";
        EXPECT_TRUE(settles()) << change.name << ": the scene keeps drawing after the change";
    }

    // A sprite moved by an action: every frame of the move is drawn.
    director->replaceScene(scene);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(settles());
    sprite->runAction(CCMoveBy::create(0.5f, CCPoint(120, 0)));
    int moves = 0;
    for (int i = 0; i < 20; ++i) {
        const CCPoint before = sprite->getPosition();
        const bool drawn = frame();
        if (!sprite->getPosition().equals(before)) {
            ++moves;
            EXPECT_TRUE(drawn) << "frame " << i << " of the move was left out";
        }
    }
    EXPECT_GE(moves, 10);
    EXPECT_TRUE(settles()) << "the scene keeps drawing after the move";
    EXPECT_GT(director->getSkippedFrames(), skipped);
}

// What the frame draws last changes, and with it the GL state the frame
// leaves behind (program, blend function, bound texture): the frame after
// the change is drawn once, the next one, which draws the same, is left out.
TEST_F(UnchangedFramesTest, AChangeOfWhatIsDrawnLastDrawsOneFrameNotTwo)
{
    std::vector<unsigned char> grey(16 * 16 * 4, 128);
    // Owned here until the end (the frames drain the autorelease pool).
    CCTexture2D* other = new CCTexture2D();
    other->initWithData(grey.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CCSize(16, 16));
    // The sprite's first texture outlives the change: its deletion would be
    // a change of its own.
    texture->retain();

    const std::vector<Change> changes = {
        {"the quad drawn last is hidden (another program ends the frame)",
         [](UnchangedFramesTest& t) { t.quad->setVisible(false); }},
        {"the sprite drawn last blends as the label drawn first",
         [](UnchangedFramesTest& t) { t.sprite->setBlendFunc(t.label->getBlendFunc()); }},
        {"the sprite drawn last turns opaque (blending off ends the frame)",
         [](UnchangedFramesTest& t) { t.sprite->setBlendFunc({GL_ONE, GL_ZERO}); }},
        {"the sprite drawn last shows another texture, kept alive elsewhere",
         [other](UnchangedFramesTest& t) { t.sprite->setTexture(other); }},
        {"the quad is shown again", [](UnchangedFramesTest& t) { t.quad->setVisible(true); }},
    };
    director->setSkipsUnchangedFrames(true);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(settles());
    for (const Change& change : changes) {
        change.apply(*this);
        EXPECT_TRUE(frame()) << change.name << ": the frame after the change was left out";
        EXPECT_FALSE(frame()) << change.name << ": the frame after that, which draws the same, was drawn too";
        ASSERT_TRUE(settles()) << change.name;
    }
    texture->release();
    other->release();
}

// A sprite drawn through a batch node, set again to the state it has: its
// quad is the same, the batch's buffers are left as they are and the frame
// is left out. A real change still draws.
TEST_F(UnchangedFramesTest, ABatchedSpriteSetToTheStateItHasDrawsNothing)
{
    director->setSkipsUnchangedFrames(true);
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture, 4);
    ASSERT_NE(batch, nullptr);
    CCSprite* batched = CCSprite::createWithTexture(texture);
    batched->setPosition(CCPoint(300, 500));
    batched->setScale(3);
    batch->addChild(batched);
    scene->addChild(batch, 4);

    const std::vector<std::pair<const char*, std::function<void()>>> sameAgain = {
        {"position", [&] { batched->setPosition(batched->getPosition()); }},
        {"scale", [&] { batched->setScale(3); }},
        {"colour", [&] { batched->setColor(batched->getColor()); }},
        {"texture rect", [&] { batched->setTextureRect(batched->getTextureRect()); }},
    };
    ASSERT_TRUE(frame());
    ASSERT_TRUE(settles());
    for (const auto& again : sameAgain) {
        again.second();
        EXPECT_FALSE(frame()) << again.first << " set to what it was: the frame was drawn";
    }
    batched->setPosition(CCPoint(320, 500));
    EXPECT_TRUE(frame()) << "a batched sprite moved: the frame was left out";
}

TEST_F(UnchangedFramesTest, ACaptureOfTheNextSwapGetsADrawnFrame)
{
    director->setSkipsUnchangedFrames(true);
    sprite->setColor(ccc3(255, 0, 0));
    ASSERT_TRUE(frame());
    ASSERT_TRUE(settles());

    auto rgba = std::make_shared<std::vector<unsigned char>>();
    window->readNextSwap(rgba);
    EXPECT_TRUE(frame()) << "the captured frame was left out";
    ASSERT_EQ(rgba->size(), 960u * 640u * 4u) << "the capture read nothing";
    const size_t at = (320u * 960u + 500u) * 4u; // the sprite's centre, rows from the bottom
    EXPECT_EQ(Pixel({(*rgba)[at], (*rgba)[at + 1], (*rgba)[at + 2]}), kRed);
}

TEST_F(UnchangedFramesTest, CheckingModeDrawsEveryFrameAndNamesTheSceneWhosePixelsChangedUnseen)
{
    testsupport::LogCapture log;
    director->setChecksUnchangedFrames(true);
    ASSERT_TRUE(frame());
    for (const Change& change : visibleChanges()) {
        if (std::string(change.name) == "scene replaced") {
            continue; // the fault below needs the market scene
        }
        change.apply(*this);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(frame()) << change.name << ": a checked frame was left out";
        }
    }
    EXPECT_FALSE(log.contains(kFaultLine)) << "a change the frames saw was reported";
    sprite->setColor(ccc3(255, 255, 255));
    sprite->setOpacity(255);
    for (int i = 0; i < 3; ++i) {
        frame();
    }

    // The sprite's texture changed behind the engine's GL table: the frame
    // is taken as unchanged, its pixels are not.
    GLint bound = 0;
    ::glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    ::glBindTexture(GL_TEXTURE_2D, texture->getName());
    std::vector<unsigned char> blue(16 * 16 * 4, 0);
    for (size_t i = 0; i < blue.size(); i += 4) {
        blue[i + 2] = blue[i + 3] = 255;
    }
    ::glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, blue.data());
    ::glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    EXPECT_TRUE(frame());
    ASSERT_EQ(log.count(kFaultLine), 1);
    for (const std::string& line : log.lines()) {
        if (line.find(kFaultLine) != std::string::npos) {
            EXPECT_NE(line.find("MarketScene"), std::string::npos) << line;
        }
    }
}

} // namespace cc_unchanged_frames_test
