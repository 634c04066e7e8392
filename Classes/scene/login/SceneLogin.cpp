/*
 * The login scene and the state it shares through one globals block: host, port, server list,
 * default server, versions, notice cache and a login-state number. init loads the local version
 * files, and when a default URL is known it shows the check-update popup; CheckVersion's reply
 * refills the server list and picks the default server. Button taps go through OnOtherButtonClick
 * to OnLoginButtonClick, which either sends the login on a live connection or connects anew, while
 * the message dispatcher calls the OnRecv handlers. loginState moves between -1, 0, 1, 2 and 3
 * across OnOpenDoor, OnChangeDeviceOrientation and update. installLoginScene hands these functions
 * to other modules as hooks.
 */
#include "Classes/scene/login/SceneLogin.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

#include "Classes/AppDelegate.h"
#include "Classes/CPActions.h"
#include "Classes/DPlayerData.h"
#include "Classes/GameDataServices.h"
#include "Classes/TemplateData.h"
#include "Classes/gdefine.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/NetServices.h"
#include "Classes/network/ServerLink.h"
#include "Classes/scene/login/AccountInput.h"
#include "Classes/scene/login/PopupCheckUpdate.h"
#include "Classes/scene/login/PopupCreateChar.h"
#include "Classes/scene/login/PopupGameUpdater.h"
#include "Classes/scene/login/PopupSelectServer.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/AudioPlayer.h"
#include "engine/CCDirector.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "extensions/network/HttpClient.h"
#include "extensions/network/HttpRequest.h"
#include "extensions/network/HttpResponse.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "proj.linux/LocalPackages.h"
#include "proj.linux/PlatformBridge.h"
#include "Classes/CCAutoSearchPath.h"

using engine::CCLog;
using engine::gui::TouchEventType;
using engine::gui::Widget;
using protocol::game_server::S2C_CharacterData;
using protocol::game_server::S2C_CreateChar;
using protocol::game_server::S2C_JsonMsg;
using protocol::game_server::S2C_Login;

namespace N_SceneLogin {

namespace {
// The one G_SceneLogin block of this unit, held at namespace scope, so the server list and the
// versions stay put while SceneLogin objects come and go.
gdefine<G_SceneLogin> g_block;
}

// Every accessor and handler below reaches the shared state only through this function.
G_SceneLogin* globals()
{
    return g_block.get();
}

} // namespace N_SceneLogin

using N_SceneLogin::globals;

namespace {

// Keys kept here include "account", "signstr", "server" and "serverId", plus the per-account,
// per-server player keys written by setServerPlayerInfo.
engine::CCUserDefault* loginDefaults()
{
    return engine::CCUserDefault::sharedUserDefault();
}

// Returns &into when the whole file was read, and null when the path is empty, the file is
// missing, the path is a folder or the read fails. Callers can therefore pass the result straight
// to parsers that take a pointer, and can reuse a single string for several files.
const std::string* readLoginFile(const char* name, std::string& into)
{
    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(name);
    if (path.empty() || !files->isFileExist(path)) return nullptr;
    // A folder in a file's place is a damaged file: read as none.
    struct stat st;
    // When stat itself fails, the folder check is skipped and the read below decides.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        CCLog("\"%s\" is a folder, not a file: it is read as a damaged file", path.c_str());
        return nullptr;
    }
    unsigned long size = 0;
    unsigned char* data = files->getFileData(path.c_str(), "rb", &size);
    if (!data) return nullptr;
    // The size is given with the data, so zero bytes inside the file are kept.
    into.assign(reinterpret_cast<char*>(data), size);
    delete[] data;
    return &into;
}

// The push service's tag follows the server played on.
void updatePushTag()
{
    // Sixteen bytes hold any decimal int: at most 11 characters plus the terminator.
    char id[16];
    std::snprintf(id, sizeof id, "%d", getCurServerId());
    const std::string old = loginDefaults()->getStringForKey("serverId");
    // The push tag is changed only when the server id differs from the one saved last, and the new
    // id is then stored and flushed so the next call compares against it.
    if (old == id) return;
    replacePushlineTag(old.c_str(), id);
    loginDefaults()->setStringForKey("serverId", id);
    loginDefaults()->flush();
}

// The login for the analytics package: the device is the account, of the
// game's account type 1, with the account name and the game server.
void reportLoginAnalytics(const std::string& accountName, const std::string& gameServer)
{
    // The device identifier is reported as the account; the account name passed in is reported
    // separately.
    LocalAnalytics::setAccount(DeviceIdentifier::get());
    LocalAnalytics::setAccountType(1);
    LocalAnalytics::setAccountName(accountName);
    LocalAnalytics::setGameServer(gameServer);
}

// A null root gives null without a search; callers pass colon-joined paths such as
// "imgLogin:btnSelect".
Widget* loginWidget(Widget* root, const char* path)
{
    return root ? UIHelperOverlayer::seekWidgetByName(root, path).get() : nullptr;
}

// Puts name into the rich-text child childName of holder, making the child
// when there is none.
void setRichName(Widget* holder, const char* childName, const std::string& name)
{
    // With no holder nothing is created, so a layout that lacks the plate simply shows no name.
    if (!holder) return;
    // An existing child is reused, so repeated calls, one after each version reply, don't stack
    // labels on top of each other.
    if (auto* child = dynamic_cast<UIStaticRichText*>(holder->getChildByName(childName))) {
        child->setText(name.c_str());
        return;
    }
    // If creation fails the holder is left as it was; a new label sits at (0, -2) inside the
    // holder.
    UIStaticRichText* child = UIStaticRichText::createWithString(name.c_str(), 0, 0);
    if (!child) return;
    child->setName(childName);
    child->setPosition(engine::CCPoint(0, -2));
    holder->addChild(child);
}

} // namespace

// --- Globals --------------------------------------------------------------------------

