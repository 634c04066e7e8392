#pragma once

// The guild's members: the list popup (leader first, then the
// vice-leaders, then the members, each group in the server's order), from
// which the player may leave the guild, and the card of one member, on
// which the leader kicks, appoints or removes a vice-leader and hands over
// the leadership. Both open on the guild home screen's popup chain.
//
// Main thread only.
#include <vector>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class DlgFactionMemeber : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_leave(engine::gui::Widget* widget);
    void RealLeave();
    void OnClickMember(engine::CCObject* sender, engine::gui::TouchEventType type);

    void OnRecvMsgFactionMemberList(MsgData& msg);
    void OnRecvMsgFactionKickOut(MsgData& msg);
    void OnRecvMsgFactionAppoint(MsgData& msg);
    void RefreshMemberList();

    const std::vector<protocol::game_server::SFactionMemberInfo>& members() const { return m_members; }

private:
    std::vector<protocol::game_server::SFactionMemberInfo> m_members;
};

class DlgFactionMemeberOp : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner, const protocol::game_server::SFactionMemberInfo& member);
    bool init(const protocol::game_server::SFactionMemberInfo& member);

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_out(engine::gui::Widget* widget);
    void Onbtn_up(engine::gui::Widget* widget);
    void Onbtn_down(engine::gui::Widget* widget);
    void Onbtn_give(engine::gui::Widget* widget);
    void RealKick();
    void RealUp();
    void RealDown();
    void RealGive();
    void OnClickMember(engine::CCObject* sender, engine::gui::TouchEventType type);

    // The head image of a member's name ("N_name"): "hero_%u.jpg" of N,
    // with 1 and 3 swapped; "" when the name has no "_".
    static std::string HeadImageOf(const std::string& name);

private:
    using UIPopupLayer::init;
    void confirm(const char* key, engine::SEL_CallFunc ok);
    void appoint(uint32_t career);
    protocol::game_server::SFactionMemberInfo m_member;
};
