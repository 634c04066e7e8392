#pragma once

// Guild management: the join condition and the notice, their two editors,
// and, for the leader, dismissing the guild. The client checks no rights
// for the editors; the server decides.
//
// Main thread only.
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class DlgFactionManage : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_setzhanli(engine::gui::Widget* widget);
    void Onbtn_setnote(engine::gui::Widget* widget);
    void Onbtn_dismiss(engine::gui::Widget* widget);
    void RealDisMiss();

    void OnRecvMsgFactionSetJoinCondition(MsgData& msg);
    void OnRecvMsgFactionChangeAnnouncement(MsgData& msg);
};

class DlgFactionSetAnnouncement : public UILayerEx::UIPopupLayer {
public:
    static const int kMaxNoticeLength = 38;
    static void Show(UILayerEx* owner);
    bool init() override;
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_set(engine::gui::Widget* widget);
};

class DlgFactionSetJoinCondition : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_set(engine::gui::Widget* widget);
};