protocol::game_server::C2S_Login& getLoginMsg() { return globals()->loginMsg; }
// Host and port of the last connection attempt; the network hooks installed below read them back.
const std::string& getStrIP() { return globals()->host; }
uint16_t getPort() { return globals()->port; }
bool getIsConnecting() { return globals()->isConnecting; }
const std::string& getGlobalAccount() { return globals()->globalAccount; }
// True when the saved login message still carries an account.
bool loginMsgValidateKept() { return !globals()->loginMsg.account.empty(); }
int getGPkgVersion() { return globals()->pkgVersion; }
const std::string& getGDefaultUrl() { return globals()->defaultUrl; }
const std::string& getGPlatformStr() { return globals()->platform; }
std::list<ServerInfo>& getServerList() { return globals()->serverList; }
const ServerInfo* getDefaultServer() { return globals()->defaultServer; }
std::map<std::string, std::string>& getNoticeMap() { return globals()->noticeMap; }

// 0 stands for no default server.
int getCurServerId()
{
    const ServerInfo* s = globals()->defaultServer;
    return s ? s->id : 0;
}

// An empty name when no default server is set.
std::string getCurServerName()
{
    const ServerInfo* s = globals()->defaultServer;
    return s ? s->name : "";
}

// A null server clears the global but leaves the stored "server" name alone, so the next version
// reply still picks the old server by that name.
void setDefaultServer(const ServerInfo* server)
{
    globals()->defaultServer = server;
    CCLog("%s defaultServer = %s", "setDefaultServer", server ? server->name.c_str() : "null");
    if (server) loginDefaults()->setStringForKey("server", server->name);
}

// Linear search that returns the first server with that exact name, or null. The pointer points
// into serverList, and applyVersionReply drops defaultServer before it replaces the list.
ServerInfo* FindServer(const std::string& name)
{
    for (ServerInfo& s : globals()->serverList)
        if (s.name == name) return &s;
    return nullptr;
}

// pkgVersion is set to 0 before parsing, so a missing or failing file leaves 0 and init won't call
// this again. netVersion isn't reset here. The one content string is reused for all three files.
void loadLocalVersion()
{
    N_SceneLogin::G_SceneLogin* g = globals();
    g->pkgVersion = 0;
    std::string content;
    parseVersionFile(readLoginFile("pkgVersion", content), g->pkgVersion);
    parseVersionFile(readLoginFile("netVersion", content), g->netVersion);
    CCLog("load pkgVersion = %d netVersion = %d", g->pkgVersion, g->netVersion);
    // Without platform.txt, defaultUrl and loginBySdk keep their earlier values.
    if (readLoginFile("platform.txt", content)) {
        if (parsePlatformConfig(content, g->defaultUrl, g->loginBySdk))
            CCLog("load defaultUrl = %s loginBySdk = %d", g->defaultUrl.c_str(), g->loginBySdk ? 1 : 0);
    } else {
        CCLog("load platform.txt fail: the file is missing; the client makes no version check");
    }
    g->platform = getPlatformStr();
    CCLog("load getPlatformStr = %s", g->platform.c_str());
}

// Returns false, and touches nothing, when the application's version code is below the reply's
// minimum. For example, code 12 against minimum 15 gives false, and the caller then offers the
// download.
bool applyVersionReply(const VersionReply& reply, int versionCode)
{
    N_SceneLogin::G_SceneLogin* g = globals();
    CCLog("pkgVerServer = %d pkgVersion = %d apkVerServer = %d apkVersion = %d updateUrl = %s", reply.pkgVersion,
          g->pkgVersion, reply.minAppVersion, versionCode, reply.updateUrl.c_str());
    if (versionCode < reply.minAppVersion) return false;
    // defaultServer is cleared before the list is replaced, and the server is then picked again
    // from the new list using the name saved under "server".
    if (reply.hasServerRows) {
        g->defaultServer = nullptr;
        g->serverList = reply.servers;
        const ServerInfo* pick = pickDefaultServer(g->serverList, loginDefaults()->getStringForKey("server"));
        g->defaultServer = pick;
        if (pick) CCLog("%s defaultServer = %s", "OnHttpRequestVersionCompleted", pick->name.c_str());
    }
    return true;
}

// Nothing is stored without a default server. The level is stored as text and the race as an
// integer, both keyed by the global account and the server name.
void setServerPlayerInfo(int level, int race)
{
    const ServerInfo* s = globals()->defaultServer;
    if (!s) return;
    char levelText[16];
    std::snprintf(levelText, sizeof levelText, "%d", level);
    loginDefaults()->setStringForKey(playerLevelKey(globals()->globalAccount, s->name).c_str(), levelText);
    loginDefaults()->setIntegerForKey(playerRaceKey(globals()->globalAccount, s->name).c_str(), race);
}

// The URL is built from the default URL and the current time in seconds, cut to 32 bits. The reply
// goes to SceneLogin::OnHttpRequestVersionCompleted on target, so target has to be a SceneLogin.
void CheckVersion(engine::CCObject* target)
{
    const std::string url =
        versionCheckUrl(globals()->defaultUrl, static_cast<uint32_t>(std::time(nullptr)));
    CCLog("try check defaultUrl %s %s", url.c_str(), globals()->platform.c_str());
    auto* request = new engine::extension::CCHttpRequest();
    request->setUrl(url.c_str());
    request->setRequestType(engine::extension::CCHttpRequest::kHttpGet);
    request->setResponseCallback(target, httpresponse_selector(SceneLogin::OnHttpRequestVersionCompleted));
    engine::extension::CCHttpClient::getInstance()->send(request);
    request->release();
}

// --- The scene ------------------------------------------------------------------------

SceneLogin::SceneLogin()
{
    // Each new scene registers itself; sharedSceneLogin returns the latest one.
    globals()->currentScene = this;
}

