/*
 * Implements the table facade: one TemplateData reached through Instance(), the two load passes,
 * and the free functions that wrap them. The instance and the once-only flag sit together in the
 * Holder reached through g_holder. purge deletes the instance, and Instance builds a new one on
 * its next call. Each pass runs under a ConfigSearchPathScope, so table file names are resolved
 * with the config paths added, and those paths are removed again when the pass ends.
 * InstallGameDataServices hands lambdas to the network and audio services; these reach the tables
 * through Instance() when they are called, not when they are installed.
 */
#include "Classes/TemplateData.h"

#include <functional>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/TemplateData/GlobalStringDefineTableManager.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/TemplateData/TemplateVIPSet.h"
#include "Classes/gdefine.h"
#include "Classes/network/NetServices.h"
#include "Classes/utility/AudioServices.h"
#include "engine/CCDirector.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"

namespace {

// The facade lives in this file's block; holder is null until Instance().
struct Holder {
    TemplateData* instance;
    // Set by LoadGameData before it loads, so every later call returns false. purge does not clear
    // it.
    bool gameDataLoaded;
    ~Holder() { TemplateData::purge(); }
};

gdefine<Holder> g_holder;

constexpr const char* kLoadErrorTitle = "data load error";

// Shows a message box only for a failed step. The caller goes on to the next table either way.
void report(bool ok, const char* message)
{
    if (!ok) engine::CCMessageBox(message, kLoadErrorTitle);
}

} // namespace

const char* const TemplateData::kConfigSearchPaths[2] = {"common/config", "config"};

// Creates the instance on the first call, and again on the first call after purge. The holder owns
// the pointer, which stays valid until purge.
TemplateData* TemplateData::Instance()
{
    Holder* h = g_holder.get();
    if (!h->instance) h->instance = new TemplateData;
    return h->instance;
}

// Returns at once when the holder reports it was never created, so this path does not call get().
// Otherwise it deletes the tables and leaves the slot null for Instance to refill.
void TemplateData::purge()
{
    if (!g_holder.created()) return;
    Holder* h = g_holder.get();
    delete h->instance;
    h->instance = nullptr;
}

// Loads the string table first and does not report if it fails; then loads the string definitions
// and prompt messages. Failures only show a message box, and the result is 1 in every case.
// LoadTemplateDatas loads all three again.
int TemplateData::PreLoadGlobalString()
{
    GlobalStringDefineTableManager::LoadDataFromFile("string_table.txt");
    report(m_stringDefines.LoadDataFromFile("stringdefine.plist"), "config [stringdefine.plist] load error!");
    report(m_prompts.LoadFromFile("prompt_message.txt"), "config [prompt_message.txt] error!");
    return 1;
}

int TemplateData::LoadTemplateDatas()
{
    struct Step {
        const char* message;
        std::function<bool()> load;
    };
    // The string table goes first because its load installs the language-pack hook, so "#{id}"
    // texts in the tables after it are replaced. Its step has a null message, so a failure there
    // is not reported. The other tables load in the order listed.
    const Step steps[] = {
        {nullptr, [] { return GlobalStringDefineTableManager::LoadDataFromFile("string_table.txt"); }},
        {"config [stringdefine.plist] load error!",
         [this] { return m_stringDefines.LoadDataFromFile("stringdefine.plist"); }},
        {"config [item.txt] load error!", [this] { return m_itemData.LoadDataFromFile("item.txt"); }},
        {"config [equip_star_config.txt] load error!",
         [] { return SEquipStarConfig::LoadFromFile("equip_star_config.txt"); }},
        {"config [prompt_message.txt] load error!", [this] { return m_prompts.LoadFromFile("prompt_message.txt"); }},
        {"config [faction_create.txt] load error!",
         [] { return SFactionCreateConfig::LoadFromFile("faction_create.txt"); }},
        {"config [faction_level.txt] load error!",
         [] { return SFactionLevelConfig::LoadFromFile("faction_level.txt"); }},
        {"config [faction_manor.txt] load error!",
         [] { return SFactionManorConfig::LoadFromFile("faction_manor.txt"); }},
        {"config [scene.txt] load error!", [] { return TemplateScene::LoadDataFromFile("scene.txt"); }},
        {"config [level.txt] load error!", [this] { return m_levels.LoadFromFile("level.txt"); }},
        {"config [skills.txt] load error!", [] { return SkillAndBuffManager::LoadSkillFromFile("skills.txt"); }},
        {"config [buff.txt] load error!", [] { return SkillAndBuffManager::LoadBuffFromFile("buff.txt"); }},
        {"config [skill_cell_num.txt] load error!",
         [] { return SkillAndBuffManager::LoadSkillCellFromFile("skill_cell_num.txt"); }},
        {"config [mercenary.txt] load error!",
         [] { return SMercenaryManager::LoadMercenaryFromFile("mercenary.txt"); }},
        {"config [mall_buy_coin.txt] load error!",
         [] { return SMallBuyCoinConfig::LoadFromFile("mall_buy_coin.txt"); }},
        {"config [merforce_cfg.txt] load error!",
         [] { return SMercenaryManager::LoadEnForceFromFile("merforce_cfg.txt"); }},
        {"config [vipset.txt] load error!", [] { return TemplateVIPSet::LoadDataFromFile("vipset.txt"); }},
        {"config [name data] load error!", [this] { return m_names.loadNameData(); }},
        {"config [areanaward.txt] load error!", [] { return SAreanAwardConfig::LoadFromFile("areanaward.txt"); }},
        {"config [gem.txt] load error!", [] { return SGemConfig::LoadFromFile("gem.txt"); }},
        {"config [gem_lv.txt] load error!", [] { return SGemLevelConfig::LoadFromFile("gem_lv.txt"); }},
        {"config [gem_count.txt] load error!", [] { return SGemCountConfig::LoadFromFile("gem_count.txt"); }},
        {"config [gem_equip.txt] load error!", [] { return SGemEquipConfig::LoadFromFile("gem_equip.txt"); }},
        {"config [guide.txt] load error!", [this] { return m_guides.LoadFromFile("guide.txt"); }},
        {"config [remark_vip.txt] load error!", [] { return RemarkVipConfig::LoadFromFile("remark_vip.txt"); }},
        {"config [vipaward.txt] load error!", [] { return VipAwardConfig::LoadFromFile("vipaward.txt"); }},
        {"config [friendlimit.txt] load error!",
         [] { return TemplateFriendLimit::LoadFromFile("friendlimit.txt"); }},
    };
    // Every step runs, even after an earlier one fails, and the result is 1 whatever failed.
    for (const Step& step : steps) {
        const bool ok = step.load();
        if (step.message) report(ok, step.message);
    }
    return 1;
}

