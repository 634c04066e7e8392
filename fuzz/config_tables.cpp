// The configuration table loaders: any table text (or "tpk" container) given
// to any loader loads or is refused with a log line, never a crash. The first
// byte chooses the loader, the rest is the file. The loaders kept by the game
// in one object get a fresh object each time; the others add to what they
// hold, bounded by the input's rows.
// fuzz-max-len: 65536
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Classes/TemplateData/GemTables.h"
#include "Classes/TemplateData/GlobalStringDefineManager.h"
#include "Classes/TemplateData/GlobalStringDefineTableManager.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/TemplateData/ItemDataManager.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/TemplateData/TemplateGuideManager.h"
#include "Classes/TemplateData/TemplatePromptMessageManager.h"
#include "Classes/TemplateData/TemplateVIPSet.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCCommon.h"

namespace {

// Swallows every log line, so refused tables print nothing while the fuzzer runs.
void quietLog(const char*) {}

using Loader = std::function<bool(const char*)>;

// The first input byte indexes this table modulo its 26 entries, so a byte of 27 picks the second
// loader; entries that construct a manager as a temporary drop it when the call returns.
const Loader kLoaders[] = {
    [](const char* p) { return GlobalStringDefineTableManager::LoadDataFromFile(p); },
    [](const char* p) { return GlobalStringDefineManager().LoadDataFromFile(p); },
    [](const char* p) { return ItemDataManager().LoadDataFromFile(p); },
    [](const char* p) { return SEquipStarConfig::LoadFromFile(p); },
    [](const char* p) { return TemplatePromptMessageManager().LoadFromFile(p); },
    [](const char* p) { return SFactionCreateConfig::LoadFromFile(p); },
    [](const char* p) { return SFactionLevelConfig::LoadFromFile(p); },
    [](const char* p) { return SFactionManorConfig::LoadFromFile(p); },
    [](const char* p) { return TemplateScene::LoadDataFromFile(p); },
    [](const char* p) { return TemplatePlayerLevelManager().LoadFromFile(p); },
    [](const char* p) { return SkillAndBuffManager::LoadSkillFromFile(p); },
    [](const char* p) { return SkillAndBuffManager::LoadBuffFromFile(p); },
    [](const char* p) { return SkillAndBuffManager::LoadSkillCellFromFile(p); },
    [](const char* p) { return SMercenaryManager::LoadMercenaryFromFile(p); },
    [](const char* p) { return SMallBuyCoinConfig::LoadFromFile(p); },
    [](const char* p) { return SMercenaryManager::LoadEnForceFromFile(p); },
    [](const char* p) { return TemplateVIPSet::LoadDataFromFile(p); },
    [](const char* p) { return SAreanAwardConfig::LoadFromFile(p); },
    [](const char* p) { return SGemConfig::LoadFromFile(p); },
    [](const char* p) { return SGemLevelConfig::LoadFromFile(p); },
    [](const char* p) { return SGemCountConfig::LoadFromFile(p); },
    [](const char* p) { return SGemEquipConfig::LoadFromFile(p); },
    [](const char* p) { return TemplateGuideManager().LoadFromFile(p); },
    [](const char* p) { return RemarkVipConfig::LoadFromFile(p); },
    [](const char* p) { return VipAwardConfig::LoadFromFile(p); },
    [](const char* p) { return TemplateFriendLimit::LoadFromFile(p); },
};

// One file per process, named by its process id, so separate fuzz processes never write over each
// other's table; the path is built once and every input rewrites that file.
const std::string& tablePath()
{
    static const std::string path = "/tmp/fuzz-config-tables-" + std::to_string(getpid()) + ".txt";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte; the upper bound is the 65536 the max-length line above
    // declares.
    if (size == 0 || size > 65536)
        return 0;
    // Set again on each input, before any loader can log.
    engine::CCLogSetHook(quietLog);
    // Truncating write mode makes each input replace the previous table; if the file cannot be
    // created the input is skipped.
    FILE* file = std::fopen(tablePath().c_str(), "wb");
    if (file == nullptr)
        return 0;
    // Only the bytes after the selector become the file, so a one-byte input loads an empty file.
    std::fwrite(data + 1, 1, size - 1, file);
    // Closed before loading so the written bytes are flushed when the loader opens the path.
    std::fclose(file);
    // Objects the loader autoreleases land in this pool and go at the pop; the loader's answer is
    // discarded, since a refusal passes as much as a load.
    engine::CCPoolManager::sharedPoolManager()->push();
    (void)kLoaders[data[0] % (sizeof kLoaders / sizeof kLoaders[0])](tablePath().c_str());
    engine::CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
