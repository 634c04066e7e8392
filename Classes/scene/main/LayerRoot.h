#pragma once

// The HUD: the main scene's home state, kept alive (hidden, touch off) while
// another state is shown. It shows the top bar (name, class icon, level,
// VIP level, battle power, gold and diamonds) from the player data and
// follows its changes, carries the feature buttons and their new-mark
// badges, and floats a text for every change of a shown value.
//
// Main thread only.
#include <string>

#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "engine/base/CCGeometry.h"

class Chat_Widget;

class LayerRoot : public UILayerEx, public JsonMsgDispatcher, public MsgDispatcher::MsgDelegate {
public:
    LayerRoot();
    ~LayerRoot() override;

    static LayerRoot* create();
    // The live HUD, or null.
    static LayerRoot* sharedLayerRoot();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Builds the layout of the orientation (and rebuilds it on a rotation).
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE prop, long long oldValue, long long newValue) override;
    void OnAbilityUpdate(protocol::game_server::ABILITY_TYPE ability, unsigned int oldValue,
                         unsigned int newValue) override;
    void OnSyncComplete(unsigned int, unsigned int, unsigned int, unsigned int) override {}

    void OnButtonClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    // Opens the channel package's user centre on a touch end.
    void onTouchUserCenter(engine::CCObject* sender, engine::gui::TouchEventType event);
    // Asks the server for the VIP gift state ({"ptype":"vipgift_state"}).
    void AskVipGiftState();
    // Fills the top bar from the player data.
    void UpdateUI();
    // Recomputes the battle-event badge of the main bar.
    void ShowNewIconTips();
    // Tells the main scene when a level change unlocks a skill.
    void CheckShowNewSkill(unsigned int oldLevel, unsigned int newLevel);
    // Puts the guide hand on the named widget of the layout, or takes it off.
    void ShowBtnGuide(const char* name, bool show);

    // Badges.
    void ButtonNewShow(engine::gui::Widget* widget, bool show, const engine::CCPoint& point);
    void OnBattleBtnNew(bool show);
    void OnFriendNew(bool show);
    void OnVipLevelChangedShow(bool show);
    void SetClubBossOpenVisiable(bool show);
    // The guild battle marker (tag -100) on "btn_union", by the guild
    // screens' battle event flag.
    void UpdateFactionBattleNotify();
    // A guild battle event (id 103): sets the guild screens' flag.
    void OnRecvMsgFactionBattleEventNotify(MsgData& msg);
    void ShowNewBilityTips(bool show);
    void ShowPayActivityTips(bool show);
    // The server asks at login for an activity's dialog: opens it over the
    // HUD when the key is one the login may open (the list below), logs
    // the key otherwise.
    void OnLoginOpen_Activity(const std::string& key);
    void SetVisbleAchievementCounter(bool show);

    // The HUD layout's root (null before the first orientation callback).
    engine::gui::Widget* GetLayout() const { return m_layout; }

    // --- Notice hub (LayerRootNotices.cpp) ----------------------------------------
    void RegJsonMsgHander();
    void OnRecvMsgSyncAchievementCounter(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvMailInfo(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvMsgArenaChallenge(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg);
    void JsonHandle_open_dlg(const rapidjson::Value& data);
    void JsonHandle_bfopen_ready(const rapidjson::Value& data);
    void JsonHandle_bfcfg(const rapidjson::Value& data);
    void JsonHandle_bfopen(const rapidjson::Value& data);
    void JsonHandle_float(const rapidjson::Value& data);
    void JsonHandle_remarkcfg(const rapidjson::Value& data);
    void JsonHandle_qopt(const rapidjson::Value& data);
    void JsonHandle_chat(const rapidjson::Value& data);
    void JsonHandle_chatold(const rapidjson::Value& data);
    void JsonHandle_fix4(const rapidjson::Value& data);
    void JsonHandle_jsonmail(const rapidjson::Value& data);
    void JsonHandle_sq2abi(const rapidjson::Value& data);
    void JsonHandle_sq2abi_mec(const rapidjson::Value& data);
    void JsonHandle_sq2abiaball(const rapidjson::Value& data);
    void JsonHandle_pointex(const rapidjson::Value& data);
    void JsonHandle_pointexall(const rapidjson::Value& data);
    void JsonHandle_Activity_LoginOpen(const rapidjson::Value& data);
    void JsonHandle_VipGiftState(const rapidjson::Value& data);
    void JsonHandle_disconnect(const rapidjson::Value& data);
    void JsonHandle_FriensRet(const rapidjson::Value& data);
    void JsonHandle_elitecfg(const rapidjson::Value& data);
    void JsonHandle_elite_open(const rapidjson::Value& data);
    void JsonHandle_BattleNewTips(const rapidjson::Value& data);
    void JsonHandle_FriendNewTips(const rapidjson::Value& data);
    void JsonHandle_OfflineChat(const rapidjson::Value& data);
    void JsonHandle_PrivateChatNew(const rapidjson::Value& data);
    // The quick-option dialog's answers.
    void OnQoptOk();
    void OnQoptNo();
    void CfmQoptOk();
    void ShowActivityGeneral(const std::string& key);
    // The quick-option values of the last "qopt" notice.
    static int GetQoptBagCost();
    static int GetQoptBagNum();
    // The day's activity tip.
    void ShowTodayActiveTip(const char* text);

    // --- Chat-widget hosting (LayerRootNotices.cpp) -------------------------------
    Chat_Widget* GetChatWidget() const { return m_chatWidget; }
    void ShowChatMessage(bool club);
    void SetChatWidgetFather(UILayerEx* layer, int mode);
    void SetChatWidgetChatMode(bool on);
    void SetPrivateChatChat(unsigned long long playerId, const std::string& name, bool flag);
    unsigned long long GetCurrPrivateChat() const;
    bool IsInPrivatechat() const;
    void SetLastPrivateChat(unsigned long long playerId, const std::string& name);
    void UpdatePrivateChatNew(bool show);
    void UpdatePrivateChatNewSecond(bool show, unsigned long long playerId);
    void ShowBattleStatistics(UILayerEx* layer);

private:
    // The message ids and ptypes of the notice hub, in their order.
    void RegisterNoticeHandlers();
    engine::gui::Widget* find(const char* path) const;
    void startEffects();
    void placeUserCenter();

    engine::gui::Widget* m_layout = nullptr;
    Chat_Widget* m_chatWidget = nullptr;
};
