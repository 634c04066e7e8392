// fuzz-max-len: 65536
// fuzz-smoke-runs: 200
// The screens' handlers of server messages. The client is launched once on
// its built-in bundle (Resources/ beside the program) without a socket,
// and logged in as the server would: the login scene's own
// handler takes a sample character and builds the main scene. Each input
// then shows one screen of the main scene and hands its frames to the
// application's link, where the screen's, the main scene's and the
// overlay's handlers (and the dialogs they open) take them.
//
// Input: byte 0 picks the screen; then frames, each a two-byte big-endian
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
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/main/SceneMain.h"
#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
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
        // The screens log each odd value once; the fuzz log has no use for it.
        engine::CCLogSetHook(quietLog);
        return static_cast<ServerLink*>(app);
    }();
    return link;
}

} // namespace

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
    size_t at = 1;
    while (size - at >= 2) {
        const size_t length = (size_t(data[at]) << 8) | data[at + 1];
        at += 2;
        if (length == 0 || length > size - at)
            break; // an empty frame is the link's own notice of a closed socket
        deliver(link, std::string(reinterpret_cast<const char*>(data + at), length));
        at += length;
        engine::CCDirector::sharedDirector()->getScheduler()->update(0.05f);
    }
    engine::CCDirector::sharedDirector()->getScheduler()->update(0.05f);
    engine::CCPoolManager::sharedPoolManager()->pop();
    ClearCPObjectPool();
    return 0;
}
