// The local server's smelting and forging answers, without the transport:
// pieces melted into points with the result notice, refusals that change
// nothing, and the forge's waiting piece asked for, refreshed (free, then
// paid) and built with points or with diamonds for the missing points.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/gameserver/GameWorld.h"

namespace smelting_answers_test {

using namespace protocol::game_server;
using gameserver::Reply;

namespace {

// Reads the leading MessagePack uint64 of the payload as the message id, and decodes the body into
// msg from the offset after it only when the id is M::kMsgId; the result is true only for that id
// and a zero Unpack result.
template <class M>
bool decodeAs(const Reply& r, M& msg)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    // Checking the id first keeps a reply of another kind from being decoded as M.
    if (id != M::kMsgId) return false;
    // Unpack takes an unsigned long position, so the 32-bit offset past the id is widened first.
    unsigned long position = pos;
    return msg.Unpack(const_cast<char*>(r.payload.data()), r.payload.size(), &position) == 0;
}

// Each test gets an account file in a new temporary folder, a GameWorld over that store, and a
// session marked logged in and in game, holding a character built from role 7 at level 20 with 100
// crystals.
class SmeltingAnswersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("gameserver-smelting-");
        ASSERT_FALSE(dir.empty());
        std::string error;
        ASSERT_TRUE(store.load(dir + "/accounts.json", &error)) << error;
        // The world is made only after store.load has succeeded, because it is given that store.
        world = std::make_unique<gameserver::GameWorld>(store, gameserver::GameConfig());
        gameserver::CharacterRecord record;
        record.roleId = 7;
        record.level = 20;
        record.cristal = 100;
        // Both flags are set by hand rather than through login and character messages.
        s.inGame = true;
        s.loggedIn = true;
        // Worn: weapon 701 and body 702 of level 1. Bag: helm 703 and
        // boots 704 of level 1, weapon 705 of level 10.
        s.character = gameserver::GameWorld::buildCharacter(record);
    }
    void TearDown() override
    {
        std::error_code ec;
        // Failures during removal go into ec, so cleanup neither throws nor fails the test.
        std::filesystem::remove_all(dir, ec);
    }
    template <class M>
    std::vector<Reply> send(M msg)
    {
        gameserver::Received received;
        // handle fills the Received record, but it is dropped; these tests check only the replies.
        return world->handle(s, gameserver::packed(msg), &received);
    }
    std::vector<Reply> smelt(std::vector<uint64_t> ids)
    {
        C2S_RemakeEquip m;
        m.itemUniqueIds = std::move(ids);
        return send(m);
    }
    std::vector<Reply> forge(C2S_BuildEquip::Mode mode)
    {
        C2S_BuildEquip m;
        m.mode = mode;
        return send(m);
    }
    static bool refused(const std::vector<Reply>& replies)
    {
        S2C_SendPlayerPromptMessage p;
        // Refused means exactly one reply, and that reply is a prompt message; replies of any
        // other count or kind do not count as a refusal.
        return replies.size() == 1 && decodeAs(replies[0], p);
    }
    // The piece of the last S2C_RefreshWaitBuildEquip among the replies.
    static ItemPtr waiting(const std::vector<Reply>& replies)
    {
        S2C_RefreshWaitBuildEquip w;
        // Returns a null ItemPtr when there are no replies or the last one is not a refresh, so
        // ASSERT_TRUE on the result checks both cases.
        if (replies.empty() || !decodeAs(replies.back(), w)) return ItemPtr();
        return w.item;
    }
    ItemEquipment* inBag(uint64_t uid)
    {
        // Searches the backpack only, never worn pieces, and returns null when the uid is absent
        // or the item is not equipment.
        for (const ItemPtr& item : s.character.playerPackage.backpack)
            if (item->uniqueId == uid) return dynamic_cast<ItemEquipment*>(item.get());
        return nullptr;
    }
    SPlayerBaseData& player() { return s.character.playerFullData.playerBaseData; }

    std::string dir;
    gameserver::AccountStore store;
    std::unique_ptr<gameserver::GameWorld> world;
    gameserver::Session s;
};

} // namespace

