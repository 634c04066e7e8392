/*
 * Tests CCSet membership and ownership. Adding retains each distinct member once, removing
 * releases only real members, and a null is refused with a log line. Walking the set visits
 * members in ascending address order. Copies take their own reference to each member.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCSet.h"
#include "tests/engine/base/ObjectTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_set_test {

using namespace engine;
using objtest::ObjectModelTest;
using objtest::Tracked;

using CCSetTest = ObjectModelTest;

// The object's owner holds 1 reference and the set adds 1. Adding the same object again changes
// neither the member count nor the retain count.
TEST_F(CCSetTest, MemberIsHeldOnceAndRetainedOnceEvenWhenAddedAgain)
{
    CCSet* set = CCSet::create();
    CCObject* o = new CCObject();
    set->addObject(o);
    set->addObject(o);
    EXPECT_EQ(set->count(), 1);
    EXPECT_EQ(o->retainCount(), 2u);
    EXPECT_TRUE(set->containsObject(o));
    set->removeObject(o);
    EXPECT_EQ(o->retainCount(), 1u);
    EXPECT_FALSE(set->containsObject(o));
    o->release();
}

// Removing a stranger or a null is a no-op. A second removal of the member finds nothing, so its
// count stays at the owner's 1.
TEST_F(CCSetTest, RemovingANonMemberReleasesNothing)
{
    CCSet* set = CCSet::create();
    CCObject* member = new CCObject();
    CCObject* stranger = new CCObject();
    set->addObject(member);
    set->removeObject(stranger);
    set->removeObject(nullptr);
    EXPECT_EQ(stranger->retainCount(), 1u);
    EXPECT_EQ(set->count(), 1);
    set->removeObject(member);
    set->removeObject(member);  // a second removal finds nothing
    EXPECT_EQ(member->retainCount(), 1u);
    member->release();
    stranger->release();
}

TEST_F(CCSetTest, RemoveAllObjectsEmptiesTheSetSoItsDeathReleasesNothingTwice)
{
    // The set is made with new, not create(), so the test decides when it is released.
    CCSet* set = new CCSet();
    Tracked* a = new Tracked(&deaths, 1);
    Tracked* b = new Tracked(&deaths, 2);
    set->addObject(a);
    set->addObject(b);
    b->release();  // the set is b's only owner
    // Each member is released once: b falls to 0 and dies, and a falls back to 1. Releasing the
    // set afterwards must leave a at 1.
    set->removeAllObjects();
    EXPECT_EQ(set->count(), 0);
    EXPECT_EQ(deaths, std::vector<int>{2});
    EXPECT_EQ(a->retainCount(), 1u);
    set->release();
    EXPECT_EQ(a->retainCount(), 1u);
    a->release();
}

TEST_F(CCSetTest, NullIsRefusedWithALogLine)
{
    testsupport::LogCapture log;
    CCSet* set = CCSet::create();
    set->addObject(nullptr);
    EXPECT_EQ(set->count(), 0);
    EXPECT_EQ(set->anyObject(), nullptr);
    // The refusal is logged exactly once, and the set stays empty.
    EXPECT_EQ(log.count("CCSet::addObject: null object"), 1);
}

TEST_F(CCSetTest, WalkIsInAddressOrderAndAnyObjectIsTheLowest)
{
    CCSet* set = CCSet::create();
    EXPECT_EQ(set->anyObject(), nullptr);
    std::vector<CCObject*> objs;
    for (int i = 0; i < 5; ++i) {
        objs.push_back(new CCObject());
        set->addObject(objs.back());
        // The owner's reference is dropped at once, so the set holds the only reference to each
        // object until the set itself goes.
        objs.back()->release();
    }
    // The walk yields raw pointers, and they must come out in strictly ascending address order.
    std::vector<CCObject*> walked(set->begin(), set->end());
    ASSERT_EQ(walked.size(), 5u);
    for (size_t i = 1; i < walked.size(); ++i) {
        EXPECT_LT(walked[i - 1], walked[i]);
    }
    EXPECT_EQ(set->anyObject(), walked.front());
}

TEST_F(CCSetTest, CopiesShareMembersAndRetainEachOnce)
{
    CCSet* set = CCSet::create();
    CCObject* a = new CCObject();
    CCObject* b = new CCObject();
    set->addObject(a);
    set->addObject(b);
    // Each copy retains every member. a's count is then 4: the owner, the set, the copy and the
    // mutable copy. A copy starts with a count of 1.
    CCSet* copy = set->copy();
    CCSet* mutableCopy = set->mutableCopy();
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->count(), 2);
    EXPECT_TRUE(mutableCopy->containsObject(a));
    EXPECT_EQ(a->retainCount(), 4u);
    // Removing a member from the copy leaves the original set unchanged.
    copy->removeObject(a);
    EXPECT_TRUE(set->containsObject(a));
    copy->release();
    mutableCopy->release();
    // With both copies gone, each object is held only by its owner and the original set.
    EXPECT_EQ(a->retainCount(), 2u);
    EXPECT_EQ(b->retainCount(), 2u);
    a->release();
    b->release();
}

} // namespace cc_set_test
