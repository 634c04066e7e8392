// fuzz-max-len: 65536
// fuzz-smoke-runs: 200
// fuzz-time-factor: 4
// The screens' handlers of server messages. The client is launched once on
// its built-in bundle (Resources/ beside the program) without a socket,
// and logged in as the server would: the login scene's own
// handler takes a sample character and builds the main scene. Each input
// then shows one screen of the main scene and hands its frames to the
// application's link, where the screen's, the main scene's and the
// overlay's handlers, and those of a dialog opened over the screen, take
// them.
//
// Input: byte 0 picks the screen, byte 1 a dialog over it; then frames, each a two-byte big-endian
// length followed by that many bytes (the flag byte, then the message id
// and body, as the server sends them). Whatever the frames, the client must
// not crash.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/CPObjectPool.h"
#include "Classes/network/ServerLink.h"
#include "Classes/scene/activities/ActivityInfoPanels.h"
#include "Classes/scene/activities/Charge.h"
#include "Classes/scene/activities/DlgActivityList.h"
#include "Classes/scene/activities/DlgBetBSActivity.h"
#include "Classes/scene/activities/DlgGift.h"
#include "Classes/scene/activities/DlgGoldEgg.h"
#include "Classes/scene/activities/DlgLoginActivity.h"
#include "Classes/scene/activities/DlgPayActivity.h"
#include "Classes/scene/activities/DlgYBFZActivity.h"
#include "Classes/scene/activities/LevelActivity.h"
#include "Classes/scene/activities/RankActivity.h"
#include "Classes/scene/activities/VIPDetail.h"
#include "Classes/scene/battle/BattleMap.h"
#include "Classes/scene/battle/DlgBattleEnd.h"
#include "Classes/scene/battle/DlgBattleList.h"
#include "Classes/scene/battle/DlgEliteFbMap.h"
#include "Classes/scene/battle/DlgEliteTeamers.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/items/CreditMakeEquipment.h"
#include "Classes/scene/items/RefreshEquip.h"
#include "Classes/scene/items/RemakeEquipment.h"
#include "Classes/scene/items/SQCombinEquipment.h"
#include "Classes/scene/main/DlgViewPlayer.h"
#include "Classes/scene/main/PlayerInfo.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/social/DlgBattlePowerRank.h"
#include "Classes/scene/social/DlgLayerFriend.h"
#include "Classes/scene/social/PetEnforce.h"
#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "tests/Classes/CharacterDataSample.h"
#include "tools/gameserver/ServerFrame.h"

namespace {

const int kScreens[] = {MSS_ROOT,    MSS_EQUIP,   MSS_BAG,   MSS_BATTLE,        MSS_SKILL,
                        MSS_PET,     MSS_FACTION, MSS_FACTION_LIST, MSS_ARENA, MSS_MALL,
                        MSS_MALL_BUY_COIN, MSS_BATTLE_FIELD, MSS_ELITE_BATTLE_FIELD};

// The dialogs that take server messages of their own, opened over the
// screen by byte 1 (0 opens none).
using Opener = void (*)(UILayerEx* owner);
const Opener kDialogs[] = {
    [](UILayerEx* o) { DlgGift::Show(o); },
    [](UILayerEx* o) { DlgCDKey::Show(o); },
    [](UILayerEx* o) { VIPDetail::Show(o); },
    [](UILayerEx* o) { Charge::Show(o); },
    [](UILayerEx* o) { DlgActivityList::Show(o); },
    [](UILayerEx* o) { DlgBetBSActivity::Show(o); },
    [](UILayerEx* o) { DlgGoldEgg::Show(o); },
    [](UILayerEx* o) { DlgLoginActivity::Show(o); },
    [](UILayerEx* o) { DlgLoginDateActivity::Show(o); },
    [](UILayerEx* o) { DlgPayActivity::Show(o); },
    [](UILayerEx* o) { DlgPayActivityEx::Show(o); },
    [](UILayerEx* o) { DlgChargeActivity::Show(o); },
    [](UILayerEx* o) { DlgConsumeActivity::Show(o); },
    [](UILayerEx* o) { DlgYBFZActivity::Show(o); },
    [](UILayerEx* o) { LevelActivity::Show(o); },
    [](UILayerEx* o) { ChargeRankActivity::Show(o); },
    [](UILayerEx* o) { ConsumeRankActivity::Show(o); },
    [](UILayerEx* o) { FirstChargeActivityInfo::Show(o); },
    [](UILayerEx* o) { LoginDiamondActivityInfo::Show(o); },
    [](UILayerEx* o) { ArenaActivityInfo::Show(o); },
    [](UILayerEx* o) { TimesActivityInfo::Show(o); },
    [](UILayerEx* o) { VIPPrivilegeGiftInfo::Show(o); },
    [](UILayerEx* o) { BattleMap::Show(o); },
    [](UILayerEx* o) { BattleMap_ItemsPanel::Show(o, 1); },
    [](UILayerEx* o) { DlgBattleEnd::Show(o); },
    [](UILayerEx* o) { DlgBattleStatistics::Show(o); },
    [](UILayerEx* o) { DlgBattleRank::Show(o); },
    [](UILayerEx* o) { DlgBattleList::Show(o); },
    [](UILayerEx* o) { DlgBattleFieldSign::Show(o); },
    [](UILayerEx* o) { DlgFbSelect::Show(o); },
    [](UILayerEx* o) { DlgEliteFbMap::Show(o); },
    [](UILayerEx* o) { DlgEliteMapTesms::Show(o, 1); },
    [](UILayerEx* o) { DlgEliteTeamers::Show(o); },
    [](UILayerEx* o) { CreditMakeEquipment::Show(o); },
    [](UILayerEx* o) { RefreshEquip::Show(o, chartest::kWornWeapon); },
    [](UILayerEx* o) { RemakeEquipment::Show(o); },
    [](UILayerEx* o) { SQCombinEquipment::Show(o, chartest::kBagWeapon); },
    [](UILayerEx* o) { DlgViewPlayer::Show(o, 42); },
    [](UILayerEx* o) { PlayerInfo::Show(o); },
    [](UILayerEx* o) { NewBility_Panel::Show(o); },
    [](UILayerEx* o) { DlgBattlePowerRank::Show(o); },
    [](UILayerEx* o) { DlgLayerFriendMain::Show(o); },
    [](UILayerEx* o) { DlgLayerFriendTuiJian::Show(o); },
    [](UILayerEx* o) { DlgLayerFriendSearch::Show(o); },
    [](UILayerEx* o) { PetEnforce::Show(o, 1); },
};

void quietLog(const char*) {}

void fail(const char* why)
{
    std::fprintf(stderr, "screen_messages: %s\n", why);
    std::abort();
}

void deliver(ServerLink* link, const std::string& frame)
{
    char* copy = new char[frame.size() ? frame.size() : 1];
    std::memcpy(copy, frame.data(), frame.size());
    link->OnMessage(copy, frame.size()); // the link owns the frame from here
}

// Logs in as the server does after the password: the character data, to
// which the login scene answers with the main scene. A server message may
// well end the main scene (a kick back to the login); the next input logs
// in again.
void enterMainScene(ServerLink* link)
{
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    protocol::game_server::S2C_CharacterData character = chartest::sampleCharacter();
    deliver(link, gameserver::plainFrame(gameserver::packed(character)));
    // Frames until the fade into the main scene has ended (a second).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        director->mainLoop();
        SceneMain* scene = SceneMain::sharedSceneMain();
        if (scene && scene->isRunning() && director->getRunningScene() == scene->getParent())
            return;
    }
    fail("the main scene did not start");
}

