/*
 * Tears down the shared user defaults, then the HTTP client singleton, between one test and the
 * next.
 */
#include "tests/support/BetweenTests.h"

#include "engine/support/user_default/CCUserDefault.h"
#include "extensions/network/HttpClient.h"

namespace testsupport {

void stopThreadsOfEndedTest()
{
    engine::CCUserDefault::purgeSharedUserDefault();
    engine::extension::CCHttpClient::destroyInstance();
}

} // namespace testsupport
