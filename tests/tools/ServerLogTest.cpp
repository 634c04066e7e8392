// The local server's verdict on each request, as its log records it for the
// walk through the screens: answered, refused (with the reason the
// description gives) or not served.
#include <gtest/gtest.h>

#include "tools/gameserver/ServerLog.h"

namespace server_log_test {

namespace {

TEST(ServerLogTest, EachRequestIsAnsweredRefusedOrNotServed)
{
    const struct {
        const char* description; // as the world describes what it received
        const char* verdict;
    } cases[] = {
        {"C2S_RequestMailList(24)", "answered"},
        {"C2S_Ping(1) counter=3", "answered"},
        {"C2S_JsonMsg(116) {\"ptype\":\"goldegg\"}", "answered"},
        {"C2S_GMMsg(113) type=1 help (no game master on this server; refused)", "refused"},
        {"C2S_Bet(60) (bet refused)", "refused"},
        {"C2S_SetSkills(40) (skill 7 refused; the set stays)", "refused"},
        {"C2S_SQEatEquip(67) that does not decode; dropped", "not served"},
        {"a message whose id cannot be read (3 bytes); dropped", "not served"},
        {"C2S_Ping(1) counter=1 (no character yet; no answer)", "not served"},
        {"C2S_QueryCharge(6) undecodable; no answer", "not served"},
        {"C2S_JsonMsg(116) {\"ptype\":\"nosuch\"} (no answer)", "not served"},
        {"id 999 (12 bytes; not served by the local server, no answer)", "not served"},
        {"C2S_RequestFight(48) type=3 target=1 (only boss challenges are fought here; not served)", "not served"},
    };
    for (const auto& c : cases) EXPECT_EQ(gameserver::requestVerdict(c.description), c.verdict) << c.description;
}

} // namespace

} // namespace server_log_test
