// The local game server's guilds and friends: joining, founding, the
// member's and the leader's requests, the boss and manor battles, friends
// applying and agreeing across two sessions, and the world kept in the
// account file read back, or refused when damaged.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/gameserver/Experience.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/SocialWorld.h"

namespace social_world_test {

using namespace protocol::game_server;
using gameserver::GameWorld;
using gameserver::Reply;
using gameserver::Session;
namespace fs = std::filesystem;

namespace {

// What entering the game brings: the character data, then the equipment
// configuration, the honour points and the second-kind artifact values,
// then the elite dungeon's prices and its challenges left.
const std::vector<uint32_t> kEnteredGame = {S2C_CharacterData::kMsgId, S2C_JsonMsg::kMsgId, S2C_JsonMsg::kMsgId,
                                            S2C_JsonMsg::kMsgId,       S2C_JsonMsg::kMsgId, S2C_JsonMsg::kMsgId};

// Reads only the leading MessagePack uint64 of the payload, the message id, and narrows it to 32
// bits for comparing with kMsgId values.
uint32_t idOf(const Reply& r)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    return static_cast<uint32_t>(id);
}

// Keeps the reply order, so tests can compare the exact sequence of messages.
std::vector<uint32_t> ids(const std::vector<Reply>& replies)
{
    std::vector<uint32_t> out;
    for (const Reply& r : replies) out.push_back(idOf(r));
    return out;
}

// The reply of message M among the replies (the first), decoded.
template <class M>
M find(const std::vector<Reply>& replies)
{
    // Replies with other ids are skipped; only the first reply with M's id is decoded.
    for (const Reply& r : replies) {
        if (idOf(r) != M::kMsgId) continue;
        uint32_t pos = 0;
        uint64_t id = 0;
        mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
        M msg;
        // The payload is copied into a mutable string so that a writable buffer can be passed to
        // DecodeMessage.
        std::string bytes = r.payload;
        // The decode result is not checked; a body that fails to decode leaves msg partly filled.
        protocol::DecodeMessage(msg, static_cast<uint32_t>(id), bytes.data(), bytes.size(), pos);
        return msg;
    }
    // When no reply matches, the test is marked failed but goes on with a default M, so later
    // expectations compare against default values.
    ADD_FAILURE() << "no reply with id " << M::kMsgId;
    return M();
}

// Each test gets a fresh account file in a temporary folder and a world built with a default
// GameConfig; several Sessions can share that world.
class SocialWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("gameserver-social-");
        ASSERT_FALSE(dir.empty());
        std::string error;
        ASSERT_TRUE(store.load(dir + "/accounts.json", &error)) << error;
        world = std::make_unique<GameWorld>(store, config);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    template <class M>
    std::vector<Reply> send(Session& s, M msg)
    {
        gameserver::Received received;
        return world->handle(s, gameserver::packed(msg), &received);
    }
    std::vector<Reply> json(Session& s, const std::string& text)
    {
        C2S_JsonMsg m;
        m.json = text;
        return send(s, m);
    }
    // The "data" of the first JSON reply.
    static rapidjson::Document jsonData(const std::vector<Reply>& replies)
    {
        rapidjson::Document d;
        const std::string text = find<S2C_JsonMsg>(replies).json;
        d.Parse(text.c_str());
        EXPECT_TRUE(!d.HasParseError() && d.IsObject() && d.HasMember("data")) << text;
        return d;
    }
    // Logs the account in with a password built from its name, creates a character named after the
    // account, and then sets its level, 1000 crystals and the asked battle power.
    void enter(Session& s, const std::string& account, uint32_t level, uint32_t power)
    {
        C2S_Login login;
        login.account = account;
        login.password = "vexal&linux&" + account;
        login.serverId = 1;
        login.clientStamp = "0123456789abcdef";
        send(s, login);
        C2S_CreateChar create;
        create.name = account;
        // Creation must answer with exactly the six entering-game messages in kEnteredGame.
        ASSERT_EQ(kEnteredGame, ids(send(s, create)));
        s.character.playerFullData.playerBaseData.level = level;
        s.character.playerFullData.playerBaseData.cristal = 1000;
        // The battle power asked for, as the server's own rule makes it: a
        // random property of the worn blade adds what the level lacks.
        gameserver::refreshHeroAbilities(s.character);
        // The power that the level and equipment alone give.
        const uint32_t held = s.character.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER];
        // Power can only be raised here; an asked power at or below held leaves the character at
        // held. For example, held 80 and power 100 put 20 on the blade.
        if (power > held) {
            // The first inventory entry must be equipment, because the random property is set on
            // it.
            auto* blade = dynamic_cast<ItemEquipment*>(s.character.playerPackage.inventory.at(0).get());
            ASSERT_NE(blade, nullptr);
            blade->m_randomProperty[0] = power - held;
            blade->m_randomPropertyCount = 1;
            gameserver::refreshHeroAbilities(s.character);
            // The recomputed power must land exactly on the asked value, so each point of the
            // property adds one point of power.
            ASSERT_EQ(s.character.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER], power);
        }
    }
    // The character's roleId, which the social world uses as the player's id.
    uint64_t role(const Session& s) const { return s.character.playerFullData.playerBaseData.roleId; }

    std::string dir;
    gameserver::AccountStore store;
    gameserver::GameConfig config;
    std::unique_ptr<GameWorld> world;
};

