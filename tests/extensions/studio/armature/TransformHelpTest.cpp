/*
 * Checks the transform helpers that turn a node's position, skews and scales into an affine matrix
 * and back, that make a node relative to its parent, that add or subtract nodes field by field,
 * and that hit-test a point against a sprite. The round-trip cases build a CCBaseData, convert it
 * with nodeToMatrix, check the four matrix terms against cos and sin of the skews, convert back
 * with matrixToNode, and rebuild the matrix to compare it again. The parent cases run
 * transformFromParent on both ArmatureNodeValues and CCBaseData and compare them. Angles in the
 * results are compared modulo a full turn, because the decomposition may give back an equal angle
 * in a different range.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/studio/armature/utils/CCTransformHelp.h"
#include "extensions/studio/armature/utils/CCUtilMath.h"

namespace transform_help_test {

using namespace engine;
using namespace engine::extension;

namespace {

const float kHalfPi = 1.5707964f;

// Angles compare modulo a full turn: a quarter turn back and three quarters
// forward are the same skew.
::testing::AssertionResult sameAngle(float got, float want, float tolerance)
{
    // The difference is folded into (-pi, pi]. For example, got 3.1 and want -3.1 give d = 6.2,
    // which is above pi, so d becomes about -0.083 and passes a tolerance of 0.1. Got -pi/2 and
    // want 3pi/2 give d = -2pi, which fmod reduces to about 0.
    const double turn = 2 * 3.14159265358979323846;
    double d = std::fmod(static_cast<double>(got) - want, turn);
    if (d > turn / 2) {
        d -= turn;
    } else if (d < -turn / 2) {
        d += turn;
    }
    if (std::fabs(d) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << got << " is not " << want << " (mod 2pi)";
}

// One node's values in the order x, y, skewX, skewY, scaleX, scaleY, shared by the round-trip and
// parent tables.
struct NodeCase {
    float x, y, skewX, skewY, scaleX, scaleY;
};

// Skews within the range the decomposition gives back: skewX in
// (-pi/2, 3pi/2), skewY in (-pi, pi]. Positive scales.
const NodeCase kRoundTrips[] = {
    {0, 0, 0, 0, 1, 1},
    {10, -20, 0.5f, -0.5f, 1, 1},
    {-3.5f, 7, 1.2f, -1.2f, 2, 0.5f},
    {0, 0, 0.3f, 0.1f, 1.5f, 1.5f},   // a skew, not a rotation
    {100, 100, -1.4f, 3.0f, 0.25f, 4}, // near the edges of both ranges
    {1, 2, kHalfPi, -kHalfPi, 1, 1},
};

class MatrixRoundTrip : public ::testing::TestWithParam<NodeCase> {};

TEST_P(MatrixRoundTrip, NodeToMatrixAndBackWithinTolerance)
{
    const NodeCase& c = GetParam();
    CCBaseData node;
    node.x = c.x;
    node.y = c.y;
    node.skewX = c.skewX;
    node.skewY = c.skewY;
    node.scaleX = c.scaleX;
    node.scaleY = c.scaleY;
    // zOrder is not part of the matrix, and none of the checks below compares it.
    node.zOrder = 6;

    CCAffineTransform m;
    CCTransformHelp::nodeToMatrix(node, m);
    // The expected terms follow from the skews. For the second case (skewX 0.5, skewY -0.5, scale
    // 1), a = cos(-0.5) = 0.8776, b = sin(-0.5) = -0.4794, c = sin(0.5) = 0.4794 and d = 0.8776.
    EXPECT_NEAR(m.a, c.scaleX * std::cos(c.skewY), 1e-5);
    EXPECT_NEAR(m.b, c.scaleX * std::sin(c.skewY), 1e-5);
    EXPECT_NEAR(m.c, c.scaleY * std::sin(c.skewX), 1e-5);
    EXPECT_NEAR(m.d, c.scaleY * std::cos(c.skewX), 1e-5);

    CCBaseData back;
    CCTransformHelp::matrixToNode(m, back);
    // A tight 1e-5 tolerance works here only because every case keeps its skews inside the ranges
    // the decomposition returns, so the same angle comes back and not an equivalent one.
    EXPECT_NEAR(back.x, c.x, 1e-5);
    EXPECT_NEAR(back.y, c.y, 1e-5);
    EXPECT_NEAR(back.skewX, c.skewX, 1e-5);
    EXPECT_NEAR(back.skewY, c.skewY, 1e-5);
    EXPECT_NEAR(back.scaleX, c.scaleX, 1e-5);
    EXPECT_NEAR(back.scaleY, c.scaleY, 1e-5);

    // And the matrix of what came back is the matrix we started from.
    CCAffineTransform again;
    CCTransformHelp::nodeToMatrix(back, again);
    // Pointers to members let one loop compare all six fields of the two matrices.
    for (float CCAffineTransform::*f : {&CCAffineTransform::a, &CCAffineTransform::b, &CCAffineTransform::c,
                                        &CCAffineTransform::d, &CCAffineTransform::tx, &CCAffineTransform::ty}) {
        EXPECT_NEAR(again.*f, m.*f, 1e-5);
    }
}

// Test names are built from the case index because gtest names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MatrixRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(TransformHelp, QuarterTurnRotationMatrix)
{
    CCBaseData node;
    node.skewX = 0.5f;
    node.skewY = -0.5f;
    CCAffineTransform m;
    CCTransformHelp::nodeToMatrix(node, m);
    // These are the same numbers as the 0.5 / -0.5 round-trip case.
    EXPECT_NEAR(m.a, 0.8776, 1e-4);
    EXPECT_NEAR(m.b, -0.4794, 1e-4);
    EXPECT_NEAR(m.c, 0.4794, 1e-4);
    EXPECT_NEAR(m.d, 0.8776, 1e-4);

    CCBaseData identity;
    // The identity matrix must decompose exactly, with zero skews and unit scale, so EXPECT_EQ is
    // used here and not a tolerance.
    CCTransformHelp::matrixToNode(CCAffineTransformMakeIdentity(), identity);
    EXPECT_EQ(identity.skewX, 0.0f);
    EXPECT_EQ(identity.skewY, 0.0f);
    EXPECT_EQ(identity.scaleX, 1.0f);
}

struct ParentCase {
    const char* what;
    NodeCase parent;
    NodeCase node;
    NodeCase want;
};

const ParentCase kParentCases[] = {
    {"translation only", {10, 20, 0, 0, 1, 1}, {15, 25, 0.2f, -0.2f, 2, 2}, {5, 5, 0.2f, -0.2f, 2, 2}},
    {"quarter turn", {0, 0, kHalfPi, -kHalfPi, 1, 1}, {0, 10, 0, 0, 1, 1}, {-10, 0, -kHalfPi, kHalfPi, 1, 1}},
    // Skews a quarter turn apart (up to rounding): no usable inverse; only
    // the position moves.
    {"degenerate parent", {4, 6, 1.0f, kHalfPi - 1.0f, 1, 1}, {5, 5, 0.3f, -0.3f, 1, 1}, {1, -1, 0.3f, -0.3f, 1, 1}},
};

class FromParent : public ::testing::TestWithParam<ParentCase> {};

TEST_P(FromParent, MakesTheNodeRelative)
{
    const ParentCase& c = GetParam();
    auto make = [](const NodeCase& v) {
        ArmatureNodeValues n;
        n.x = v.x;
        n.y = v.y;
        n.skewX = v.skewX;
        n.skewY = v.skewY;
        n.scaleX = v.scaleX;
        n.scaleY = v.scaleY;
        return n;
    };
    ArmatureNodeValues node = make(c.node);
    CCTransformHelp::transformFromParent(node, make(c.parent));
    // A degenerate parent must not leave NaN or infinity in any field, whatever the expected
    // values say.
    for (float v : {node.x, node.y, node.skewX, node.skewY, node.scaleX, node.scaleY}) {
        ASSERT_TRUE(std::isfinite(v)) << c.what;
    }
    // Both the record form and the plain form give the same answer.
    CCBaseData record, parent;
    // Only the CCBaseData overload is fed here. Its parent's scales are left at their defaults,
    // and only x and skewY are compared with the ArmatureNodeValues result.
    record.x = c.node.x, record.y = c.node.y, record.skewX = c.node.skewX, record.skewY = c.node.skewY;
    record.scaleX = c.node.scaleX, record.scaleY = c.node.scaleY;
    parent.x = c.parent.x, parent.y = c.parent.y, parent.skewX = c.parent.skewX, parent.skewY = c.parent.skewY;
    CCTransformHelp::transformFromParent(record, parent);
    EXPECT_EQ(record.x, node.x) << c.what;
    EXPECT_EQ(record.skewY, node.skewY) << c.what;

    const float tolerance = 1e-4f;
    EXPECT_NEAR(node.x, c.want.x, tolerance) << c.what;
    EXPECT_NEAR(node.y, c.want.y, tolerance) << c.what;
    // Skews are compared with sameAngle because a value such as -pi/2 may come back as 3pi/2.
    EXPECT_TRUE(sameAngle(node.skewX, c.want.skewX, tolerance)) << c.what;
    EXPECT_TRUE(sameAngle(node.skewY, c.want.skewY, tolerance)) << c.what;
    EXPECT_NEAR(node.scaleX, c.want.scaleX, tolerance) << c.what;
    EXPECT_NEAR(node.scaleY, c.want.scaleY, tolerance) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, FromParent, ::testing::ValuesIn(kParentCases),
                         [](const auto& info) { return std::to_string(info.index); });

TEST(TransformHelp, ExactlySingularParentStaysFinite)
{
    // cos(kX + kY) is exactly 0 in float for these: the inverse divides by 0.
    ArmatureNodeValues parent;
    parent.skewX = 0;
    parent.skewY = kHalfPi;
    // With both c and d zero, ad - bc is zero whatever rounding the sin and cos of kHalfPi give.
    parent.scaleY = 0; // c = d = 0: a zero determinant whatever the rounding
    parent.x = 3;
    ArmatureNodeValues node;
    node.x = 10;
    node.skewX = 0.25f;
    CCTransformHelp::transformFromParent(node, parent);
    // Only the translation applies: 10 - 3 = 7, and the skew passes through unchanged.
    EXPECT_FLOAT_EQ(node.x, 7);
    EXPECT_FLOAT_EQ(node.skewX, 0.25f);
    EXPECT_TRUE(std::isfinite(node.skewY));
}

TEST(TransformHelp, ConcatAndSubAddFieldByField)
{
    CCBaseData a, b;
    b.x = 2;
    b.skewX = 0.5f;
    // Concat adds every field, scales included, so the default unit scales sum to 2. nodeSub then
    // takes b away again and restores the start.
    CCTransformHelp::nodeConcat(a, b);
    EXPECT_FLOAT_EQ(a.scaleX, 2) << "scales add";
    EXPECT_FLOAT_EQ(a.x, 2);
    EXPECT_FLOAT_EQ(a.skewX, 0.5f);
    CCTransformHelp::nodeSub(a, b);
    EXPECT_FLOAT_EQ(a.scaleX, 1);
    EXPECT_FLOAT_EQ(a.x, 0);
    EXPECT_FLOAT_EQ(a.skewX, 0);
}

TEST(TransformHelp, SpriteHitTestInNodeSpaceEdgesIncluded)
{
    CCSprite* sprite = new CCSprite();
    ASSERT_TRUE(sprite->init());
    sprite->setContentSize(CCSize(40, 30));
    sprite->setAnchorPoint(CCPoint(0, 0));
    sprite->setPosition(CCPoint(100, 100));
    CCPoint out;
    // The sprite covers node space 0..40 by 0..30, at world 100..140 by 100..130. Both corners
    // count as inside.
    EXPECT_TRUE(isSpriteContainPoint(sprite, CCPoint(100, 100), out));
    EXPECT_TRUE(isSpriteContainPoint(sprite, CCPoint(140, 130), out));
    EXPECT_FALSE(isSpriteContainPoint(sprite, CCPoint(140.5f, 100), out));
    // The node-space point is written to out even when the test fails: 140.5 - 100 = 40.5.
    EXPECT_FLOAT_EQ(out.x, 40.5f);
    EXPECT_FLOAT_EQ(out.y, 0);
    // Releasing the sprite drops the reference taken by new, since the sprite is never added to a
    // scene.
    sprite->release();
}

} // namespace

} // namespace transform_help_test
