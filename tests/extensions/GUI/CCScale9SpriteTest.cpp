// The scale-9 sprite: how the region is cut and stretched (read back from
// the frame buffer, upright and stored rotated), default thirds, a centre
// of zero width, copies with other cap insets, colour and opacity across
// rebuilds, and images or frames that can not be had.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/base/CCArray.h"
#include "engine/platform/CCEGLView.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "tests/engine/textures/TextureTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"

namespace cc_scale9_sprite_test {

using namespace engine;
using engine::extension::CCScale9Sprite;

namespace {

// A fresh folder for the test's image files, removed afterwards.
class TempDir {
public:
    TempDir()
    {
        const std::string made = testsupport::makeTemporaryFolder("scale9-test-");
        m_path = (made.empty() ? testsupport::temporaryBase() : made) + "/";
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

// The panel image: 12 x 9 pixels in a 3 x 3 grid of colours whose columns
// are 2, 7 and 3 pixels wide and whose rows are 1, 5 and 3 pixels high
// (from the top), so that cap insets (2, 1, 7, 5) cut it along its colour
// borders and every piece is one colour.
const int kImageW = 12, kImageH = 9;
const int kColumnEnds[3] = {2, 9, 12};
const int kRowEnds[3] = {1, 6, 9};
const CCRect kInsets(2, 1, 7, 5);
const unsigned int kBlocks[3][3] = {
    {0xFF0000FF, 0x00FF00FF, 0x0000FFFF},
    {0xFFFF00FF, 0xFF00FFFF, 0x00FFFFFF},
    {0xFFFFFFFF, 0x808080FF, 0xFF8000FF},
};

int blockOf(const int* ends, int v)
{
    return v < ends[0] ? 0 : (v < ends[1] ? 1 : 2);
}

// The image's colour at (x, y), y from the top.
unsigned int imageAt(int x, int y)
{
    return kBlocks[blockOf(kRowEnds, y)][blockOf(kColumnEnds, x)];
}

// Where the upright and the rotated copy lie in the 64 x 64 sheet. The
// rotated copy is the image turned a quarter clockwise (9 wide, 12 high):
// the image's left column is its top row.
const int kPlainX = 0, kRotatedX = 16;

std::vector<unsigned char> sheetPixels()
{
    return texturetest::makePixels(64, 64, [](int x, int y) -> unsigned int {
        if (x >= kPlainX && x < kPlainX + kImageW && y < kImageH) {
            return imageAt(x - kPlainX, y);
        }
        if (x >= kRotatedX && x < kRotatedX + kImageH && y < kImageW) {
            const int tx = x - kRotatedX;
            return imageAt(y, kImageH - 1 - tx);
        }
        return 0;
    });
}

// One axis of the expected picture: the image coordinate that a pixel
// `local` of a panel of `size` shows, for caps of `before` and `after`
// image pixels around a middle of `middle` image pixels stretched over the
// rest; -1 when the middle is empty and the pixel falls in it.
int imageCoordinate(int local, int size, int before, int middle, int after, int imageSize)
{
    if (local < before) {
        return local;
    }
    if (local >= size - after) {
        return imageSize - (size - local);
    }
    const int span = size - before - after;
    return middle > 0 && span > 0 ? before + (local - before) * middle / span : -1;
}

class Scale9Test : public texturetest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        sheetFile = texturetest::writePNG(dir.file("panel.png"), 64, 64, sheetPixels());
        texture = CCTextureCache::sharedTextureCache()->addImage(sheetFile.c_str());
        ASSERT_NE(texture, nullptr);
        // Nearest sampling, so that stretched pieces show their colours up
        // to the last pixel.
        texture->setAliasTexParameters();
        // Nodes are culled against the director's visible area: the view
        // is the window, one point a pixel.
        CCEGLView* view = CCEGLView::sharedOpenGLView();
        view->setFrameSize(texturetest::kWindowSize, texturetest::kWindowSize);
        view->setDesignResolutionSize(texturetest::kWindowSize, texturetest::kWindowSize, kResolutionShowAll);
        CCDirector::sharedDirector()->setOpenGLView(view);
    }
    void TearDown() override
    {
        if (CCDirector* director = CCDirector::existingDirector()) {
            director->purgeDirector();
        }
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        GLTest::TearDown();
    }