SceneLogin::~SceneLogin()
{
    // The slot is cleared only if it still names this scene, so a newer scene that registered
    // before this one is destroyed stays reachable.
    if (globals()->currentScene == this) globals()->currentScene = nullptr;
    // The dialogs go first: clearing the children below would free them
    // while the chain still names them.
    ClearPopup();
    // clear and the child removal run after ClearPopup, in line with the order the comment above
    // sets.
    clear();
    removeAllChildren();
    engine::CCDirector::sharedDirector()->purgeCachedData();
}

// requestNotice is stored before the layer is built so the version reply can read it later. If
// either creation fails, the scene is returned without a layer, or null.
engine::CCScene* SceneLogin::scene(bool requestNotice)
{
    globals()->requestNotice = requestNotice;
    engine::CCScene* scene = engine::CCScene::create();
    SceneLogin* layer = SceneLogin::create();
    if (!scene || !layer) return scene;
    layer->setAnchorPoint(engine::CCPoint(0.5f, 0.5f));
    scene->addChild(layer, 0, 0);
    return scene;
}

// Two-phase creation: a layer whose init fails is deleted and null is returned.
SceneLogin* SceneLogin::create()
{
    SceneLogin* layer = new SceneLogin();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

SceneLogin* SceneLogin::sharedSceneLogin()
{
    return globals()->currentScene;
}

// Every new scene starts with loginState -1 and no connection under way.
bool SceneLogin::init()
{
    if (!UILayerEx::init()) return false;
    m_root = nullptr;
    N_SceneLogin::G_SceneLogin* g = globals();
    g->isConnecting = false;
    g->loginState = -1;
    // Unschedule before schedule, so update is registered exactly once.
    unscheduleUpdate();
    scheduleUpdate();
    CCLog("pkgVersion=%d", g->pkgVersion);
    // The version files are loaded only while pkgVersion is -1; loadLocalVersion sets it to 0 or
    // to the parsed value.
    if (g->pkgVersion == -1) loadLocalVersion();
    engine::CCSpriteFrameCache* frames = engine::CCSpriteFrameCache::sharedSpriteFrameCache();
    // Each sheet is added only when its file exists, so a package without one of them still
    // starts.
    for (const char* sheet : {"equipment1.plist", "equipment2.plist", "equipment3.plist", "skl.plist", "most.plist",
                              "item.plist", "item1.plist"})
        if (engine::CCFileUtils::sharedFileUtils()->isFileExist(
                engine::CCFileUtils::sharedFileUtils()->fullPathForFilename(sheet)))
            frames->addSpriteFramesWithFile(sheet);
    // The version check popup appears only when platform.txt gave a default URL.
    if (!g->defaultUrl.empty()) ShowPopupCheckUpdate(this);

    // The "begin" splash has z-order 10000, so it stays above the layout that
    // OnChangeDeviceOrientation adds later; its texture is also chosen there.
    engine::gui::ImageView* splash = engine::gui::ImageView::create();
    splash->setName("begin");
    splash->setAnchorPoint(engine::CCPoint(0, 0));
    splash->setZOrder(10000);
    splash->setTouchEnabled(true);
    addWidget(splash);
    g_PlayBGM("EnterCity", nullptr);
    return true;
}

// On the first entry the layout is built for the current orientation; m_oriented then stays true.
void SceneLogin::onEnter()
{
    UILayerEx::onEnter();
    if (!m_oriented) OnChangeDeviceOrientation(SCREENT_INIT);
    MsgDispatcher* d = GetMsgDispatcher();
    if (!d) return;
    // Message ids 0, 2, 5, 7 and 99 are routed to the disconnect, login, create-character,
    // character-data and JSON handlers, in that order.
    d->RegMsgDelegate(0, this, msgdispatch_selector(SceneLogin::OnDisconnect), true);
    d->RegMsgDelegate(2, this, msgdispatch_selector(SceneLogin::OnRecvMsgLogin), true);
    d->RegMsgDelegate(5, this, msgdispatch_selector(SceneLogin::OnRecvMsgCreateChar), true);
    d->RegMsgDelegate(7, this, msgdispatch_selector(SceneLogin::OnRecvMsgCharacterData), true);
    d->RegMsgDelegate(99, this, msgdispatch_selector(SceneLogin::OnRecvJsonMsg), true);
}

void SceneLogin::onExit()
{
    // All delegates are dropped and the notice cache is emptied, so a later login scene fetches
    // the notices again.
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    globals()->noticeMap.clear();
    UILayerEx::onExit();
}

void SceneLogin::OnChangeDeviceOrientation(ScreenOrientation orientation)
{
    // -1 asks the overlay; before the overlay knows one, the orientation the
    // application was started in stands.
    m_oriented = true;
    // The first fallback asks the overlay; if that still says SCREENT_INIT, the application's
    // start orientation is used.
    if (orientation == SCREENT_INIT) orientation = exversion::currentOrientation();
    if (orientation == SCREENT_INIT) orientation = static_cast<ScreenOrientation>(AppDelegate::getScrdir());
    CCLog("%s newScrState = %d", "SceneLogin::OnChangeDeviceOrientation", static_cast<int>(orientation));
    // Both portrait values count as portrait; every other value means the landscape layouts.
    const bool portrait = orientation == SCREEN_PORTRAITOP || orientation == SCREEN_PORTRAIDOWN;
    if (auto* splash = dynamic_cast<engine::gui::ImageView*>(getWidgetByName("begin"))) {
        if (splash->numberOfRunningActions() > 0) {
            // A turn of the device during the splash ends it.
            splash->stopAllActions();
            splash->removeFromParent();
        } else {
            // On the splash's first showing, the picture is chosen by orientation. With a flash
            // picture present the splash lasts 2.5 s, swaps pictures in OnBeginFadeOut, waits 2.5
            // s more, then fades 0.5 s and is removed, 5.5 s in all. Without one it lasts 2.5 +
            // 0.5 = 3 s.
            m_splashPicture.clear();
            engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
            splash->loadTexture(portrait ? "global_begin.jpg" : "global_begin_h.jpg");
            const char* second = portrait ? "flash_v.jpg" : "flash_h.jpg";
            if (files->isFileExist(files->fullPathForFilename(second))) m_splashPicture = second;
            if (m_splashPicture.empty())
                splash->runAction(CPSequence::create(CPDelayTime::create(2.5f), CPFadeOut::create(0.5f),
                                                     CPRemoveSelf::create(), nullptr));
            else
                splash->runAction(CPSequence::create(
                    CPDelayTime::create(2.5f), CPCallFunc::create(this, callfunc_selector(SceneLogin::OnBeginFadeOut)),
                    CPDelayTime::create(2.5f), CPFadeOut::create(0.5f), CPRemoveSelf::create(), nullptr));
        }
    }
    // The layer always takes the visible size, whether or not a new layout loads.
    setContentSize(engine::CCDirector::sharedDirector()->getVisibleSize());
    Widget* old = m_root;
    // The old tree is removed only after a new one has loaded; when loading fails, m_root keeps
    // the old tree and nothing is rebound.
    if (LoadNewWidgetByScreenOrientation(orientation, m_root, "login")) {
        if (old) removeWidget(old);
        addWidget(m_root);
        // Every button in the new tree reports to OnOtherButtonClick, which dispatches by widget
        // name.
        TraverseAll(m_root, BindButtons(this, static_cast<FuncAssemble::SEL_Touch>(&SceneLogin::OnOtherButtonClick),
                                        false));
        // img_select serves only as the template for the full server list, so it stays disabled in
        // the layout.
        if (Widget* select = loginWidget(m_root, "img_select")) select->setEnabled(false);
        // A fresh tree starts with the door shut: the panel behind it opens
        // with the door.
        if (Widget* panel = loginWidget(m_root, "imgLogin")) panel->setEnabled(false);
        // The label shows the account saved by the last login or by the account dialog.
        if (auto* name = dynamic_cast<engine::gui::Label*>(loginWidget(m_root, "lbl_loginname")))
            name->setText(loginDefaults()->getStringForKey("account").c_str());
        UpdateVersionStr();
        UpdateServerLabels();
    }
    // State 2, set by OnOpenDoor while it waits for the orientation lock, becomes 3 here, and
    // update then starts the channel login.
    if (globals()->loginState == 2) globals()->loginState = 3;
    engine::CCDirector::sharedDirector()->purgeCachedData();
}

// Values above 3 are refused. A null tree or one tagged 0 can be replaced by either layout; a tree
// tagged -1 only by a portrait one, and a tree tagged 1 only by a landscape one. For example, a
// tree tagged -1 meeting a landscape turn loads nothing and returns false. The position is reset
// in every case.
bool SceneLogin::LoadNewWidgetByScreenOrientation(ScreenOrientation orientation, Widget*& widget, const char* name)
{
    if (static_cast<int>(orientation) > 3) return false;
    const int tag = widget ? widget->getTag() : 0;
    const bool portrait = orientation == SCREEN_PORTRAITOP || orientation == SCREEN_PORTRAIDOWN;
    bool loaded = false;
    if ((portrait && (tag == 0 || tag == -1)) || (!portrait && (tag == 0 || tag == 1))) {
        char file[128];
        // "login" becomes "login.json" in portrait and "login_H.json" in landscape.
        std::snprintf(file, sizeof file, portrait ? "%s.json" : "%s_H.json", name);
        Widget* tree = FuncAssemble::singleton()->LoadWidgetFromJsonFile(file);
        // Only this one layout is cloned; all the others are used as loaded.
        if (tree && std::string(name) == "UILayerCreatePlayer") tree = tree->clone();
        if (tree) {
            widget = tree;
            loaded = true;
        } else {
            CCLog("SceneLogin: the layout %s could not be loaded; the screen keeps what it shows", file);
        }
    }
    if (widget) widget->setPosition(engine::CCPoint(0, 0));
    return loaded;
}

// The major number is fixed at 1 and the package version is padded to three digits: 7 gives "VER:
// 1.007" and 1234 gives "VER: 1.1234".
void SceneLogin::UpdateVersionStr()
{
    if (auto* label = dynamic_cast<engine::gui::Label*>(loginWidget(m_root, "lbl_ver"))) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "VER: %d.%03d", 1, globals()->pkgVersion);
        label->setText(buf);
    }
}

