// The login fill: the character data sent by the fake game server fills the
// player data, the worn slots and the item store, marks better equipment for
// the hero and the mercenary, and asks for the mail list; the one-step
// equipment change sends its messages in slot order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/DPlayerData.h"
#include "Classes/GameDataServices.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "engine/base/CCObject.h"
#include "tests/Classes/CharacterDataSample.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/NetTestUtil.h"
#include "tests/support/PollUntil.h"

namespace login_fill_test {

using namespace chartest;
using tables::sample::equipmentId;
using testsupport::FakeGameServer;

namespace {

// Hands the character data to the player data, as the login scene does.
struct LoginHandler : engine::CCObject {
    int logins = 0;
    void OnRecvMsgCharacterData(MsgDispatcher::MsgDelegate::MsgData& msg)
    {
        DPlayerData::GetInstance()->InitData(msg);
        ++logins;
    }
};

} // namespace

TEST(LoginFill, CharacterDataFillsTheRecordStoreAndMarks)
{
    tabletest::SampleBundle bundle;
    tabletest::SampleBundle::loadAll();
    resetNetServices();
    std::vector<std::string> calls;
    GameDataServices& s = gameDataServices();
    s.mainSceneExists = [] { return true; };
    s.updateBetterEquipState = [&](bool on) { calls.push_back(on ? "hero badge on" : "hero badge off"); };
    s.updateBetterMercenaryEquipState = [&](bool on) { calls.push_back(on ? "mercenary badge on" : "mercenary badge off"); };
    s.curServerId = [] { return 3; };
    s.curServerName = [] { return std::string("Dawn"); };
    s.setServerPlayerInfo = [&](int level, int race) {
        calls.push_back("server info " + std::to_string(level) + " " + std::to_string(race));
    };
    s.submitGameInfo = [&](int kind, int server, const std::string& name, uint64_t role, const std::string&, int level) {
        calls.push_back("game info " + std::to_string(kind) + " " + std::to_string(server) + " " + name + " " +
                        std::to_string(role) + " " + std::to_string(level));
    };

    // The marks live in the user defaults, which outlive a test in the
    // process: the sample's items start as never seen.
    for (uint64_t id : {kWornWeapon, kWornBody, kWornRing, kBagWeapon, kBagBody, kBagHelm, kBagMageWeapon})
        DPlayerData::GetInstance()->SetItemIsNew(id, true);

    testsupport::NetFrameLoop loop;
    ServerLink link;
    LoginHandler handler;
    link.RegMsgDelegate(7, &handler, msgdispatch_selector(LoginHandler::OnRecvMsgCharacterData));
    FakeGameServer server;
    S2C_CharacterData character = sampleCharacter();
    server.send(character).expect<C2S_RequestMailList>([](const C2S_RequestMailList&) {});
    ASSERT_TRUE(g_Connect("127.0.0.1", server.port()));
    ASSERT_TRUE(testsupport::pollUntil([&] { return server.done(); }, loop.pump()));
    EXPECT_TRUE(server.failures().empty()) << server.failureText();
    ASSERT_EQ(handler.logins, 1);

    DPlayerData* p = DPlayerData::GetInstance();
    EXPECT_EQ(p->GetLocalPlayerid(), character.playerFullData.playerBaseData.roleId);
    EXPECT_EQ(p->GetGold(), 5000u);
    EXPECT_EQ(p->m_PlayerData.factionName, "Guild");
    // Worn slots from the package's ids; the worn vector is emptied.
    EXPECT_EQ(p->GetEquipmentData(0)->uniqueId, kWornWeapon);
    EXPECT_EQ(p->GetEquipmentData(3)->uniqueId, kWornBody);
    EXPECT_EQ(p->GetEquipmentData(6)->uniqueId, kWornRing);
    EXPECT_FALSE(p->GetEquipmentData(2));
    EXPECT_TRUE(p->m_PlayerData.playerPackage.inventory.empty());
    EXPECT_FALSE(p->GetItemIsNew(kWornWeapon)) << "worn items are not new";
    EXPECT_TRUE(p->GetItemIsNew(kBagWeapon));
    // The store.
    ItemManager* store = ItemManager::GetInstance();
    EXPECT_EQ(store->GetEquipList().size(), 4u);
    EXPECT_EQ(store->GetMiscList(), (std::vector<uint64_t>{kPotions, kMaterial}));
    EXPECT_EQ(p->GetItem(kBagHelm)->uniqueId, kBagHelm) << "the item lookup asks the store first";
    EXPECT_EQ(p->GetItemCountByTemplateId(equipmentId(2, 0, 1)), 1u);
    EXPECT_EQ(p->GetItemCountByUniqueId(kBagBody), 1u);
    EXPECT_TRUE(p->CheckItem(equipmentId(2, 0, 1), 1));
    EXPECT_FALSE(p->CheckItem(equipmentId(2, 0, 1), 2));
    EXPECT_FALSE(p->CheckItem(1, 0));

    // Hero marks: a stronger weapon and a helm for the empty slot; the weaker
    // body and the mage's weapon are no upgrade. Mercenary (the mage): its
    // weapon slot gets the mage's weapon.
    EXPECT_EQ(p->haveBetterEquip(0), kBagWeapon);
    EXPECT_EQ(p->haveBetterEquip(2), kBagHelm);
    EXPECT_EQ(p->haveBetterEquip(3), 0u);
    EXPECT_EQ(p->haveBetterEquip(12), 0u);
    EXPECT_EQ(p->haveBetterMercenaryEquip(0), kBagMageWeapon);
    EXPECT_EQ(p->haveBetterMercenaryEquip(4), 0u);
    EXPECT_EQ(p->haveBetterMercenaryEquip(2), 0u) << "no mercenary slot holds heads";
    EXPECT_TRUE(p->IsNeedChangePlayerEquips());
    EXPECT_TRUE(p->IsNeedChangeMercenaryEquips());
    EXPECT_EQ(calls.front(), "game info 1 3 Dawn " + std::to_string(p->GetLocalPlayerid()) + " 25");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "server info 25 0"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "hero badge on"), calls.end());
    EXPECT_EQ(calls.back(), "mercenary badge on");

    // The one-step changes: the hero's slots in order, then the mercenary's.
    server.expect<C2S_PutOnEquipment>([](const C2S_PutOnEquipment& m) {
              EXPECT_EQ(m.uniqueId, kBagWeapon);
              EXPECT_TRUE(m.firstFlag);
              EXPECT_FALSE(m.secondFlag);
          })
        .expect<C2S_PutOnEquipment>([](const C2S_PutOnEquipment& m) { EXPECT_EQ(m.uniqueId, kBagHelm); })
        .expect<C2S_MercenaryPutOnEquip>([](const C2S_MercenaryPutOnEquip& m) {
            EXPECT_EQ(m.mercenaryId, 2u);  // the active mercenary
            EXPECT_EQ(m.itemUniqueId, kBagMageWeapon);
        })
        .expect<C2S_MercenaryPutOnEquip>([](const C2S_MercenaryPutOnEquip& m) {
            EXPECT_EQ(m.mercenaryId, 1u);  // no active mercenary: the first
        });
    p->OneKeyChangePlayerEquips();
    p->OneKeyChangeMercenaryEquips(0);
    p->m_PlayerData.playerFullData.playerBaseData.activeMercenary = 0;
    p->OneKeyChangeMercenaryEquips(0);
    ASSERT_TRUE(testsupport::pollUntil([&] { return server.done(); }, loop.pump()));
    EXPECT_TRUE(server.failures().empty()) << server.failureText();

    link.UnregAllMsgDelegate(&handler);
    g_Disconnect();
    resetGameDataServices();
}

