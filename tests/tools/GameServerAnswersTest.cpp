// The local game server answers every request the client's screens send:
// each request of the protocol, sent as a character in the game would send
// it, gets what it asks for, or the refusal the game itself gives it (a
// prompt the player is shown); the JSON requests of the screens each get a
// message back. A request left without an answer leaves the screen that
// sent it waiting; one refused where the game serves it leaves the player
// without what the game gives.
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
#include "tools/tables/SampleTables.h"

namespace game_server_answers_test {

using namespace protocol::game_server;
using gameserver::AccountStore;
using gameserver::GameWorld;
using gameserver::Reply;
using gameserver::Session;
namespace fs = std::filesystem;

namespace {

// A request as the game sends it, made from the character it is sent for,
// and what the game expects back: the thing asked for (refusal null), or
// the game's own refusal of it, a prompt with that text. Some need another
// request first (a piece to take off must be worn).
struct Request {
    const char* name;
    uint32_t id;
    std::function<std::string(const S2C_CharacterData&)> bytes;
    const char* refusal = nullptr;
    std::function<std::string(const S2C_CharacterData&)> before;
};

template <class M>
Request request(const char* name, const char* refusal = nullptr,
                std::function<void(M&, const S2C_CharacterData&)> fill = nullptr)
{
    return Request{name, M::kMsgId,
                   [fill](const S2C_CharacterData& c) {
                       M msg;
                       if (fill)
                           fill(msg, c);
                       return gameserver::packed(msg);
                   },
                   refusal, nullptr};
}

#define REQUEST(M, ...) request<M>(#M, ##__VA_ARGS__)

// The first piece of the bag that matches.
uint64_t inBag(const S2C_CharacterData& c, const std::function<bool(const ItemPtr&)>& match)
{
    for (const ItemPtr& item : c.playerPackage.backpack)
        if (item && match(item))
            return item->uniqueId;
    for (const ItemPtr& item : c.playerPackage.warehouse)
        if (item && match(item))
            return item->uniqueId;
    return 0;
}

bool isEquipment(const ItemPtr& item)
{
    return item->GetTypeId() == 0;
}

// Equipment the first mercenary (a warrior, as the character is) wears:
// weapon, helm, armour or boots of the warrior.
bool forTheFirstMercenary(const ItemPtr& item)
{
    const uint32_t t = item->templateId;
    const uint32_t type = (t - tables::sample::kEquipmentBase) / 1000, race = t % 1000 / 100;
    return isEquipment(item) && t < tables::sample::kEquipmentEnd && race == 0 &&
           (type == 0 || type == 1 || type == 3 || type == 4);
}

// Every request the client sends once a character is in the game. The
// login, the character creation and the name draw of the creation screen
// are answered before it, and their own tests cover them. The character is
// a level 20 warrior with two mercenaries, in the guild that takes anyone.
std::vector<Request> inGameRequests()
{
    using C = const S2C_CharacterData&;
    Request takeOffMercenary = REQUEST(C2S_MercenaryTakeEquip, nullptr, [](C2S_MercenaryTakeEquip& m, C c) {
        m.mercenaryId = 1;
        for (uint64_t worn : c.mercenaryList.mercenaries.at(0).baseData.inventory)
            m.itemUniqueId = m.itemUniqueId ? m.itemUniqueId : worn;
    });
    takeOffMercenary.before = [](C c) {
        C2S_MercenaryPutOnEquip m;
        m.mercenaryId = 1;
        m.itemUniqueId = inBag(c, forTheFirstMercenary);
        return gameserver::packed(m);
    };
    return {
        REQUEST(C2S_Ping), REQUEST(C2S_QueryCharge), REQUEST(C2S_VerifyIOSReceipt),
        REQUEST(C2S_ArenaRefreshRankPlayer), REQUEST(C2S_ArenaChallenge, "Only players ranked higher can be challenged"), REQUEST(C2S_ArenaBuyChallengeTimes),
        REQUEST(C2S_HonorShopRequestItemList), REQUEST(C2S_HonorShopRefreshItemList), REQUEST(C2S_HonorShopExchange),
        REQUEST(C2S_MallRequestItemList), REQUEST(C2S_MallRefreshItemList), REQUEST(C2S_MallBuyItem),
        REQUEST(C2S_MallBuyItemAll), REQUEST(C2S_MallBuyCoin), REQUEST(C2S_MallBuyCoinAll), REQUEST(C2S_ViewPlayer, nullptr, [](C2S_ViewPlayer& m, C c) { m.roleId = c.playerFullData.playerBaseData.roleId; }),
        REQUEST(C2S_DropItem), REQUEST(C2S_RequestFight, "This fight cannot be started"), REQUEST(C2S_ChangeMap, "This map is not open yet"), REQUEST(C2S_QueryStatistics),
        REQUEST(C2S_SetSkill), REQUEST(C2S_UpdateBattleSet), REQUEST(C2S_SetSkillOrder), REQUEST(C2S_BuyTimes),
        REQUEST(C2S_CreateFaction), REQUEST(C2S_RequestFactionList), REQUEST(C2S_FactionSearch, "No such guild"),
        REQUEST(C2S_RequestJoinFaction, "Cannot join"), REQUEST(C2S_RequestFactionBaseData), REQUEST(C2S_FactionChangeAnnouncement, "Not allowed"),
        REQUEST(C2S_FactionSetJoinCondition, "Not allowed"), REQUEST(C2S_FactionSign), REQUEST(C2S_FactionAppoint, "Not allowed"),
        REQUEST(C2S_FactionKickOut, "Not allowed"), REQUEST(C2S_FactionExit), REQUEST(C2S_RequestFactionShop),
        REQUEST(C2S_BuyFactionShopItem), REQUEST(C2S_RequestFactionRankList), REQUEST(C2S_FactionOpenBossBattle, "Not allowed"),
        REQUEST(C2S_FactionJoinBossBattle, "The boss is not open"), REQUEST(C2S_FactionBossBattleEncourage, "The boss is not open"), REQUEST(C2S_FactionBossDamageRank),
        REQUEST(C2S_FactionBattleHome), REQUEST(C2S_FactionPropertyLevelUp, "Not allowed"), REQUEST(C2S_FactionBattleSearch, "Not allowed"),
        REQUEST(C2S_FactionBattleChallenge, "Not allowed"), REQUEST(C2S_FactionBattleJoin, "The battle has not started"), REQUEST(C2S_FactionBattleEncourage),
        REQUEST(C2S_UseItem, nullptr, [](C2S_UseItem& m, C c) { m.uniqueId = inBag(c, [](const ItemPtr& i) { return !isEquipment(i); }); }),
        REQUEST(C2S_UseLuckItem, nullptr, [](C2S_UseLuckItem& m, C c) { m.uniqueId = inBag(c, isEquipment); }),
        REQUEST(C2S_UseItemByTemplate, nullptr, [](C2S_UseItemByTemplate& m, C) { m.firstValue = m.secondValue = 1; }),
        REQUEST(C2S_PutOnEquipment, nullptr, [](C2S_PutOnEquipment& m, C c) { m.uniqueId = inBag(c, isEquipment); }),
        REQUEST(C2S_TakeOffEquipment, nullptr, [](C2S_TakeOffEquipment& m, C c) {
            m.uniqueId = c.playerFullData.packageData.equipment[EQUIPMENT_TYPE_MAIN_WEAPON];
        }),
        REQUEST(C2S_RequestMailList), REQUEST(C2S_DeleteMail, nullptr, [](C2S_DeleteMail& m, C) { m.mailId = 2; }),
        REQUEST(C2S_RequestMemberList), REQUEST(C2S_ShopSellItem), REQUEST(C2S_RefreshEquipProperty),
        REQUEST(C2S_BuyPackageCapacity), REQUEST(C2S_EnhanceEquip, "This equipment cannot be enhanced"), REQUEST(C2S_SQInheritEquip, "No such equipment"),
        REQUEST(C2S_SQEatEquip, "No such equipment"), REQUEST(C2S_MakeSlotEquip, "This socket cannot be opened"), REQUEST(C2S_GemEmbedEquip, "No such equipment"), REQUEST(C2S_GemLevelup, "This gem cannot be levelled up"),
        REQUEST(C2S_Chat), REQUEST(C2S_FetchAttachment, nullptr, [](C2S_FetchAttachment& m, C) { m.mailId = 1; }),
        REQUEST(C2S_GMMsg, "You may not use game master commands"),
        REQUEST(C2S_SetCurrentMercenary, nullptr, [](C2S_SetCurrentMercenary& m, C) { m.mercenaryId = 2; }),
        REQUEST(C2S_MercenaryPutOnEquip, nullptr, [](C2S_MercenaryPutOnEquip& m, C c) {
            m.mercenaryId = 1;
            m.itemUniqueId = inBag(c, forTheFirstMercenary);
        }),
        takeOffMercenary, REQUEST(C2S_MercenarySetSkill, "The mercenary cannot use this skill"),
        REQUEST(C2S_MercenaryEnforce), REQUEST(C2S_MercenaryEnforceOk, "No training waits to be kept"), REQUEST(C2S_RequestAchievementList),
        REQUEST(C2S_RequestAchievementAward, "No such gift"), REQUEST(C2S_OpenGroupFight), REQUEST(C2S_JionGroupTeam),
        REQUEST(C2S_CreateGroupTeam), REQUEST(C2S_QuitGroupTeam), REQUEST(C2S_RequestGroupTeamer),
        REQUEST(C2S_KickGroupTeamer, "Only the leader can kick a member"), REQUEST(C2S_RequestShowNews), REQUEST(C2S_UpdateSelfIntroduce),
        REQUEST(C2S_UseCard, "Invalid gift code"), REQUEST(C2S_BuildEquip), REQUEST(C2S_RemakeEquip, "No equipment to smelt"),
    };
}

// The message id of an answer.
uint64_t idOf(const Reply& r)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    return id;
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
        gameserver::Received received;
        world.handle(s, gameserver::packed(login), &received);
        C2S_CreateChar create;
        create.name = account;
        create.race = RACE_TYPE_WARRIOR;
        world.handle(s, gameserver::packed(create), &received);
        ASSERT_TRUE(s.inGame) << received.what;
    }
    // A level 20 warrior, with the two mercenaries of its level, in the
    // guild that takes anyone.
    void enterSeasoned(GameWorld& world, Session& s, const std::string& account)
    {
        std::string error;
        ASSERT_TRUE(store.addAccount(account, "aaaa", &error)) << error;
        gameserver::CharacterRecord record;
        record.serverId = 1;
        record.name = account;
        record.race = RACE_TYPE_WARRIOR;
        record.level = 20;
        record.money = 100000;
        record.cristal = 1000;
        ASSERT_TRUE(store.addCharacter(account, &record, &error)) << error;
        enter(world, s, account);
        ASSERT_EQ(2u, s.character.mercenaryList.mercenaries.size());
        C2S_RequestJoinFaction join;
        join.factionId = (uint64_t(1) << 32) | 1;
        gameserver::Received received;
        world.handle(s, gameserver::packed(join), &received);
        ASSERT_NE(nullptr, world.social().guildOf(record.roleId)) << received.what;
    }

