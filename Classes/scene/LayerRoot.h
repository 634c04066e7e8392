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
    // The JSON side channel (id 99): hands the notice to the ptype map; the
    // message stays unhandled for the dialogs registered after the HUD.
    void OnRecvMsgJsonMsg(MsgData& msg);
    // "vipgift_state": stores the claimed-gift mask "vipgift_data" and
    // refreshes the VIP badge.
    void JsonHandle_VipGiftState(const rapidjson::Value& data);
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

private:
    engine::gui::Widget* find(const char* path) const;
    void replaceBadge(engine::gui::Widget* parent, int tag, int z, const engine::CCPoint& position, bool show);
    void startEffects();
    void placeUserCenter();

    engine::gui::Widget* m_layout = nullptr;
};
