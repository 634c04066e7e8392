// Particle quads and the particle batch node: one draw call for a batch of
// systems, the atlas ranges that follow child order through adds, reorders,
// removals and resizes, and what a stand-alone quad system draws.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/particle_nodes/CCParticleBatchNode.h"
#include "engine/particle_nodes/CCParticleExamples.h"
#include "engine/particle_nodes/CCParticleSystemQuad.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"
#include "tests/engine/draw_nodes/DrawingTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_particle_batch_node_test {

using namespace engine;
using testsupport::GLRecorder;

namespace {

class ParticleBatchTest : public drawtest::DrawingTest {
protected:
    // A gravity system of n particles on the dot texture that fills its
    // pool within a frame and keeps every particle alive for 10 s.
    CCParticleSystemQuad* system(unsigned int n, const CCPoint& at = CCPoint(480, 320))
    {
        CCParticleSystemQuad* s = new CCParticleSystemQuad();
        EXPECT_TRUE(s->initWithTotalParticles(n));
        s->autorelease();
        s->setTexture(getDefaultTexture());
        s->setLife(10);
        s->setEmissionRate(100000);
        s->setSpeed(50);
        s->setAngleVar(360);
        s->setStartSize(16);
        s->setEndSize(kCCParticleStartSizeEqualToEndSize);
        s->setStartColor(ccc4f(1, 1, 1, 1));
        s->setEndColor(ccc4f(1, 1, 1, 1));
        s->setDuration(kCCParticleDurationInfinity);
        s->setPosition(at);
        return s;
    }

    static std::vector<unsigned> atlasIndexes(CCParticleBatchNode* batch)
    {
        std::vector<unsigned> out;
        for (unsigned i = 0; i < batch->getChildrenCount(); ++i) {
            out.push_back(static_cast<CCParticleSystem*>(batch->getChildren()->objectAtIndex(i))->getAtlasIndex());
        }
        return out;
    }
};

TEST_F(ParticleBatchTest, TwoSystemsOfOneTextureDrawInOneCall)
{
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(getDefaultTexture(), 10);
    ASSERT_NE(batch, nullptr);
    CCParticleSystemQuad* left = system(20, CCPoint(200, 300));
    CCParticleSystemQuad* right = system(30, CCPoint(700, 300));
    batch->addChild(left);
    batch->addChild(right);
    scene->addChild(batch);
    left->update(0.02f); // fills both pools
    right->update(0.02f);

    GLRecorder gl(true);
    const std::vector<scenetest::Pixel> pixels = pixelsAfterFrame({CCPoint(200, 300), CCPoint(700, 300), CCPoint(480, 600)});
    EXPECT_EQ(gl.count("DrawElements"), 1);
    EXPECT_EQ(drawtest::countCalls(gl, "DrawElements(0x0004, 300, 0x1403)"), 1); // 50 quads
    // Both emitters show, nothing between them.
    EXPECT_FALSE(pixels[0] == scenetest::kBlack);
    EXPECT_FALSE(pixels[1] == scenetest::kBlack);
    EXPECT_EQ(pixels[2], scenetest::kBlack);

    // The same two systems on their own take a call each.
    batch->removeAllChildrenWithCleanup(true);
    CCParticleSystemQuad* alone[] = {system(20), system(30)};
    for (CCParticleSystemQuad* s : alone) {
        scene->addChild(s);
        s->update(0.02f);
    }
    gl.clear();
    frame();
    EXPECT_EQ(gl.count("DrawElements"), 2);
}

TEST_F(ParticleBatchTest, StandAloneSystemDrawsItsLiveParticles)
{
    CCParticleSystemQuad* s = system(40);
    s->setEmissionRate(100); // one per 0.01 s
    scene->addChild(s);
    s->unscheduleUpdate(); // stepped by hand only
    s->update(0.055f);     // five particles
    GLRecorder gl(true);
    frame();
    EXPECT_EQ(drawtest::countCalls(gl, "DrawElements(0x0004, 30, 0x1403)"), 1);
}

TEST_F(ParticleBatchTest, RangesFollowChildOrder)
{
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(getDefaultTexture(), 10);
    CCParticleSystemQuad* first = system(100);
    CCParticleSystemQuad* second = system(50);
    CCParticleSystemQuad* third = system(10);
    batch->addChild(first, 0);
    batch->addChild(second, -1);
    EXPECT_EQ(batch->getChildren()->objectAtIndex(0), second);
    EXPECT_EQ(atlasIndexes(batch), (std::vector<unsigned>{0, 50}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 150u);
    EXPECT_EQ(first->getQuads(), nullptr); // the quads live in the atlas now

    batch->addChild(third, 1);
    second->update(0.01f);
    std::vector<ccV3F_C4B_T2F_Quad> secondQuads(batch->getTextureAtlas()->getQuads(),
                                                batch->getTextureAtlas()->getQuads() + 50);
    // To the top: the range moves to the end, the quads go with it.
    batch->reorderChild(second, 5);
    EXPECT_EQ(atlasIndexes(batch), (std::vector<unsigned>{0, 100, 110}));
    EXPECT_EQ(0, std::memcmp(secondQuads.data(), batch->getTextureAtlas()->getQuads() + 110,
                             50 * sizeof(ccV3F_C4B_T2F_Quad)));

    // Removing the first moves the rest down and clears the freed tail.
    batch->removeChild(first, true);
    EXPECT_EQ(atlasIndexes(batch), (std::vector<unsigned>{0, 10}));
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 60u);
    EXPECT_EQ(0, std::memcmp(secondQuads.data(), batch->getTextureAtlas()->getQuads() + 10,
                             50 * sizeof(ccV3F_C4B_T2F_Quad)));
    const ccV3F_C4B_T2F_Quad zero{};
    for (unsigned i = 60; i < 160; ++i) {
        ASSERT_EQ(0, std::memcmp(&zero, batch->getTextureAtlas()->getQuads() + i, sizeof zero)) << i;
    }
    // It left with its own storage again.
    EXPECT_NE(first->getQuads(), nullptr);
    EXPECT_EQ(first->getBatchNode(), nullptr);
}

TEST_F(ParticleBatchTest, RemovingTheLastReferenceTouchesNothingAfterwards)
{
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(getDefaultTexture(), 10);
    batch->retain();
    CCParticleSystemQuad* only = new CCParticleSystemQuad();
    ASSERT_TRUE(only->initWithTotalParticles(8));
    batch->addChild(only);
    only->release(); // the batch holds the one reference
    batch->removeChild(only, true);
    EXPECT_EQ(batch->getChildrenCount(), 0u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    batch->release();
}

TEST_F(ParticleBatchTest, ASystemTheFullAtlasCanNotTakeStaysOnItsOwn)
{
    // Ten systems of 1,500 quads fill 15,000 of the 16,384 that 16-bit
    // indices address; an eleventh does not fit, a smaller one still does.
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(getDefaultTexture(), 10);
    scene->addChild(batch);
    for (int i = 0; i < 10; ++i) {
        batch->addChild(system(1500));
    }
    testsupport::LogCapture log;
    CCParticleSystemQuad* eleventh = system(1500);
    batch->addChild(eleventh);
    EXPECT_EQ(log.count("CCParticleBatchNode"), 1);
    EXPECT_EQ(eleventh->getParent(), nullptr);
    EXPECT_EQ(eleventh->getBatchNode(), nullptr);
    EXPECT_NE(eleventh->getQuads(), nullptr) << "it keeps its own storage";
    EXPECT_EQ(batch->getChildrenCount(), 10u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 15000u);

    CCParticleSystemQuad* rest = system(kCCTextureAtlasMaxQuads - 15000);
    batch->addChild(rest);
    EXPECT_EQ(rest->getBatchNode(), batch);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), kCCTextureAtlasMaxQuads);

