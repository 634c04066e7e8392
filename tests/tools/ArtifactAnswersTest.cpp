// The local server's artifact answers, without the transport: the prices
// the client learns at the start, devour and inherit with their refusals
// (each changing nothing), fusion and honour forging over the JSON side
// channel, and boxes and fragments opened from the warehouse with the
// notices of the box popups.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/gameserver/Experience.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/SmeltingAnswers.h"
#include "tools/tables/SampleTables.h"

namespace artifact_answers_test {

using namespace protocol::game_server;
using gameserver::ArtifactPrices;
using gameserver::Reply;
using tables::sample::equipmentId;

namespace {

// Reads the leading message id; any id other than M's gives false without touching msg. Otherwise
// M unpacks itself from just after the id, and only a zero result from Unpack counts as success.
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

// The JSON notice of a reply, parsed; a null document when it is not one.
rapidjson::Document notice(const Reply& r)
{
    // A reply that is not a JSON message leaves the document null, since nothing is parsed.
    rapidjson::Document d;
    S2C_JsonMsg m;
    if (decodeAs(r, m)) d.Parse(m.json.c_str());
    // A parse error also becomes null, so callers test IsObject rather than the parse state.
    if (d.HasParseError()) d.SetNull();
    return d;
}

// A status sync reply, decoded into a fresh message (decoding appends to
// the lists of a message used before).
bool syncOf(const Reply& r, S2C_SyncPlayerStatus& out)
{
    out = S2C_SyncPlayerStatus();
    return decodeAs(r, out);
}

std::string ptypeOf(const Reply& r)
{
    const rapidjson::Document d = notice(r);
    // Empty for replies that are not notices, notices that are not objects, and notices whose
    // ptype is not a string.
    return d.IsObject() && d.HasMember("ptype") && d["ptype"].IsString() ? d["ptype"].GetString() : "";
}

// Package, unique id and whether the item stays, for each change of a sync.
std::vector<std::string> changes(const S2C_SyncPlayerStatus& sync)
{
    std::vector<std::string> out;
    for (const ItemModify& m : sync.items)
        out.push_back(std::to_string(m.packageType) + ":" + std::to_string(m.uniqueId) + (m.item ? "+" : "-"));
    return out;
}

// The experience that fills a kind: every step but the last.
const uint32_t kFull = 1 + 1 + 3 + 5 + 10 + 20;

// Each test gets a world over an account store in its own temporary folder and a session already
// in game, whose character is built from the record below; requests go through world->handle as
// packed client messages.
class ArtifactAnswersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store loads from a file in this folder before the world is built on it; TearDown
        // removes the folder and ignores any error from the removal.
        dir = testsupport::makeTemporaryFolder("gameserver-artifacts-");
        ASSERT_FALSE(dir.empty());
        std::string error;
        ASSERT_TRUE(store.load(dir + "/accounts.json", &error)) << error;
        world = std::make_unique<gameserver::GameWorld>(store, gameserver::GameConfig());
        gameserver::CharacterRecord record;
        record.roleId = 7;
        record.level = 20;
        record.money = 100000;
        s.inGame = true;
        s.loggedIn = true;
        // Worn: weapon 701 and body 702 of level 1. Bag: helm 703 and
        // boots 704 of level 1, weapon 705 of level 10. Warehouse: potions
        // 706, a material 707, a buff item 708, a silver box 709.
        s.character = gameserver::GameWorld::buildCharacter(record);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Packs the message the way a client would and returns every reply the world sends to this
    // session; what the world records as received is thrown away.
    template <class M>
    std::vector<Reply> send(M msg)
    {
        gameserver::Received received;
        return world->handle(s, gameserver::packed(msg), &received);
    }
    // Fusion and honour forging arrive as text in a C2S_JsonMsg rather than as messages of their
    // own.
    std::vector<Reply> json(const std::string& text)
    {
        C2S_JsonMsg m;
        m.json = text;
        return send(m);
    }
    std::vector<Reply> devour(uint64_t main, std::vector<uint64_t> eaten)
    {
        C2S_SQEatEquip m;
        m.uniqueId = main;
        m.eatenIds = std::move(eaten);
        return send(m);
    }
    std::vector<Reply> inherit(uint64_t main, uint64_t target)
    {
        C2S_SQInheritEquip m;
        m.uniqueId = main;
        m.otherUniqueId = target;
        return send(m);
    }
    std::vector<Reply> use(uint64_t uid, bool all = false)
    {
        C2S_UseItem m;
        m.uniqueId = uid;
        m.useAll = all;
        return send(m);
    }
    // A refusal is exactly one reply, and that reply is a prompt message; a refusal followed by a
    // sync or a notice does not count.
    static bool refused(const std::vector<Reply>& replies)
    {
        S2C_SendPlayerPromptMessage p;
        return replies.size() == 1 && decodeAs(replies[0], p);
    }
    // Builds a piece of slot type at the given level, with first and second the experience of the
    // two artifact kinds, and returns a raw pointer to it; the package list holds the shared_ptr
    // that keeps it alive.
    ItemEquipment* give(uint64_t uid, uint32_t type, uint32_t level, uint32_t first, uint32_t second,
                        PACKAGE_TYPE package = PACKAGE_TYPE_BACKPACK)
    {
        auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
        e->uniqueId = uid;
        e->templateId = equipmentId(type, 0, level);
        e->stackCount = 1;
        e->m_specialProperty = first;
        e->m_2specialProperty = second;
        // A worn piece is also recorded in the equipment slot indexed by its type, and the hero's
        // abilities are computed again with it.
        if (package == PACKAGE_TYPE_INVENTORY) {
            s.character.playerPackage.inventory.push_back(e);
            s.character.playerFullData.packageData.equipment[type] = uid;
            gameserver::refreshHeroAbilities(s.character);
        } else {
            s.character.playerPackage.backpack.push_back(e);
        }
        return e.get();
    }
    // Searches the bag, the worn pieces and the warehouse in that order; an empty ItemPtr means
    // the item is in none of them, which the tests check with EXPECT_FALSE.
    ItemPtr find(uint64_t uid)
    {
        for (auto* list : {&s.character.playerPackage.backpack, &s.character.playerPackage.inventory,
                           &s.character.playerPackage.warehouse})
            for (const ItemPtr& item : *list)
                if (item->uniqueId == uid) return item;
        return ItemPtr();
    }
    // Null both for a unique id that is not found and for an item that is not equipment.
    ItemEquipment* equipment(uint64_t uid) { return dynamic_cast<ItemEquipment*>(find(uid).get()); }
    SPlayerBaseData& player() { return s.character.playerFullData.playerBaseData; }
    // What a refusal must leave as it was.
    std::string snapshot()
    {
        // Gold, smelting points and honour, then each list's items with their stack counts and
        // kind experience, then the worn slot ids; any change to these gives a different string.
        std::string out = std::to_string(player().money) + "/" + std::to_string(player().remakeValue) + "/" +
                          std::to_string(s.artifacts.credit) + "|";
        for (auto* list : {&s.character.playerPackage.backpack, &s.character.playerPackage.inventory,
                           &s.character.playerPackage.warehouse}) {
            for (const ItemPtr& item : *list) {
                out += std::to_string(item->uniqueId) + "x" + std::to_string(item->stackCount);
                if (auto* e = dynamic_cast<ItemEquipment*>(item.get()))
                    out += "(" + std::to_string(e->m_specialProperty) + "," + std::to_string(e->m_2specialProperty) + ")";
                out += " ";
            }
            out += "|";
        }
        for (uint64_t worn : s.character.playerFullData.packageData.equipment) out += std::to_string(worn) + ",";
        return out;
    }
    // A refusal case: arrange sets up the shortfall, request sends it, and undo restores the
    // fixture before the next case.
    struct Refusal {
        const char* name;
        std::function<void()> arrange; // sets up the case (may be empty)
        std::function<std::vector<Reply>()> request;
        std::function<void()> undo;    // puts the fixture back (may be empty)
    };
    // Cases run in order on one fixture, so an undo must restore what its arrange changed;
    // otherwise the later cases would be tested against the wrong state.
    void expectRefusals(const std::vector<Refusal>& cases)
    {
        for (const Refusal& k : cases) {
            if (k.arrange) k.arrange();
            const std::string before = snapshot();
            EXPECT_TRUE(refused(k.request())) << k.name;
            EXPECT_EQ(snapshot(), before) << k.name;
            if (k.undo) k.undo();
        }
    }