// The prompt message that refusals and notices arrive as.
const uint32_t kPrompt = S2C_SendPlayerPromptMessage::kMsgId;

} // namespace

TEST_F(SocialWorldTest, AMemberJoinsSignsInShopsAndLeaves)
{
    Session s;
    enter(s, "mia", 5, 100);
    // Before anyone founds a guild, the listing holds two.
    const std::vector<SFactionInfo> listed = find<S2C_FactionInfoList>(json(s, "{\"ptype\":\"query_fct_lst\",\"reset\":\"true\"}")).factions;
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].leaderName, "Ann"); // as players read it, without its head number
    // Founding needs level 20; joining needs the guild's battle power.
    C2S_CreateFaction create;
    create.name = "Mine";
    // mia is level 5, below the level founding needs.
    EXPECT_EQ(find<S2C_CreateFaction>(send(s, create)).result, uint32_t(CREATE_FACTION_RESULT_NOT_ENOUGH_LEVEL));
    C2S_RequestJoinFaction join;
    join.factionId = listed[1].factionId;
    // At 100 power the join is answered only by a prompt, and the character's guild stays unset.
    EXPECT_EQ(ids(send(s, join)), std::vector<uint32_t>{kPrompt});
    // The power is set directly in the status, without a refresh; 600 meets listed[1]'s condition.
    s.character.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER] = 600;
    EXPECT_EQ(find<S2C_RequestJoinFaction>(send(s, join)).factionId, listed[1].factionId);
    EXPECT_EQ(s.character.factionId, listed[1].factionId);
    EXPECT_EQ(ids(send(s, join)), std::vector<uint32_t>{kPrompt}) << "already in a guild";

    // The home screen's data; the sign-in once.
    const std::vector<Reply> home = send(s, C2S_RequestFactionBaseData());
    EXPECT_EQ(ids(home), (std::vector<uint32_t>{S2C_FactionDataBase::kMsgId, S2C_FactionBossBattleInfo::kMsgId}));
    // After mia joins, the guild counts five members.
    EXPECT_EQ(find<S2C_FactionDataBase>(home).info.memberCount, 5u);
    // The first sign-in answers a prompt and refreshed guild data; a second one the same day gets
    // only the prompt.
    EXPECT_EQ(ids(send(s, C2S_FactionSign())), (std::vector<uint32_t>{kPrompt, S2C_FactionDataBase::kMsgId}));
    EXPECT_EQ(ids(send(s, C2S_FactionSign())), std::vector<uint32_t>{kPrompt});
    const S2C_FactionMemberList members = find<S2C_FactionMemberList>(send(s, C2S_RequestMemberList()));
    ASSERT_EQ(members.members.size(), 5u);
    // mia is listed last, with the 10 points her sign-in earned.
    EXPECT_EQ(members.members.back().score, 10u);

    // Ten points buy nothing of twenty; the shop lists what is left.
    const S2C_FactionShopItems shop = find<S2C_FactionShopItems>(send(s, C2S_RequestFactionShop()));
    EXPECT_EQ(shop.contribution, 10u);
    C2S_BuyFactionShopItem buy;
    buy.shopKey = shop.shopKey;
    buy.itemTemplateId = shop.items[0].itemTemplateId;
    // Too little contribution gives -4; a template the shop does not list gives -2.
    EXPECT_EQ(find<S2C_BuyFactionShopItem>(send(s, buy)).result, -4);
    buy.itemTemplateId = 12345;
    EXPECT_EQ(find<S2C_BuyFactionShopItem>(send(s, buy)).result, -2);

    // A member may not kick or edit; leaving clears the guild.
    C2S_FactionKickOut kick;
    kick.roleId = 100;
    // A plain member's kick is answered only by a prompt.
    EXPECT_EQ(ids(send(s, kick)), std::vector<uint32_t>{kPrompt});
    // Leaving is answered with the player's own roleId, and both the character's guild and the
    // social world's record are cleared.
    EXPECT_EQ(find<S2C_FactionExit>(send(s, C2S_FactionExit())).roleId, role(s));
    EXPECT_EQ(s.character.factionId, 0u);
    EXPECT_EQ(world->social().guildOf(role(s)), nullptr);
}