const ItemDataStruct* TemplateData::GetItemData(unsigned int templateId) const
{
    return m_itemData.FindItemData(templateId);
}

const std::vector<unsigned int>* TemplateData::FindDropLvList(unsigned int level) const
{
    return m_itemData.FindDropLvList(level);
}

// GlobalStringDefineManager::GetString gives an empty string rather than null for a missing key or
// an unloaded dictionary. StringTableText and the network string hook depend on that.
engine::CCString* TemplateData::GetString(const char* key)
{
    return m_stringDefines.GetString(key);
}

bool TemplateData::GetAudioFileName(const std::string& name, const char*& fileName, bool& loop)
{
    return m_audio.GetAudioFileName(name, fileName, loop);
}

const TemplatePromptMessage* TemplateData::GetPromptMessage(unsigned int id) const
{
    return m_prompts.GetPromptMessage(id);
}

bool TemplateData::checkBadWords(std::string text, bool strict)
{
    return m_names.checkBadWord(std::move(text), strict);
}

const TemplatePlayerLevelData* TemplateData::GetLevelData(unsigned int race, unsigned int level) const
{
    return m_levels.GetLevelData(race, level);
}

// Adds the two config paths in array order. The destructor removes the same two, so a load that
// leaves early still drops them.
ConfigSearchPathScope::ConfigSearchPathScope()
{
    for (const char* path : TemplateData::kConfigSearchPaths)
        engine::CCFileUtils::sharedFileUtils()->addSearchPath(path);
}

ConfigSearchPathScope::~ConfigSearchPathScope()
{
    for (const char* path : TemplateData::kConfigSearchPaths)
        engine::CCFileUtils::sharedFileUtils()->removeSearchPath(path);
}

const char* StringTableText(const char* key)
{
    engine::CCString* s = TemplateData::Instance()->GetString(key);
    return s ? s->getCString() : "";
}

void LoadGlobalStrings()
{
    ConfigSearchPathScope paths;
    TemplateData::Instance()->PreLoadGlobalString();
}

// The flag is set before the load runs, so a second call returns false. A load whose tables failed
// is therefore never retried by this function.
bool LoadGameData()
{
    Holder* h = g_holder.get();
    if (h->gameDataLoaded) return false;
    h->gameDataLoaded = true;
    ConfigSearchPathScope paths;
    TemplateData::Instance()->LoadTemplateDatas();
    return true;
}

void InstallGameDataServices()
{
    // The text is copied into a std::string so the result outlives the autoreleased empty string
    // GetString can return. GetString never gives null, so the dereference needs no check.
    netServices().getString = [](const char* key) {
        return std::string(TemplateData::Instance()->GetString(key)->getCString());
    };
    netServices().markPlayerReconnected = [] { DPlayerData::GetInstance()->SetIsReconnect(true); };
    // Filled field by field, then handed over whole with setAudioServices.
    AudioServices audio{};
    audio.getAudioFileName = [](const std::string& key, const char*& fileName, bool& loop) {
        return TemplateData::Instance()->GetAudioFileName(key, fileName, loop);
    };
    audio.isSoundOn = [] { return DPlayerData::GetInstance()->m_playMusic; };
    // The director may not exist yet when the audio side asks, so a missing director counts as
    // statistics off.
    audio.isDisplayStats = [] {
        engine::CCDirector* director = engine::CCDirector::existingDirector();
        return director && director->isDisplayStats();
    };
    setAudioServices(audio);
}
