#pragma once

// A fixed-step clock around a scheduler, and probe objects that write every
// call they receive into one trace ("<tick> <what>"), so a test can compare
// the exact order and times of calls.

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
#include "tests/support/RecordingScriptEngine.h"

namespace schedtest {

inline std::string num(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

struct Trace {
    int tick = 0;
    std::vector<std::string> lines;
    void add(const std::string& what) { lines.push_back(std::to_string(tick) + " " + what); }
};

// Its update and its selectors (tick, tock, tack) write to the trace, then
// run their hook, if any.
class Probe : public engine::CCObject {
public:
    Probe(Trace& trace, std::string name)
        : m_trace(trace)
        , m_name(std::move(name))
    {
    }
    ~Probe() override { m_trace.add(m_name + " destroyed"); }

    void update(float dt) override { call("update", dt, onUpdate); }
    void tick(float dt) { call("tick", dt, onTick); }
    void tock(float dt) { call("tock", dt, onTock); }
    void tack(float dt) { call("tack", dt, onTack); }

    std::function<void()> onUpdate, onTick, onTock, onTack;

private:
    void call(const char* what, float dt, const std::function<void()>& hook)
    {
        m_trace.add(m_name + "." + what + "(" + num(dt) + ")");
        std::function<void()> copy = hook; // the hook may replace itself
        if (copy) {
            copy();
        }
    }

    Trace& m_trace;
    std::string m_name;
};

// A scheduler stepped like the director steps it: update(dt), then the
// autorelease pool drains. Script timers show in the trace as "S<handler>".
class Harness {
public:
    Harness()
        : sched(new engine::CCScheduler())
    {
        record = testsupport::RecordingScriptEngine::install();
        record->onCall = [this](const testsupport::ScriptCall& call) {
            if (call.op == "schedule") {
                trace.add("S" + std::to_string(call.handler) + "(" + num(call.dt) + ")");
            }
            auto hook = onScript;
            if (hook) {
                hook(call);
            }
        };
    }

    ~Harness()
    {
        record->onCall = nullptr;
        sched->release();
        for (auto& held : m_held) {
            held.second->release();
        }
        engine::CCPoolManager::sharedPoolManager()->pop();
    }

    // The probe of that name, created on first use and held by the harness
    // until drop().
    Probe* p(const std::string& name)
    {
        auto it = m_probes.find(name);
        if (it != m_probes.end()) {
            return it->second;
        }
        Probe* probe = new Probe(trace, name);
        m_probes[name] = probe;
        m_held[name] = probe;
        return probe;
    }

    // Gives up the harness's reference: from now on the scheduler alone
    // keeps the probe alive.
    void drop(const std::string& name)
    {
        auto it = m_held.find(name);
        if (it != m_held.end()) {
            it->second->release();
            m_held.erase(it);
        }
    }

    // Runs the action before the update of that tick.
    void at(int tick, std::function<void()> action) { m_actions.emplace(tick, std::move(action)); }

    void run(int ticks, float dt)
    {
        for (int i = 0; i < ticks; ++i) {
            trace.tick++;
            auto range = m_actions.equal_range(trace.tick);
            for (auto it = range.first; it != range.second; ++it) {
                it->second();
            }
            sched->update(dt);
            engine::CCPoolManager::sharedPoolManager()->pop();
        }
    }

    Trace trace;
    engine::CCScheduler* sched;
    std::shared_ptr<testsupport::ScriptRecord> record;
    std::function<void(const testsupport::ScriptCall&)> onScript;

private:
    std::map<std::string, Probe*> m_probes;
    std::map<std::string, Probe*> m_held;
    std::multimap<int, std::function<void()>> m_actions;
};

} // namespace schedtest
