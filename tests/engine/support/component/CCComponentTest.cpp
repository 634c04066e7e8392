/*
 * Tests CCComponentContainer using Probe, a component that records each enter, exit and update
 * into g_calls, so each test compares the exact order of callbacks. The owner hooks installed in
 * SetUp record schedule and unschedule requests, and kOwner serves only as an address compared by
 * identity. Each probe is created with a count of 1 that the probes list keeps; the container adds
 * a second retain while the probe is attached. TearDown clears the hooks, releases every probe,
 * and pops the shared pool manager.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/support/component/CCComponent.h"
#include "engine/support/component/CCComponentContainer.h"
#include "tests/support/LogCapture.h"

namespace cc_component_test {

using namespace engine;

namespace {

// Cleared in SetUp, and again within a test so that only the calls of the next step are compared.
std::vector<std::string> g_calls;

// Stands for the owner node: the container never looks inside it.
int g_ownerStorage;
// The hooks compare incoming pointers against this address to tell the owner from any other node.
CCNode* const kOwner = reinterpret_cast<CCNode*>(&g_ownerStorage);

class Probe : public CCComponent {
public:
    explicit Probe(const char* name) { setName(name); }
    void onEnter() override { g_calls.push_back(std::string(getName()) + ".enter"); }
    void onExit() override { g_calls.push_back(std::string(getName()) + ".exit"); }
    // %g prints 0.5 as "0.5" and 1.0 as "1", which gives the expected strings. onUpdate runs after
    // the call is recorded, so a test can change the container in the middle of a visit.
    void update(float delta) override
    {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%g", delta);
        g_calls.push_back(std::string(getName()) + ".update(" + buf + ")");
        if (onUpdate) {
            onUpdate();
        }
    }
    std::function<void()> onUpdate;
};

class ComponentTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_calls.clear();
        // Each hook records whether it was called for kOwner or for some other node.
        CCComponentOwnerHooks hooks;
        hooks.scheduleUpdate = [](CCNode* owner) {
            g_calls.push_back(owner == kOwner ? "owner.scheduleUpdate" : "other.scheduleUpdate");
        };
        hooks.unscheduleUpdate = [](CCNode* owner) {
            g_calls.push_back(owner == kOwner ? "owner.unscheduleUpdate" : "other.unscheduleUpdate");
        };
        CCComponentContainer::setOwnerHooks(hooks);
    }

    void TearDown() override
    {
        CCComponentContainer::setOwnerHooks(CCComponentOwnerHooks{nullptr, nullptr});
        // By this point every container is empty or destroyed, so this release drops the last
        // reference each probe holds.
        for (Probe* p : probes) {
            p->release();
        }
        CCPoolManager::sharedPoolManager()->pop();
    }

    Probe* make(const char* name)
    {
        // Starts with a count of 1, owned by probes until TearDown.
        Probe* p = new Probe(name);
        probes.push_back(p);
        return p;
    }

    std::vector<Probe*> probes;
};

using Calls = std::vector<std::string>;

TEST_F(ComponentTest, AddedComponentsAreFoundUpdatedAndRemoved)
{
    CCComponentContainer container(kOwner);
    EXPECT_TRUE(container.isEmpty());
    Probe* move = make("move");
    Probe* sound = make("sound");
    Probe* ai = make("ai");
    sound->setEnabled(false);

    EXPECT_TRUE(container.add(move));
    EXPECT_TRUE(container.add(sound));
    EXPECT_TRUE(container.add(ai));
    EXPECT_FALSE(container.isEmpty());
    // The first add schedules the owner's update once, before any enter; the later adds do not
    // schedule again.
    EXPECT_EQ(g_calls, (Calls{"owner.scheduleUpdate", "move.enter", "sound.enter", "ai.enter"}));
    EXPECT_EQ(move->getOwner(), kOwner);
    EXPECT_EQ(move->retainCount(), 2u);

    EXPECT_EQ(container.get("sound"), sound);
    EXPECT_EQ(container.get("ai"), ai);
    EXPECT_EQ(container.get("missing"), nullptr);
    // A null name finds nothing.
    EXPECT_EQ(container.get(nullptr), nullptr);

    // Disabled components are updated too, in the order they were added.
    g_calls.clear();
    container.visit(0.5f);
    EXPECT_EQ(g_calls, (Calls{"move.update(0.5)", "sound.update(0.5)", "ai.update(0.5)"}));

    g_calls.clear();
    // remove calls exit at once, which is why "sound.exit" comes before the next visit's updates;
    // a second remove or a null name returns false.
    EXPECT_TRUE(container.remove("sound"));
    EXPECT_FALSE(container.remove("sound"));
    EXPECT_FALSE(container.remove(nullptr));
    EXPECT_EQ(sound->getOwner(), nullptr);
    EXPECT_EQ(sound->retainCount(), 1u);
    container.visit(0.25f);
    EXPECT_EQ(g_calls, (Calls{"sound.exit", "move.update(0.25)", "ai.update(0.25)"}));

    // Removing one by one leaves the owner scheduled; removeAll stops it.
    g_calls.clear();
    EXPECT_TRUE(container.remove("move"));
    EXPECT_TRUE(container.remove("ai"));
    EXPECT_TRUE(container.isEmpty());
    // A visit on an empty container records nothing, and only removeAll asks for the unschedule.
    container.visit(0.25f);
    container.removeAll();
    EXPECT_EQ(g_calls, (Calls{"move.exit", "ai.exit", "owner.unscheduleUpdate"}));
}

TEST_F(ComponentTest, RemoveAllDetachesEveryComponentOnce)
{
    // A container that never held a component makes no hook call on removeAll.
    CCComponentContainer never(kOwner);
    never.removeAll(); // never had a component: not even an unschedule
    EXPECT_TRUE(g_calls.empty());

    CCComponentContainer container(kOwner);
    Probe* a = make("a");
    Probe* b = make("b");
    container.add(a);
    container.add(b);
    g_calls.clear();
    container.removeAll();
    // removeAll calls exit in the order the components were added, then unschedules once, leaving
    // each probe with only its creation reference.
    EXPECT_EQ(g_calls, (Calls{"a.exit", "b.exit", "owner.unscheduleUpdate"}));
    EXPECT_EQ(a->getOwner(), nullptr);
    EXPECT_EQ(b->getOwner(), nullptr);
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_TRUE(container.isEmpty());

    // Filled again, the container asks for the owner's update again: the
    // new components would otherwise never be updated.
    g_calls.clear();
    EXPECT_TRUE(container.add(a));
    EXPECT_TRUE(container.add(b));
    EXPECT_EQ(g_calls, (Calls{"owner.scheduleUpdate", "a.enter", "b.enter"}));
    container.removeAll();
}

TEST_F(ComponentTest, TakenNameIsRefusedAndChangesNothing)
{
    testsupport::LogCapture log;
    CCComponentContainer container(kOwner);
    // Both probes have the empty name, so the second conflicts with the first. Adding first again,
    // or adding null, is refused too, and nothing changes.
    Probe* first = make("");
    Probe* second = make("");
    EXPECT_TRUE(container.add(first));
    EXPECT_FALSE(container.add(second));
    EXPECT_FALSE(container.add(first));
    EXPECT_FALSE(container.add(nullptr));
    EXPECT_EQ(second->getOwner(), nullptr);
    EXPECT_EQ(second->retainCount(), 1u);
    EXPECT_EQ(first->retainCount(), 2u);
    EXPECT_EQ(g_calls, (Calls{"owner.scheduleUpdate", ".enter"}));
    EXPECT_EQ(log.count("is already attached"), 2);
    EXPECT_EQ(log.count("component is null"), 1);
    container.removeAll();
}

TEST_F(ComponentTest, NamesOfDifferentLengthsFindTheirOwnComponent)
{
    CCComponentContainer container(kOwner);
    // Each shorter name is a prefix of the longer ones, so a lookup must match the whole name.
    const char* names[] = {"abc", "abcd", "abcdefghij"};
    for (const char* name : names) {
        container.add(make(name));
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(container.get(names[i]), probes[i]);
    }
    // Removing from the longest name down leaves every shorter one still attached to kOwner.
    for (int i = 2; i >= 0; --i) {
        EXPECT_TRUE(container.remove(names[i])) << names[i];
        EXPECT_EQ(probes[i]->getOwner(), nullptr);
        for (int j = 0; j < i; ++j) {
            EXPECT_EQ(probes[j]->getOwner(), kOwner) << names[j];
        }
    }
}

TEST_F(ComponentTest, ComponentRemovingAnotherDuringVisit)
{
    CCComponentContainer container(kOwner);
    Probe* a = make("a");
    Probe* b = make("b");
    Probe* c = make("c");
    container.add(a);
    container.add(b);
    container.add(c);
    // a removes b before b's turn comes, so b exits without ever being updated. c removes itself
    // during its own update, and its exit follows straight after.
    a->onUpdate = [&container] { container.remove("b"); };
    c->onUpdate = [&container] { container.remove("c"); };
    g_calls.clear();
    container.visit(1.0f);
    EXPECT_EQ(g_calls, (Calls{"a.update(1)", "b.exit", "c.update(1)", "c.exit"}));
    EXPECT_EQ(container.get("a"), a);
    EXPECT_EQ(container.get("b"), nullptr);
    container.removeAll();
}

TEST_F(ComponentTest, DestructorReleasesWithoutExitCalls)
{
    Probe* a = make("a");
    {
        // Going out of scope releases the component but calls neither onExit nor any hook.
        CCComponentContainer container(kOwner);
        container.add(a);
        EXPECT_EQ(a->retainCount(), 2u);
        g_calls.clear();
    }
    EXPECT_EQ(a->retainCount(), 1u);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(ComponentTest, BaseDefaults)
{
    Probe* p = make("x");
    CCComponent* base = p;
    // The base defaults: init and serialize(nullptr) return true, a component starts enabled, a
    // null name reads as "", and a component never added has no owner.
    EXPECT_TRUE(base->init());
    EXPECT_TRUE(base->serialize(nullptr));
    EXPECT_TRUE(base->isEnabled());
    base->setEnabled(false);
    EXPECT_FALSE(base->isEnabled());
    base->setName(nullptr);
    EXPECT_STREQ(base->getName(), "");
    base->setName("renamed");
    EXPECT_STREQ(base->getName(), "renamed");
    EXPECT_EQ(base->getOwner(), nullptr);
}

} // namespace

} // namespace cc_component_test