TEST(LoginFill, MarkRulesAndSuitQueries)
{
    tabletest::SampleBundle bundle;
    tabletest::SampleBundle::loadAll();
    DPlayerData* p = DPlayerData::GetInstance();
    S2C_CharacterData character = sampleCharacter();
    // Two better weapons: the one first in the store's order gets the mark,
    // whatever the scores.
    auto strong = equipment(6101, equipmentId(0, 0, 30));
    auto stronger = equipment(6102, equipmentId(0, 0, 30));
    stronger->m_randomProperty[0] = 500;
    stronger->m_randomPropertyCount = 0;
    strong->m_randomPropertyCount = 1;  // a better colour lists it first
    strong->m_randomProperty[0] = 1;
    character.playerPackage.backpack = {stronger, strong};
    p->InitData(character);
    EXPECT_EQ(ItemManager::GetInstance()->GetEquipList().front(), 6101u);
    EXPECT_EQ(p->haveBetterEquip(0), 6101u);

    struct Case {
        const char* what;
        uint32_t templateId;
        uint32_t level;  // the player's
        bool hero, mercenary;
    };
    const Case cases[] = {
        {"level + 5 is allowed", equipmentId(3, 1, 30), 25, false, true},
        {"level + 6 is not", equipmentId(3, 1, 30), 24, false, false},
        {"no mercenary slot for heads", equipmentId(2, 1, 1), 25, false, false},
        {"another race", equipmentId(7, 2, 1), 25, false, false},
        {"the hero's race", equipmentId(7, 0, 1), 25, true, false},
        {"not equipment", tables::sample::kSupplementBase + 1, 25, false, false},
        {"no template", 4242, 25, false, false},
    };
    for (const Case& c : cases) {
        p->m_PlayerData.playerFullData.playerBaseData.level = c.level;
        auto item = equipment(9000, c.templateId);
        EXPECT_EQ(p->IsEquipmentBetter(item), c.hero) << c.what;
        EXPECT_EQ(p->IsMercenaryEquipmentBetter(item, 1), c.mercenary) << c.what;
    }
    EXPECT_FALSE(p->IsEquipmentBetter(ItemPtr()));
    EXPECT_FALSE(p->IsMercenaryEquipmentBetter(equipment(9001, equipmentId(0, 1, 20)), 5)) << "no such mercenary";

    // Equal scores are no upgrade.
    p->m_PlayerData.playerFullData.playerBaseData.level = 25;
    auto same = equipment(9002, equipmentId(3, 0, 10));
    EXPECT_FALSE(p->IsEquipmentBetter(same));

    // Suit queries over the ten slots.
    EXPECT_EQ(p->getFullEnhancedLevel(), 0u) << "empty slots";
    for (unsigned slot = 0; slot < 10; ++slot) {
        auto worn = equipment(100 + slot, equipmentId(slot, 0, 1), 3 + slot);
        worn->m_starNum = static_cast<uint16_t>(2 + slot);
        worn->m_jewelProperty[0] = tables::sample::gemId(0, 2);
        worn->m_jewelProperty[1] = tables::sample::gemId(1, 4);
        worn->m_jewelProperty[2] = tables::sample::gemId(2, 3);
        worn->m_jewelProperty[3] = tables::sample::gemId(3, 5);
        p->SetEquipmnetData(worn, slot);
    }
    EXPECT_EQ(p->getFullEnhancedLevel(), 3u);
    EXPECT_EQ(p->GetGemSuitCount(), 4u);
    EXPECT_EQ(p->GetGemSuitLevel(), 2u);
    EXPECT_EQ(p->GetEquipStarLevel(), 2u);
    boost::static_pointer_cast<ItemEquipment>(p->GetEquipmentData(4))->m_starNum = 0;
    EXPECT_EQ(p->GetEquipStarLevel(), 0u);

}

} // namespace login_fill_test
