#pragma once

// Helpers for the action tests: a fixture with an action manager of its own
// (ticked by the test, not by the director), nodes that report their death,
// and an interval action that writes every call it receives into a trace.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionManager.h"
#include "engine/base_nodes/CCNode.h"

namespace actiontest {

// A node with colour and opacity that reports its destruction.
class TestNode : public engine::CCNodeRGBA {
public:
    explicit TestNode(std::function<void()> onDestroy = nullptr) : m_onDestroy(std::move(onDestroy)) { init(); }
    ~TestNode() override
    {
        if (m_onDestroy) {
            m_onDestroy();
        }
    }

private:
    std::function<void()> m_onDestroy;
};

// "<name> start", "<name> update <t>", "<name> stop" for every call.
class Recorder : public engine::CCActionInterval {
public:
    Recorder(std::string name, std::vector<std::string>* trace) : m_name(std::move(name)), m_trace(trace) {}

    static Recorder* create(const std::string& name, float d, std::vector<std::string>* trace)
    {
        Recorder* r = new Recorder(name, trace);
        r->initWithDuration(d);
        r->autorelease();
        return r;
    }

    void startWithTarget(engine::CCNode* pTarget) override
    {
        m_trace->push_back(m_name + " start");
        CCActionInterval::startWithTarget(pTarget);
    }
    void update(float t) override
    {
        char buf[64];
        snprintf(buf, sizeof buf, " update %g", std::round(t * 1000) / 1000);
        m_trace->push_back(m_name + buf);
        lastUpdate = t;
    }
    void stop() override
    {
        m_trace->push_back(m_name + " stop");
        CCActionInterval::stop();
    }
    engine::CCObject* copyWithZone(engine::CCZone* pZone) override
    {
        Recorder* pCopy = (pZone && pZone->m_pCopyObject) ? static_cast<Recorder*>(pZone->m_pCopyObject)
                                                           : new Recorder(m_name, m_trace);
        engine::CCZone zone(pCopy);
        CCActionInterval::copyWithZone(&zone);
        return pCopy;
    }
    engine::CCActionInterval* reverse() override
    {
        return Recorder::create(m_name + "'", m_fDuration, m_trace);
    }

    float lastUpdate = -1;

private:
    std::string m_name;
    std::vector<std::string>* m_trace;
};

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override { manager = new engine::CCActionManager(); }
    void TearDown() override
    {
        manager->release();
        for (TestNode* n : m_nodes) {
            n->release();
        }
    }

    // A node owned by the fixture, at position (0, 0).
    TestNode* node()
    {
        TestNode* n = new TestNode();
        m_nodes.push_back(n);
        return n;
    }

    void run(engine::CCAction* action, engine::CCNode* target) { manager->addAction(action, target, false); }
    void tick(float dt, int times = 1)
    {
        for (int i = 0; i < times; ++i) {
            manager->update(dt);
        }
    }

    engine::CCActionManager* manager = nullptr;
    std::vector<std::string> trace;

private:
    std::vector<TestNode*> m_nodes;
};

} // namespace actiontest
