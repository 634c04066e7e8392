// One table of (message class, field values, expected bytes) for every
// message class of the account, item and fight families. Each row is packed
// and compared byte for byte, decoded back and packed again, cut short at
// every byte, and built over dirty memory to show every field is initialised.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "tests/Classes/item/ItemTestSamples.h"
#include "tests/Classes/protocol/MessageCaseTable.h"

namespace message_table_test {

using namespace protocol;
using namespace protocol::game_server;
using namespace prototest;

namespace {

// --- Shared values and their bytes --------------------------------------------------

ItemPtr supplement(uint32_t templateId, uint64_t uniqueId, uint32_t stack)
{
    ItemPtr s(new ItemSupplement);
    s->templateId = templateId;
    s->uniqueId = uniqueId;
    s->stackCount = stack;
    return s;
}

void fillStatus(SPlayerStatus& s)
{
    for (uint32_t i = 0; i < ABILITY_TYPE_ABILITY_COUNT; ++i)
        s.abilityData[i] = i;
    s.abilityData[ABILITY_TYPE_BATTLE_POWER] = 1000;
}
// Shared by the S2C_CharacterData row and the short-record test below, so a change to fillStatus
// must be matched here.
const std::string kStatusHex =
    "1B 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F CD E8 03 11 12 13 14 15 16 17 18 19 1A";

void fillBaseData(SPlayerBaseData& b)
{
    b.roleId = 0x0102030405ull;
    b.name = "Hero";
    b.level = 30;
    b.race = RACE_TYPE_HUNTER;
    b.exp = 100000;
    b.sceneId = 3;
    b.cristal = 500;
    b.money = 70000;
    b.mapLine = 1;
    b.skillSet[0] = 11, b.skillSet[1] = 12, b.skillSet[2] = 13, b.skillSet[3] = 14;
    b.lastOlDay = 20;
    b.sex = SEX_TYPE_FEMALE;
    b.packageCapacity = 60;
    b.remakeValue = 5;
    b.gemExp = 6;
    b.battleSet = 33;
    b.totalCharge = 0;
    b.quickFightTimes = 2;
    b.activeMercenary = 1;
    b.arenaChallengeTimes = 10;
    b.honor = 300;
    b.selfIntroduce = "";
    b.mallItems[0].itemTemplateId = 7;
    b.mallItems[0].count = 2;
    b.mallItems[0].price = 95;
    b.mallItems[0].discount = 1;
    b.mallItems[0].level = 305;
    b.mallItems[0].useCoin = 1;
    b.mallBuyCoinTimes = 4;
    b.remakeRefreshTimes = 2;
    b.achievementCount[0] = 9;
    b.achievementFlag[0] = 0x100;
    b.achievementAward[0] = 1, b.achievementAward[1] = 2, b.achievementAward[2] = 3, b.achievementAward[3] = 4;
    b.cardPackFlag = 0;
    b.honorShopItemIds[0] = 5, b.honorShopItemIds[1] = -6, b.honorShopItemIds[2] = 7;
    b.bossChallengeTimes = 1;
    b.bossChallengeBuyTimes = 0;
    b.mallRefreshTimes = 3;
    b.exitFactionDays = 0;
    b.lastOrderTime = 1700000000;
    b.honorShopRefreshTimes = 1;
    b.mCardLimitDay = 30;
    b.mCardGet = 1;
}
// The leading 26 is the field count of the versioned record; the short-record test rewrites it to
// 25 and drops the final byte. The five repeated "00 00 00 00 00 C2" chunks are the mall entries
// left at their defaults, each ending in a flag packed as false (C2, as for false flags elsewhere
// in the table).
const std::string kBaseDataHex =
    "26 CF 05 04 03 02 01 00 00 00 A4 48 65 72 6F 1E 02 CE A0 86 01 00 03 CD F4 01 CE 70 11 01 00 01 "
    "04 0B 0C 0D 0E 14 01 3C 05 06 21 00 02 01 0A CD 2C 01 A0 "
    "06 07 02 5F 01 CD 31 01 C3 " + repeatHex("00 00 00 00 00 C2", 5) + " "
    "04 02 01 09 01 CD 00 01 04 01 02 03 04 00 06 05 FA 07 00 00 00 "
    "01 00 03 00 CE 00 F1 53 65 01 1E 01";

// firstIdSet is a std::set, so it packs in sorted order ("02 01 05") whatever order the literal
// lists, and the weapon id 2^32 needs the eight-byte CF form.
void fillPackageData(SPlayerPackageData& d)
{
    d.firstIdSet = {5, 1};
    d.equipment[EQUIPMENT_TYPE_MAIN_WEAPON] = 1ull << 32;
    d.equipment[EQUIPMENT_TYPE_BODY] = 7;
}
const std::string kPackageDataHex = "03 02 01 05 0A CF 00 00 00 00 01 00 00 00 00 00 07 00 00 00 00 00 00 00";

// Sets one mercenary with a handful of fields; everything else keeps its default, which is why the
// expected bytes end in 27 zero values after a 1B count.
void fillMercenaries(SMercenaryDataList& l)
{
    SMercenaryData m;
    m.baseData.id = 3;
    m.baseData.property4[0] = 1, m.baseData.property4[1] = 2, m.baseData.property4[2] = 3, m.baseData.property4[3] = 4;
    m.baseData.inventory[0] = 21;
    m.baseData.skillid = 9;
    l.mercenaries.push_back(m);
}
const std::string kMercenariesHex = "01 04 03 04 01 02 03 04 04 15 00 00 00 09 1B " + repeatHex("00", 27);

// Shared by both fight rows, so S2C_SyncFightData and S2C_SyncInitFightData embed the same
// kFightHex. Each nested vector of the frame and the result gets exactly one element, so every
// element type is packed at least once, and values such as lookId 10050 and hp 800 force two-byte
// forms.
void fillFight(std::vector<SFightObjData>& own, std::vector<SFightObjData>& enemy,
               std::vector<SFightFrameData>& frames, SFightResult& result, uint32_t& turnBase)
{
    SFightObjData me;
    me.name = "Me", me.lookId = 3, me.level = 30, me.hp = 500, me.mp = 100, me.objId = 1;
    SFightObjData pet;
    pet.name = "Pet", pet.lookId = 52, pet.level = 30, pet.hp = 300, pet.mp = 50, pet.objId = 2;
    SFightObjData orc;
    orc.name = "Orc", orc.lookId = 10050, orc.level = 25, orc.hp = 800, orc.mp = 0, orc.objId = 3;
    own = {me, pet};
    enemy = {orc};
    SFightFrameData f;
    f.turn = 1, f.actorId = 1, f.skillId = 0, f.skillTargetId = 0, f.frameType = FRAME_RESULT_TYPE_FRT_ATTACK;
    f.attacks = {SAttackData()};
    f.attacks[0].targetId = 3, f.attacks[0].value = 120, f.attacks[0].resultType = ATTACK_RESULT_TYPE_ART_CRIT;
    f.buffs = {SAddFrameBuff()};
    f.buffs[0].objId = 3, f.buffs[0].buffType = FIGHT_BUFF_TYPE_FBT_VERTIGO, f.buffs[0].buffTurns = 2;
    f.hpMpData = {SHpMpData()};
    f.hpMpData[0].objId = 1, f.hpMpData[0].value = 10, f.hpMpData[0].changeType = HPMP_RESULT_TYPE_HRT_ADDMP;
    f.lateHpMpData = {SHpMpData()};
    f.lateHpMpData[0].objId = 3, f.lateHpMpData[0].value = 5, f.lateHpMpData[0].changeType = HPMP_RESULT_TYPE_HRT_DECHP;
    frames = {f};
    result.resultCode = FIGHT_RESULT_TYPE_FRT_WIN;
    result.exp = 50;
    result.money = 1000;
    result.dropItems = {0xB0000123}; // template 0x123, colour 3, sold at once
    result.boxItems = {77};
    result.waitSteps = 3;
    result.bossAwards = {SBossAward()};
    result.bossAwards[0].itemTemplateId = 500, result.bossAwards[0].count = 2;
    turnBase = 100;
}
// Appended after each fight message's own leading bytes: the id alone for 2A, the id and
// playedFrames for 45.
const std::string kFightHex =
    "02 A2 4D 65 03 1E CD F4 01 64 01 A3 50 65 74 34 1E CD 2C 01 32 02 "
    "01 A3 4F 72 63 CD 42 27 19 CD 20 03 00 03 "
    "01 01 01 00 00 00 01 03 78 02 01 03 00 02 01 01 0A 01 01 03 05 02 "
    "00 32 CD E8 03 01 CE 23 01 00 B0 01 4D 03 01 CD F4 01 02 64";

// --- The table ------------------------------------------------------------------------

#define CASE(T, hex, ...) messageCase<T>(#T, hex, __VA_ARGS__)

// Built once, on first call, as a function-local static and shared by the three table tests. CASE
// passes the class both as the template argument and, through #T, as the row name that
// SCOPED_TRACE prints; each fill lambda takes auto& so it receives that class.
const std::vector<MessageCase>& messageTable()
{
    static const std::vector<MessageCase> table = {
        // Account, character and player data.
        CASE(C2S_Ping, "01 07", [](auto& m) { m.counter = 7; }),
        CASE(C2S_Login,
             "02 A3 61 63 63 A2 70 77 D1 E9 03 00 B0 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 03 04 A0",
             [](auto& m) {
                 m.account = "acc", m.password = "pw", m.serverId = 1001;
                 m.clientStamp = "0123456789ABCDEF", m.pkgVersion = 3, m.netVersion = 4;
             }),
        CASE(C2S_CreateChar, "03 01 A3 41 6E 6E 02",
             [](auto& m) { m.sex = SEX_TYPE_FEMALE, m.name = "Ann", m.race = RACE_TYPE_HUNTER; }),
        CASE(C2S_DeleteCharacter, "04 CF 90 78 56 34 12 00 00 00", [](auto& m) { m.roleId = 0x1234567890ull; }),
        CASE(C2S_QueryCharge, "06 CD 58 02 AD 64 69 61 6D 6F 6E 64 5F 36 30 2D 32 35",
             [](auto& m) { m.amount = 600, m.productInfo = "diamond_60-25"; }),
        CASE(C2S_VerifyIOSReceipt, "07 A3 74 78 31 A3 00 FF 72",
             [](auto& m) { m.transactionId = "tx1", m.receipt = std::string("\0\xFFr", 3); }),
        CASE(C2S_JsonMsg, "74 AD 7B 22 70 74 79 70 65 22 3A 22 78 22 7D",
             [](auto& m) { m.json = "{\"ptype\":\"x\"}"; }),
        CASE(S2C_Login, "02 02 CE 00 00 00 80 07 A9 68 74 74 70 3A 2F 2F 75 2F",
             [](auto& m) {
                 // pkgVerServer has its top bit set, so the four-byte CE form must carry it
                 // unchanged; LoginAndCreateEdges reads the same value back as negative once cast
                 // to int32_t.
                 m.result = LOGIN_RESULT_REQUIRE_UPGRADE, m.pkgVerServer = 0x80000000u, m.apkVerServer = 7;
                 m.updateUrl = "http://u/";
             }),
        CASE(S2C_CreateChar, "05 A3 42 6F 62", [](auto& m) { m.suggestedName = "Bob"; }),
        CASE(S2C_CharacterData,
             "07 " + kStatusHex + " " + kBaseDataHex + " " + kPackageDataHex + " 01 00 " + kSampleEquipmentHex +
                 " 01 01 05 00 0A 0B 03 00 00 01 7F " + kMercenariesHex + " 4D 02 C3 A5 47 75 69 6C 64",
             [](auto& m) {
                 fillStatus(m.playerStatus);
                 fillBaseData(m.playerFullData.playerBaseData);
                 fillPackageData(m.playerFullData.packageData);
                 // The backpack entry's bytes come from kSampleEquipmentHex in the item test
                 // samples, so changing sampleEquipment changes this row too.
                 m.playerPackage.backpack = {sampleEquipment()};
                 m.playerPackage.inventory = {supplement(10, 11, 3)};
                 // A null entry packs as the single byte 7F, which decoding turns back into a null
                 // pointer rather than an item.
                 m.playerPackage.mercenaryEuqip = {ItemPtr()};
                 fillMercenaries(m.mercenaryList);
                 m.factionId = 77, m.factionCareer = FACTION_CAREER_PRESIDENT, m.hasNewMail = true;
                 m.factionName = "Guild";
             }),
        CASE(S2C_QueryCharge, "08 CD 58 02 63 A4 48 65 72 6F A2 63 62 A8 68 74 74 70 3A 2F 2F 63",
             [](auto& m) {
                 m.amount = 600, m.roleId = 99, m.roleName = "Hero", m.callbackInfo = "cb";
                 m.chargeUrl = "http://c";
             }),
        CASE(S2C_VerifyIOSReceipt, "09 A3 74 78 31 A2 6F 6B",
             [](auto& m) { m.transactionId = "tx1", m.resultText = "ok"; }),
        CASE(S2C_SendPlayerPromptMessage, "0A CD 2C 01", [](auto& m) { m.promptId = 300; }),
        CASE(S2C_SyncPlayerStatus,
             "0D 01 01 04 FB 02 00 0B 02 05 00 01 0B 01 00 03 01 0C 7F 00 01 63 01 C3 D0 9C 01 10 CD D2 04",
             [](auto& m) {
                 m.syncFlags = 1;
                 m.props = {PropModify()};
                 // A negative value, packed as FB, checks that a signed prop survives the round
                 // trip.
                 m.props[0].propType = SYNC_PROP_TYPE_money, m.props[0].value = -5;
                 m.items = {ItemModify(), ItemModify()};
                 m.items[0].packageType = PACKAGE_TYPE_BACKPACK, m.items[0].uniqueId = 11;
                 // Only the first ItemModify carries an item; the second leaves it null, so one
                 // vector holds both an item and the 7F null tag.
                 m.items[0].item = ItemPtr(new ItemMisc);
                 m.items[0].item->templateId = 1, m.items[0].item->uniqueId = 11, m.items[0].item->stackCount = 1;
                 m.items[0].source = ITEM_SOURCE_MAIL;
                 m.items[1].packageType = PACKAGE_TYPE_INVENTORY, m.items[1].uniqueId = 12;
                 m.relations = {RelatModify()};
                 m.relations[0].roleId = 99, m.relations[0].relationType = RELATION_TYPE_ENEMY;
                 m.relations[0].relationFlag = true, m.relations[0].relationValue = -100;
                 m.abilities = {AbilityModify()};
                 m.abilities[0].abilityType = ABILITY_TYPE_BATTLE_POWER, m.abilities[0].value = 1234;
             }),
        CASE(S2C_OnCurrencyChange, "34 02 32 A4 73 68 6F 70",
             [](auto& m) { m.changeType = CurrencyChange_TYPE_INCOME_BIND, m.amount = 50, m.reason = "shop"; }),
        CASE(S2C_JsonMsg, "63 A2 7B 7D", [](auto& m) { m.json = "{}"; }),

        // Items, equipment, mail and chat.
        CASE(C2S_UseItem, "0F 05 C3", [](auto& m) { m.uniqueId = 5, m.useAll = true; }),
        CASE(C2S_UseLuckItem, "11 06 C3 C2", [](auto& m) { m.uniqueId = 6, m.firstFlag = true; }),
        CASE(C2S_UseItemByTemplate, "12 03 04 C3",
             [](auto& m) { m.firstValue = 3, m.secondValue = 4, m.useFlag = true; }),
        CASE(C2S_PutOnEquipment, "15 CF 00 00 00 00 00 01 00 00 C3 C2",
             [](auto& m) { m.uniqueId = 1ull << 40, m.firstFlag = true, m.secondFlag = false; }),
        CASE(C2S_TakeOffEquipment, "16 09", [](auto& m) { m.uniqueId = 9; }),
        CASE(C2S_RequestMailList, "18", [](auto&) {}),
        CASE(C2S_DeleteMail, "1A CD E8 03", [](auto& m) { m.mailId = 1000; }),
        CASE(C2S_RequestMemberList, "29", [](auto&) {}),
        CASE(C2S_ShopSellItem, "31 00 02", [](auto& m) { m.uniqueId = 0, m.sellMode = 2; }),
        CASE(C2S_RefreshEquipProperty, "34 CC C8", [](auto& m) { m.uniqueId = 200; }),
        CASE(C2S_BuyPackageCapacity, "35", [](auto&) {}),
        CASE(C2S_EnhanceEquip, "3B 08", [](auto& m) { m.uniqueId = 8; }),
        CASE(C2S_SQInheritEquip, "42 01 02", [](auto& m) { m.uniqueId = 1, m.otherUniqueId = 2; }),
        CASE(C2S_SQEatEquip, "43 0A 03 14 CD 2C 01 CF 00 00 00 00 01 00 00 00",
             [](auto& m) { m.uniqueId = 10, m.eatenIds = {20, 300, 1ull << 32}; }),
        CASE(C2S_MakeSlotEquip, "44 0A 03", [](auto& m) { m.uniqueId = 10, m.slotIndex = 3; }),
        CASE(C2S_GemEmbedEquip, "45 0A CF FF FF FF FF FF FF FF FF CE FF FF FF FF",
             [](auto& m) { m.uniqueId = 10, m.gemId = ~0ull, m.slotIndex = 0xFFFFFFFFu; }),
        CASE(C2S_GemLevelup, "46 0B", [](auto& m) { m.uniqueId = 11; }),
        CASE(C2S_Chat, "49 A8 07 00 31 32 33 40 68 69",
             [](auto& m) { m.content = std::string("\x07\x00" "123@hi", 8); }),
        CASE(C2S_FetchAttachment, "52 05", [](auto& m) { m.mailId = 5; }),
        CASE(C2S_GMMsg, "71 A5 2F 6C 76 20 39 03",
             [](auto& m) { m.command = "/lv 9", m.gmType = GM_TYPE_GM_USEORDER; }),
        CASE(S2C_DeleteMail, "1C CD E8 03 C3", [](auto& m) { m.mailId = 1000, m.deleted = true; }),
        CASE(S2C_SyncMailInfo, "1E C3", [](auto& m) { m.hasNewMail = true; }),
        CASE(S2C_Chat, "44 06 A3 41 6E 6E A3 01 02 03",
             [](auto& m) { m.chatType = 6, m.sender = "Ann", m.content = "\x01\x02\x03"; }),
        CASE(S2C_FetchAttachment, "4C FF 05", [](auto& m) { m.result = -1, m.mailId = 5; }),

        // Fights, skills and statistics.
        CASE(C2S_DropItem, "13 CF FD FF FF FF FF FF FF FF",
             [](auto& m) { m.targetId = static_cast<uint64_t>(int64_t(-3)); }),
        CASE(C2S_RequestFight, "30 01 07",
             [](auto& m) { m.fightType = FIGHT_BATTLE_TYPE_FBT_MONSTERBOSS, m.targetId = 7; }),
        CASE(C2S_ChangeMap, "38 0C", [](auto& m) { m.mapId = 12; }),
        CASE(C2S_QueryStatistics, "39", [](auto&) {}),
        CASE(C2S_SetSkill, "47 03 01 02 03", [](auto& m) { m.skillIds = {1, 2, 3}; }),
        CASE(C2S_UpdateBattleSet, "48 20", [](auto& m) { m.battleSet = 32; }), // only "row_chat"
        CASE(C2S_SetSkillOrder, "4B 02", [](auto& m) { m.skillOrder = 2; }),
        CASE(C2S_BuyTimes, "6E 00", [](auto& m) { m.buyType = 0; }),
        CASE(S2C_SyncFightData, "2A " + kFightHex,
             [](auto& m) { fillFight(m.ownSide, m.enemySide, m.frames, m.fightResult, m.turnBase); }),
        CASE(S2C_AnswerStatistics, "3B 0A 14 CD 10 0E 04 CD 50 C3 CF 00 00 00 00 02 00 00 00",
             [](auto& m) {
                 m.statistics.winCount = 10, m.statistics.fightCount = 20, m.statistics.totalSeconds = 3600;
                 // exp at 2^33 needs the eight-byte form, while the other statistics fit smaller
                 // ones.
                 m.statistics.equipDropCount = 4, m.statistics.money = 50000, m.statistics.exp = 1ull << 33;
             }),
        CASE(S2C_SetSkill, "41 03 01 02 CD 2C 01", [](auto& m) { m.skillIds = {1, 2, 300}; }),
        CASE(S2C_SyncInitFightData, "45 05 " + kFightHex,
             [](auto& m) {
                 // playedFrames comes before the shared fight bytes, giving the "45 05" prefix
                 // ahead of kFightHex.
                 m.playedFrames = 5;
                 fillFight(m.ownSide, m.enemySide, m.frames, m.fightResult, m.turnBase);
             }),
    };
    return table;
}

TEST(MessageTable, EveryClassPacksToItsBytesAndDecodesBack)
{
    expectPacksAndDecodesBack(messageTable());
}

TEST(MessageTable, EveryCutBodyFailsWithinItsBytes)
{
    expectEveryCutBodyFails(messageTable());
}

// Outgoing messages never carry stray memory: a class built over dirty
// memory packs the same bytes as one built over zeroed memory.
TEST(MessageTable, EveryFieldStartsInitialised)
{
    // The two-fill comparison only shows that no field depends on leftover memory; the three
    // explicit expectations also fix what the defaults are: zero ids and values, and false flags
    // (C2).
    expectEveryFieldInitialised(messageTable());
    C2S_DeleteCharacter del;
    EXPECT_EQ(messageHex(del), "04 00");
    C2S_UseItemByTemplate use;
    EXPECT_EQ(messageHex(use), "12 00 00 C2");
    C2S_UseLuckItem luck;
    EXPECT_EQ(messageHex(luck), "11 00 C2 C2");
}

// --- Edge cases of single messages and records ------------------------------------------

TEST(AccountMessages, LoginAndCreateEdges)
{
    S2C_Login login;
    // The body ends with an empty string (A0) for the URL, and the top-bit version must still read
    // back; unpackHex starts at offset 0, so there is no id byte.
    ASSERT_EQ(unpackHex(login, "02 CE 00 00 00 80 07 A0"), 0);
    // The cast gives a negative number only if all 32 bits of 0x80000000 were kept.
    EXPECT_LT(static_cast<int32_t>(login.pkgVerServer), 0);
    EXPECT_TRUE(login.updateUrl.empty());

    // The prompt arguments after the id are left in the body for the handler.
    S2C_SendPlayerPromptMessage prompt;
    unsigned long end = 0;
    ASSERT_EQ(unpackHex(prompt, "05 D1 2C 01 C3 A2 68 69 C0", &end), 0);
    EXPECT_EQ(prompt.promptId, 5u);
    // end stays at 1: only the promptId byte was consumed, so the D1 argument and the bytes after
    // it remain unread.
    EXPECT_EQ(end, 1u);
}

TEST(AccountMessages, StatusArrayWithFewerOrMoreEntries)
{
    SPlayerStatus s;
    // Every entry starts at 99 so entries the wire count does not reach stay visible.
    for (auto& v : s.abilityData)
        v = 99;
    // A count of 20 (14) fills indices 0 to 19 and leaves 20 to 26 untouched.
    ASSERT_EQ(unpackHex(s, "14 " + repeatHex("01", 20)), 0);
    EXPECT_EQ(s.abilityData[19], 1u);
    EXPECT_EQ(s.abilityData[20], 99u);
    EXPECT_EQ(s.abilityData[26], 99u);

    SPlayerStatus more;
    unsigned long end = 0;
    // A count of 29 (1D) reads all 29 values and drops the two beyond the array; end 30 is the
    // count byte plus the 29 values.
    ASSERT_EQ(unpackHex(more, "1D " + repeatHex("02", 29), &end), 0);
    EXPECT_EQ(end, 30u);
    EXPECT_EQ(more.abilityData[26], 2u);
}

TEST(AccountMessages, VersionedPlayerRecordsFailWhenShort)
{
    SPlayerPackageData pkg;
    // Two fields against the three SPlayerPackageData reads when given more, so the record fails
    // as a whole.
    EXPECT_EQ(unpackHex(pkg, "02 00 0A 00 00 00 00 00 00 00 00 00 00"), -1);

    // 37 fields: the base data and with it the whole character data fail.
    std::string base37 = "25" + kBaseDataHex.substr(2);
    base37 = base37.substr(0, base37.rfind(' ')); // drop mCardGet
    SPlayerBaseData base;
    unsigned long end = 0;
    EXPECT_EQ(unpackHex(base, base37, &end), -1);
    // Fields before the shortfall are still written: mCardLimitDay, the last field present, holds
    // 30 even though the call fails.
    EXPECT_EQ(base.mCardLimitDay, 30u);
    // The failing read still advances over every byte it consumed, ending at the body's end.
    EXPECT_EQ(end, bytesOf(base37).size());

    S2C_CharacterData data;
    // The nested base-data failure passes up, so the whole character data fails.
    EXPECT_EQ(unpackHex(data, kStatusHex + " " + base37 + " " + kPackageDataHex), -1);

    SMercenary merc;
    EXPECT_EQ(unpackHex(merc, "03 03 04 01 02 03 04 04 15 00 00 00"), -1);

    // More fields than known: the extra values are dropped.
    SPlayerPackageData longer;
    // Five fields against three: the extra 07 and 08 are read and discarded, and end 6 shows they
    // were consumed.
    ASSERT_EQ(unpackHex(longer, "05 00 00 00 07 08", &end), 0);
    EXPECT_EQ(end, 6u);
}

TEST(AccountMessages, ItemModifyWithNullTagAndEmptySync)
{
    ItemModify mod;
    // The item is set beforehand so the test shows that a 7F tag replaces it with null rather than
    // leaving it.
    mod.item = ItemPtr(new ItemMisc);
    ASSERT_EQ(unpackHex(mod, "00 05 7F 00"), 0);
    EXPECT_FALSE(mod.item);

    S2C_SyncPlayerStatus sync;
    // syncFlags followed by four zero counts.
    ASSERT_EQ(unpackHex(sync, "00 00 00 00 00"), 0);
    EXPECT_TRUE(sync.props.empty() && sync.items.empty() && sync.relations.empty() && sync.abilities.empty());

    // An unknown item tag fails the whole message.
    S2C_SyncPlayerStatus bad;
    EXPECT_EQ(unpackHex(bad, "00 00 01 00 05 03 00"), -1);
}

TEST(FightMessages, EmptyFightStillReadsItsResult)
{
    S2C_SyncFightData fight;
    // Three zero counts empty the sides and frames, and the result and turnBase are still read
    // from the bytes after them.
    ASSERT_EQ(unpackHex(fight, "00 00 00 69 0A 0B 00 00 0C 00 0D"), 0);
    EXPECT_TRUE(fight.ownSide.empty() && fight.enemySide.empty() && fight.frames.empty());
    // 105 is 69 in hex, the byte right after the three counts.
    EXPECT_EQ(fight.fightResult.resultCode, 105u);
    // 12 and 13 are the 0C and 0D bytes further on.
    EXPECT_EQ(fight.fightResult.waitSteps, 12u);
    EXPECT_EQ(fight.turnBase, 13u);
}

} // namespace

#undef CASE

} // namespace message_table_test
