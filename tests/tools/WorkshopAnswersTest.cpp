// The local server's workshop answers, without the transport: a reroll
// with its price, an enhancement, sockets made in order, gems embedded,
// taken out and embedded all at once, and gem level-ups that fail with
// luck or succeed; refusals change nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/gameserver/Experience.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/tables/SampleTables.h"

namespace workshop_answers_test {

using namespace protocol::game_server;
using gameserver::Reply;
using tables::sample::gemId;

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

class WorkshopAnswersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("gameserver-workshop-");
        ASSERT_FALSE(dir.empty());
        std::string error;
        ASSERT_TRUE(store.load(dir + "/accounts.json", &error)) << error;
        world = std::make_unique<gameserver::GameWorld>(store, gameserver::GameConfig());
        gameserver::CharacterRecord record;
        record.roleId = 7;
        record.level = 20;
        record.money = 100000;
        record.cristal = 100;
        s.inGame = true;
        s.loggedIn = true;
        s.character = gameserver::GameWorld::buildCharacter(record);
        // The worn weapon (uid 701, level 1) gets two random properties.
        weapon = dynamic_cast<ItemEquipment*>(s.character.playerPackage.inventory[0].get());
        weapon->m_randomProperty[0] = 3;
        weapon->m_randomProperty[1] = 4;
        weapon->m_randomPropertyCount = 2;
        gameserver::refreshHeroAbilities(s.character);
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
    std::vector<Reply> json(const std::string& text)
    {
        C2S_JsonMsg m;
        m.json = text;
        return send(m);
    }
    // The sync of a single answer (fails the test when it is something
    // else); a change to the worn weapon may bring the hero's abilities
    // after it, in a status of their own.
    S2C_SyncPlayerStatus syncOf(const std::vector<Reply>& replies)
    {
        S2C_SyncPlayerStatus sync;
        EXPECT_TRUE(replies.size() == 1u || replies.size() == 2u) << replies.size();
        EXPECT_TRUE(!replies.empty() && decodeAs(replies[0], sync)) << (replies.empty() ? "" : replies[0].description);
        S2C_SyncPlayerStatus abilities;
        if (replies.size() == 2u) {
            EXPECT_TRUE(decodeAs(replies[1], abilities)) << replies[1].description;
            EXPECT_TRUE(abilities.items.empty() && abilities.props.empty() && !abilities.abilities.empty());
        }
        return sync;
    }
    static bool refused(const std::vector<Reply>& replies)
    {
        S2C_SendPlayerPromptMessage p;
        return replies.size() == 1 && decodeAs(replies[0], p);
    }
    ItemEquipment* syncedEquipment(const S2C_SyncPlayerStatus& sync, uint64_t uid)
    {
        for (const ItemModify& m : sync.items)
            if (m.uniqueId == uid) return dynamic_cast<ItemEquipment*>(m.item.get());
        return nullptr;
    }
    SPlayerBaseData& player() { return s.character.playerFullData.playerBaseData; }
    ItemPtr addGem(uint64_t uid, uint32_t templateId, uint32_t count = 1)
    {
        ItemPtr g(new ItemMisc);
        g->uniqueId = uid;
        g->templateId = templateId;
        g->stackCount = count;
        s.character.playerPackage.warehouse.push_back(g);
        return g;
    }

    std::string dir;
    gameserver::AccountStore store;
    std::unique_ptr<gameserver::GameWorld> world;
    gameserver::Session s;
    ItemEquipment* weapon = nullptr;
};

} // namespace

TEST_F(WorkshopAnswersTest, RerollAndEnhanceAreChargedAndSentBackAsTheChangedItem)
{
    const std::vector<Reply> price = json("{\"ptype\":\"xilian_ask\",\"uniqueId\":\"701\"}");
    S2C_JsonMsg answer;
    ASSERT_TRUE(price.size() == 1 && decodeAs(price[0], answer));
    EXPECT_EQ(answer.json, "{\"ptype\":\"xilian_ask\",\"data\":{\"needmoney\":200,\"needcristal\":10}}");

    C2S_RefreshEquipProperty reroll;
    reroll.uniqueId = 701;
    S2C_SyncPlayerStatus sync = syncOf(send(reroll));
    ItemEquipment* after = syncedEquipment(sync, 701);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_randomPropertyCount, 2u);
    EXPECT_EQ(player().money, 100000u - 200);
    sync = syncOf(json("{\"ptype\":\"xilian_cristal\",\"uniqueId\":\"701\"}"));
    EXPECT_EQ(player().cristal, 90u);

    // Enhancing takes gold and essence; without the essence it names,
    // nothing is taken.
    C2S_EnhanceEquip enhance;
    enhance.uniqueId = 701;
    ItemPtr essence = addGem(950, 1, 2);
    EXPECT_TRUE(refused(send(enhance)));
    EXPECT_EQ(weapon->m_enhancedLevel, 0u);
    EXPECT_EQ(essence->stackCount, 2u);
    EXPECT_EQ(player().money, 100000u - 200);
    addGem(951, 1, 3);
    sync = syncOf(send(enhance));
    ASSERT_NE(syncedEquipment(sync, 701), nullptr);
    EXPECT_EQ(syncedEquipment(sync, 701)->m_enhancedLevel, 1u);
    // (2 * 200 + 1000) * level 1, and 2 + 0 + 1 essence
    EXPECT_EQ(player().money, 100000u - 200 - 1400);
    uint32_t essenceLeft = 0;
    for (const ItemPtr& item : s.character.playerPackage.warehouse)
        if (item->templateId == 1) essenceLeft += item->stackCount;
    EXPECT_EQ(essenceLeft, 2u);

    // A piece without random properties is neither rerolled nor enhanced,
    // and gold that does not suffice enhances nothing.
    reroll.uniqueId = 703;
    EXPECT_TRUE(refused(send(reroll)));
    enhance.uniqueId = 703;
    EXPECT_TRUE(refused(send(enhance)));
    player().money = 10;
    enhance.uniqueId = 701;
    EXPECT_TRUE(refused(send(enhance)));
    EXPECT_EQ(weapon->m_enhancedLevel, 1u);
    EXPECT_EQ(player().money, 10u);
}