    std::string dir;
    AccountStore store;
};

} // namespace

TEST_F(GameServerAnswersTest, EveryRequestOfTheGameIsServedOrRefusedAsTheGameDoes)
{
    unsigned n = 0;
    for (const Request& r : inGameRequests()) {
        // A world of its own, so that the guild does not fill up.
        std::string error;
        const std::string own = dir + "/" + std::to_string(++n);
        fs::create_directories(own);
        ASSERT_TRUE(store.load(own + "/accounts.json", &error)) << error;
        GameWorld world(store, gameserver::GameConfig{});
        Session s;
        s.id = 1;
        enterSeasoned(world, s, "player" + std::to_string(n));
        if (r.before) {
            gameserver::Received first;
            world.handle(s, r.before(s.character), &first);
        }
        gameserver::Received received;
        const std::vector<Reply> answers = world.handle(s, r.bytes(s.character), &received);
        std::string said;
        size_t prompts = 0;
        for (const Reply& a : answers) {
            said += "\n  " + a.description;
            prompts += idOf(a) == S2C_SendPlayerPromptMessage::kMsgId;
        }
        EXPECT_FALSE(answers.empty()) << r.name << "(" << r.id << ") was left without an answer: " << received.what;
        // The server's record of it: served, and refused where the game refuses.
        using Kind = gameserver::RequestVerdict::Kind;
        EXPECT_NE(Kind::NotServed, received.verdict.kind) << r.name << "(" << r.id << ") is recorded as "
                                                         << received.verdict.text();
        if (r.refusal) {
            EXPECT_EQ(Kind::Refused, received.verdict.kind) << r.name << "(" << r.id << ") is recorded as "
                                                            << received.verdict.text();
        }
        if (!r.refusal)
            EXPECT_GT(answers.size(), prompts) << r.name << "(" << r.id << ") was refused where the game serves it:" << said;
        else
            EXPECT_TRUE(answers.size() == 1 && prompts == 1 &&
                        answers[0].description.find(std::string("\"") + r.refusal + "\"") != std::string::npos)
                << r.name << "(" << r.id << ") is refused by the game with \"" << r.refusal << "\"; it got:" << said;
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
        gameserver::Received received;
        EXPECT_FALSE(world.handle(s, gameserver::packed(m), &received).empty())
            << json << " was left without an answer: " << received.what;
        EXPECT_NE(gameserver::RequestVerdict::Kind::NotServed, received.verdict.kind)
            << json << " is recorded as " << received.verdict.text();
    }
}

#undef REQUEST

} // namespace game_server_answers_test
