#pragma once

// The in-game scene: the layer the login flow puts into a fresh scene once
// the character data has arrived. It shows one full-screen layer at a time,
// chosen by its state (MainSceneState), keeps the HUD (LayerRoot) as the
// permanent home state, carries the main bar (the row of navigation
// buttons) into whichever layer is shown, and receives the server's status
// syncs, which it writes into the player data and hands on as SyncCallback
// notices.
//
// There is at most one at a time, reached through sharedSceneMain().
//
// Main thread only.
#include <list>
#include <map>
#include <string>

#include <rapidjson/document.h>

#include "Classes/item/ItemBase.h"
#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/scene/main/ChatPlayerMsg.h"
#include "Classes/scene/battle/BattleStructure.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/ExVersion.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"

class LayerRoot;
class UILayerEx;

enum MainSceneState {
    MSS_NONE = 0,
    MSS_ROOT = 1,
    MSS_EQUIP = 2,
    MSS_BAG = 3,
    MSS_BATTLE = 4,
    MSS_SKILL = 5,
    MSS_PET = 6,
    MSS_FACTION = 7,
    MSS_FACTION_LIST = 8,
    MSS_ARENA = 9,
    MSS_MALL = 10,
    MSS_MALL_BUY_COIN = 11,
    MSS_BATTLE_FIELD = 12,
    MSS_ELITE_BATTLE_FIELD = 13,
};

// The node that holds the floating texts.
class FloatLayer : public engine::CCNode {
public:
    static FloatLayer* create();
};

class SceneMain : public ExVersion<engine::CCLayer>, public JsonMsgDispatcher, public MsgDispatcher::MsgDelegate {
    // As a SyncCallback the scene keeps the base's empty handlers of the
    // notices; its own methods of those names apply a status message.
    using SyncCallback::OnAbilityUpdate;
    using SyncCallback::OnItemUpdate;
    using SyncCallback::OnPropUpdate;

public:
    // Tags of the plain nodes the scene hangs on its widgets: the animated
    // "new" badge, a looping effect and the guide's pointing hand.
    static constexpr int kTagNewMark = -100;
    static constexpr int kTagEffect = -200;
    static constexpr int kTagGuideHand = -9875;

    SceneMain();
    ~SceneMain() override;

    // Pauses the application's dispatcher (messages wait until onEnter has
    // registered the scene's handlers) and returns a new scene holding a
    // new SceneMain; null (and the dispatcher resumed) when it cannot be
    // built.
    static engine::CCScene* scene();
    static SceneMain* create();
    // The live scene, or null.
    static SceneMain* sharedSceneMain();

    bool init() override;
    // Once a second: the player data's tick, one replay step of every fight
    // view (ten a second while the statistics are shown), the floating texts
    // and the experience bar.
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;

    // Switches the screen to the state (1 to 13); the same state, another
    // value, or a state the player may not enter changes nothing.
    void ChangeState(int state);
    // Whether the player may enter the state; shows the refusal itself.
    static bool CheckStateVisit(int state);
    // Loads "<name>.json" (portrait) or "<name>_H.json" (landscape) into
    // widget; false when that gives the widget already held.
    static bool LoadNewWidgetByScreenOrientation(engine::gui::Widget*& widget, const char* name);

    int GetCurrentState() const { return m_curState; }
    // The layer of the current state (the HUD in state 1), or null.
    UILayerEx* GetCurrentLayer() const { return m_curLayer; }
    LayerRoot* GetLayerRoot() const { return m_layerRoot; }
    engine::gui::Widget* GetMainBar() const { return m_mainBar; }
    // The layer of the state while it is current, else null.
    UILayerEx* GetStateLayer(int state) const;
    UILayerEx* GetBattleFieldLayer() const { return GetStateLayer(MSS_BATTLE_FIELD); }
    UILayerEx* GetEliteFieldLayer() const { return GetStateLayer(MSS_ELITE_BATTLE_FIELD); }

    void HaveNewSkill(bool on);
    void HaveBattleEvent(bool on);
    void ShowMainBtnEffect(const char* name);
    void ShowMainBtnEffect(engine::gui::Widget* button);
    static void ShowMainBtnEffects(engine::gui::Widget* button, bool on, bool restart);
    static void ShowWidgetNewIcon(engine::gui::Widget* widget, bool on);
    const std::string& GetHighlightedButton() const { return m_highlighted; }

    void OnButtonClick(engine::CCObject* sender, engine::gui::TouchEventType type);

    // Main-bar badges.
    void updateBagFullState(bool full);
    void updateBetterEquipState(bool on);
    void updateBetterMercenaryEquipState(bool on);

