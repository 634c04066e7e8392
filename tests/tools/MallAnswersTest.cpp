// The local server's mall, coin-exchange and ranking answers, without the
// transport: the offers with their settings record, buying one or all,
// the refresh price by refreshes and VIP level, gold purchases within the
// VIP allowance, the ranking of a race; refusals change nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "Classes/TemplateData/GemTables.h"
#include "Classes/TemplateData/TemplateVIPSet.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ArenaMessages.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/tables/SampleTables.h"

namespace mall_answers_test {

using namespace protocol::game_server;
using gameserver::Reply;

namespace {

template <class M>
bool decodeAs(const Reply& r, M& msg)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    if (id != M::kMsgId) return false;
    unsigned long position = pos;
    return msg.Unpack(const_cast<char*>(r.payload.data()), r.payload.size(), &position) == 0;
}

class MallAnswersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("gameserver-mall-");
        ASSERT_FALSE(dir.empty());
        std::string error;
        ASSERT_TRUE(store.load(dir + "/accounts.json", &error)) << error;
        world = std::make_unique<gameserver::GameWorld>(store, gameserver::GameConfig());
        gameserver::CharacterRecord record;
        record.roleId = 7;
        record.level = 20;
        record.money = 100000;
        record.cristal = 500;
        s.inGame = true;
        s.loggedIn = true;
        s.character = gameserver::GameWorld::buildCharacter(record);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    template <class M>
    std::vector<Reply> send(M msg)
    {
        gameserver::Received received;
        return world->handle(s, gameserver::packed(msg), &received);
    }
    static bool refused(const std::vector<Reply>& replies)
    {
        S2C_SendPlayerPromptMessage p;
        return replies.size() == 1 && decodeAs(replies[0], p);
    }
    S2C_MallSyncItemList offers()
    {
        S2C_MallSyncItemList list;
        const std::vector<Reply> r = send(C2S_MallRequestItemList());
        EXPECT_TRUE(r.size() == 1 && decodeAs(r[0], list));
        return list;
    }
    SPlayerBaseData& player() { return s.character.playerFullData.playerBaseData; }

    std::string dir;
    gameserver::AccountStore store;
    std::unique_ptr<gameserver::GameWorld> world;
    gameserver::Session s;
};

} // namespace

TEST_F(MallAnswersTest, OffersAreBoughtOneByOneOrAllWithinThePurse)
{
    // Equipment for diamonds in the even slots, potions for gold in the odd.
    for (uint32_t i = 0; i < 6; ++i) {
        SMallItem& o = player().mallItems[i];
        o.itemTemplateId = i % 2 ? tables::sample::kSupplementBase + 1 + i : tables::sample::equipmentId(i, 0, 10);
        o.count = i % 2 ? 5 : 1;
        o.price = 100;
        o.discount = i % 4;
        o.useCoin = i % 2;
        o.level = 206;
    }
    S2C_MallSyncItemList list = offers();
    ASSERT_EQ(list.items.size(), 7u);
    EXPECT_EQ(list.items[0].count, 50u);
    EXPECT_EQ(list.items[0].price, 1000u);
    EXPECT_NE(list.items[0].itemTemplateId, 1u);
    for (int i = 1; i < 7; ++i) EXPECT_NE(list.items[i].itemTemplateId, 0u) << i;

    // Slot 1 is a stack of potions priced in gold.
    const SMallItem potion = list.items[2];
    ASSERT_TRUE(potion.useCoin);
    C2S_MallBuyItem buy;
    buy.slot = 1;
    std::vector<Reply> r = send(buy);
    ASSERT_EQ(r.size(), 2u);
    S2C_MallBuyItem bought;
    ASSERT_TRUE(decodeAs(r[1], bought));
    EXPECT_EQ(bought.slot, 1u);
    EXPECT_EQ(player().money, 100000u - MallShownPrice(potion));
    EXPECT_EQ(player().mallItems[1].itemTemplateId, 0u);
    // Sold already, or no such slot: refused.
    EXPECT_TRUE(refused(send(buy)));
    buy.slot = 6;
    EXPECT_TRUE(refused(send(buy)));

    // Buy all with diamonds for only part of it: what the purse reaches is
    // bought, then the refusal.
    player().cristal = MallShownPrice(player().mallItems[0]);
    r = send(C2S_MallBuyItemAll());
    ASSERT_GE(r.size(), 3u);
    S2C_SendPlayerPromptMessage refusal;
    EXPECT_TRUE(decodeAs(r.back(), refusal));
    EXPECT_EQ(player().mallItems[0].itemTemplateId, 0u);
    EXPECT_EQ(player().cristal, 0u);
    for (int slot = 1; slot < 6; slot += 2) EXPECT_EQ(player().mallItems[slot].itemTemplateId, 0u) << slot;
    // The list afterwards shows the sold slots as 0.
    list = offers();
    EXPECT_EQ(list.items[1].itemTemplateId, 0u);
}