// Nothing happens until both a server list and a layout exist. The previous-server plate shows the
// default server, and the recommended button always shows the first server in the list.
void SceneLogin::UpdateServerLabels()
{
    N_SceneLogin::G_SceneLogin* g = globals();
    if (g->serverList.empty() || !m_root) return;
    if (g->defaultServer) setRichName(loginWidget(m_root, "Image_5"), "prevServerName", g->defaultServer->name);
    setRichName(loginWidget(m_root, "btn_tjfwq"), "tjfwq", g->serverList.front().name);
}

// Swaps to the second picture chosen when the splash started; nothing happens if the splash is
// already gone.
void SceneLogin::OnBeginFadeOut()
{
    if (auto* splash = dynamic_cast<engine::gui::ImageView*>(getWidgetByName("begin")))
        if (!m_splashPicture.empty()) splash->loadTexture(m_splashPicture.c_str());
}

// Unlike setDefaultServer, a null server is ignored, and the choice is saved under "server" at
// once.
void SceneLogin::OnSelectServer(const ServerInfo* server)
{
    if (!server) return;
    globals()->defaultServer = server;
    loginDefaults()->setStringForKey("server", server->name);
    CCLog("%s defaultServer = %s", "OnSelectServer", server->name.c_str());
}

void SceneLogin::OnOtherButtonClick(engine::CCObject* sender, TouchEventType type)
{
    // Only the end of a touch acts, so each tap is handled once.
    if (type != engine::gui::TOUCH_EVENT_ENDED) return;
    auto* widget = dynamic_cast<Widget*>(sender);
    if (!widget) return;
    const std::string name = widget->getName();
    N_SceneLogin::G_SceneLogin* g = globals();
    // With channel login, a new channel login starts unless one is already awaited (state 0). With
    // the game's own accounts, a missing account or sign string opens the account dialog;
    // otherwise the login proceeds.
    auto loginStep = [&] {
        if (g->loginBySdk) {
            if (g->loginState != 0) LoginUseSdk();
            return;
        }
        const std::string account = loginDefaults()->getStringForKey("account");
        if (account.empty() || loginDefaults()->getStringForKey("signstr").empty()) {
            AccountInput::Show(this, account);
            return;
        }
        OnLoginButtonClick(nullptr, engine::gui::TOUCH_EVENT_ENDED);
    };
    if (name == "btn_change_account") {
        if (g->loginBySdk)
            changeAccount();
        else
            AccountInput::Show(this, loginDefaults()->getStringForKey("account"));
    } else if (name == "btn_choose") {
        // The full list is built on the layout's img_select template; without it, only a log line
        // is written.
        if (Widget* listTemplate = loginWidget(m_root, "img_select"))
            ShowPopupSelectServer(this, listTemplate);
        else
            CCLog("SceneLogin: the login layout has no \"img_select\" to build the server list on");
    } else if (name == "login_button") {
        loginStep();
    } else if (name == "btn_tjfwq") {
        // The recommended server, the list's first entry, becomes the default before the login
        // step.
        if (!g->serverList.empty()) OnSelectServer(&g->serverList.front());
        loginStep();
    } else if (name == "LoginPanel") {
        OnOpenDoor();
        // The first opening slides the server plate into view and gives the
        // select button its pictures; the button's tag remembers it.
        Widget* select = loginWidget(m_root, "imgLogin:btnSelect");
        // The button's tag is set to 1 on the first opening, so the slide and the texture change
        // happen only once per layout.
        if (select && select->getTag() != 1) {
            select->setTag(1);
            if (Widget* plate = loginWidget(m_root, "imgLogin:PanelSelect:imgSelect"))
                plate->runAction(CPMoveTo::create(0.1f, engine::CCPoint(0, 142)));
            if (auto* button = dynamic_cast<engine::gui::Button*>(select)) {
                button->loadTextureNormal("login_select_btn1.png", engine::gui::UI_TEX_TYPE_PLIST);
                button->loadTexturePressed("login_select_btn2.png", engine::gui::UI_TEX_TYPE_PLIST);
            }
        }
    }
}