TEST_F(SocialWorldTest, ALeaderFoundsRunsTheBattlesAndDismisses)
{
    Session s;
    enter(s, "lea", 25, 3000);
    C2S_CreateFaction create;
    create.name = "Iron Wolves";
    // Iron Wolves is the name of an existing guild.
    EXPECT_EQ(find<S2C_CreateFaction>(send(s, create)).result, uint32_t(CREATE_FACTION_RESULT_NAME_DUPLICATE));
    create.name = "Ravens";
    const std::vector<Reply> founded = send(s, create);
    const S2C_CreateFaction result = find<S2C_CreateFaction>(founded);
    ASSERT_EQ(result.result, uint32_t(CREATE_FACTION_RESULT_OK));
    EXPECT_EQ(find<S2C_SyncPlayerStatus>(founded).props.at(0).value, 500);
    EXPECT_EQ(s.character.factionCareer, uint32_t(FACTION_CAREER_PRESIDENT));
    // The rank list now holds the two listed guilds and Ravens.
    EXPECT_EQ(find<S2C_FactionRankList>(send(s, C2S_RequestFactionRankList())).factions.size(), 3u);

    C2S_FactionChangeAnnouncement notice;
    notice.announcement = "hi";
    EXPECT_EQ(find<S2C_FactionChangeAnnouncement>(send(s, notice)).announcement, "hi");
    C2S_FactionSetJoinCondition condition;
    condition.minBattlePower = 1500;
    EXPECT_EQ(find<S2C_FactionSetJoinCondition>(send(s, condition)).minBattlePower, 1500u);

    // The boss: opened free once, joined (damage ranked), then for crystals.
    C2S_FactionOpenBossBattle open;
    // Opening sets state 1; joining moves it to 2 and takes 300 off the boss, and the leader, as
    // the only fighter, holds 100 percent of the damage.
    EXPECT_EQ(find<S2C_FactionBossBattleInfo>(send(s, open)).state, 1);
    const S2C_FactionBossBattleInfo fought = find<S2C_FactionBossBattleInfo>(send(s, C2S_FactionJoinBossBattle()));
    EXPECT_EQ(fought.state, 2);
    EXPECT_EQ(fought.bossHp, fought.bossHpMax - 300);
    const S2C_FactionBossDamageRank damage = find<S2C_FactionBossDamageRank>(send(s, C2S_FactionBossDamageRank()));
    ASSERT_EQ(damage.ranking.size(), 1u);
    EXPECT_EQ(damage.ranking[0].damagePercent, 100u);
    EXPECT_EQ(find<S2C_FactionBossBattleInfo>(send(s, C2S_FactionBossBattleEncourage())).encourageCount, 1u);

    // The manor: search, challenge (with the event), level a property up.
    EXPECT_EQ(ids(send(s, C2S_FactionBattleChallenge())), std::vector<uint32_t>{kPrompt}) << "no opponent yet";
    EXPECT_EQ(find<S2C_SyncFactionBattleHome>(send(s, C2S_FactionBattleSearch())).opponentName, "Iron Wolves");
    const std::vector<Reply> challenged = send(s, C2S_FactionBattleChallenge());
    // A challenge sends the battle event first, then the home sync, whose state is 3.
    EXPECT_EQ(ids(challenged), (std::vector<uint32_t>{S2C_FactionBattleEventNotify::kMsgId, S2C_SyncFactionBattleHome::kMsgId}));
    EXPECT_EQ(find<S2C_SyncFactionBattleHome>(challenged).state, 3u);
    C2S_FactionPropertyLevelUp up;
    up.property = 2;
    // Property 2 levels intellect to 2; property 4 is refused with a prompt.
    EXPECT_EQ(find<S2C_SyncFactionBattleHome>(send(s, up)).intellectLevel, 2u);
    up.property = 4;
    EXPECT_EQ(ids(send(s, up)), std::vector<uint32_t>{kPrompt});

    // Another player joins; the leader appoints, hands over and takes back
    // nothing; the new leader dismisses.
    Session other;
    // ote's 2000 power meets the 1500 join condition set above.
    enter(other, "ote", 10, 2000);
    C2S_RequestJoinFaction join;
    join.factionId = result.factionId;
    ASSERT_EQ(ids(send(other, join)), std::vector<uint32_t>{S2C_RequestJoinFaction::kMsgId});
    C2S_FactionAppoint appoint;
    appoint.roleId = role(other);
    appoint.post = FACTION_CAREER_PRESIDENT;
    // Appointing another member as president answers two appoint messages.
    EXPECT_EQ(ids(send(s, appoint)), (std::vector<uint32_t>{S2C_FactionAppoint::kMsgId, S2C_FactionAppoint::kMsgId}));
    C2S_UseItemByTemplate dismiss;
    dismiss.firstValue = 2;
    // After the handover, the old leader's dismissal is refused with a prompt.
    EXPECT_EQ(ids(send(s, dismiss)), std::vector<uint32_t>{kPrompt}) << "no longer the leader";
    // The new leader's dismissal answers an exit with reason 3, and the old leader is then in no
    // guild.
    EXPECT_EQ(find<S2C_FactionExit>(send(other, dismiss)).reason, 3u);
    EXPECT_EQ(world->social().guildOf(role(s)), nullptr);
}

