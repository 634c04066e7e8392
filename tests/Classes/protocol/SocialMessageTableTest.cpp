// One table of (message class, field values, expected bytes) for every
// message class of the guild; arena, honour shop, mall and player view; and
// mercenary, achievement, group fight, news and equipment building families.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "tests/Classes/protocol/MessageCaseTable.h"

namespace social_message_table_test {

using namespace protocol;
using namespace protocol::game_server;
using namespace prototest;

namespace {

// --- Shared values and their bytes --------------------------------------------------

void fillGuild(SFactionInfo& f)
{
    // Of these values only 200 is above 127, so only it packs with a prefix byte, as CC C8.
    // extraNumberB is 0 yet still takes its own 00 byte, so a field left at zero is never dropped
    // from the body.
    f.factionId = 9, f.name = "Ab", f.memberCount = 12, f.level = 3;
    f.extraNumberA = 200, f.extraNumberB = 0, f.leaderName = "Lee";
}
// Traced field by field: 09, then "Ab" as A2 41 62 with the length 2 carried in A2, then 0C for
// 12, 03, CC C8 for 200, 00, and "Lee" as A3 4C 65 65. The faction list and the rank list both
// reuse these bytes for their first entry.
const std::string kGuildHex = "09 A2 41 62 0C 03 CC C8 00 A3 4C 65 65";

ItemPtr sampleEquipment()
{
    // ItemPtr holds the equipment through a boost shared pointer, and each call builds a new item,
    // so S2C_ViewPlayer and S2C_RefreshWaitBuildEquip each fill their message with an object of
    // their own.
    auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
    e->ownerId = 7;
    e->templateId = 3000;
    e->uniqueId = 42;
    e->stackCount = 1;
    // The four random properties travel as an array whose count comes first, so they appear in
    // kEquipHex as 04 01 02 03 04.
    e->m_randomProperty[0] = 1, e->m_randomProperty[1] = 2, e->m_randomProperty[2] = 3;
    e->m_randomProperty[3] = 4;
    e->m_enhancedLevel = 5;
    e->m_starNum = 1;
    e->m_starAttrType = 2;
    e->m_starAttrValue = 300;
    return e;
}
// Multi-byte integers go low byte first: templateId 3000 (0x0BB8) packs as CD B8 0B and
// starAttrValue 300 (0x012C) as CD 2C 01. The 42, 7 and the other small values take one byte each.
const std::string kEquipHex = "05 07 CD B8 0B 2A 01 00 08 04 00 00 00 00 04 01 02 03 04 00 05 00 01 02 CD 2C 01";

void fillBaseData(SPlayerBaseData& b)
{
    b.roleId = 7;
    b.name = "Vi";
    b.level = 12;
    b.race = RACE_TYPE_MAGE;
    // 1 << 32 does not fit in 32 bits, so exp packs as CF followed by eight bytes, 00 00 00 00 01
    // 00 00 00, low byte first.
    b.exp = 1ull << 32;
    b.sceneId = 2;
    b.money = 1000;
    b.mapLine = 1;
    b.skillSet[0] = 1, b.skillSet[1] = 2;
    b.lastOlDay = 3;
    b.sex = SEX_TYPE_MALE;
    b.packageCapacity = 40;
    b.battleSet = 1;
    b.totalCharge = 600;
    b.arenaChallengeTimes = 5;
    b.selfIntroduce = "hey";
    // Only the sixth and last mall item is filled. The five before it each pack as 00 00 00 00 00
    // C2, which repeatHex writes out, and this item's level 206 needs CC CE.
    SMallItem& last = b.mallItems[5];
    last.itemTemplateId = 9, last.count = 1, last.price = 10, last.discount = 3, last.level = 206;
    b.remakeRefreshTimes = 1;
    b.achievementCount[0] = 1ull << 40;
    b.achievementAward[3] = 255;
    b.cardPackFlag = 1;
    // -2 and -4 fit in one byte as FE and FC. -200 does not fit, so it packs as D1 38 FF, with two
    // bytes after D1, low byte first.
    const int32_t ids[6] = {1, -2, 3, -4, 5, -200};
    for (int i = 0; i < 6; ++i)
        b.honorShopItemIds[i] = ids[i];
    b.mallRefreshTimes = 2;
}
// Count 38; the arrays carry their capacities 4, 6, 1, 1, 4 and 6 as counts;
// the honour-shop ids travel signed.
const std::string kBaseDataHex =
    "26 07 A2 56 69 0C 01 CF 00 00 00 00 01 00 00 00 02 00 CD E8 03 01 04 01 02 00 00 03 00 28 00 00 01 "
    "CD 58 02 00 00 05 00 A3 68 65 79 06 " + repeatHex("00 00 00 00 00 C2", 5) + " 09 01 0A 03 CC CE C2 "
    "00 01 01 CF 00 00 00 00 00 01 00 00 01 00 04 00 00 00 CC FF 01 06 01 FE 03 FC 05 D1 38 FF "
    "00 00 02 00 00 00 00 00";

// Every ability zero but the battle power.
std::string statusHex(const std::string& battlePower)
{
    // 1B is the count 27. The battle power comes after sixteen zeros, so it is the seventeenth
    // entry, which agrees with ABILITY_TYPE_BATTLE_POWER packing as 10 (16) in
    // S2C_MercenaryAbilityChange.
    return "1B " + repeatHex("00", 16) + " " + battlePower + " " + repeatHex("00", 10);
}

void fillMercenary(SMercenaryData& m)
{
    m.baseData.id = 3;
    m.baseData.property4[0] = 1, m.baseData.property4[1] = 2, m.baseData.property4[2] = 3;
    m.baseData.property4[3] = 4;
    // Setting inventory[3] to 1 << 32 mixes widths in one array: 15 for 21, two 00 bytes, then CF
    // with eight bytes for the last entry.
    m.baseData.inventory[0] = 21, m.baseData.inventory[3] = 1ull << 32;
    m.baseData.skillid = 9;
    m.statusData.abilityData[ABILITY_TYPE_BATTLE_POWER] = 100;
}
// Both property4 and inventory carry a count of 04 before their entries, and skillid 9 is the last
// byte. The status block is not part of these bytes and is appended separately.
const std::string kMercenaryHex = "04 03 04 01 02 03 04 04 15 00 00 CF 00 00 00 00 01 00 00 00 09";

// --- The table ------------------------------------------------------------------------

#define CASE(T, hex, ...) messageCase<T>(#T, hex, __VA_ARGS__)

// The table is a function-local static, built on the first call and then shared by the three tests
// below.
const std::vector<MessageCase>& socialTable()
{
    static const std::vector<MessageCase> table = {
        // Guild list, creation, search and joining.
        CASE(C2S_CreateFaction, "25 A4 43 6C 61 6E", [](auto& m) { m.name = "Clan"; }),
        CASE(S2C_CreateFaction, "2C 00 CF 07 00 00 00 05 00 00 00 A4 43 6C 61 6E",
             [](auto& m) { m.result = 0, m.factionId = (5ull << 32) | 7, m.name = "Clan"; }),
        CASE(C2S_RequestFactionList, "26", [](auto&) {}),
        CASE(S2C_FactionInfoList, "2D 02 " + kGuildHex + " CD 2C 01 A0 01 01 00 CE 70 11 01 00 A1 5A",
             [](auto& m) {
                 // The second faction keeps an empty name, which packs as A0, and its extraNumberB
                 // of 70000 needs CE and four bytes, 70 11 01 00.
                 m.factions.resize(2);
                 fillGuild(m.factions[0]);
                 SFactionInfo& f = m.factions[1];
                 f.factionId = 300, f.memberCount = 1, f.level = 1, f.extraNumberB = 70000, f.leaderName = "Z";
             }),
        CASE(C2S_FactionSearch, "6D 05 07", [](auto& m) { m.idHigh = 5, m.idLow = 7; }),
        CASE(C2S_RequestJoinFaction, "27 CF 07 00 00 00 05 00 00 00",
             [](auto& m) { m.factionId = (5ull << 32) | 7; }),
        CASE(S2C_RequestJoinFaction, "35 CC 80", [](auto& m) { m.factionId = 128; }),

        // The player's guild, announcement, join condition and sign-in.
        CASE(C2S_RequestFactionBaseData, "28", [](auto&) {}),
        CASE(S2C_FactionDataBase,
             "2E CF 02 00 00 00 01 00 00 00 A2 41 62 04 A6 48 69 20 61 6C 6C CD DC 05 14 00 CD 50 C3 A3 4C 65 65",
             [](auto& m) {
                 // (1 << 32) | 2 packs low word first, as CF 02 00 00 00 01 00 00 00. exp 1500
                 // becomes CD DC 05 and joinCondition 50000 becomes CD 50 C3, with a 00 for the
                 // unset field between memberCount and joinCondition.
                 m.info.factionId = (1ull << 32) | 2, m.info.name = "Ab", m.info.level = 4;
                 m.info.announcement = "Hi all", m.info.exp = 1500, m.info.memberCount = 20;
                 m.info.joinCondition = 50000, m.info.leaderName = "Lee";
             }),
        CASE(C2S_FactionChangeAnnouncement, "2A A2 47 6F", [](auto& m) { m.announcement = "Go"; }),
        CASE(S2C_FactionChangeAnnouncement, "30 A6 E5 85 AC E4 BC 9A",
             [](auto& m) { m.announcement = "\xE5\x85\xAC\xE4\xBC\x9A"; }),
        CASE(C2S_FactionSetJoinCondition, "36 CD E8 03", [](auto& m) { m.minBattlePower = 1000; }),
        CASE(S2C_FactionSetJoinCondition, "39 CE 70 11 01 00", [](auto& m) { m.minBattlePower = 70000; }),
        CASE(C2S_FactionSign, "2F", [](auto&) {}),

        // Members, appointment, kick-out and leaving.
        CASE(S2C_FactionMemberList,
             "2F 02 63 0A 02 A5 31 5F 41 6E 6E 1E CD D2 04 CF 00 00 00 00 02 00 00 00 00 00 A2 42 6F 05 CC C8",
             [](auto& m) {
                 m.members.resize(2);
                 SFactionMemberInfo& a = m.members[0];
                 // post FACTION_CAREER_PRESIDENT packs as 02 here, and
                 // FACTION_CAREER_VICE_PRESIDENT packs as 01 in C2S_FactionAppoint.
                 a.roleId = 99, a.score = 10, a.post = FACTION_CAREER_PRESIDENT, a.name = "1_Ann", a.level = 30;
                 a.battlePower = 1234;
                 SFactionMemberInfo& b = m.members[1];
                 // The second member leaves score and post at zero, so 00 00 follow its eight-byte
                 // roleId and come before "Bo".
                 b.roleId = 1ull << 33, b.name = "Bo", b.level = 5, b.battlePower = 200;
             }),
        CASE(C2S_FactionAppoint, "2C 63 01",
             [](auto& m) { m.roleId = 99, m.post = FACTION_CAREER_VICE_PRESIDENT; }),
        CASE(S2C_FactionAppoint, "32 63 02 03 A1 78",
             [](auto& m) { m.roleId = 99, m.post = FACTION_CAREER_PRESIDENT, m.extraNumber = 3, m.extraText = "x"; }),
        CASE(C2S_FactionKickOut, "33 CD E8 03", [](auto& m) { m.roleId = 1000; }),
        CASE(S2C_FactionKickOut, "38 CD E8 03 00 A0", [](auto& m) { m.roleId = 1000; }),
        CASE(C2S_FactionExit, "2B", [](auto&) {}),
        CASE(S2C_FactionExit, "31 63 01 A1 61 03 A2 62 63",
             [](auto& m) { m.roleId = 99, m.extraNumber = 1, m.extraText = "a", m.reason = 3, m.extraText2 = "bc"; }),

        // Guild shop and ranking.
        CASE(C2S_RequestFactionShop, "3A", [](auto&) {}),
        CASE(S2C_FactionShopItems, "33 CD 39 30 02 CD F4 01 03 14 00 00 00 CC FF",
             [](auto& m) {
                 m.shopKey = 12345;
                 m.items.resize(2);
                 // Only the first item is filled. The second packs as three zero bytes, 00 00 00,
                 // before the contribution 255 (CC FF).
                 m.items[0].itemTemplateId = 500, m.items[0].buyLimit = 3, m.items[0].price = 20;
                 m.contribution = 255;
             }),
        CASE(C2S_BuyFactionShopItem, "2E CD 39 30 CD F4 01", [](auto& m) { m.shopKey = 12345, m.itemTemplateId = 500; }),
        CASE(S2C_BuyFactionShopItem, "42 FC 64", [](auto& m) { m.result = -4, m.contribution = 100; }),
        CASE(S2C_FactionShopItem, "5F 00 02 CD F4 01 01 14",
             [](auto& m) { m.slot = 2, m.item.itemTemplateId = 500, m.item.buyLimit = 1, m.item.price = 20; }),
        CASE(C2S_RequestFactionRankList, "37", [](auto&) {}),
        CASE(S2C_FactionRankList, "3A 01 " + kGuildHex, [](auto& m) {
            m.factions.resize(1);
            fillGuild(m.factions[0]);
        }),

        // Guild boss battle.
        CASE(S2C_FactionBossBattleInfo, "3E 0A CE 23 01 80 07 CD 10 0E CE 00 5E D0 B2 CE 00 28 6B EE 01 03",
             [](auto& m) {
                 // (120u << 20) | 291 is 0x07800123 and packs as CE 23 01 80 07. The hit points
                 // 3000000000 and 4000000000 lie above the signed 32-bit range, yet each still
                 // packs as CE and four bytes.
                 m.bossLevel = 10, m.contribution = (120u << 20) | 291, m.timeLeft = 3600;
                 m.bossHp = 3000000000u, m.bossHpMax = 4000000000u, m.state = 1, m.encourageCount = 3;
             }),
        CASE(C2S_FactionOpenBossBattle, "3E C3", [](auto& m) { m.useCrystal = true; }),
        CASE(S2C_FactionOpenBossTimesLimit, "43 32", [](auto& m) { m.crystalCost = 50; }),
        CASE(C2S_FactionJoinBossBattle, "3D", [](auto&) {}),
        CASE(C2S_FactionBossBattleEncourage, "4A", [](auto&) {}),
        CASE(C2S_FactionBossDamageRank, "3F", [](auto&) {}),
        CASE(S2C_FactionBossDamageRank, "3F 01 1E CE 40 E2 01 00 2D A3 41 6E 6E",
             [](auto& m) {
                 m.ranking.resize(1);
                 // damage 123456 needs CE and four bytes, 40 E2 01 00, while the percent 45 fits
                 // in the single byte 2D.
                 m.ranking[0].level = 30, m.ranking[0].damage = 123456, m.ranking[0].damagePercent = 45;
                 m.ranking[0].name = "Ann";
             }),

        // Manor battle.
        CASE(C2S_FactionBattleHome, "75", [](auto&) {}),
        CASE(S2C_SyncFactionBattleHome, "64 CD F4 01 01 02 03 04 01 CD D8 1C 0B 00 A3 46 6F 65 07 CD 2C 01",
             [](auto& m) {
                 m.activeValue = 500, m.powerLevel = 1, m.agilityLevel = 2, m.intellectLevel = 3;
                 // secondsLeft 7384 packs as CD D8 1C. The 00 after manorId's 0B is a field this
                 // case leaves at zero, and it comes before "Foe".
                 m.enduranceLevel = 4, m.state = FACTION_MANOR_STATUS_SEARCH, m.secondsLeft = 7384;
                 m.manorId = 11, m.opponentName = "Foe", m.opponentInfoA = 7, m.opponentInfoB = 300;
             }),
        CASE(C2S_FactionPropertyLevelUp, "76 03", [](auto& m) { m.property = 3; }),
        CASE(C2S_FactionBattleSearch, "77", [](auto&) {}),
        CASE(C2S_FactionBattleChallenge, "78", [](auto&) {}),
        CASE(C2S_FactionBattleJoin, "79", [](auto&) {}),
        CASE(C2S_FactionBattleEncourage, "7A", [](auto&) {}),
        CASE(S2C_FactionBattleEventNotify, "67", [](auto&) {}),

        // Arena.
        CASE(C2S_ArenaRefreshRankPlayer, "4C", [](auto&) {}),
        CASE(S2C_ArenaRankPlayer, "46 01 00 A3 41 6E 6E 63 CD 88 13 28 CD B0 04 03 02 CE FF FF FF FF",
             [](auto& m) {
                 m.opponents.resize(1);
                 SRankPlayerInfo& p = m.opponents[0];
                 p.name = "Ann", p.roleId = 99, p.battlePower = 5000, p.level = 40, p.mercenaryBattlePower = 1200;
                 p.headIndex = 3, p.mercenaryTemplateId = 2;
                 // kNotRanked packs as CE FF FF FF FF, which shows the full four-byte width of
                 // myRank.
                 m.myRank = S2C_ArenaRankPlayer::kNotRanked;
             }),
        CASE(C2S_ArenaChallenge, "4E 63", [](auto& m) { m.roleId = 99; }),
        CASE(S2C_ArenaChallenge, "49 D1 DE 07 A3 42 6F 62",
             [](auto& m) { m.result = S2C_ArenaChallenge::kRandomName, m.text = "Bob"; }),
        CASE(C2S_ArenaBuyChallengeTimes, "4F", [](auto&) {}),
        CASE(S2C_ArenaRankList, "4B 02 00 A1 41 01 0A 01 00 00 00 01 A1 42 02 09 02 00 07 00",
             [](auto& m) {
                 m.players.resize(2);
                 m.players[0].name = "A", m.players[0].roleId = 1, m.players[0].battlePower = 10;
                 m.players[0].level = 1;
                 // Each player packs all eight of its values whether they are set or not. The
                 // first player ends with three zeros, and the second has headIndex 7 packed as 07
                 // between two 00 bytes.
                 m.players[1].rank = 1, m.players[1].name = "B", m.players[1].roleId = 2;
                 m.players[1].battlePower = 9, m.players[1].level = 2, m.players[1].headIndex = 7;
             }),

        // Honour shop.
        CASE(C2S_HonorShopRequestItemList, "6A", [](auto&) {}),
        CASE(C2S_HonorShopRefreshItemList, "6B", [](auto&) {}),
        CASE(S2C_HonorShopSyncItemList, "5C 02 00 00 00 1E F9 CD F4 01 01 CC C8",
             [](auto& m) {
                 m.items.resize(2);
                 m.items[0].price = 30;
                 // exchangeId -7 fits in one byte as F9. The first item has only its price set and
                 // packs as 00 00 00 1E.
                 m.items[1].exchangeId = -7, m.items[1].itemTemplateId = 500, m.items[1].extraNumber = 1;
                 m.items[1].price = 200;
             }),
        CASE(C2S_HonorShopExchange, "6C 05", [](auto& m) { m.slot = 5; }),
        CASE(S2C_HonorShopExchange, "5D 05", [](auto& m) { m.slot = 5; }),

        // Mall and coin exchange.
        CASE(C2S_MallRequestItemList, "59", [](auto&) {}),
        CASE(S2C_MallSyncItemList, "50 02 00 14 64 00 00 C2 07 02 5F 01 CD 31 01 C3",
             [](auto& m) {
                 m.items.resize(2);
                 m.items[0].count = 20, m.items[0].price = 100;
                 SMallItem& e = m.items[1];
                 // useCoin packs as a boolean, C3 for this item's 1 and C2 for the first item's
                 // default. level 305 takes CD 31 01.
                 e.itemTemplateId = 7, e.count = 2, e.price = 95, e.discount = 1, e.level = 305, e.useCoin = 1;
             }),
        CASE(C2S_MallRefreshItemList, "5A", [](auto&) {}),
        CASE(C2S_MallBuyItem, "5B 02", [](auto& m) { m.slot = 2; }),
        CASE(C2S_MallBuyItemAll, "5C", [](auto&) {}),
        CASE(S2C_MallBuyItem, "51 03", [](auto& m) { m.slot = 3; }),
        CASE(C2S_MallBuyCoin, "5E", [](auto&) {}),
        CASE(C2S_MallBuyCoinAll, "5F", [](auto&) {}),

        // Viewing a player.
        CASE(C2S_ViewPlayer, "6F CF 05 04 03 02 01 00 00 00", [](auto& m) { m.roleId = 0x0102030405ull; }),
        CASE(S2C_ViewPlayer, "5E " + kBaseDataHex + " " + statusHex("CD 88 13") + " 02 00 " + kEquipHex + " 7F",
             [](auto& m) {
                 fillBaseData(m.baseData);
                 // The battle power 5000 sits in the status block as CD 88 13, between the sixteen
                 // leading zeros and the ten trailing ones.
                 m.status.abilityData[ABILITY_TYPE_BATTLE_POWER] = 5000;
                 // The null second pointer still takes a place in the list. After the count 02 and
                 // the first item's 00 plus kEquipHex, it packs as the single byte 7F at the end
                 // of the message.
                 m.equipment = {sampleEquipment(), ItemPtr()};
             }),

        // Mercenaries.
        CASE(S2C_MercenaryAdd, "48 01 " + kMercenaryHex + " " + statusHex("64"),
             [](auto& m) {
                 // The mercenary list packs a count of 01, then each mercenary's data followed by
                 // its status. Here statusHex("64") carries a battle power of 100.
                 m.mercenaries.mercenaries.resize(1);
                 fillMercenary(m.mercenaries.mercenaries[0]);
             }),
        CASE(C2S_SetCurrentMercenary, "4D 03", [](auto& m) { m.mercenaryId = 3; }),
        CASE(C2S_MercenaryPutOnEquip, "54 03 CF 00 00 00 00 01 00 00 00",
             [](auto& m) { m.mercenaryId = 3, m.itemUniqueId = 1ull << 32; }),
        CASE(C2S_MercenaryTakeEquip, "55 03 2A", [](auto& m) { m.mercenaryId = 3, m.itemUniqueId = 42; }),
        CASE(S2C_UpdateMercenaryEquip, "4D 03 02 2A",
             [](auto& m) { m.mercenaryId = 3, m.slot = 2, m.itemUniqueId = 42; }),
        CASE(S2C_MercenaryAbilityChange, "47 03 02 10 CD 88 13 00 07",
             [](auto& m) {
                 m.mercenaryId = 3;
                 m.changes.resize(2);
                 // ABILITY_TYPE_BATTLE_POWER packs as 10 and ABILITY_TYPE_POWER as 00, each
                 // followed by its value, so 5000 takes CD 88 13 and 7 takes the single byte 07.
                 m.changes[0].abilityType = ABILITY_TYPE_BATTLE_POWER, m.changes[0].value = 5000;
                 m.changes[1].abilityType = ABILITY_TYPE_POWER, m.changes[1].value = 7;
             }),
        CASE(S2C_MercenaryUpdateProp4, "4F 03 04 0A 14 1E CC C8",
             [](auto& m) {
                 m.mercenaryId = 3;
                 // property4 packs with its count 04 first, and 200 is the only entry that needs a
                 // prefix byte, as CC C8.
                 m.property4[0] = 10, m.property4[1] = 20, m.property4[2] = 30, m.property4[3] = 200;
             }),
        CASE(C2S_MercenarySetSkill, "70 03 CD 2C 01", [](auto& m) { m.mercenaryId = 3, m.skillId = 300; }),
        CASE(S2C_MercenarySetSkill, "60 03 CD 2C 01", [](auto& m) { m.mercenaryId = 3, m.skillId = 300; }),
        CASE(C2S_MercenaryEnforce, "56 CE A7 86 01 00 00", [](auto& m) { m.setTraining(7, 0, false); }),
        CASE(S2C_MercenaryEnforce, "4E 07 04 0B 00 05 00",
             [](auto& m) { m.code = 7, m.property4[0] = 11, m.property4[2] = 5; }),
        CASE(C2S_MercenaryEnforceOk, "57 CD E8 03",
             [](auto& m) { m.code = C2S_MercenaryEnforceOk::kDialogOpened; }),

        // Achievements and notices.
        CASE(C2S_RequestAchievementList, "73", [](auto&) {}),
        CASE(S2C_SyncSAchievementItem, "61 01 0C CD F4 01 C3 A3 57 69 6E A3 47 65 6D",
             [](auto& m) {
                 m.items.resize(1);
                 // canTake true packs as C3, between the template id's CD F4 01 and the two
                 // strings.
                 m.items[0].achievementId = 12, m.items[0].itemTemplateId = 500, m.items[0].canTake = true;
                 m.items[0].description = "Win", m.items[0].awardText = "Gem";
             }),
        CASE(C2S_RequestAchievementAward, "63 0C", [](auto& m) { m.achievementId = 12; }),
        CASE(S2C_SyncAchievementAward, "58 01 CF 00 00 00 00 01 00 00 00 0C",
             [](auto& m) { m.extraNumber = 1, m.extraValue = 1ull << 32, m.achievementId = 12; }),
        CASE(S2C_SyncAchievementCounter, "56 04 CF 41 00 00 00 01 00 00 00 00",
             [](auto& m) { m.type = S2C_SyncAchievementCounter::kWinRate, m.value = (1ull << 32) | 65; }),
        CASE(S2C_AchievementNextServerOpenDay, "59 03", [](auto& m) { m.day = 3; }),

        // Group fight.
        CASE(C2S_OpenGroupFight, "62", [](auto&) {}),
        CASE(S2C_OpenGroupFight, "55 00 03 CD 4D 0E", [](auto& m) { m.teamState = 3, m.secondsLeft = 3661; }),
        CASE(C2S_JionGroupTeam, "64", [](auto&) {}),
        CASE(C2S_CreateGroupTeam, "65", [](auto&) {}),
        CASE(C2S_QuitGroupTeam, "66", [](auto&) {}),
        CASE(C2S_RequestGroupTeamer, "68", [](auto&) {}),
        CASE(S2C_RequestGroupTeamer,
             "5B 02 A3 41 6E 6E 63 65 CD 88 13 28 02 01 CD 2C 01 A2 42 6F 64 CC C8 0A 02 00",
             [](auto& m) {
                 m.members.resize(2);
                 GroupTeamerInfo& a = m.members[0];
                 a.name = "Ann", a.roleId = 99, a.raceSex = 101, a.battlePower = 5000, a.level = 40;
                 // skills is a list of variable length. Two entries pack as 02 01 CD 2C 01, and
                 // the second member's empty list packs as the single 00 that ends the message.
                 a.skills = {1, 300};
                 GroupTeamerInfo& b = m.members[1];
                 b.name = "Bo", b.roleId = 100, b.raceSex = 200, b.battlePower = 10, b.level = 2;
             }),
        CASE(C2S_KickGroupTeamer, "67 64", [](auto& m) { m.roleId = 100; }),

        // News, self-introduction and gift code.
        CASE(C2S_RequestShowNews, "60", [](auto&) {}),
        CASE(S2C_UpdateNews, "27 CE 6F F0 1A 78 A4 4E 65 77 73 C2 01 02 03 04 05 06 07 08 03 0A 14 1E 03 00 00 CC C8",
             [](auto& m) {
                 // newsId 2015031407 needs CE and four bytes, 6F F0 1A 78. The C2 after "News" is
                 // a boolean this case leaves false.
                 m.newsId = 2015031407, m.text = "News";
                 NewsAward& a = m.award;
                 a.awardNumberA = 1, a.awardNumberB = 2, a.awardNumberC = 3, a.awardNumberD = 4;
                 a.awardNumberE = 5, a.awardNumberF = 6, a.awardNumberG = 7, a.awardNumberH = 8;
                 // Both award lists carry a count of 03 before their entries. awardListB's 200 at
                 // index 2 packs as CC C8 after two zeros.
                 a.awardListA[0] = 10, a.awardListA[1] = 20, a.awardListA[2] = 30, a.awardListB[2] = 200;
             }),
        CASE(C2S_UpdateSelfIntroduce, "5D A0", [](auto&) {}), // sent also when empty
        CASE(S2C_UpdateSelfIntroduce, "53 A2 48 69", [](auto& m) { m.text = "Hi"; }),
        CASE(C2S_UseCard, "69 A6 41 42 43 31 32 33", [](auto& m) { m.code = "ABC123"; }),

        // Equipment building.
        CASE(C2S_BuildEquip, "41 03", [](auto& m) { m.mode = C2S_BuildEquip::kBuildCristal; }),
        CASE(S2C_RefreshWaitBuildEquip, "40 00 " + kEquipHex, [](auto& m) { m.item = sampleEquipment(); }),
        CASE(C2S_RemakeEquip, "40 03 2A CF 00 00 00 00 01 00 00 00 07",
             [](auto& m) { m.itemUniqueIds = {42, 1ull << 32, 7}; }),
    };
    return table;
}

TEST(SocialMessageTable, EveryClassPacksToItsBytesAndDecodesBack)
{
    // Each case carries its class name, which CASE passes in as the stringised T.
    expectPacksAndDecodesBack(socialTable());
}

TEST(SocialMessageTable, EveryCutBodyFailsWithinItsBytes)
{
    expectEveryCutBodyFails(socialTable());
}

TEST(SocialMessageTable, EveryFieldStartsInitialised)
{
    expectEveryFieldInitialised(socialTable());
}

} // namespace

#undef CASE

} // namespace social_message_table_test