    CCSpriteFrame* plainFrame() { return CCSpriteFrame::createWithTexture(texture, CCRect(kPlainX, 0, kImageW, kImageH)); }
    CCSpriteFrame* rotatedFrame()
    {
        return CCSpriteFrame::createWithTexture(texture, CCRect(kRotatedX, 0, kImageW, kImageH), true, CCPoint(0, 0),
                                                CCSize(kImageW, kImageH));
    }

    // Draws the panel with its bottom left corner at (ox, oy) in a fresh
    // frame.
    void draw(CCScale9Sprite* panel)
    {
        startFrame();
        panel->setAnchorPoint(CCPoint(0, 0));
        panel->setPosition(CCPoint(kOrigin, kOrigin));
        panel->visit();
        glFinish();
    }

    // Compares the whole frame with the image cut by `insets` and stretched
    // to `size` at the origin; black around it and in an empty middle.
    ::testing::AssertionResult frameShows(const CCSize& size, const CCRect& insets)
    {
        const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
        const int left = static_cast<int>(insets.origin.x), top = static_cast<int>(insets.origin.y);
        const int middleW = static_cast<int>(insets.size.width), middleH = static_cast<int>(insets.size.height);
        const int right = kImageW - left - middleW, bottom = kImageH - top - middleH;
        std::vector<unsigned char> rgba(texturetest::kWindowSize * texturetest::kWindowSize * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, texturetest::kWindowSize, texturetest::kWindowSize, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int wrong = 0;
        std::ostringstream first;
        for (int y = 0; y < texturetest::kWindowSize; ++y) {
            for (int x = 0; x < texturetest::kWindowSize; ++x) {
                unsigned int expected = 0;
                const int lx = x - kOrigin, lyFromTop = kOrigin + h - 1 - y;
                if (lx >= 0 && lx < w && lyFromTop >= 0 && lyFromTop < h) {
                    const int ix = imageCoordinate(lx, w, left, middleW, right, kImageW);
                    const int iy = imageCoordinate(lyFromTop, h, top, middleH, bottom, kImageH);
                    expected = (ix < 0 || iy < 0) ? 0 : imageAt(ix, iy);
                }
                const unsigned char* p = &rgba[(size_t(y) * texturetest::kWindowSize + x) * 4];
                const texturetest::Pixel got{p[0], p[1], p[2], p[3]};
                if (!texturetest::near(got, expected >> 24, (expected >> 16) & 0xFF, (expected >> 8) & 0xFF)) {
                    if (wrong++ < 5) {
                        first << " (" << x << ", " << y << ") is (" << got.r << ", " << got.g << ", " << got.b
                              << "), expected 0x" << std::hex << (expected >> 8) << std::dec << ";";
                    }
                }
            }
        }
        if (wrong == 0) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << wrong << " pixels differ:" << first.str();
    }

    static const int kOrigin = 8;
    TempDir dir;
    std::string sheetFile;
    CCTexture2D* texture = nullptr;
};

// The colours of the pieces in the batch node.
std::vector<std::string> pieceColours(CCScale9Sprite* panel)
{
    std::vector<std::string> out;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(panel->getBatchNode()->getChildren(), child)
    {
        CCSprite* piece = static_cast<CCSprite*>(child);
        const ccColor3B c = piece->getColor();
        out.push_back(std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "/" +
                      std::to_string(piece->getOpacity()));
    }
    return out;
}

TEST_F(Scale9Test, CornersKeepTheirSizeWhileEdgesAndCentreStretch)
{
    CCScale9Sprite* panel = CCScale9Sprite::createWithSpriteFrame(plainFrame(), kInsets);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getBatchNode()->getChildrenCount(), 9u);
    EXPECT_TRUE(panel->getOriginalSize().equals(CCSize(kImageW, kImageH)));
    EXPECT_TRUE(panel->getContentSize().equals(CCSize(kImageW, kImageH)));

