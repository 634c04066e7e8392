#pragma once

// The group-fight lobby and its member list.
//
// The lobby (LayerGroupFight) asks the server for the lobby state
// (C2S_OpenGroupFight) and redraws on every S2C_OpenGroupFight: while a
// fight runs it shows the fight's number, otherwise the countdown to the
// next fight and the panel of the player's team state (join or create,
// cancel the application, look at the team as member or leader). The
// member list (GroupTeamDetail) shows the team with pictures, names, races,
// battle power and battle skills; a leader refreshes it and removes
// members. Every change comes back from the server.
//
// Main thread only.
#include <cstdint>
#include <map>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class LayerGroupFight : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static LayerGroupFight* Show(UILayerEx* owner);

    bool init() override;
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override {}

    // S2C_OpenGroupFight (id 85).
    void OnSyncOpenGroupFight(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnButtonClick(engine::gui::Widget* widget);
    void ConfirmCreate();
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_help(engine::gui::Widget* widget);

    const protocol::game_server::S2C_OpenGroupFight& GetState() const { return m_state; }
    bool HasReceived() const { return m_received; }

private:
    protocol::game_server::S2C_OpenGroupFight m_state;
    bool m_received = false;
    float m_tick = 0;
};

class GroupTeamDetail : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static GroupTeamDetail* Show(UILayerEx* owner, uint32_t secondsLeft);

    bool init(uint32_t secondsLeft);
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}

    // S2C_RequestGroupTeamer (id 91).
    void OnRecvMsgGroupTeame(MsgDispatcher::MsgDelegate::MsgData& msg);
    void ClearList();
    void UpdateTime();
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_fresh(engine::gui::Widget* widget);
    void OnKick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void ConfirmKick();

    bool IsLeader() const { return m_leader; }
    uint32_t GetSecondsLeft() const { return m_secondsLeft; }

private:
    using UIPopupLayer::init;

    std::map<int, uint64_t> m_rowRoles;
    bool m_leader = false;
    int m_kickRow = 0;
    // The member chosen for removal, kept from the choice to the
    // confirmation (a list arriving in between renumbers the rows).
    uint64_t m_kickRole = 0;
    bool m_kickChosen = false;
    uint32_t m_secondsLeft = 0;
    float m_tick = 0;
};