TEST_F(SmeltingAnswersTest, PiecesMeltIntoPointsAndTheNoticeTellsTheBestColourAndWhetherBetterPiecesWait)
{
    // Binding 704 sets up the bound-piece refusal, and three random properties give 705 the colour
    // that the second smelt's notice reports as 3.
    inBag(704)->SetBind(true);
    inBag(705)->m_randomPropertyCount = 3;
    const struct {
        const char* name;
        std::vector<uint64_t> ids;
    } refusals[] = {
        {"nothing", {}},
        {"the same piece twice", {703, 703}},
        {"a worn piece", {703, 701}},
        {"a bound piece", {703, 704}},
        {"an unknown piece", {703, 999}},
    };
    // Three of these lists also hold the valid helm 703, yet the whole request is refused: the bag
    // keeps its three pieces and the points stay at 0.
    for (const auto& r : refusals) {
        EXPECT_TRUE(refused(smelt(r.ids))) << r.name;
        EXPECT_EQ(s.character.playerPackage.backpack.size(), 3u) << r.name;
        EXPECT_EQ(player().remakeValue, 0u) << r.name;
    }

    // The plain helm: 10 for its colour and 1 for its level. The better
    // weapon stays in the bag.
    std::vector<Reply> replies = smelt({703});
    // The first reply is a status sync with one item entry for 703 whose item is empty, since it
    // has left the bag, and one remakeValue property of 11.
    ASSERT_EQ(replies.size(), 2u);
    S2C_SyncPlayerStatus sync;
    ASSERT_TRUE(decodeAs(replies[0], sync));
    ASSERT_EQ(sync.items.size(), 1u);
    EXPECT_EQ(sync.items[0].uniqueId, 703u);
    EXPECT_FALSE(sync.items[0].item);
    ASSERT_EQ(sync.props.size(), 1u);
    EXPECT_EQ(sync.props[0].propType, static_cast<uint32_t>(SYNC_PROP_TYPE_remakeValue));
    EXPECT_EQ(sync.props[0].value, 11);
    S2C_JsonMsg notice;
    ASSERT_TRUE(decodeAs(replies[1], notice));
    // maxColor 0 is the helm's colour; isNeedchangeequips is true while the better weapon 705 is
    // still in the bag.
    EXPECT_EQ(notice.json, R"({"ptype":"remake_changeequips","data":{"maxColor":0,"isNeedchangeequips":true}})");

    // The blue weapon of level 10 enhanced twice: 40 + 10 + 10.
    inBag(705)->m_enhancedLevel = 2;
    // Unbinding 704 lets it be smelted this time.
    inBag(704)->SetBind(false);
    replies = smelt({705, 704});
    ASSERT_EQ(replies.size(), 2u);
    // Points add up: 11 from the helm, 60 from the weapon and 11 from the boots make 82.
    EXPECT_EQ(player().remakeValue, 11u + 60 + 11);
    EXPECT_TRUE(s.character.playerPackage.backpack.empty());
    ASSERT_TRUE(decodeAs(replies[1], notice));
    // With the bag now empty, no better piece waits, and the best colour melted is the weapon's 3.
    EXPECT_EQ(notice.json, R"({"ptype":"remake_changeequips","data":{"maxColor":3,"isNeedchangeequips":false}})");
}

