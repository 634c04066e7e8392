// Joined sprite draws: consecutive sprites of one program, texture and
// blend function take one GL draw call, and the frame's pixels are those
// of one call per sprite; any other GL call between two sprites (here a
// texture upload) draws the waiting sprites first; programs that read more
// than the combined matrix are never joined.
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCImage.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteDrawBatch.h"
#include "engine/textures/CCTexture2D.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/engine/sprite_nodes/DrawBatchTestSupport.h"

namespace cc_sprite_draw_batch_test {

using namespace engine;
using namespace scenetest;
using namespace drawbatchtest;

namespace {

// An 8 x 8 texture (the caller owns it): the colour with a white top-left quarter,
// so that a sprite's orientation and texture coordinates show.
CCTexture2D* texture(unsigned int rgba)
{
    std::vector<unsigned char> pixels(8 * 8 * 4);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const unsigned int c = (x < 4 && y < 4) ? 0xFFFFFFFF : rgba;
            unsigned char* p = &pixels[(y * 8 + x) * 4];
            p[0] = c >> 24;
            p[1] = (c >> 16) & 0xFF;
            p[2] = (c >> 8) & 0xFF;
            p[3] = c & 0xFF;
        }
    }
    CCImage* image = new CCImage();
    EXPECT_TRUE(image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData, 8, 8, 8));
    CCTexture2D* tex = new CCTexture2D();
    tex->initWithImage(image);
    image->release();
    return tex;
}

// A program (the caller owns it) that also reads the time uniform, so its sprites draw one call
// each; it swaps red and green, so that a sprite drawn with the wrong
// program shows.
CCGLProgram* timedProgram()
{
    static const char* vertex =
        "attribute vec4 a_position;\n"
        "attribute vec2 a_texCoord;\n"
        "attribute vec4 a_color;\n"
        "varying vec2 v_texCoord;\n"
        "varying vec4 v_color;\n"
        "void main() { gl_Position = CC_MVPMatrix * a_position;\n"
        "  if (CC_Time.x < -1.0) gl_Position.x += 1.0;\n"
        "  v_texCoord = a_texCoord; v_color = a_color; }\n";
    static const char* fragment =
        "varying vec2 v_texCoord;\n"
        "varying vec4 v_color;\n"
        "uniform sampler2D CC_Texture0;\n"
        "void main() { gl_FragColor = v_color * texture2D(CC_Texture0, v_texCoord).grba; }\n";
    CCGLProgram* program = new CCGLProgram();
    program->initWithVertexShaderByteArray(vertex, fragment);
    program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    program->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
    program->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
    program->link();
    program->updateUniforms();
    return program;
}