    // Full frames of every system, batched or not, stay in their storage.
    scene->addChild(eleventh);
    for (int frame = 0; frame < 2; ++frame) {
        for (unsigned int i = 0; i < batch->getChildrenCount(); ++i) {
            static_cast<CCParticleSystem*>(batch->getChildren()->objectAtIndex(i))->update(0.02f);
        }
        eleventh->update(0.02f);
        pixelsAfterFrame({CCPoint(480, 320)});
    }
    EXPECT_EQ(rest->getParticleCount(), rest->getTotalParticles());
    EXPECT_EQ(eleventh->getParticleCount(), 1500u);
}

TEST_F(ParticleBatchTest, ResizingABatchedSystemKeepsItsNeighboursQuads)
{
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(getDefaultTexture(), 10);
    CCParticleSystemQuad* a = system(10);
    CCParticleSystemQuad* b = system(10);
    batch->addChild(a, 0);
    batch->addChild(b, 1);
    b->update(0.01f);
    const std::vector<ccV3F_C4B_T2F_Quad> bQuads(batch->getTextureAtlas()->getQuads() + 10,
                                                 batch->getTextureAtlas()->getQuads() + 20);

    struct Step {
        unsigned total;
        std::vector<unsigned> indexes;
        unsigned quads;
    } steps[] = {{30, {0, 30}, 40}, {5, {0, 5}, 15}, {12, {0, 12}, 22}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.total);
        a->setTotalParticles(s.total);
        EXPECT_EQ(a->getTotalParticles(), s.total);
        EXPECT_EQ(atlasIndexes(batch), s.indexes);
        EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), s.quads);
        EXPECT_EQ(0, std::memcmp(bQuads.data(), batch->getTextureAtlas()->getQuads() + s.indexes[1],
                                 10 * sizeof(ccV3F_C4B_T2F_Quad)));
        // Full frames of the resized system stay inside its own range.
        a->update(1.0f);
        a->update(0.5f);
        EXPECT_EQ(a->getParticleCount(), s.total);
        EXPECT_EQ(0, std::memcmp(bQuads.data(), batch->getTextureAtlas()->getQuads() + s.indexes[1],
                                 10 * sizeof(ccV3F_C4B_T2F_Quad)));
    }
}

TEST_F(ParticleBatchTest, QuadCornersAndColourBytes)
{
    CCParticleSystemQuad* s = system(1, CCPoint(0, 0));
    s->setSpeed(0);
    s->setAngleVar(0);
    s->setStartSize(10);
    s->setStartSpin(90);
    s->setEndSpin(90);
    s->setStartColor(ccc4f(1, 0.5f, 0, 0.5f));
    s->setEndColor(ccc4f(1, 0.5f, 0, 0.5f));
    s->setPositionType(kCCPositionTypeGrouped);
    s->setOpacityModifyRGB(true);
    s->update(0.01f);
    const ccV3F_C4B_T2F_Quad& q = s->getQuads()[0];
    // Turned 90 degrees clockwise: bottom left goes to the top left.
    EXPECT_NEAR(q.bl.vertices.x, -5, 1e-4);
    EXPECT_NEAR(q.bl.vertices.y, 5, 1e-4);
    EXPECT_NEAR(q.tr.vertices.x, 5, 1e-4);
    EXPECT_NEAR(q.tr.vertices.y, -5, 1e-4);
    EXPECT_EQ(q.tl.colors.r, 127);
    EXPECT_EQ(q.tl.colors.g, 63);
    EXPECT_EQ(q.tl.colors.b, 0);
    EXPECT_EQ(q.tl.colors.a, 127);
}

} // namespace

} // namespace cc_particle_batch_node_test
