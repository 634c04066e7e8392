// Eases: the time each one hands its inner action, its reverse, and copies.
#include <cfloat>
#include <typeinfo>

#include <gtest/gtest.h>

#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionTransform.h"
#include "tests/engine/actions/ActionTestSupport.h"

namespace cc_action_ease_test {

using namespace engine;
using namespace actiontest;

namespace {

// The rate (3) or period (0.3) of an ease, -1 for those without.
float parameterOf(CCActionInterval* a)
{
    // The rate cast is tried first, so any class that passes it reports its rate, even if it would
    // also pass the elastic cast. Both casts go by dynamic type, so a reversed or copied ease
    // reports the parameter of the class it really is.
    if (CCEaseRateAction* r = dynamic_cast<CCEaseRateAction*>(a)) {
        return r->getRate();
    }
    if (CCEaseElastic* e = dynamic_cast<CCEaseElastic*>(a)) {
        return e->getPeriod();
    }
    // The -1 matches the table's -1 entries, so eases without a rate or period can still be
    // compared with EXPECT_FLOAT_EQ and EXPECT_EQ.
    return -1;
}

// Each row holds how to build one ease around a given inner action, the inner time expected at
// five sample points, and what its reverse must be.
struct EaseCase {
    const char* name;
    std::function<CCActionInterval*(CCActionInterval*)> make;
    // The inner action's time at t = 0, 0.25, 0.5, 0.75 and 1.
    float at[5];
    // The class and parameter of the reverse.
    const std::type_info& reverseType;
    // This is -1 when the reverse has neither a rate nor a period, matching what parameterOf
    // returns.
    float reverseParameter;
};

// The expected times trace each curve, e.g. at t = 0.25: ease in with rate 3 gives 0.25^3 =
// 0.015625, ease out gives 0.25^(1/3) ≈ 0.6299605, and in-out gives 0.5 · 0.5^3 = 0.0625. Values
// below 0 or above 1 (elastic, back) show that overshoot reaches the inner action unclamped.
// Exponential in ends at 0.999, and exponential in-out neither starts at 0 nor ends at 1. Rate
// eases reverse to rate 1/3, but in-out keeps 3.
const EaseCase kEases[] = {
    {"ease in", [](CCActionInterval* a) { return CCEaseIn::create(a, 3); },
     {0, 0.0156250f, 0.1250000f, 0.4218750f, 1}, typeid(CCEaseIn), 1 / 3.0f},
    {"ease out", [](CCActionInterval* a) { return CCEaseOut::create(a, 3); },
     {0, 0.6299605f, 0.7937005f, 0.9085603f, 1}, typeid(CCEaseOut), 1 / 3.0f},
    {"ease in-out", [](CCActionInterval* a) { return CCEaseInOut::create(a, 3); },
     {0, 0.0625000f, 0.5000000f, 0.9375000f, 1}, typeid(CCEaseInOut), 3},
    {"exponential in", [](CCActionInterval* a) { return CCEaseExponentialIn::create(a); },
     {0, 0.0045243f, 0.0302500f, 0.1757767f, 0.9990000f}, typeid(CCEaseExponentialOut), -1},
    {"exponential out", [](CCActionInterval* a) { return CCEaseExponentialOut::create(a); },
     {0, 0.8232233f, 0.9687500f, 0.9944757f, 1}, typeid(CCEaseExponentialIn), -1},
    {"exponential in-out", [](CCActionInterval* a) { return CCEaseExponentialInOut::create(a); },
     {0.00048828125f, 0.0156250f, 0.5000000f, 0.9843750f, 0.99951171875f}, typeid(CCEaseExponentialInOut), -1},
    {"sine in", [](CCActionInterval* a) { return CCEaseSineIn::create(a); },
     {0, 0.0761205f, 0.2928932f, 0.6173166f, 1}, typeid(CCEaseSineOut), -1},
    {"sine out", [](CCActionInterval* a) { return CCEaseSineOut::create(a); },
     {0, 0.3826834f, 0.7071068f, 0.9238795f, 1}, typeid(CCEaseSineIn), -1},
    {"sine in-out", [](CCActionInterval* a) { return CCEaseSineInOut::create(a); },
     {0, 0.1464466f, 0.5000000f, 0.8535534f, 1}, typeid(CCEaseSineInOut), -1},
    {"elastic in", [](CCActionInterval* a) { return CCEaseElasticIn::create(a); },
     {0, -0.0055243f, -0.0156250f, 0.0883883f, 1}, typeid(CCEaseElasticOut), 0.3f},
    {"elastic out", [](CCActionInterval* a) { return CCEaseElasticOut::create(a); },
     {0, 0.9116117f, 1.0156250f, 1.0055243f, 1}, typeid(CCEaseElasticIn), 0.3f},
    {"elastic in-out", [](CCActionInterval* a) { return CCEaseElasticInOut::create(a); },
     {0, -0.0078125f, 0.5000000f, 1.0078125f, 1}, typeid(CCEaseElasticInOut), 0.3f},
    {"bounce out", [](CCActionInterval* a) { return CCEaseBounceOut::create(a); },
     {0, 0.4726562f, 0.7656250f, 0.9726562f, 1}, typeid(CCEaseBounceIn), -1},
    {"bounce in", [](CCActionInterval* a) { return CCEaseBounceIn::create(a); },
     {0, 0.0273438f, 0.2343750f, 0.5273438f, 1}, typeid(CCEaseBounceOut), -1},
    {"bounce in-out", [](CCActionInterval* a) { return CCEaseBounceInOut::create(a); },
     {0, 0.1171875f, 0.5000000f, 0.8828125f, 1}, typeid(CCEaseBounceInOut), -1},
    {"back in", [](CCActionInterval* a) { return CCEaseBackIn::create(a); },
     {0, -0.0641366f, -0.0876975f, 0.1825903f, 1}, typeid(CCEaseBackOut), -1},
    {"back out", [](CCActionInterval* a) { return CCEaseBackOut::create(a); },
     {0, 0.8174097f, 1.0876975f, 1.0641366f, 1}, typeid(CCEaseBackIn), -1},
    {"back in-out", [](CCActionInterval* a) { return CCEaseBackInOut::create(a); },
     {0, -0.0996818f, 0.5000000f, 1.0996818f, 1}, typeid(CCEaseBackInOut), -1},
    // The bases pass the time through.
    {"plain ease", [](CCActionInterval* a) { return CCActionEase::create(a); }, {0, 0.25f, 0.5f, 0.75f, 1},
     typeid(CCActionEase), -1},
    {"rate base", [](CCActionInterval* a) { return CCEaseRateAction::create(a, 3); }, {0, 0.25f, 0.5f, 0.75f, 1},
     typeid(CCEaseRateAction), 1 / 3.0f},
    {"bounce base", [](CCActionInterval* a) { return CCEaseBounce::create(a); }, {0, 0.25f, 0.5f, 0.75f, 1},
     typeid(CCEaseBounce), -1},
};

TEST_F(ActionTest, EasesRemapTimeReverseIntoTheirMirrorAndCopyTheirClass)
{
    // These are the same sample points as the columns of at[], so times[i] pairs with c.at[i].
    const float times[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (const EaseCase& c : kEases) {
        SCOPED_TRACE(c.name);
        // The test relies on Recorder keeping its last update time in lastUpdate and writing start
        // and stop lines to trace.
        Recorder* inner = Recorder::create("inner", 2, &trace);
        CCActionInterval* ease = c.make(inner);
        ASSERT_NE(ease, nullptr);
        // The ease takes its duration from the inner action, which is 2 here.
        EXPECT_EQ(ease->getDuration(), 2);
        ease->startWithTarget(node());
        for (int i = 0; i < 5; ++i) {
            // update takes normalised time from 0 to 1, so the duration of 2 does not scale these
            // samples.
            ease->update(times[i]);
            EXPECT_NEAR(inner->lastUpdate, c.at[i], 1e-5) << "t = " << times[i];
        }
        ease->stop();
        // Only the ends of the trace are checked: the ease must start the inner action before any
        // update and stop it last.
        EXPECT_EQ(trace.front(), "inner start");
        EXPECT_EQ(trace.back(), "inner stop");
        // Clearing here leaves the reverse's start check seeing only its own line.
        trace.clear();

        CCActionInterval* reversed = ease->reverse();
        ASSERT_NE(reversed, nullptr);
        EXPECT_EQ(typeid(*reversed), c.reverseType);
        // FLOAT_EQ absorbs the rounding of 1 / 3.0f.
        EXPECT_FLOAT_EQ(parameterOf(reversed), c.reverseParameter);
        reversed->startWithTarget(node());
        EXPECT_EQ(trace, (std::vector<std::string>{"inner' start"})) << "wraps the inner action's reverse";
        trace.clear();

        // The tag is set before copying so the copy can be shown to carry it.
        ease->setTag(7);
        CCActionInterval* copy = static_cast<CCActionInterval*>(ease->copy());
        EXPECT_EQ(typeid(*copy), typeid(*ease));
        EXPECT_EQ(parameterOf(copy), parameterOf(ease));
        EXPECT_EQ(copy->getTag(), 7);
        // This cast assumes every class in the table derives from CCActionEase.
        CCActionEase* easeCopy = static_cast<CCActionEase*>(copy);
        CCActionInterval* innerCopy = easeCopy->getInnerAction();
        // The copy must hold its own inner action, so running it cannot disturb the original's
        // Recorder.
        EXPECT_NE(innerCopy, inner);
        EXPECT_EQ(typeid(*innerCopy), typeid(Recorder));
        copy->release();
    }
}

TEST_F(ActionTest, EaseEdgeCases)
{
    // A plain elastic ease has no reverse.
    EXPECT_EQ(CCEaseElastic::create(CCMoveBy::create(1, CCPoint(1, 1)), 0.3f)->reverse(), nullptr);
    // An inner action of duration 0 gives the interval's smallest duration.
    EXPECT_EQ(CCEaseSineIn::create(CCMoveBy::create(0, CCPoint(1, 1)))->getDuration(), FLT_EPSILON);
    // No ease around nothing.
    EXPECT_EQ(CCEaseIn::create(nullptr, 2), nullptr);

    // An elastic in-out made with period 0 takes 0.3 x 1.5 at its first
    // update inside the run.
    CCEaseElasticInOut* elastic = CCEaseElasticInOut::create(CCMoveBy::create(1, CCPoint(1, 1)), 0);
    // At update(0) the period of 0 is still in place; it is replaced by 0.3 × 1.5 = 0.45 only on
    // the update at 0.3.
    elastic->startWithTarget(node());
    elastic->update(0);
    EXPECT_EQ(elastic->getPeriod(), 0);
    elastic->update(0.3f);
    EXPECT_EQ(elastic->getPeriod(), 0.3f * 1.5f);

    // A copy runs beside its source, moving another node on its own.
    TestNode* a = node();
    TestNode* b = node();
    // With rate 2 over a 100-point move, t = 0.5 gives 0.5^2 × 100 = 25.
    CCActionInterval* ease = CCEaseIn::create(CCMoveBy::create(1, CCPoint(100, 0)), 2);
    // The copy is made before either action runs, so both start fresh.
    CCObject* copy = ease->copy();
    run(ease, a);
    run(static_cast<CCAction*>(copy), b);
    // The copy must survive the ticks after this release, so the test relies on the manager
    // holding its own reference.
    copy->release();
    // The first tick only starts at t = 0; the second reaches t = 0.5 and the third t = 1.
    tick(0.5f);
    b->setPositionX(1000);
    tick(0.5f);
    EXPECT_FLOAT_EQ(a->getPositionX(), 25);
    // b jumped to 1000 and then received the same 25 as a, showing that the copy applies only its
    // own deltas.
    EXPECT_FLOAT_EQ(b->getPositionX(), 1025); // the move adds to the jump
    tick(0.5f);
    EXPECT_FLOAT_EQ(a->getPositionX(), 100);
    EXPECT_FLOAT_EQ(b->getPositionX(), 1100);
}

} // namespace

} // namespace cc_action_ease_test