    // At its own size the panel is the image; then stretched both ways, and
    // narrower than its image in one direction (the middle shrinks).
    draw(panel);
    EXPECT_TRUE(frameShows(CCSize(kImageW, kImageH), kInsets));
    for (const CCSize& size : {CCSize(48, 40), CCSize(7, 30)}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        panel->setPreferredSize(size);
        EXPECT_TRUE(panel->getPreferredSize().equals(size));
        draw(panel);
        EXPECT_TRUE(frameShows(size, kInsets));
    }
}

TEST_F(Scale9Test, ARotatedRegionIsCutLikeTheUprightOneThroughCapInsetsOrTheFourInsets)
{
    CCScale9Sprite* panel = CCScale9Sprite::createWithSpriteFrame(rotatedFrame(), kInsets);
    ASSERT_NE(panel, nullptr);
    panel->setPreferredSize(CCSize(40, 33));
    draw(panel);
    EXPECT_TRUE(frameShows(CCSize(40, 33), kInsets));

    // The four insets name the same margins on a rotated region as on an
    // upright one; setting them keeps the content size.
    CCScale9Sprite* byInsets = CCScale9Sprite::createWithSpriteFrame(rotatedFrame());
    ASSERT_NE(byInsets, nullptr);
    byInsets->setPreferredSize(CCSize(40, 33));
    byInsets->setInsetLeft(2);
    byInsets->setInsetTop(1);
    byInsets->setInsetRight(3);
    byInsets->setInsetBottom(3);
    EXPECT_TRUE(byInsets->getEffectiveCapInsets().equals(kInsets));
    EXPECT_TRUE(byInsets->getContentSize().equals(CCSize(40, 33)));
    draw(byInsets);
    EXPECT_TRUE(frameShows(CCSize(40, 33), kInsets));

    // A new frame drops the insets and takes the frame's size.
    byInsets->setSpriteFrame(plainFrame());
    EXPECT_EQ(byInsets->getInsetLeft(), 0);
    EXPECT_EQ(byInsets->getInsetBottom(), 0);
    EXPECT_FALSE(byInsets->isSpriteFrameRotated());
    EXPECT_TRUE(byInsets->getContentSize().equals(CCSize(kImageW, kImageH)));
}

TEST_F(Scale9Test, ACentreOfZeroWidthOrHeightLeavesAGapInsteadOfDividingByZero)
{
    // (2, 1, 0, 5): the middle column is empty and the right column is all
    // the image from x = 2; likewise for an empty middle row.
    const CCRect cases[] = {CCRect(2, 1, 0, 5), CCRect(2, 1, 7, 0), CCRect(2, 1, 0, 0)};
    for (const CCRect& insets : cases) {
        SCOPED_TRACE(testing::Message() << "insets " << insets.origin.x << "," << insets.origin.y << ","
                                        << insets.size.width << "," << insets.size.height);
        CCScale9Sprite* panel = CCScale9Sprite::createWithSpriteFrame(plainFrame(), insets);
        ASSERT_NE(panel, nullptr);
        panel->setPreferredSize(CCSize(44, 30));
        draw(panel);
        CCObject* child = nullptr;
        CCARRAY_FOREACH(panel->getBatchNode()->getChildren(), child)
        {
            CCSprite* piece = static_cast<CCSprite*>(child);
            EXPECT_TRUE(std::isfinite(piece->getScaleX()) && std::isfinite(piece->getScaleY()));
            EXPECT_TRUE(std::isfinite(piece->getPosition().x) && std::isfinite(piece->getPosition().y));
        }
        EXPECT_TRUE(frameShows(CCSize(44, 30), insets));
    }
}

TEST_F(Scale9Test, ZeroRectAndInsetsMeanTheWholeTextureInThirds)
{
    const std::string file = texturetest::writePNG(dir.file("plain.png"), 90, 60, 0x336699FF);
    CCScale9Sprite* panel = CCScale9Sprite::create(file.c_str());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->getSpriteRect().equals(CCRect(0, 0, 90, 60)));
    EXPECT_TRUE(panel->getCapInsets().equals(CCRect()));
    EXPECT_TRUE(panel->getEffectiveCapInsets().equals(CCRect(30, 20, 30, 20)));
    EXPECT_TRUE(panel->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));

