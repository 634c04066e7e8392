// The local game server answers every request the client's screens send:
// each request of the protocol, sent as a character in the game would send
// it with its fields at their defaults (no item, no target, nothing typed),
// gets at least one message back, the thing asked for or a refusal the
// player is shown. A request left without an answer leaves the screen that
// sent it waiting.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/gameserver/GameWorld.h"

namespace game_server_answers_test {

using namespace protocol::game_server;
using gameserver::AccountStore;
using gameserver::GameWorld;
using gameserver::Reply;
using gameserver::Session;
namespace fs = std::filesystem;

namespace {

struct Request {
    const char* name;
    uint32_t id;
    std::function<std::string()> bytes;
};

template <class M>
Request request(const char* name)
{
    return Request{name, M::kMsgId, [] {
                       M msg;
                       return gameserver::packed(msg);
                   }};
}

#define REQUEST(M) request<M>(#M)

// The closing of the workshop's refresh for a mercenary's item (the one
// kind of this request the guild and arena tests do not send).
Request mercenaryRefreshClosed()
{
    return Request{"C2S_UseItemByTemplate 1", C2S_UseItemByTemplate::kMsgId, [] {
                       C2S_UseItemByTemplate msg;
                       msg.firstValue = 1;
                       msg.secondValue = 1;
                       return gameserver::packed(msg);
                   }};
}

// Every request the client sends once a character is in the game. The
// login, the character creation and the name draw of the creation screen
// are answered before it, and their own tests cover them.
std::vector<Request> inGameRequests()
{
    return {
        REQUEST(C2S_Ping), REQUEST(C2S_QueryCharge), REQUEST(C2S_VerifyIOSReceipt),
        REQUEST(C2S_ArenaRefreshRankPlayer), REQUEST(C2S_ArenaChallenge), REQUEST(C2S_ArenaBuyChallengeTimes),
        REQUEST(C2S_HonorShopRequestItemList), REQUEST(C2S_HonorShopRefreshItemList), REQUEST(C2S_HonorShopExchange),
        REQUEST(C2S_MallRequestItemList), REQUEST(C2S_MallRefreshItemList), REQUEST(C2S_MallBuyItem),
        REQUEST(C2S_MallBuyItemAll), REQUEST(C2S_MallBuyCoin), REQUEST(C2S_MallBuyCoinAll), REQUEST(C2S_ViewPlayer),
        REQUEST(C2S_DropItem), REQUEST(C2S_RequestFight), REQUEST(C2S_ChangeMap), REQUEST(C2S_QueryStatistics),
        REQUEST(C2S_SetSkill), REQUEST(C2S_UpdateBattleSet), REQUEST(C2S_SetSkillOrder), REQUEST(C2S_BuyTimes),
        REQUEST(C2S_CreateFaction), REQUEST(C2S_RequestFactionList), REQUEST(C2S_FactionSearch),
        REQUEST(C2S_RequestJoinFaction), REQUEST(C2S_RequestFactionBaseData), REQUEST(C2S_FactionChangeAnnouncement),
        REQUEST(C2S_FactionSetJoinCondition), REQUEST(C2S_FactionSign), REQUEST(C2S_FactionAppoint),
        REQUEST(C2S_FactionKickOut), REQUEST(C2S_FactionExit), REQUEST(C2S_RequestFactionShop),
        REQUEST(C2S_BuyFactionShopItem), REQUEST(C2S_RequestFactionRankList), REQUEST(C2S_FactionOpenBossBattle),
        REQUEST(C2S_FactionJoinBossBattle), REQUEST(C2S_FactionBossBattleEncourage), REQUEST(C2S_FactionBossDamageRank),
        REQUEST(C2S_FactionBattleHome), REQUEST(C2S_FactionPropertyLevelUp), REQUEST(C2S_FactionBattleSearch),
        REQUEST(C2S_FactionBattleChallenge), REQUEST(C2S_FactionBattleJoin), REQUEST(C2S_FactionBattleEncourage),
        REQUEST(C2S_UseItem), REQUEST(C2S_UseLuckItem), mercenaryRefreshClosed(), REQUEST(C2S_PutOnEquipment),
        REQUEST(C2S_TakeOffEquipment), REQUEST(C2S_RequestMailList), REQUEST(C2S_DeleteMail),
        REQUEST(C2S_RequestMemberList), REQUEST(C2S_ShopSellItem), REQUEST(C2S_RefreshEquipProperty),
        REQUEST(C2S_BuyPackageCapacity), REQUEST(C2S_EnhanceEquip), REQUEST(C2S_SQInheritEquip),
        REQUEST(C2S_SQEatEquip), REQUEST(C2S_MakeSlotEquip), REQUEST(C2S_GemEmbedEquip), REQUEST(C2S_GemLevelup),
        REQUEST(C2S_Chat), REQUEST(C2S_FetchAttachment), REQUEST(C2S_GMMsg), REQUEST(C2S_SetCurrentMercenary),
        REQUEST(C2S_MercenaryPutOnEquip), REQUEST(C2S_MercenaryTakeEquip), REQUEST(C2S_MercenarySetSkill),
        REQUEST(C2S_MercenaryEnforce), REQUEST(C2S_MercenaryEnforceOk), REQUEST(C2S_RequestAchievementList),
        REQUEST(C2S_RequestAchievementAward), REQUEST(C2S_OpenGroupFight), REQUEST(C2S_JionGroupTeam),
        REQUEST(C2S_CreateGroupTeam), REQUEST(C2S_QuitGroupTeam), REQUEST(C2S_RequestGroupTeamer),
        REQUEST(C2S_KickGroupTeamer), REQUEST(C2S_RequestShowNews), REQUEST(C2S_UpdateSelfIntroduce),
        REQUEST(C2S_UseCard), REQUEST(C2S_BuildEquip), REQUEST(C2S_RemakeEquip),
    };
}

class GameServerAnswersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("gameserver-answers-");
        ASSERT_FALSE(dir.empty());
        std::string error;
        ASSERT_TRUE(store.load(dir + "/accounts.json", &error)) << error;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // A fresh character in the game, on a world of its own.
    void enter(GameWorld& world, Session& s, const std::string& account)
    {
        C2S_Login login;
        login.account = account;
        login.password = "vexal&linux&aaaa";
        login.serverId = 1;
        login.clientStamp = "0123456789abcdef";
        std::string received;
        world.handle(s, gameserver::packed(login), &received);
        C2S_CreateChar create;
        create.name = account;
        create.race = RACE_TYPE_WARRIOR;
        world.handle(s, gameserver::packed(create), &received);
        ASSERT_TRUE(s.inGame) << received;
    }

