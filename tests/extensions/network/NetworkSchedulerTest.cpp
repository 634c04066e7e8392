// Where the network's main-thread work runs: a scheduler set explicitly,
// else the existing director's, else none (the director is not created by
// asking).
#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "extensions/network/NetworkScheduler.h"

namespace network_scheduler_test {

using namespace engine;
using engine::extension::getNetworkScheduler;
using engine::extension::setNetworkScheduler;

TEST(NetworkSchedulerTest, AnExplicitSchedulerElseTheDirectorsOne)
{
    setNetworkScheduler(nullptr);
    if (!CCDirector::existingDirector()) {
        EXPECT_EQ(nullptr, getNetworkScheduler());
    }

    CCDirector* director = CCDirector::sharedDirector();
    EXPECT_EQ(director->getScheduler(), getNetworkScheduler());

    CCScheduler* own = new CCScheduler();
    setNetworkScheduler(own);
    own->release(); // the setting keeps it
    EXPECT_EQ(own, getNetworkScheduler());
    EXPECT_EQ(1u, own->retainCount());

    setNetworkScheduler(nullptr);
    EXPECT_EQ(director->getScheduler(), getNetworkScheduler());
    director->purgeDirector();
}

} // namespace network_scheduler_test