    std::string dir;
    gameserver::AccountStore store;
    std::unique_ptr<gameserver::GameWorld> world;
    gameserver::Session s;
};

} // namespace

TEST_F(ArtifactAnswersTest, TheGameStartsWithTheWorkshopPricesAndTheHonourPoints)
{
    // Three notices in a fixed order: the workshop configuration, the honour points, then the
    // second-kind ability table.
    const std::vector<Reply> notices = gameserver::artifactNotices(s);
    ASSERT_EQ(notices.size(), 3u);
    const rapidjson::Document cfg = notice(notices[0]);
    ASSERT_EQ(ptypeOf(notices[0]), "EquipRemark_Cfg");
    const rapidjson::Value& data = cfg["data"];
    // The forge's prices travel in the same notice: the client replaces
    // every value it holds with what the notice has.
    const struct {
        const char* key;
        uint32_t value;
    } numbers[] = {
        {"buildEquipCost0", gameserver::ForgePrices::kBuildCost[0]},
        {"buildEquipCost1", gameserver::ForgePrices::kBuildCost[1]},
        {"buildEquipCost2", gameserver::ForgePrices::kBuildCost[2]},
        {"refreshEquip", gameserver::ForgePrices::kRefreshCristal},
        {"SqEat", ArtifactPrices::kEat},
        {"Sq2Eat", ArtifactPrices::kEat2},
        {"SqInherit", ArtifactPrices::kInherit},
        {"Sq2Inherit", ArtifactPrices::kInherit2},
        {"Sqrhsw", ArtifactPrices::kFusionCredit},
        {"Sqrhmoney", ArtifactPrices::kFusionGold},
    };
    for (const auto& n : numbers) {
        ASSERT_TRUE(data.HasMember(n.key) && data[n.key].IsUint()) << n.key;
        EXPECT_EQ(data[n.key].GetUint(), n.value) << n.key;
    }
    // The only price sent as a floating-point number.
    EXPECT_DOUBLE_EQ(data["CristalScaling"].GetDouble(), gameserver::ForgePrices::kPointsPerCristal);
    for (const char* list : {"SqExp", "Sq2Exp"}) {
        ASSERT_TRUE(data[list].IsArray()) << list;
        uint32_t sum = 0;
        // The bound i + 1 < Size leaves out the last entry, so each list's other steps must add up
        // to kFull (1+1+3+5+10+20 = 40).
        for (rapidjson::SizeType i = 0; i + 1 < data[list].Size(); ++i) sum += data[list][i].GetUint();
        EXPECT_EQ(sum, kFull) << list;
    }
    EXPECT_EQ(data["Sq2evalue"].Size(), 10u);

    // The notices are built from the current session, so a later call reports the new honour of
    // 321.
    s.artifacts.credit = 321;
    const rapidjson::Document points = notice(gameserver::artifactNotices(s)[1]);
    ASSERT_EQ(ptypeOf(gameserver::artifactNotices(s)[1]), "pointexall");
    EXPECT_STREQ(points["data"][0]["type"].GetString(), "credit");
    EXPECT_EQ(points["data"][0]["value"].GetUint(), 321u);
    EXPECT_EQ(ptypeOf(notices[2]), "sq2abiaball");
    EXPECT_EQ(notice(notices[2])["data"].Size(), 10u);
}