TEST_F(SmeltingAnswersTest, TheForgeHoldsOnePieceThatIsRefreshedAndBuiltAsPaid)
{
    // With no piece asked for yet, building has nothing to build.
    EXPECT_TRUE(refused(forge(C2S_BuildEquip::kBuild))) << "nothing asked for yet";
    const ItemPtr first = waiting(forge(C2S_BuildEquip::kAskWaiting));
    ASSERT_TRUE(first);
    ASSERT_TRUE(waiting(forge(C2S_BuildEquip::kAskWaiting)));
    // Asking again returns the piece already held, not a new one.
    EXPECT_EQ(waiting(forge(C2S_BuildEquip::kAskWaiting))->uniqueId, first->uniqueId) << "asking again shows the same piece";

    // Two free refreshes, then 20 diamonds each.
    uint64_t shown = first->uniqueId;
    // Every refresh must show a different piece and raise remakeRefreshTimes; crystals stay at 100
    // on turns 1 and 2 and drop to 80 on turn 3, the first paid one.
    for (uint32_t turn = 1; turn <= 3; ++turn) {
        const ItemPtr next = waiting(forge(C2S_BuildEquip::kRefresh));
        ASSERT_TRUE(next) << turn;
        EXPECT_NE(next->uniqueId, shown) << turn;
        shown = next->uniqueId;
        EXPECT_EQ(player().remakeRefreshTimes, turn);
        EXPECT_EQ(player().cristal, turn <= 2 ? 100u : 80u) << turn;
    }
    // 19 crystals are one short of the 20 a paid refresh costs, so the refusal leaves the count at
    // 3.
    player().cristal = 19;
    EXPECT_TRUE(refused(forge(C2S_BuildEquip::kRefresh)));
    EXPECT_EQ(player().remakeRefreshTimes, 3u);

    // The piece's colour sets its price: orange costs 1500 points.
    auto held = [this] { return dynamic_cast<ItemEquipment*>(s.forge.waiting.get()); };
    ASSERT_NE(held(), nullptr);
    // Four random properties and no special properties make the piece orange, priced at 1500
    // points.
    held()->m_randomPropertyCount = 4;
    held()->m_specialProperty = held()->m_2specialProperty = 0;
    // One point short is refused.
    player().remakeValue = 1499;
    EXPECT_TRUE(refused(forge(C2S_BuildEquip::kBuild)));
    player().remakeValue = 1500;
    std::vector<Reply> replies = forge(C2S_BuildEquip::kBuild);
    ASSERT_EQ(replies.size(), 2u);
    S2C_SyncPlayerStatus sync;
    ASSERT_TRUE(decodeAs(replies[0], sync));
    ASSERT_EQ(sync.items.size(), 1u);
    // The built piece is the last one shown; it goes into the backpack and all 1500 points are
    // spent.
    EXPECT_EQ(sync.items[0].uniqueId, shown);
    EXPECT_EQ(sync.items[0].packageType, static_cast<uint32_t>(PACKAGE_TYPE_BACKPACK));
    EXPECT_NE(inBag(shown), nullptr);
    EXPECT_EQ(player().remakeValue, 0u);
    // The same build also readies the next piece, carried in the last reply and not yet in the
    // bag.
    const ItemPtr next = waiting(replies);
    ASSERT_TRUE(next) << "the next piece is made ready";
    EXPECT_EQ(inBag(next->uniqueId), nullptr);

    // A plain piece costs 500: the missing 3 points are 2 diamonds at 2.5
    // points each.
    held()->m_randomPropertyCount = 1;
    held()->m_specialProperty = held()->m_2specialProperty = 0;
    // 497 points lack 3 of the 500, and 3 / 2.5 = 1.2 rounds up to 2 diamonds, so 1 diamond is
    // refused; a plain build is refused too because the points are short.
    player().remakeValue = 497;
    player().cristal = 1;
    EXPECT_TRUE(refused(forge(C2S_BuildEquip::kBuildCristal)));
    EXPECT_TRUE(refused(forge(C2S_BuildEquip::kBuild)));
    player().cristal = 2;
    EXPECT_TRUE(waiting(forge(C2S_BuildEquip::kBuildCristal)));
    // Building with diamonds spends both the 2 crystals and all 497 points.
    EXPECT_EQ(player().cristal, 0u);
    EXPECT_EQ(player().remakeValue, 0u);
    EXPECT_NE(inBag(next->uniqueId), nullptr);

    // A full bag builds nothing.
    player().packageCapacity = static_cast<uint32_t>(s.character.playerPackage.backpack.size());
    player().remakeValue = 10000;
    EXPECT_TRUE(refused(forge(C2S_BuildEquip::kBuild)));
    // The refused build leaves the points untouched.
    EXPECT_EQ(player().remakeValue, 10000u);
}

} // namespace smelting_answers_test