// Returns when the panel is missing or already enabled, so the door opens once per layout.
void SceneLogin::OnOpenDoor()
{
    Widget* login = loginWidget(m_root, "imgLogin");
    if (!login || login->isEnabled()) return;
    login->setScale(0);
    N_SceneLogin::G_SceneLogin* g = globals();
    if (!g->loginBySdk) {
        // The door rises 700 points in 0.6 s, in steps of 100, 200 and 400 taking 0.2 s each. The
        // panel stays hidden for those 0.6 s and then scales from 0 to 1 in 0.1 s.
        if (Widget* door = loginWidget(m_root, "imgDoor"))
            door->runAction(CPSequence::create(CPMoveBy::create(0.2f, engine::CCPoint(0, 100)),
                                               CPMoveBy::create(0.2f, engine::CCPoint(0, 200)),
                                               CPMoveBy::create(0.2f, engine::CCPoint(0, 400)), nullptr));
        if (Widget* w = loginWidget(m_root, "imgStartGame")) w->setEnabled(false);
        if (Widget* w = loginWidget(m_root, "imgStartGameBack")) w->setEnabled(false);
        login->setEnabled(true);
        login->runAction(CPSequence::create(CPHide::create(), CPDelayTime::create(0.6f), CPShow::create(),
                                            CPScaleTo::create(0.1f, 1.0f), nullptr));
        return;
    }
    // Channel login starts only from state -1, and the panel stays disabled.
    if (g->loginState != -1) return;
    login->setEnabled(false);
    const std::string& p = g->platform;
    // For "xx_4", or for a platform string of five or more characters starting with "ios", when
    // the screen isn't portrait-up: the login waits in state 2 for the orientation lock to produce
    // a rotation, and OnChangeDeviceOrientation then moves it to 3.
    if ((p == "xx_4" || (p.size() >= 5 && p.compare(0, 3, "ios") == 0)) &&
        exversion::currentOrientation() != SCREEN_PORTRAITOP) {
        g->loginState = 2;
        lockScreenOrientation(0);
    } else {
        loginUseSdk();
        g->loginState = 0;
    }
}

// State 0 makes update poll for the channel's result on every frame.
void SceneLogin::LoginUseSdk()
{
    loginUseSdk();
    globals()->loginState = 0;
}

