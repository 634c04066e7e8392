#pragma once

// The guild's manor battle: the guild's active value, the levels of its
// four manor properties, the manor it holds and the battle's state with
// its time left. The leader levels up properties, searches for an opponent
// and challenges; every member joins a running battle and encourages. Every
// state message redraws the popup whole; closing it clears the guild
// battle event flag.
//
// Main thread only.
#include <set>
#include <string>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class DlgFactionBattle : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Every button off, the time panel hidden.
    void reset();

    void Onbtn_uppower(engine::gui::Widget* widget);
    void Onbtn_upagility(engine::gui::Widget* widget);
    void Onbtn_upintell(engine::gui::Widget* widget);
    void Onbtn_upenduran(engine::gui::Widget* widget);
    void Onbtn_refurbish(engine::gui::Widget* widget);
    void Onbtn_challenge(engine::gui::Widget* widget);
    void Onbtn_join(engine::gui::Widget* widget);
    void Onbtn_inspire(engine::gui::Widget* widget);

    void OnRecvMsgFactionBattleHome(MsgData& msg);
    void OnRecvMsgBattleBattleEventNotify(MsgData& msg);

private:
    // The widget of the name under the root; a name the layout lacks is
    // logged once for the popup's life and null returned.
    engine::gui::Widget* part(const char* name);

    std::set<std::string> m_reportedMissing;
};