    std::string dir;
    AccountStore store;
};

} // namespace

TEST_F(GameServerAnswersTest, EveryRequestOfTheGameIsAnswered)
{
    unsigned n = 0;
    for (const Request& r : inGameRequests()) {
        GameWorld world(store, gameserver::GameConfig{});
        Session s;
        s.id = 1;
        enter(world, s, "player" + std::to_string(++n));
        std::string received;
        const std::vector<Reply> answers = world.handle(s, r.bytes(), &received);
        EXPECT_FALSE(answers.empty()) << r.name << "(" << r.id << ") was left without an answer: " << received;
    }
}

TEST_F(GameServerAnswersTest, EveryJsonRequestOfTheScreensIsAnswered)
{
    // The JSON requests as the screens write them, each on a character
    // fresh in the game. A refusal counts as an answer: the player is told.
    const char* const requests[] = {
        R"({"ptype":"actlist"})", R"({"ptype":"payact","idx":0,"flag":0})", R"({"ptype":"payactaward","data":"1"})",
        R"({"ptype":"payactex","idx":0,"flag":0})", R"({"ptype":"chargeact","idx":0,"flag":0})",
        R"({"ptype":"chargeactaward","data":"1"})", R"({"ptype":"consumeact","idx":0,"flag":0})",
        R"({"ptype":"loginact"})", R"({"ptype":"loginactaward","data":"1"})", R"({"ptype":"logindateact"})",
        R"({"ptype":"logindateactaward","data":"1"})", R"({"ptype":"lv_act"})", R"({"ptype":"lv_act","index":"1"})",
        R"({"ptype":"goldegg"})", R"({"ptype":"dropgoldegg","data":"1"})", R"({"ptype":"activity_general"})",
        R"({"ptype":"cra_list"})", R"({"ptype":"cra_get"})", R"({"ptype":"conra_list"})", R"({"ptype":"conra_get"})",
        R"({"ptype":"BetBSActivity_List"})", R"({"ptype":"BetBSActivity_Get","ptype":"BetBSActivity_Get","data":"1"})",
        R"({"ptype":"YBFZActivity_List"})", R"({"ptype":"YBFZActivity_Get","data":"1"})",
        R"({"ptype":"FirstChargeActivityInfo_Ask"})", R"({"ptype":"vipgift_state"})",
        R"({"ptype":"vipgift_get","getindex":"1"})", R"({"ptype":"bpranklist"})", R"({"ptype":"friends"})",
        R"({"ptype":"newbilitylist"})", R"({"ptype":"PlayerInfo_ask"})", R"({"ptype":"PlayerBuffInfo_ask"})",
        R"({"ptype":"TenTimes_ask"})", R"({"ptype":"newbility","data":"1"})", R"({"ptype":"query_fct_lst"})",
        R"({"ptype":"cremklist"})", R"({"ptype":"gem_crilv"})", R"({"ptype":"xilian_ask"})",
        R"({"ptype":"bfopen"})", R"({"ptype":"bfopen_sign"})", R"({"ptype":"bfsignin"})", R"({"ptype":"bf_rank"})",
        R"({"ptype":"bf_statis"})", R"({"ptype":"bf_whowin"})", R"({"ptype":"bfenco"})", R"({"ptype":"droplevellist"})",
        R"({"ptype":"elite_open"})", R"({"ptype":"elite_maps"})", R"({"ptype":"elite_drop","data":"1"})",
        R"({"ptype":"elite_buy"})", R"({"ptype":"elite_teams","mapid":1,"index":0})",
        R"({"ptype":"elite_search","searchid":"100","mapid":1})", R"({"ptype":"elite_createteam","mapid":1})",
        R"({"ptype":"elite_join","teamid":"9000000000000000000"})", R"({"ptype":"elite_teamers"})",
        R"({"ptype":"elite_power","power":"100"})", R"({"ptype":"elite_autostart"})",
        R"({"ptype":"elite_kick","id":"1"})", R"({"ptype":"elite_quit"})", R"({"ptype":"elite_start"})",
    };
    unsigned n = 0;
    for (const char* json : requests) {
        GameWorld world(store, gameserver::GameConfig{});
        Session s;
        s.id = 1;
        enter(world, s, "json" + std::to_string(++n));
        C2S_JsonMsg m;
        m.json = json;
        std::string received;
        EXPECT_FALSE(world.handle(s, gameserver::packed(m), &received).empty())
            << json << " was left without an answer: " << received;
    }
}

#undef REQUEST

} // namespace game_server_answers_test