TEST_F(SocialWorldTest, FriendsAreRecommendedSearchedAppliedToAndAgreed)
{
    Session a, b;
    enter(a, "amy", 20, 5000);
    enter(b, "ben", 20, 4000);
    rapidjson::Document list = jsonData(json(a, "{\"ptype\":\"friends\",\"type_\":\"mainlist\"}"));
    EXPECT_EQ(list["data"]["items"].Size(), 0u);
    // amy's 5000 power is above ben's 4000.
    EXPECT_EQ(list["data"]["myrank"].GetInt(), 1) << "the strongest player the server knows";

    rapidjson::Document rec = jsonData(json(a, "{\"ptype\":\"friends\",\"type_\":\"tuijian\"}"));
    // The recommendation list holds six players.
    ASSERT_EQ(rec["data"]["items"].Size(), 6u);
    // A player of the server's own accepts at once.
    rapidjson::Document ret = jsonData(json(a, "{\"ptype\":\"friends\",\"type_\":\"tuijian\",\"add\":\"0\"}"));
    EXPECT_EQ(std::string(ret["data"]["type_"].GetString()), "retmsg");
    EXPECT_EQ(ret["data"]["ret"].GetInt(), 0);
    EXPECT_EQ(world->social().friendsOf(role(a)).size(), 1u);

    // Amy finds Ben by his id and applies; Ben agrees.
    const std::string benId = std::to_string(role(b));
    // With apply false, the search only looks the player up by the id given as text.
    rapidjson::Document found = jsonData(json(a, "{\"ptype\":\"friends\",\"type_\":\"search\",\"apply\":\"false\",\"uid\":\"" + benId + "\"}"));
    EXPECT_EQ(std::string(found["data"]["name"].GetString()), "ben");
    EXPECT_EQ(found["data"]["uid"].GetUint64(), role(b));
    // With apply true, the search sends an application, which then shows on ben's list with amy's
    // roleId under UId.
    json(a, "{\"ptype\":\"friends\",\"type_\":\"search\",\"apply\":\"true\",\"uid\":\"" + benId + "\"}");
    rapidjson::Document applicants = jsonData(json(b, "{\"ptype\":\"friends\",\"type_\":\"applylist\"}"));
    ASSERT_EQ(applicants["data"]["items"].Size(), 1u);
    EXPECT_EQ(applicants["data"]["items"][0]["UId"].GetUint64(), role(a));
    // Agreeing to amy's uid makes them friends, so amy's list now holds the recommended friend and
    // ben.
    json(b, "{\"ptype\":\"friends\",\"type_\":\"applylist\",\"agree\":\"true\",\"uid\":\"" + std::to_string(role(a)) + "\"}");
    EXPECT_EQ(world->social().friendsOf(role(b)).count(role(a)), 1u);
    list = jsonData(json(a, "{\"ptype\":\"friends\",\"type_\":\"mainlist\"}"));
    EXPECT_EQ(list["data"]["items"].Size(), 2u);

    // Text that is no id finds nobody.
    ret = jsonData(json(a, "{\"ptype\":\"friends\",\"type_\":\"search\",\"apply\":\"false\",\"uid\":\"12\\\"x\"}"));
    EXPECT_EQ(ret["data"]["ret"].GetInt(), 4);
}