void SceneLogin::update(float dt)
{
    N_SceneLogin::G_SceneLogin* g = globals();
    // In state 3, the channel login starts on the first frame in which the parent runs no actions,
    // and the count is logged on every frame until then.
    if (g->loginState == 3) {
        engine::CCNode* parent = getParent();
        const unsigned running = parent ? parent->numberOfRunningActions() : 0;
        if (running == 0) LoginUseSdk();
        CCLog("numberOfRunningActions=%u", running);
    }
    if (g->loginState == 0) {
        int failed = 0;
        const char* userId = nullptr;
        const char* sign = nullptr;
        // A result without a user id or sign string sends the state back to -1 before the failure
        // flag is even read.
        if (getLoginSdkResult(&failed, &userId, &sign)) {
            if (!userId || !*userId || !sign || !*sign) {
                CCLog("SceneLogin: the channel login gave no user id or sign string; tap login to try again");
                g->loginState = -1;
                return;
            }
            UIHelperOverlayer::EnableRotation(true);
            // On success the credentials are saved, the login goes out, and state 1 keeps the poll
            // from running again; a failure goes back to -1.
            if (failed == 0) {
                g->globalAccount = userId;
                loginDefaults()->setStringForKey("account", userId);
                loginDefaults()->setStringForKey("signstr", sign);
                OnLoginButtonClick(nullptr, engine::gui::TOUCH_EVENT_ENDED);
                g->loginState = 1;
                return;
            }
            g->loginState = -1;
        }
    }
    // A disconnect asked for by OnRecvMsgLogin is carried out here, on the next frame's update.
    if (g->disconnectPending) {
        g->disconnectPending = false;
        g_Disconnect();
    }
    UILayerEx::update(dt);
}

// Checks run in a fixed order: account, server choice, maintenance, sign string, then reuse of the
// connection or a fresh connect. Each check that fails returns before any connection is touched.
void SceneLogin::OnLoginButtonClick(engine::CCObject* sender, TouchEventType type)
{
    if (type != engine::gui::TOUCH_EVENT_ENDED) return;
    N_SceneLogin::G_SceneLogin* g = globals();
    g->globalAccount = loginDefaults()->getStringForKey("account");
    if (g->globalAccount.empty()) {
        ShowKeyMessage("SD_Acount_Null");
        g->loginState = -1;
        return;
    }
    const ServerInfo* server = g->defaultServer;
    CCLog("select server = %s", server ? server->name.c_str() : "null");
    if (!server && !g->serverList.empty()) {
        // An empty text opens the compact server choice, when there is a list but no default
        // server.
        ShowPopupSelectServer(this, std::string());
        return;
    }
    // Status 0 means the server is shown as under maintenance and no login is made.
    if (server && server->status == 0) {
        ShowKeyMessage("SD_ServerMaintain");
        return;
    }
    // The game's own accounts need the password once more after every
    // login that went out: without a sign string the account dialog asks
    // for it instead of a connection that could only be refused.
    if (!g->loginBySdk && loginDefaults()->getStringForKey("signstr").empty()) {
        askForPassword(g->globalAccount);
        return;
    }
    // Same host and port with a live connection: the login is sent at once. For example, pressing
    // login again on the server already connected to doesn't reconnect.
    if (server && server->addr == g->host && server->port == g->port && g_IsConnected()) {
        SendLoginMessage();
        return;
    }
    g_Disconnect();
    g->isConnecting = true;
    // Calls made from code pass a null sender, so no button is dimmed for them.
    if (auto* w = dynamic_cast<Widget*>(sender)) {
        w->setTouchEnabled(false);
        w->setBright(false);
    }
    // The chosen server's address is saved in the globals, where the hooks below read it back.
    if (server) {
        g->host = server->addr;
        g->port = server->port;
        g->serverId = server->id;
        loginDefaults()->setStringForKey("server", server->name);
    } else {
        // The search-path object lives for this block while ip.plist is resolved and read.
        CCAutoSearchPath config("config");
        const std::string path = engine::CCFileUtils::sharedFileUtils()->fullPathForFilename("ip.plist");
        readIpPlist(path.c_str(), g->host, g->port);
    }
    CCLog("connect to [%s](%s:%d)", server ? server->name.c_str() : "ip.plist", g->host.c_str(), g->port);
    g_Connect(g->host.c_str(), g->port);
}

// A null account or password does nothing; otherwise the sign string is built from the platform
// string and the password, then the normal login path runs.
void SceneLogin::doLogin(const char* account, const char* password)
{
    if (!account || !password) return;
    loginDefaults()->setStringForKey("account", account);
    loginDefaults()->setStringForKey("signstr", makeSignString(getPlatformStr(), password));
    OnLoginButtonClick(nullptr, engine::gui::TOUCH_EVENT_ENDED);
}

// Same as doLogin, with the contact included in the sign string.
void SceneLogin::doRegAndLogin(const char* account, const char* password, const char* contact)
{
    if (!account || !password || !contact) return;
    loginDefaults()->setStringForKey("account", account);
    loginDefaults()->setStringForKey("signstr", makeSignString(getPlatformStr(), password, contact));
    OnLoginButtonClick(nullptr, engine::gui::TOUCH_EVENT_ENDED);
}

void SceneLogin::askForPassword(const std::string& account)
{
    N_SceneLogin::G_SceneLogin* g = globals();
    CCLog("SceneLogin: no password since the last login of \"%s\"; no login is sent and the account dialog asks "
          "for it",
          account.c_str());
    // The login button dimmed by OnLoginButtonClick is restored, and the state goes back to idle.
    if (Widget* button = loginWidget(m_root, "imgLogin:btnLogin")) {
        button->setTouchEnabled(true);
        button->setBright(true);
    }
    g->loginState = -1;
    g->isConnecting = false;
    // The dialog appears only for the game's own accounts.
    if (!g->loginBySdk) AccountInput::Show(this, account);
}

