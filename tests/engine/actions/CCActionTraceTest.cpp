// Every timed action of the transform, fade, tint and composite families,
// and its reverse, stepped by the action manager with a fixed frame time:
// the node's property after each frame.
#include <gtest/gtest.h>

#include "engine/actions/CCActionFadeTint.h"
#include "engine/actions/CCActionTransform.h"
#include "tests/engine/actions/ActionTestSupport.h"

namespace cc_action_trace_test {

using namespace engine;
using namespace actiontest;

namespace {

// Selects what read() samples. Position, scale, rotation and skew give two values, opacity and
// visibility give one, and colour gives three.
enum Property { Position, Scale, Rotation, Skew, Opacity, Color, Visible };

typedef std::vector<float> Values;

// Rotation is read per axis so that cases turning X and Y apart can be checked. Byte values are
// widened to float, and visibility becomes 1 or 0. The empty result is reached only for a value
// outside the enum, and it would then fail the size assertion in the test.
Values read(CCNodeRGBA* n, Property p)
{
    switch (p) {
    case Position:
        return {n->getPositionX(), n->getPositionY()};
    case Scale:
        return {n->getScaleX(), n->getScaleY()};
    case Rotation:
        return {n->getRotationX(), n->getRotationY()};
    case Skew:
        return {n->getSkewX(), n->getSkewY()};
    case Opacity:
        return {static_cast<float>(n->getOpacity())};
    case Color:
        return {static_cast<float>(n->getColor().r), static_cast<float>(n->getColor().g),
                static_cast<float>(n->getColor().b)};
    case Visible:
        return {n->isVisible() ? 1.0f : 0.0f};
    }
    return {};
}

// The reverse of a move-to, jump-to or bezier-to comes from its last start.
template <class T>
CCActionInterval* reverseAfterStart(T* action, const CCPoint& from)
{
    // The to-style actions build their reverse from the position recorded at start, so they are
    // started once on a throwaway node placed at the given point. The reverse is taken before that
    // node is released, and it is later run on a different node.
    TestNode* scratch = new TestNode();
    scratch->setPosition(from);
    action->startWithTarget(scratch);
    CCActionInterval* r = action->reverse();
    scratch->release();
    return r;
}

// Fills the end point and both control points; the control points are taken as given by the curve
// actions below.
ccBezierConfig bezier(CCPoint end, CCPoint c1, CCPoint c2)
{
    ccBezierConfig c;
    c.endPosition = end;
    c.controlPoint_1 = c1;
    c.controlPoint_2 = c2;
    return c;
}

// One timed run. make builds a new action per run, setup puts the node into its starting state
// before the action starts, dt is the fixed frame time, and expect holds one Values per tick, each
// sized for the property.
struct TraceCase {
    const char* name;
    std::function<CCAction*()> make;
    std::function<void(CCNodeRGBA*)> setup;
    Property property;
    float dt;
    // The property after each frame; the first frame is t = 0.
    std::vector<Values> expect;
};

// The start point for the reversed jump-to, which retraces the jump back to here.
const CCPoint kOrigin(0, 0);

std::vector<TraceCase> traceCases()
{
    // The setup helpers return closures that capture by value, because they are stored in the
    // returned cases and called after this function has returned.
    auto at = [](float x, float y) { return [x, y](CCNodeRGBA* n) { n->setPosition(CCPoint(x, y)); }; };
    // For rotate-to from 350 towards 10, the node turns +20 and ends at 370 rather than turning
    // -340. From -190 towards 0 it turns -170 and ends at -360. Starting from 720, the first frame
    // already reads 0.
    auto rotated = [](float a) { return [a](CCNodeRGBA* n) { n->setRotation(a); }; };
    // Scale-by multiplies the start value: 1.5 by 2 ends at 3, and the reverse scales by 0.5, so
    // it ends at 0.75.
    auto scaled = [](float s) { return [s](CCNodeRGBA* n) { n->setScale(s); }; };
    // For skew-to, the start is reduced first: x modulo 180 and y modulo 360, so (200, 400) reads
    // as (20, 40) on the first frame.
    auto skewed = [](float x, float y) {
        return [x, y](CCNodeRGBA* n) {
            n->setSkewX(x);
            n->setSkewY(y);
        };
    };
    // Opacity is a byte, so fades read truncated values: 255 * 0.25 = 63.75 reads as 63.
    auto opaque = [](GLubyte o) { return [o](CCNodeRGBA* n) { n->setOpacity(o); }; };
    // Tint-by wraps the byte rather than clamping. At t = 0.75, red is 200 + 100 * 0.75 = 275,
    // which reads as 19, and green is 100 - 50 * 0.75 = 62.5, which reads as 62.
    auto coloured = [](GLubyte r, GLubyte g, GLubyte b) {
        return [r, g, b](CCNodeRGBA* n) { n->setColor(ccc3(r, g, b)); };
    };
    // Cubic curve from the start through controls (0, 100) and (100, 100) to (100, 0). At t = 0.5
    // the weights are 1/8, 3/8, 3/8 and 1/8, giving x = 37.5 + 12.5 = 50 and y = 37.5 + 37.5 = 75.
    // At t = 0.25 they give (15.625, 56.25).
    const ccBezierConfig curve = bezier(CCPoint(100, 0), CCPoint(0, 100), CCPoint(100, 100));

    // Most rows run a 1 s action at 0.25 s frames, giving five readings at t = 0 to 1. For jump-to
    // from (0, 0) to (100, 20) with height 50 and one jump, y at t = 0.25 is 50 * 4 * 0.25 * 0.75
    // + 20 * 0.25 = 42.5, and at t = 0.5 it is 50 + 10 = 60. With two jumps, each peak falls in
    // the middle of its half.
    return {
        {"move by", [] { return CCMoveBy::create(1, CCPoint(40, -20)); }, at(10, 10), Position, 0.25f,
         {{10, 10}, {20, 5}, {30, 0}, {40, -5}, {50, -10}}},
        {"move by, reversed", [] { return CCMoveBy::create(1, CCPoint(40, -20))->reverse(); }, at(10, 10),
         Position, 0.25f, {{10, 10}, {0, 15}, {-10, 20}, {-20, 25}, {-30, 30}}},
        {"move to", [] { return CCMoveTo::create(1, CCPoint(50, 30)); }, at(10, 10), Position, 0.25f,
         {{10, 10}, {20, 15}, {30, 20}, {40, 25}, {50, 30}}},
        {"move to, reversed after a start at (10, 10)",
         [] { return reverseAfterStart(CCMoveTo::create(1, CCPoint(50, 30)), CCPoint(10, 10)); }, at(50, 30),
         Position, 0.25f, {{50, 30}, {40, 25}, {30, 20}, {20, 15}, {10, 10}}},
        {"jump by, two jumps", [] { return CCJumpBy::create(1, CCPoint(100, 0), 50, 2); }, at(0, 0), Position,
         0.25f, {{0, 0}, {25, 50}, {50, 0}, {75, 50}, {100, 0}}},
        {"jump by, reversed", [] { return CCJumpBy::create(1, CCPoint(100, 0), 50, 2)->reverse(); }, at(0, 0),
         Position, 0.25f, {{0, 0}, {-25, 50}, {-50, 0}, {-75, 50}, {-100, 0}}},
        {"jump to, one jump", [] { return CCJumpTo::create(1, CCPoint(100, 20), 50, 1); }, at(0, 0), Position,
         0.25f, {{0, 0}, {25, 42.5f}, {50, 60}, {75, 52.5f}, {100, 20}}},
        {"jump to, reversed after a start at (0, 0)",
         [] { return reverseAfterStart(CCJumpTo::create(1, CCPoint(100, 20), 50, 1), kOrigin); }, at(100, 20),
         Position, 0.25f, {{100, 20}, {75, 52.5f}, {50, 60}, {25, 42.5f}, {0, 0}}},
        {"bezier by", [curve] { return CCBezierBy::create(1, curve); }, at(0, 0), Position, 0.25f,
         {{0, 0}, {15.625f, 56.25f}, {50, 75}, {84.375f, 56.25f}, {100, 0}}},
        {"bezier by, reversed: the same curve backwards", [curve] { return CCBezierBy::create(1, curve)->reverse(); },
         at(100, 0), Position, 0.25f, {{100, 0}, {84.375f, 56.25f}, {50, 75}, {15.625f, 56.25f}, {0, 0}}},
        {"bezier to",
         [] { return CCBezierTo::create(1, bezier(CCPoint(110, 10), CCPoint(10, 110), CCPoint(110, 110))); },
         at(10, 10), Position, 0.25f, {{10, 10}, {25.625f, 66.25f}, {60, 85}, {94.375f, 66.25f}, {110, 10}}},
        {"bezier to, reversed after a start at (10, 10)",
         [] {
             // The bezier-to curve is the bezier-by curve shifted by (10, 10). Its reverse, taken
             // after a start at (10, 10), traces that same shifted curve back from (110, 10).
             return reverseAfterStart(
                 CCBezierTo::create(1, bezier(CCPoint(110, 10), CCPoint(10, 110), CCPoint(110, 110))),
                 CCPoint(10, 10));
         },
         at(110, 10), Position, 0.25f, {{110, 10}, {94.375f, 66.25f}, {60, 85}, {25.625f, 66.25f}, {10, 10}}},
        {"rotate to 10 from 350 turns +20", [] { return CCRotateTo::create(1, 10); }, rotated(350), Rotation, 0.25f,
         {{350, 350}, {355, 355}, {360, 360}, {365, 365}, {370, 370}}},
        {"rotate to 0 from -190 turns -170", [] { return CCRotateTo::create(1, 0); }, rotated(-190), Rotation,
         0.25f, {{-190, -190}, {-232.5f, -232.5f}, {-275, -275}, {-317.5f, -317.5f}, {-360, -360}}},
        {"rotate to, axes apart, from 720", [] { return CCRotateTo::create(1, 90, -90); }, rotated(720), Rotation,
         0.25f, {{0, 0}, {22.5f, -22.5f}, {45, -45}, {67.5f, -67.5f}, {90, -90}}},
        {"rotate by", [] { return CCRotateBy::create(1, 90); }, rotated(30), Rotation, 0.25f,
         {{30, 30}, {52.5f, 52.5f}, {75, 75}, {97.5f, 97.5f}, {120, 120}}},
        {"rotate by, reversed", [] { return CCRotateBy::create(1, 40, -80)->reverse(); }, rotated(0), Rotation,
         0.25f, {{0, 0}, {-10, 20}, {-20, 40}, {-30, 60}, {-40, 80}}},
        {"skew to: start x modulo 180, start y modulo 360", [] { return CCSkewTo::create(1, 30, 60); },
         skewed(200, 400), Skew, 0.25f, {{20, 40}, {22.5f, 45}, {25, 50}, {27.5f, 55}, {30, 60}}},
        {"skew by", [] { return CCSkewBy::create(1, 20, -40); }, skewed(10, 10), Skew, 0.25f,
         {{10, 10}, {15, 0}, {20, -10}, {25, -20}, {30, -30}}},
        {"skew by, reversed", [] { return CCSkewBy::create(1, 20, -40)->reverse(); }, skewed(10, 10), Skew, 0.25f,
         {{10, 10}, {5, 20}, {0, 30}, {-5, 40}, {-10, 50}}},
        {"scale to", [] { return CCScaleTo::create(1, 2, 0.5f); }, scaled(1), Scale, 0.25f,
         {{1, 1}, {1.25f, 0.875f}, {1.5f, 0.75f}, {1.75f, 0.625f}, {2, 0.5f}}},
        {"scale by 2 from 1.5", [] { return CCScaleBy::create(1, 2); }, scaled(1.5f), Scale, 0.25f,
         {{1.5f, 1.5f}, {1.875f, 1.875f}, {2.25f, 2.25f}, {2.625f, 2.625f}, {3, 3}}},
        {"scale by, reversed: by 0.5", [] { return CCScaleBy::create(1, 2)->reverse(); }, scaled(1.5f), Scale, 0.25f,
         {{1.5f, 1.5f}, {1.3125f, 1.3125f}, {1.125f, 1.125f}, {0.9375f, 0.9375f}, {0.75f, 0.75f}}},
        {"blink twice: shown in each slot's second half, hidden again at the stop",
         [] { return CCBlink::create(1, 2); }, [](CCNodeRGBA* n) { n->setVisible(false); }, Visible, 0.125f,
         {{0}, {0}, {0}, {1}, {0}, {0}, {0}, {1}, {0}}},
        {"blink, reversed", [] { return CCBlink::create(1, 2)->reverse(); },
         [](CCNodeRGBA* n) { n->setVisible(false); }, Visible, 0.125f,
         {{0}, {0}, {0}, {1}, {0}, {0}, {0}, {1}, {0}}},
        {"fade in", [] { return CCFadeIn::create(1); }, opaque(255), Opacity, 0.25f, {{0}, {63}, {127}, {191}, {255}}},
        {"fade in, reversed: a fade out", [] { return CCFadeIn::create(1)->reverse(); }, opaque(255), Opacity, 0.25f,
         {{255}, {191}, {127}, {63}, {0}}},
        {"fade out", [] { return CCFadeOut::create(1); }, opaque(0), Opacity, 0.25f, {{255}, {191}, {127}, {63}, {0}}},
        {"fade out, reversed: a fade in", [] { return CCFadeOut::create(1)->reverse(); }, opaque(0), Opacity, 0.25f,
         {{0}, {63}, {127}, {191}, {255}}},
        {"fade to", [] { return CCFadeTo::create(1, 55); }, opaque(255), Opacity, 0.25f,
         {{255}, {205}, {155}, {105}, {55}}},
        {"tint to", [] { return CCTintTo::create(1, 0, 100, 255); }, coloured(200, 100, 0), Color, 0.25f,
         {{200, 100, 0}, {150, 100, 63}, {100, 100, 127}, {50, 100, 191}, {0, 100, 255}}},
        {"tint by wraps past 255", [] { return CCTintBy::create(1, 100, -50, 0); }, coloured(200, 100, 0), Color,
         0.25f, {{200, 100, 0}, {225, 87, 0}, {250, 75, 0}, {19, 62, 0}, {44, 50, 0}}},
        {"tint by, reversed", [] { return CCTintBy::create(1, 100, -50, 0)->reverse(); }, coloured(200, 100, 0),
         Color, 0.25f, {{200, 100, 0}, {175, 112, 0}, {150, 125, 0}, {125, 137, 0}, {100, 150, 0}}},
        {"delay", [] { return CCDelayTime::create(1); }, at(5, 5), Position, 0.5f, {{5, 5}, {5, 5}, {5, 5}}},
        {"delay, reversed", [] { return CCDelayTime::create(1)->reverse(); }, at(5, 5), Position, 0.5f,
         {{5, 5}, {5, 5}, {5, 5}}},
        {"sequence",
         [] {
             // Two 1 s moves at 0.5 s frames: x reaches 40 at t = 1, and only then does y start,
             // reaching 20 at t = 1.5 and 40 at t = 2.
             return CCSequence::create(CCMoveBy::create(1, CCPoint(40, 0)), CCMoveBy::create(1, CCPoint(0, 40)),
                                       nullptr);
         },
         at(0, 0), Position, 0.5f, {{0, 0}, {20, 0}, {40, 0}, {40, 20}, {40, 40}}},
        {"sequence, reversed",
         [] {
             // The reverse runs the reversed moves in the opposite order, so y falls back to 0
             // first and x follows.
             return CCSequence::create(CCMoveBy::create(1, CCPoint(40, 0)), CCMoveBy::create(1, CCPoint(0, 40)),
                                       nullptr)
                 ->reverse();
         },
         at(40, 40), Position, 0.5f, {{40, 40}, {40, 20}, {40, 0}, {20, 0}, {0, 0}}},
        {"spawn of a 1 s move and a 2 s move",
         [] {
             // Both moves start together. At t = 0.5, x is 40 * 0.5 = 20 and y is 80 * 0.25 = 20.
             // After t = 1, x holds at 40 while y goes on to 80 at t = 2.
             return CCSpawn::create(CCMoveBy::create(1, CCPoint(40, 0)), CCMoveBy::create(2, CCPoint(0, 80)),
                                    nullptr);
         },
         at(0, 0), Position, 0.5f, {{0, 0}, {20, 20}, {40, 40}, {40, 60}, {40, 80}}},
        {"spawn, reversed: the shorter move waits for the end",
         [] {
             // In the reverse, the 1 s move is delayed to the last second: x stays at 40 until t =
             // 1 while y falls from 80, and then both reach 0 at t = 2.
             return CCSpawn::create(CCMoveBy::create(1, CCPoint(40, 0)), CCMoveBy::create(2, CCPoint(0, 80)),
                                    nullptr)
                 ->reverse();
         },
         at(40, 80), Position, 0.5f, {{40, 80}, {40, 60}, {40, 40}, {20, 20}, {0, 0}}},
        {"repeat 4 times", [] { return CCRepeat::create(CCMoveBy::create(1, CCPoint(10, 0)), 4); }, at(0, 0),
         Position, 0.5f, {{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}, {25, 0}, {30, 0}, {35, 0}, {40, 0}}},
        {"repeat, reversed", [] { return CCRepeat::create(CCMoveBy::create(1, CCPoint(10, 0)), 4)->reverse(); },
         at(0, 0), Position, 1.0f, {{0, 0}, {-10, 0}, {-20, 0}, {-30, 0}, {-40, 0}}},
        {"repeat forever carries each cycle on",
         [] { return CCRepeatForever::create(CCMoveBy::create(1, CCPoint(10, 0))); }, at(0, 0), Position, 0.25f,
         {{0, 0}, {2.5f, 0}, {5, 0}, {7.5f, 0}, {10, 0}, {12.5f, 0}, {15, 0}, {17.5f, 0}, {20, 0}}},
        {"repeat forever, reversed",
         [] { return CCRepeatForever::create(CCMoveBy::create(1, CCPoint(10, 0)))->reverse(); }, at(0, 0),
         Position, 0.5f, {{0, 0}, {-5, 0}, {-10, 0}, {-15, 0}, {-20, 0}}},
        {"reverse time feeds 1 first and 0 last",
         [] { return CCReverseTime::create(CCMoveBy::create(1, CCPoint(40, 0))); }, at(0, 0), Position, 0.25f,
         {{40, 0}, {30, 0}, {20, 0}, {10, 0}, {0, 0}}},
        {"reverse time, reversed: the move itself",
         [] { return CCReverseTime::create(CCMoveBy::create(1, CCPoint(40, 0)))->reverse(); }, at(0, 0), Position,
         0.25f, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}},
    };
}

// For each case, a fresh node is set up, the action is started, and then one tick is run per
// expected frame. The values are compared within 1e-3.
TEST_F(ActionTest, TimedActionsAndTheirReversesFrameByFrame)
{
    for (const TraceCase& c : traceCases()) {
        SCOPED_TRACE(c.name);
        TestNode* n = node();
        c.setup(n);
        // make is called per case, so no action instance is shared between runs.
        CCAction* action = c.make();
        ASSERT_NE(action, nullptr);
        run(action, n);
        for (size_t i = 0; i < c.expect.size(); ++i) {
            // The first tick of a run yields the t = 0 reading, as TraceCase's expect expects.
            tick(c.dt);
            Values got = read(n, c.property);
            // A size mismatch means the row and the property disagree. Since ASSERT returns from
            // the test body, it ends all remaining cases, not just this one.
            ASSERT_EQ(got.size(), c.expect[i].size());
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_NEAR(got[k], c.expect[i][k], 1e-3) << "frame " << i << ", value " << k;
            }
        }
        // A repeat-forever never finishes, so it is the only kind expected to still be registered
        // after its last frame; every other action should have been removed.
        bool forever = dynamic_cast<CCRepeatForever*>(action) != nullptr;
        EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), forever ? 1u : 0u) << "done after the last frame";
        // Clears whatever is still running, such as the repeat-forever, so it is not stepped again
        // by the ticks of later cases.
        manager->removeAllActionsFromTarget(n);
    }
}

} // namespace

} // namespace cc_action_trace_test
