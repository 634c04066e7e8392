// The sprite batch node: thousands of sprites in one draw call, the atlas
// growing, atlas indices kept in drawing order through adds, removals and
// reordering, and dispose and restore of the batch's texture.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/engine/sprite_nodes/SpriteTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_sprite_batch_node_test {

using namespace engine;
using namespace spritetest;
using texturetest::TempDir;

namespace {

class BatchTest : public texturetest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        sheetFile = texturetest::writePNG(dir.file("sheet.png"), 64, 64, sheetPixels());
        texture = CCTextureCache::sharedTextureCache()->addImage(sheetFile.c_str());
        ASSERT_NE(texture, nullptr);
    }
    void TearDown() override
    {
        CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        GLTest::TearDown();
    }

    CCSprite* piece(int z = 0)
    {
        CCSprite* sprite = CCSprite::createWithTexture(texture, CCRect(0, 0, 16, 8));
        sprite->setAnchorPoint(CCPoint(0, 0));
        sprite->setZOrder(z);
        return sprite;
    }

    // The atlas index of every descendant, in descendant order.
    static std::vector<unsigned int> indices(CCSpriteBatchNode* batch)
    {
        std::vector<unsigned int> out;
        CCObject* object = nullptr;
        CCARRAY_FOREACH(batch->getDescendants(), object)
        {
            out.push_back(static_cast<CCSprite*>(object)->getAtlasIndex());
        }
        return out;
    }

    // The bottom left x of quad i in the atlas.
    static float quadX(CCSpriteBatchNode* batch, unsigned int i)
    {
        return batch->getTextureAtlas()->getQuads()[i].bl.vertices.x;
    }

    TempDir dir;
    std::string sheetFile;
    CCTexture2D* texture = nullptr;
};

TEST_F(BatchTest, FiveThousandSpritesDrawInOneCall)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture, 0);
    ASSERT_NE(batch, nullptr);
    for (int i = 0; i < 5000; ++i) {
        CCSprite* sprite = piece();
        // Spread over the 64 x 64 window; the last ones go on top.
        sprite->setPosition(CCPoint(static_cast<float>((i * 7) % 48), static_cast<float>((i * 13) % 56)));
        batch->addChild(sprite);
    }
    CCSprite* last = piece();
    last->setPosition(CCPoint(20, 30));
    batch->addChild(last);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 5001u);

    testsupport::GLRecorder gl(true);
    startFrame();
    batch->visit();
    EXPECT_EQ(gl.count("DrawElements"), 1);
    EXPECT_EQ(gl.count("DrawArrays"), 0);
    EXPECT_TRUE(quadrantsAre(20, 30, kUpright));
}

TEST_F(BatchTest, TheAtlasGrowsByAThirdWhenFull)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture, 0);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29u);
    std::vector<unsigned int> capacities;
    for (int i = 0; i < 55; ++i) {
        batch->addChild(piece());
        capacities.push_back(batch->getTextureAtlas()->getCapacity());
    }
    EXPECT_EQ(capacities[28], 29u);
    EXPECT_EQ(capacities[29], 40u);  // the 30th sprite
    EXPECT_EQ(capacities[39], 40u);
    EXPECT_EQ(capacities[40], 54u);
    EXPECT_EQ(capacities[54], 73u);
}

TEST_F(BatchTest, SpritesPastTheSixteenBitLimitStayOutOfTheTree)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture, 0);
    for (unsigned int i = 0; i + 1 < kCCTextureAtlasMaxQuads; ++i) {
        batch->addChild(piece(static_cast<int>(i % 3)));
    }
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), kCCTextureAtlasMaxQuads) << "the growth stops at the limit";

    testsupport::LogCapture log;
    // One quad is left: a sprite with a child needs two, and goes whole.
    CCSprite* pair = piece();
    CCSprite* pairChild = piece();
    pair->addChild(pairChild);
    batch->addChild(pair);
    EXPECT_EQ(pair->getParent(), nullptr);
    EXPECT_EQ(pairChild->getBatchNode(), nullptr);

    CCSprite* last = piece(-1);
    batch->addChild(last);
    ASSERT_EQ(last->getParent(), batch);
    CCSprite* extra = piece(5);
    batch->addChild(extra);
    EXPECT_EQ(extra->getParent(), nullptr);
    // Nor does a sprite in the full batch take a child.
    CCSprite* orphan = piece();
    last->addChild(orphan);
    EXPECT_EQ(orphan->getParent(), nullptr);
    EXPECT_EQ(log.count("CCSpriteBatchNode"), 3);

    EXPECT_EQ(batch->getChildrenCount(), kCCTextureAtlasMaxQuads);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), kCCTextureAtlasMaxQuads);
    // Sorting and the transforms of the next frame stay inside the atlas.
    startFrame();
    batch->visit();
    const std::vector<unsigned int> got = indices(batch);
    ASSERT_EQ(got.size(), kCCTextureAtlasMaxQuads);
    for (unsigned int i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], i);
    }
}

