// The extra eases: each curve at a few fractions (values worked out apart
// from the code), reverse into the same class (a Bezier with its parameters
// reversed), copies that run beside their source, and a missing inner
// action.
#include <functional>
#include <typeinfo>
#include <string>

#include <gtest/gtest.h>

#include "engine/actions/CCActionInterval.h"
#include "engine/base/CCAutoreleasePool.h"
#include "extensions/studio/Action/CCActionEaseEx.h"

namespace cc_action_ease_ex_test {

using namespace engine;
using namespace engine::extension;

namespace {

// An interval action that remembers the fraction it was last updated with.
class Probe : public CCActionInterval {
public:
    static Probe* create(bool reversed = false)
    {
        Probe* probe = new Probe();
        // The duration of 2 lets the tests check that an ease reports its inner action's duration
        // rather than a fixed value.
        probe->initWithDuration(2);
        probe->reversed = reversed;
        // Autoreleased, so the fixture's pool pop frees every probe a test did not keep.
        probe->autorelease();
        return probe;
    }
    // Records the fraction instead of moving anything, so a test can read exactly what the ease
    // passed down.
    void update(float t) override { last = t; }
    // Each reverse flips the flag, so an ease that was reversed is recognised by an inner probe
    // with reversed set to true.
    CCActionInterval* reverse() override { return create(!reversed); }
    CCObject* copyWithZone(CCZone* pZone) override
    {
        // The new Probe is wrapped in a zone so the base copy fills in this same object; the
        // reversed flag is unknown to the base class and is copied after.
        Probe* copy = actionCopyTarget<Probe>(pZone);
        CCZone zone(copy);
        CCActionInterval::copyWithZone(&zone);
        copy->reversed = reversed;
        return copy;
    }