void SceneLogin::SendLoginMessage()
{
    N_SceneLogin::G_SceneLogin* g = globals();
    LoginFields f;
    f.account = loginDefaults()->getStringForKey("account");
    f.sign = loginDefaults()->getStringForKey("signstr");
    f.bySdk = g->loginBySdk;
    f.serverId = g->serverId;
    f.pkgVersion = g->pkgVersion;
    f.netVersion = g->netVersion;
    f.deviceToken = getToken();
    std::vector<std::string> extra;
    // When an account is present and LoadAI fails, the state goes back to -1 and nothing is sent.
    if (!f.account.empty() && !AppDelegate::LoadAI(false, &extra)) {
        g->loginState = -1;
        return;
    }
    // Every outcome other than Ok returns before sending, each with its own message or dialog.
    switch (buildLoginMessage(f, g->loginMsg)) {
    case LoginBuild::EmptyAccount:
        if (Widget* button = loginWidget(m_root, "imgLogin:btnLogin")) {
            button->setTouchEnabled(true);
            button->setBright(true);
        }
        ShowKeyMessage("SD_Acount_Null");
        g->loginState = -1;
        return;
    case LoginBuild::InvalidAccount:
        ShowKeyMessage("SD_Acount_Invalid");
        g->loginState = -1;
        return;
    case LoginBuild::NoSign:
        askForPassword(f.account);
        return;
    case LoginBuild::Ok:
        break;
    }
    g_SendMsg(&g->loginMsg);
    // For own accounts the sign string is cleared after every send, so the next login asks for the
    // password again.
    if (!g->loginBySdk) loginDefaults()->setStringForKey("signstr", "");
    const ServerInfo* server = g->defaultServer;
    // The analytics record uses the account from the built message and the server name, or
    // "default".
    reportLoginAnalytics(g->loginMsg.account, server ? server->name : "default");
    g->isConnecting = false;
}

void SceneLogin::ReturnToLogin()
{
    // Open dialogs are closed before the state is reset, so the login screen shows no leftover
    // popups.
    if (GetPopupStack()) ClearPopup();
    globals()->isConnecting = false;
    globals()->loginState = -1;
}

// After a drop, the next tap starts a fresh connection.
void SceneLogin::OnDisconnect(MsgData&)
{
    globals()->isConnecting = false;
    globals()->loginState = -1;
}

void SceneLogin::OnRecvMsgLogin(MsgData& msg)
{
    S2C_Login reply;
    msg.GetMsg(reply);
    // The result is logged together with the server's package version read as signed.
    CCLog("login reply %u (version %d)", reply.result, static_cast<int32_t>(reply.pkgVerServer));
    if (reply.result == 0) {
        submitGameInfo(0, getCurServerId(), getCurServerName().c_str(), 0, 0, "", 0);
    } else if (reply.result == 2) {
        globals()->disconnectPending = true;
        // pkgVerServer is read as a signed 32-bit number: 0xFFFFFFFF reads as -1 and asks for a
        // full update, while any value from 0 up opens the updater.
        if (static_cast<int32_t>(reply.pkgVerServer) < 0)
            ShowKeyMessage("NeedFullUpdate");
        else
            ShowPopupGameUpdater(reply.updateUrl, reply.pkgVerServer, reply.apkVerServer, this);
    } else if (reply.result == protocol::game_server::LOGIN_RESULT_AUTHORIZE_FAILED) {
        // The account or its password was refused; the account dialog stays
        // open for another try.
        globals()->loginState = -1;
        ShowKeyMessage("SD_Login_Refused");
    }
}

void SceneLogin::OnRecvMsgCreateChar(MsgData& msg)
{
    // Game data is loaded before the reply is read and the character dialog appears.
    AppDelegate::LoadGameData();
    S2C_CreateChar prompt;
    msg.GetMsg(prompt);
    // Kind 2 is reported together with the current server; all dialogs are then cleared so the
    // create-character popup stands alone.
    submitGameInfo(2, getCurServerId(), getCurServerName().c_str(), 0, 0, "", 0);
    if (GetPopupStack()) ClearPopup();
    PopupCreateChar::Show(this, prompt.suggestedName);
    updatePushTag();
}

void SceneLogin::OnRecvMsgCharacterData(MsgData& msg)
{
    AppDelegate::LoadGameData();
    updatePushTag();
    DPlayerData* player = DPlayerData::GetInstance();
    // Player data is filled from the message first; the items are then read from the player's
    // package.
    player->InitData(msg);
    ItemManager::GetInstance()->RecvOnlineData(player->m_PlayerData.playerPackage);
    // If a main scene already exists, only the data is refreshed and no scene change happens.
    if (SceneMain::sharedSceneMain()) return;
    if (engine::CCScriptEngineProtocol* script = engine::CCScriptEngineManager::sharedManager()->getScriptEngine())
        script->executeString("dofile'init.lua'");
    engine::CCScene* next = SceneMain::scene();
    if (!next) return;
    UIHelperOverlayer::attachToScene(next);
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    // A fast reconnect switches without the 1 s fade.
    if (!isFastReconnect())
        director->replaceScene(engine::CCTransitionFade::create(1.0f, next));
    else
        director->replaceScene(next);
    SceneMain::ShowLoginTip();
}

void SceneLogin::OnRecvJsonMsg(MsgData& msg)
{
    S2C_JsonMsg json;
    msg.GetMsg(json);
    uint64_t playerId = 0;
    // Only the change-name notice is acted on; every other JSON kind is ignored.
    if (readJsonNotice(json.json, playerId) == JsonNotice::ChangeName)
        PopupPlayerChangeName::ShowPopupPlayerChangeName(this, playerId);
}

