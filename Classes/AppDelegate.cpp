#include "Classes/AppDelegate.h"

#include <cstdlib>
#include <ctime>

#include "Classes/AppState.h"
#include "Classes/CCAutoSearchPath.h"
#include "Classes/GameShaders.h"
#include "Classes/ScriptEntryPoints.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/PopupDisconnectNotify.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/login/SceneLogin.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIFrameworkServices.h"
#include "Classes/scene/hoverlayer/ImplHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCTTFTextureManager.h"
#include "Classes/utility/AudioPlayer.h"
#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/textures/CCTexture2D.h"
#include "extensions/network/HttpClient.h"
#include "Classes/scene/main/QuickBattleInfo.h"
#include "proj.linux/PlatformBridge.h"

// Work the delegate does every frame on the director's scheduler: the sound
// tracks the mixer has finished with are released on the main thread.
class AppDelegate::FrameTasks : public engine::CCObject {
public:
    void update(float) override { g_AudioReleaseFinished(); }
};

AppDelegate::Hooks& AppDelegate::hooks()
{
    static Hooks instance;
    return instance;
}

AppDelegate::AppDelegate(int orientation)
{
    g_appState->screenOrientation = orientation;
}

AppDelegate::~AppDelegate()
{
    // A connection that dropped in the last frames leaves the popup open.
    PopupDisconnectNotify::CloseOpenAtEnd();
    if (m_frameTasks) {
        if (engine::CCDirector* director = engine::CCDirector::existingDirector())
            director->getScheduler()->unscheduleUpdateForTarget(m_frameTasks);
        m_frameTasks->release();
        m_frameTasks = nullptr;
    }
    WipeGameState();
}

void AppDelegate::WipeGameState()
{
    TemplateData::purge();
    engine::extension::CCHttpClient::destroyInstance();
    // Singletons kept in global blocks go before the blocks are wiped.
    FuncAssemble::purge();
    CCTTFTextureManager::releaseTTFTextureManager();
    gdefine_base::destoryAll();
    TemplateFriendLimit::m_data = FriendLimitData();
}

AppDelegate* AppDelegate::sharedApplication()
{
    return dynamic_cast<AppDelegate*>(engine::CCApplication::existingApplication());
}

bool AppDelegate::applicationDidFinishLaunching()
{
    engine::CCLog("AppDelegate::applicationDidFinishLaunching");
    logToStatlog("utf8-id1", "utf8-label test");
    std::srand(static_cast<unsigned int>(std::time(nullptr)));

    engine::CCTexture2D::setCompressedTextureLoadFirst(g_appState->compressedTextureFirst);
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    engine::CCEGLView* view = engine::CCEGLView::sharedOpenGLView();
    director->setOpenGLView(view);
    director->setDisplayStats(false);
    g_appState->showDisplayStats = false;

    const int orientation = g_appState->screenOrientation;
    const bool portrait = orientation == 0 || orientation == 2;
    view->setDesignResolutionSize(portrait ? 640 : 960, portrait ? 960 : 640, engine::kResolutionShowAll);
    // The director keeps the interval: its start with the first scene hands
    // its own value to the display link, so setting the link alone would not
    // last past runWithScene.
    director->setAnimationInterval(1.0 / 24);

    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
    for (const char* path : {"newgui", "oldgui", "equip", "item", "effects", "monster", "skill", "script"})
        files->addSearchPath(path);
    director->setEdgeSp("global_edge", 2);

    reloadByNativeInit();
    InstallGameDataServices();
    InstallUIFrameworkServices();
    InstallOverlayServices();
    installLoginScene();
    LoadGlobalStrings(); // with the configuration search paths for the while

    // The first scene is the login scene that asks for the server notice;
    // a return to the login screen later makes one that does not.
    // The overlay is made here, so that it lies over the first scene from
    // the first frame on (and moves to every later scene).
    UIHelperOverlayer::sharedOverlayer();
    engine::CCScene* first = SceneLogin::scene(true);
    UIHelperOverlayer::attachToScene(first);
    director->runWithScene(first);

    engine::CCLog("!!! get token is %s", getToken());
    startScriptHost();

    // Once per frame, at priority 0 of the director's scheduler.
    m_frameTasks = new FrameTasks();
    director->getScheduler()->scheduleUpdateForTarget(m_frameTasks, 0, false);

    if (m_statsAfterLaunch) {
        director->setDisplayStats(true);
        g_appState->showDisplayStats = true;
    }
    if (!netServices().returnToLogin)
        netServices().returnToLogin = [] { AppDelegate::ReturnToLogin(); };
    // A purchase's wait text shows in the main scene's wait popup.
    setChargeWaitPopupHandler([](const char* text) { _showChargeWaitPopup(text); });
    return true;
}

void AppDelegate::reloadByNativeInit()
{
    CCAutoSearchPath shader("shader");
    buildGameShaders();
    if (hooks().reloadFontTexture)
        hooks().reloadFontTexture();
}

bool AppDelegate::LoadGameData()
{
    // The tables load on the first call only (with the configuration search
    // paths in force while they do).
    ::LoadGameData();
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    director->pause();
    director->stopAnimation();
    g_AudioPause();
    // Always drop the connection; the fast-reconnect flag keeps its close
    // from showing the popup and brings it back at once on return.
    dropConnectionForBackground();
}

void AppDelegate::applicationWillEnterForeground()
{
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    director->resume();
    director->startAnimation();
    g_AudioResume();
    ImplHelperOverlayer::markNeedRestore();
    if (resumeConnectionFromBackground()) {
        NetServices& s = netServices();
        if (s.loginSceneExists && s.loginSceneExists() && hooks().showPopupCheckUpdate)
            hooks().showPopupCheckUpdate();
    }
}

void AppDelegate::OnConfigurationChanged(int orientation)
{
    engine::CCLog("the AppDelegate.OnConfigurationChanged..... %d", orientation);
    int newOrientation = -1;
    if (orientation == 0 || orientation == 2) {
        engine::CCLog("change to portrait");
        newOrientation = 0;
    } else if (orientation == 1 || orientation == 3) {
        engine::CCLog("change to landscape");
        newOrientation = 1;
    }
    if (newOrientation >= 0 && hooks().setNewDeviceOrientation)
        hooks().setNewDeviceOrientation(newOrientation);
}

void AppDelegate::ReturnToLogin()
{
    engine::CCLog("ReturnToLogin");
    g_appState->fastReconnect = false;
    g_Disconnect();
    g_StopBGM(true);
    NetServices& s = netServices();
    if (s.loginSceneExists && s.loginSceneExists()) {
        if (hooks().loginSceneReturnToLogin)
            hooks().loginSceneReturnToLogin();
        return;
    }
    if (protocol::game_server::C2S_Login* login = netSavedLogin())
        login->account.clear();
    if (s.enterLoginScene)
        s.enterLoginScene();
    else
        engine::CCLog("ReturnToLogin: no login scene is installed; the current scene stays");
}

int AppDelegate::getScrdir()
{
    return g_appState->screenOrientation;
}

bool AppDelegate::getShowDisplayStats()
{
    return g_appState->showDisplayStats;
}

void AppDelegate::setShowDisplayStats(bool show)
{
    g_appState->showDisplayStats = show;
}

void verifyIOSReceipt(const char* transactionId, const char* receipt, unsigned int length)
{
    protocol::game_server::C2S_VerifyIOSReceipt msg;
    msg.transactionId = transactionId ? transactionId : "";
    if (receipt && length)
        msg.receipt.assign(receipt, length);
    g_SendMsg(&msg);
}