TEST_F(MallAnswersTest, RefreshPriceGrowsWithTheRefreshesAndVipPaysOneLess)
{
    offers();
    struct Case {
        unsigned vip, refreshes, crystals;
        bool done;
        unsigned crystalsAfter;
    } cases[] = {
        {0, 0, 500, true, 450}, {0, 25, 2000, true, 1000}, {1, 0, 0, true, 0},
        {2, 3, 149, false, 149}, {2, 3, 150, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vip * 100 + c.refreshes);
        player().totalCharge = tables::sample::vipCharge(c.vip);
        player().mallRefreshTimes = c.refreshes;
        player().cristal = c.crystals;
        const std::vector<Reply> r = send(C2S_MallRefreshItemList());
        EXPECT_EQ(player().cristal, c.crystalsAfter);
        if (!c.done) {
            EXPECT_TRUE(refused(r));
            EXPECT_EQ(player().mallRefreshTimes, c.refreshes);
            continue;
        }
        ASSERT_EQ(r.size(), 2u);
        S2C_MallSyncItemList list;
        ASSERT_TRUE(decodeAs(r[1], list));
        EXPECT_EQ(player().mallRefreshTimes, c.refreshes + 1);
        EXPECT_EQ(list.items.size(), 7u);
    }
}

TEST_F(MallAnswersTest, GoldIsBoughtWithinTheVipAllowance)
{
    // VIP 2: four purchases a day; level 20: 80000 gold each for 20 diamonds.
    player().totalCharge = tables::sample::vipCharge(2);
    player().mallBuyCoinTimes = 1;
    S2C_SyncPlayerStatus sync;
    std::vector<Reply> r = send(C2S_MallBuyCoin());
    ASSERT_TRUE(r.size() == 1 && decodeAs(r[0], sync));
    EXPECT_EQ(player().money, 180000u);
    EXPECT_EQ(player().cristal, 480u);
    EXPECT_EQ(player().mallBuyCoinTimes, 2u);
    r = send(C2S_MallBuyCoinAll());
    ASSERT_TRUE(r.size() == 1 && decodeAs(r[0], sync));
    EXPECT_EQ(player().mallBuyCoinTimes, 4u);
    EXPECT_EQ(player().cristal, 440u);
    EXPECT_EQ(player().money, 340000u);
    // None left, once or all.
    EXPECT_TRUE(refused(send(C2S_MallBuyCoin())));
    EXPECT_TRUE(refused(send(C2S_MallBuyCoinAll())));
    // Diamonds short of one purchase.
    player().mallBuyCoinTimes = 0;
    player().cristal = 19;
    EXPECT_TRUE(refused(send(C2S_MallBuyCoinAll())));
    EXPECT_EQ(player().mallBuyCoinTimes, 0u);
}

// The gold purchases a day, as the bundle's two tables give them to the
// coin exchange (the purchases left from the VIP table, the terms from the
// coin table) and as the server counts them, are one number at every VIP
// level.
TEST_F(MallAnswersTest, TheGoldPurchasesADayAreOneNumberInBothTablesAndOnTheServer)
{
    ASSERT_TRUE(TemplateVIPSet::LoadDataFromFile(BUNDLE_DIR "/config/vipset.txt"));
    ASSERT_TRUE(SMallBuyCoinConfig::LoadFromFile(BUNDLE_DIR "/config/mall_buy_coin.txt"));
    for (unsigned int vip : {0u, 3u, 5u, tables::sample::kVipLevels}) {
        SCOPED_TRACE(vip);
        const VIPSet* row = TemplateVIPSet::GetVIPSet(vip);
        const SMallBuyCoinConfig* terms = SMallBuyCoinConfig::GetConfig(vip);
        ASSERT_TRUE(row && terms);
        EXPECT_EQ(row->buyGold, terms->buyTimes) << "purchases left beside the terms";
        player().totalCharge = row->diamond;
        player().mallBuyCoinTimes = 0;
        player().cristal = 100000;
        unsigned int bought = 0;
        while (bought <= row->buyGold && !refused(send(C2S_MallBuyCoin()))) ++bought;
        EXPECT_EQ(row->buyGold, bought) << "the server's count";
    }
}

TEST_F(MallAnswersTest, RankingListsOneRaceWithThePlayerInItsOwn)
{
    // The starter character is a warrior (race 0).
    struct Case {
        const char* request;
        unsigned race, players;
        bool ranked;
    } cases[] = {
        {"{\"ptype\":\"bpranklist\", \"race\":\"1\"}", 1, 10, false},
        {"{\"ptype\":\"bpranklist\", \"race\":\"0\"}", 0, 11, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        C2S_JsonMsg m;
        m.json = c.request;
        const std::vector<Reply> r = send(m);
        S2C_JsonMsg answer;
        ASSERT_TRUE(r.size() == 1 && decodeAs(r[0], answer));
        rapidjson::Document d;
        d.Parse(answer.json.c_str());
        ASSERT_TRUE(d.IsObject());
        EXPECT_STREQ(d["ptype"].GetString(), "bpranklist");
        const int myRank = d["data"]["myrank"].GetInt();
        EXPECT_EQ(myRank > 0, c.ranked);
        EXPECT_EQ(d["data"]["list"].Size(), c.players);
        for (const auto& entry : d["data"]["list"].GetArray()) EXPECT_EQ(entry["race"].GetUint(), c.race);
        if (c.ranked) {
            EXPECT_EQ(d["data"]["list"][myRank - 1]["playerId"].GetUint64(), player().roleId);
        }
    }
}

} // namespace mall_answers_test