TEST_F(ArtifactAnswersTest, DevourFeedsBagArtifactsToTheMainPieceUpToItsHighestLevels)
{
    // A worn weapon of both kinds, its first kind one point short of full.
    give(801, 0, 10, kFull - 1, 2, PACKAGE_TYPE_INVENTORY);
    give(802, 3, 10, 4, 0);   // first kind
    give(803, 4, 10, 0, 5);   // second kind
    give(804, 5, 10, 2, 3);   // both
    // Bound, so it can only be offered as the bound piece that must be refused.
    give(805, 6, 10, 0, 1)->SetBind(true);
    give(806, 7, 10, 1, 0);   // first kind, for the full piece below
    give(807, 8, 10, kFull, kFull); // nothing left to gain
    give(808, 9, 10, 1, 0);
    give(809, 9, 10, 1, 0);
    give(810, 9, 10, 1, 0);
    give(811, 1, 10, 0, kFull);     // its only kind is full
    // Seven distinct pieces that can each be eaten, so the count alone decides that refusal.
    const std::vector<uint64_t> seven = {802, 803, 804, 806, 808, 809, 810};
    // "a worn piece" feeds the worn main 801 to another piece and must be refused; "too little
    // gold" is one short of the price of 802 (4 first-kind points) and 803 (5 second-kind points):
    // 400 + 750 - 1 = 1149.
    expectRefusals({
        {"an unknown main piece", {}, [&] { return devour(999, {802}); }, {}},
        {"a main piece that is no artifact", {}, [&] { return devour(705, {802}); }, {}},
        {"a main piece at the highest levels", {}, [&] { return devour(807, {802}); }, {}},
        {"a main piece whose only kind is full", {}, [&] { return devour(811, {803}); }, {}},
        {"nothing to devour", {}, [&] { return devour(801, {}); }, {}},
        {"seven pieces", {}, [&] { return devour(801, seven); }, {}},
        {"a piece twice", {}, [&] { return devour(801, {802, 802}); }, {}},
        {"the main piece itself", {}, [&] { return devour(801, {801}); }, {}},
        {"a worn piece", {}, [&] { return devour(802, {801}); }, {}},
        {"a bound piece", {}, [&] { return devour(801, {802, 805}); }, {}},
        {"a plain piece", {}, [&] { return devour(801, {703}); }, {}},
        {"an unknown piece", {}, [&] { return devour(801, {802, 4242}); }, {}},
        {"a second-kind piece for a first-kind main", {}, [&] { return devour(806, {803}); }, {}},
        {"too little gold", [&] { player().money = 100 * 4 + 150 * 5 - 1; },
         [&] { return devour(801, {802, 803}); }, [&] { player().money = 100000; }},
    });

    // Exactly the gold: 100 a point of the first kind, 150 of the second.
    player().money = 100 * (4 + 2) + 150 * (5 + 3);
    // The price counts every point eaten, 6 first-kind and 8 second-kind, making 600 + 1200 =
    // 1800, even though the first kind can only take 1 of its 6 points.
    const std::vector<Reply> replies = devour(801, {802, 803, 804});
    ASSERT_EQ(replies.size(), 1u);
    S2C_SyncPlayerStatus sync;
    ASSERT_TRUE(syncOf(replies[0], sync));
    // The eaten pieces leave the bag in request order, and the worn main piece is sent changed.
    EXPECT_EQ(changes(sync), (std::vector<std::string>{"0:802-", "0:803-", "0:804-", "1:801+"}));
    ASSERT_EQ(sync.props.size(), 1u);
    EXPECT_EQ(sync.props[0].propType, static_cast<uint32_t>(SYNC_PROP_TYPE_money));
    EXPECT_EQ(sync.props[0].value, 0);
    EXPECT_EQ(player().money, 0u);
    ItemEquipment* main = equipment(801);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->m_specialProperty, kFull) << "the first kind stops at its highest level";
    // The second kind keeps all it is fed: 2 + 5 + 3 = 10.
    EXPECT_EQ(main->m_2specialProperty, 2u + 5 + 3);
    for (uint64_t gone : {802u, 803u, 804u}) EXPECT_FALSE(find(gone)) << gone;

    // With the first kind full, only second-kind pieces are taken.
    player().money = 100000;
    // 806 has only first-kind experience, which the full main can no longer take, so it is
    // refused.
    EXPECT_TRUE(refused(devour(801, {806})));
    give(812, 2, 10, 0, 4);
    ASSERT_EQ(devour(801, {812}).size(), 1u);
    // 10 + 4 from piece 812.
    EXPECT_EQ(main->m_2specialProperty, 14u);
}