TEST_F(BatchTest, AtlasIndicesFollowTheTreeThroughAddsAndRemovals)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture, 0);

    // A sprite with two children: three consecutive indices in tree order.
    CCSprite* parent = piece();
    CCSprite* first = piece();
    CCSprite* second = piece();
    parent->addChild(first);
    parent->addChild(second);
    batch->addChild(parent);
    EXPECT_EQ(parent->getAtlasIndex(), 0u);
    EXPECT_EQ(first->getAtlasIndex(), 1u);
    EXPECT_EQ(second->getAtlasIndex(), 2u);
    EXPECT_EQ(first->getBatchNode(), batch);

    // A child added to a sprite already in the batch joins it.
    CCSprite* late = piece();
    second->addChild(late);
    EXPECT_EQ(late->getAtlasIndex(), 3u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 4u);

    // Removing the parent takes its whole subtree out of the atlas.
    CCSprite* a = piece();
    CCSprite* b = piece();
    batch->addChild(a);
    batch->addChild(b);
    batch->removeChild(parent, true);
    EXPECT_EQ(indices(batch), (std::vector<unsigned int>{0, 1}));
    EXPECT_EQ(a->getAtlasIndex(), 0u);
    EXPECT_EQ(b->getAtlasIndex(), 1u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2u);
    EXPECT_EQ(first->getBatchNode(), nullptr);
    EXPECT_EQ(first->getAtlasIndex(), kCCSpriteIndexNotInitialized);

    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(batch->getDescendants()->count(), 0u);
    EXPECT_EQ(a->getBatchNode(), nullptr);

    // Only sprites of the batch's texture are taken.
    testsupport::LogCapture log;
    CCImage* image = texturetest::makeImage(2, 2, 0xFFFFFFFF);
    CCTexture2D* other = CCTextureCache::sharedTextureCache()->addUIImage(image, "other");
    image->release();
    batch->addChild(CCSprite::createWithTexture(other));
    batch->addChild(CCNode::create());
    EXPECT_EQ(batch->getDescendants()->count(), 0u);
    EXPECT_EQ(log.count("only free sprites"), 2);
}

// The ways the engine itself puts a sprite in a batch (tile layers and the
// like) refuse a sprite with a node under it that the batch can not draw as
// a sprite of its texture, as adding it does; nothing of it enters the batch.
TEST_F(BatchTest, EveryWayIntoTheBatchRefusesASpriteWithANodeItCanNotDraw)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture, 0);
    CCImage* image = texturetest::makeImage(2, 2, 0xFFFFFFFF);
    CCTexture2D* other = CCTextureCache::sharedTextureCache()->addUIImage(image, "other");
    image->release();
    struct Case {
        const char* way;
        std::function<void(CCSprite*)> put;
    } cases[] = {
        {"setBatchNode", [&](CCSprite* s) { s->setBatchNode(batch); }},
        {"addSpriteWithoutQuad", [&](CCSprite* s) { batch->addSpriteWithoutQuad(s, 0, 1); }},
        {"insertQuadFromSprite", [&](CCSprite* s) { batch->insertQuadFromSprite(s, 0); }},
        {"addChild", [&](CCSprite* s) { batch->addChild(s); }},
    };
    for (const Case& c : cases) {
        for (bool plainNode : {true, false}) {
            SCOPED_TRACE(std::string(c.way) + (plainNode ? " with a plain node" : " with another texture"));
            CCSprite* sprite = piece();
            CCSprite* middle = piece();
            middle->addChild(plainNode ? CCNode::create() : CCSprite::createWithTexture(other));
            sprite->addChild(middle);
            testsupport::LogCapture log;
            c.put(sprite);
            EXPECT_EQ(sprite->getBatchNode(), nullptr);
            EXPECT_EQ(sprite->getParent(), nullptr);
            EXPECT_EQ(batch->getDescendants()->count(), 0u);
            EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
            EXPECT_EQ(log.count("with only such sprites under them") + log.count("that are not sprites of the batch"),
                      1);
        }
    }
}