TEST_F(WorkshopAnswersTest, SocketsAreMadeInOrderAndGemsGoInAndOut)
{
    C2S_MakeSlotEquip make;
    make.uniqueId = 701;
    make.slotIndex = 1;
    EXPECT_TRUE(refused(send(make)));
    make.slotIndex = 0;
    const uint32_t money = player().money;
    S2C_SyncPlayerStatus sync = syncOf(send(make));
    {
        // The bundle's confirmation names the gold the first socket takes.
        const std::string strings = tables::sampleTables().at("stringdefine.plist");
        const size_t key = strings.find("<key>SD_EMBED_TIP_0</key>");
        ASSERT_NE(std::string::npos, key);
        const std::string asked = strings.substr(key, strings.find("</string>", key) - key);
        EXPECT_NE(std::string::npos, asked.find(" " + std::to_string(money - player().money) + " gold")) << asked;
    }
    ASSERT_NE(syncedEquipment(sync, 701), nullptr);
    EXPECT_EQ(syncedEquipment(sync, 701)->m_jewelProperty[0], 0xFFFFFFFFu);
    make.slotIndex = 1;
    syncOf(send(make));
    EXPECT_TRUE(refused(send(make)));

    addGem(900, gemId(1, 2));
    addGem(901, gemId(2, 4), 2);
    C2S_GemEmbedEquip embed;
    embed.uniqueId = 701;
    embed.gemId = 900;
    embed.slotIndex = 0;
    sync = syncOf(send(embed));
    EXPECT_EQ(weapon->m_jewelProperty[0], gemId(1, 2));
    ASSERT_EQ(sync.items.size(), 2u);  // the gem used up, the piece
    EXPECT_EQ(sync.items[0].uniqueId, 900u);
    EXPECT_FALSE(sync.items[0].item);
    EXPECT_TRUE(refused(send(embed)));  // the gem is gone

    // Embedding all fills the empty socket with the best gem.
    embed.gemId = 0;
    embed.slotIndex = 0xFFFFFFFFu;
    syncOf(send(embed));
    EXPECT_EQ(weapon->m_jewelProperty[1], gemId(2, 4));
    EXPECT_TRUE(refused(send(embed)));  // no empty socket left

    // Taking out puts the gem back as a stack piece.
    embed.gemId = ~0ull;
    embed.slotIndex = 1;
    sync = syncOf(send(embed));
    EXPECT_EQ(weapon->m_jewelProperty[1], 0xFFFFFFFFu);
    uint32_t held = 0;
    for (const ItemPtr& item : s.character.playerPackage.warehouse)
        if (item->templateId == gemId(2, 4)) held += item->stackCount;
    EXPECT_EQ(held, 2u);
    EXPECT_TRUE(refused(send(embed)));  // nothing left in that socket
}

TEST_F(WorkshopAnswersTest, GemLevelUpsFailWithLuckOrSucceed)
{
    addGem(900, gemId(0, 1), 2);
    C2S_GemLevelup up;
    up.uniqueId = 900;
    // The material (two of the first sample material per level) is missing.
    s.character.playerPackage.warehouse.erase(s.character.playerPackage.warehouse.begin() + 1);
    EXPECT_TRUE(refused(send(up)));
    addGem(800, tables::sample::kMiscBase + 1, 5);

    // Luck 0 of 90 needed: a failure that adds luck and says so.
    const std::vector<Reply> failed = send(up);
    ASSERT_EQ(failed.size(), 2u);
    S2C_JsonMsg note;
    ASSERT_TRUE(decodeAs(failed[1], note));
    EXPECT_EQ(note.json.rfind("{\"ptype\":\"leveupgemnot\",\"data\":\"", 0), 0u);
    EXPECT_EQ(player().gemExp, 2u);

    player().gemExp = 90;
    S2C_SyncPlayerStatus sync = syncOf(send(up));
    EXPECT_EQ(player().gemExp, 0u);
    bool nextLevel = false;
    for (const ItemModify& m : sync.items) nextLevel = nextLevel || (m.item && m.item->templateId == gemId(0, 2));
    EXPECT_TRUE(nextLevel);

    // The sure level-up costs diamonds only.
    const uint32_t cristal = player().cristal;
    syncOf(json("{\"ptype\":\"gem_crilv\",\"uniqueId\":\"900\"}"));
    EXPECT_EQ(player().cristal, cristal - 5);
    EXPECT_TRUE(refused(json("{\"ptype\":\"gem_crilv\",\"uniqueId\":\"900\"}")));  // none of that gem left
}

} // namespace workshop_answers_test