TEST_F(ArtifactAnswersTest, InheritMovesBothKindsToAPlainPieceOfTheSameSlot)
{
    // A worn artifact weapon of level 1 at first-kind level 3 (experience
    // 5) and second-kind level 1.
    give(901, 0, 1, 5, 1, PACKAGE_TYPE_INVENTORY);
    give(902, 0, 1, 0, 0);
    give(903, 0, 10, 1, 0);
    give(904, 3, 10, 0, 0);
    // Inheriting into the level-10 weapon 705 costs 1700 + 1650 = 3350 gold.
    const uint64_t price = 100 * (8 + 9) + 150 * (2 + 9); // to the level-10 weapon 705
    // The target 705 is a plain level-10 weapon in the bag; 903 is an artifact already and 904 is
    // of slot type 3.
    expectRefusals({
        {"an unknown main piece", {}, [&] { return inherit(999, 705); }, {}},
        {"an unknown target", {}, [&] { return inherit(901, 999); }, {}},
        {"a main piece that is no artifact", {}, [&] { return inherit(902, 705); }, {}},
        {"itself", {}, [&] { return inherit(901, 901); }, {}},
        {"another slot", {}, [&] { return inherit(901, 904); }, {}},
        {"a target that is an artifact already", {}, [&] { return inherit(901, 903); }, {}},
        {"too little gold", [&] { player().money = static_cast<uint32_t>(price - 1); },
         [&] { return inherit(901, 705); }, [&] { player().money = 100000; }},
    });

    player().money = static_cast<uint32_t>(price);
    std::vector<Reply> replies = inherit(901, 705);
    ASSERT_EQ(replies.size(), 1u);
    S2C_SyncPlayerStatus sync;
    ASSERT_TRUE(syncOf(replies[0], sync));
    // The source stays worn but is stripped (EST_SQ_NULL afterwards); the target in the bag takes
    // both kinds as they were, first 5 and second 1.
    EXPECT_EQ(changes(sync), (std::vector<std::string>{"1:901+", "0:705+"}));
    EXPECT_EQ(player().money, 0u);
    EXPECT_EQ(equipment(705)->m_specialProperty, 5u);
    EXPECT_EQ(equipment(705)->m_2specialProperty, 1u);
    EXPECT_EQ(equipment(901)->getSqType(), static_cast<uint32_t>(EST_SQ_NULL));
    // No level gained towards a lower piece: only the level prices.
    player().money = 100 * 8 + 150 * 2;
    ASSERT_EQ(inherit(705, 902).size(), 1u);
    EXPECT_EQ(player().money, 0u);
    EXPECT_EQ(equipment(902)->m_specialProperty, 5u);
}

