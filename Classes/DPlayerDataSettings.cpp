// The player data's settings and marks kept in the user defaults: per
// character under "<roleId>_<name>", per item under "<uniqueId>_N" (new) and
// "<uniqueId>" (protected).
#include <cstdio>

#include "Classes/DPlayerData.h"
#include "Classes/GameDataServices.h"
#include "Classes/network/ServerLink.h"
#include "engine/support/user_default/CCUserDefault.h"

using engine::CCUserDefault;

namespace {

CCUserDefault* userDefaults()
{
    return CCUserDefault::sharedUserDefault();
}

std::string itemKey(uint64_t uniqueId, const char* suffix)
{
    // A 64-bit id has at most 20 digits, so ids with these suffixes fit; snprintf would cut
    // anything past 255 characters.
    char key[256];
    std::snprintf(key, sizeof key, "%llu%s", static_cast<unsigned long long>(uniqueId), suffix);
    return key;
}

} // namespace

std::string DPlayerData::SettingKey(const char* name) const
{
    // Role 42 with name "showrank" gives "42_showrank", so each character's settings stay apart.
    char key[256];
    std::snprintf(key, sizeof key, "%llu_%s", static_cast<unsigned long long>(GetLocalPlayerid()), name);
    return key;
}

void DPlayerData::LoadGameSet()
{
    // Missing keys give the defaults: shown, shown, -1 and music on.
    m_showFactionInfo = userDefaults()->getBoolForKey(SettingKey("showfaction").c_str(), true);
    m_showRankInfo = userDefaults()->getBoolForKey(SettingKey("showrank").c_str(), true);
    m_playerNum = userDefaults()->getIntegerForKey(SettingKey("playernum").c_str(), -1);
    m_playMusic = userDefaults()->getBoolForKey(SettingKey("playmusic").c_str(), true);
}

void DPlayerData::loadCharacterSettings()
{
    const uint64_t role = GetLocalPlayerid();
    // The same character keeps its fields untouched; the first load ever reads the settings
    // without resetting the skill sets and flags.
    if (m_gameSetLoaded && role == m_settingsRoleId) return;
    if (m_gameSetLoaded) {
        // Another character: what the fields hold belongs to the previous
        // one and must not be written under this one's keys.
        m_activeSkills.clear();
        m_assistSkills.clear();
        m_fightZw = false;
        m_gfhh = false;
        m_skillNameVisible = true;
        m_showPK = false;
        m_showAttMode = false;
    }
    // Only four settings are read back; the skill sets and fight flags keep their reset or current
    // values.
    LoadGameSet();
    m_gameSetLoaded = true;
    m_settingsRoleId = role;
}

void DPlayerData::SetShowFactionInfo(bool b)
{
    m_showFactionInfo = b;
    // Each setter updates the field, writes the key of the current character and flushes at once.
    userDefaults()->setBoolForKey(SettingKey("showfaction").c_str(), b);
    userDefaults()->flush();
}

void DPlayerData::SetShowRankInfo(bool b)
{
    m_showRankInfo = b;
    userDefaults()->setBoolForKey(SettingKey("showrank").c_str(), b);
    userDefaults()->flush();
}

void DPlayerData::SetPlayerNum(int n)
{
    m_playerNum = n;
    userDefaults()->setIntegerForKey(SettingKey("playernum").c_str(), n);
    userDefaults()->flush();
}

void DPlayerData::SetPlayMusic(bool b)
{
    m_playMusic = b;
    userDefaults()->setBoolForKey(SettingKey("playmusic").c_str(), b);
    userDefaults()->flush();
}

void DPlayerData::SetNewsId(int id)
{
    // The news id has no field; GetNewsId reads the user defaults each time, with 0 as the
    // default.
    userDefaults()->setIntegerForKey(SettingKey("newsid").c_str(), id);
    userDefaults()->flush();
}

int DPlayerData::GetNewsId() const
{
    return userDefaults()->getIntegerForKey(SettingKey("newsid").c_str(), 0);
}

std::string DPlayerData::SkillSetText(const std::list<uint32_t>& skills)
{
    std::string text;
    // Each id becomes one byte of 98 + id, wrapped modulo 256: id 0 gives 98, id 200 gives 42.
    for (uint32_t id : skills) text.push_back(static_cast<char>(static_cast<unsigned char>(98 + id)));
    return text;
}

void DPlayerData::SaveSkillSet()
{
    // Seven keys are written under the current character and flushed once; after a character
    // change the reset values are what get saved.
    userDefaults()->setStringForKey(SettingKey("active").c_str(), SkillSetText(m_activeSkills));
    userDefaults()->setStringForKey(SettingKey("assist").c_str(), SkillSetText(m_assistSkills));
    userDefaults()->setBoolForKey(SettingKey("fightzw").c_str(), m_fightZw);
    userDefaults()->setBoolForKey(SettingKey("gfhh").c_str(), m_gfhh);
    userDefaults()->setBoolForKey(SettingKey("skillnamevisible").c_str(), m_skillNameVisible);
    userDefaults()->setBoolForKey(SettingKey("showpk").c_str(), m_showPK);
    userDefaults()->setBoolForKey(SettingKey("showatt").c_str(), m_showAttMode);
    userDefaults()->flush();
}

bool DPlayerData::GetSkillNameVisible() const
{
    // On the demo map skill names show whatever the stored flag says.
    return g_GetInDemoMap() || m_skillNameVisible;
}

bool DPlayerData::GetItemIsNew(uint64_t uniqueId)
{
    // The cache is checked first; on a miss the "<id>_N" key is read with default true, so an
    // unseen item counts as new, and the answer is cached.
    auto it = m_itemNewMarks.find(uniqueId);
    if (it != m_itemNewMarks.end()) return it->second;
    const bool isNew = userDefaults()->getBoolForKey(itemKey(uniqueId, "_N").c_str(), true);
    m_itemNewMarks[uniqueId] = isNew;
    return isNew;
}

void DPlayerData::SetItemIsNew(uint64_t uniqueId, bool b)
{
    // A cached equal value writes nothing; an uncached id is written but not cached, and neither
    // this nor SetItemIsProtect flushes.
    auto it = m_itemNewMarks.find(uniqueId);
    if (it != m_itemNewMarks.end()) {
        if (it->second == b) return;
        it->second = b;
    }
    userDefaults()->setBoolForKey(itemKey(uniqueId, "_N").c_str(), b);
}

bool DPlayerData::GetItemIsProtect(uint64_t uniqueId) const
{
    // The protect mark has no cache and defaults to false.
    return userDefaults()->getBoolForKey(itemKey(uniqueId, "").c_str(), false);
}

void DPlayerData::SetItemIsProtect(uint64_t uniqueId, bool b)
{
    userDefaults()->setBoolForKey(itemKey(uniqueId, "").c_str(), b);
}

void DPlayerData::UpdateFunCounter()
{
    gamedata::updateCount(10, 0);
    gamedata::updateCount(59, 0);
    gamedata::updateCount(2, 0);
    gamedata::updateCount(54, gamedata::getCount(42) + gamedata::getCount(55));
}

int DPlayerData::UpdateMallCounter()
{
    // Counters 55 to 57 get 1 only while the lottery cool-down time is 0; UpdateFunCounter reads
    // counter 55, so calling this first changes counter 54.
    const int r = m_mallLotteryColdTime == 0 ? 1 : 0;
    for (int type : {55, 56, 57}) gamedata::updateCount(type, r);
    return r;
}
