#pragma once

// The guild home screen (main-scene state 7, for a player in a guild): the
// guild's base data, the daily sign-in, the guild boss panel with its live
// countdown, and the buttons that open the guild's dialogs (members,
// management, ranking, shop, boss damage ranking, manor battle).
//
// It also owns the guild screens' shared record (GuildBlock): the last base
// data, the boss countdown and the pending guild-battle event flag, which
// outlive the screen. While the flag is set, this screen's "btn_bossin" and
// the HUD's guild button carry an animated marker.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

class LayerFaction;

// The guild screens' shared record; zero and empty until the first base
// data arrives, kept for the life of the process.
struct GuildBlock {
    uint64_t factionId = 0;
    std::string name;
    uint32_t level = 0;
    std::string notice;
    uint32_t exp = 0;
    uint32_t memberCount = 0;
    uint32_t extraNumber = 0;
    uint32_t joinCondition = 0; // minimum battle power to join
    std::string leaderName;
    float bossCountdown = 0;    // seconds
    bool battleEvent = false;   // a guild battle event waits to be seen
    LayerFaction* live = nullptr;
};

GuildBlock& guildBlock();

// Writes whole seconds as "h:m:s" (no leading zeros) into the bitmap-font
// label "text_time" under root; negative values show as 0.
void UpdateBossBattleTimer(engine::gui::Widget* root, int seconds);

class LayerFaction : public UILayerEx, public MsgDispatcher::MsgDelegate {
public:
    static LayerFaction* create();
    // The screen on stage, or null.
    static LayerFaction* sharedInstance();
    static bool GetBattleEventNotify();
    // Stores the flag and refreshes the markers of the HUD and of the live
    // screen.
    static void SetBattleEventNofity(bool on);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;

    void OnButtonClick(engine::CCObject* sender, engine::gui::TouchEventType type);
    void UpdateFactionBattleNotify();
    void ConfirmUseCrystalOpenBossBattle();

    void OnRecvMsgFactionDataBase(MsgData& msg);
    void OnRecvMsgFactionBossBattleInfo(MsgData& msg);
    void OnRecvMsgFactionSetJoinCondition(MsgData& msg);
    void OnRecvMsgFactionChangeAnnouncement(MsgData& msg);
    void OnRecvMsgFactionOpenBossTimesLimit(MsgData& msg);

    engine::gui::Widget* GetLayout() const { return m_root; }

private:
    engine::gui::Widget* m_root = nullptr;
};