// Writes one colour into a texture when drawn, as a node that updates a
// texture in the middle of a frame would.
class TextureRepaint : public CCNode {
public:
    TextureRepaint(CCTexture2D* texture, unsigned int rgba) : m_texture(texture), m_rgba(rgba) { autorelease(); }
    void draw() override
    {
        std::vector<unsigned char> pixels(8 * 8 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = m_rgba >> 24;
            pixels[i + 1] = (m_rgba >> 16) & 0xFF;
            pixels[i + 2] = (m_rgba >> 8) & 0xFF;
            pixels[i + 3] = m_rgba & 0xFF;
        }
        ccGLBindTexture2D(m_texture->getName());
        CC_GL(TexSubImage2D)(GL_TEXTURE_2D, 0, 0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }

private:
    CCTexture2D* m_texture;
    unsigned int m_rgba;
};

class SpriteDrawBatchTest : public RunningSceneTest {
protected:
    // A sprite of the texture, 40 x 40 points, its centre at (x, y).
    CCSprite* sprite(CCTexture2D* tex, float x, float y, float rotation = 0)
    {
        CCSprite* s = CCSprite::createWithTexture(tex);
        s->setScale(5);
        s->setRotation(rotation);
        s->setPosition(CCPoint(x, y));
        scene->addChild(s);
        return s;
    }
};

TEST_F(SpriteDrawBatchTest, ConsecutiveSpritesOfOneStateTakeOneCallAndDrawTheSamePixels)
{
    CCTexture2D* red = texture(0xFF0000FF);
    CCTexture2D* blue = texture(0x0000FFFF);
    CCTexture2D* half = texture(0x00FF0080);  // not premultiplied: another blend function
    struct Case {
        const char* name;
        // One letter per sprite, in drawing order: r, b (textures), h (the
        // texture with another blend function), t (red with the timed
        // program), o (red, its opacity at half).
        const char* sprites;
        int joinedCalls;
    };
    const Case cases[] = {
        {"twelve of one texture", "rrrrrrrrrrrr", 1},
        {"textures alternating", "rbrbrb", 6},
        {"runs of two textures", "rrrrbbbbrrrr", 3},
        {"another blend function in the middle", "rrrhhrrr", 3},
        {"the opacity of one sprite changes its colours only", "rrorro", 1},
        {"a program that reads the time", "rrtttrr", 5},
        {"one sprite of another program between joined ones", "rrtrr", 3},
        {"one sprite alone", "r", 1},
    };
    CCGLProgram* timed = timedProgram();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        const std::string letters = c.sprites;
        for (size_t i = 0; i < letters.size(); ++i) {
            // Overlapping, some turned, so that the drawing order shows.
            const float x = 100.0f + 30.0f * static_cast<float>(i), y = 200.0f + 7.0f * static_cast<float>(i % 3);
            const float rotation = (i % 4 == 1) ? 30.0f : 0.0f;
            const char k = letters[i];
            CCSprite* s = sprite(k == 'b' ? blue : (k == 'h' ? half : red), x, y, rotation);
            if (k == 't') {
                s->setShaderProgram(timed);
            }
            if (k == 'o') {
                s->setOpacity(128);
            }
        }
        const Frame single = drawFrame(director, false);
        const Frame joined = drawFrame(director, true);
        EXPECT_EQ(single.drawCalls, static_cast<int>(letters.size()));
        EXPECT_EQ(joined.drawCalls, c.joinedCalls);
        EXPECT_EQ(differences(single.pixels, joined.pixels), "");
        // Something was drawn: the first sprite's red is on the screen.
        EXPECT_EQ(readPixel(85, 185), kRed);
    }
    scene->removeAllChildren();
    for (CCObject* owned : std::initializer_list<CCObject*>{red, blue, half, timed}) {
        owned->release();
    }
}

TEST_F(SpriteDrawBatchTest, AGLCallBetweenTwoSpritesDrawsTheWaitingOnesFirst)
{
    // Red sprite, then a node that paints the same texture green, then a
    // sprite of that texture: each shows the texture as it was when drawn.
    CCTexture2D* tex = texture(0xFF0000FF);
    sprite(tex, 100, 200);
    TextureRepaint* repaint = new TextureRepaint(tex, 0x00FF00FF);
    scene->addChild(repaint);
    sprite(tex, 300, 200);
    DrawCallCounter counter;
    director->mainLoop();
    EXPECT_EQ(counter.calls(), 2);
    EXPECT_EQ(readPixel(85, 185), kRed);
    EXPECT_EQ(readPixel(285, 185), kGreen);
    EXPECT_EQ(CCSpriteDrawBatch::shared()->waitingQuads(), 0u);
    scene->removeAllChildren();
    tex->release();
}

TEST_F(SpriteDrawBatchTest, SpritesDrawnOutsideAFrameDrawAtOnce)
{
    CCTexture2D* tex = texture(0xFF0000FF);
    CCSprite* s = CCSprite::createWithTexture(tex);
    DrawCallCounter counter;
    s->draw();
    EXPECT_EQ(counter.calls(), 1);
    EXPECT_EQ(CCSpriteDrawBatch::shared()->waitingQuads(), 0u);
    tex->release();
}

TEST_F(SpriteDrawBatchTest, OnlyProgramsPlacingVerticesByTheCombinedMatrixAloneCanBeJoined)
{
    struct Case {
        const char* key;
        bool joinable;
    };
    const Case cases[] = {
        {kCCShader_PositionTextureColor, true},
        {kCCShader_PositionTextureColorAlphaTest, true},
        {kCCShader_PositionTextureA8Color, true},
        {kCCShader_PositionColor, true},
    };
    for (const Case& c : cases) {
        CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(c.key);
        ASSERT_NE(program, nullptr) << c.key;
        EXPECT_EQ(program->placesVerticesByMVPOnly(), c.joinable) << c.key;
    }
    CCGLProgram* timed = timedProgram();
    EXPECT_FALSE(timed->placesVerticesByMVPOnly());
    timed->release();
}

} // namespace

} // namespace cc_sprite_draw_batch_test
