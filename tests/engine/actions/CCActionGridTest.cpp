// Grid effects on a node: every effect runs to its end, vertices and tiles
// at chosen times, seeded shuffles, grid reuse and stop, the amplitude
// wrappers, copies, and effects on grids that can not be made.
#include <cmath>
#include <cstdlib>
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/actions/CCActionGrid3D.h"
#include "engine/actions/CCActionManager.h"
#include "engine/actions/CCActionTiledGrid.h"
#include "engine/effects/CCGrid.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_action_grid_test {

using namespace engine;

namespace {

// A 960 x 640 GL window (grids draw into window-sized textures) and an
// action manager ticked by the test.
class GridEffectTest : public scenetest::GLSceneTest {
protected:
    void SetUp() override
    {
        GLSceneTest::SetUp();
        manager = new CCActionManager();
        node = CCNode::create();
        node->retain();
    }
    void TearDown() override
    {
        manager->release();
        node->release();
        GLSceneTest::TearDown();
    }
    // Runs the action on the node until it is done (or for `frames`).
    void runToEnd(CCAction* action, float dt = 0.25f, int frames = 40)
    {
        manager->addAction(action, node, false);
        for (int i = 0; i < frames && manager->numberOfRunningActionsInTarget(node); ++i) {
            manager->update(dt);
        }
    }
    CCGrid3D* mesh() { return dynamic_cast<CCGrid3D*>(node->getGrid()); }
    CCTiledGrid3D* tiles() { return dynamic_cast<CCTiledGrid3D*>(node->getGrid()); }