TEST_F(BatchTest, SortingPutsNegativeChildrenBeforeTheirParentAndSwapsTheirQuads)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture, 0);
    CCSprite* parent = piece();
    parent->setPosition(CCPoint(1, 0));
    batch->addChild(parent);
    CCSprite* behind = piece();
    behind->setPosition(CCPoint(2, 0));
    parent->addChild(behind, -1);
    startFrame();
    batch->visit();  // sorts, then writes the quads
    EXPECT_EQ(behind->getAtlasIndex(), 0u);
    EXPECT_EQ(parent->getAtlasIndex(), 1u);
    EXPECT_FLOAT_EQ(quadX(batch, 0), 3.0f);  // the child, in batch space
    EXPECT_FLOAT_EQ(quadX(batch, 1), 1.0f);
    EXPECT_EQ(batch->getDescendants()->objectAtIndex(0), behind);

    // Sorting an ordered batch again moves nothing.
    batch->reorderBatch(true);
    batch->sortAllChildren();
    EXPECT_EQ(indices(batch), (std::vector<unsigned int>{0, 1}));
    EXPECT_FLOAT_EQ(quadX(batch, 0), 3.0f);

    // A reorder among the batch's children changes the drawing order.
    CCSprite* top = piece();
    batch->addChild(top, 5);
    batch->reorderChild(top, -5);
    batch->sortAllChildren();
    EXPECT_EQ(top->getAtlasIndex(), 0u);
    EXPECT_EQ(indices(batch), (std::vector<unsigned int>{0, 1, 2}));
}

TEST_F(BatchTest, SpritesInTheBatchAreTransformedIntoBatchSpace)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture, 0);
    CCSprite* moved = piece();
    moved->setPosition(CCPoint(30, 40));
    batch->addChild(moved);
    CCSprite* turned = piece();
    // Half a turn about its centre: upside down and mirrored.
    turned->setAnchorPoint(CCPoint(0.5f, 0.5f));
    turned->setPosition(CCPoint(8, 4));
    turned->setRotation(180);
    batch->addChild(turned);
    CCSprite* hidden = piece();
    hidden->setPosition(CCPoint(40, 10));
    batch->addChild(hidden);
    startFrame();
    batch->visit();
    EXPECT_TRUE(quadrantsAre(30, 40, kUpright));
    EXPECT_TRUE(quadrantsAre(0, 0, {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000}));
    EXPECT_TRUE(quadrantsAre(40, 10, kUpright));

    // A later move, fade and hide reach the atlas.
    moved->setPosition(CCPoint(30, 20));
    moved->setOpacity(128);
    hidden->setVisible(false);
    startFrame();
    batch->visit();
    EXPECT_TRUE(quadrantsAre(30, 20, {0x800000, 0x008000, 0x000080, 0x808080}));
    EXPECT_TRUE(texturetest::pixelIs(33, 46, 0, 0, 0));
    EXPECT_TRUE(texturetest::pixelIs(43, 16, 0, 0, 0));
}

TEST_F(BatchTest, AddSpriteWithoutQuadInsertsByAtlasIndex)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(texture, 0);
    CCSprite* two = piece();
    CCSprite* seven = piece();
    batch->addSpriteWithoutQuad(seven, 7, 0);
    batch->addSpriteWithoutQuad(two, 2, 0);
    CCSprite* five = piece();
    batch->addSpriteWithoutQuad(five, 5, 0);
    EXPECT_EQ(batch->getDescendants()->indexOfObject(five), 1u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(five->getBatchNode(), nullptr);

    // A caller that manages the quads puts one at an index.
    CCSprite* tile = piece();
    batch->insertQuadFromSprite(tile, 0);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1u);
    EXPECT_EQ(tile->getBatchNode(), batch);
    testsupport::LogCapture log;
    batch->insertQuadFromSprite(piece(), 5);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1u);
    EXPECT_EQ(log.count("no quad can go"), 1);
}

TEST_F(BatchTest, DisposeAndRestoreOfTheBatchTexture)
{
    CCSpriteBatchNode* batch = CCSpriteBatchNode::create(sheetFile.c_str(), 4);
    batch->retain();
    CCSprite* sprite = piece();
    batch->addChild(sprite);
    EXPECT_EQ(batch->getTexname(), sheetFile);
    texture = nullptr;
    const int count = CCTexture2D::getTexCount();
    const unsigned int bytes = CCTexture2D::getTexSize();

    // The sprite in the batch holds a texture of its own from its creation.
    sprite->dispose();
    batch->dispose();
    EXPECT_EQ(batch->getTexture(), nullptr);
    CCTextureCache::sharedTextureCache()->removeUnusedTextures();
    EXPECT_EQ(CCTexture2D::getTexCount(), count - 1);
    testsupport::GLRecorder gl(true);
    startFrame();
    batch->visit();
    EXPECT_EQ(gl.count("DrawElements"), 0);

    batch->restore();
    sprite->restore();
    EXPECT_EQ(sprite->getTexture(), nullptr) << "in batch mode the sprite keeps no texture";
    EXPECT_EQ(CCTexture2D::getTexCount(), count);
    EXPECT_EQ(CCTexture2D::getTexSize(), bytes);
    startFrame();
    batch->visit();
    EXPECT_TRUE(quadrantsAre(0, 0, kUpright));
    batch->release();
}

} // namespace

} // namespace cc_sprite_batch_node_test
