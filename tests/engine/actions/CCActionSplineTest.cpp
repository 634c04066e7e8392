// Spline, orbit-camera and tween actions.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/CCCamera.h"
#include "engine/actions/CCActionCamera.h"
#include "engine/actions/CCActionCatmullRom.h"
#include "engine/actions/CCActionTween.h"
#include "tests/engine/actions/ActionTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_action_spline_test {

using namespace engine;
using namespace actiontest;

namespace {

CCPointArray* points(std::initializer_list<CCPoint> list)
{
    CCPointArray* a = CCPointArray::create(static_cast<unsigned>(list.size()));
    for (const CCPoint& p : list) {
        a->addControlPoint(p);
    }
    return a;
}

TEST_F(ActionTest, SplinesPassThroughTheirControlPointsAtTheirTimes)
{
    // Three points: a segment per half of the time.
    CCPointArray* path = points({CCPoint(0, 0), CCPoint(100, 0), CCPoint(100, 100)});
    struct Case {
        const char* name;
        std::function<CCActionInterval*()> make;
        CCPoint start;
        // At t = 0, 0.5 and 1.
        CCPoint at[3];
    };
    const Case cases[] = {
        {"catmull-rom to", [path] { return CCCatmullRomTo::create(2, path); }, CCPoint(0, 0),
         {CCPoint(0, 0), CCPoint(100, 0), CCPoint(100, 100)}},
        {"cardinal to, tension 0.2", [path] { return CCCardinalSplineTo::create(2, path, 0.2f); }, CCPoint(0, 0),
         {CCPoint(0, 0), CCPoint(100, 0), CCPoint(100, 100)}},
        {"catmull-rom by, from (10, 20)", [path] { return CCCatmullRomBy::create(2, path); }, CCPoint(10, 20),
         {CCPoint(10, 20), CCPoint(110, 20), CCPoint(110, 120)}},
        {"cardinal by, reversed: back to the start", [path] { return CCCardinalSplineBy::create(2, path, 0.5f)->reverse(); },
         CCPoint(100, 100), {CCPoint(100, 100), CCPoint(100, 0), CCPoint(0, 0)}},
        {"catmull-rom to, reversed", [path] { return CCCatmullRomTo::create(2, path)->reverse(); }, CCPoint(0, 0),
         {CCPoint(100, 100), CCPoint(100, 0), CCPoint(0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestNode* n = node();
        n->setPosition(c.start);
        CCActionInterval* spline = c.make();
        ASSERT_NE(spline, nullptr);
        CCObject* copy = spline->copy();
        EXPECT_EQ(typeid(*copy), typeid(*spline));
        run(spline, n);
        for (int k = 0; k < 3; ++k) {
            tick(k == 0 ? 0 : 1);
            EXPECT_NEAR(n->getPositionX(), c.at[k].x, 1e-3) << "t = " << k * 0.5;
            EXPECT_NEAR(n->getPositionY(), c.at[k].y, 1e-3) << "t = " << k * 0.5;
        }
        // The copy runs the same path.
        TestNode* m = node();
        m->setPosition(c.start);
        run(static_cast<CCAction*>(copy), m);
        copy->release();
        tick(1, 3);
        EXPECT_NEAR(m->getPositionX(), c.at[2].x, 1e-3);
        EXPECT_NEAR(m->getPositionY(), c.at[2].y, 1e-3);
    }

    // On the first segment the point before the first is the last one,
    // (100, 100): half way along it the curve dips to y = -6.25 (it would
    // be -3.125 with (0, 0) there).
    CCCatmullRomTo* bent = CCCatmullRomTo::create(2, path);
    TestNode* n = node();
    bent->startWithTarget(n);
    bent->update(0.25f);
    EXPECT_NEAR(n->getPositionX(), 46.875f, 1e-3);
    EXPECT_NEAR(n->getPositionY(), -6.25f, 1e-3);

    // Movement made by someone else meanwhile is carried along.
    TestNode* pushed = node();
    run(CCCatmullRomTo::create(2, path), pushed);
    tick(1);
    pushed->setPositionX(pushed->getPositionX() + 10);
    tick(1, 2);
    EXPECT_NEAR(pushed->getPositionX(), 110, 1e-3);
    EXPECT_NEAR(pushed->getPositionY(), 100, 1e-3);
}

TEST_F(ActionTest, EmptyPointListsAndTweensWithoutADelegateAreRefused)
{
    testsupport::LogCapture log;
    EXPECT_EQ(CCCatmullRomTo::create(1, CCPointArray::create(0)), nullptr);
    EXPECT_EQ(CCCardinalSplineBy::create(1, nullptr, 0.5f), nullptr);
    EXPECT_EQ(CCPointArray::create(0)->getControlPointAtIndex(3).x, 0);

    // A list emptied after the spline was made: it starts, logs, and
    // leaves the node where it is.
    CCPointArray* shrinking = points({CCPoint(5, 5), CCPoint(9, 9)});
    TestNode* n = node();
    n->setPosition(CCPoint(1, 2));
    CCActionInterval* spline = CCCatmullRomBy::create(1, shrinking);
    shrinking->removeControlPointAtIndex(1);
    shrinking->removeControlPointAtIndex(0);
    run(spline, n);
    tick(0.5f, 4);
    EXPECT_EQ(n->getPositionX(), 1);
    EXPECT_EQ(n->getPositionY(), 2);
    EXPECT_EQ(manager->numberOfRunningActionsInTarget(n), 0u);

    // The point list's own edges.
    CCPointArray* list = points({CCPoint(1, 1), CCPoint(2, 2), CCPoint(3, 3)});
    EXPECT_EQ(list->getControlPointAtIndex(5).x, 3);
    EXPECT_EQ(list->getControlPointAtIndex(static_cast<unsigned>(-1)).x, 3);
    CCPoint p(9, 9);
    list->replaceControlPoint(p, 3);
    list->insertControlPoint(p, 1);
    EXPECT_EQ(list->count(), 4u);
    EXPECT_EQ(list->getControlPointAtIndex(1).x, 9);
    EXPECT_EQ(list->reverse()->getControlPointAtIndex(0).x, 3);

    // A tween on a node that takes no tween values does nothing.
    log.clear();
    TestNode* plain = node();
    run(CCActionTween::create(1, "width", 0, 10), plain);
    tick(0.5f, 3);
    EXPECT_EQ(log.lines().size(), 1u);
}

class TweenTarget : public TestNode, public CCActionTweenDelegate {
public:
    void updateTweenAction(float value, const char* key) override { seen.push_back(std::string(key) + " " + std::to_string(static_cast<int>(value))); }
    std::vector<std::string> seen;
};

TEST_F(ActionTest, TweensHandTheirDelegateEachValueWithItsKey)
{
    TweenTarget* target = new TweenTarget();
    CCActionTween* tween = CCActionTween::create(1, "width", 0, 10);
    run(tween, target);
    tick(0.5f, 3);
    EXPECT_EQ(target->seen, (std::vector<std::string>{"width 0", "width 5", "width 10"}));
    target->seen.clear();
    run(tween->reverse(), target);
    tick(1, 2);
    EXPECT_EQ(target->seen, (std::vector<std::string>{"width 10", "width 0"}));
    manager->removeAllActionsFromTarget(target);
    target->release();
}

TEST_F(ActionTest, OrbitCameraMovesTheEyeAroundTheCentre)
{
    TestNode* n = node();
    const float zEye = CCCamera::getZEye();
    // From the camera's own place (radius 1, on the z axis) a quarter turn
    // about z... here: the zenith from 0 to 90 degrees at azimuth 0.
    run(CCOrbitCamera::create(1, 1, 0, 0, 90, 0, 0), n);
    tick(0.5f, 3);
    float x, y, z;
    n->getCamera()->getEyeXYZ(&x, &y, &z);
    EXPECT_NEAR(x, zEye, 1e-2);
    EXPECT_NEAR(y, 0, 1e-2);
    EXPECT_NEAR(z, 0, 1e-2);

    // Values that are not numbers come from the camera at the start.
    TestNode* m = node();
    run(CCOrbitCamera::create(1, NAN, 1, NAN, 0, NAN, 0), m);
    tick(1, 2);
    m->getCamera()->getEyeXYZ(&x, &y, &z);
    EXPECT_NEAR(z, 2 * zEye, 1e-1);
}

} // namespace

} // namespace cc_action_spline_test
