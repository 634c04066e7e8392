/*
 * Fills the level, arena award, friend limit and scene tables from files and answers lookups on
 * them; help tips are set only through SetData. Arena awards, scenes and help tips share one
 * file-scope record. Levels and sounds live in their manager objects, and the friend limit lives
 * in a static field.
 */
#include "Classes/TemplateData/PlayerAndSceneTables.h"

#include <cstring>

#include "Classes/gdefine.h"
#include "Classes/network/NetServices.h"
#include "engine/platform/CCCommon.h"

FriendLimitData TemplateFriendLimit::m_data;

namespace {

struct PlayerAndSceneTableRows {
    std::list<AreanAward> awards;
    std::map<unsigned int, SceneData> scenes;
    std::map<std::string, HelpTips> helpTips;
};

gdefine<PlayerAndSceneTableRows> g_playerAndSceneTables;

} // namespace

bool TemplatePlayerLevelManager::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        int race = 0;
        TemplatePlayerLevelData d;
        r.Read(row, "race", race);
        r.Read(row, "level", d.level);
        r.Read(row, "needExpPoints", d.needExpPoints);
        // The int race is compared as unsigned, so a negative race fails too: -1 becomes
        // 4294967295. A later row of the same race and level replaces the earlier one.
        if (static_cast<unsigned int>(race) > 2) {
            engine::CCLog("%s: row %u has race %d, which is none of 0 to 2; the rest is not loaded", path, row + 1,
                          race);
            return false;
        }
        m_levels[race][d.level] = d;
    }
    return true;
}

const TemplatePlayerLevelData* TemplatePlayerLevelManager::GetLevelData(unsigned int race, unsigned int level) const
{
    // The check comes before m_levels[race], which holds only three maps.
    if (race > 2) {
        engine::CCLog("level table: race %u is none of 0 to 2; no level row", race);
        return nullptr;
    }
    auto it = m_levels[race].find(level);
    return it == m_levels[race].end() ? nullptr : &it->second;
}

bool SAreanAwardConfig::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        AreanAward a;
        r.Read(row, "rank", a.rank);
        r.Read(row, "tip", a.tip);
        // Rows are appended in file order and never sorted, and a second load appends after the
        // first.
        g_playerAndSceneTables->awards.push_back(a);
    }
    return true;
}

const AreanAward* SAreanAwardConfig::GetConfig(unsigned int ranking)
{
    // This is a linear scan in file order. With ranks 10, 50, 100, ranking 30 gets the 50 row and
    // ranking 101 gets null; with 100 listed before 10, ranking 5 gets the 100 row.
    for (const AreanAward& a : g_playerAndSceneTables->awards)
        if (a.rank >= ranking) return &a;
    return nullptr;
}

bool TemplateFriendLimit::LoadFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    // With zero rows or several rows, m_data keeps its previous values.
    if (r.GetItemCount() != 1) {
        engine::CCLog("%s holds %u rows where one is expected; the friend limit is not loaded", path,
                      r.GetItemCount());
        return false;
    }
    r.Read(0, "level", m_data.level);
    r.Read(0, "addtimes", m_data.addtimes);
    r.Read(0, "apply", m_data.apply);
    return true;
}

bool TemplateScene::LoadDataFromFile(const char* path)
{
    TFReader r;
    if (!openTable(r, path)) return false;
    for (unsigned int row = 0; row < r.GetItemCount(); ++row) {
        SceneData s;
        r.Read(row, "id", s.id);
        r.Read(row, "name", s.name);
        r.Read(row, "dec", s.dec);
        // A later row with the same id replaces the earlier one; GetSceneMap hands out this same
        // map, ordered by id.
        g_playerAndSceneTables->scenes[s.id] = s;
    }
    return true;
}

const SceneData* TemplateScene::GetScene(unsigned int id)
{
    auto& m = g_playerAndSceneTables->scenes;
    auto it = m.find(id);
    return it == m.end() ? nullptr : &it->second;
}

const std::map<unsigned int, SceneData>& TemplateScene::GetSceneMap()
{
    return g_playerAndSceneTables->scenes;
}

const HelpTips* TemplateHelpTips::GetData(const char* key)
{
    if (!key) return nullptr;
    auto& m = g_playerAndSceneTables->helpTips;
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
}

void TemplateHelpTips::SetData(const std::string& key, const HelpTips* tips)
{
    if (tips)
        g_playerAndSceneTables->helpTips[key] = *tips;
    else
        g_playerAndSceneTables->helpTips.erase(key);
}

bool TemplateAudioManager::TextLess::operator()(const TFReader::const_ref_string& a,
                                                const TFReader::const_ref_string& b) const
{
    // Ordering by characters, not by where the text is stored, lets a key built from a caller's
    // string find a stored name with the same text.
    return std::strcmp(a.text(), b.text()) < 0;
}

bool TemplateAudioManager::GetAudioFileName(const std::string& name, const char*& fileName, bool& loop)
{
    if (name.empty()) return false;
    TFReader::const_ref_string key;
    key.assign(name.c_str(), -1, nullptr);
    auto it = m_sounds.find(key);
    if (it == m_sounds.end()) return false;
    Data& d = it->second;
    // With interval 2 and lastPlay 10, a call at game time 11 is refused (12 > 11), and one at 12
    // plays and sets lastPlay to 12; an interval of 0 never refuses.
    if (d.interval > 0) {
        const float now = static_cast<float>(netGameTime());
        if (d.lastPlay + d.interval > now) return false;
        d.lastPlay = now;
    }
    fileName = d.fileName.c_str();
    loop = d.loop;
    return true;
}
