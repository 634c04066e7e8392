// The player's settings and marks in the user defaults: per character, per
// item, across logins of different characters and across restarts.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Classes/DPlayerData.h"
#include "Classes/GameDataServices.h"
#include "Classes/gdefine.h"
#include "tests/Classes/CharacterDataSample.h"
#include "tests/Classes/GameDataTestSupport.h"

namespace player_settings_test {

using namespace chartest;
using engine::CCUserDefault;

namespace {

// Copies the sample character and changes only its role id, so the two characters differ only in
// which per-character keys they use.
S2C_CharacterData character(uint64_t roleId)
{
    S2C_CharacterData c = sampleCharacter();
    c.playerFullData.playerBaseData.roleId = roleId;
    return c;
}

// A new process: every game block goes, and the user defaults are read
// again from their file.
void restart()
{
    // The game blocks go first and then the shared user defaults, so the next GetInstance and
    // sharedUserDefault build fresh objects and read the file again.
    gdefine_base::destoryAll();
    CCUserDefault::purgeSharedUserDefault();
}

} // namespace

TEST(PlayerSettings, EachCharacterKeepsItsOwnSettingsAcrossLoginsAndRestarts)
{
    tabletest::SampleBundle bundle;
    tabletest::SampleBundle::loadAll();
    const uint64_t a = 1001, b = 2002;
    DPlayerData* p = DPlayerData::GetInstance();

    p->InitData(character(a));
    EXPECT_TRUE(p->GetPlayMusic());
    EXPECT_EQ(p->GetPlayerNum(), -1);
    p->SetPlayMusic(false);
    p->SetPlayerNum(4);
    // Positions 0, 1 and 2 are saved as "bcd" under the key "1001_active", prefixed by the role
    // id.
    p->m_activeSkills = {0, 1, 2};
    p->SetFightZw(true);
    p->SaveSkillSet();
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getStringForKey("1001_active"), "bcd");

    p->InitData(character(b));
    EXPECT_TRUE(p->GetPlayMusic()) << "B starts from its own settings";
    EXPECT_EQ(p->GetPlayerNum(), -1);
    EXPECT_TRUE(p->m_activeSkills.empty()) << "B does not inherit A's skill set";
    EXPECT_FALSE(p->GetFightZw());
    p->SetShowRankInfo(false);
    p->SaveSkillSet();
    // A's saved set keeps "bcd", and B's empty set is saved as the empty string under B's own key.
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getStringForKey("1001_active"), "bcd") << "A's keys untouched";
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getStringForKey("2002_active"), "");
    EXPECT_FALSE(CCUserDefault::sharedUserDefault()->getBoolForKey("2002_fightzw", true));

    p->InitData(character(a));
    EXPECT_FALSE(p->GetPlayMusic());
    EXPECT_EQ(p->GetPlayerNum(), 4);
    EXPECT_TRUE(p->GetShowRankInfo());
    // InitData for the role id already loaded does not read the settings again, so the in-memory
    // value 4 remains.
    p->InitData(character(a));  // the same character again keeps what is in memory
    EXPECT_EQ(p->GetPlayerNum(), 4);

    restart();
    p = DPlayerData::GetInstance();
    p->InitData(character(b));
    EXPECT_FALSE(p->GetShowRankInfo());
    EXPECT_TRUE(p->GetPlayMusic());
    p->InitData(character(a));
    EXPECT_FALSE(p->GetPlayMusic());
    EXPECT_TRUE(p->GetShowRankInfo());
    // After the restart the other settings come back from disk, but m_activeSkills stays empty.
    EXPECT_TRUE(p->m_activeSkills.empty()) << "skill sets are not read back";
}

TEST(PlayerSettings, ItemMarksNewsAndBadges)
{
    tabletest::SampleBundle bundle;
    DPlayerData* p = DPlayerData::GetInstance();
    // Role id 77 prefixes per-character keys such as "77_newsid"; item marks use unprefixed keys
    // such as "500_N" and "500".
    p->m_PlayerData.playerFullData.playerBaseData.roleId = 77;
    CCUserDefault* defaults = CCUserDefault::sharedUserDefault();

    EXPECT_TRUE(p->GetItemIsNew(500)) << "never seen: new";
    EXPECT_EQ(p->m_itemNewMarks.count(500), 1u);
    p->SetItemIsNew(500, false);
    EXPECT_FALSE(p->m_itemNewMarks[500]);
    EXPECT_FALSE(defaults->getBoolForKey("500_N", true));
    p->SetItemIsNew(501, true);
    // Setting a mark writes to the user defaults and updates the cache only for an id that is
    // already cached.
    EXPECT_EQ(p->m_itemNewMarks.count(501), 0u) << "an uncached id is only written";
    EXPECT_TRUE(defaults->getBoolForKey("501_N", false));
    defaults->setBoolForKey("502_N", false);
    EXPECT_FALSE(p->GetItemIsNew(502));

    EXPECT_FALSE(p->GetItemIsProtect(500));
    p->SetItemIsProtect(500, true);
    EXPECT_TRUE(p->GetItemIsProtect(500));
    EXPECT_TRUE(defaults->getBoolForKey("500"));

    EXPECT_EQ(p->GetNewsId(), 0);
    p->SetNewsId(12);
    EXPECT_EQ(p->GetNewsId(), 12);
    EXPECT_EQ(defaults->getIntegerForKey("77_newsid"), 12);

    EXPECT_TRUE(DPlayerData::IsValidSkillPos(24));
    EXPECT_FALSE(DPlayerData::IsValidSkillPos(25));
    // Each position maps to a letter, 0 to 'b' and 10 to 'l'.
    EXPECT_EQ(DPlayerData::SkillSetText({0, 1, 2, 10}), "bcdl");

    std::map<int, int> badges = {{42, 2}, {55, 0}, {10, 5}};
    std::vector<std::pair<int, int>> updates;
    gameDataServices().updateCount = [&](int type, int value) {
        badges[type] = value;
        updates.emplace_back(type, value);
    };
    gameDataServices().getCount = [&](int type) { return badges.count(type) ? badges[type] : 0; };
    EXPECT_EQ(p->UpdateMallCounter(), 1) << "no cold time: the lottery is free";
    p->UpdateFunCounter();
    // The expected list pins both the values and the order of the badge updates made by the two
    // counter calls.
    EXPECT_EQ(updates, (std::vector<std::pair<int, int>>{{55, 1}, {56, 1}, {57, 1}, {10, 0}, {59, 0}, {2, 0}, {54, 3}}));
    // With a cold time of 60 set, the lottery is no longer free, so the counter drops to 0 and
    // badge 57 is cleared.
    p->SysnMallLotterColdTime(60);
    EXPECT_EQ(p->UpdateMallCounter(), 0);
    EXPECT_EQ(badges[57], 0);
    // Restores the services so that later tests do not call lambdas that refer to this test's
    // locals.
    resetGameDataServices();
}

} // namespace player_settings_test
