#pragma once

// The first screen: the splash, the login layout with its door, the version
// check that fills the server list, the account's login on the chosen
// server, and the hand-over to the next scene once the character data has
// arrived. What must outlive one login layer (the kept login message, the
// server list and selection, the versions, the address connected to) lives
// in the login globals below.
#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/login/LoginData.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

namespace engine {
class CCScene;
namespace extension {
class CCHttpClient;
class CCHttpResponse;
} // namespace extension
} // namespace engine

class SceneLogin;

namespace N_SceneLogin {

struct G_SceneLogin {
    protocol::game_server::C2S_Login loginMsg; // kept for reconnection
    std::string host = "127.0.0.1";
    std::string defaultUrl;
    uint16_t port = 7878;
    int32_t serverId = 0;
    int32_t pkgVersion = -1; // -1: the local versions are not loaded yet
    int32_t netVersion = 0;
    bool disconnectPending = false;
    // -1 idle, 0 channel login running, 1 channel login done and connecting,
    // 2 waiting for portrait, 3 portrait reached.
    int32_t loginState = -1;
    bool loginBySdk = false;
    std::string platform;
    SceneLogin* currentScene = nullptr;
    std::list<ServerInfo> serverList;
    const ServerInfo* defaultServer = nullptr;
    bool isConnecting = false;
    std::string globalAccount;
    std::map<std::string, std::string> noticeMap;
    bool requestNotice = false;
};

// The block, created on first use.
G_SceneLogin* globals();

} // namespace N_SceneLogin

protocol::game_server::C2S_Login& getLoginMsg();
const std::string& getStrIP();
uint16_t getPort();
bool getIsConnecting();
const std::string& getGlobalAccount();
bool loginMsgValidateKept();
int getGPkgVersion();
const std::string& getGDefaultUrl();
const std::string& getGPlatformStr();
std::list<ServerInfo>& getServerList();
const ServerInfo* getDefaultServer();
std::map<std::string, std::string>& getNoticeMap();
int getCurServerId();
std::string getCurServerName();
void setDefaultServer(const ServerInfo* server);
// The first server of the list with that name, or null.
ServerInfo* FindServer(const std::string& name);

// Reads "pkgVersion", "netVersion" and "platform.txt" and the platform
// identifier into the globals.
void loadLocalVersion();

// Takes a parsed version reply into the globals: a reply with server rows
// replaces the list and selects the server saved under "server" (else the
// first). Returns false when the application is older than the reply's
// minimum (nothing is taken then).
bool applyVersionReply(const VersionReply& reply, int versionCode);

// Remembers the character's level and race for the account and the
// selected server.
void setServerPlayerInfo(int level, int race);

// Sends the version request; the answer goes to the login scene.
void CheckVersion(engine::CCObject* target);

class SceneLogin : public UILayerEx, public MsgDispatcher::MsgDelegate {
public:
    SceneLogin();
    ~SceneLogin() override;

    static engine::CCScene* scene(bool requestNotice);
    static SceneLogin* create();
    static SceneLogin* sharedSceneLogin();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;

    // Loads the portrait or landscape tree of the layout name into widget
    // when the other one (or none) is loaded; true when it did.
    static bool LoadNewWidgetByScreenOrientation(ScreenOrientation orientation, engine::gui::Widget*& widget,
                                                 const char* name);

    void OnOtherButtonClick(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnLoginButtonClick(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnOpenDoor();
    void OnBeginFadeOut();
    void UpdateVersionStr();
    void UpdateServerLabels();
    void LoginUseSdk();
    void OnSelectServer(const ServerInfo* server);

    void doLogin(const char* account, const char* password);
    void doRegAndLogin(const char* account, const char* password, const char* contact);
    void SendLoginMessage();
    void ReturnToLogin();

    void OnDisconnect(MsgData& msg);
    void OnRecvMsgLogin(MsgData& msg);
    void OnRecvMsgCreateChar(MsgData& msg);
    void OnRecvMsgCharacterData(MsgData& msg);
    void OnRecvJsonMsg(MsgData& msg);

    void RequestServerNotice();
    void OnHttpRequestNoticeCompleted(engine::extension::CCHttpClient* client,
                                      engine::extension::CCHttpResponse* response);
    void OnHttpRequestVersionCompleted(engine::extension::CCHttpClient* client,
                                       engine::extension::CCHttpResponse* response);

    engine::gui::Widget* rootWidget() const { return m_root; }

private:
    // The game's own account has no password since its last login, so no
    // login can go out: the login button is given back and the account
    // dialog asks for the password.
    void askForPassword(const std::string& account);

    std::string m_splashPicture;
    engine::gui::Widget* m_root = nullptr;
    bool m_oriented = false; // the layout for an orientation was asked for
};

// Installs the login scene into the application's seams (the server link's
// services and the delegate's hooks), so the client starts on it.
void installLoginScene();
