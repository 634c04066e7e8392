#pragma once

// The battleground preparation dialog, opened by the HUD's notice hub on
// the "bfopen_ready" notice: the countdown to the start, the number of
// players signed up, a bet of one of four stakes on one of the two camps,
// and inspirations bought one at a time up to the configured number. The
// limits come from the "bf_cfg" notice (stored in the player data); every
// refusal is a message box that changes nothing, and the dialog changes
// only from the server's "bfbet" and "bfenco" replies.
//
// Main thread only.
#include <cstdint>

#include "Classes/scene/battle/BattleJsonDialog.h"

class DlgBattleFieldReady : public BattleJsonDialog {
public:
    // The stake boxes, their stakes in crystals and the VIP level each
    // needs.
    static const char* const checkBetBox[4];
    static const uint32_t checkBetValue[4];
    static const uint32_t checkBetVIP[4];

    static DlgBattleFieldReady* Show(UILayerEx* owner, const rapidjson::Value& data);

    bool init(const rapidjson::Value& data);
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void onClose() override {}

    void UpdaeDis(const rapidjson::Value& data);
    void JsonHandle_bfbet(const rapidjson::Value& data);
    void JsonHandle_bfenco(const rapidjson::Value& data);
    void UpdateEncoDis();
    void OnCheckClick(engine::gui::Widget* widget);
    void OnCheckTouch(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnbtnClick(engine::gui::Widget* widget);
    void OnBetUn();
    void OnBetHd();
    void OnEncon();
    void Onbtn_onaranking(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_help(engine::gui::Widget* widget);

    uint32_t GetSelectedStake() const { return m_stake; }
    int GetInspirations() const { return m_inspirations; }
    int GetTimeLeft() const { return m_timeLeft; }

private:
    using UIPopupLayer::init;

    float m_tick = 0;
    int m_timeLeft = 0;
    uint32_t m_stake = 0;
    int m_inspirations = 0;
    uint32_t m_vip = 0;
};
