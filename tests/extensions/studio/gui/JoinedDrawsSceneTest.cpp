// A screen of mixed content drawn with consecutive sprite draws joined and
// drawn one call per sprite: sprites of one image in rows, a text label, a
// scale-9 panel, a stencil-clipped and a scissor-clipped panel whose
// sprites overflow them, and coloured quads drawn by their own GL calls
// between sprites. The two frames must have the same pixels, and the
// joined one must take fewer draw calls.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTextureCache.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "tests/engine/sprite_nodes/DrawBatchTestSupport.h"
#include "tests/engine/textures/TextureTestSupport.h"
#include "tests/extensions/studio/gui/WidgetTestSupport.h"
#include "tests/support/TemporaryFolders.h"

namespace joined_draws_scene_test {

using namespace engine;
using namespace engine::gui;
using namespace scenetest;
using namespace drawbatchtest;

namespace {

class JoinedDrawsSceneTest : public widgettest::WidgetSceneTest {
protected:
    void TearDown() override
    {
        std::remove(m_image.c_str());
        widgettest::WidgetSceneTest::TearDown();
    }

    // A 16 x 16 image: four coloured quarters, so that position, turn and
    // texture coordinates all show.
    std::string image()
    {
        m_image = testsupport::temporaryPath("joined-draws-" + std::to_string(::getpid()) + ".png");
        return texturetest::writePNG(m_image, 16, 16, texturetest::makePixels(16, 16, [](int x, int y) {
                                         if (x < 8) return y < 8 ? 0xFF0000FFu : 0x00FF00FFu;
                                         return y < 8 ? 0x0000FFFFu : 0xFFFF0080u;
                                     }));
    }

    std::string m_image;
};

// Sprites of the image in a row from (x, y), each turned a little more.
void row(CCNode* parent, const std::string& file, int count, float x, float y, float step, bool asWidgetNodes)
{
    for (int i = 0; i < count; ++i) {
        CCSprite* s = CCSprite::create(file.c_str());
        s->setPosition(CCPoint(x + step * static_cast<float>(i), y));
        s->setRotation(static_cast<float>(i * 11));
        s->setScale(1.0f + 0.25f * static_cast<float>(i % 3));
        s->setOpacity(static_cast<GLubyte>(255 - 20 * (i % 5)));
        if (asWidgetNodes) {
            static_cast<Widget*>(parent)->addNode(s);
        } else {
            parent->addChild(s);
        }
    }
}

TEST_F(JoinedDrawsSceneTest, MixedScreenDrawsTheSamePixelsWithFewerCalls)
{
    const std::string file = image();
    CCNode* root = CCNode::create();
    scene->addChild(root);

    row(root, file, 12, 40, 600, 24, false);
    // A quad of another kind between two rows of the same image.
    ColorQuad* band = ColorQuad::create(ccc3(0, 0, 255), 420, 20);
    band->setPosition(CCPoint(30, 585));
    root->addChild(band);
    row(root, file, 12, 52, 590, 24, false);

    CCLabelTTF* label = CCLabelTTF::create("Joined draws", "sans", 24);
    label->setPosition(CCPoint(600, 600));
    root->addChild(label);

    extension::CCScale9Sprite* panel9 = extension::CCScale9Sprite::create(file.c_str());
    ASSERT_NE(panel9, nullptr);
    panel9->setPreferredSize(CCSize(200, 90));
    panel9->setPosition(CCPoint(800, 560));
    root->addChild(panel9);
    row(root, file, 6, 720, 560, 30, false);

    const LayoutClippingType types[] = {LAYOUT_CLIPPING_STENCIL, LAYOUT_CLIPPING_SCISSOR};
    float top = 420;
    for (LayoutClippingType type : types) {
        Layout* clip = Layout::create();
        clip->setSize(CCSize(220, 80));
        clip->setPosition(CCPoint(100, top));
        clip->setClippingType(type);
        clip->setClippingEnabled(true);
        // Behind, inside and beyond the clip, then a quad of its own.
        ColorQuad* back = ColorQuad::create(ccc3(128, 0, 0), 220, 80);
        clip->addNode(back, -1);
        row(clip, file, 14, -20, 40, 20, true);
        ColorQuad* over = ColorQuad::create(ccc3(0, 128, 0), 40, 200);
        over->setPosition(CCPoint(150, -60));
        clip->addNode(over);
        row(clip, file, 5, 180, 10, 20, true);
        root->addChild(clip);
        // After the clip, sprites of the same image that overlap its box:
        // they must not be clipped.
        row(root, file, 8, 90, top + 40, 35, false);
        top -= 200;
    }

    const Frame single = drawFrame(director, false);
    const Frame joined = drawFrame(director, true);
    EXPECT_EQ(differences(single.pixels, joined.pixels), "");
    EXPECT_LT(joined.drawCalls, single.drawCalls - 40) << single.drawCalls << " calls one by one";
    // The band drawn between the rows shows beyond them.
    EXPECT_EQ(readPixel(420, 595), kBlue);
    CCPoolManager::sharedPoolManager()->pop();
}

} // namespace

} // namespace joined_draws_scene_test