ServerLink* startOnce()
{
    static ServerLink* link = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        char data[] = "/tmp/fuzz-screens-XXXXXX";
        if (mkdtemp(data) == nullptr)
            fail("no temporary data folder");
        engine::CCFileUtilsLinux::setDataDirectory(data);
        static const std::string folder = data;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        const std::string bundle = engine::CCFileUtilsLinux::getResourceDirectory();
        if (!engine::CCFileUtils::sharedFileUtils()->isFileExist(bundle + "platform.txt"))
            fail(("no built-in bundle in " + bundle + " (build the bundle target)").c_str());
        if (engine::CCGLWindow::create("fuzz", 320, 240, false) == nullptr)
            fail("no window");
        // The application is the link: the screens register with it.
        AppDelegate* app = new AppDelegate(1);
        if (!app->applicationDidFinishLaunching())
            fail("the launch failed");
        engine::CCDirector::sharedDirector()->mainLoop();
        enterMainScene(app);
        // At exit, the client's own shut-down: the director, then the
        // application, then the window.
        std::atexit([] {
            if (engine::CCDirector* director = engine::CCDirector::existingDirector())
                director->purgeDirector();
            delete engine::CCApplication::existingApplication();
            engine::CCGLWindow::destroy();
        });
        // The screens log each odd value once; the fuzz log has no use for it.
        engine::CCLogSetHook(quietLog);
        return static_cast<ServerLink*>(app);
    }();
    return link;
}

} // namespace

// The launch and the login, outside the time limit of the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startOnce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ServerLink* link = startOnce();
    if (SceneMain::sharedSceneMain() == nullptr || !SceneMain::sharedSceneMain()->isRunning())
        enterMainScene(link);
    SceneMain* scene = SceneMain::sharedSceneMain();
    engine::CCPoolManager::sharedPoolManager()->push();
    scene->ChangeState(kScreens[data[0] % (sizeof(kScreens) / sizeof(kScreens[0]))]);
    UILayerEx* layer = scene->GetCurrentLayer();
    if (size > 1 && data[1] != 0 && layer)
        kDialogs[(data[1] - 1) % (sizeof(kDialogs) / sizeof(kDialogs[0]))](layer);
    size_t at = 2;
    while (at + 2 <= size) {
        const size_t length = (size_t(data[at]) << 8) | data[at + 1];
        at += 2;
        if (length == 0 || length > size - at)
            break; // an empty frame is the link's own notice of a closed socket
        deliver(link, std::string(reinterpret_cast<const char*>(data + at), length));
        at += length;
        engine::CCDirector::sharedDirector()->getScheduler()->update(0.05f);
    }
    engine::CCDirector::sharedDirector()->getScheduler()->update(0.05f);
    // The dialogs close; the screen stays for the next input.
    if (SceneMain* now = SceneMain::sharedSceneMain())
        if (UILayerEx* shown = now->GetCurrentLayer())
            shown->ClearPopup();
    if (UIHelperOverlayer::isInitialized())
        UIHelperOverlayer::sharedLayerEx()->ClearPopup();
    engine::CCPoolManager::sharedPoolManager()->pop();
    ClearCPObjectPool();
    return 0;
}