    // -1 lies outside every expected curve value, so it shows that update was never called.
    float last = -1;
    bool reversed = false;
};

// Helper for the table's Bezier rows; it calls setBezierParamer on the result, so it must not be
// given a null inner action.
CCEaseBezierAction* bezier(CCActionInterval* inner, float p0, float p1, float p2, float p3)
{
    CCEaseBezierAction* ease = CCEaseBezierAction::create(inner);
    ease->setBezierParamer(p0, p1, p2, p3);
    return ease;
}

struct EaseCase {
    const char* name;
    std::function<CCActionEase*(CCActionInterval*)> make;
    float at[5];  // f(0), f(0.25), f(0.5), f(0.8), f(1)
};

const float kFractions[5] = {0, 0.25f, 0.5f, 0.8f, 1};

// The Bezier rows follow B(t) = p0(1-t)^3 + 3p1 t(1-t)^2 + 3p2 t^2(1-t) + p3 t^3; for (0.1, 0.4,
// 0.9, 1) at 0.25 that is 0.0421875 + 0.16875 + 0.1265625 + 0.015625 = 0.353125, and at 0 it is
// p0, 0.1.
const EaseCase kCases[] = {
    {"QuadraticIn", CCEaseQuadraticActionIn::create, {0, 0.0625f, 0.25f, 0.64f, 1}},
    {"QuadraticOut", CCEaseQuadraticActionOut::create, {0, 0.4375f, 0.75f, 0.96f, 1}},
    {"QuadraticInOut", CCEaseQuadraticActionInOut::create, {0, 0.125f, 0.5f, 0.92f, 1}},
    {"QuarticIn", CCEaseQuarticActionIn::create, {0, 0.00390625f, 0.0625f, 0.4096f, 1}},
    {"QuarticInOut", CCEaseQuarticActionInOut::create, {0, 0.03125f, 0.5f, 0.9872f, 1}},
    {"QuinticIn", CCEaseQuinticActionIn::create, {0, 0.0009765625f, 0.03125f, 0.32768f, 1}},
    {"QuinticOut", CCEaseQuinticActionOut::create, {0, 0.7626953f, 0.96875f, 0.99968f, 1}},
    {"QuinticInOut", CCEaseQuinticActionInOut::create, {0, 0.015625f, 0.5f, 0.99488f, 1}},
    {"CircleIn", CCEaseCircleActionIn::create, {0, 0.03175416f, 0.1339746f, 0.4f, 1}},
    {"CircleOut", CCEaseCircleActionOut::create, {0, 0.6614378f, 0.8660254f, 0.9797959f, 1}},
    {"CircleInOut", CCEaseCircleActionInOut::create, {0, 0.25f, 0.5f, 0.8f, 1}},
    {"CubicIn", CCEaseCubicActionIn::create, {0, 0.015625f, 0.125f, 0.512f, 1}},
    {"CubicOut", CCEaseCubicActionOut::create, {0, 0.578125f, 0.875f, 0.992f, 1}},
    {"CubicInOut", CCEaseCubicActionInOut::create, {0, 0.25f, 0.5f, 0.8f, 1}},
    {"Bezier(0.1, 0.4, 0.9, 1)",
     [](CCActionInterval* inner) { return bezier(inner, 0.1f, 0.4f, 0.9f, 1); },
     {0.1f, 0.353125f, 0.625f, 0.8968f, 1}},
    {"Bezier(0, 0, 1, 1)",
     [](CCActionInterval* inner) { return bezier(inner, 0, 0, 1, 1); },
     {0, 0.15625f, 0.5f, 0.896f, 1}},
};

class EaseExTest : public ::testing::Test {
protected:
    // Pops the autorelease pool after each test so the probes and eases made by create() are
    // released.
    void TearDown() override { CCPoolManager::sharedPoolManager()->pop(); }
};

TEST_F(EaseExTest, EachEaseUpdatesItsInnerActionAlongItsCurve)
{
    for (const EaseCase& c : kCases) {
        Probe* probe = Probe::create();
        CCActionEase* ease = c.make(probe);
        ASSERT_NE(ease, nullptr) << c.name;
        EXPECT_FLOAT_EQ(ease->getDuration(), 2) << c.name;
        for (int i = 0; i < 5; ++i) {
            // Update is called directly at each fraction, with no target or scheduler, and the
            // probe shows what reached it.
            ease->update(kFractions[i]);
            EXPECT_NEAR(probe->last, c.at[i], 1e-5) << c.name << " at t = " << kFractions[i];
        }
    }
}

TEST_F(EaseExTest, AReverseIsTheSameEaseAroundTheReversedInnerAction)
{
    for (const EaseCase& c : kCases) {
        CCActionEase* ease = c.make(Probe::create());
        // dynamic_cast so a reverse that is not an ease fails the null check instead of being used
        // as one.
        CCActionEase* reversed = dynamic_cast<CCActionEase*>(ease->reverse());
        ASSERT_NE(reversed, nullptr) << c.name;
        // typeid compares dynamic types, so a reverse that returns a base class or another ease
        // fails.
        EXPECT_EQ(typeid(*reversed), typeid(*ease)) << c.name;
        Probe* inner = dynamic_cast<Probe*>(reversed->getInnerAction());
        ASSERT_NE(inner, nullptr);
        EXPECT_TRUE(inner->reversed) << c.name;
    }
    // The Bezier's parameters come back in reverse order: (1, 0.9, 0.4, 0.1).
    CCActionEase* reversed = static_cast<CCActionEase*>(bezier(Probe::create(), 0.1f, 0.4f, 0.9f, 1)->reverse());
    Probe* inner = static_cast<Probe*>(reversed->getInnerAction());
    // With the reversed parameters (1, 0.9, 0.4, 0.1), at 0.8 the curve gives 0.008 + 0.0864 +
    // 0.1536 + 0.0512 = 0.2992, and the ends give p0 = 1 and p3 = 0.1.
    const float expected[5] = {1, 0.859375f, 0.625f, 0.2992f, 0.1f};
    for (int i = 0; i < 5; ++i) {
        reversed->update(kFractions[i]);
        EXPECT_NEAR(inner->last, expected[i], 1e-5) << "reversed Bezier at t = " << kFractions[i];
    }
}

TEST_F(EaseExTest, ACopyRunsOnACopyOfTheInnerActionWithTheSameCurve)
{
    for (const EaseCase& c : kCases) {
        Probe* probe = Probe::create();
        CCActionEase* ease = c.make(probe);
        CCActionEase* copy = static_cast<CCActionEase*>(ease->copy());
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_EQ(typeid(*copy), typeid(*ease)) << c.name;
        Probe* copiedInner = dynamic_cast<Probe*>(copy->getInnerAction());
        ASSERT_NE(copiedInner, nullptr);
        // The copy must hold its own inner probe, shown by a pointer different from the original.
        EXPECT_NE(copiedInner, probe) << c.name;
        copy->update(0.25f);
        EXPECT_NEAR(copiedInner->last, c.at[1], 1e-5) << c.name;
        // The source probe still reads -1, so updating the copy did not reach the original inner
        // action.
        EXPECT_EQ(probe->last, -1) << c.name;
        // The copy is released here, while create() results are left to the pool pop.
        copy->release();
    }
}

TEST_F(EaseExTest, NoInnerActionNoEase)
{
    for (const EaseCase& c : kCases) {
        // Prefix test on the name: Bezier rows are built through bezier(), which would call a
        // setter on the null result, so create is checked directly instead.
        if (std::string(c.name).rfind("Bezier", 0) == 0) {
            EXPECT_EQ(CCEaseBezierAction::create(nullptr), nullptr);
            continue;
        }
        EXPECT_EQ(c.make(nullptr), nullptr) << c.name;
    }
}

} // namespace

} // namespace cc_action_ease_ex_test
