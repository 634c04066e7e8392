#pragma once

// Helpers for the object-model tests: an object that reports its death, and
// a fixture that starts every test with no pools and checks at the end that
// nothing the test made is still alive.

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCObject.h"

namespace objtest {

// Records its id in a shared death log when destroyed, and can run a hook
// from its destructor.
class Tracked : public engine::CCObject {
public:
    explicit Tracked(std::vector<int>* deaths = nullptr, int tag = 0)
        : m_deaths(deaths), m_tag(tag) {}
    ~Tracked() override
    {
        if (onDestroy) {
            onDestroy(this);
        }
        if (m_deaths) {
            m_deaths->push_back(m_tag);
        }
    }

    static Tracked* create(std::vector<int>* deaths, int tag)
    {
        Tracked* t = new Tracked(deaths, tag);
        t->autorelease();
        return t;
    }

    int tag() const { return m_tag; }
    std::function<void(Tracked*)> onDestroy;

private:
    std::vector<int>* m_deaths;
    int m_tag;
};

class ObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::CCPoolManager::purgePoolManager();
        m_liveAtStart = engine::CCObject::liveObjectCount();
        // The frame's pool, as the director makes it.
        engine::CCPoolManager::sharedPoolManager()->push();
    }

    void TearDown() override
    {
        engine::CCPoolManager::purgePoolManager();
        EXPECT_EQ(engine::CCObject::liveObjectCount(), m_liveAtStart)
            << "objects made by the test are still alive (leak or unbalanced release)";
    }

    // The per-frame drain.
    void drain() { engine::CCPoolManager::sharedPoolManager()->pop(); }

    unsigned int m_liveAtStart = 0;
    // Death log for Tracked objects; it outlives the final drain in TearDown.
    std::vector<int> deaths;
};

} // namespace objtest