TEST_F(ArtifactAnswersTest, FusionJoinsOnePieceOfEachKindForGoldAndHonour)
{
    give(1001, 0, 10, 3, 0);                         // first kind, in the bag
    give(1002, 0, 20, 0, 4, PACKAGE_TYPE_INVENTORY); // second kind, worn
    give(1003, 0, 10, 2, 0);
    give(1004, 3, 10, 0, 2);
    give(1005, 0, 10, 1, 1);
    // Both pieces must be of one slot type, with exactly one kind each; "a piece of both kinds"
    // uses 1005, which has experience in both.
    const uint32_t gold = 100 * 20;
    auto fuse = [&](const std::string& fid, const std::string& toid) {
        return json(R"({"ptype":"sqcombin","fid":)" + fid + R"(,"toid":)" + toid + "}");
    };
    // The gold and honour cases are each one short of the price, and their undos restore enough
    // for the later cases.
    expectRefusals({
        {"an unknown piece", {}, [&] { return fuse("\"1001\"", "\"999\""); }, {}},
        {"ids that are not numbers", {}, [&] { return fuse("\"10x1\"", "\"1002\""); }, {}},
        {"ids of the wrong type", {}, [&] { return fuse("[1001]", "\"1002\""); }, {}},
        {"the same piece twice", {}, [&] { return fuse("\"1001\"", "\"1001\""); }, {}},
        {"two of the same kind", {}, [&] { return fuse("\"1001\"", "\"1003\""); }, {}},
        {"another slot", {}, [&] { return fuse("\"1001\"", "\"1004\""); }, {}},
        {"a piece of both kinds", {}, [&] { return fuse("\"1002\"", "\"1005\""); }, {}},
        {"a plain piece", {}, [&] { return fuse("\"1001\"", "\"705\""); }, {}},
        {"too little gold", [&] { player().money = gold - 1; }, [&] { return fuse("\"1001\"", "\"1002\""); },
         [&] { player().money = 100000; }},
        {"too little honour", [&] { s.artifacts.credit = ArtifactPrices::kFusionCredit - 1; },
         [&] { return fuse("\"1001\"", "\"1002\""); }, [&] { s.artifacts.credit = 5000; }},
    });

    // The worn partner goes, from its slot too; the bag piece keeps both.
    player().money = gold;
    // Seven honour above the price, so the points notice must report exactly 7 left.
    s.artifacts.credit = ArtifactPrices::kFusionCredit + 7;
    const std::vector<Reply> replies = fuse("\"1001\"", "\"1002\"");
    // With the worn partner gone, the hero's abilities change, so they are sent again after the
    // fusion notices.
    ASSERT_EQ(replies.size(), 4u) << "the fusion, its notices, then the abilities without the worn partner";
    S2C_SyncPlayerStatus sync;
    ASSERT_TRUE(syncOf(replies[0], sync));
    EXPECT_EQ(changes(sync), (std::vector<std::string>{"1:1002-", "0:1001+"}));
    EXPECT_EQ(player().money, 0u);
    // Slot 0 held the worn partner 1002 and is emptied along with it.
    EXPECT_EQ(s.character.playerFullData.packageData.equipment[0], 0u);
    EXPECT_FALSE(find(1002));
    // The bag piece becomes of type EST_SQ_GOD, with the partner's second-kind experience of 4
    // added to its own first kind.
    EXPECT_EQ(equipment(1001)->getSqType(), static_cast<uint32_t>(EST_SQ_GOD));
    EXPECT_EQ(equipment(1001)->m_2specialProperty, 4u);
    const rapidjson::Document points = notice(replies[1]);
    ASSERT_EQ(ptypeOf(replies[1]), "pointex");
    EXPECT_STREQ(points["data"]["type"].GetString(), "credit");
    EXPECT_EQ(points["data"]["value"].GetUint(), 7u);
    EXPECT_EQ(ptypeOf(replies[2]), "sqcombin");
    S2C_SyncPlayerStatus abilities;
    ASSERT_TRUE(syncOf(replies[3], abilities));
    EXPECT_FALSE(abilities.abilities.empty());
}