    // Status sync (id 13): removals, then additions and updates of items,
    // then properties and abilities go into the stores and the player data
    // and out as notices to every registered SyncCallback; then one
    // OnSyncComplete reaches every SyncCallback node under the scene.
    void OnSyncPlayerStatus(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnPropUpdate(int type, long long value);
    void OnAbilityUpdate(int type, unsigned int value);
    // The flags of the status message being applied; 0 at other times.
    static unsigned int getSyncFlags();

    // ---- The rest of the data sync (SceneMainSync.cpp): each handler writes
    // its message into the player data and leaves it unhandled.
    void OnSyncSetSkillMsg(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnSyncMercenaryAbilityChange(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnSyncMercenaryAdd(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnSyncUpdateMercenaryEquip(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnSyncMercenaryUpdateProp4(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnSyncMercenarySetSkill(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvMsgFactionAppoint(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvMsgAnswerStatistics(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvMsgNewsUpdate(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnUpdateSelfIntroduce(MsgDispatcher::MsgDelegate::MsgData& msg);
    // Ids 86 to 88 stay registered for the HUD and the scripts; nothing here.
    void OnRecvMsgSyncAchievementCounter(MsgDispatcher::MsgDelegate::MsgData&) {}
    void OnRecvMsgSyncAchievementFlag(MsgDispatcher::MsgDelegate::MsgData&) {}
    void OnRecvMsgSyncAchievementAward(MsgDispatcher::MsgDelegate::MsgData&) {}
    void OnRecvMsgAchievementNextServerOpenDay(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvVerifyIOSReceipt(MsgDispatcher::MsgDelegate::MsgData& msg);
    // The days until the next server-opening achievement, as last sent.
    static unsigned int GetNextServerOpenDay();

    // ---- Item hub (SceneMainItems.cpp).
    void OnItemUpdate(protocol::game_server::PACKAGE_TYPE package, unsigned long long uid,
                      const protocol::game_server::ItemPtr& item, protocol::game_server::ITEM_SOURCE source);
    bool AddItem(const protocol::game_server::ItemPtr& item, protocol::game_server::PACKAGE_TYPE package,
                 protocol::game_server::ITEM_SOURCE source);
    // The item replaced (empty when none was stored); package says where.
    protocol::game_server::ItemPtr UpdateItem(const protocol::game_server::ItemPtr& item,
                                              protocol::game_server::PACKAGE_TYPE& package);
    bool RemoveItem(unsigned long long uid, protocol::game_server::PACKAGE_TYPE& package,
                    protocol::game_server::ItemPtr& removed);
    // The bag, the hero's worn slots, then the mercenaries' worn items (not
    // the warehouse); PACKAGE_TYPE_MAX_PACKAGE and empty when not found.
    protocol::game_server::ItemPtr GetItem(unsigned long long uid, protocol::game_server::PACKAGE_TYPE& package);
    // The touch handler of every item icon.
    void OnItemImageViewClicked(engine::CCObject* sender, engine::gui::TouchEventType type);
    // Message-box callbacks; the sender is the box's CCUint64 unique id.
    void OnUseItemConfirm(engine::CCObject* uidBox);
    void OnUseItemConfirmAll(engine::CCObject* uidBox);
    void OnShowGemLevelUp(engine::CCObject* uidBox);
    // The put-on button and the check box of the equipment pickers' cells.
    void OnBtnEquipClick(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnChkEquipClick(engine::CCObject* sender, engine::gui::CheckBoxEventType event);
    // The looping glow on an equipment icon.
    static void ShowEquipEffects(engine::gui::Widget* widget);

    // ---- JSON notices and small services (SceneMainJson.cpp).
    void OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg);
    using JsonMsgDispatcher::RegJsonMsgHander;
    // Maps the scene's seven ptypes to their handlers.
    void RegJsonMsgHander();
    void JsonHandle_UserBuffItemResult(const rapidjson::Value& data);
    void JsonHandle_cannotopenbox(const rapidjson::Value& data);
    void JsonHandle_leveupgemnot(const rapidjson::Value& data);
    void JsonHandle_hcsqspbz(const rapidjson::Value& data);
    void JsonHandle_dkczbz(const rapidjson::Value& data);
    void JsonHandle_afteropenbox(const rapidjson::Value& data);
    void JsonHandle_guide(const rapidjson::Value& data);
    // Forwarded to the idle battle screen while it is shown.
    void ShowBattleWinRateTip();
    void ShowQuickFightTip();
    void ShowToBeStrong();
    // Sets the login-tip flag.
    static void ShowLoginTip();
    static bool GetLoginTip();

    // The fade of the next switch, in seconds (0.25 after every switch).
    static float GetFadeDuration();
    static void SetFadeDuration(float seconds);

    // Fight messages (ids 42 and 69) go to the fight views' queues.
    void OnRecvSyncFightData(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvSyncInitFightData(MsgDispatcher::MsgDelegate::MsgData& msg);
    void ShowFightMsg();
    FightPump& GetFightPump() { return m_fightPump; }

    // Floating texts: queued, then shown together on the next second, each
    // 0.1 s after the one before, stacking downwards.
    void pushFloatInfo(const char* text);
    void updateFloatInfo();
    const std::vector<std::string>& GetFloatQueue() const { return m_floatTexts; }
    FloatLayer* GetFloatLayer() const { return m_floatLayer; }
    // The experience bar of the main bar from the player's level and
    // experience.
    void UpDateExp();

    // Guild results the scene handles itself (SceneMainGuild.cpp): leaving
    // or losing the guild (id 49) and the founding result (id 44); and the
    // two-number request (id 18) through which the guild is dismissed.
    void OnRecvMsgFactionExit(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvMsgCreateFaction(MsgDispatcher::MsgDelegate::MsgData& msg);
    void SendSpeiclMsg(unsigned int first, unsigned int second);

    // The mail list of a "jsonmail" notice: the mail box on top of the
    // current layer shows it, or a new box opens with it.
    void OnRecvMsgMailList(const rapidjson::Value& list);

    // --- Chat store and banners (SceneMainChat.cpp) ---------------------------------
    // A loudspeaker banner lane.
    struct InfoList {
        int kind = 0;        // lane group 0, 1 or 2
        float height = 0;    // vertical position, a fraction of the scene's height
        int size = 25;       // text scale x 25
        std::string format;  // the colouring of a line ("%s" once)
        std::string current; // the line on screen; empty while the lane is idle
        std::list<std::string> queue;
    };
    static constexpr int kBannerLaneCount = 7;

    void OnRecvMsgJsonChatInfo(const rapidjson::Value& data);
    void OnRecvMsgJsonOldChatInfo(const rapidjson::Value& data);
    void OnRecvMsgPrivateChatList(const rapidjson::Value& data);
    void AddPrivateChatInfo(const ChatPlayerMsg& msg);
    void PushChatMessage(const ChatPlayerMsg& msg, int type);
    // The lane of a group to queue on: the last lane after the first whose
    // load is below the first lane's, else the first.
    static InfoList* SelectShortInfoList(InfoList* lanes, int count);
    void ShowChatMessage(int lane);
    void OnPrevLabaEnd(engine::CCNode* node, void* lane);
    static ChatMsgList& getChatInfoList();
    static ChatMsgList& getClubChatInfoList();
    static PrivateChatMap& getPrivateChatInfoMap();
    static int getPrivateChatLimit();
    void ShowPrivateChat(unsigned long long playerId, const std::string& name);
    void ShowChatPlayerList(bool club);
    void PlayerVoiceMessage(const std::string& key);
    void OnRecvMsgChatInfo(MsgDispatcher::MsgDelegate::MsgData& msg);
    void pushRollMessage(const char* text, int priority);
    void checkRollMsgPos();
    void updateRollMsg();
    const InfoList& GetBannerLane(int lane) const { return m_lanes[lane]; }
    engine::CCArray* GetRollLabels() const { return m_rollLabels; }

private:
    static void setSyncFlags(unsigned int flags);
    static void setNextServerOpenDay(unsigned int days);
    // Registers the handlers of the data sync and the JSON side channel.
    void regDataSyncHandlers(MsgDispatcher* dispatcher);
    void initChat();

    // A state's layer pointer slot (null for 0 and 1).
    UILayerEx** stateSlot(int state);
    UILayerEx* makeStateLayer(int state);
    engine::gui::Widget* mainBarButton(const char* name) const;

    int m_curState = MSS_NONE;
    engine::gui::Widget* m_mainBar = nullptr;
    UILayerEx* m_curLayer = nullptr;
    LayerRoot* m_layerRoot = nullptr;
    UILayerEx* m_stateLayers[14] = {};
    FightPump m_fightPump;
    FloatLayer* m_floatLayer = nullptr;
    std::vector<std::string> m_floatTexts;
    std::string m_highlighted;
    InfoList m_lanes[kBannerLaneCount];
    std::map<int, std::list<std::string>> m_rollTexts;
    engine::CCArray* m_rollLabels = nullptr;
};

// Shows (on) or removes the tutorial guide hand on a widget; true when a
// hand was put on, or, with on false, when one was taken off.
bool OnBtnGuide(engine::gui::Widget* widget, bool on);