void SceneLogin::OnHttpRequestVersionCompleted(engine::extension::CCHttpClient*,
                                               engine::extension::CCHttpResponse* response)
{
    // A missing response is ignored; a failed one goes to CheckVersionFailed with the current
    // popup stack.
    if (!response) return;
    engine::extension::CCHttpRequest* request = response->getHttpRequest();
    const std::string url = request ? request->getUrl() : "";
    CCLog("check defaultUrl %s(%d)", url.c_str(), response->isSucceed() ? 1 : 0);
    if (!response->isSucceed()) {
        CheckVersionFailed(GetPopupStack());
        return;
    }
    // The check popup is closed before parsing, so a reply that fails to parse leaves no popup and
    // no message.
    if (GetPopupStack()) GetPopupStack()->close(true, false);
    const std::vector<char>* body = response->getResponseData();
    VersionReply reply;
    // The local version is captured before the reply is applied and compared at the end: for
    // example, local 5 against server 7 opens the updater.
    const int localVersion = globals()->pkgVersion;
    if (!parseVersionReply(std::string(body->begin(), body->end()), url, globals()->platform, localVersion, reply))
        return;
    if (!applyVersionReply(reply, getVersionCode())) {
        CCLog("SceneLogin: this application is older than version %d; download page %s", reply.minAppVersion,
              reply.downloadPage.c_str());
        ShowPopupApkDownloader(reply.minAppVersion, reply.updateUrl, reply.downloadPage, this);
        return;
    }
    UpdateServerLabels();
    // The notice is requested once for each scene that asked for it, and only when a default
    // server exists.
    if (globals()->defaultServer && globals()->requestNotice) {
        RequestServerNotice();
        globals()->requestNotice = false;
    }
    if (localVersion < reply.pkgVersion)
        ShowPopupGameUpdater(reply.updateUrl, static_cast<unsigned>(reply.pkgVersion), 0, this);
}

// A server's notice value is used as the URL, the request tag and the cache key. An absent entry
// starts a fetch, "404" means the fetch is pending or the notice is missing, and any other value
// is the text, which is shown.
void SceneLogin::RequestServerNotice()
{
    const ServerInfo* server = globals()->defaultServer;
    if (!server || server->notice.empty()) return;
    std::map<std::string, std::string>& notices = globals()->noticeMap;
    auto it = notices.find(server->notice);
    if (it == notices.end()) {
        // "404" marks the fetch as under way (and, once answered so, the
        // notice as missing).
        notices[server->notice] = "404";
        auto* request = new engine::extension::CCHttpRequest();
        request->setUrl(server->notice.c_str());
        request->setTag(server->notice.c_str());
        request->setRequestType(engine::extension::CCHttpRequest::kHttpGet);
        request->setResponseCallback(this, httpresponse_selector(SceneLogin::OnHttpRequestNoticeCompleted));
        engine::extension::CCHttpClient::getInstance()->send(request);
        request->release();
    } else if (it->second != "404") {
        ShowPopupServerNotice(this);
    }
}

// On failure, any code other than 404 removes the entry so a later request fetches again, while a
// 404 keeps "404".
void SceneLogin::OnHttpRequestNoticeCompleted(engine::extension::CCHttpClient*,
                                              engine::extension::CCHttpResponse* response)
{
    engine::extension::CCHttpRequest* request = response ? response->getHttpRequest() : nullptr;
    if (!request) return;
    const std::string tag = request->getTag();
    std::map<std::string, std::string>& notices = globals()->noticeMap;
    if (!response->isSucceed()) {
        // A missing notice is not asked for again; any other failure is
        // retried by the next request.
        if (response->getResponseCode() != 404) notices.erase(tag);
        CCLog("server notice %s not fetched (HTTP %d)", tag.c_str(), static_cast<int>(response->getResponseCode()));
        return;
    }
    const std::vector<char>* body = response->getResponseData();
    notices[tag] = std::string(body->begin(), body->end());
    const ServerInfo* server = globals()->defaultServer;
    // The text is cached always but shown only while the fetched notice still belongs to the
    // default server, which may have changed during the fetch.
    if (server && server->notice == tag) ShowPopupServerNotice(this);
}

// --- Seams ----------------------------------------------------------------------------

void installLoginScene()
{
    // Each hook looks up the current login scene when it is called, and most do nothing when there
    // is none.
    NetServices& s = netServices();
    s.loginSceneExists = [] { return SceneLogin::sharedSceneLogin() != nullptr; };
    s.sendLoginMessage = [] {
        if (SceneLogin* scene = SceneLogin::sharedSceneLogin()) scene->SendLoginMessage();
    };
    s.closeLoginScenePopup = [] {
        if (SceneLogin* scene = SceneLogin::sharedSceneLogin())
            if (scene->GetPopupStack()) scene->ClearPopup();
    };
    // The first scene is started with runWithScene; later ones replace the running scene.
    s.enterLoginScene = [] {
        engine::CCScene* scene = SceneLogin::scene(false);
        UIHelperOverlayer::attachToScene(scene);
        engine::CCDirector* director = engine::CCDirector::sharedDirector();
        if (director->getRunningScene())
            director->replaceScene(scene);
        else
            director->runWithScene(scene);
    };
    s.savedLoginMessage = []() -> protocol::game_server::C2S_Login* { return &getLoginMsg(); };
    s.savedServerHost = [] { return getStrIP(); };
    s.savedServerPort = [] { return getPort(); };
    AppDelegate::hooks().showPopupCheckUpdate = [] { ShowPopupCheckUpdate(SceneLogin::sharedSceneLogin()); };
    AppDelegate::hooks().loginSceneReturnToLogin = [] {
        if (SceneLogin* scene = SceneLogin::sharedSceneLogin()) scene->ReturnToLogin();
    };
    GameDataServices& g = gameDataServices();
    g.curServerId = [] { return getCurServerId(); };
    g.curServerName = [] { return getCurServerName(); };
    g.setServerPlayerInfo = [](int level, int race) { setServerPlayerInfo(level, race); };
    // This only reports the device account and the level; nothing in the scene changes.
    g.reportAnalytics = [](int level) {
        LocalAnalytics::setAccount(DeviceIdentifier::get());
        LocalAnalytics::setLevel(level);
    };
    // The 64-bit role id is split into low and high halves: 0x0000000500000007 gives 7 and 5.
    g.submitGameInfo = [](int kind, int serverId, const std::string& serverName, uint64_t roleId,
                          const std::string& roleName, int level) {
        ::submitGameInfo(kind, serverId, serverName.c_str(), static_cast<unsigned int>(roleId & 0xFFFFFFFFu),
                         static_cast<unsigned int>(roleId >> 32), roleName.c_str(), level);
    };
}