TEST_F(ArtifactAnswersTest, HonourForgingListsOffersAndForgesSecondKindArtifacts)
{
    const std::vector<Reply> list = json(R"({"ptype":"cremklist"})");
    ASSERT_EQ(list.size(), 1u);
    const rapidjson::Document offers = notice(list[0]);
    ASSERT_EQ(ptypeOf(list[0]), "cremklist");
    ASSERT_TRUE(offers["data"].IsArray());
    ASSERT_EQ(offers["data"].Size(), 10u);
    for (const rapidjson::Value& o : offers["data"].GetArray()) {
        ASSERT_TRUE(o["itemid"].IsUint() && o["credit"].IsUint() && o["remark"].IsUint());
        // The hundreds digit of each offered template is 0 for this hero's race.
        EXPECT_EQ(o["itemid"].GetUint() % 1000 / 100, 0u) << "of the hero's race";
    }
    const uint32_t sword = offers["data"][0]["itemid"].GetUint();
    const uint32_t credit = offers["data"][0]["credit"].GetUint(), remark = offers["data"][0]["remark"].GetUint();
    ASSERT_EQ(sword, equipmentId(0, 0, 10));
    const std::string make = R"({"ptype":"cremake","data":")" + std::to_string(sword) + R"("})";
    // Smelting points are set to the price before the refusals, and the honour case's undo leaves
    // honour exactly at the price, so each later case fails only through its own shortfall.
    player().remakeValue = remark;
    expectRefusals({
        {"a template not offered", {}, [&] { return json(R"({"ptype":"cremake","data":"2001"})"); }, {}},
        {"no template", {}, [&] { return json(R"({"ptype":"cremake"})"); }, {}},
        {"a template that is no number", {}, [&] { return json(R"({"ptype":"cremake","data":"sword"})"); }, {}},
        {"too little honour", [&] { s.artifacts.credit = credit - 1; }, [&] { return json(make); },
         [&] { s.artifacts.credit = credit; }},
        {"too few smelting points", [&] { player().remakeValue = remark - 1; }, [&] { return json(make); },
         [&] { player().remakeValue = remark; }},
        {"a full bag", [&] { player().packageCapacity = 3; }, [&] { return json(make); },
         [&] { player().packageCapacity = 60; }},
    });

    // Exactly the honour and the points.
    s.artifacts.credit = credit;
    // The sync comes first, then the honour notice.
    const std::vector<Reply> replies = json(make);
    ASSERT_EQ(replies.size(), 2u);
    S2C_SyncPlayerStatus sync;
    ASSERT_TRUE(syncOf(replies[0], sync));
    ASSERT_EQ(sync.items.size(), 1u);
    EXPECT_EQ(sync.items[0].packageType, static_cast<uint32_t>(PACKAGE_TYPE_BACKPACK));
    // The new piece is found by the unique id given in the sync, since the server assigns the id.
    ItemEquipment* made = equipment(sync.items[0].uniqueId);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->templateId, sword);
    EXPECT_EQ(made->getSqType(), static_cast<uint32_t>(EST_SQ_CRIDET));
    ASSERT_EQ(sync.props.size(), 1u);
    EXPECT_EQ(sync.props[0].propType, static_cast<uint32_t>(SYNC_PROP_TYPE_remakeValue));
    // Both prices were exact, so smelting points and honour both drop to zero.
    EXPECT_EQ(sync.props[0].value, 0);
    EXPECT_EQ(s.artifacts.credit, 0u);
    EXPECT_EQ(notice(replies[1])["data"]["value"].GetUint(), 0u);
    // A number in place of the text is taken too; a second piece gets its
    // own unique id.
    s.artifacts.credit = credit;
    player().remakeValue = remark;
    const std::vector<Reply> again = json(R"({"ptype":"cremake","data":)" + std::to_string(sword) + "}");
    // syncOf clears sync before decoding, so reusing it here does not mix in the first forge's
    // items.
    ASSERT_TRUE(syncOf(again.at(0), sync));
    EXPECT_NE(sync.items.at(0).uniqueId, made->uniqueId);
}