// A restore of a hand-written state must succeed; state() of that world, restored into a second
// world, must give the same text again.
TEST(SocialWorldStateTest, AKeptWorldComesBackWholeAndADamagedOneIsRefusedLeavingTheWorldAsItWas)
{
    gameserver::SocialWorld played;
    const std::string kept = R"({"nextGuildId":9,"guilds":[{"id":7,"name":"Kept","level":2,"exp":30,)"
                             R"("members":[{"roleId":4096,"name":"Hero","level":5,"damage":40}]}],)"
                             R"("players":[{"uid":4096,"name":"Hero","level":5,"race":1,"sex":0}],)"
                             R"("friends":[[4096,4097]],"applications":[]})";
    std::string error;
    ASSERT_TRUE(played.restore(kept, &error)) << error;
    gameserver::SocialWorld again;
    ASSERT_TRUE(again.restore(played.state(), &error)) << error;
    EXPECT_EQ(played.state(), again.state());
    ASSERT_EQ(1u, again.guilds().count(7));
    EXPECT_EQ("Kept", again.guilds().at(7).name);
    EXPECT_EQ(1u, again.friendsOf(4096).count(4097));

    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"not JSON", "{\"guilds\":["},
        {"not an object", "[]"},
        {"guilds that are not a list", R"({"guilds":{}})"},
        {"a guild without an id", R"({"guilds":[{"name":"x"}]})"},
        {"a guild level beyond the bound", R"({"guilds":[{"id":3,"level":1001}]})"},
        {"a guild name that is not text", R"({"guilds":[{"id":3,"name":5}]})"},
        {"a member that is not an object", R"({"guilds":[{"id":3,"members":[1]}]})"},
        {"a member's damage beyond 32 bits", R"({"guilds":[{"id":3,"members":[{"roleId":1,"damage":4294967296}]}]})"},
        {"a player of no race", R"({"players":[{"uid":1,"race":3}]})"},
        {"a negative player level", R"({"players":[{"uid":1,"level":-1}]})"},
        {"an empty friends entry", R"({"friends":[[]]})"},
        {"a friend id that is not a number", R"({"friends":[[1,"2"]]})"},
        {"a next guild id below zero", R"({"nextGuildId":-1})"},
    };
    // Each damaged text must fail with an error message and leave state() exactly as before, so a
    // failed restore changes nothing; a damage of 4294967296 is 2^32, one past the largest 32-bit
    // value.
    const std::string before = played.state();
    for (const auto& k : cases) {
        error.clear();
        EXPECT_FALSE(played.restore(k.text, &error)) << k.what;
        EXPECT_FALSE(error.empty()) << k.what;
        EXPECT_EQ(before, played.state()) << k.what;
    }
}

} // namespace social_world_test