    // Every rebuild through the initialiser re-centres the anchor; cap
    // insets keep the content size.
    panel->setAnchorPoint(CCPoint(0, 0));
    panel->setPreferredSize(CCSize(200, 100));
    panel->setCapInsets(CCRect(10, 10, 70, 40));
    EXPECT_TRUE(panel->getContentSize().equals(CCSize(200, 100)));
    EXPECT_TRUE(panel->getOriginalSize().equals(CCSize(90, 60)));
    EXPECT_TRUE(panel->initWithFile(file.c_str()));
    EXPECT_TRUE(panel->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    EXPECT_TRUE(panel->getContentSize().equals(CCSize(90, 60)));
}

TEST_F(Scale9Test, ACopyWithOtherCapInsetsLeavesItsSourceIntact)
{
    for (bool rotated : {false, true}) {
        SCOPED_TRACE(rotated ? "rotated" : "upright");
        CCScale9Sprite* source =
            CCScale9Sprite::createWithSpriteFrame(rotated ? rotatedFrame() : plainFrame(), kInsets);
        ASSERT_NE(source, nullptr);
        source->setPreferredSize(CCSize(40, 30));
        CCSpriteBatchNode* sourceBatch = source->getBatchNode();

        CCScale9Sprite* copy = source->resizableSpriteWithCapInsets(CCRect(1, 1, 1, 1));
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy->getBatchNode(), sourceBatch);
        EXPECT_EQ(copy->getBatchNode()->getTexture(), texture);
        EXPECT_EQ(copy->isSpriteFrameRotated(), rotated);
        EXPECT_TRUE(copy->getSpriteRect().equals(source->getSpriteRect()));
        EXPECT_TRUE(copy->getEffectiveCapInsets().equals(CCRect(1, 1, 1, 1)));

        EXPECT_EQ(source->getBatchNode(), sourceBatch);
        EXPECT_EQ(sourceBatch->getParent(), source);
        EXPECT_EQ(sourceBatch->getChildrenCount(), 9u);
        draw(source);
        EXPECT_TRUE(frameShows(CCSize(40, 30), kInsets));

        // The copy draws the same region (at its own size, whatever the
        // cut, the image as it is).
        draw(copy);
        EXPECT_TRUE(frameShows(CCSize(kImageW, kImageH), CCRect(1, 1, 1, 1)));
    }
    EXPECT_EQ(CCScale9Sprite::create()->resizableSpriteWithCapInsets(kInsets), nullptr);
}

TEST_F(Scale9Test, ColourAndOpacityNeedAnImageAndSurviveARebuild)
{
    CCScale9Sprite* panel = CCScale9Sprite::create();
    ASSERT_NE(panel, nullptr);
    panel->setColor(ccc3(255, 0, 0));
    panel->setOpacity(10);
    panel->setOpacityModifyRGB(true);
    EXPECT_TRUE(ccc3BEqual(panel->getColor(), ccWHITE));
    EXPECT_EQ(panel->getOpacity(), 255);
    EXPECT_FALSE(panel->isOpacityModifyRGB());
    panel->setCapInsets(kInsets);  // no image: nothing
    EXPECT_EQ(panel->getBatchNode(), nullptr);

    panel->setSpriteFrame(plainFrame());
    panel->setColor(ccc3(0, 128, 255));
    panel->setOpacity(100);
    const std::vector<std::string> tinted(9, "0,128,255/100");
    EXPECT_EQ(pieceColours(panel), tinted);

    // A rebuild gives new pieces the colour and opacity of the old ones.
    panel->setCapInsets(kInsets);
    EXPECT_EQ(pieceColours(panel), tinted);

    // A parent cascading its colour hands its values to the pieces.
    panel->updateDisplayedColor(ccc3(255, 255, 0));
    panel->updateDisplayedOpacity(50);
    EXPECT_EQ(pieceColours(panel), std::vector<std::string>(9, "255,255,0/50"));
}

TEST_F(Scale9Test, MissingImagesAndFramesGiveAnEmptySpriteOrNull)
{
    testsupport::LogCapture log;
    CCScale9Sprite* missingFile = CCScale9Sprite::create(dir.file("nothing.png").c_str());
    ASSERT_NE(missingFile, nullptr);
    EXPECT_EQ(missingFile->getBatchNode(), nullptr);
    EXPECT_EQ(missingFile->getChildrenCount(), 0u);
    draw(missingFile);
    EXPECT_TRUE(frameShows(CCSize(0, 0), kInsets));

    log.clear();
    EXPECT_EQ(CCScale9Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_EQ(log.count("Could not allocate CCScale9Sprite()"), 1);
    EXPECT_EQ(CCScale9Sprite::createWithSpriteFrameName("no such frame", kInsets), nullptr);

    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(plainFrame(), "panel.png");
    CCScale9Sprite* named = CCScale9Sprite::createWithSpriteFrameName("panel.png", kInsets);
    ASSERT_NE(named, nullptr);
    EXPECT_TRUE(named->getSpriteRect().equals(CCRect(kPlainX, 0, kImageW, kImageH)));
}

} // namespace

} // namespace cc_scale9_sprite_test