TEST_F(ArtifactAnswersTest, BoxesAndFragmentsOpenFromTheWarehouseWithTheBoxNotices)
{
    // Adds a plain stack straight to the warehouse; each box or fragment opens through use() from
    // there.
    auto stack = [&](uint64_t uid, uint32_t templateId, uint32_t count) {
        ItemPtr item(new ItemMisc);
        item->uniqueId = uid;
        item->templateId = templateId;
        item->stackCount = count;
        s.character.playerPackage.warehouse.push_back(item);
    };
    stack(1101, 50, 3);  // copper boxes
    stack(1102, 6, 9);   // artifact fragments
    stack(1103, 59, 1);  // an artifact box
    // Tip and itemId of the closing afteropenbox notice; 99 marks a missing notice, so it cannot
    // match the 0 or the template ids expected below.
    auto afterOpen = [&](const std::vector<Reply>& replies) -> std::pair<std::string, uint32_t> {
        if (replies.empty() || ptypeOf(replies.back()) != "afteropenbox") return {"", 99};
        const rapidjson::Document d = notice(replies.back());
        return {d["data"]["tip"].GetString(), d["data"]["itemId"].GetUint()};
    };
    // Gold is checked relative to the starting amount, which comes from the character record.
    const uint32_t money = player().money;

    // One copper box: 100 gold, and the popup offers the next one.
    std::vector<Reply> replies = use(1101);
    ASSERT_EQ(replies.size(), 2u);
    // itemId is the template the popup offers to open next, 50, because two copper boxes are left.
    EXPECT_EQ(afterOpen(replies).second, 50u);
    EXPECT_EQ(find(1101)->stackCount, 2u);
    EXPECT_EQ(player().money, money + 100);
    // The rest at once: none left to offer.
    replies = use(1101, true);
    EXPECT_EQ(afterOpen(replies).second, 0u);
    EXPECT_FALSE(find(1101));
    EXPECT_EQ(player().money, money + 300);
    S2C_SyncPlayerStatus sync;
    ASSERT_TRUE(syncOf(replies[0], sync));
    EXPECT_EQ(changes(sync), std::vector<std::string>{"2:1101-"});

    // The silver box holds an artifact box, stacked on the one held.
    replies = use(709);
    // The silver box pays 300 more gold, and its artifact box joins stack 1103 rather than making
    // a new one.
    EXPECT_EQ(afterOpen(replies).second, 0u);
    EXPECT_EQ(find(1103)->stackCount, 2u);
    EXPECT_EQ(player().money, money + 600);

    // An artifact box with a full bag: the notice, and nothing opened.
    player().packageCapacity = 3;
    std::string before = snapshot();
    // A full bag stops the opening before anything is taken; the notice data is a text.
    replies = use(1103);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(ptypeOf(replies[0]), "cannotopenbox");
    EXPECT_TRUE(notice(replies[0])["data"].IsString());
    EXPECT_EQ(snapshot(), before);
    // With room: a first-kind artifact in the bag, one box left to offer.
    player().packageCapacity = 60;
    replies = use(1103);
    // One of the two artifact boxes remains, so its template 59 is offered next.
    EXPECT_EQ(afterOpen(replies).second, 59u);
    ASSERT_TRUE(syncOf(replies[0], sync));
    // The sync changes two items; the first is the new artifact.
    ASSERT_EQ(sync.items.size(), 2u);
    ItemEquipment* artifact = equipment(sync.items[0].uniqueId);
    ASSERT_NE(artifact, nullptr);
    EXPECT_EQ(artifact->getSqType(), static_cast<uint32_t>(EST_SQ_NOR));

    // Nine fragments are one short; the tenth makes an artifact.
    before = snapshot();
    // Nine fragments give only the hcsqspbz notice, and no sync.
    replies = use(1102);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(ptypeOf(replies[0]), "hcsqspbz");
    EXPECT_EQ(snapshot(), before);
    find(1102)->stackCount = 10;
    replies = use(1102);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_TRUE(syncOf(replies[0], sync));
    // Ten fragments make an artifact, and the fragment stack leaves the warehouse.
    EXPECT_EQ(changes(sync).back(), "2:1102-");
    EXPECT_EQ(equipment(sync.items[0].uniqueId)->getSqType(), static_cast<uint32_t>(EST_SQ_NOR));

    // Potions are still used the plain way.
    replies = use(706);
    ASSERT_TRUE(syncOf(replies.at(0), sync));
    // A potion is used one at a time, leaving 4 in its stack.
    EXPECT_EQ(find(706)->stackCount, 4u);
}

} // namespace artifact_answers_test