    CCActionManager* manager = nullptr;
    CCNode* node = nullptr;
};

bool finite(const ccVertex3F& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

const CCSize kSmall(4, 3);

TEST_F(GridEffectTest, EveryEffectRunsToItsEndAndLeavesItsGridActive)
{
    const std::function<CCGridAction*()> effects[] = {
        [] { return CCWaves3D::create(1, kSmall, 2, 10); },
        [] { return CCFlipX3D::create(1); },
        [] { return CCFlipY3D::create(1); },
        [] { return CCLens3D::create(1, kSmall, CCPoint(480, 320), 200); },
        [] { return CCRipple3D::create(1, kSmall, CCPoint(480, 320), 300, 2, 10); },
        [] { return CCShaky3D::create(1, kSmall, 5, true); },
        [] { return CCLiquid::create(1, kSmall, 2, 10); },
        [] { return CCWaves::create(1, kSmall, 2, 10, true, true); },
        [] { return CCTwirl::create(1, kSmall, CCPoint(480, 320), 1, 2); },
        [] { return CCShakyTiles3D::create(1, kSmall, 5, true); },
        [] { return CCShatteredTiles3D::create(1, kSmall, 5, true); },
        [] { return CCShuffleTiles::create(1, kSmall, 9); },
        [] { return CCFadeOutTRTiles::create(1, kSmall); },
        [] { return CCFadeOutBLTiles::create(1, kSmall); },
        [] { return CCFadeOutUpTiles::create(1, kSmall); },
        [] { return CCFadeOutDownTiles::create(1, kSmall); },
        [] { return CCTurnOffTiles::create(1, kSmall, 4); },
        [] { return CCWavesTiles3D::create(1, kSmall, 2, 10); },
        [] { return CCJumpTiles3D::create(1, kSmall, 2, 10); },
        [] { return CCSplitRows::create(1, 3); },
        [] { return CCSplitCols::create(1, 4); },
        [] { return CCPageTurn3D::create(1, kSmall); },
    };
    for (const auto& make : effects) {
        CCGridAction* effect = make();
        ASSERT_NE(effect, nullptr);
        SCOPED_TRACE(typeid(*effect).name());
        effect->setTag(3);
        CCGridAction* copy = static_cast<CCGridAction*>(effect->copy());
        EXPECT_EQ(typeid(*copy), typeid(*effect));
        EXPECT_EQ(copy->getTag(), 3);
        EXPECT_EQ(copy->getDuration(), effect->getDuration());
        EXPECT_TRUE(copy->getGridSize().equals(effect->getGridSize()));

        for (CCActionInterval* run : std::vector<CCActionInterval*>{effect, copy, effect->reverse()}) {
            srand(1);
            runToEnd(run);
            EXPECT_EQ(manager->numberOfRunningActionsInTarget(node), 0u);
            ASSERT_NE(node->getGrid(), nullptr);
            EXPECT_TRUE(node->getGrid()->isActive());
            const unsigned w = static_cast<unsigned>(effect->getGridSize().width);
            const unsigned h = static_cast<unsigned>(effect->getGridSize().height);
            for (unsigned i = 0; i <= w; ++i) {
                for (unsigned j = 0; j <= h; ++j) {
                    if (mesh()) {
                        EXPECT_TRUE(finite(mesh()->vertex(CCPoint(i, j)))) << i << ", " << j;
                    } else if (i < w && j < h) {
                        ccQuad3 q = tiles()->tile(CCPoint(i, j));
                        EXPECT_TRUE(finite(q.bl) && finite(q.br) && finite(q.tl) && finite(q.tr)) << i << ", " << j;
                    }
                }
            }
            // A stop switches the grid off.
            runToEnd(CCStopGrid::create());
            EXPECT_FALSE(node->getGrid()->isActive());
        }
        copy->release();
    }
}

TEST_F(GridEffectTest, WavesMoveEachVertexInDepthByTheirSine)
{
    runToEnd(CCWaves3D::create(1, kSmall, 2, 10), 0.5f, 2);
    // At t = 0.5 with 2 waves the phase is 2 pi: z = sin((x + y) / 100) * 10.
    ASSERT_NE(mesh(), nullptr);
    for (unsigned i = 0; i <= 4; ++i) {
        for (unsigned j = 0; j <= 3; ++j) {
            ccVertex3F rest = mesh()->originalVertex(CCPoint(i, j));
            ccVertex3F v = mesh()->vertex(CCPoint(i, j));
            EXPECT_FLOAT_EQ(rest.x, i * 240.0f);
            EXPECT_NEAR(rest.y, j * 640.0f / 3, 1e-3);
            EXPECT_FLOAT_EQ(v.x, rest.x);
            EXPECT_FLOAT_EQ(v.y, rest.y);
            EXPECT_NEAR(v.z, std::sin(4 * M_PI + (rest.x + rest.y) * 0.01) * 10, 1e-3) << i << ", " << j;
        }
    }
}

TEST_F(GridEffectTest, PageCurlHalfWayAndAtItsEnd)
{
    CCPageTurn3D* turn = CCPageTurn3D::create(1, CCSize(4, 3));
    turn->retain();
    runToEnd(turn, 0.5f, 2);
    ASSERT_NE(mesh(), nullptr);
    struct Expect {
        CCPoint cell;
        float x, y, z;
    };
    const Expect expect[] = {
        {CCPoint(2, 1), 221.6358f, 280.8004f, 51.5534f},
        {CCPoint(4, 3), 494.0812f, 753.4194f, 99.9664f},
        {CCPoint(1, 0), 81.0843f, 48.2132f, 27.1221f},
        // On the spine nothing moves but the lift off the page below.
        {CCPoint(0, 2), 0, 426.6667f, 0.5f},
    };
    for (const Expect& e : expect) {
        ccVertex3F v = mesh()->vertex(e.cell);
        EXPECT_NEAR(v.x, e.x, 0.05f);
        EXPECT_NEAR(v.y, e.y, 0.05f);
        EXPECT_NEAR(v.z, e.z, 0.05f);
    }
    // At the end the page lies flat on the far side: no vertex is lost.
    turn->update(1);
    for (unsigned i = 0; i <= 4; ++i) {
        for (unsigned j = 0; j <= 3; ++j) {
            ccVertex3F v = mesh()->vertex(CCPoint(i, j));
            EXPECT_TRUE(finite(v)) << i << ", " << j;
            EXPECT_NEAR(v.x, 0, 1e-3);
        }
    }
    turn->release();
}

TEST_F(GridEffectTest, SeededShufflesAndTurnOffsRepeat)
{
    // With seed 3 the C library's sequence orders a 3 x 2 grid so.
    const unsigned order[] = {2, 1, 3, 4, 5, 0};
    CCShuffleTiles* shuffle = CCShuffleTiles::create(1, CCSize(3, 2), 3);
    shuffle->retain();
    for (int run = 0; run < 2; ++run) {
        srand(99);
        runToEnd(shuffle, 0.5f, 1);
        for (unsigned k = 0; k < 6; ++k) {
            EXPECT_EQ(shuffle->tileOrderAt(k), order[k]) << k;
        }
        // At t = 0 every tile is home; at t = 1 each sits on the cell the
        // order gives its own.
        ccQuad3 home = tiles()->originalTile(CCPoint(0, 0));
        EXPECT_FLOAT_EQ(tiles()->tile(CCPoint(0, 0)).bl.x, home.bl.x);
        manager->update(1);
        for (unsigned i = 0; i < 3; ++i) {
            for (unsigned j = 0; j < 2; ++j) {
                unsigned dest = order[i * 2 + j];
                ccQuad3 moved = tiles()->tile(CCPoint(i, j));
                ccQuad3 there = tiles()->originalTile(CCPoint(dest / 2, dest % 2));
                EXPECT_NEAR(moved.bl.x, there.bl.x, 1) << i << ", " << j;
                EXPECT_NEAR(moved.tr.y, there.tr.y, 1) << i << ", " << j;
            }
        }
        manager->removeAllActionsFromTarget(node);
    }
    shuffle->release();

    // Turning off: with seed 0, half the tiles of a 2 x 2 grid are off at
    // t = 0.5, all at the end.
    auto offCount = [this] {
        int off = 0;
        for (unsigned i = 0; i < 2; ++i) {
            for (unsigned j = 0; j < 2; ++j) {
                ccQuad3 q = tiles()->tile(CCPoint(i, j));
                off += q.tr.x == 0 && q.tr.y == 0 && q.bl.x == 0 && q.bl.y == 0;
            }
        }
        return off;
    };
    CCTurnOffTiles* turnOff = CCTurnOffTiles::create(1, CCSize(2, 2), 0);
    runToEnd(turnOff, 0.5f, 2);
    EXPECT_EQ(offCount(), 2);
    const unsigned turnOffOrder[] = {0, 2, 1, 3};
    for (unsigned k = 0; k < 4; ++k) {
        EXPECT_EQ(turnOff->tileOrderAt(k), turnOffOrder[k]) << k;
    }
    manager->update(0.5f);
    EXPECT_EQ(offCount(), 4);
}

TEST_F(GridEffectTest, ReuseContinuesOnTheSameGridAndAnotherSizeReplacesIt)
{
    runToEnd(CCWaves3D::create(1, kSmall, 1, 10));
    CCGridBase* first = node->getGrid();
    ccVertex3F left = mesh()->vertex(CCPoint(1, 1));

    runToEnd(CCReuseGrid::create(1));
    EXPECT_EQ(first->getReuseGrid(), 1);
    CCLiquid* liquid = CCLiquid::create(1, kSmall, 1, 0);
    manager->addAction(liquid, node, false);
    // The second effect starts from the picture the first left.
    EXPECT_EQ(node->getGrid(), first);
    EXPECT_EQ(first->getReuseGrid(), 0);
    EXPECT_FLOAT_EQ(mesh()->originalVertex(CCPoint(1, 1)).z, left.z);
    runToEnd(CCStopGrid::create()->reverse());
    manager->removeAllActionsFromTarget(node);

    // Marked for reuse, but of another size: the effect gets a grid of its
    // own and writes only inside it.
    runToEnd(CCStopGrid::create());
    first->setActive(true);
    runToEnd(CCReuseGrid::create(2));
    runToEnd(CCWaves3D::create(1, CCSize(8, 6), 1, 10));
    ASSERT_NE(mesh(), nullptr);
    EXPECT_NE(node->getGrid(), first);
    EXPECT_TRUE(node->getGrid()->getGridSize().equals(CCSize(8, 6)));
    EXPECT_FALSE(first->isActive());

    // Marked for reuse, but of another kind: replaced too.
    runToEnd(CCReuseGrid::create(1));
    runToEnd(CCShakyTiles3D::create(1, CCSize(8, 6), 2, false));
    EXPECT_NE(tiles(), nullptr);
}

TEST_F(GridEffectTest, AmplitudeWrappersDriveTheirEffectsAmplitude)
{
    struct Case {
        const char* name;
        std::function<CCActionInterval*(CCActionInterval*)> wrap;
        // The amplitude rate the effect gets at t = 0.25 and t = 0.75.
        float early, late;
    };
    const Case cases[] = {
        {"accel", [](CCActionInterval* a) { return CCAccelAmplitude::create(a, 1); }, 0.25f, 0.75f},
        {"deccel", [](CCActionInterval* a) { return CCDeccelAmplitude::create(a, 1); }, 0.75f, 0.25f},
        {"accel-deccel", [](CCActionInterval* a) { return CCAccelDeccelAmplitude::create(a, 1); }, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCWaves3D* waves = CCWaves3D::create(1, kSmall, 1, 10);
        CCActionInterval* wrapper = c.wrap(waves);
        ASSERT_NE(wrapper, nullptr);
        manager->addAction(wrapper, node, false);
        manager->update(0.25f); // t = 0
        manager->update(0.25f);
        EXPECT_FLOAT_EQ(waves->getAmplitudeRate(), c.early);
        // The effect moves: at t = 0.25 with one wave, z = cos((x + y) / 100) * 10 * rate.
        ccVertex3F v = mesh()->vertex(CCPoint(0, 0));
        EXPECT_NEAR(v.z, 10 * c.early, 1e-3);
        manager->update(0.5f);
        EXPECT_FLOAT_EQ(waves->getAmplitudeRate(), c.late);

        // Copies keep their class; reverses take rate 1.
        static_cast<CCAmplitudeWrapper*>(wrapper)->setRate(2);
        CCObject* copy = wrapper->copy();
        EXPECT_EQ(typeid(*copy), typeid(*wrapper));
        EXPECT_EQ(static_cast<CCAmplitudeWrapper*>(copy)->getRate(), 2);
        EXPECT_NE(static_cast<CCAmplitudeWrapper*>(copy)->getInnerAction(), waves);
        copy->release();
        CCActionInterval* back = wrapper->reverse();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(typeid(*back), typeid(*wrapper));
        EXPECT_EQ(static_cast<CCAmplitudeWrapper*>(back)->getRate(), 1);
        manager->removeAllActionsFromTarget(node);
    }
    CCObject* reuseCopy = CCReuseGrid::create(2)->copy()->autorelease();
    CCObject* stopCopy = CCStopGrid::create()->copy()->autorelease();
    EXPECT_EQ(typeid(*reuseCopy), typeid(CCReuseGrid));
    EXPECT_EQ(typeid(*stopCopy), typeid(CCStopGrid));
}

TEST_F(GridEffectTest, EffectsOnGridsThatCanNotBeMadeAndRangesOfZero)
{
    testsupport::LogCapture log;
    // A grid of height 0 can not be made: the effects leave the node alone.
    for (CCGridAction* effect :
         {static_cast<CCGridAction*>(CCShuffleTiles::create(1, CCSize(2, 0), 1)),
          static_cast<CCGridAction*>(CCTurnOffTiles::create(1, CCSize(2, 0), 1)),
          static_cast<CCGridAction*>(CCWaves3D::create(1, CCSize(0, 2), 1, 1)),
          static_cast<CCGridAction*>(CCSplitRows::create(1, 0))}) {
        runToEnd(effect);
        EXPECT_EQ(node->getGrid(), nullptr);
    }
    EXPECT_FALSE(log.lines().empty());

    // Shakes with a range of 0 or less leave every vertex and tile at rest
    // and draw nothing from the generator.
    for (int range : {0, -3}) {
        SCOPED_TRACE(range);
        srand(5);
        const int expectedNext = rand();
        srand(5);
        runToEnd(CCShaky3D::create(1, kSmall, range, true));
        EXPECT_FLOAT_EQ(mesh()->vertex(CCPoint(1, 1)).x, mesh()->originalVertex(CCPoint(1, 1)).x);
        runToEnd(CCShakyTiles3D::create(1, kSmall, range, true));
        runToEnd(CCShatteredTiles3D::create(1, kSmall, range, true));
        EXPECT_FLOAT_EQ(tiles()->tile(CCPoint(1, 1)).tr.y, tiles()->originalTile(CCPoint(1, 1)).tr.y);
        EXPECT_EQ(rand(), expectedNext);
    }
}

} // namespace

} // namespace cc_action_grid_test
